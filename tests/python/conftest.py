"""What the Python package's tests share: the tools of the same build, the
repository's model files, and exact comparisons of singles with their texts."""

from __future__ import annotations

import csv
import io
import os
import pathlib
import subprocess
from fractions import Fraction
from typing import Any

import numpy as np
import pytest

SOURCE = pathlib.Path(os.environ.get("VORAN_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
VORAN = os.environ.get("VORAN_BINARY", "")
VORAN_STUDY = os.environ.get("VORAN_STUDY_BINARY", "")

# Every model file of the repository: the examples and the golden cases.
MODEL_FILES = sorted(
    p for folder in ("examples", "tests/golden", "tests/check")
    for p in (SOURCE / folder).rglob("*") if p.name.upper() == "VRIN.TXT"
)


def model_id(path: pathlib.Path) -> str:
    return str(path.parent.relative_to(SOURCE))


@pytest.fixture(scope="session")
def tools() -> dict[str, str]:
    if not (VORAN and VORAN_STUDY):
        pytest.fail("VORAN_BINARY and VORAN_STUDY_BINARY name the tools of the build under test")
    return {"voran": VORAN, "voran-study": VORAN_STUDY}


def run_tool(program: str, *arguments: str, cwd: Any = None) -> subprocess.CompletedProcess[bytes]:
    return subprocess.run([program, *arguments], capture_output=True, cwd=cwd, timeout=300,
                          check=False)


def csv_records(text: bytes) -> list[dict[str, str]]:
    return list(csv.DictReader(io.StringIO(text.decode("utf-8"), newline="")))


def single_of_text(text: str) -> np.float32:
    """The single nearest to the decimal text, found exactly (no rounding through double)."""
    exact = Fraction(text)
    guess = np.float32(float(text))
    for _ in range(4):
        down = np.nextafter(guess, np.float32(-np.inf), dtype=np.float32)
        up = np.nextafter(guess, np.float32(np.inf), dtype=np.float32)
        here = abs(exact - Fraction(float(guess)))
        if abs(exact - Fraction(float(down))) < here:
            guess = down
        elif abs(exact - Fraction(float(up))) < here:
            guess = up
        else:
            return guess
    raise AssertionError(f"no nearest single found for {text}")


def same_single(text: str, value: Any) -> bool:
    """The tool's text of a single names exactly this single (bit for bit)."""
    expected = single_of_text(text)
    return bool(np.float32(value).tobytes() == expected.tobytes())


def canonical_bytes(table: dict[str, Any]) -> bytes:
    """A table of columns as bytes: every number's bits and every text, in order."""
    out = bytearray()
    for name in sorted(table):
        column = np.asarray(table[name])
        out += name.encode() + b"\0" + str(column.dtype).encode() + b"\0"
        if column.dtype == object:
            out += "\x1f".join(str(item) for item in column).encode() + b"\0"
        else:
            out += column.tobytes()
    return bytes(out)


def generated_model(partials: int, periods: int, volume: Any = None) -> bytes:
    """A model file of any size, as the C++ tests' generatedModel writes it.

    Volumes 10 i (or ``volume`` for each), base entry costs 40 + 7 i, via
    costs 5 i + j; every number in the text "%.9g" gives its single.
    """
    def field(value: float, comment: str) -> str:
        return "%.9g %s" % (float(np.float32(value)), comment)

    lines = [f"generated model of {partials} partial states", field(1, "report mode"),
             field(partials, "partial states"), field(periods, "periods"),
             field(0.04, "interest rate"), field(3, "revenue per unit"),
             field(0.5, "entry cost per unit")]
    lines += [field(10 * i if volume is None else volume, "volume")
              for i in range(1, partials + 1)]
    lines += [field(40 + 7 * i, "entry cost") for i in range(1, partials + 1)]
    lines += [field(0 if i == j else 5 * i + j, "via cost")
              for i in range(1, partials + 1) for j in range(1, partials + 1)]
    return "".join(line + "\r\n" for line in lines).encode()
