#!/usr/bin/env bash
# Frame times of the whole show at 160 x 90 in the browser (headless Chromium on SwiftShader)
# beside the desktop player (player_windowed on llvmpipe under a private Xvfb), printed with
# their ratio (median and worst frame). Run by hand, on a machine as idle as can be had: each
# whole show takes about three minutes.
#   bench/web_frame_pacing.sh [BUILD_DIR]
# BUILD_DIR (default build/test) holds the desktop player and frame_log, and, after the browser
# test ran there, the page (BUILD_DIR/web) and the browser driver (BUILD_DIR/web-driver).
set -u
cd "$(dirname "$0")/.." || exit 1
build="$(realpath "${1:-build/test}")"
player="$build/player/player_windowed"
preload="$build/bench/libframe_log.so"
for file in "$player" "$preload" "$build/web/index.html" "$build/web-driver/node_modules"; do
  [ -e "$file" ] || { echo "missing $file (build the tree and run ctest -L web first)" >&2; exit 1; }
done
work=$(mktemp -d)
source tests/e2e/xvfb.sh
server="" XVFB_PID=""
trap '[ -z "$server" ] || kill "$server"; [ -z "$XVFB_PID" ] || kill "$XVFB_PID"; wait 2>/dev/null; rm -rf "$work"' EXIT

# frame_stats: "frames N median MS worst MS" from swap times after the show's start in a frame_log.
frame_stats() {
  awk '/^start /{started=1; last=$2; next} started && /^swap /{print ($2 - last) / 1e6; last=$2}' "$1" |
    sort -n | awk '{t[NR]=$1} END {printf "frames %d median %.1f worst %.1f\n", NR, t[int((NR + 1) / 2)], t[NR]}'
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
start_xvfb 160x90 || exit 1
(cd "$work" && SDL_AUDIODRIVER=dummy FRAME_LOG="$work/desktop.log" LD_PRELOAD="$preload" "$player" 2>/dev/null)
desktop=$(frame_stats "$work/desktop.log")
echo "desktop (llvmpipe): $desktop"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build/web" >/dev/null 2>&1 &
server=$!
sleep 1
browser=$(NODE_PATH="$build/web-driver/node_modules" node bench/web_frame_pacing.js "http://127.0.0.1:$port/index.html")
echo "browser (SwiftShader): $browser"
read -r _ _ _ dm _ dw <<<"$desktop"
read -r _ _ _ bm _ bw <<<"$browser"
awk -v dm="$dm" -v dw="$dw" -v bm="$bm" -v bw="$bw" \
  'BEGIN {printf "browser / desktop: median %.2f x, worst %.2f x\n", bm / dm, bw / dw}'
