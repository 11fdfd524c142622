"""voran in Python: model files solved in memory, the same numbers as the tools.

>>> import voran
>>> model = voran.read_model("VRIN.txt")
>>> solution = model.solve()
>>> solution.present_value[0, 0]          # the optimal E(PV) from the empty state

Every result is the one ``voran`` and ``voran-study`` give on the same file,
bit for bit: the same runs compute it, in the same arithmetic.
"""

from ._errors import RunError
from ._model import (CheckedField, CheckOutcome, CheckReport, FieldRole, Finding, Model,
                     read_model)
from ._solution import CashFlow, Evaluation, Plan, PlanEntry, Solution, Worth
from ._study import Steps, SweepResult, map, sweep
from ._wide_solution import PeriodTables, WideSolution
from ._uncertainty import RiskResult, TornadoResult, risk, tornado

__all__ = [
    "CashFlow", "CheckOutcome", "CheckReport", "CheckedField", "Evaluation", "FieldRole",
    "Finding", "Model", "PeriodTables", "Plan", "PlanEntry", "RiskResult", "RunError", "Solution",
    "Steps", "SweepResult", "TornadoResult", "WideSolution", "Worth", "map", "read_model", "risk",
    "sweep", "tornado",
]
