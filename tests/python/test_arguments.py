"""Bad arguments raise TypeError or ValueError (KeyError for a number a model
does not read) with a message that names the argument."""

from __future__ import annotations

import pickle
from typing import Any, Callable

import pytest

import voran
from conftest import SOURCE

MODEL = voran.read_model(SOURCE / "examples/two-partial-states/VRIN.txt")
STEPS = voran.Steps(0, 1, 2)

CASES: list[tuple[str, Callable[[], Any], type[BaseException], str]] = [
    ("model text of another type", lambda: voran.Model.from_text(5), TypeError, "text"),
    ("path of another type", lambda: voran.read_model(3.5), TypeError, "path"),
    ("missing file", lambda: voran.read_model(SOURCE / "no-such-file"), FileNotFoundError, ""),
    ("item of another type", lambda: MODEL[1], TypeError, "name"),
    ("unknown name", lambda: MODEL["rate"], KeyError, "rate"),
    ("index beyond the model", lambda: MODEL["volume(5)"], KeyError, "volume(5)"),
    ("numbers not a mapping", lambda: MODEL.with_numbers([("interestRate", 1)]), TypeError,
     "numbers"),
    ("number not a number", lambda: MODEL.with_numbers({"interestRate": "x"}), TypeError,
     "interestRate"),
    ("number not finite", lambda: MODEL.with_numbers({"interestRate": float("inf")}), ValueError,
     "numbers"),
    ("number beyond single precision", lambda: MODEL.with_numbers({"interestRate": 1e39}),
     ValueError, "single precision"),
    ("sweep model", lambda: voran.sweep("VRIN.txt", "interestRate", STEPS), TypeError, "model"),
    ("sweep name", lambda: voran.sweep(MODEL, "rate", STEPS), ValueError, "name"),
    ("sweep name not read", lambda: voran.sweep(MODEL, "volume(3)", STEPS), KeyError, "name"),
    ("sweep values text", lambda: voran.sweep(MODEL, "interestRate", "0:1"), TypeError, "values"),
    ("sweep values empty", lambda: voran.sweep(MODEL, "interestRate", []), ValueError, "values"),
    ("sweep values 2-D", lambda: voran.sweep(MODEL, "interestRate", [[1, 2]]), ValueError,
     "values"),
    ("sweep values NaN", lambda: voran.sweep(MODEL, "interestRate", [float("nan")]), ValueError,
     "values"),
    ("steps zero", lambda: voran.sweep(MODEL, "interestRate", voran.Steps(0, 1, 0)), ValueError,
     "steps"),
    ("steps not whole", lambda: voran.sweep(MODEL, "interestRate", voran.Steps(0, 1, 2.5)),
     TypeError, "steps"),
    ("max switches zero", lambda: voran.sweep(MODEL, "interestRate", STEPS, max_switches=0),
     ValueError, "max_switches"),
    ("max switches beyond", lambda: voran.sweep(MODEL, "interestRate", STEPS,
                                                max_switches=100001), ValueError, "max_switches"),
    ("max switches text", lambda: voran.sweep(MODEL, "interestRate", STEPS, max_switches="9"),
     TypeError, "max_switches"),
    ("refine negative", lambda: voran.sweep(MODEL, "interestRate", STEPS, refine=-1), ValueError,
     "refine"),
    ("refine beyond", lambda: voran.sweep(MODEL, "interestRate", STEPS, refine=1001), ValueError,
     "refine"),
    ("refine not whole", lambda: voran.sweep(MODEL, "interestRate", STEPS, refine=2.0), TypeError,
     "refine"),
    ("refine true", lambda: voran.sweep(MODEL, "interestRate", STEPS, refine=True), TypeError,
     "refine"),
    ("jobs zero", lambda: voran.sweep(MODEL, "interestRate", STEPS, jobs=0), ValueError, "jobs"),
    ("jobs text", lambda: voran.sweep(MODEL, "interestRate", STEPS, jobs="2"), TypeError, "jobs"),
    ("executor without submit", lambda: voran.sweep(MODEL, "interestRate", STEPS, executor=1),
     TypeError, "executor"),
    ("chunk size zero", lambda: voran.sweep(MODEL, "interestRate", STEPS, executor=_Inline(),
                                            chunk_size=0), ValueError, "chunk_size"),
    ("map same number twice", lambda: voran.map(MODEL, "interestRate", STEPS, "interestRate",
                                                STEPS), ValueError, "first and second"),
    ("map same number, other spelling", lambda: voran.map(MODEL, "viaCost(1,2)", STEPS,
                                                          "viaCost(1, 2)", STEPS), ValueError,
     "first and second"),
    ("map second name", lambda: voran.map(MODEL, "interestRate", STEPS, "x", STEPS), ValueError,
     "second"),
    ("schedule of another type", lambda: MODEL.solve().evaluate(5), TypeError, "schedule"),
    ("schedule not pairs", lambda: MODEL.solve().evaluate([(1, 2, 3)]), TypeError, "schedule"),
    ("schedule beyond the horizon", lambda: MODEL.solve().evaluate("9:1"), ValueError, "schedule"),
    ("schedule entering twice", lambda: MODEL.solve().evaluate([(1, 1), (2, 1)]), ValueError,
     "schedule"),
]


class _Inline:
    """An executor that runs each call at once."""

    def submit(self, work: Callable[..., Any], *arguments: Any) -> Any:
        import concurrent.futures

        future: concurrent.futures.Future[Any] = concurrent.futures.Future()
        future.set_result(work(*arguments))
        return future


@pytest.mark.parametrize("call,kind,named", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_bad_arguments_are_named(call: Callable[[], Any], kind: type[BaseException],
                                 named: str) -> None:
    with pytest.raises(kind) as raised:
        call()
    assert named in str(raised.value)


def test_a_run_error_travels_pickled() -> None:
    error = voran.RunError(62, 202, "Error 62 at pgm-ctr: 202")
    back = pickle.loads(pickle.dumps(error))
    assert (back.number, back.location, back.text, str(back)) == (62, 202, error.text, error.text)


def test_a_model_that_stops_still_shows_what_was_read() -> None:
    # The example's first lines: a title, a report mode, a partial-state count.
    model = voran.Model.from_text(MODEL.file[:60])
    assert model.title == "Two partial states"
    assert model.stop is not None and model.stop.number == 62
    report = model.check()
    assert report.exit_status == 2 and not report.outcome.loads
    assert report.outcome.error == 62
    assert [f.role.name for f in report.fields][:2] == ["title", "reportMode"]
    with pytest.raises(voran.RunError) as raised:
        model.solve()
    assert raised.value.number == 62


def test_evaluate_values_a_schedule_as_voran_study_does() -> None:
    solution = MODEL.solve()
    optimal = solution.evaluate("1:1,2:2")
    assert optimal.shortfall == 0 and optimal.departs_in_period == 0
    assert optimal.value == solution.optimum
    other = solution.evaluate([(1, 2)])
    assert other.value < solution.optimum and other.departs_in_period == 1
    assert other.shortfall > 0
