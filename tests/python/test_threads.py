"""Solves and sweeps on several Python threads give the results they give
alone, and let other Python threads run while they compute."""

from __future__ import annotations

import concurrent.futures
import threading
import time

import pytest

import voran
from conftest import MODEL_FILES, SOURCE, canonical_bytes

FOUR = voran.read_model(SOURCE / "examples/four-partial-states/VRIN.txt")


def _solved_bytes(model: voran.Model) -> bytes:
    solution = model.solve()
    return b"".join(a.tobytes() for a in (solution.present_value, solution.next_state,
                                          solution.dec, solution.cvia, solution.on_path))


def test_solves_on_many_threads_are_the_solves_alone() -> None:
    models = [voran.read_model(p) for p in MODEL_FILES]
    models = [m for m in models if m.stop is None]
    assert len(models) >= 5
    alone = [_solved_bytes(m) for m in models]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(_solved_bytes, models * 20))
    assert together == alone * 20


def test_sweeps_on_threads_and_with_jobs_are_the_sweep_alone() -> None:
    steps = voran.Steps(0.0, 0.5, 60)
    alone = voran.sweep(FOUR, "interestRate", steps, jobs=1, as_pandas=False)
    expected = canonical_bytes(alone.points) + canonical_bytes(alone.switches)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = [pool.submit(voran.sweep, FOUR, "interestRate", steps, jobs=jobs, as_pandas=False)
                for jobs in (1, 2, 4, 7)]
        for run in runs:
            result = run.result()
            assert canonical_bytes(result.points) + canonical_bytes(result.switches) == expected
    # The same points cut into chunks of every size, on a thread pool.
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        for size in (1, 2, 7, 60, 61, 1000):
            chunked = voran.sweep(FOUR, "interestRate", steps, executor=pool, chunk_size=size,
                                  as_pandas=False)
            assert canonical_bytes(chunked.points) + canonical_bytes(chunked.switches) == expected


def test_a_chunked_sweep_searches_its_intervals_as_the_whole_one() -> None:
    # Stops at the ends, refine's interior points and a spent budget, in
    # intervals that chunks of every size cut at their two ends, of steps
    # and of listed values.
    two = voran.read_model(SOURCE / "examples/two-partial-states/VRIN.txt")
    for values in (voran.Steps(-1e4, 1e4, 12), [-16.2, -16.1, 1e4, -1e4, 2.0, 5e3]):
        whole = voran.sweep(two, "interestRate", values, refine=3, max_switches=3, jobs=1,
                            as_pandas=False)
        expected = canonical_bytes(whole.points) + canonical_bytes(whole.switches)
        assert "many" in whole.switches["kind"] and "switch" in whole.switches["kind"]
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            for size in (1, 2, 5):
                chunked = voran.sweep(two, "interestRate", values, refine=3, max_switches=3,
                                      executor=pool, chunk_size=size, as_pandas=False)
                assert canonical_bytes(chunked.points) + canonical_bytes(
                    chunked.switches) == expected, size


def test_the_interpreter_runs_other_threads_during_a_sweep() -> None:
    # With the interpreter's lock held through the run, the counting thread
    # would not advance at all while the sweep computes.
    counted = 0
    running = threading.Event()
    done = threading.Event()

    def count() -> None:
        nonlocal counted
        running.set()
        while not done.is_set():
            counted += 1

    counter = threading.Thread(target=count)
    counter.start()
    running.wait()
    try:
        start = counted
        began = time.perf_counter()
        voran.sweep(FOUR, "interestRate", voran.Steps(0.0, 0.5, 3000), jobs=1, as_pandas=False)
        elapsed = time.perf_counter() - began
        during = counted - start
    finally:
        done.set()
        counter.join()
    if elapsed < 0.05:
        pytest.skip(f"the sweep took {elapsed:.3f} s, too short to tell")
    assert during > 10000, f"{during} counts in {elapsed:.3f} s"
