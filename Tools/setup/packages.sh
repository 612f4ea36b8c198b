# Debian packages the build and the tests need; sourced by the setup scripts.
HARROWMARK_PACKAGES="cmake ninja-build g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libbullet-dev
  libopenal-dev libglfw3-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libstb-dev fonts-dejavu-core xvfb xauth
  clang libclang-rt-14-dev parallel"

# The browser build and its tests: Emscripten with the JavaScript parser and the WebAssembly
# optimiser it runs, Node.js for the server and the tests, Chromium to test in, the encoder
# and the font subsetter the page's pack is made with (vorbis-tools, fonttools). npm comes
# inside some Node.js packages and as its own package with Debian's: see below.
HARROWMARK_WEB_PACKAGES="emscripten node-acorn binaryen nodejs chromium vorbis-tools fonttools"

# Installs whatever of the list (default: HARROWMARK_PACKAGES) is missing, apt-get update
# first, as a fresh machine needs.
harrowmark_install_packages() {
  local wanted="${*:-$HARROWMARK_PACKAGES}"
  local missing=""
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing:$missing"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
}

# A Node.js package that carries npm conflicts with Debian's npm package, so npm is asked for
# only where the command is missing.
harrowmark_install_web_packages() {
  harrowmark_install_packages $HARROWMARK_WEB_PACKAGES
  command -v npm >/dev/null 2>&1 || harrowmark_install_packages npm
}
