#!/usr/bin/env bash
# The browser build. Installs what is missing, builds build-web/site (the page, game.js,
# game.wasm and game.data, the packed Assets/), then:
#   bash Tools/setup/web.sh                  only builds
#   bash Tools/setup/web.sh serve [OPTIONS]  serves it: --host ADDRESS (default 127.0.0.1),
#                                            --port N (default 8080)
#   bash Tools/setup/web.sh test             runs the browser tests in headless Chromium, and
#                                            the engine's unit tests as WebAssembly under Node
#   bash Tools/setup/web.sh profile          builds build-web-profile/site: the same page, its
#                                            WebAssembly keeping function names for a browser's
#                                            profiler (HARROWMARK_WEB_SITE=... picks it for tests)
# The build is incremental: only what changed is compiled again.
# The page's code is built twice, with WebAssembly SIMD (build-web) and without it for browsers
# that lack it (build-web-nosimd, whose game.wasm joins the site as game-nosimd.wasm).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/Tools/setup/packages.sh"
harrowmark_install_web_packages
command="${1:-build}"
[ $# -gt 0 ] && shift

# Debian's Emscripten finds its JavaScript parser through Node's system module folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
build="$root/build-web"
profiling=OFF
if [ "$command" = profile ]; then
  build="$root/build-web-profile"
  profiling=ON
fi
jobs="${HARROWMARK_JOBS:-$(nproc)}"
# Debian's Emscripten has its system libraries built already; one it lacks is an error, never
# a build into the system's cache.
export EM_FROZEN_CACHE=1

# The same game without WebAssembly SIMD, for browsers without it: a tree of its own (every
# file compiles differently), of which the page takes game.wasm. Not for the profiling variant,
# which is measured in a browser that has SIMD.
fallback=""
if [ "$profiling" = OFF ]; then
  fallbackBuild="$root/build-web-nosimd"
  if [ ! -f "$fallbackBuild/build.ninja" ]; then
    emcmake cmake -S "$root" -B "$fallbackBuild" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARROWMARK_WEB_SIMD=OFF \
      -DHARROWMARK_NODE_TESTS=OFF
  fi
  cmake --build "$fallbackBuild" --target harrowmark-web -j "$jobs"
  fallback="$fallbackBuild/site/game.wasm"
fi
if [ ! -f "$build/build.ninja" ] || ! grep -qxF "HARROWMARK_WEB_FALLBACK:FILEPATH=$fallback" "$build/CMakeCache.txt"; then
  emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARROWMARK_WEB_PROFILING=$profiling \
    "-DHARROWMARK_WEB_FALLBACK=$fallback"
fi
targets="harrowmark-web"
[ "$command" = test ] && targets="$targets harrowmark-node-tests"
cmake --build "$build" --target $targets -j "$jobs"
if [ -n "$fallback" ]; then
  # The fallback runs under this build's game.js: the two must agree but for the data
  # package's random id.
  glue() { sed -E 's/"package_uuid":"[^"]*"//' "$1"; }
  if ! cmp -s <(glue "$build/site/game.js") <(glue "$fallbackBuild/site/game.js"); then
    echo "web.sh: the builds with and without WebAssembly SIMD made different game.js files; the page cannot share one" >&2
    exit 1
  fi
fi

case "$command" in
  build) echo "Built $build/site; serve it with: bash Tools/setup/web.sh serve" ;;
  profile) echo "Built $build/site with function names; serve it with: node Web/serve.mjs --root $build/site" ;;
  serve) exec node "$root/Web/serve.mjs" --root "$build/site" "$@" ;;
  test)
    tests="$root/Web/tests"
    # The test driver comes from the npm registry as the lock file pins it; no browser is
    # downloaded (playwright-core never does), Debian's Chromium is used.
    installed="$(node -p "try { require('$tests/node_modules/playwright-core/package.json').version } catch { '' }")"
    wanted="$(node -p "require('$tests/package-lock.json').packages['node_modules/playwright-core'].version")"
    if [ "$installed" != "$wanted" ]; then
      (cd "$tests" && npm ci --no-audit --no-fund)
    fi
    # Left to the desktop build: a test that captures the standard error descriptor (Node's
    # streams go around it) and one that needs the kernel's own permission check (Emscripten's
    # emulation does not know that root may write anywhere).
    node "$build/bin/harrowmark-node-tests.js" \
      --gtest_filter=-LogCapture.SilencesEchoWhileAlive:FilePreferenceStorage.WriteIntoReadOnlyFolderKeepsOldFile
    (cd "$tests" && node --test --test-concurrency=1 .)
    ;;
  *) echo "usage: bash Tools/setup/web.sh [build | serve [--host ADDRESS] [--port N] | test | profile]" >&2; exit 2 ;;
esac
