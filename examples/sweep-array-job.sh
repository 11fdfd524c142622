#!/bin/bash
# A sweep of 10,001 interest rates split over 10 array tasks of a Slurm
# cluster, each solving every 10th point on the cores it is given; then, in
# a job that depends on the array, the shards joined into the output one
# run would give.
#
#   sbatch examples/sweep-array-job.sh
#   sbatch --dependency=afterok:<array job id> --wrap \
#     'voran-study merge sweep-shard-*.csv > sweep.csv'
#
#SBATCH --job-name=voran-sweep
#SBATCH --array=1-10
#SBATCH --cpus-per-task=8
#SBATCH --time=00:10:00
#SBATCH --output=sweep-shard-%a.log
set -euo pipefail
voran-study sweep VRIN.txt --vary interestRate --from 0 --to 0.5 --steps 10000 \
  --jobs "${SLURM_CPUS_PER_TASK}" --shard "${SLURM_ARRAY_TASK_ID}/10" \
  > "sweep-shard-${SLURM_ARRAY_TASK_ID}.csv"
