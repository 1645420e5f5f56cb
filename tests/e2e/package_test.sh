#!/usr/bin/env bash
# The Debian package as a user gets it: made from this build tree by scripts/build-deb, free of
# lintian errors, installed with apt-get; then the installed programs run from PATH (showtool
# renders a still, the show plays under a private Xvfb and ends on Escape, the cluster scripts
# use the installed showtool), `man` shows their pages and bash completes showtool's commands.
# Purged at the end, also when a step fails: nothing of it, nor of what its install pulled
# in, stays on the machine.
set -u
package=nightshow
is_installed() { dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -q ' installed$'; }
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing a package needs root"
  exit 77
fi
if is_installed; then
  echo "skipped: $package is installed on this machine, and the test would replace it"
  exit 77
fi
source "$(dirname "$0")/common.sh"
source "$SOURCE_DIR/tests/e2e/xvfb.sh"
# Debian's PATH for root, with the games that users' PATH has.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/local/games:/usr/games
export LP_NUM_THREADS=0  # tiny frames: llvmpipe's threads only add overhead
chmod 755 "$work"  # apt reads the package as its own unprivileged user
installed=0 pulled_in=() XVFB_PID="" PLAYER_PID=""
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" >>"$work/apt.log" 2>&1; }
remove_package() {
  [ $installed -eq 1 ] || return 0
  if dpkg-query -W $package >/dev/null 2>&1; then apt_get purge $package || return 1; fi
  # Only what this install added, which no other test uses: never an autoremove.
  [ ${#pulled_in[@]} -eq 0 ] || apt_get purge "${pulled_in[@]}" || return 1
  installed=0
}
clean_up() {
  [ -z "$PLAYER_PID" ] || kill -KILL "$PLAYER_PID" 2>/dev/null
  remove_package || { echo "could not purge $package; apt-get said:" >&2; tail -n 20 "$work/apt.log" >&2; }
}
on_exit clean_up
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
cd "$work" || exit 1

# Packaged from the tree the tests run in, which is built already: no second build.
deb=$("$SOURCE_DIR/scripts/build-deb" --tree "$BUILD_DIR" --out "$work/deb" 2>build-deb.err)
check "build-deb makes the package" test $? -eq 0 -a -f "$deb"
[ -f "$deb" ] || { cat build-deb.err >&2; finish_checks; exit 1; }
check "it is named by VERSION" test "$(basename "$deb")" = "${package}_$(cat "$SOURCE_DIR/VERSION")_$(dpkg --print-architecture).deb"
lintian --fail-on error "$deb" >lintian.out 2>&1
check "lintian reports no error" test $? -eq 0
grep '^E: ' lintian.out >&2

mapfile -t pulled_in < <(apt-get install -s "$deb" 2>/dev/null | awk -v package=$package '$1 == "Inst" && $2 != package { print $2 }')
installed=1
apt_get install "$deb"
check "apt-get installs it" is_installed
dpkg -L $package >files

check "showtool is on PATH" test "$(command -v showtool)" = /usr/bin/showtool
check "showtool tells its version" grep -q "^showtool $(cat "$SOURCE_DIR/VERSION") (build [0-9a-f]*)$" <(showtool --version)
showtool still --beat 100 --size 32x18 --out still.png 2>still.err
check "the installed showtool renders a still" test $? -eq 0 -a -s still.png
[ -s still.png ] || cat still.err >&2

# The show from its launcher, in a folder with the soundtrack, ended by a real Escape key: the
# windowed player, and with --fullscreen the other one (Xvfb has no 1280 x 720 mode, so it plays
# at the screen's size).
check "Xvfb starts" start_xvfb 320x180
play_until_escape() {  # play_until_escape PLAYER [OPTION]: the status nightshow ends with
  local dir=$work/$1 status
  mkdir "$dir" && cp "$fixture" "$dir/Vantorel.mp3"
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" exec nightshow "${@:2}" 2>stderr) &
  PLAYER_PID=$!
  for _ in $(seq 600); do  # the disk audio driver writes its file once the music started
    [ -s "$dir/audio.raw" ] && break
    kill -0 $PLAYER_PID 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$dir/audio.raw" ] && xwininfo -root -tree | grep -q "\"$1\""; then
    xdotool key Escape
    for _ in $(seq 300); do kill -0 $PLAYER_PID 2>/dev/null || break; sleep 0.1; done
  else
    echo "$1 did not play:" >&2
    cat "$dir/stderr" >&2
  fi
  kill -KILL $PLAYER_PID 2>/dev/null
  wait $PLAYER_PID
  status=$?
  PLAYER_PID=""
  return $status
}
check "nightshow plays until Escape, then ends with 0" play_until_escape player_windowed
check "nightshow --fullscreen too" play_until_escape player_fullscreen --fullscreen
nightshow --no-such-option 2>/dev/null
check "nightshow refuses an unknown option" test $? -eq 2

# The cluster scripts, by their installed names, and the showtool they run by default (an
# option the installed showtool refuses shows which one ran).
mapfile -t scripts < <(grep '^/usr/bin/nightshow-' files)
for script in "${scripts[@]}"; do
  check "$script --help" "$script" --help >/dev/null
  check "$script has a page" man -w "$(basename "$script")" >/dev/null
done
nightshow-slurm-capture --shards 1 --out "$work/farm.mp4" --no-audio --no-such-option 2>farm.err
grep -q "^showtool: " farm.err || cat farm.err >&2
check "the cluster script runs the installed showtool" grep -q "^showtool: " farm.err

# The manual pages: showtool's holds every subcommand its help lists; the show's page its keys,
# exit statuses, soundtrack and display mode.
subcommands=$(showtool --help | awk '/^Subcommands:$/ { listed = 1; next } listed && NF { print $1 }')
MANWIDTH=200 man showtool >showtool.man 2>/dev/null
for subcommand in $subcommands; do
  check "man showtool: $subcommand" grep -q "showtool $subcommand " showtool.man
done
check "man showtool: its options" grep -q -- "--per-scene" showtool.man
MANWIDTH=200 man 6 nightshow >nightshow.man 2>/dev/null
for section in KEYS "EXIT STATUS" SOUNDTRACK "DISPLAY MODE"; do
  check "man 6 nightshow: $section" grep -q "^$section" nightshow.man
done

# bash completion as an interactive shell loads it.
complete_words() {  # complete_words WORD...: what Tab offers after them
  bash -c 'source /usr/share/bash-completion/bash_completion
    __load_completion showtool || exit 1
    COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
    function=$(complete -p showtool | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    "$function" showtool "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
    printf "%s\n" "${COMPREPLY[@]}"' complete_words "$@"
}
check "completion offers every subcommand" test "$(complete_words showtool '' | sort)" = "$(sort <<<"$subcommands")"
check "completion offers a subcommand's options" test "$(complete_words showtool sheet --per)" = --per-scene

# Purged, nothing of it is left: every file is gone and every folder still there belongs to
# another package.
remove_package
check "apt-get purges it" test $installed -eq 0
check "dpkg forgets it" test -z "$(dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -v not-installed)"
nothing_left() {
  [ -s files ] || return 1
  local path folders=()
  while read -r path; do
    if [ -d "$path" ]; then
      folders+=("$path")
    elif [ -e "$path" ] || [ -L "$path" ]; then
      echo "left behind: $path" >&2
      return 1
    fi
  done <files
  dpkg -S "${folders[@]}" >/dev/null  # fails naming a folder no package owns
}
check "nothing of it is left" nothing_left
finish_checks
