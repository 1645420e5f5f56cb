#!/usr/bin/env bash
# The Windows build (scripts/build-windows) under Debian's Wine: both programs import only
# Windows' own DLLs; the windowed player shows its loading bar moving and ends on Escape with
# status 0 during loading and within a second during the show; the frames it presents are
# showtool still's bit for bit (both are Mesa's llvmpipe); the music reaches a private
# PulseAudio, held to the clock by the device's position, and the process ends cleanly with the
# device playing, 10 runs of 10; player_fullscreen.exe on Xorg's dummy driver runs at
# 1280x720 and gives the previous mode back after Escape, Alt+F4 and the show's end. Prints the
# Escape times and the music's offsets. Skips (77) only where this machine cannot have Wine.
# Under Wine the keyboard's state changes only as the window's thread reads its queue: Escape
# during one long driver step (a cold shader cache's program build) is seen at the step's end,
# not by the watch thread as on Windows. The loading here runs on the warm cache.
source "$(dirname "$0")/common.sh"
source "$SOURCE_DIR/tests/e2e/desktops.sh"
source "$SOURCE_DIR/tests/e2e/pulse.sh"
source "$SOURCE_DIR/tests/e2e/wine.sh"
[ -x "$WINE" ] || { echo "no 64-bit Wine: install the packages of WINDOWS_TEST_PACKAGES" >&2; exit 77; }
windows="$BUILD_DIR/windows"

"$SOURCE_DIR/scripts/build-windows" --werror --test-programs --out "$windows" >"$work/build.log" 2>&1
status=$?
check "scripts/build-windows builds" test $status -eq 0
[ $status -eq 0 ] || { tail -30 "$work/build.log" >&2; finish_checks; exit 1; }
version=$(head -n1 "$SOURCE_DIR/VERSION")
zip_lists() {
  local listing
  listing=$(unzip -Z1 "$windows/nightshow-$version-windows-x64.zip") || return 1
  for file in player_windowed.exe player_fullscreen.exe README.txt LICENSE.txt; do
    grep -qx "nightshow-$version-windows-x64/$file" <<<"$listing" || return 1
  done
}
check "the zip holds both programs, README.txt and LICENSE.txt" zip_lists

# Windows' own DLLs only: the C and C++ runtimes are linked in.
only_system_dlls() {
  local dlls
  dlls=$(x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ {print $3}')
  [ -n "$dlls" ] && ! grep -viqE '^(kernel32|msvcrt|gdi32|opengl32|user32|winmm|msacm32)\.dll$' <<<"$dlls"
}
for program in player_windowed player_fullscreen; do
  check "$program.exe imports only system DLLs" only_system_dlls "$windows/$program.exe"
done
# The entry points fetched through WGL are one list; a name the player no longer calls is stale.
stale_entry_points() {
  local name
  grep -oE '^  X\(gl[A-Za-z0-9]+' "$SOURCE_DIR/player/gl_entry_points.h" | cut -c5- | while read -r name; do
    grep -rqw --exclude=gl_entry_points.h "$name" "$SOURCE_DIR/player" || echo "$name"
  done
}
check "every listed GL entry point is used" test -z "$(stale_entry_points)"

# The reference: the Linux renderer's frames at the moments the Windows program shows.
moments=(1500 52000 121000)
size=320x180
outs=()
for ms in "${moments[@]}"; do outs+=(--seconds "$((ms / 1000)).$(printf %03d $((ms % 1000)))" --out "$work/still-$ms.png"); done
"$showtool" still --size $size "${outs[@]}" >"$work/still.log" 2>&1
check "showtool still renders the reference frames" test $? -eq 0

start_wine || exit 77
start_xvfb $size || exit 1
start_pulse "$work/pulse" || exit 1
on_exit "kill $PULSE_PID 2>/dev/null; wait $PULSE_PID 2>/dev/null"

start_program() {  # start_program NAME PROGRAM.exe [ARGUMENTS...]: runs it in $work/NAME, with the tone
  local dir="$work/$1"
  mkdir -p "$dir" && cp "$fixture" "$dir/Vantorel.mp3"
  shift
  (cd "$dir" && exec "$WINE" "$windows/$1" "${@:2}" >"$dir/stdout" 2>"$dir/stderr") &
  PROGRAM_PID=$!
}
wait_program() {  # wait_program SECONDS: its exit status, or 255 when it had to be killed
  for _ in $(seq $(($1 * 10))); do kill -0 $PROGRAM_PID 2>/dev/null || break; sleep 0.1; done
  kill -0 $PROGRAM_PID 2>/dev/null && kill -KILL $PROGRAM_PID
  wait $PROGRAM_PID
}
# Presses KEYS (xdotool's names) and measures until the process has ended: sets STATUS and
# TOOK_MS.
timed_keys() {  # timed_keys KEYS
  local start end
  start=$(date +%s%N)
  xdotool key --clearmodifiers "$1"
  for _ in $(seq 3000); do kill -0 $PROGRAM_PID 2>/dev/null || break; sleep 0.01; done
  end=$(date +%s%N)
  TOOK_MS=$(((end - start) / 1000000))
  kill -0 $PROGRAM_PID 2>/dev/null && kill -KILL $PROGRAM_PID
  wait $PROGRAM_PID
  STATUS=$?
}
shot() { import -window root "$1" 2>/dev/null; }
# The box around the lit pixels of a screenshot, as WxH+X+Y: one call per shot, quick enough
# to catch the loading bar between loading steps.
lit_box() { convert "$1" -colorspace gray -threshold 10% -format %@ info: 2>/dev/null; }
# Screenshots until two show a box as flat as the loading bar from the same corner, of
# different lengths: the bar is there and filling. (At this size its outline is thinner than a
# pixel: what is lit is the fill.)
loading_bar_moves() {  # loading_bar_moves NAME
  local i box firstbox=""
  for i in $(seq 600); do
    kill -0 $PROGRAM_PID 2>/dev/null || return 1
    shot "$work/$1/bar-$i.png"
    box=$(lit_box "$work/$1/bar-$i.png")
    if [[ $box =~ ^([0-9]+)x([0-9]+)(\+[0-9]+\+[0-9]+)$ ]] && [ "${BASH_REMATCH[2]}" -ge 2 ] &&
      [ "${BASH_REMATCH[2]}" -le 20 ]; then
      if [ -z "$firstbox" ]; then
        firstbox=$box
      elif [ "$box" != "$firstbox" ]; then
        [ "${firstbox#*+}" = "${box#*+}" ]  # the same corner, another length
        return
      fi
    fi
    sleep 0.1
  done
  return 1
}
heard_tone() {  # heard_tone RECORDING: some second of it is loud
  python3 - "$1" <<'PY'
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
loud = sum(1 for s in samples if abs(s) > 1000)
sys.exit(0 if loud > 44100 // 2 else 1)
PY
}
music_started() {  # music_started RECORDING: waits until the tone is heard
  for _ in $(seq 1200); do
    kill -0 $PROGRAM_PID 2>/dev/null || return 1
    heard_tone "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Loading: the bar moves; Escape ends the player there.
start_program loading player_windowed.exe
check "loading: the bar is shown and moves" loading_bar_moves loading
timed_keys Escape
echo "Escape during loading: ${TOOK_MS} ms, status $STATUS"
check "loading: Escape ends it with status 0" test $STATUS -eq 0
# Only timed, not bounded, here: under Wine a key pressed during one long loading step is seen
# at that step's end (see above), which on a loaded machine is seconds away.

# The show with music: the tone reaches the sound server, Escape ends it, and the music was
# held to the clock by the device's position.
parecord --device=probe.monitor --raw --format=s16le --rate=44100 --channels=1 >"$work/show.raw" &
recorder=$!
on_exit "kill $recorder 2>/dev/null"
start_program show show_under_test.exe music
check "show: the music reaches the sound server" music_started "$work/show.raw"
sleep 5
timed_keys Escape
kill $recorder 2>/dev/null
echo "Escape during the show: ${TOOK_MS} ms, status $STATUS"
check "show: Escape ends it with status 0" test $STATUS -eq 0
# The process's end is counted, after Wine's server and the kernel have let it go: the bound
# leaves room for a loaded machine's exit, as stop_timed's (common.sh) does.
check "show: within a second" test $TOOK_MS -le 1000
offsets=$(cat "$work/show/music-offsets.txt" 2>/dev/null)
echo "music against the clock: $offsets"
read -r _ reports _ _ _ worst _ <<<"$offsets"
check "show: the device's position was read" test "${reports:-0}" -gt 10
# Wine's own feeder to PulseAudio starves on a machine busy with more than it has cores for, and
# the device then plays slower than the clock between moves: the music's hold is judged on a
# quiet run only, as the figure above says what a busy one gave.
read -r load _ </proc/loadavg
if python3 -c "import os, sys; sys.exit(0 if float(sys.argv[1]) < os.cpu_count() else 1)" "$load"; then
  check "show: the music held within 40 ms of the clock" \
    python3 -c "import sys; sys.exit(0 if abs(float(sys.argv[1])) <= 40 else 1)" "${worst:-999}"
else
  echo "the music's hold not judged: the machine is busy (load $load)"
fi

# The frames presented are the Linux renderer's, bit for bit.
start_program frames show_under_test.exe frames "${moments[@]}"
for i in "${!moments[@]}"; do
  ms=${moments[i]}
  for _ in $(seq 1200); do [ -e "$work/frames/shown-$i" ] || ! kill -0 $PROGRAM_PID 2>/dev/null || sleep 0.1; done
  shot "$work/frames/frame-$ms.png"
  touch "$work/frames/next-$i"
  differing=$(compare -metric AE "$work/still-$ms.png" "$work/frames/frame-$ms.png" null: 2>&1)
  echo "frame at $ms ms: $differing pixels differ from showtool still's"
  check "frame at $ms ms equals showtool still's" test "$differing" = 0
done
wait_program 60
check "frames: ends with status 0" test $? -eq 0

# Ended with the music playing: the device is stopped and closed first, every time.
exits=0
for run in $(seq 10); do
  start_program "exit-$run" show_under_test.exe music-exit 700
  wait_program 60 && exits=$((exits + 1))
done
echo "exit status 0 with the music playing: $exits of 10"
check "ends cleanly with the music playing, 10 of 10" test $exits -eq 10

# player_fullscreen.exe switches a real X server's mode and gives the previous one back.
start_xorg_dummy || exit 1
on_exit "DISPLAY=$DISPLAY xrandr -s 1920x1080 2>/dev/null"  # whatever happened
current_mode() { xrandr | awk '/\*/ {print $1; exit}'; }
switched_to_720p() {
  for _ in $(seq 600); do
    [ "$(current_mode)" = 1280x720 ] && return 0
    kill -0 $PROGRAM_PID 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
check "the desktop starts at 1920x1080" test "$(current_mode)" = 1920x1080
for end in Escape alt+F4 end; do
  case $end in
    end) start_program "fullscreen-$end" show_under_test.exe near-end fullscreen ;;
    *) start_program "fullscreen-$end" player_fullscreen.exe ;;
  esac
  check "fullscreen, $end: 1280x720 while playing" switched_to_720p
  case $end in
    Escape)
      sleep 2
      timed_keys Escape
      ;;
    alt+F4)
      # Alt+F4 is a message to the window: the show must be running, its messages drained.
      parecord --device=probe.monitor --raw --format=s16le --rate=44100 --channels=1 >"$work/fullscreen.raw" &
      recorder=$!
      check "fullscreen, $end: the show runs" music_started "$work/fullscreen.raw"
      kill $recorder
      timed_keys alt+F4
      ;;
    end)
      wait_program 300
      STATUS=$? TOOK_MS=""
      ;;
  esac
  echo "fullscreen, $end: status $STATUS${TOOK_MS:+, $TOOK_MS ms after the key}"
  check "fullscreen, $end: ends with status 0" test $STATUS -eq 0
  check "fullscreen, $end: the display is back at 1920x1080" test "$(current_mode)" = 1920x1080
  xrandr -s 1920x1080 2>/dev/null
done

finish_checks
