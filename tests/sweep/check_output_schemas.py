#!/usr/bin/python3
"""The JSON outputs of voran-study tornado and risk against their schemas in
doc/schema, on every example model, and a damaged document refused, so that
the check can fail: check_output_schemas.py SOURCE_DIR VORAN_STUDY."""
import json
import pathlib
import subprocess
import sys
import tempfile

import jsonschema

source = pathlib.Path(sys.argv[1]).resolve()
study = str(pathlib.Path(sys.argv[2]).resolve())
schemas = {
    name: json.loads((source / "doc" / "schema" / f"{name}.schema.json").read_text())
    for name in ("tornado", "risk")
}
for schema in schemas.values():
    jsonschema.Draft202012Validator.check_schema(schema)

failures = 0
with tempfile.TemporaryDirectory() as scratch:
    uncertain = pathlib.Path(scratch) / "uncertain.txt"
    uncertain.write_text("interestRate uniform 0.02 0.3\n"
                         "revenuePerUnit triangular 8 10 13\n"
                         "volume(1) discrete 100:0.9 1e39:0.1\n"
                         "correlation interestRate revenuePerUnit -0.5\n")
    for model in sorted((source / "examples").glob("*/VRIN.txt")):
        plain = subprocess.run([study, "plan", str(model)], capture_output=True, text=True,
                               cwd=scratch, check=False)
        if "voran-study --wide studies" in plain.stderr:
            # Beyond the tables of a run: only plan, tables, sweep and map take
            # --wide so far.
            print(f"{model}: skipped, beyond the tables of a run (tornado and risk have no --wide)")
            continue
        runs = {
            "tornado": [study, "tornado", str(model), "--format", "json", "--range", "30"],
            "risk": [study, "risk", str(model), "--uncertain", str(uncertain), "--samples",
                     "300", "--format", "json"],
        }
        for name, command in runs.items():
            out = subprocess.run(command, capture_output=True, text=True, cwd=scratch,
                                 check=False)
            if out.returncode != 0:
                print(f"{model}: {name} failed: {out.stderr}")
                failures += 1
                continue
            document = json.loads(out.stdout)
            try:
                jsonschema.validate(document, schemas[name],
                                    cls=jsonschema.Draft202012Validator)
            except jsonschema.ValidationError as error:
                print(f"{model}: {name}: {error.message}")
                failures += 1
            damaged = dict(document, formatVersion=document["formatVersion"] + 1)
            if jsonschema.Draft202012Validator(schemas[name]).is_valid(damaged):
                print(f"{name}: the schema takes a damaged document")
                failures += 1
print("output schemas:", "failed" if failures else "hold")
sys.exit(1 if failures else 0)
