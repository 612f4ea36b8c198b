#!/usr/bin/env bash
# One shard of a balance sweep as a task of a Slurm job array; task K of N plays shard K/N.
#
#   sbatch --array=0-(N-1) [--cpus-per-task=C] Tools/harrowmark-sim/sweep.slurm OUT [harrowmark-sim options]
#   sbatch --dependency=afterok:JOBID --wrap "build/bin/harrowmark-sim merge OUT OUT/shards/*"
#
# Shard K goes to OUT/shards/K. HARROWMARK_SIM names the program (default: the build beside
# this script as seen from the folder sbatch ran in); the program, assets, patches and OUT must
# be on a folder every node shares. Each task plays on the cores Slurm gave it.
#SBATCH --job-name=harrowmark-sweep
#SBATCH --output=harrowmark-sweep-%A_%a.log
set -euo pipefail
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
  echo "$0: run it as a job array: sbatch --array=0-(N-1) $0 OUT [options]" >&2
  exit 2
fi
if [ $# -lt 1 ]; then
  echo "usage: sbatch --array=0-(N-1) $0 OUT [harrowmark-sim options]" >&2
  exit 2
fi
out="$1"
shift
sim="${HARROWMARK_SIM:-${SLURM_SUBMIT_DIR:-$PWD}/build/bin/harrowmark-sim}"
# The array must run from 0 so that the task ids are the shard numbers.
if [ "${SLURM_ARRAY_TASK_MIN:-0}" != 0 ] || [ "${SLURM_ARRAY_TASK_MAX:-}" != $((SLURM_ARRAY_TASK_COUNT - 1)) ]; then
  echo "$0: give the array as --array=0-(N-1) with no gaps" >&2
  exit 2
fi
mkdir -p "$out/shards"
exec "$sim" "$@" --jobs "${SLURM_CPUS_PER_TASK:-1}" --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" \
  --out "$out/shards/$SLURM_ARRAY_TASK_ID"
