#!/usr/bin/env bash
# Frame pacing of the real player, measured from outside it: a preloaded library (frame_log)
# logs every buffer swap and every stop check, and frame_pacing_report reads the log.
#   1. The whole show at 160x90 under a private Xvfb, with Mesa's shader cache empty (a
#      machine's first run) and then warm (a second run over a private cache that a first,
#      unmeasured run filled): median frame, 99th percentile, the worst frames with their scene
#      and beat, and the loading time.
#   2. Loading at 1280x720: its length and the longest waits between two stop checks (what
#      Escape may have to wait for).
#   3. Escape pressed at moments spread over loading at 1280x720, and over the first seconds of
#      the show (where a frame takes seconds): milliseconds from the key press to the process's
#      end, and the worst of the show's.
# Run by hand, on a machine as idle as can be had (each whole show takes about three minutes):
#   bench/frame_pacing.sh [BUILD_DIR [PLAYER]] [--cold-only] [--skip-show] [--skip-escape]
#                         [--show-escapes-only]
# BUILD_DIR (default build/test) holds frame_log and frame_pacing_report; PLAYER (default its
# player_windowed) may be another build's player, to compare. --cold-only stops after the first
# whole show. --show-escapes-only runs only the presses in the show (each after a loading at
# 1280x720). On a shared machine, read the CPU-time figures: wall times follow the load.
set -u
cd "$(dirname "$0")/.." || exit 1
skip_show="" skip_escape="" cold_only="" show_escapes_only="" positional=()
for arg in "$@"; do
  case $arg in
    --cold-only) cold_only=1 ;;
    --skip-show) skip_show=1 ;;
    --skip-escape) skip_escape=1 ;;
    --show-escapes-only) show_escapes_only=1 skip_show=1 ;;
    *) positional+=("$arg") ;;
  esac
done
build="$(realpath "${positional[0]:-build/test}")"
player="$(realpath "${positional[1]:-$build/player/player_windowed}")"
preload="$build/bench/libframe_log.so"
report="$build/bench/frame_pacing_report"
for file in "$player" "$preload" "$report"; do
  [ -x "$file" ] || [ -f "$file" ] || { echo "missing $file" >&2; exit 1; }
done
work=$(mktemp -d)
source tests/e2e/xvfb.sh
xvfb_pids=()
stop_displays() {
  local p
  for p in "${xvfb_pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
# start_display SIZE: a private Xvfb, stopped (with the temp dir removed) when the script exits.
start_display() {
  start_xvfb "$1" || exit 1
  xvfb_pids+=("$XVFB_PID")
  trap stop_displays EXIT
}

# play LOG [ENV...]: runs the player in $work with the swap log; waits for it to end by itself.
play() {
  local log=$1
  shift
  rm -f "$log"
  # shellcheck disable=SC2163  # "$@" are NAME=VALUE settings, exported as they are
  (cd "$work" && export "$@" SDL_AUDIODRIVER=dummy FRAME_LOG="$log" LD_PRELOAD="$preload" && exec "$player" 2>/dev/null)
}

# started_show LOG: true once the log shows the show's clock started.
started_show() { grep -q '^start ' "$1" 2>/dev/null; }

echo "player: $player"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ -z "$skip_show" ]; then
  start_display 160x90
  echo "== whole show at 160x90, Mesa shader cache empty (first run)"
  play "$work/cold.log" MESA_SHADER_CACHE_DISABLE=true
  "$report" "$work/cold.log"
  [ -n "$cold_only" ] && exit 0
  echo "== whole show at 160x90, Mesa shader cache warm (second run over a private cache)"
  play "$work/fill.log" MESA_SHADER_CACHE_DIR="$work/cache" MESA_SHADER_CACHE_DISABLE=false
  play "$work/warm.log" MESA_SHADER_CACHE_DIR="$work/cache" MESA_SHADER_CACHE_DISABLE=false
  "$report" "$work/warm.log"
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
fi

start_display 1280x720

# until_show LOG PID: waits until the show has started (or the player ended); true if it started.
until_show() {
  for _ in $(seq 6000); do
    started_show "$1" && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

loading_s=0
if [ -z "$show_escapes_only" ]; then
  echo "== loading at 1280x720, Mesa shader cache empty"
  play "$work/loading.log" MESA_SHADER_CACHE_DISABLE=true &
  pid=$!
  if until_show "$work/loading.log" $pid; then
    xdotool key Escape
    wait $pid
    "$report" "$work/loading.log"
    loading_s=$(awk '/^load /{l=$2} /^start /{print int(($2 - l) / 1e9) + 1; exit}' "$work/loading.log")
  else
    echo "  the show never started"
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    loading_s=0
  fi
fi

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# press PHASE DELAY: starts the player, waits for its first loading frame (loading) or for the
# show's clock (show), then DELAY seconds more, presses Escape and times the end.
press() {
  local log="$work/press.log"
  play "$log" MESA_SHADER_CACHE_DISABLE=true &
  local pid=$! started=""
  for _ in $(seq 6000); do
    if [ "$1" = loading ]; then
      grep -q '^swap ' "$log" 2>/dev/null && started=1 && break
    else
      started_show "$log" && started=1 && break
    fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.02
  done
  [ -n "$started" ] || { echo "  $1 +$2 s: the player never got there"; kill -KILL $pid; wait $pid; return; }
  sleep "$2"
  local in_show=no
  started_show "$log" && in_show=yes
  xdotool key Escape
  local t0
  t0=$(now_ms)
  wait $pid
  local status=$?
  pressed_ms=$(($(now_ms) - t0))
  echo "  $1 +$2 s: ended $pressed_ms ms after Escape (status $status, show running: $in_show)"
}

if [ -z "$skip_escape" ] && [ "$loading_s" -gt 0 ]; then
  echo "== Escape at 1280x720 (loading took about $loading_s s)"
  mapfile -t delays < <(awk -v n="$loading_s" \
    'BEGIN { for (d = 0.1; d < n; d += n / 12) printf "%.2f\n", d }')
  for delay in "${delays[@]}"; do
    press loading "$delay"
  done
fi
if [ -z "$skip_escape" ] && { [ "$loading_s" -gt 0 ] || [ -n "$show_escapes_only" ]; }; then
  echo "== Escape at 1280x720 in the show, at moments spread over its first frames"
  worst_ms=0
  for delay in 0 0.4 0.9 1.3 1.8 2.2 2.7 3.1 3.6 4.5; do
    pressed_ms=""
    press show "$delay"
    [ -n "$pressed_ms" ] && [ "$pressed_ms" -gt "$worst_ms" ] && worst_ms=$pressed_ms
  done
  echo "  worst in the show: $worst_ms ms"
fi
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
