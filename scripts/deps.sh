# Sourced by ./play and ./test: makes sure the Debian packages the build needs are present.
# As root it installs the missing ones; otherwise it prints the one command to run.
# usage: ensure_packages pkg...
ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "missing packages; run: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-mixer-dev libepoxy-dev
  libpng-dev libcli11-dev libgtest-dev libbenchmark-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0)
TEST_PACKAGES=(glslang-tools ffmpeg xvfb x11-utils xdotool python3 pulseaudio pulseaudio-utils)
