"""Sweeps and maps of a model's numbers, in-process or on an executor."""

from __future__ import annotations

import math
import os
from dataclasses import dataclass
from typing import Any, Callable, NamedTuple, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

from . import _voran
from ._model import Model


@dataclass(frozen=True)
class Steps:
    """``steps + 1`` evenly spaced values from ``start`` to ``stop``: voran-study's points.

    Point k holds the single a run stores for start + (stop - start) k / steps,
    the ends exactly ``start`` and ``stop`` as written in a file.
    """

    start: float
    stop: float
    steps: int

    def values(self) -> npt.NDArray[np.float32]:
        """The singles of the points, k = 0..steps."""
        for name in ("start", "stop"):
            item = getattr(self, name)
            if isinstance(item, bool) or not isinstance(item, (int, float, np.floating, np.integer)):
                raise TypeError(f"Steps.{name} must be a number, not {type(item).__name__}")
        if isinstance(self.steps, bool) or not isinstance(self.steps, (int, np.integer)):
            raise TypeError(f"Steps.steps must be a whole number, not {type(self.steps).__name__}")
        try:
            return _voran.step_values(float(self.start), float(self.stop), int(self.steps))
        except ValueError as error:
            raise ValueError(f"Steps: {error}") from None


Values = Union[Steps, Sequence[float], "npt.NDArray[Any]"]


class SweepResult(NamedTuple):
    """A sweep's points and the switch points between neighbouring points whose plans differ.

    Each is a pandas DataFrame, or a dict of numpy arrays without pandas (or
    with ``as_pandas=False``). Points: index, value, epv (NaN where the run
    stops), schedule (``"1:1,2:2"``, the notation ``--schedule`` reads; empty
    for no entry and for a stop), changed, error, location, error_text.
    Switches: index (the interval's first point), kind (``switch``, ``many``
    or ``near_tie``, as voran-study sweep lists them), changes, value and
    next_value (two adjacent singles, the plan changing between them; the
    range of a near tie or of a ``many`` interval) with epv, schedule, error
    and location on each side (``next_`` for the upper one).
    """

    points: Any
    switches: Any


def _singles(values: Values, argument: str) -> npt.NDArray[np.float32]:
    if isinstance(values, Steps):
        return values.values()
    if isinstance(values, (str, bytes, bytearray)) or values is None:
        raise TypeError(f"{argument} must be voran.Steps or a sequence of numbers, not "
                        f"{type(values).__name__}")
    try:
        array = np.asarray(values, dtype=np.float64)
    except (TypeError, ValueError):
        raise TypeError(f"{argument} must be voran.Steps or a sequence of numbers") from None
    if array.ndim != 1:
        raise ValueError(f"{argument} must be one-dimensional, not of shape {array.shape}")
    if array.size == 0:
        raise ValueError(f"{argument} must hold at least one value")
    try:
        return np.array([_voran.stored_value(float(v)) for v in array], dtype=np.float32)
    except ValueError as error:
        raise ValueError(f"{argument}: {error}") from None


def _check_model(model: Model) -> None:
    if not isinstance(model, Model):
        raise TypeError(f"model must be a voran.Model, not {type(model).__name__}")


def _check_name(model: Model, name: str, argument: str, wide: bool = False) -> None:
    if not isinstance(name, str):
        raise TypeError(f"{argument} must be str, not {type(name).__name__}")
    try:
        _voran.number(model.file, name, wide)
    except ValueError as error:
        raise ValueError(f"{argument}: {error}") from None
    except KeyError as error:
        raise KeyError(f"{argument}: {error.args[0] if error.args else name}") from None


def _check_bool(value: Any, argument: str) -> None:
    if not isinstance(value, bool):
        raise TypeError(f"{argument} must be True or False, not {type(value).__name__}")


def _jobs(jobs: Optional[int], default: int) -> int:
    if jobs is None:
        return default
    if isinstance(jobs, bool) or not isinstance(jobs, (int, np.integer)):
        raise TypeError(f"jobs must be a whole number, not {type(jobs).__name__}")
    if not 1 <= int(jobs) <= 4096:
        raise ValueError(f"jobs must be from 1 to 4096, not {jobs}")
    return int(jobs)


def _chunk_size(chunk_size: Optional[int], count: int) -> int:
    if chunk_size is None:
        # Enough chunks to keep a few dozen workers busy, each long enough
        # that its transport is small beside its runs.
        return max(16, math.ceil(count / 64))
    if isinstance(chunk_size, bool) or not isinstance(chunk_size, (int, np.integer)):
        raise TypeError(f"chunk_size must be a whole number, not {type(chunk_size).__name__}")
    if chunk_size < 1:
        raise ValueError(f"chunk_size must be at least 1, not {chunk_size}")
    return int(chunk_size)


def _run_chunks(executor: Any, work: Callable[..., Any],
                calls: Sequence[tuple[Any, ...]]) -> list[Any]:
    if executor is None:
        return [work(*call) for call in calls]
    if not callable(getattr(executor, "submit", None)):
        raise TypeError(f"executor must have a submit method (a concurrent.futures.Executor or "
                        f"a dask.distributed Client), not {type(executor).__name__}")
    futures = [executor.submit(work, *call) for call in calls]
    return [future.result() for future in futures]


def _joined(parts: list[dict[str, Any]]) -> dict[str, Any]:
    out: dict[str, Any] = {}
    for key in parts[0]:
        pieces = [part[key] for part in parts]
        if isinstance(pieces[0], list):
            out[key] = np.array([item for piece in pieces for item in piece], dtype=object)
        else:
            out[key] = np.concatenate(pieces)
    return out


def _with_error_texts(table: dict[str, Any]) -> dict[str, Any]:
    table["error_text"] = np.array(
        [_voran.error_text(int(n)) if n else "" for n in table["error"]], dtype=object)
    return table


def _shaped(table: dict[str, Any], as_pandas: Optional[bool]) -> Any:
    if as_pandas is False:
        return table
    try:
        import pandas as pd
    except ImportError:
        if as_pandas:
            raise
        return table
    return pd.DataFrame(table)


def _count(value: Any, argument: str, low: int, high: int) -> int:
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{argument} must be a whole number, not {type(value).__name__}")
    if not low <= int(value) <= high:
        raise ValueError(f"{argument} must be from {low} to {high}, not {value}")
    return int(value)


def _sweep_chunk(file: bytes, name: str, values: npt.NDArray[np.float32], offset: int, first: int,
                 last: int, count: int, grid: Optional[tuple[float, float, int]],
                 max_switches: int, refine: int, jobs: int,
                 wide: bool) -> tuple[dict[str, Any], dict[str, Any]]:
    # At module level, so that an executor's workers find it by name.
    return _voran.sweep_chunk(file, name, values, offset, first, last, count, grid, max_switches,
                              refine, jobs, wide)


def _map_chunk(file: bytes, first_name: str, first_values: npt.NDArray[np.float32],
               second_name: str, second_values: npt.NDArray[np.float32], first: int, last: int,
               jobs: int, wide: bool) -> dict[str, Any]:
    return _voran.map_chunk(file, first_name, first_values, second_name, second_values, first,
                            last, jobs, wide)


def sweep(model: Model, name: str, values: Values, *, max_switches: int = 200, refine: int = 0,
          jobs: Optional[int] = None, executor: Any = None, chunk_size: Optional[int] = None,
          as_pandas: Optional[bool] = None, wide: bool = False) -> SweepResult:
    """Runs ``model`` with the number ``name`` set to each of ``values`` in turn.

    ``values`` is a :class:`Steps` (the points ``voran-study sweep`` makes) or
    a sequence of numbers, each stored as a run stores its decimal text. The
    result, point for point and switch for switch, is what ``voran-study
    sweep`` finds on the same singles.

    Between two neighbouring points whose plans differ the switches are
    searched on the singles between them, at most ``max_switches`` (1 to
    100000, default 200, as ``--max-switches``) in one interval before a
    record of kind ``"many"`` stands for it. ``refine`` (0 to 1000, default
    0, as ``--refine``) interior points are probed in every interval whose
    ends show the same plan, and max(refine, 8) in one whose ends both stop,
    so that a band of another plan inside it is found. For a :class:`Steps`
    they are the points ``voran-study sweep`` probes; for listed values they
    lie evenly between the interval's two values, as in a sweep of one step
    from the one to the other, so a list of the singles of a Steps gives the
    Steps' result wherever no interior point is probed.

    Without an ``executor`` the points run here on ``jobs`` threads (default:
    one per core). With one (any ``concurrent.futures.Executor``, or a
    ``dask.distributed.Client``), the points are split into chunks of
    ``chunk_size`` that the executor runs, each on ``jobs`` threads (default
    1); the result is the same.

    With ``wide=True`` a model beyond the tables of a run (more than 8
    partial states or 25 periods, up to 20 and 200) has its points solved by
    the wide recursion, as ``voran-study sweep --wide``; each thread holds
    one wide solve, and ``MemoryError`` says so up front when the ``jobs``
    solves of a chunk would not fit the machine's memory. A model within the
    tables is swept as without it.
    """
    _check_model(model)
    _check_bool(wide, "wide")
    _check_name(model, name, "name", wide)
    singles = _singles(values, "values")
    count = int(singles.size)
    switches_allowed = _count(max_switches, "max_switches", 1, 100000)
    probes_inside = _count(refine, "refine", 0, 1000)
    grid = ((float(values.start), float(values.stop), int(values.steps))
            if isinstance(values, Steps) else None)
    threads = _jobs(jobs, 1 if executor is not None else (os.cpu_count() or 1))
    size = count if executor is None else _chunk_size(chunk_size, count)
    calls = []
    for first in range(0, count, size):
        last = min(count, first + size) - 1
        low = max(0, first - 1)
        high = min(count, last + 2)
        calls.append((model.file, name, singles[low:high], low, first, last, count, grid,
                      switches_allowed, probes_inside, threads, wide))
    results = _run_chunks(executor, _sweep_chunk, calls)
    points = _with_error_texts(_joined([points for points, _ in results]))
    switches = _joined([switches for _, switches in results])
    return SweepResult(_shaped(points, as_pandas), _shaped(switches, as_pandas))


def map(model: Model, first: str, first_values: Values, second: str, second_values: Values, *,
        jobs: Optional[int] = None, executor: Any = None, chunk_size: Optional[int] = None,
        as_pandas: Optional[bool] = None, wide: bool = False) -> Any:
    """Runs ``model`` over the grid of two of its numbers, ``first`` by ``second``.

    Cell ``index = i * len(second_values) + j`` holds the i-th value of the
    first number and the j-th of the second, with the optimum and the
    optimal schedule there: what ``voran-study map`` finds on the same
    singles. The columns: index, i, j, first_value, second_value, epv (NaN
    where the run stops), schedule, error, location, error_text; a pandas
    DataFrame, or a dict of numpy arrays. ``jobs``, ``executor``,
    ``chunk_size`` and ``wide`` are as for :func:`sweep`.
    """
    _check_model(model)
    _check_bool(wide, "wide")
    _check_name(model, first, "first", wide)
    _check_name(model, second, "second", wide)
    if first == second or _same_number(model, first, second):
        raise ValueError(f"first and second must name two different numbers, not {first!r} twice")
    a = _singles(first_values, "first_values")
    b = _singles(second_values, "second_values")
    cells = int(a.size * b.size)
    threads = _jobs(jobs, 1 if executor is not None else (os.cpu_count() or 1))
    size = cells if executor is None else _chunk_size(chunk_size, cells)
    calls = [(model.file, first, a, second, b, start, min(cells, start + size), threads, wide)
             for start in range(0, cells, size)]
    return _shaped(_with_error_texts(_joined(_run_chunks(executor, _map_chunk, calls))), as_pandas)


def _same_number(model: Model, first: str, second: str) -> bool:
    try:
        _voran.with_numbers(model.file, [first, second], [0.0, 0.0])
    except ValueError:
        return True
    except KeyError:
        # Numbers the run does not read (those of a wide model): the map
        # itself refuses one named twice.
        return False
    return False
