"""voran.sweep and voran.map give what voran-study sweep and map give on the
same points: every point, every switch, every cell."""

from __future__ import annotations

import math
from typing import Any

import numpy as np
import pytest

import voran
from conftest import SOURCE, csv_records, run_tool, same_single

TWO = SOURCE / "examples/two-partial-states/VRIN.txt"
FOUR = SOURCE / "examples/four-partial-states/VRIN.txt"

# (model, number, from, to, steps): plans that change, points that stop, a
# downward sweep, an interval past the switch budget, exponent-form ends,
# several switches in one interval.
SWEEPS = [
    (TWO, "interestRate", "0", "2", 8),
    (TWO, "volume(1)", "-1e30", "1e38", 3),
    (TWO, "viaCost(1, 2)", "500", "-100", 12),
    (FOUR, "interestRate", "0.01", "0.3", 40),
    (FOUR, "entryCost(1, 3)", "0", "5000", 25),
    (TWO, "interestRate", "1e30", "3e38", 4),
    (TWO, "interestRate", "-1e4", "1e4", 2),
]


def _check_point_or_side(record_epv: str, record_schedule: str, epv: float, schedule: str,
                         error: int) -> None:
    if error:
        assert math.isnan(epv) and schedule == ""
        assert record_epv == "" and record_schedule == ""
    else:
        assert same_single(record_epv, epv)
        assert schedule == record_schedule


def _check_sweep(records: list[dict[str, str]], steps: int, points: dict[str, Any],
                 switches: dict[str, Any]) -> None:
    expected_points = [r for r in records if r["kind"] == "point"]
    expected_switches = [r for r in records if r["kind"] != "point"]
    assert len(points["index"]) == len(expected_points) == steps + 1
    for k, record in enumerate(expected_points):
        assert points["index"][k] == int(record["index"])
        assert same_single(record["value"], points["value"][k]), record
        assert points["changed"][k] == (record["changed"] == "true"), record
        assert points["error"][k] == int(record["error"]), record
        assert points["error_text"][k] == record["error_text"], record
        _check_point_or_side(record["epv"], record["schedule"], points["epv"][k],
                             points["schedule"][k], points["error"][k])
    assert len(switches["index"]) == len(expected_switches)
    for k, record in enumerate(expected_switches):
        assert switches["index"][k] == int(record["index"])
        assert switches["kind"][k] == record["kind"], record
        assert same_single(record["value"], switches["value"][k]), record
        assert same_single(record["next_value"], switches["next_value"][k]), record
        assert switches["kind"][k] == record["kind"], record
        assert switches["changes"][k] == int(record["changes"]), record
        assert switches["error"][k] == int(record["error"]), record
        assert switches["next_error"][k] == int(record["next_error"]), record
        _check_point_or_side(record["epv"], record["schedule"], switches["epv"][k],
                             switches["schedule"][k], switches["error"][k])
        _check_point_or_side(record["next_epv"], record["next_schedule"], switches["next_epv"][k],
                             switches["next_schedule"][k], switches["next_error"][k])


@pytest.mark.parametrize("path,name,start,stop,steps", SWEEPS,
                         ids=[f"{p.parent.name}-{n}-{a}-{b}" for p, n, a, b, _ in SWEEPS])
@pytest.mark.parametrize("jobs", [1, 3])
def test_sweep_matches_voran_study(path: Any, name: str, start: str, stop: str, steps: int,
                                   jobs: int, tools: dict[str, str]) -> None:
    listed = run_tool(tools["voran-study"], "sweep", "--vary", name, "--from", start, "--to", stop,
                      "--steps", str(steps), "--jobs", "1", str(path))
    assert listed.returncode == 0, listed.stderr
    points, switches = voran.sweep(voran.read_model(path), name,
                                   voran.Steps(float(start), float(stop), steps), jobs=jobs,
                                   as_pandas=False)
    _check_sweep(csv_records(listed.stdout), steps, points, switches)


# (model, number, from, to, steps, max_switches, refine): a budget passed
# after exact switches; two ends that stop with the plans between them found
# by interior probes, by refine's count where it passes the stops' own; a
# band of another plan between two ends that agree, found by refine only.
SEARCHES = [
    (FOUR, "interestRate", "0", "1", 1, 3, 0),
    (TWO, "interestRate", "-1e4", "1e4", 1, 200, 0),
    (TWO, "interestRate", "-1e30", "1e30", 1, 200, 0),
    (TWO, "interestRate", "-1e30", "1e30", 1, 200, 9),
    (TWO, "interestRate", "-16.2", "-16.1", 1, 200, 0),
    (TWO, "interestRate", "-16.2", "-16.1", 1, 200, 3),
    (TWO, "interestRate", "-1e4", "1e4", 5, 2, 4),
]


@pytest.mark.parametrize("path,name,start,stop,steps,max_switches,refine", SEARCHES,
                         ids=[f"{p.parent.name}-{a}-{b}-{s}-{m}-{r}"
                              for p, _, a, b, s, m, r in SEARCHES])
def test_the_switch_search_matches_voran_study(path: Any, name: str, start: str, stop: str,
                                               steps: int, max_switches: int, refine: int,
                                               tools: dict[str, str]) -> None:
    listed = run_tool(tools["voran-study"], "sweep", "--vary", name, "--from", start, "--to", stop,
                      "--steps", str(steps), "--max-switches", str(max_switches), "--refine",
                      str(refine), "--jobs", "1", str(path))
    assert listed.returncode == 0, listed.stderr
    points, switches = voran.sweep(voran.read_model(path), name,
                                   voran.Steps(float(start), float(stop), steps),
                                   max_switches=max_switches, refine=refine, jobs=2,
                                   as_pandas=False)
    _check_sweep(csv_records(listed.stdout), steps, points, switches)


def test_the_cases_hold_what_they_are_for() -> None:
    # Without switches, stops and changes the comparisons above hold little.
    _, a_switches = voran.sweep(voran.read_model(TWO), "volume(1)",
                                       voran.Steps(-1e30, 1e38, 3), as_pandas=False)
    # More switches in one interval than the budget: one record of the interval.
    assert list(a_switches["kind"]) == ["many"] and a_switches["changes"][0] > 200
    assert set(a_switches["index"]) == {0}
    _, several = voran.sweep(voran.read_model(TWO), "interestRate", voran.Steps(-1e4, 1e4, 2),
                             as_pandas=False)
    assert list(several["kind"]).count("switch") == len(several["index"]) > 4
    assert sum(several["index"] == 0) > 1 and sum(several["index"] == 1) > 1
    b_points, _ = voran.sweep(voran.read_model(TWO), "interestRate", voran.Steps(1e30, 3e38, 4),
                              as_pandas=False)
    assert any(b_points["error"] != 0)
    c_points, _ = voran.sweep(voran.read_model(FOUR), "interestRate",
                              voran.Steps(0.01, 0.3, 40), as_pandas=False)
    assert any(c_points["changed"])
    # The searches' cases: each shows what its options change.
    def kinds(path: Any, start: float, stop: float, steps: int, **options: int) -> list[str]:
        _, found = voran.sweep(voran.read_model(path), "interestRate",
                               voran.Steps(start, stop, steps), as_pandas=False, **options)
        return list(found["kind"])

    budget = voran.sweep(voran.read_model(FOUR), "interestRate", voran.Steps(0, 1, 1),
                         max_switches=3, as_pandas=False)
    assert list(budget.switches["kind"]) == ["many"]
    assert budget.switches["changes"][0] == 4
    assert kinds(FOUR, 0, 1, 1).count("switch") > 3
    stopped = voran.sweep(voran.read_model(TWO), "interestRate", voran.Steps(-1e4, 1e4, 1),
                          as_pandas=False)
    assert all(stopped.points["error"] != 0) and len(stopped.switches["index"]) > 3
    assert kinds(TWO, -1e30, 1e30, 1) == [] and len(kinds(TWO, -1e30, 1e30, 1, refine=9)) > 3
    assert kinds(TWO, -16.2, -16.1, 1) == []
    assert kinds(TWO, -16.2, -16.1, 1, refine=3) == ["switch"] * 2
    assert "many" in kinds(TWO, -1e4, 1e4, 5, max_switches=2, refine=4)


def test_a_list_of_values_is_the_sweep_of_the_same_singles() -> None:
    model = voran.read_model(FOUR)
    steps = voran.Steps(0.01, 0.3, 40)
    by_steps = voran.sweep(model, "interestRate", steps, as_pandas=False)
    by_list = voran.sweep(model, "interestRate", [float(v) for v in steps.values()],
                          as_pandas=False)
    for name in by_steps.points:
        assert np.array_equal(by_steps.points[name], by_list.points[name]), name
    for name in by_steps.switches:
        assert np.array_equal(by_steps.switches[name], by_list.switches[name]), name


def test_listed_values_probe_each_interval_as_a_sweep_of_one_step() -> None:
    # The interior points of an interval between listed values lie evenly
    # between its two values: the one-step sweep's, with the interval's index.
    model = voran.read_model(TWO)
    values = [-16.2, -16.1, 1e4, -1e4, 2.0]
    for options in ({}, {"refine": 3}, {"refine": 3, "max_switches": 2}):
        listed = voran.sweep(model, "interestRate", values, as_pandas=False, **options)
        singles = listed.points["value"]
        for k in range(len(values) - 1):
            alone = voran.sweep(model, "interestRate",
                                voran.Steps(float(singles[k]), float(singles[k + 1]), 1),
                                as_pandas=False, **options)
            mine = listed.switches["index"] == k
            assert list(alone.switches["index"]) == [0] * int(sum(mine)), (options, k)
            for name in alone.switches:
                if name != "index":
                    column = alone.switches[name]
                    assert np.array_equal(column, listed.switches[name][mine],
                                          equal_nan=column.dtype.kind == "f"), name
    # The cases hold what they are for: refine's band and the stops' probes.
    plain = voran.sweep(model, "interestRate", values, as_pandas=False).switches
    refined = voran.sweep(model, "interestRate", values, refine=3, as_pandas=False).switches
    assert 0 not in plain["index"] and list(refined["index"]).count(0) == 2
    assert list(plain["index"]).count(2) > 3
    assert "many" in voran.sweep(model, "interestRate", values, refine=3, max_switches=2,
                                 as_pandas=False).switches["kind"]


def test_each_point_is_the_solve_of_the_model_with_its_number_written_in() -> None:
    model = voran.read_model(FOUR)
    points, _ = voran.sweep(model, "volume(2)", [0, 10.5, 1e4, 0.1], as_pandas=False)
    for value, epv in zip(points["value"], points["epv"]):
        variant = model.with_numbers({"volume(2)": float(value)})
        assert np.float32(variant["volume(2)"]) == value
        assert np.float32(variant.solve().optimum).tobytes() == np.float32(epv).tobytes()


def test_with_numbers_changes_only_the_fields_of_the_numbers() -> None:
    model = voran.read_model(TWO)
    variant = model.with_numbers({"interestRate": 0.1, "viaCost(1, 2)": 1e-3})
    before, after = model.file.split(b"\n"), variant.file.split(b"\n")
    changed = [k for k, (a, b) in enumerate(zip(before, after)) if a != b]
    assert len(before) == len(after) and len(changed) == 2
    assert after[changed[0]].startswith(b"0.1 ")
    assert variant["interestRate"] == float(np.float32(0.1))
    assert variant["viaCost(1, 2)"] == float(np.float32(1e-3))
    assert model["interestRate"] == float(np.float32(0.05))


def test_sweep_gives_dataframes_with_pandas() -> None:
    points, switches = voran.sweep(voran.read_model(TWO), "interestRate",
                                   voran.Steps(0, 2, 8))
    assert list(points.columns)[:4] == ["index", "value", "epv", "schedule"]
    assert len(points) == 9 and len(switches) == 1
    assert points["value"].dtype == np.float32


def _column(name: str) -> str:
    """The CSV column of a varied number: viaCost(2, 4) is via_cost_2_4."""
    import re
    snake = re.sub(r"[A-Z]", lambda m: "_" + m.group(0).lower(), name)
    return re.sub(r"_+", "_", re.sub(r"[^a-z0-9]", "_", snake)).strip("_")


MAPS = [
    (TWO, ("interestRate", "0", "1", 4), ("volume(1)", "0", "100", 5)),
    (FOUR, ("entryCost(1, 2)", "-50", "9000", 6), ("viaCost(2, 4)", "0", "1e37", 3)),
]


@pytest.mark.parametrize("path,first,second", MAPS, ids=["two", "four"])
def test_map_matches_voran_study(path: Any, first: tuple[str, str, str, int],
                                 second: tuple[str, str, str, int], tools: dict[str, str]) -> None:
    listed = run_tool(tools["voran-study"], "map", "--vary", first[0], first[1], first[2],
                      str(first[3]), "--vary", second[0], second[1], second[2], str(second[3]),
                      "--jobs", "1", str(path))
    assert listed.returncode == 0, listed.stderr
    records = csv_records(listed.stdout)
    cells = voran.map(voran.read_model(path), first[0],
                      voran.Steps(float(first[1]), float(first[2]), first[3]), second[0],
                      voran.Steps(float(second[1]), float(second[2]), second[3]), jobs=2,
                      as_pandas=False)
    assert len(records) == len(cells["index"]) == (first[3] + 1) * (second[3] + 1)
    for k, record in enumerate(records):
        assert (cells["index"][k], cells["i"][k], cells["j"][k]) == (
            int(record["index"]), int(record["i"]), int(record["j"]))
        assert same_single(record[_column(first[0])], cells["first_value"][k])
        assert same_single(record[_column(second[0])], cells["second_value"][k])
        assert cells["error"][k] == int(record["error"])
        assert cells["error_text"][k] == record["error_text"]
        _check_point_or_side(record["epv"], record["schedule"], cells["epv"][k],
                             cells["schedule"][k], cells["error"][k])


def test_without_pandas_the_results_are_dicts_of_arrays(monkeypatch: pytest.MonkeyPatch) -> None:
    import sys

    monkeypatch.setitem(sys.modules, "pandas", None)  # import pandas raises ImportError
    model = voran.read_model(TWO)
    points, switches = voran.sweep(model, "interestRate", voran.Steps(0, 2, 8))
    assert isinstance(points, dict) and isinstance(switches, dict)
    assert points["epv"].dtype == np.float32 and len(switches["index"]) == 1
    cells = voran.map(model, "interestRate", [0.0, 0.1], "volume(1)", [1.0, 2.0, 3.0])
    assert isinstance(cells, dict) and list(cells["j"]) == [0, 1, 2, 0, 1, 2]
    with pytest.raises(ImportError):
        voran.sweep(model, "interestRate", [0.1], as_pandas=True)


TWELVE = SOURCE / "examples/twelve-partial-states/VRIN.txt"


def test_wide_sweep_and_map_match_voran_study_wide(tools: dict[str, str]) -> None:
    model = voran.read_model(TWELVE)
    listed = run_tool(tools["voran-study"], "sweep", "--wide", "--vary", "volume(12)", "--from",
                      "0", "--to", "2000", "--steps", "6", "--jobs", "1", str(TWELVE))
    assert listed.returncode == 0, listed.stderr
    points, switches = voran.sweep(model, "volume(12)", voran.Steps(0, 2000, 6), wide=True,
                                   jobs=2, as_pandas=False)
    _check_sweep(csv_records(listed.stdout), 6, points, switches)
    assert len(switches["index"]) > 3, "the plan changes many times in the first interval"

    mapped = run_tool(tools["voran-study"], "map", "--wide", "--vary", "interestRate", "0", "0.2",
                      "3", "--vary", "volume(12)", "0", "2000", "2", "--jobs", "1", str(TWELVE))
    assert mapped.returncode == 0, mapped.stderr
    cells = voran.map(model, "interestRate", voran.Steps(0, 0.2, 3), "volume(12)",
                      voran.Steps(0, 2000, 2), wide=True, jobs=3, as_pandas=False)
    records = csv_records(mapped.stdout)
    assert len(records) == len(cells["index"]) == 12
    for k, record in enumerate(records):
        assert cells["error"][k] == int(record["error"]) == 0
        _check_point_or_side(record["epv"], record["schedule"], cells["epv"][k],
                             cells["schedule"][k], cells["error"][k])

    # Without wide the run's tables stop before the twelfth volume, and the
    # number is one no run reads.
    with pytest.raises(KeyError, match="volume\\(12\\)"):
        voran.sweep(model, "volume(12)", voran.Steps(0, 2000, 2))
    with pytest.raises(TypeError, match="wide must be True or False"):
        voran.sweep(model, "volume(12)", voran.Steps(0, 2000, 2), wide=1)  # type: ignore[arg-type]
    # A model within the tables is swept as without wide.
    within, _ = voran.sweep(voran.read_model(FOUR), "interestRate", voran.Steps(0.01, 0.3, 4),
                            wide=True, as_pandas=False)
    plain, _ = voran.sweep(voran.read_model(FOUR), "interestRate", voran.Steps(0.01, 0.3, 4),
                           as_pandas=False)
    assert list(within["schedule"]) == list(plain["schedule"])
    assert np.array_equal(within["epv"], plain["epv"])
