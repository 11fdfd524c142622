"""Solves the example model and sweeps its interest rate, here or on a cluster.

    python3 solve_and_sweep.py                      # in this process
    python3 solve_and_sweep.py tcp://scheduler:8786  # on a dask.distributed cluster
"""

from __future__ import annotations

import pathlib
import sys
from typing import Any, Optional

import voran

MODEL = pathlib.Path(__file__).resolve().parent.parent / "two-partial-states" / "VRIN.txt"


def main(scheduler: Optional[str]) -> int:
    model = voran.read_model(MODEL)
    solution = model.solve()
    print(f"{model.title}: E(PV) {solution.present_value[0, 0]}")
    for entry in solution.plan().entries:
        print(f"  period {entry.period}: enter {entry.partial_state} at {entry.entry_cost}")
    for worth in solution.worth():
        print(f"  partial state {worth.partial_state} adds {worth.difference}")

    executor: Any = None
    if scheduler is not None:
        from distributed import Client

        executor = Client(scheduler)  # type: ignore[no-untyped-call]
    points, switches = voran.sweep(model, "interestRate", voran.Steps(0.0, 1.5, 300),
                                   executor=executor, as_pandas=False)
    print(f"{len(points['index'])} points, {len(switches['index'])} switches")
    for below, schedule, above, next_schedule in zip(switches["value"], switches["schedule"],
                                                     switches["next_value"],
                                                     switches["next_schedule"]):
        print(f"  {schedule} up to {below}, {next_schedule} from {above}")
    try:
        voran.Model.from_text(model.file[:60]).solve()
    except voran.RunError as error:
        print(f"a cut file stops: {error.text} (error {error.number})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else None))
