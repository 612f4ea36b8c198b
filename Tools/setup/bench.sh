#!/usr/bin/env bash
# Builds the optimised programs and runs every benchmark of the project, then prints one summary
# (time per frame, heap allocations per steady-state frame, ratios to the reference library).
# Extra arguments go to every benchmark program, e.g. `--benchmark_min_time=0.5`.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/Tools/setup/packages.sh"
harrowmark_install_packages
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$root/build" -j "$(nproc)"
out="$root/build/benchmarks"
mkdir -p "$out"
results=()
for bench in "$root"/build/bin/*-bench; do
  name="$(basename "$bench")"
  echo "running $name" >&2
  "$bench" --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" > "$out/$name.txt"
  results+=("$out/$name.json")
done
"$root/build/bin/harrowmark-bench-report" "${results[@]}"
echo "Full results: $out" >&2
