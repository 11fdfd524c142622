"""Types of the compiled core voran._voran (used by the package only)."""

from typing import Any, Optional

import numpy as np
import numpy.typing as npt

def summary(file: bytes) -> dict[str, Any]: ...
def number(file: bytes, name: str, wide: bool = ...) -> float: ...
def with_numbers(file: bytes, names: list[str], values: list[float]) -> bytes: ...
def stored_value(value: float) -> float: ...
def check(file: bytes) -> dict[str, Any]: ...
def console_text(number: int, location: int) -> str: ...
def error_text(number: int) -> str: ...

class Solved:
    def tables(self) -> dict[str, Any]: ...
    def plan(self) -> dict[str, Any]: ...
    def worth(self) -> list[dict[str, Any]]: ...
    def evaluate(self, schedule: str) -> dict[str, Any]: ...

def solve(file: bytes) -> Solved: ...
def step_values(start: float, stop: float, steps: int) -> npt.NDArray[np.float32]: ...
def sweep_chunk(
    file: bytes,
    name: str,
    values: npt.NDArray[np.float32],
    offset: int,
    first: int,
    last: int,
    count: int,
    grid: Optional[tuple[float, float, int]],
    max_switches: int,
    refine: int,
    jobs: int,
    wide: bool = ...,
) -> tuple[dict[str, Any], dict[str, Any]]: ...
def map_chunk(
    file: bytes,
    first_name: str,
    first_values: npt.NDArray[np.float32],
    second_name: str,
    second_values: npt.NDArray[np.float32],
    first: int,
    last: int,
    jobs: int,
    wide: bool = ...,
) -> dict[str, Any]: ...
def tornado_json(
    file: bytes,
    numbers: list[tuple[str, Optional[tuple[float, float]]]],
    percent: float,
    steps: int,
    jobs: int,
    wide: bool = ...,
) -> str: ...
def risk_json(
    file: bytes,
    uncertain: bytes,
    samples: int,
    seed: int,
    latin_hypercube: bool,
    schedules: list[str],
    jobs: int,
    shard_index: int,
    shard_count: int,
    wide: bool = ...,
) -> str: ...
def risk_merge(outputs: list[bytes], jobs: int) -> str: ...
