#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each one, seeded with the
# shipped files and the seeds in Tests/Fuzz/Seeds.
#   bash Tools/setup/fuzz.sh short            # a few seconds per target (the test command)
#   bash Tools/setup/fuzz.sh long [RUNS]      # RUNS inputs per target (default 10000000)
# Each target's figures (runs, coverage, corpus) go to build-fuzz/fuzz-<target>.log; a crash,
# a leak, a timeout or a sanitizer report fails the script and leaves the input beside the log.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
mode="${1:-short}"
runs="${2:-10000000}"
out="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARROWMARK_FUZZ=ON \
  -DHARROWMARK_TESTS=OFF -DHARROWMARK_BENCHMARKS=OFF > "$out-configure.log" 2>&1 || { cat "$out-configure.log"; exit 1; }
cmake --build "$out" -j "$(nproc)" --target harrowmark-fuzzers

seeds() {
  case "$1" in
    settings) echo "$root/Assets/Settings" ;;
    template) echo "$root/Assets/Prefabs" ;;
    scene) echo "$root/Assets/Scenes" ;;
    heightfield) echo "$root/Assets/Terrain" ;;
    wav) echo "$root/Assets/Audio" ;;
    *) echo "$root/Tests/Fuzz/Seeds/$1" ;;
  esac
}

failed=0
for target in settings template scene heightfield wav preferences script replay game; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus" "$out/crashes/$target"
  if [ "$mode" = long ]; then limit=(-runs="$runs"); else limit=(-max_total_time=3); fi
  # Found inputs grow the corpus kept in build-fuzz; the seed folders stay read-only.
  if (cd "$out/crashes/$target" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$out/bin/harrowmark-fuzz-$target" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
      -print_final_stats=1 "$corpus" "$(seeds "$target")" > "$out/fuzz-$target.log" 2>&1); then
    echo "fuzz $target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz-$target.log" | grep -o '[0-9]*$') runs, clean"
  else
    echo "fuzz $target: FAILED (see $out/fuzz-$target.log, inputs in $out/crashes/$target)"
    tail -30 "$out/fuzz-$target.log"
    failed=1
  fi
done
exit "$failed"
