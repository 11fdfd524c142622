"""Model files: reading them, their numbers, and voran-check's reading."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Literal, Mapping, Optional, Union, overload

from . import _voran
from ._errors import RunError
from ._solution import Solution
from ._wide_solution import WideSolution


def _file_bytes(text: Union[str, bytes, bytearray, memoryview], argument: str) -> bytes:
    if isinstance(text, str):
        # Bytes that are not UTF-8 come back as they were read (a str made
        # with errors="surrogateescape").
        return text.encode("utf-8", errors="surrogateescape")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"{argument} must be str or bytes, not {type(text).__name__}")


@dataclass(frozen=True)
class FieldRole:
    """What a field of the model file fills, as voran-check names it."""

    name: str
    filled: str
    first: int
    second: int
    comment: bool


@dataclass(frozen=True)
class CheckedField:
    """One field as a run read it (``number`` 0 for a value the loader adjusted)."""

    number: int
    kind: str
    begin: int
    end: int
    line: int
    column: int
    raw: bytes
    text: bytes
    stored: float
    role: FieldRole


@dataclass(frozen=True)
class Finding:
    """A byte of the file that is probably not read the way its author meant."""

    kind: str
    line: int
    sentence: str


@dataclass(frozen=True)
class CheckOutcome:
    """How a run on the file ends, as voran-check tells it."""

    loads: bool
    partial_state_count: float
    horizon: float
    state_count: float
    report_mode: float
    error: int
    location: int
    field: str
    line: int
    column: int
    sentence: str


@dataclass(frozen=True)
class CheckReport:
    """voran-check's reading of a model file: the fields, the findings, the outcome.

    ``exit_status`` is voran-check's: 0 when the model loads with no finding,
    1 with findings, 2 when a run stops.
    """

    size: int
    line_count: int
    fields: list[CheckedField]
    findings: list[Finding]
    outcome: CheckOutcome
    exit_status: int


class Model:
    """A model file, held as its bytes, and what a run of it reads.

    Make one with :func:`read_model` or :meth:`Model.from_text`. A model whose
    run stops still gives its :meth:`check` and what was read before the stop;
    :attr:`stop` is then the :class:`RunError`, and :meth:`solve` raises it.
    """

    __slots__ = ("_file", "_summary")

    def __init__(self, file: bytes) -> None:
        """Wraps the bytes of a model file; prefer :meth:`from_text`."""
        if not isinstance(file, bytes):
            raise TypeError(f"file must be bytes, not {type(file).__name__}")
        self._file = file
        self._summary = _voran.summary(file)

    @classmethod
    def from_text(cls, text: Union[str, bytes, bytearray, memoryview]) -> Model:
        """The model whose file holds ``text`` (a str is written as UTF-8)."""
        return cls(_file_bytes(text, "text"))

    def __reduce__(self) -> tuple[type[Model], tuple[bytes]]:
        # A model travels to an executor's workers as its file's bytes.
        return (Model, (self._file,))

    def __repr__(self) -> str:
        return f"<voran.Model {self.title!r}, {len(self._file)} bytes>"

    @property
    def file(self) -> bytes:
        """The model file's bytes."""
        return self._file

    @property
    def stop(self) -> Optional[RunError]:
        """The run-time error a run of the file stops with, or None."""
        number = int(self._summary["error"])
        if number == 0:
            return None
        return RunError(number, int(self._summary["location"]), str(self._summary["text"]))

    @property
    def title(self) -> str:
        """The title, the file's first field ("" when the run stops before it)."""
        return bytes(self._summary["title"]).decode("utf-8", errors="surrogateescape")

    @property
    def partial_state_count(self) -> float:
        """N, the number of partial states, as the run stores it."""
        return float(self._summary["partial_state_count"])

    @property
    def horizon(self) -> float:
        """T, the number of periods, as the run stores it."""
        return float(self._summary["horizon"])

    @property
    def state_count(self) -> float:
        """2^N, the number of states, as the run derives it."""
        return float(self._summary["state_count"])

    def __getitem__(self, name: str) -> float:
        """The single the run stores for the named number, e.g. ``model["viaCost(1, 2)"]``.

        The names are voran-check's: interestRate, revenuePerUnit,
        entryCostPerUnit, volume(i), entryCost(1, i) and viaCost(j, i).
        Raises KeyError when the run does not read that number.
        """
        if not isinstance(name, str):
            raise TypeError(f"name must be str, not {type(name).__name__}")
        try:
            return _voran.number(self._file, name)
        except ValueError as error:
            raise KeyError(str(error)) from None

    def with_numbers(self, numbers: Mapping[str, float]) -> Model:
        """A new model whose file has these numbers written in, exactly as ``sweep`` does.

        Each value is stored as a run stores the decimal text of it, and the
        field's bytes are replaced by the shortest text that reads back to
        that single; every other byte of the file stays as it is.
        """
        if not isinstance(numbers, Mapping):
            raise TypeError(f"numbers must be a mapping of names to numbers, not {type(numbers).__name__}")
        names: list[str] = []
        values: list[float] = []
        for name, value in numbers.items():
            if not isinstance(name, str):
                raise TypeError(f"numbers: a name must be str, not {type(name).__name__}")
            if isinstance(value, bool) or not isinstance(value, (int, float)):
                try:
                    value = float(value)
                except (TypeError, ValueError):
                    raise TypeError(f"numbers: {name} must be a number, not {type(value).__name__}") from None
            names.append(name)
            values.append(float(value))
        return Model(_voran.with_numbers(self._file, names, values))

    def check(self) -> CheckReport:
        """voran-check's reading of the file: every field, the findings, the outcome."""
        raw = _voran.check(self._file)
        fields = [
            CheckedField(
                number=f["number"], kind=f["kind"], begin=f["begin"], end=f["end"], line=f["line"],
                column=f["column"], raw=f["raw"], text=f["text"], stored=f["stored"],
                role=FieldRole(**f["role"]),
            )
            for f in raw["fields"]
        ]
        findings = [Finding(**f) for f in raw["findings"]]
        return CheckReport(
            size=raw["size"], line_count=raw["line_count"], fields=fields, findings=findings,
            outcome=CheckOutcome(**raw["outcome"]), exit_status=raw["exit_status"],
        )

    @overload
    def solve(self, *, wide: Literal[False] = ...) -> Solution: ...

    @overload
    def solve(self, *, wide: Literal[True], memory: Optional[int] = ...) -> WideSolution: ...

    @overload
    def solve(self, *, wide: bool,
              memory: Optional[int] = ...) -> Union[Solution, WideSolution]: ...

    def solve(self, *, wide: bool = False,
              memory: Optional[int] = None) -> Union[Solution, WideSolution]:
        """Runs the model and gives its solved tables; raises RunError when the run stops.

        The interpreter's lock is let go while the run computes, so solves on
        several threads run in parallel.

        With ``wide=True`` a model beyond the tables of a run (more than 8
        partial states or 25 periods, up to 20 and 200) is solved by the wide
        recursion, as ``voran-study plan --wide`` and ``tables --wide`` solve
        it, and gives a :class:`WideSolution`, whose tables come a period at a
        time. The memory the solve holds (2^N x (12 + T) bytes and the rows
        kept for the tables) is checked before any of it is taken, against
        ``memory`` bytes or else the machine's memory: MemoryError when it
        would not fit. A model within the tables gives a
        :class:`WideSolution` with the numbers of :meth:`solve` without wide.
        """
        if not isinstance(wide, bool):
            raise TypeError(f"wide must be True or False, not {type(wide).__name__}")
        if not wide:
            if memory is not None:
                raise ValueError("memory belongs to wide=True")
            return Solution(self, _voran.solve(self._file))
        if memory is not None:
            if isinstance(memory, bool) or not isinstance(memory, int):
                raise TypeError(f"memory must be a whole number of bytes, not {type(memory).__name__}")
            if memory < 1:
                raise ValueError(f"memory must be a positive number of bytes, not {memory}")
        limit = 0 if memory is None else min(int(memory), 2**64 - 1)
        return WideSolution(self, memory, _voran.solve_wide(self._file, limit))


def read_model(path: Union[str, "os.PathLike[str]", "os.PathLike[bytes]", bytes]) -> Model:
    """Reads the model file at ``path``; OSError when it cannot be read."""
    if not isinstance(path, (str, bytes, os.PathLike)):
        raise TypeError(f"path must be a path, not {type(path).__name__}")
    with open(path, "rb") as file:
        return Model(file.read())
