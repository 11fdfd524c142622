"""A solved model: its tables as numpy arrays, its plan, worth and schedules."""

from __future__ import annotations

from dataclasses import dataclass
from typing import TYPE_CHECKING, Any, Iterable, Tuple, Union

import numpy as np
import numpy.typing as npt

from . import _voran

if TYPE_CHECKING:
    from ._model import Model


@dataclass(frozen=True)
class PlanEntry:
    """An entry of a plan: ``partial_state`` entered in ``period`` via ``via`` (0: base cost)."""

    period: int
    partial_state: int
    via: int
    entry_cost: float
    from_state: int
    to_state: int


@dataclass(frozen=True)
class CashFlow:
    """One period of a path, valued in the run's own arithmetic.

    ``value`` is the running E(PV) of this period and all later ones;
    ``no_move_value`` is set when it did not beat -999999 and counts as that.
    """

    period: int
    state: int
    entered: int
    via: int
    revenue: float
    entry_cost: float
    profit: float
    discount: float
    discounted_cash_flow: float
    value: float
    no_move_value: bool


@dataclass(frozen=True)
class Plan:
    """The optimal plan from state 1: the path, its entries and its cash flows.

    ``states[t - 1]`` is the state in period t. ``cash_flow_error`` is the
    run-time error the cash flows stopped with (0: none);
    ``reproduces_tables`` tells that the running E(PV) is the table's value in
    every period shown.
    """

    states: list[int]
    shown_periods: int
    entries: list[PlanEntry]
    cash_flows: list[CashFlow]
    value: float
    cash_flow_error: int
    reproduces_tables: bool


@dataclass(frozen=True)
class Worth:
    """What a partial state is worth: the optimum when it is never entered.

    ``error`` is the run-time error that recursion stopped with (0: none).
    """

    partial_state: int
    error: int
    location: int
    value_without: float
    difference: float
    plan_without: list[PlanEntry]


@dataclass(frozen=True)
class Evaluation:
    """A schedule's path and cash flows, its E(PV) and its shortfall against the optimum.

    ``departs_in_period`` is the first period whose move differs from the
    optimal plan's, 0 when the schedule is the optimal plan.
    """

    states: list[int]
    shown_periods: int
    cash_flows: list[CashFlow]
    value: float
    optimum: float
    shortfall: float
    departs_in_period: int


Schedule = Union[str, Iterable[Tuple[int, int]]]


def _schedule_text(schedule: Schedule) -> str:
    if isinstance(schedule, str):
        return schedule
    if isinstance(schedule, (bytes, bytearray)):
        raise TypeError("schedule must be a str \"t:i,...\" or pairs (t, i), not bytes")
    try:
        pairs = list(schedule)
    except TypeError:
        raise TypeError(
            f"schedule must be a str \"t:i,...\" or pairs (t, i), not {type(schedule).__name__}"
        ) from None
    texts = []
    for pair in pairs:
        try:
            period, partial_state = pair
        except (TypeError, ValueError):
            raise TypeError(f"schedule: {pair!r} is not a pair (period, partial state)") from None
        for item in (period, partial_state):
            if isinstance(item, bool) or not isinstance(item, (int, np.integer)):
                raise TypeError(f"schedule: {pair!r} must hold two whole numbers")
        texts.append(f"{int(period)}:{int(partial_state)}")
    return ",".join(texts)


def _plan_of(raw: dict[str, Any]) -> Plan:
    return Plan(
        states=raw["states"], shown_periods=raw["shown_periods"],
        entries=[PlanEntry(**e) for e in raw["entries"]],
        cash_flows=[CashFlow(**f) for f in raw["cash_flows"]], value=raw["value"],
        cash_flow_error=raw["cash_flow_error"], reproduces_tables=raw["reproduces_tables"],
    )


def _worth_of(raw: list[dict[str, Any]]) -> list[Worth]:
    return [
        Worth(
            partial_state=w["partial_state"], error=w["error"], location=w["location"],
            value_without=w["value_without"], difference=w["difference"],
            plan_without=[PlanEntry(**e) for e in w["plan_without"]],
        )
        for w in raw
    ]


def _evaluation_of(raw: dict[str, Any]) -> Evaluation:
    return Evaluation(
        states=raw["states"], shown_periods=raw["shown_periods"],
        cash_flows=[CashFlow(**f) for f in raw["cash_flows"]], value=raw["value"],
        optimum=raw["optimum"], shortfall=raw["shortfall"],
        departs_in_period=raw["departs_in_period"],
    )


def _readonly(array: Any) -> Any:
    array.setflags(write=False)
    return array


class Solution:
    """The solved tables of a model, period t and state s at ``[t - 1, s - 1]``.

    ``present_value`` is the optimal expected present value (float32, shape
    (T, 2^N)); ``next_state`` the state the optimal move leads to; ``dec``
    the partial state it enters (0: none) and ``cvia`` the one it is entered
    via (0 when nothing is entered); ``on_path`` marks the report's path from
    state 1; ``entered[s - 1]`` lists the partial states entered in state s.
    The arrays are read-only.
    """

    present_value: npt.NDArray[np.float32]
    next_state: npt.NDArray[np.int32]
    dec: npt.NDArray[np.int32]
    cvia: npt.NDArray[np.int32]
    on_path: npt.NDArray[np.bool_]
    entered: list[list[int]]

    def __init__(self, model: Model, solved: _voran.Solved) -> None:
        """Made by :meth:`Model.solve`."""
        self.model = model
        self._solved = solved
        tables = solved.tables()
        self.present_value = _readonly(tables["present_value"])
        self.next_state = _readonly(tables["next_state"])
        self.dec = _readonly(tables["dec"])
        self.cvia = _readonly(tables["cvia"])
        self.on_path = _readonly(tables["on_path"])
        self.entered = tables["entered"]

    def __reduce__(self) -> tuple[Any, tuple[Model]]:
        # Pickled as its model: solving the same bytes again gives the same
        # tables, so a solution made on an executor's worker comes back whole.
        return (_solve, (self.model,))

    def __repr__(self) -> str:
        periods, states = self.present_value.shape
        return f"<voran.Solution {periods} periods x {states} states, E(PV) {self.optimum!r}>"

    @property
    def optimum(self) -> float:
        """The optimal E(PV) from the empty state in period 1 (present_value[0, 0])."""
        return float(self.present_value[0, 0]) if self.present_value.size else 0.0

    def plan(self) -> Plan:
        """The optimal plan from state 1, its entries and cash flows."""
        return _plan_of(self._solved.plan())

    def worth(self) -> list[Worth]:
        """What each partial state 1..N is worth to the optimum."""
        return _worth_of(self._solved.worth())

    def evaluate(self, schedule: Schedule) -> Evaluation:
        """Values a schedule: ``"t:i,t:i"`` or pairs ``(t, i)``, partial state i entered in period t.

        Raises ValueError when the schedule cannot be followed, RunError when
        its cash flows stop.
        """
        return _evaluation_of(self._solved.evaluate(_schedule_text(schedule)))

    def to_pandas(self) -> Any:
        """The tables as one pandas DataFrame, a row per period and state.

        The columns are those of ``voran-study tables``: period, state,
        entered, epv, next_state, dec, cvia, on_path. Needs pandas.
        """
        import pandas as pd

        periods, states = self.present_value.shape
        period, state = np.meshgrid(
            np.arange(1, periods + 1), np.arange(1, states + 1), indexing="ij"
        )
        return pd.DataFrame(
            {
                "period": period.ravel(),
                "state": state.ravel(),
                "entered": [tuple(self.entered[s]) for _ in range(periods) for s in range(states)],
                "epv": self.present_value.ravel(),
                "next_state": self.next_state.ravel(),
                "dec": self.dec.ravel(),
                "cvia": self.cvia.ravel(),
                "on_path": self.on_path.ravel(),
            }
        )




def _solve(model: Model) -> Solution:
    return model.solve()
