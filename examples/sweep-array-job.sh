#!/bin/bash
# One sweep or map split over the tasks of a Slurm array job: task K of an
# array 1-M solves the K-th of M interleaved parts of the points on the cores
# it is given. Then, in a job that depends on the array, the shards are
# joined into the output one run would give.
#
# Without arguments it sweeps the interest rate of VRIN.txt over 10,001
# points in 10 tasks; with arguments they are the voran-study command that
# is split (sweep or map, the model and its options, without --jobs and
# --shard, which come from the task):
#
#   sbatch examples/sweep-array-job.sh
#   sbatch --dependency=afterok:<array job id> --wrap \
#     'voran-study merge sweep-shard-*.csv > sweep.csv.partial && mv sweep.csv.partial sweep.csv'
#
#   sbatch --array=1-4 examples/sweep-array-job.sh map VRIN.txt \
#     --vary interestRate 0 0.5 100 --vary "viaCost(1, 2)" 0 1000 100
#   sbatch --dependency=afterok:<array job id> --wrap \
#     'voran-study merge map-shard-*.csv > map.csv.partial && mv map.csv.partial map.csv'
#
# Task K writes <command>-shard-K.csv (.json with --format json) in the
# folder the job was submitted from; a task that fails leaves no shard
# file. Submit each sweep or map from a folder of its own. The tasks must
# be numbered 1..M; to run some of them again, give the whole count:
#   sbatch --array=3,7 --export=ALL,VORAN_SHARDS=10 examples/sweep-array-job.sh
#
#SBATCH --job-name=voran-shards
#SBATCH --array=1-10
#SBATCH --cpus-per-task=8
#SBATCH --time=00:10:00
#SBATCH --output=%x-%a.log
set -euo pipefail

if [ $# -eq 0 ]; then
  set -- sweep VRIN.txt --vary interestRate --from 0 --to 0.5 --steps 10000
fi
command=$1
case "$command" in
  sweep | map) ;;
  *)
    echo "sweep-array-job.sh: the command is sweep or map, not '$command'" >&2
    exit 3
    ;;
esac
extension=csv
previous=
for argument in "$@"; do
  if [ "$previous" = --format ] && [ "$argument" = json ]; then extension=json; fi
  previous=$argument
done

task=${SLURM_ARRAY_TASK_ID:?sweep-array-job.sh runs as a task of an array job: sbatch --array=1-M}
if [ -n "${VORAN_SHARDS:-}" ]; then
  shards=$VORAN_SHARDS
elif [ "${SLURM_ARRAY_TASK_MIN:-}" = 1 ] &&
  [ "${SLURM_ARRAY_TASK_MAX:-}" = "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
  shards=$SLURM_ARRAY_TASK_COUNT
else
  # An array of other numbers (0-3, 1-10:2, 3,7) does not say how many parts
  # there are; guessing would solve the wrong part under a right-looking name.
  echo "sweep-array-job.sh: the array is not 1-M (it runs ${SLURM_ARRAY_TASK_MIN:-?}" \
    "to ${SLURM_ARRAY_TASK_MAX:-?} in ${SLURM_ARRAY_TASK_COUNT:-?} tasks); give the" \
    "number of parts as VORAN_SHARDS" >&2
  exit 3
fi

output=$command-shard-$task.$extension
partial=.$output.partial
trap 'rm -f "$partial"' EXIT
voran-study "$@" --jobs "${SLURM_CPUS_PER_TASK:-1}" --shard "$task/$shards" > "$partial"
mv -f "$partial" "$output"
