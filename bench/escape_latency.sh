#!/usr/bin/env bash
# How long player_windowed takes to end after Escape, at 1280x720 under a private Xvfb: pressed at
# several moments of loading (counted from the window's appearance) and of the show (counted from
# the start of the music). Prints one line per press: when, and milliseconds from the key press to
# the process's end. Run by hand, on an otherwise idle machine:
#   bench/escape_latency.sh [BUILD_DIR]        (default build/test)
set -u
cd "$(dirname "$0")/.."
player="$(realpath "${1:-build/test}")/player/player_windowed"
work=$(mktemp -d)
source tests/e2e/xvfb.sh
start_xvfb 1280x720 || exit 1
trap 'kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null; rm -rf "$work"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# press PHASE DELAY: starts the player, waits for the window (loading) or the music (show), then
# DELAY seconds more, presses Escape and times the end.
press() {
  rm -f "$work/audio.raw"
  (cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" exec "$player" 2>/dev/null) &
  local pid=$! started=""
  for _ in $(seq 3000); do
    if [ "$1" = loading ]; then
      xwininfo -root -tree | grep -q '"player_windowed"' && started=1 && break
    else
      [ -e "$work/audio.raw" ] && started=1 && break
    fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$started" ] || { echo "$1 +$2 s: the player never got there"; kill -KILL $pid; return; }
  sleep "$2"
  local music_before=no
  [ -e "$work/audio.raw" ] && music_before=yes
  xdotool key Escape
  local t0
  t0=$(now_ms)
  wait $pid
  local status=$?
  echo "$1 +$2 s: ended $(($(now_ms) - t0)) ms after Escape (status $status, show running: $music_before)"
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for delay in 0.2 0.5 1 2 3 4 6; do press loading $delay; done
for delay in 0 1 2 3 5; do press show $delay; done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
