#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: an optimised build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer; then the browser build and its
# tests in headless Chromium. The benchmarks run briefly too, so they cannot rot.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/Tools/setup/packages.sh"
harrowmark_install_packages
jobs="$(nproc)"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" -j "$jobs"
# A runaway test fails fast under its own name: each has a time limit (Tests/CMakeLists.txt) and
# a memory limit. Here it is address space, 8 GiB a process: the largest test keeps 140 MB
# resident, but the offscreen renderer's threads reserve 2.5 GiB on 15 cores and under 6 GiB
# at Mesa's cap of 32. AddressSanitizer reserves terabytes, so its run below has the
# sanitizer's own watch of resident memory instead (its largest test keeps 370 MB).
(cd "$root/build" && ulimit -v $((8 << 20)) && ctest --output-on-failure -j "$jobs")
echo "Screenshots of the game (kept by CI): $root/build/screenshots"

for program in "$root"/build/bin/*-bench; do
  bench="$(basename "$program")"
  "$program" --benchmark_min_time=0.01 > "$root/build/$bench.txt"
  echo "$bench ran: $(grep -c . "$root/build/$bench.txt") lines in build/$bench.txt"
done

# The balance sweep's path through GNU parallel on this machine: three shards, merged, must hold
# exactly what one run of the same battles holds (rows, figures and report).
sweep="$root/build/sweep-check"
rm -rf "$sweep" && mkdir -p "$sweep"
echo '{"phases": {"0": {"maximumActiveEnemies": 6}}}' > "$sweep/cap6.json"
sweep_args=(--battles 6 --max-minutes 2 --seed 7 --variant "cap6=$sweep/cap6.json")
bash "$root/Tools/harrowmark-sim/sweep.sh" --sim "$root/build/bin/harrowmark-sim" 3 "$sweep/sharded" \
  "${sweep_args[@]}" --jobs 1 > "$sweep/sharded.txt" 2>&1 || { cat "$sweep/sharded.txt"; exit 1; }
"$root/build/bin/harrowmark-sim" "${sweep_args[@]}" --jobs 3 --out "$sweep/single" > "$sweep/single.txt" 2>&1 ||
  { cat "$sweep/single.txt"; exit 1; }
for table in battles.csv battle_enemies.csv battle_phases.csv phases.csv enemies.csv comparison.csv report.html sweep.json; do
  cmp "$sweep/single/$table" "$sweep/sharded/$table"
done
echo "Sweep through GNU parallel: 3 shards merged equal one run ($(($(wc -l < "$sweep/single/battles.csv") - 1)) battles)"

# One clang build serves the sanitizer run of the suite and the fuzz targets: everything is
# instrumented for libFuzzer's coverage, which the tests do not notice. A folder that an older
# test command configured with gcc starts afresh (a compiler cannot change in a configured folder).
if [ -f "$root/build-sanitize/CMakeCache.txt" ] &&
  ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$' "$root/build-sanitize/CMakeCache.txt"; then
  rm -rf "$root/build-sanitize"
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHARROWMARK_SANITIZE=ON -DHARROWMARK_FUZZ=ON -DHARROWMARK_BENCHMARKS=OFF
cmake --build "$root/build-sanitize" -j "$jobs"
(cd "$root/build-sanitize" && ASAN_OPTIONS=detect_leaks=1:hard_rss_limit_mb=2048 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs")

# Worlds on threads, under ThreadSanitizer: only that program is built this way.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARROWMARK_THREAD_SANITIZE=ON \
  -DHARROWMARK_BENCHMARKS=OFF
cmake --build "$root/build-tsan" -j "$jobs" --target harrowmark-world-isolation
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/bin/harrowmark-world-isolation"

# A few seconds of every fuzz target (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer),
# from the sanitizer build above.
HARROWMARK_FUZZ_BUILD="$root/build-sanitize" bash "$root/Tools/setup/fuzz.sh" short

# The browser build and its tests in headless Chromium (incremental: build-web/ is kept).
bash "$root/Tools/setup/web.sh" test
