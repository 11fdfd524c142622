"""solve() gives the tables voran-study tables gives, bit for bit, for every
model file of the repository; a model that stops raises what voran stops with."""

from __future__ import annotations

import pathlib
import shutil

import numpy as np
import pytest

import voran
from conftest import MODEL_FILES, csv_records, model_id, run_tool, same_single


@pytest.mark.parametrize("path", MODEL_FILES, ids=model_id)
def test_solve_matches_the_tables_of_voran_study(path: pathlib.Path, tools: dict[str, str]) -> None:
    listed = run_tool(tools["voran-study"], "tables", str(path))
    model = voran.read_model(path)
    if listed.returncode != 0:
        assert listed.returncode == 2, listed.stderr
        with pytest.raises(voran.RunError):
            model.solve()
        return
    solution = model.solve()
    rows = csv_records(listed.stdout)
    periods, states = solution.present_value.shape
    assert solution.present_value.dtype == np.float32
    assert len(rows) == periods * states
    for row in rows:
        t, s = int(row["period"]) - 1, int(row["state"]) - 1
        where = f"period {row['period']} state {row['state']}"
        assert same_single(row["epv"], solution.present_value[t, s]), where
        assert solution.next_state[t, s] == int(row["next_state"]), where
        assert solution.dec[t, s] == int(row["dec"] or 0), where
        assert solution.cvia[t, s] == int(row["cvia"] or 0), where
        assert bool(solution.on_path[t, s]) == (row["on_path"] == "true"), where
        entered = [int(column.split("_")[1]) for column in row
                   if column.startswith("entered_") and row[column] == "true"]
        assert solution.entered[s] == entered, where
    frame = solution.to_pandas()
    assert len(frame) == len(rows)
    assert frame["epv"].to_numpy().tobytes() == solution.present_value.ravel().tobytes()


@pytest.mark.parametrize("path", MODEL_FILES, ids=model_id)
def test_a_stop_is_the_stop_of_voran(path: pathlib.Path, tools: dict[str, str],
                                     tmp_path: pathlib.Path) -> None:
    shutil.copyfile(path, tmp_path / "VRIN.txt")
    ran = run_tool(tools["voran"], cwd=tmp_path)
    model = voran.read_model(path)
    if ran.returncode == 0:
        model.solve()
        assert model.stop is None
        return
    with pytest.raises(voran.RunError) as raised:
        model.solve()
    error = raised.value
    assert error.number == ran.returncode
    assert ran.stderr.decode() == "\n" + error.text
    assert error.text == f"Error {error.number} at pgm-ctr: {error.location}" or (
        error.location == 0 and error.text.startswith(f"Error {error.number}"))
    assert model.stop is not None and model.stop.number == error.number


@pytest.mark.parametrize("path", MODEL_FILES, ids=model_id)
def test_plan_and_worth_are_those_of_voran_study(path: pathlib.Path, tools: dict[str, str]) -> None:
    import json
    from decimal import Decimal
    from fractions import Fraction

    studied = run_tool(tools["voran-study"], "plan", "--format", "json", str(path))
    if studied.returncode != 0:
        pytest.skip("the model stops; its stop is held by the test above")
    # Decimal keeps every number exactly as printed: the differences are exact.
    document = json.loads(studied.stdout, parse_float=Decimal)
    solution = voran.read_model(path).solve()
    plan = solution.plan()
    assert plan.states[: len(document["path"])] == document["path"]
    assert len(plan.entries) == len(document["plan"])
    for entry, expected in zip(plan.entries, document["plan"]):
        assert (entry.period, entry.partial_state, entry.via or 0) == (
            expected["period"], expected["partialState"], expected["via"])
        assert same_single(expected["entryCost"], entry.entry_cost)
    for flow, expected in zip(plan.cash_flows, document["cashFlows"]):
        assert same_single(expected["runningPresentValue"], flow.value)
        assert float(expected["discountedCashFlow"]) == flow.discounted_cash_flow
    if document.get("optimum") is not None:
        assert same_single(document["optimum"], solution.optimum)
    worth = solution.worth()
    expected_worth = document.get("worth", [])
    assert len(worth) == len(expected_worth)
    for each, expected in zip(worth, expected_worth):
        assert each.partial_state == expected["partialState"]
        if each.error == 0:
            assert same_single(expected["optimumWithout"], each.value_without)
            assert Fraction(expected["adds"]) == (Fraction(float(solution.optimum)) -
                                                  Fraction(float(each.value_without)))
            assert len(each.plan_without) == len(expected["planWithout"])
        else:
            assert (each.error, each.location) == (expected["errorNumber"],
                                                   expected["errorLocation"])
