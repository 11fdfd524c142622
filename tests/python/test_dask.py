"""A map and a sweep run on a dask.distributed cluster of two worker processes
give byte for byte what they give in this process."""

from __future__ import annotations

import json
import pathlib
from typing import Any, Iterator

import pytest

import voran
from conftest import SOURCE, canonical_bytes

distributed = pytest.importorskip("distributed")

FOUR = voran.read_model(SOURCE / "examples/four-partial-states/VRIN.txt")


@pytest.fixture(scope="module")
def client(tmp_path_factory: pytest.TempPathFactory) -> Iterator[Any]:
    scratch = tmp_path_factory.mktemp("dask")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, local_directory=str(scratch),
                                  protocol="tcp://", host="127.0.0.1") as cluster:
        with distributed.Client(cluster) as connected:
            yield connected


def test_the_cluster_has_two_worker_processes(client: Any) -> None:
    workers = client.scheduler_info()["workers"]
    assert len(workers) == 2
    pids = client.run(lambda: __import__("os").getpid())
    assert len(set(pids.values())) == 2 and __import__("os").getpid() not in pids.values()


def test_a_map_on_the_cluster_is_the_map_here(client: Any) -> None:
    arguments = (FOUR, "interestRate", voran.Steps(0.0, 0.4, 11), "entryCost(1, 2)",
                 voran.Steps(0, 6000, 13))
    here = voran.map(*arguments, jobs=1, as_pandas=False)
    there = voran.map(*arguments, executor=client, chunk_size=17, as_pandas=False)
    assert canonical_bytes(there) == canonical_bytes(here)


def test_a_sweep_on_the_cluster_is_the_sweep_here(client: Any) -> None:
    steps = voran.Steps(0.0, 0.6, 200)
    here = voran.sweep(FOUR, "interestRate", steps, jobs=1, as_pandas=False)
    there = voran.sweep(FOUR, "interestRate", steps, executor=client.get_executor(),
                        chunk_size=9, as_pandas=False)
    assert len(here.switches["index"]) > 0
    assert canonical_bytes(there.points) == canonical_bytes(here.points)
    assert canonical_bytes(there.switches) == canonical_bytes(here.switches)


def test_a_risk_run_on_the_cluster_is_the_run_here(client: Any) -> None:
    uncertain = "interestRate uniform 0.02 0.3\nrevenuePerUnit triangular 8 10 13\n"
    here = voran.risk(FOUR, uncertain, samples=2000, seed=5, jobs=1)
    there = voran.risk(FOUR, uncertain, samples=2000, seed=5, executor=client, shards=4)
    assert len(here.document["plans"]) >= 2
    assert json.dumps(there.document) == json.dumps(here.document)


def test_a_stop_on_a_worker_is_raised_here(client: Any) -> None:
    broken = voran.Model.from_text(FOUR.file[:80])
    assert broken.stop is not None
    with pytest.raises(voran.RunError) as raised:
        client.submit(broken.solve).result()
    assert (raised.value.number, raised.value.text) == (broken.stop.number, broken.stop.text)


def test_a_solve_on_a_worker_comes_back_whole(client: Any) -> None:
    there = client.submit(FOUR.solve).result()
    here = FOUR.solve()
    assert there.present_value.tobytes() == here.present_value.tobytes()
    assert there.plan() == here.plan()
