#!/usr/bin/env bash
# Samples per second of voran-study risk against points per second of
# voran-study sweep, on the largest model the tables hold (N = 8, T = 25),
# with five uncertain numbers of five kinds of distribution; one thread,
# then every core (--jobs $(nproc)). Each round runs the two commands once
# each, one right after the other, so that the machine's drift falls on
# both; the script prints every round's rates and ratio, and the median,
# lowest and highest ratio over the rounds.
#
# Usage: bench/risk_rate.sh [VORAN_STUDY] [ROUNDS] [SAMPLES]
#   defaults: build/release/voran-study, 7 rounds, 20000 samples (and as
#   many sweep points)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
study="$(realpath "${1:-$here/../build/release/voran-study}")"
rounds="${2:-7}"
samples="${3:-20000}"
model="$here/models/largest-path/VRIN.txt"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/uncertain.txt" <<'EOF'
interestRate uniform 0.02 0.06
revenuePerUnit triangular 2.5 3 3.5
entryCostPerUnit normal 0.5 0.05
volume(3) lognormal 30 1.2
volume(5) discrete 40:0.3 50:0.4 60:0.3
EOF

# The wall-clock seconds of one run of a command.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v n=$((end - start)) 'BEGIN { printf "%.6f", n / 1e9 }'
}

for jobs in 1 "$(nproc)"; do
  echo "--jobs $jobs, $samples samples and points, $rounds rounds:"
  ratios=()
  for ((r = 1; r <= rounds; ++r)); do
    risk=$(seconds "$study" risk "$model" --uncertain "$work/uncertain.txt" \
      --samples "$samples" --jobs "$jobs")
    sweep=$(seconds "$study" sweep "$model" --vary revenuePerUnit --from 2 --to 4 \
      --steps $((samples - 1)) --jobs "$jobs")
    ratio=$(awk -v a="$sweep" -v b="$risk" 'BEGIN { printf "%.6f", a / b }')
    ratios+=("$ratio")
    awk -v r="$r" -v k="$samples" -v a="$risk" -v b="$sweep" -v q="$ratio" 'BEGIN {
      printf "  round %2d: risk %8.0f samples/s, sweep %8.0f points/s, ratio %.3f\n",
             r, k / a, k / b, q }'
  done
  printf '%s\n' "${ratios[@]}" | sort -g | awk -v j="$jobs" '
    { v[NR] = $1 }
    END { printf "  risk rate / sweep rate, --jobs %s: median %.3f, lowest %.3f, highest %.3f\n",
                 j, v[int((NR + 1) / 2)], v[1], v[NR] }'
done
