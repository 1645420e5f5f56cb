#!/usr/bin/env bash
# player_fullscreen on an X server that really switches modes (Xorg with the dummy driver, modes
# 1920x1080, 1280x720 and 640x360): the display runs at 1280x720 during the show and is back at
# 1920x1080 however the show ends: Escape, SIGTERM, SIGINT, SIGHUP, and the end of the show
# (a test build that starts near the end); also when the process is held inside a driver step
# that never returns, where only the watch thread can end it, and when Escape is already held
# as the window appears. Prints xrandr's current mode before, during and after.
source "$(dirname "$0")/common.sh"
source "$SOURCE_DIR/tests/e2e/desktops.sh"
start_xorg_dummy || exit 1

current_mode() { xrandr | awk '/\*/ {print $1; exit}'; }
mode_line() { xrandr | grep -m1 '\*' | tr -s ' '; }

check "the desktop starts at 1920x1080" test "$(current_mode)" = 1920x1080
echo "before:$(mode_line)"

# Starts a player in $work/NAME with job control on, so that it does not inherit the ignored
# SIGINT of a background job.
start_player() {  # start_player PROGRAM NAME
  local dir="$work/$2"
  mkdir -p "$dir"
  set -m
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" exec "$1" 2>"$dir/stderr") &
  PLAYER_PID=$!
  set +m
}

switched_to_720p() {
  for _ in $(seq 600); do
    [ "$(current_mode)" = 1280x720 ] && return 0
    kill -0 $PLAYER_PID 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

wait_for_player() {  # wait_for_player SECONDS: its exit status, or 255 when it had to be killed
  for _ in $(seq $(($1 * 10))); do kill -0 $PLAYER_PID 2>/dev/null || break; sleep 0.1; done
  kill -0 $PLAYER_PID 2>/dev/null && kill -KILL $PLAYER_PID
  wait $PLAYER_PID
}

fullscreen="$BUILD_DIR/player/player_fullscreen"
for end in Escape TERM INT HUP; do
  start_player "$fullscreen" "$end"
  check "$end: the display switches to 1280x720" switched_to_720p
  echo "$end, during:$(mode_line)"
  if [ $end = Escape ]; then xdotool key Escape; else kill -s $end $PLAYER_PID; fi
  wait_for_player 120
  status=$?
  echo "$end, after (status $status):$(mode_line)"
  case $end in Escape) expected=0 ;; TERM) expected=143 ;; INT) expected=130 ;; HUP) expected=129 ;; esac
  check "$end: ends with status $expected" test $status -eq "$expected"
  check "$end: the display is back at 1920x1080" test "$(current_mode)" = 1920x1080
  check "$end: nothing on stderr" test ! -s "$work/$end/stderr"
done

# Later in loading, with Mesa's shader cache off, most of the time goes to building programs and
# drawing each once, single driver steps of up to most of a second: there a second thread of the
# player reads Escape and the signals and ends the process itself. The display comes back too.
for end in Escape TERM; do
  MESA_SHADER_CACHE_DISABLE=true start_player "$fullscreen" "late-$end"
  check "late $end: the display switches to 1280x720" switched_to_720p
  sleep 3
  if [ $end = Escape ]; then xdotool key Escape; else kill -s $end $PLAYER_PID; fi
  wait_for_player 120
  status=$?
  check "late $end: ends with status $([ $end = Escape ] && echo 0 || echo 143)" \
    test $status -eq "$([ $end = Escape ] && echo 0 || echo 143)"
  check "late $end: the display is back at 1920x1080" test "$(current_mode)" = 1920x1080
  check "late $end: the music never started" test ! -e "$work/late-$end/audio.raw"
  check "late $end: nothing on stderr" test ! -s "$work/late-$end/stderr"
done

# Inside a driver step that never returns (a test program that opens the display as
# player_fullscreen does, then waits inside long driver work for ever): the main thread never
# comes back, so the watch thread alone reads the key and the signal, over a connection of its
# own, and gives the mode back itself. "held" is Escape already down when the window appears.
for end in Escape TERM held; do
  [ $end = held ] && xdotool keydown Escape
  start_player "$BUILD_DIR/tests/stuck_in_driver_work" "stuck-$end"
  # Held, the key may end it before the switch is seen from here.
  [ $end = held ] || check "stuck, $end: the display switches to 1280x720" switched_to_720p
  case $end in
    Escape) sleep 0.5 && xdotool key Escape ;;
    TERM) sleep 0.5 && kill -s TERM $PLAYER_PID ;;
  esac
  wait_for_player 30
  status=$?
  [ $end = held ] && xdotool keyup Escape
  expected=$([ $end = TERM ] && echo 143 || echo 0)
  check "stuck, $end: ends with status $expected" test $status -eq "$expected"
  check "stuck, $end: the display is back at 1920x1080" test "$(current_mode)" = 1920x1080
  check "stuck, $end: nothing on stderr" test ! -s "$work/stuck-$end/stderr"
done

# The show's own end, at beat 222: the whole loading at 1280x720, then a frame or two.
start_player "$BUILD_DIR/tests/player_fullscreen_near_end" end
check "end: the display switches to 1280x720" switched_to_720p
echo "end, during:$(mode_line)"
wait_for_player 600
status=$?
echo "end, after (status $status):$(mode_line)"
check "end: ends with status 0" test $status -eq 0
check "end: the show ran (music started)" test -e "$work/end/audio.raw"
check "end: the display is back at 1920x1080" test "$(current_mode)" = 1920x1080

finish_checks
