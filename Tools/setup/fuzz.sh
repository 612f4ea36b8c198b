#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each one, seeded with the
# shipped files and the seeds in Tests/Fuzz/Seeds.
#   bash Tools/setup/fuzz.sh short            # a few seconds per target (the test command)
#   bash Tools/setup/fuzz.sh long [RUNS] [JOBS] [TARGET...]
#       RUNS inputs per target (default 10000000), shared out among JOBS processes that fuzz one
#       corpus side by side (default: one per core); every target unless some are named.
# Each target's figures (runs, coverage, corpus) go to build-fuzz/fuzz-<target>.log (and, for a
# long run, one log per job in build-fuzz/crashes/<target>/); a crash, a leak, a timeout or a
# sanitizer report fails the script and leaves the input beside the log.
# HARROWMARK_FUZZ_BUILD=DIR runs the targets of a build folder already configured with
# -DHARROWMARK_FUZZ=ON (the test command's sanitizer build) instead of configuring build-fuzz/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
mode="${1:-short}"
runs="${2:-10000000}"
jobs="${3:-$(nproc)}"
targets=(settings template scene heightfield wav preferences script replay game)
if [ "$#" -gt 3 ]; then targets=("${@:4}"); fi
out="${HARROWMARK_FUZZ_BUILD:-$root/build-fuzz}"

if [ -z "${HARROWMARK_FUZZ_BUILD:-}" ]; then
  mkdir -p "$out"
  CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARROWMARK_FUZZ=ON \
    -DHARROWMARK_TESTS=OFF -DHARROWMARK_BENCHMARKS=OFF > "$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
fi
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

# Inputs run, summed over the logs given (a long run's jobs each keep one; the main log repeats them).
executed() {
  cat "$@" 2>/dev/null | grep -o 'stat::number_of_executed_units: *[0-9]*' | grep -o '[0-9]*$' |
    awk '{ total += $1 } END { print total + 0 }'
}

failed=0
for target in "${targets[@]}"; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus" "$out/crashes/$target"
  rm -f "$out/crashes/$target"/fuzz-*.log
  if [ "$mode" = long ]; then
    # Each job runs its share; they reload the corpus the others grow.
    limit=(-runs="$(( (runs + jobs - 1) / jobs ))" -jobs="$jobs" -workers="$jobs")
  else
    limit=(-max_total_time=3)
  fi
  started=$SECONDS
  # Found inputs grow the corpus kept in build-fuzz; the seed folders stay read-only.
  if (cd "$out/crashes/$target" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$out/bin/harrowmark-fuzz-$target" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
      -print_final_stats=1 "$corpus" "$(seeds "$target")" > "$out/fuzz-$target.log" 2>&1); then
    echo "fuzz $target: $(executed $([ "$mode" = long ] && echo "$out/crashes/$target"/fuzz-*.log || echo "$out/fuzz-$target.log")) runs in $((SECONDS - started)) s, clean, corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "fuzz $target: FAILED (see $out/fuzz-$target.log, inputs in $out/crashes/$target)"
    tail -30 "$out/fuzz-$target.log" "$out/crashes/$target"/fuzz-*.log 2>/dev/null || true
    failed=1
  fi
done
exit "$failed"
