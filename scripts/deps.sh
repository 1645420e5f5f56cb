# shellcheck shell=bash
# shellcheck disable=SC2034  # the *_PACKAGES lists are for the scripts that source this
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
    # Some packages carry daemons (munge, slurm) that the install would start as system
    # services. A policy that refuses every start keeps the machine's services as they were;
    # it is removed again unless it was there before.
    local policy=/usr/sbin/policy-rc.d own_policy=0 status=0
    if [ ! -e "$policy" ]; then
      printf '#!/bin/sh\n# Written by scripts/deps.sh during a package install.\nexit 101\n' >"$policy"
      chmod 755 "$policy"
      own_policy=1
    fi
    apt-get update -qq >/dev/null && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
      status=$?
    [ $own_policy -eq 0 ] || rm -f "$policy"
    return $status
  else
    echo "missing packages; run: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-mixer-dev libepoxy-dev
  libpulse-dev libmpg123-dev libx11-dev libxrandr-dev
  libpng-dev libcli11-dev libgtest-dev libbenchmark-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  help2man)
# What showtool runs besides itself (./showtool): ffmpeg and ffprobe for videos and segments.
SHOWTOOL_PACKAGES=(ffmpeg)
# scripts/build-deb: CPack's Debian generator finds the runtime dependencies with
# dpkg-shlibdeps, which looks at the programs through file.
PACKAGING_PACKAGES=(dpkg-dev file)
# The desktops the end-to-end tests run the players on: Xorg with the dummy driver and xrandr,
# xfwm4 with xfce4-panel (under a dbus session) and icewm, weston with Xwayland; imagemagick
# takes the screenshots, procps finds what those servers started; PulseAudio on a null sink
# hears the music.
TEST_PACKAGES=(glslang-tools ffmpeg xvfb x11-utils xdotool python3 procps imagemagick
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils xfwm4 xfce4-panel dbus-x11 icewm
  weston xwayland pulseaudio pulseaudio-utils
  # a one-host Slurm cluster for the farm-rendering test
  slurmctld slurmd slurm-client slurm-wlm-basic-plugins munge
  # the package test: it builds the package, checks it, reads its pages and completes
  "${PACKAGING_PACKAGES[@]}" lintian man-db bash-completion
  # the habits gate (scripts/lint)
  clang-format clang-tidy shellcheck pyflakes3
  # the compiler cache ./test builds every tree through
  ccache
  # the fuzz tests: clang with libFuzzer and the sanitizers' runtimes
  clang libclang-rt-14-dev)
# scripts/build-web: Debian's emscripten (with binaryen and its own clang) builds the page
# offline; the browser test runs it in Debian's chromium, driven from Node.js. npm comes with
# the nodejs package where that is the Node.js project's own build (as here); Debian's separate
# npm package would conflict with it, so it is not asked for.
WEB_PACKAGES=(emscripten)
# scripts/build-windows: the mingw-w64 cross compiler (its posix-threads flavour, for std::thread)
# and zip for the download; the Windows test runs the programs in Debian's 64-bit Wine (binutils'
# objdump comes with mingw-w64).
WINDOWS_PACKAGES=(mingw-w64 zip)
WINDOWS_TEST_PACKAGES=("${WINDOWS_PACKAGES[@]}" wine64)
WEB_TEST_PACKAGES=("${WEB_PACKAGES[@]}" chromium nodejs)
