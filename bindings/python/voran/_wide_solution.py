"""A model solved wide: its plan, worth and schedules, and its tables a period at a time."""

from __future__ import annotations

from dataclasses import dataclass
from typing import TYPE_CHECKING, Any, Iterator, Optional

import numpy as np
import numpy.typing as npt

from . import _voran
from ._solution import (Evaluation, Plan, Schedule, Solution, Worth, _evaluation_of, _plan_of,
                        _readonly, _schedule_text, _worth_of)

if TYPE_CHECKING:
    from ._model import Model


@dataclass(frozen=True)
class PeriodTables:
    """The tables of one period t, state s at ``[s - 1]``: one row of a :class:`Solution`'s.

    The columns of ``voran-study tables``: ``present_value`` (float32),
    ``next_state``, ``dec`` and ``cvia`` (int32), ``on_path`` (bool). The
    arrays are read-only.
    """

    period: int
    present_value: npt.NDArray[np.float32]
    next_state: npt.NDArray[np.int32]
    dec: npt.NDArray[np.int32]
    cvia: npt.NDArray[np.int32]
    on_path: npt.NDArray[np.bool_]


class WideSolution:
    """A model solved by :meth:`Model.solve` with ``wide=True``.

    A model beyond the tables of a run (more than 8 partial states or 25
    periods, up to 20 and 200) is solved by the wide recursion, as
    ``voran-study plan --wide`` and ``tables --wide`` solve it: the decisions
    of every period are held, one byte per state, and the values of a period
    are recomputed from rows kept every few periods when its tables are
    asked for, so the 2^N x T rows are never held at once. A model within
    the tables is solved as :meth:`Model.solve` solves it, and gives the same
    numbers.
    """

    def __init__(self, model: Model, memory: Optional[int],
                 solved: Optional[_voran.WideSolved]) -> None:
        """Made by :meth:`Model.solve`; ``solved`` None for a model within the tables."""
        self.model = model
        self._memory = memory
        self._wide = solved
        self._tables: Optional[Solution] = None
        if solved is None:
            self._tables = Solution(model, _voran.solve(model.file))
            periods, states = self._tables.present_value.shape
            self.period_count = int(periods)
            self.state_count = int(states)
            self.partial_state_count = int(model.partial_state_count)
            self.memory_needed = 0
        else:
            counts = solved.counts()
            self.period_count = int(counts["period_count"])
            self.state_count = int(counts["state_count"])
            self.partial_state_count = int(counts["partial_state_count"])
            self.memory_needed = int(counts["memory_needed"])

    def __reduce__(self) -> tuple[Any, tuple[Model, Optional[int]]]:
        # Pickled as its model and limit: solving the same bytes again gives
        # the same solution.
        return (_solve_wide, (self.model, self._memory))

    def __repr__(self) -> str:
        return (f"<voran.WideSolution {self.period_count} periods x {self.state_count} states, "
                f"E(PV) {self.optimum!r}>")

    @property
    def wide(self) -> bool:
        """True when the wide recursion solved the model (it is beyond the run's tables)."""
        return self._wide is not None

    @property
    def optimum(self) -> float:
        """The optimal E(PV) from the empty state in period 1."""
        if self._tables is not None:
            return self._tables.optimum
        assert self._wide is not None
        return float(self._wide.counts()["optimum"])

    def period(self, t: int) -> PeriodTables:
        """The tables of period ``t`` (1..T); IndexError for another period."""
        if isinstance(t, bool) or not isinstance(t, (int, np.integer)):
            raise TypeError(f"t must be a whole number, not {type(t).__name__}")
        t = int(t)
        if self._tables is not None:
            if not 1 <= t <= self.period_count:
                raise IndexError(f"period {t} is not one of 1..{self.period_count}")
            tables = self._tables
            row = t - 1
            return PeriodTables(
                period=t, present_value=tables.present_value[row],
                next_state=tables.next_state[row], dec=tables.dec[row], cvia=tables.cvia[row],
                on_path=tables.on_path[row],
            )
        assert self._wide is not None
        raw = self._wide.period(t)
        return PeriodTables(
            period=t, present_value=_readonly(raw["present_value"]),
            next_state=_readonly(raw["next_state"]), dec=_readonly(raw["dec"]),
            cvia=_readonly(raw["cvia"]), on_path=_readonly(raw["on_path"]),
        )

    def periods(self) -> Iterator[PeriodTables]:
        """The tables of periods 1..T in turn; each block of periods is recomputed once."""
        for t in range(1, self.period_count + 1):
            yield self.period(t)

    def entered(self, state: int) -> list[int]:
        """The partial states entered in ``state`` (1..2^N), in increasing order."""
        if isinstance(state, bool) or not isinstance(state, (int, np.integer)):
            raise TypeError(f"state must be a whole number, not {type(state).__name__}")
        state = int(state)
        if self._tables is not None:
            if not 1 <= state <= self.state_count:
                raise IndexError(f"state {state} is not one of 1..{self.state_count}")
            return list(self._tables.entered[state - 1])
        assert self._wide is not None
        return self._wide.entered(state)

    def plan(self) -> Plan:
        """The optimal plan from state 1, its entries and cash flows, as :meth:`Solution.plan`."""
        if self._tables is not None:
            return self._tables.plan()
        assert self._wide is not None
        return _plan_of(self._wide.plan())

    def worth(self) -> list[Worth]:
        """What each partial state 1..N is worth to the optimum, as :meth:`Solution.worth`.

        Each partial state takes one more wide solve without it, beside the
        solution held: MemoryError up front when the two would pass the limit
        the solve was given.
        """
        if self._tables is not None:
            return self._tables.worth()
        assert self._wide is not None
        return _worth_of(self._wide.worth())

    def evaluate(self, schedule: Schedule) -> Evaluation:
        """Values a schedule, as :meth:`Solution.evaluate`.

        Raises ValueError when the schedule cannot be followed, RunError when
        its cash flows stop.
        """
        if self._tables is not None:
            return self._tables.evaluate(schedule)
        assert self._wide is not None
        return _evaluation_of(self._wide.evaluate(_schedule_text(schedule)))


def _solve_wide(model: Model, memory: Optional[int]) -> WideSolution:
    return model.solve(wide=True, memory=memory)
