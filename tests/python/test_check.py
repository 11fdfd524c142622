"""Model.check() is voran-check's reading of the file, field for field, and a
damaged file stops solve() as it stops voran."""

from __future__ import annotations

import json
import pathlib
import shutil

import pytest

import voran
from conftest import MODEL_FILES, SOURCE, model_id, run_tool, same_single


@pytest.fixture(scope="session")
def voran_check(tools: dict[str, str]) -> str:
    return str(pathlib.Path(tools["voran"]).with_name("voran-check"))


@pytest.mark.parametrize("path", MODEL_FILES, ids=model_id)
def test_check_is_what_voran_check_reads(path: pathlib.Path, voran_check: str) -> None:
    shown = run_tool(voran_check, "--json", str(path))
    document = json.loads(shown.stdout)
    report = voran.read_model(path).check()
    assert report.exit_status == document["exitStatus"] == shown.returncode
    assert (report.size, report.line_count) == (document["size"], document["lines"])
    assert len(report.fields) == len(document["fields"])
    for field, expected in zip(report.fields, document["fields"]):
        where = f"field {expected.get('number')}"
        assert {"adjust": "adjustment"}.get(field.kind, field.kind) == expected["kind"], where
        assert field.role.filled == expected["fills"]["name"], where
        assert field.role.comment == expected["fills"]["comment"], where
        assert [i for i in (field.role.first, field.role.second) if i] == expected["fills"][
            "indexes"], where
        if field.kind != "adjust":
            assert (field.number, field.line, field.column, field.begin, field.end) == (
                expected["number"], expected["line"], expected["column"], expected["begin"],
                expected["end"]), where
            assert field.raw == voran.read_model(path).file[field.begin:field.end], where
        if field.kind != "text" and expected["stored"] not in ("overflow", None):
            assert same_single(str(expected["stored"]), field.stored), where
    assert [(f.kind, f.line, f.sentence) for f in report.findings] == [
        (f["finding"], f["line"], f["sentence"]) for f in document["findings"]]
    assert report.outcome.loads == document["outcome"]["loads"]
    assert report.outcome.sentence == document["outcome"]["sentence"]


def _damaged_files() -> list[tuple[str, bytes]]:
    # Single bytes of the example changed, dropped or doubled at every
    # kind of place: the title, numbers, comments, line ends, the last field.
    original = (SOURCE / "examples/two-partial-states/VRIN.txt").read_bytes()
    cases = []
    for at in (0, 19, 20, 52, 53, 70, 100, 150, 200, 250, 300, 350, len(original) - 2):
        for change, damaged in (
                ("dropped", original[:at] + original[at + 1:]),
                ("doubled", original[:at + 1] + original[at:]),
                ("9", original[:at] + b"9" + original[at + 1:]),
                ("comma", original[:at] + b"," + original[at + 1:]),
                ("cut", original[:at])):
            cases.append((f"{change}-at-{at}", damaged))
    return cases


@pytest.mark.parametrize("damaged", [d for _, d in _damaged_files()],
                         ids=[n for n, _ in _damaged_files()])
def test_a_damaged_file_solves_or_stops_as_voran_does(damaged: bytes, tools: dict[str, str],
                                                      tmp_path: pathlib.Path) -> None:
    (tmp_path / "VRIN.txt").write_bytes(damaged)
    ran = run_tool(tools["voran"], cwd=tmp_path)
    model = voran.Model.from_text(damaged)
    if ran.returncode == 0:
        solution = model.solve()
        assert model.stop is None and solution.present_value.ndim == 2
        return
    with pytest.raises(voran.RunError) as raised:
        model.solve()
    assert (raised.value.number, "\n" + raised.value.text) == (ran.returncode, ran.stderr.decode())


def test_the_damaged_files_include_stops_and_runs() -> None:
    stops = [voran.Model.from_text(d).stop for _, d in _damaged_files()]
    assert any(s is None for s in stops) and len({s.number for s in stops if s}) >= 2
