#!/usr/bin/env bash
# Whole-process benchmark of voran on the largest model the tables hold
# (N = 8, T = 25), against two reference programs built here:
#   - an empty C program (main returns 0): the floor of starting a process;
#   - a C program that writes the very bytes of the report in one write
#     call, flushes them to stable storage as voran flushes its report, and
#     closes the file: the floor of producing the report.
# Both runs happen in folders on a tmpfs (/dev/shm), where a flush costs
# nothing, so that the ratios measure the programs and not the disk. The
# references are linked statically, as voran is: a dynamic reference would
# pay for the loader that voran does not, and flatter voran.
#
# Usage: bench/whole_run.sh [VORAN_BINARY] [ROUNDS]
# Prints, for the path-mode and the every-state model, the median over
# ROUNDS rounds (default 31) of the ratio of voran's median time to the
# reference's median time, both measured by hyperfine in the same round.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
voran="$(realpath "${1:-$here/../build/voran}")"
rounds="${2:-31}"
command -v hyperfine >/dev/null || { echo "bench/whole_run.sh needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
command -v cc >/dev/null || { echo "bench/whole_run.sh needs a C compiler" >&2; exit 1; }

work="$(mktemp -d /dev/shm/voran-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT

cat >"$work/empty.c" <<'C'
int main(void) { return 0; }
C
cc -O2 -static -o "$work/empty" "$work/empty.c"

for model in largest-path largest-every-state; do
  mkdir -p "$work/$model/voran" "$work/$model/reference"
  cp "$here/models/$model/VRIN.txt" "$work/$model/voran/"
  (cd "$work/$model/voran" && "$voran")
  # The report's bytes as a C array, written by one call.
  {
    echo 'static const unsigned char report[] = {'
    od -An -v -tu1 "$work/$model/voran/VROut.txt" | tr -s ' ' ',' | sed 's/^,//; s/$/,/'
    echo '};'
    cat <<'C'
#include <fcntl.h>
#include <unistd.h>
int main(void) {
  int fd = open("VROut.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return 1;
  if (write(fd, report, sizeof report) != (long)sizeof report) return 1;
  if (fsync(fd) != 0) return 1;
  return close(fd) != 0;
}
C
  } >"$work/$model/write_once.c"
  cc -O2 -static -o "$work/$model/write_once" "$work/$model/write_once.c"
  (cd "$work/$model/reference" && "$work/$model/write_once")
  cmp "$work/$model/voran/VROut.txt" "$work/$model/reference/VROut.txt"
done

# One round: hyperfine times both commands, 10 runs each, one block right
# after the other, so that both see the same state of a shared machine (its
# speed drifts over seconds); prints voran's median / the reference's median.
ratio() {
  local dir=$1 reference=$2
  (cd "$dir" && hyperfine -N --warmup 3 --runs 10 --export-json "$work/round.json" \
    "$voran" "$reference" >/dev/null 2>&1)
  python3 - "$work/round.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(r[0]["median"] / r[1]["median"], r[0]["median"], r[1]["median"])
PY
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

for model in largest-path largest-every-state; do
  if [ "$model" = largest-path ]; then
    reference="$work/empty"
    label="path mode (N = 8, T = 25) / empty C process"
  else
    reference="$work/$model/write_once"
    label="every state (N = 8, T = 25) / one write of the same report"
  fi
  : >"$work/ratios"
  for _ in $(seq "$rounds"); do ratio "$work/$model/voran" "$reference" >>"$work/ratios"; done
  r=$(cut -d' ' -f1 "$work/ratios" | median)
  v=$(cut -d' ' -f2 "$work/ratios" | median)
  f=$(cut -d' ' -f3 "$work/ratios" | median)
  printf '%-60s %6.2f   (voran %.3f ms, reference %.3f ms)\n' "$label" "$r" \
    "$(echo "$v * 1000" | bc -l)" "$(echo "$f * 1000" | bc -l)"
done
