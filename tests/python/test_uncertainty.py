"""voran.tornado and voran.risk give the documents of voran-study tornado and
risk --format json on the same files, to the bit, and a risk run split into
shards on an executor gives the run made here."""

from __future__ import annotations

import concurrent.futures
import json
import pathlib
from typing import Any

import numpy as np
import pytest

import voran
from conftest import SOURCE, run_tool

FOUR = SOURCE / "examples/four-partial-states/VRIN.txt"
UNCERTAIN = ("interestRate uniform 0.02 0.3\n"
             "revenuePerUnit triangular 8 10 13\n"
             "volume(1) normal 18 3 0 40\n"
             "correlation interestRate revenuePerUnit -0.5\n")


def tool_document(tools: dict[str, str], *arguments: str, cwd: Any = None) -> dict[str, Any]:
    done = run_tool(tools["voran-study"], *arguments, "--format", "json", cwd=cwd)
    assert done.returncode == 0, done.stderr
    document: dict[str, Any] = json.loads(done.stdout)
    return document


def without_model(document: dict[str, Any]) -> dict[str, Any]:
    """The document less the model's name (a path for the tool, "model" here)."""
    out = json.loads(json.dumps(document))
    (out["run"] if "run" in out else out).pop("model")
    return out


@pytest.mark.parametrize("arguments", [
    {},
    {"range": 30, "steps": 6},
    {"names": ["interestRate", "volume(2)"], "ranges": {"revenuePerUnit": (5.0, 15.0)}},
])
def test_tornado_is_the_tools(tools: dict[str, str], arguments: dict[str, Any]) -> None:
    command = ["tornado", str(FOUR)]
    if "range" in arguments:
        command += ["--range", str(arguments["range"])]
    if "steps" in arguments:
        command += ["--steps", str(arguments["steps"])]
    for name in arguments.get("names", []):
        command += ["--vary", name]
    for name, (low, high) in arguments.get("ranges", {}).items():
        command += ["--vary", f"{name}={low}:{high}"]
    expected = tool_document(tools, *command)
    result = voran.tornado(voran.read_model(FOUR), jobs=2, **arguments)
    assert without_model(result.document) == without_model(expected)
    rows = result.rows
    assert list(rows["name"]) == [row["name"] for row in expected["numbers"]]
    # The frames hold the very singles of the document.
    for k, row in enumerate(expected["numbers"]):
        assert rows["low"][k] == np.float32(row["low"])
        assert rows["epv_high"][k] == np.float32(row["atHigh"]["epv"])
        assert rows["changes"][k] == len(row["planChanges"])
    assert rows["low"].dtype == np.float32
    assert result.base_epv == np.float32(expected["base"]["epv"])


def test_tornado_refuses_what_the_tool_refuses() -> None:
    model = voran.read_model(FOUR)
    with pytest.raises(ValueError, match="not a number a tornado can vary"):
        voran.tornado(model, ["horizon"])
    with pytest.raises(ValueError, match="range"):
        voran.tornado(model, range=0)
    with pytest.raises(ValueError, match="needs a low below its high"):
        voran.tornado(model, ranges={"interestRate": (0.3, 0.1)})
    with pytest.raises(voran.RunError):
        voran.tornado(voran.Model.from_text(model.file[:80]))


@pytest.mark.parametrize("latin", [False, True])
def test_risk_is_the_tools(tools: dict[str, str], tmp_path: pathlib.Path, latin: bool) -> None:
    (tmp_path / "uncertain.txt").write_text(UNCERTAIN)
    command = ["risk", str(FOUR), "--uncertain", "uncertain.txt", "--samples", "300", "--seed",
               "7", "--schedule", "1:1,2:2"]
    if latin:
        command.append("--latin-hypercube")
    expected = tool_document(tools, *command, cwd=tmp_path)
    result = voran.risk(voran.read_model(FOUR), tmp_path / "uncertain.txt", samples=300, seed=7,
                        latin_hypercube=latin, schedules=["1:1,2:2"], jobs=2)
    assert without_model(result.document) == without_model(expected)
    assert list(result.plans["label"]) == [plan["label"] for plan in expected["plans"]]
    assert result.robust == expected["robust"]
    assert float(result.optimal_plans["share"].sum()) == pytest.approx(1.0)


@pytest.mark.parametrize("shards", [1, 3, 5])
def test_risk_in_shards_on_an_executor_is_the_risk_here(shards: int) -> None:
    model = voran.read_model(FOUR)
    here = voran.risk(model, UNCERTAIN, samples=1500, seed=3, jobs=1)
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        there = voran.risk(model, UNCERTAIN, samples=1500, seed=3, executor=pool, shards=shards)
    assert there.document == here.document


def test_risk_refuses_what_the_tool_refuses() -> None:
    model = voran.read_model(FOUR)
    with pytest.raises(ValueError, match="uncertain"):
        voran.risk(model, "interestRate uniform 0.05\n", samples=10)
    with pytest.raises(ValueError, match="samples"):
        voran.risk(model, UNCERTAIN, samples=0)
    with pytest.raises(TypeError, match="uncertain"):
        voran.risk(model, 5)  # type: ignore[arg-type]


def test_the_guides_example_runs() -> None:
    text = (SOURCE / "doc/python.md").read_text()
    section = text[text.index("## Which numbers matter"):]
    start = section.index("```python\n") + len("```python\n")
    block = section[start:section.index("\n```", start)]
    names = {"voran": voran, "model": voran.read_model(FOUR)}
    exec(block, names)  # noqa: S102 - the repository's own document
    assert len(names["result"].rows) > 0 and names["risk"].robust is not None


TWELVE = SOURCE / "examples/twelve-partial-states/VRIN.txt"


def test_wide_tornado_and_risk_are_the_tools_wide(tools: dict[str, str],
                                                 tmp_path: pathlib.Path) -> None:
    model = voran.read_model(TWELVE)
    tornado = voran.tornado(model, ["volume(12)", "interestRate"], steps=4, wide=True, jobs=2)
    expected = tool_document(tools, "tornado", str(TWELVE), "--vary", "volume(12)", "--vary",
                             "interestRate", "--steps", "4", "--wide")
    assert without_model(tornado.document) == without_model(expected)

    uncertain = tmp_path / "uncertain.txt"
    uncertain.write_text("interestRate uniform 0.02 0.12\nvolume(12) uniform 0 400\n")
    risk = voran.risk(model, uncertain, samples=300, seed=4, wide=True, jobs=3)
    expected = tool_document(tools, "risk", str(TWELVE), "--uncertain", str(uncertain),
                             "--samples", "300", "--seed", "4", "--wide")
    assert without_model(risk.document) == without_model(expected)
    assert risk.document["run"]["ran"] == 300
    # Without wide the run's tables stop at the ninth volume, before the
    # twelfth is read.
    with pytest.raises(RuntimeError, match="no number volume\\(12\\) that a run reads"):
        voran.risk(model, uncertain, samples=10)
    with pytest.raises(TypeError, match="wide must be True or False"):
        voran.tornado(model, wide="yes")  # type: ignore[arg-type]
