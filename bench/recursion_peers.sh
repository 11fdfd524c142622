#!/usr/bin/env bash
# The recursion against its peers and limits, as ratios of one run:
#   scripts/build bench && bench/recursion_peers.sh [build/bench/voran_bench] [rounds]
#
# Runs the engine's recursion (BM_Recursion, by N = 1..8 and in each vector
# form, and with a workspace kept from solve to solve as sweeps keep it), the
# peers of
# bench/peers_bench.cc and the sweep on one thread, ROUNDS times each (default
# 11) in random interleaving, so that a drift of a shared machine's speed
# falls on every contender alike, and prints each one's median CPU time per
# solve with the lowest and highest round, then the ratios the engine is held
# to: against the tight float kernel (the widest form this processor has),
# against the plain double peer, a sweep point against one recursion, and
# the cost per move of each N against N = 8.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/bench/voran_bench}
rounds=${2:-11}
[ -x "$bench" ] || { echo "bench/recursion_peers.sh: build it first: scripts/build bench" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_filter='^(BM_Recursion|BM_RecursionWithWorkspace|BM_RecursionByPartialStates/.*|BM_RecursionInForm/.*|BM_Peer.*|BM_SweepPoints/1/.*)$' \
  --benchmark_repetitions="$rounds" --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null
/usr/bin/python3 - "$json" <<'PY'
import json, statistics, sys
from collections import defaultdict

data = json.load(open(sys.argv[1]))
runs = defaultdict(list)
for b in data["benchmarks"]:
    if b.get("run_type") != "iteration" or b.get("error_occurred"):
        continue
    name = b["run_name"]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    if name.startswith("BM_SweepPoints"):
        # seconds per point, on the wall clock of one thread
        runs["sweep point"].append(1.0 / b["items_per_second"])
    else:
        runs[name].append(b["cpu_time"] * scale)

def median(name):
    return statistics.median(runs[name])

print(f"{data['context'].get('host_name', '')}, {data['context']['num_cpus']} processors, "
      f"{data['context']['date']}, {len(runs['BM_Recursion'])} rounds")
print(f"{'contender':34} {'median':>10} {'lowest':>10} {'highest':>10}")
for name in sorted(runs):
    values = runs[name]
    print(f"{name:34} {median(name) * 1e6:9.2f}us {min(values) * 1e6:9.2f}us {max(values) * 1e6:9.2f}us")

tight = next((f for f in ("BM_PeerTightFloatAvx512", "BM_PeerTightFloatAvx2", "BM_PeerTightFloatSse2")
              if runs.get(f)), None)
recursion = median("BM_Recursion")
print()
print(f"{'ratio':46} {'measured':>9} {'goal':>8}")
def ratio(label, value, goal):
    print(f"{label:46} {value:9.2f} {goal:>8}")
if tight:
    ratio(f"BM_Recursion / {tight}", recursion / median(tight), "<= 4")
ratio("BM_Recursion / BM_PeerPlainDouble", recursion / median("BM_PeerPlainDouble"), "<= 0.67")
if runs.get("BM_RecursionWithWorkspace"):
    kept = median("BM_RecursionWithWorkspace")
    if tight:
        ratio(f"BM_RecursionWithWorkspace / {tight}", kept / median(tight), "<= 4")
    ratio("BM_RecursionWithWorkspace / BM_PeerPlainDouble", kept / median("BM_PeerPlainDouble"),
          "<= 0.67")
if runs.get("sweep point"):
    ratio("sweep point (one thread) / BM_Recursion", median("sweep point") / recursion, "<= 1.25")
    ratio("sweep points per second, one thread (x1000)", 1e-3 / median("sweep point"), ">= 50")
moves = lambda n: 25 * ((1 << n) + n * (1 << n) / 2)
per_move8 = median("BM_RecursionByPartialStates/8") / moves(8)
for n in range(1, 8):
    name = f"BM_RecursionByPartialStates/{n}"
    if runs.get(name):
        ratio(f"cost per move, N = {n} / N = 8", median(name) / moves(n) / per_move8, "flat")
PY
