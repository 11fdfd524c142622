"""Model.solve(wide=True) gives, value by value, what voran-study plan --wide
and tables --wide give on models beyond the run's tables; on every model
within them it gives what solve() gives; the memory limit, the stops and bad
arguments are refused as the tool refuses them."""

from __future__ import annotations

import pathlib
import re
from fractions import Fraction
from typing import Any, Callable, Optional

import numpy as np
import pytest

import voran
from conftest import (MODEL_FILES, SOURCE, csv_records, generated_model, model_id, run_tool,
                      same_single, single_of_text)

TWELVE = SOURCE / "examples/twelve-partial-states/VRIN.txt"

# Models beyond the run's tables: more partial states, more periods, or both
# (T = 40 and 30 keep several blocks of recomputed periods).
BEYOND: list[tuple[str, Callable[[], bytes]]] = [
    ("twelve-partial-states", TWELVE.read_bytes),
    ("N9-T3", lambda: generated_model(9, 3)),
    ("N10-T40", lambda: generated_model(10, 40)),
    ("N3-T30", lambda: generated_model(3, 30)),
]


def write_model(tmp_path: pathlib.Path, file: bytes) -> str:
    path = tmp_path / "model.txt"
    path.write_bytes(file)
    return str(path)


def singles_of_texts(texts: list[str]) -> np.ndarray[Any, Any]:
    """The singles the tool's texts name, exactly: through double, and where
    that could round twice, found exactly."""
    quick = np.array(texts, dtype=np.float64).astype(np.float32)
    for k, text in enumerate(texts):
        if np.float32(float(text)) != quick[k] or Fraction(text) != Fraction(float(quick[k])):
            quick[k] = single_of_text(text)
    return quick


def section(text: str, heading: str) -> list[str]:
    """The lines of a section of the plan's text, from its heading to the blank line."""
    lines = text.split("\n")
    start = next(k for k, line in enumerate(lines) if line.startswith(heading))
    out = []
    for line in lines[start + 1:]:
        if not line.strip():
            break
        out.append(line)
    return out


PLAN_ROW = re.compile(r"^\s+(\d+)\s+(\d+)\s+(base|\d+)\s+(\S+)\s+(\d+)\s+(\d+)$")
FLOW_ROW = re.compile(
    r"^\s+(\d+)\s+(\d+)\s+(none|[\d, ]+?)\s+(-|\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)$")
WORTH_ROW = re.compile(r"^\s+(\d+)\s+(\S+)\s+(\S+)\s+(\S*)$")


def check_plan_rows(lines: list[str], entries: list[voran.PlanEntry]) -> None:
    rows = [PLAN_ROW.match(line) for line in lines[1:]]
    assert all(rows), lines
    assert len(rows) == len(entries)
    for row, entry in zip(rows, entries):
        assert row is not None
        period, enters, via, cost, source, target = row.groups()
        assert (entry.period, entry.partial_state, entry.from_state, entry.to_state) == (
            int(period), int(enters), int(source), int(target))
        assert entry.via == (0 if via == "base" else int(via))
        assert same_single(cost, entry.entry_cost)


def check_cash_flows(lines: list[str], flows: list[voran.CashFlow]) -> None:
    rows = [FLOW_ROW.match(line) for line in lines[1:] if not line.startswith("  discount =")]
    rows = rows[: len(flows)]
    assert all(rows), lines
    assert len(rows) == len(flows)
    for row, flow in zip(rows, flows):
        assert row is not None
        period, state, _, enters, revenue, cost, discount, discounted, running = row.groups()
        assert (flow.period, flow.state, flow.entered) == (
            int(period), int(state), 0 if enters == "-" else int(enters))
        for text, value in ((revenue, flow.revenue), (cost, flow.entry_cost),
                            (discount, flow.discount), (running, flow.value)):
            assert same_single(text, value), (period, text, value)
        assert float(discounted) == flow.discounted_cash_flow  # a double, in its shortest text


@pytest.mark.parametrize("name,make", BEYOND, ids=[name for name, _ in BEYOND])
def test_tables_are_those_of_voran_study_tables_wide(name: str, make: Callable[[], bytes],
                                                     tools: dict[str, str],
                                                     tmp_path: pathlib.Path) -> None:
    file = make()
    listed = run_tool(tools["voran-study"], "tables", "--wide", write_model(tmp_path, file))
    assert listed.returncode == 0, listed.stderr
    rows = csv_records(listed.stdout)
    solution = voran.Model(file).solve(wide=True)
    assert solution.wide
    periods, states = solution.period_count, solution.state_count
    assert len(rows) == periods * states
    partials = solution.partial_state_count
    assert states == 2 ** partials
    epv = singles_of_texts([row["epv"] for row in rows]).reshape(periods, states)
    columns = {key: np.array([int(row[key] or 0) for row in rows]).reshape(periods, states)
               for key in ("next_state", "dec", "cvia")}
    on_path = np.array([row["on_path"] == "true" for row in rows]).reshape(periods, states)
    # The periods in turn, and then a few asked for out of turn: a block of
    # periods recomputed for another must give the same values.
    seen = list(solution.periods())
    assert [tables.period for tables in seen] == list(range(1, periods + 1))
    for tables in seen + [solution.period(t) for t in (periods, 1, (periods + 1) // 2)]:
        t = tables.period - 1
        assert tables.present_value.dtype == np.float32
        assert tables.present_value.tobytes() == epv[t].tobytes(), f"period {t + 1}"
        for key, column in columns.items():
            assert np.array_equal(getattr(tables, key), column[t]), f"{key} of period {t + 1}"
        assert np.array_equal(tables.on_path, on_path[t]), f"on_path of period {t + 1}"
        assert not tables.present_value.flags.writeable
    for s in (1, 2, states // 2 + 1, states):
        row = rows[s - 1]
        assert solution.entered(s) == [i for i in range(1, partials + 1)
                                       if row[f"entered_{i}"] == "true"]
    assert same_single(rows[0]["epv"], solution.optimum)


@pytest.mark.parametrize("name,make", BEYOND, ids=[name for name, _ in BEYOND])
def test_plan_worth_and_schedule_are_those_of_voran_study_plan_wide(
        name: str, make: Callable[[], bytes], tools: dict[str, str],
        tmp_path: pathlib.Path) -> None:
    file = make()
    solution = voran.Model(file).solve(wide=True)
    plan = solution.plan()
    # A schedule that departs from the plan in its first period: the plan's
    # first entry made one period later.
    first = plan.entries[0]
    schedule = [(first.period + 1, first.partial_state)] + [
        (e.period + 1, e.partial_state) for e in plan.entries[1:3]]
    schedule_text = ",".join(f"{t}:{i}" for t, i in schedule)
    studied = run_tool(tools["voran-study"], "plan", "--wide", "--schedule", schedule_text,
                       write_model(tmp_path, file))
    assert studied.returncode == 0, studied.stderr
    text = studied.stdout.decode()

    optimum = re.search(r"\(state 1 in period 1\): (\S+)\n", text)
    assert optimum is not None
    assert same_single(optimum.group(1), solution.optimum)
    assert same_single(optimum.group(1), plan.value)
    assert plan.reproduces_tables == ("give the optimal E(PV) exactly" in text)
    assert plan.reproduces_tables
    assert plan.cash_flow_error == 0
    as_schedule = re.search(r"Optimal plan \(as a schedule: (\S+)\)", text)
    assert as_schedule is not None
    assert as_schedule.group(1) == ",".join(f"{e.period}:{e.partial_state}" for e in plan.entries)
    check_plan_rows(section(text, "Optimal plan"), plan.entries)
    check_cash_flows(section(text, "Cash flows along the optimal path"),
                     plan.cash_flows[: plan.shown_periods])
    assert plan.shown_periods == solution.period_count
    assert plan.states[0] == 1 and len(plan.states) == solution.period_count + 1
    assert [bool(solution.period(t).on_path[plan.states[t - 1] - 1])
            for t in range(1, solution.period_count + 1)] == [True] * solution.period_count

    worth_lines = section(text, "What each partial state is worth")[4:]
    worth = solution.worth()
    assert len(worth) == solution.partial_state_count == len(worth_lines)
    for line, each in zip(worth_lines, worth):
        row = WORTH_ROW.match(line)
        assert row is not None, line
        partial, without, adds, plan_without = row.groups()
        assert each.partial_state == int(partial) and each.error == 0
        assert same_single(without, each.value_without)
        assert Fraction(adds) == Fraction(float(solution.optimum)) - Fraction(each.value_without)
        assert plan_without == ",".join(f"{e.period}:{e.partial_state}"
                                        for e in each.plan_without)

    evaluation = solution.evaluate(schedule)
    assert evaluation == solution.evaluate(schedule_text)
    schedule_lines = text.split("\nSchedule " + schedule_text + "\n", 1)[1].split("\n")
    epv = re.match(r"  E\(PV\): (\S+)$", schedule_lines[0])
    short = re.match(r"  Short of the optimum by: (\S+) \(exact\)$", schedule_lines[1])
    departs = re.match(r"  It first departs from the optimal plan in period (\d+):",
                       schedule_lines[2])
    assert epv and short and departs, schedule_lines[:3]
    assert same_single(epv.group(1), evaluation.value)
    assert Fraction(short.group(1)) == Fraction(evaluation.optimum) - Fraction(evaluation.value)
    assert evaluation.shortfall == np.float32(Fraction(short.group(1)))
    assert evaluation.departs_in_period == int(departs.group(1)) == first.period
    flows = "\n".join(schedule_lines).split("\n\n")[2].split("\n")
    check_cash_flows(flows, evaluation.cash_flows[: evaluation.shown_periods])


@pytest.mark.parametrize("path", MODEL_FILES, ids=model_id)
def test_within_the_tables_wide_is_solve(path: pathlib.Path) -> None:
    model = voran.read_model(path)
    try:
        plain = model.solve()
    except voran.RunError as stop:
        if model.partial_state_count > 8 or model.horizon > 25:
            return  # a model beyond the tables: the tests above
        with pytest.raises(voran.RunError) as raised:
            model.solve(wide=True)
        assert (raised.value.number, raised.value.location) == (stop.number, stop.location)
        return
    wide = model.solve(wide=True)
    assert not wide.wide
    periods, states = plain.present_value.shape
    assert (wide.period_count, wide.state_count) == (periods, states)
    for t in range(1, periods + 1):
        tables = wide.period(t)
        assert tables.present_value.tobytes() == plain.present_value[t - 1].tobytes()
        for key in ("next_state", "dec", "cvia", "on_path"):
            assert np.array_equal(getattr(tables, key), getattr(plain, key)[t - 1]), (t, key)
    # (A model of no period has no row to tell what its states hold.)
    assert [wide.entered(s) for s in range(1, len(plain.entered) + 1)] == plain.entered
    assert np.float32(wide.optimum).tobytes() == np.float32(plain.optimum).tobytes()
    assert wide.plan() == plain.plan()
    assert wide.worth() == plain.worth()
    entries = plain.plan().entries
    if entries:
        late = [(e.period + 1, e.partial_state) for e in entries if e.period < periods]
        assert wide.evaluate(late) == plain.evaluate(late)


def tool_stop(tools: dict[str, str], tmp_path: pathlib.Path, file: bytes,
              *arguments: str) -> tuple[int, str]:
    # tables --wide: the solve that keeps the rows of every period, as
    # solve(wide=True) does (plan --wide needs less).
    studied = run_tool(tools["voran-study"], "tables", "--wide", *arguments,
                       write_model(tmp_path, file))
    return studied.returncode, studied.stderr.decode()


def test_the_memory_is_refused_up_front_as_the_tool_refuses_it(
        tools: dict[str, str], tmp_path: pathlib.Path) -> None:
    file = TWELVE.read_bytes()
    needed = voran.Model(file).solve(wide=True).memory_needed
    status, said = tool_stop(tools, tmp_path, file, "--memory", str(needed - 1))
    assert status == 7
    assert f"need {needed} bytes, more than the limit of {needed - 1} bytes" in said
    with pytest.raises(MemoryError, match=f"need {needed} bytes, more than the limit of "
                                          f"{needed - 1} bytes"):
        voran.Model(file).solve(wide=True, memory=needed - 1)
    # Exactly the figure solves; its worth needs one more solve beside it.
    held = voran.Model(file).solve(wide=True, memory=needed)
    assert held.plan().value == held.optimum
    with pytest.raises(MemoryError, match="what each partial state is worth"):
        held.worth()
    # Beyond any machine: 2^20 states and 200 periods against a limit of 1 MB.
    with pytest.raises(MemoryError, match="more than the limit of 1048576 bytes"):
        voran.Model(generated_model(20, 200)).solve(wide=True, memory=2**20)


STOPS: list[tuple[str, bytes]] = [
    ("the boundary row of T = 201", generated_model(9, 201)),
    ("the twenty-first volume", generated_model(21, 2)),
    ("an overflow in the recursion", generated_model(9, 30, volume=3e37)),
]


@pytest.mark.parametrize("name,file", STOPS, ids=[name for name, _ in STOPS])
def test_a_wide_model_that_stops_raises_the_tools_error(name: str, file: bytes,
                                                        tools: dict[str, str],
                                                        tmp_path: pathlib.Path) -> None:
    status, said = tool_stop(tools, tmp_path, file)
    assert status == 2
    stop = re.search(r"stops with error (\d+) at pgm-ctr: (\d+)", said)
    assert stop is not None, said
    with pytest.raises(voran.RunError) as raised:
        voran.Model(file).solve(wide=True)
    assert (raised.value.number, raised.value.location) == (int(stop.group(1)),
                                                            int(stop.group(2)))


def nine() -> voran.WideSolution:
    return voran.Model(generated_model(9, 3)).solve(wide=True)


BAD: list[tuple[str, Callable[[], Any], type[BaseException], Optional[str]]] = [
    ("wide not a bool", lambda: voran.Model(generated_model(9, 3)).solve(wide=1),  # type: ignore
     TypeError, "wide must be True or False"),
    ("memory without wide",
     lambda: voran.Model(generated_model(9, 3)).solve(memory=10**9),  # type: ignore[call-overload]
     ValueError, "memory belongs to wide=True"),
    ("memory as text", lambda: voran.Model(generated_model(9, 3)).solve(wide=True,
                                                                         memory="1G"),  # type: ignore
     TypeError, "memory must be a whole number"),
    ("memory of 0 bytes", lambda: voran.Model(generated_model(9, 3)).solve(wide=True, memory=0),
     ValueError, "memory must be a positive"),
    ("period 0", lambda: nine().period(0), IndexError, "period 0 is not one of 1..3"),
    ("period T + 1", lambda: nine().period(4), IndexError, "period 4 is not one of 1..3"),
    ("period not whole", lambda: nine().period(1.0), TypeError, "t must be a whole number"),  # type: ignore
    ("state 0", lambda: nine().entered(0), IndexError, "state 0 is not one of 1..512"),
    ("a schedule past T", lambda: nine().evaluate("4:1"), ValueError, "schedule"),
    ("a schedule of bytes", lambda: nine().evaluate(b"1:1"), TypeError, "schedule"),  # type: ignore
    ("N not whole", lambda: voran.Model(generated_model(9, 3).replace(
        b"\r\n9 partial", b"\r\n9.5 partial")).solve(wide=True), ValueError, "whole number"),
]


@pytest.mark.parametrize("name,call,kind,said", BAD, ids=[name for name, *_ in BAD])
def test_bad_arguments_are_refused(name: str, call: Callable[[], Any],
                                   kind: type[BaseException], said: Optional[str]) -> None:
    with pytest.raises(kind, match=said):
        call()


def test_a_wide_solution_travels_pickled_and_solves_on_threads() -> None:
    import concurrent.futures
    import pickle

    model = voran.Model(generated_model(10, 40))
    alone = model.solve(wide=True)
    again = pickle.loads(pickle.dumps(alone))
    assert again.period(17).present_value.tobytes() == alone.period(17).present_value.tobytes()
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        solved = list(pool.map(lambda _: model.solve(wide=True), range(4)))
        tables = list(pool.map(lambda t: alone.period(t), [40, 1, 20, 33, 7, 40]))
    for each in solved:
        assert each.plan() == alone.plan()
    for table in tables:
        assert table.present_value.tobytes() == model.solve(wide=True).period(
            table.period).present_value.tobytes()


def test_the_guides_wide_example_runs_and_shows_what_it_says(
        monkeypatch: pytest.MonkeyPatch) -> None:
    text = (SOURCE / "doc/python.md").read_text()
    start = text.index("```python\nwide = ") + len("```python\n")
    block = text[start:text.index("\n```", start)]
    monkeypatch.chdir(SOURCE)
    names: dict[str, Any] = {"voran": voran}
    exec(block, names)  # noqa: S102 - the repository's own document
    wide = names["wide"]
    shown = re.search(r"# (\S+), (\d+), (\d+)\n", block)
    assert shown is not None
    assert (wide.optimum, wide.period_count, wide.state_count) == (
        float(shown.group(1)), int(shown.group(2)), int(shown.group(3)))
    assert wide.entered(129) == [5] and names["tables"].period == 30
