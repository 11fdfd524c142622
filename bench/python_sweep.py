"""A 10,000-point sweep through voran.sweep against voran-study sweep --jobs 1.

    python3 bench/python_sweep.py VORAN_STUDY MODEL [ROUNDS]

Both sweep interestRate over the same 10,000 points on one thread; each
round times one run of each, alternating which goes first, and the figure
is the ratio of the medians. The Python time includes building the result
(a pandas DataFrame, as a user gets it); the tool's includes its start-up and
writing its CSV. Exits 1 when voran.sweep takes more than 1.5 times as long,
or when the two disagree on a point.
"""

from __future__ import annotations

import csv
import io
import statistics
import subprocess
import sys
import time

import voran

NAME, START, STOP, STEPS = "interestRate", "0", "0.5", 9999


def main() -> int:
    tool, path = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    model = voran.read_model(path)
    command = [tool, "sweep", "--vary", NAME, "--from", START, "--to", STOP, "--steps",
               str(STEPS), "--jobs", "1", path]
    voran.sweep(model, NAME, voran.Steps(0.0, 0.5, 10), jobs=1)  # imports pandas once
    tool_times, python_times = [], []
    output = b""
    points = None
    for k in range(rounds):
        for which in ((0, 1) if k % 2 == 0 else (1, 0)):
            began = time.perf_counter()
            if which == 0:
                output = subprocess.run(command, check=True, capture_output=True).stdout
                tool_times.append(time.perf_counter() - began)
            else:
                points, _ = voran.sweep(model, NAME, voran.Steps(float(START), float(STOP), STEPS),
                                        jobs=1)
                python_times.append(time.perf_counter() - began)
    records = [r for r in csv.DictReader(io.StringIO(output.decode())) if r["kind"] == "point"]
    assert points is not None
    if len(records) != len(points) or any(
            r["schedule"] != s for r, s in zip(records, points["schedule"])):
        print("voran.sweep and voran-study sweep disagree", file=sys.stderr)
        return 1
    tool_median = statistics.median(tool_times)
    python_median = statistics.median(python_times)
    ratio = python_median / tool_median
    print(f"10,000-point sweep of {NAME} on {path}, medians of {rounds} rounds: "
          f"voran-study sweep --jobs 1 {tool_median * 1000:.1f} ms, "
          f"voran.sweep(jobs=1) {python_median * 1000:.1f} ms, ratio {ratio:.2f} (goal <= 1.5)")
    return 0 if ratio <= 1.5 else 1


if __name__ == "__main__":
    sys.exit(main())
