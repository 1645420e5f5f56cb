#!/usr/bin/env bash
# The windowed player as a user runs it, under Xvfb: it plays the soundtrack from its
# working directory, goes on silently (saying so) without a usable one, ends with status 0
# on a real Escape key press (also one already held as the window appears), with 128 + the
# signal's number on SIGTERM, SIGINT and SIGHUP, during loading as in the show (at once also in
# a frame that takes seconds), and fails in one line without a display, or when the X server
# goes away mid-show or during a cold loading.
source "$(dirname "$0")/common.sh"
source "$SOURCE_DIR/tests/e2e/xvfb.sh"
player="$BUILD_DIR/player/player_windowed"
start_xvfb 320x180 || exit 1
export XDG_RUNTIME_DIR="$work/xdg" && mkdir -m 700 "$XDG_RUNTIME_DIR"  # as in a desktop session

# Starts the player in $work/$1 and waits until the show runs (the disk audio driver writes
# its file once the music has been started, silent or not), for up to $2 seconds (60).
start_player() {
  local dir="$work/$1"
  mkdir -p "$dir"
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" exec "$player" 2>"$dir/stderr") &
  PLAYER_PID=$!
  for _ in $(seq $((${2:-60} * 10))); do
    [ -s "$dir/audio.raw" ] && return 0
    kill -0 $PLAYER_PID 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# A second of the show first, so that Escape ends a show that is playing.
press_escape_and_wait() { sleep 1; end_with_escape "$PLAYER_PID"; }

says_only() {  # says_only PATTERN FILE: one line besides the disk driver's, and it matches
  local lines
  lines=$(grep -v '^CRITICAL: ' "$2")
  [ "$(wc -l <<<"$lines")" -eq 1 ] && grep -q "$1" <<<"$lines"
}

not_silent() {  # any non-zero 16-bit sample in the captured output
  od -An -v -tx1 "$1" | tr -d ' \n' | grep -q '[1-9a-f]'
}

# With the soundtrack: music plays, Escape ends the show with status 0 and no output.
mkdir -p "$work/music" && cp "$fixture" "$work/music/Vantorel.mp3"
check "player starts with music" start_player music
press_escape_and_wait; status=$?
check "Escape ends with status 0" test $status -eq 0
check "music is heard" not_silent "$work/music/audio.raw"
# SDL's disk driver announces itself; nothing else may be printed.
check "nothing on stderr with music" bash -c "! grep -v '^CRITICAL: ' '$work/music/stderr'"

# Without a usable soundtrack the show goes on silently and says so. Only a regular file is
# opened: a FIFO (which would block its reader), a device or a directory is no soundtrack.
for kind in missing empty garbage truncated fifo device directory; do
  mkdir -p "$work/$kind"
  case $kind in
    empty) : >"$work/$kind/Vantorel.mp3" ;;
    garbage) head -c 5000 /dev/urandom >"$work/$kind/Vantorel.mp3" ;;
    truncated) head -c 300 "$fixture" >"$work/$kind/Vantorel.mp3" ;;
    fifo) mkfifo "$work/$kind/Vantorel.mp3" ;;
    device) ln -s /dev/zero "$work/$kind/Vantorel.mp3" ;;
    directory) mkdir "$work/$kind/Vantorel.mp3" ;;
  esac
  check "player starts ($kind)" start_player "$kind"
  press_escape_and_wait; status=$?
  check "Escape ends with status 0 ($kind)" test $status -eq 0
  check "says so in one line ($kind)" says_only '^cannot play Vantorel.mp3, playing in silence: ' "$work/$kind/stderr"
  [ $kind = truncated ] || check "silent ($kind)" bash -c "! od -An -v -tx1 '$work/$kind/audio.raw' | tr -d ' \n' | grep -q '[1-9a-f]'"
done

# Signals end the show as Escape does, with the status of a process that signal ended. SIGINT
# needs job control: a background job of a non-interactive shell starts with it ignored.
check "player starts (sigterm)" start_player sigterm
kill -TERM "$PLAYER_PID"
wait "$PLAYER_PID"; status=$?
check "SIGTERM ends the player" test $status -eq 143
set -m
check "player starts (sigint)" start_player sigint
set +m
kill -INT "$PLAYER_PID"
wait "$PLAYER_PID"; status=$?
check "SIGINT ends the player" test $status -eq 130

# Escape or a signal during loading ends the player there, before the music starts.
window_shown() {
  for _ in $(seq 600); do
    xwininfo -root -tree | grep -q '"player_windowed"' && return 0
    kill -0 $PLAYER_PID 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
for stop in Escape HUP; do
  dir="$work/loading-$stop" && mkdir -p "$dir"
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" exec "$player" 2>"$dir/stderr") &
  PLAYER_PID=$!
  check "window shown ($stop during loading)" window_shown
  if [ $stop = Escape ]; then xdotool key Escape; else kill -HUP $PLAYER_PID; fi
  wait $PLAYER_PID; status=$?
  check "$stop during loading ends the player" test $status -eq "$([ $stop = Escape ] && echo 0 || echo 129)"
  check "$stop during loading: the music never started" test ! -e "$dir/audio.raw"
done

# Escape already held when the window appears: SDL hears of no key press, but the X server's key
# map has it, and the first check ends the show.
dir="$work/held" && mkdir -p "$dir"
xdotool keydown Escape
(cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" exec "$player" 2>"$dir/stderr") &
PLAYER_PID=$!
for _ in $(seq 600); do kill -0 $PLAYER_PID 2>/dev/null || break; sleep 0.1; done
kill -0 $PLAYER_PID 2>/dev/null && kill -KILL $PLAYER_PID
wait $PLAYER_PID; status=$?
xdotool keyup Escape
check "Escape held as the window appears ends the player" test $status -eq 0
check "Escape held: the music never started" test ! -e "$dir/audio.raw"
check "Escape held: nothing on stderr" test ! -s "$dir/stderr"

# No display at all (the variables unset or empty, for either player): one line and status 1
# that says so, not a show played to no one.
for program in player_windowed player_fullscreen; do
  for unset in "-u DISPLAY -u WAYLAND_DISPLAY" "DISPLAY= WAYLAND_DISPLAY=" "-u DISPLAY WAYLAND_DISPLAY="; do
    # shellcheck disable=SC2086  # the variables' settings are words of their own
    out=$(cd "$work" && env $unset timeout 60 "$BUILD_DIR/player/$program" 2>&1); status=$?
    check "no display ($program, $unset): status 1" test $status -eq 1
    check "no display ($program, $unset): one line saying so" test "$out" = \
      "cannot open a display: no display found (DISPLAY and WAYLAND_DISPLAY are unset)"
  done
done

# The fullscreen build goes on at the desktop's size where no 1280 x 720 mode exists (Xvfb).
mkdir -p "$work/fullscreen" && cp "$fixture" "$work/fullscreen/Vantorel.mp3"
player="$BUILD_DIR/player/player_fullscreen"
check "fullscreen player starts" start_player fullscreen
press_escape_and_wait; status=$?
check "fullscreen player ends on Escape" test $status -eq 0
player="$BUILD_DIR/player/player_windowed"

# No usable GL: one line saying what is missing, and a failure status instead of an empty run.
for case in "SDL_VIDEODRIVER=dummy:cannot create an OpenGL window" \
            "MESA_GL_VERSION_OVERRIDE=3.3COMPAT:OpenGL 4.2 is required"; do
  setting=${case%%:*} message=${case#*:}
  out=$(cd "$work" && env "$setting" timeout 60 "$player" 2>&1); status=$?
  check "fails without usable GL ($setting)" test $status -eq 1
  check "says why ($setting)" grep -q "$message" <<<"$out"
done

# The X server going away ends the player with a failure and one line: mid-show, and during a
# cold loading (Mesa's shader cache off), where a thread is inside the driver's shader compiler
# as the connection breaks. An exit that ran the process's clean-up under that thread crashed it
# now and then: a few tries, each killing the server at another moment of loading.
lost_server_says_one_line() {  # lost_server_says_one_line NAME: after the player was started
  for _ in $(seq 600); do kill -0 $PLAYER_PID 2>/dev/null || break; sleep 0.1; done
  kill -0 $PLAYER_PID 2>/dev/null && kill -KILL $PLAYER_PID
  wait $PLAYER_PID; status=$?
  check "$1: losing the X server ends the player with status 1" test $status -eq 1
  check "$1: and says so in one line" says_only '^lost the display: the connection to the X server is broken$' \
    "$work/$1/stderr"
}
mkdir -p "$work/server-lost" && cp "$fixture" "$work/server-lost/Vantorel.mp3"
check "player starts (server lost)" start_player server-lost
kill $XVFB_PID
lost_server_says_one_line server-lost
for delay in 0.5 1.2 2; do
  start_xvfb 320x180 || break
  dir="$work/server-lost-loading-$delay" && mkdir -p "$dir"
  (cd "$dir" && MESA_SHADER_CACHE_DISABLE=true SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" \
    exec "$player" 2>"$dir/stderr") &
  PLAYER_PID=$!
  check "window shown (server lost $delay s into loading)" window_shown
  sleep $delay
  kill $XVFB_PID
  lost_server_says_one_line "server-lost-loading-$delay"
done

# At 1280 x 720 in software rendering a frame of the show takes seconds: Escape and a signal
# pressed a second into the show, in the middle of a frame, end it at once, not after the frame.
# The player's own part is some tens of ms; the bound leaves room for a loaded machine's exit
# (see stop_timed), far below the frame's seconds it waited for before.
start_xvfb 1280x720 || exit 1
for stop in Escape TERM; do
  check "player starts at 1280x720 ($stop in a slow frame)" start_player "slow-frame-$stop" 300
  sleep 1
  stop_timed "$PLAYER_PID" $stop; status=$?
  check "$stop in a slow frame: status" test $status -eq "$([ $stop = Escape ] && echo 0 || echo 143)"
  check "$stop in a slow frame: ended within 1 s ($STOP_MS ms)" test "$STOP_MS" -le 1000
done

finish_checks
