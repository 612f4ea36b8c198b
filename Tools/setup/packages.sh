# Debian packages the build and the tests need; sourced by the setup scripts.
HARROWMARK_PACKAGES="cmake ninja-build g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libbullet-dev libopenal-dev
  libglfw3-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libstb-dev fonts-dejavu-core xvfb xauth"

# Installs whatever of the list is missing (apt-get update first, as a fresh machine needs).
harrowmark_install_packages() {
  local missing=""
  for p in $HARROWMARK_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing:$missing"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
}
