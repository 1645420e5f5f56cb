#!/usr/bin/env bash
# What a newcomer meets first: ./play and ./showtool say, before a first build that takes
# minutes, that it does (and say nothing once it is built), and the README's commands are safe
# to copy: the web server it starts listens on this machine only, and where it first names the
# soundtrack it says that the soundtrack is not in the repository.
# The launchers run in a copy of this folder with a stand-in cmake and no packages to install.
source "$(dirname "$0")/common.sh"

tree="$work/tree"
mkdir -p "$tree/scripts" "$work/bin"
cp "$SOURCE_DIR/play" "$SOURCE_DIR/showtool" "$tree/"
printf 'BUILD_PACKAGES=()\nSHOWTOOL_PACKAGES=()\nensure_packages() { :; }\n' >"$tree/scripts/deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
chmod +x "$work/bin/cmake"

# Runs a launcher; its stderr, without the lines of the (missing) program it goes on to run.
launch() {  # launch SCRIPT
  (cd "$tree" && PATH="$work/bin:$PATH" "./$1" 2>&1 >/dev/null) | grep "^\./$1:"
}
built() {  # built PROGRAM...: stand-ins for what a build makes
  for program in "$@"; do
    mkdir -p "$(dirname "$tree/build/release/$program")"
    printf '#!/bin/sh\nexit 0\n' >"$tree/build/release/$program"
    chmod +x "$tree/build/release/$program"
  done
}

# script | what its build makes
while IFS='|' read -r script programs; do
  [ -z "$script" ] && continue
  rm -rf "$tree/build"
  check "./$script warns before its first build" \
    grep -q "^\./$script: building .* (on first use only; a few minutes)$" <(launch "$script")
  # shellcheck disable=SC2086  # one word per program
  built $programs
  check "./$script says nothing once built" test -z "$(launch "$script")"
done <<CASES
play|player/player_windowed player/player_fullscreen
showtool|tools/showtool/showtool
CASES

readme="$SOURCE_DIR/README.md"
servers=$(grep -o 'python3 -m http.server[^#`]*' "$readme")
check "the README starts a web server" test -n "$servers"
check "every web server in the README listens on 127.0.0.1 only" \
  test -z "$(grep -v -- '-b 127.0.0.1' <<<"$servers")"
# The paragraph (up to a blank line or the next item) where Vantorel.mp3 first appears.
first_mention=$(awk '/Vantorel\.mp3/ && !found { found = 1 } found && (/^$/ || /^- / && seen) { exit }
  found { print; seen = 1 }' "$readme" | tr '\n' ' ')
check "the README says where it first names the soundtrack that it is not in the repository" \
  grep -q "not in this repository" <<<"$first_mention"
check "... and that the show is silent without it" grep -q "without it the show *is silent" <<<"$first_mention"

finish_checks
