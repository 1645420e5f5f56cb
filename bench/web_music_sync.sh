#!/usr/bin/env bash
# The page's music against its clock over whole shows in headless Chromium (SwiftShader) at
# 160 x 90: how often the page moved the music (rate nudges, faded jumps) and how far the music
# heard was off the clock at worst. Run by hand; each show takes about three minutes. With
# --busy N it adds N busy loops for the show's length, to measure on a loaded machine.
#   bench/web_music_sync.sh [--busy N] [--shows N] [BUILD_DIR]
# BUILD_DIR (default build/test) holds, after the browser test ran there, the page
# (BUILD_DIR/web) and the browser driver (BUILD_DIR/web-driver). The music is Vantorel.mp3 from
# beside the README, or a tone of the show's length where it is not there.
set -u
cd "$(dirname "$0")/.." || exit 1
busy=0 shows=1
while [ $# -gt 0 ]; do
  case $1 in
    --busy) busy=${2:?--busy needs a count}; shift 2 ;;
    --shows) shows=${2:?--shows needs a count}; shift 2 ;;
    *) break ;;
  esac
done
build="$(realpath "${1:-build/test}")"
for file in "$build/web/index.html" "$build/web-driver/node_modules"; do
  [ -e "$file" ] || { echo "missing $file (run ctest -L web in that tree first)" >&2; exit 1; }
done
work=$(mktemp -d)
server="" loops=()
stop_all() {
  [ -z "$server" ] || kill "$server" 2>/dev/null
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap stop_all EXIT
cp "$build"/web/index.{html,js,wasm} "$work/"
if [ -f Vantorel.mp3 ]; then
  cp Vantorel.mp3 "$work/"
else
  ffmpeg -loglevel error -f lavfi -i "sine=frequency=220:duration=160" -b:a 64k "$work/Vantorel.mp3" || exit 1
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work" >/dev/null 2>&1 &
server=$!
for ((i = 0; i < busy; i++)); do
  (while :; do :; done) &
  loops+=($!)
done
sleep 1
for ((show = 1; show <= shows; show++)); do
  echo "show $show, load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
  NODE_PATH="$build/web-driver/node_modules" node bench/web_music_sync.js "http://127.0.0.1:$port/index.html"
  echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
done
