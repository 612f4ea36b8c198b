#!/usr/bin/env bash
# Runs a balance sweep's shards with GNU parallel, here or on other hosts, then merges them.
#
#   Tools/harrowmark-sim/sweep.sh [--sim PROGRAM] [--sshlogin LOGINS] [--at-once J] SHARDS OUT [harrowmark-sim options]
#
# Shard K of SHARDS goes to OUT/shards/K and the merge to OUT. Without --sshlogin every shard
# runs on this machine, J at once (default: all of them; give each its share of the cores with
# --jobs in the simulator's options). --sshlogin is handed to parallel as it is ("4/host1,host2",
# ":" for this machine; J then counts per host): the program, the assets, the patches and OUT
# must be at the same paths on every host (a shared folder). A failed shard stops the sweep
# before the merge.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
sim="$here/../../build/bin/harrowmark-sim"
sshlogin=""
at_once=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sim) sim="$2"; shift 2 ;;
    --sshlogin) sshlogin="$2"; shift 2 ;;
    --at-once) at_once="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ] || ! [[ "$1" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [--sim PROGRAM] [--sshlogin LOGINS] [--at-once J] SHARDS OUT [harrowmark-sim options]" >&2
  exit 2
fi
shards="$1"
out="$2"
shift 2
command -v parallel >/dev/null || { echo "$0: GNU parallel is not installed (Debian: apt-get install parallel)" >&2; exit 2; }
sim="$(cd "$(dirname "$sim")" && pwd)/$(basename "$sim")"
mkdir -p "$out/shards"
out="$(cd "$out" && pwd)"

# Here, every shard at once unless told; on hosts, as many at once on each as it has cores (or
# the count written before its name), unless told.
slots=(--jobs "${at_once:-$shards}")
remote=()
if [ -n "$sshlogin" ]; then
  remote=(--sshlogin "$sshlogin" --workdir "$PWD")
  slots=()
  [ -n "$at_once" ] && slots=(--jobs "$at_once")
fi
# -q: every argument reaches the simulator as it was given, never through a shell's word splitting.
parallel -q --halt now,fail=1 "${slots[@]}" "${remote[@]}" --tagstring 'shard {}' \
  "$sim" "$@" --shard "{}/$shards" --out "$out/shards/{}" ::: $(seq 0 $((shards - 1)))

shard_folders=()
for ((k = 0; k < shards; k++)); do shard_folders+=("$out/shards/$k"); done
"$sim" merge "$out" "${shard_folders[@]}"
