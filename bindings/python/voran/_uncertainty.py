"""Tornado and risk analyses of a model: which numbers matter, and how good
each plan is when the numbers are uncertain; risk in-process or on an executor."""

from __future__ import annotations

import json
import os
from typing import Any, Mapping, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _voran
from ._model import Model
from ._study import _check_bool, _check_model, _count, _jobs, _run_chunks, _shaped


class TornadoResult(NamedTuple):
    """Each number of a model to its low and high value, the others as the file has them.

    ``rows``, by decreasing swing: name, low, base, high (the singles a run
    stores), epv_low and epv_high (NaN where the run stops), swing (the
    difference of the two, formed in double), schedule_low and schedule_high
    (the optimal plans at the ends, in the notation ``--schedule`` reads) and
    changes (how many plan changes lie inside the range). ``changes``: one row
    a change, name, value and next_value (two adjacent singles the plan changes
    between) with the epv and schedule on each side. Each a pandas DataFrame,
    or a dict of numpy arrays. ``document`` is ``voran-study tornado --format
    json``'s document, the model named ``"model"``.
    """

    rows: Any
    changes: Any
    base_epv: float
    base_schedule: str
    document: dict[str, Any]


class RiskResult(NamedTuple):
    """A model under uncertain numbers, as ``voran-study risk`` gives it.

    ``plans``: one row a plan valued in every sample (the base plan, the
    schedules asked for, then the plans found optimal in some sample): label,
    schedule, optimal_in, robust, and the mean, 5th, 50th and 95th percentile
    of its value and its regret. ``optimal_plans``: how often each plan is the
    optimal one (schedule, count, share and its 95% interval). ``robust``: the
    schedule of the plan whose worst regret is least, or None. ``document`` is
    ``voran-study risk --format json``'s document, the model named ``"model"``.
    """

    plans: Any
    optimal_plans: Any
    robust: Optional[str]
    document: dict[str, Any]


def _single(value: Any) -> float:
    return float(np.float32(value)) if value is not None else float("nan")


def _epv(probe: Mapping[str, Any]) -> float:
    return _single(probe["epv"]) if "epv" in probe else float("nan")


def _schedule(probe: Mapping[str, Any]) -> str:
    return str(probe.get("schedule", ""))


def tornado(model: Model, names: Optional[Sequence[str]] = None, *, range: float = 10.0,
            ranges: Optional[Mapping[str, tuple[float, float]]] = None, steps: int = 10,
            jobs: Optional[int] = None, as_pandas: Optional[bool] = None,
            wide: bool = False) -> TornadoResult:
    """Sets each number of ``model`` to a low and a high value in turn: ``voran-study tornado``.

    ``names`` chooses the numbers (default: every number the run reads that
    can vary); each goes from ``range`` percent below its value to ``range``
    above (default 10), or over ``ranges[name] = (low, high)``. Inside each
    range a sweep of ``steps`` steps (default 10) finds the plan changes,
    exactly as voran-study's search finds them. The runs go on ``jobs``
    threads (default: one per core). ``wide=True`` takes a model beyond the
    tables of a run by the wide recursion, as ``voran-study tornado --wide``
    (see :func:`voran.sweep`).
    """
    _check_model(model)
    _check_bool(wide, "wide")
    chosen = list(names) if names is not None else []
    given = dict(ranges) if ranges is not None else {}
    for name in [*chosen, *given]:
        if not isinstance(name, str):
            raise TypeError(f"names must be str, not {type(name).__name__}")
    for name in given:
        if name not in chosen:
            chosen.append(name)
    numbers: list[tuple[str, Optional[tuple[float, float]]]] = []
    for name in chosen:
        ends = given.get(name)
        if ends is not None:
            low, high = ends
            numbers.append((name, (float(low), float(high))))
        else:
            numbers.append((name, None))
    if isinstance(range, bool) or not isinstance(range, (int, float, np.integer, np.floating)):
        raise TypeError(f"range must be a number, not {type(range).__name__}")
    document = json.loads(_voran.tornado_json(
        model.file, numbers, float(range), _count(steps, "steps", 1, 100000),
        _jobs(jobs, os.cpu_count() or 1), wide))
    rows: dict[str, list[Any]] = {key: [] for key in (
        "name", "low", "base", "high", "epv_low", "epv_high", "swing", "schedule_low",
        "schedule_high", "changes")}
    changes: dict[str, list[Any]] = {key: [] for key in (
        "name", "value", "next_value", "epv", "schedule", "next_epv", "next_schedule")}
    for row in document["numbers"]:
        rows["name"].append(row["name"])
        for key in ("low", "base", "high"):
            rows[key].append(_single(row[key]))
        rows["epv_low"].append(_epv(row["atLow"]))
        rows["epv_high"].append(_epv(row["atHigh"]))
        rows["swing"].append(float(row["swing"]) if row["swing"] is not None else float("nan"))
        rows["schedule_low"].append(_schedule(row["atLow"]))
        rows["schedule_high"].append(_schedule(row["atHigh"]))
        rows["changes"].append(len(row["planChanges"]))
        for change in row["planChanges"]:
            changes["name"].append(row["name"])
            changes["value"].append(_single(change["below"]))
            changes["next_value"].append(_single(change["above"]))
            changes["epv"].append(_epv(change["belowSide"]))
            changes["schedule"].append(_schedule(change["belowSide"]))
            changes["next_epv"].append(_epv(change["aboveSide"]))
            changes["next_schedule"].append(_schedule(change["aboveSide"]))
    return TornadoResult(_shaped(_arrays(rows), as_pandas), _shaped(_arrays(changes), as_pandas),
                         _epv(document["base"]), _schedule(document["base"]), document)


# The columns' types: stored singles as float32 (np.float32 of a document's
# number is the very single), counts as integers, texts as objects; the rest
# are figures formed in double.
_SINGLES = {"low", "base", "high", "epv_low", "epv_high", "value", "next_value", "epv",
            "next_epv", "value_p5", "value_p50", "value_p95", "regret_p5", "regret_p50",
            "regret_p95"}
_WHOLE = {"changes", "optimal_in", "count"}
_TEXTS = {"name", "label", "schedule", "schedule_low", "schedule_high", "next_schedule"}


def _arrays(table: dict[str, list[Any]]) -> dict[str, Any]:
    def dtype(key: str) -> Any:
        if key in _SINGLES:
            return np.float32
        if key in _WHOLE:
            return np.int64
        if key in _TEXTS:
            return object
        return bool if key == "robust" else np.float64
    return {key: np.array(values, dtype=dtype(key)) for key, values in table.items()}


def _uncertain_bytes(uncertain: Union[str, bytes, bytearray, os.PathLike[str]]) -> bytes:
    if isinstance(uncertain, os.PathLike):
        with open(uncertain, "rb") as file:
            return file.read()
    if isinstance(uncertain, str):
        return uncertain.encode()
    if isinstance(uncertain, (bytes, bytearray)):
        return bytes(uncertain)
    raise TypeError(f"uncertain must be the uncertain file's text, bytes or path, not "
                    f"{type(uncertain).__name__}")


def _risk_shard(file: bytes, uncertain: bytes, samples: int, seed: int, latin_hypercube: bool,
                schedules: list[str], jobs: int, index: int, count: int, wide: bool) -> bytes:
    # At module level, so that an executor's workers find it by name.
    return _voran.risk_json(file, uncertain, samples, seed, latin_hypercube, schedules, jobs,
                            index, count, wide).encode()


def risk(model: Model, uncertain: Union[str, bytes, bytearray, os.PathLike[str]], *,
         samples: int = 1000, seed: int = 1, latin_hypercube: bool = False,
         schedules: Sequence[str] = (), jobs: Optional[int] = None, executor: Any = None,
         shards: Optional[int] = None, as_pandas: Optional[bool] = None,
         wide: bool = False) -> RiskResult:
    """Runs ``model`` with its uncertain numbers drawn ``samples`` times: ``voran-study risk``.

    ``uncertain`` is the uncertain file (its text, its bytes or its path), one
    number a line: ``NAME uniform A B``, ``triangular A MODE B``, ``normal
    MEAN SD [A B]``, ``lognormal MEDIAN FACTOR``, ``discrete V:P ...``, and
    ``correlation NAME1 NAME2 RHO`` for a rank correlation. The draws follow
    ``seed`` (plain sampling, or a Latin hypercube), so the result is the
    command's on the same files, to the bit. ``schedules`` are plans of your
    own valued beside the optimal ones (``"1:1,2:2"``).

    Without an ``executor`` the samples run here on ``jobs`` threads
    (default: one per core). With one (any ``concurrent.futures.Executor``,
    or a ``dask.distributed.Client``), they are split into ``shards``
    (default 4) that the executor runs, each on ``jobs`` threads (default 1),
    and merged here as ``voran-study merge`` joins a run's shards; the result
    is the same. ``wide=True`` takes a model beyond the tables of a run by the
    wide recursion, as ``voran-study risk --wide``.
    """
    _check_model(model)
    _check_bool(wide, "wide")
    text = _uncertain_bytes(uncertain)
    count = _count(samples, "samples", 1, 1000000)
    if isinstance(seed, bool) or not isinstance(seed, (int, np.integer)) or not \
            0 <= int(seed) < 2 ** 64:
        raise ValueError(f"seed must be a whole number from 0 to 2**64 - 1, not {seed!r}")
    if isinstance(schedules, str):
        raise TypeError("schedules must be a sequence of schedules, not one str")
    asked = [str(s) for s in schedules]
    if executor is None:
        threads = _jobs(jobs, os.cpu_count() or 1)
        output = _voran.risk_json(model.file, text, count, int(seed), bool(latin_hypercube),
                                  asked, threads, 1, 1, wide)
    else:
        threads = _jobs(jobs, 1)
        parts = _count(shards if shards is not None else 4, "shards", 1, 1000000)
        calls = [(model.file, text, count, int(seed), bool(latin_hypercube), asked, threads, k,
                  parts, wide) for k in range(1, parts + 1)]
        outputs = _run_chunks(executor, _risk_shard, calls)
        output = (outputs[0].decode() if parts == 1
                  else _voran.risk_merge(outputs, _jobs(jobs, os.cpu_count() or 1)))
    document = json.loads(output)
    plans: dict[str, list[Any]] = {key: [] for key in (
        "label", "schedule", "optimal_in", "robust", "value_mean", "value_p5", "value_p50",
        "value_p95", "regret_mean", "regret_p5", "regret_p50", "regret_p95")}
    for plan in document["plans"]:
        plans["label"].append(plan["label"])
        plans["schedule"].append(plan["schedule"])
        plans["optimal_in"].append(plan["optimalIn"])
        plans["robust"].append(plan["robust"])
        for kind in ("value", "regret"):
            figures = plan[kind]
            percentiles = figures.get("percentiles", {})
            plans[f"{kind}_mean"].append(float(figures.get("mean", float("nan"))))
            for p in ("5", "50", "95"):
                plans[f"{kind}_p{p}"].append(_single(percentiles.get(p)))
    optimal: dict[str, list[Any]] = {key: [] for key in (
        "schedule", "count", "share", "low95", "high95")}
    for entry in document["optimalPlans"]:
        for key in optimal:
            optimal[key].append(entry[key])
    return RiskResult(_shaped(_arrays(plans), as_pandas), _shaped(_arrays(optimal), as_pandas),
                      document["robust"], document)
