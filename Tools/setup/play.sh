#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it. Extra arguments go to the game,
# e.g. `--headless --frames 600 --dump dump.jsonl`.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/Tools/setup/packages.sh"
harrowmark_install_packages
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --target harrowmark harrowmark-author
exec "$root/build/bin/harrowmark" "$@"
