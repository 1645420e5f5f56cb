#!/usr/bin/env bash
# The show's page in a real browser: brings it up to date with scripts/build-web (./test has
# built it already, as a build stage sharing the other trees' -j and compiler cache), serves it
# with Python's static server on 127.0.0.1, and runs tests/web/browser_checks.js in headless
# Chromium (puppeteer-core from the lock file beside it). Screenshots and the frame table are left in
# $BUILD_DIR/web-evidence/. Skips (77) only where this machine cannot have the browser.
set -u
source "$SOURCE_DIR/tests/e2e/common.sh"
here="$SOURCE_DIR/tests/web"
evidence="$BUILD_DIR/web-evidence"

command -v chromium >/dev/null || { echo "no chromium on this machine: install the packages of WEB_TEST_PACKAGES" >&2; exit 77; }
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "no node or npm: install the packages of WEB_TEST_PACKAGES" >&2
  exit 77
fi

# When the page moves its music, from series of readings (no browser needed).
node "$here/music_hold_test.js" >"$work/music_hold.log" 2>&1
check "the music moves only when readings agree, by a nudge or a faded jump" test $? -eq 0 || cat "$work/music_hold.log" >&2

"$SOURCE_DIR/scripts/build-web" --werror --single-file --out "$BUILD_DIR/web" >"$work/build.log" 2>&1
status=$?
check "scripts/build-web builds the page" test $status -eq 0
[ $status -eq 0 ] || { tail -30 "$work/build.log" >&2; finish_checks; exit 1; }

# The driver, installed from the lock file into the build tree, once per change of the lock.
driver="$BUILD_DIR/web-driver"
if ! cmp -s "$here/package-lock.json" "$driver/package-lock.json" || [ ! -d "$driver/node_modules" ]; then
  rm -rf "$driver"
  mkdir -p "$driver"
  cp "$here/package.json" "$here/package-lock.json" "$driver/"
  (cd "$driver" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error) >"$work/npm.log" 2>&1
  check "the browser driver installs from its lock file" test $? -eq 0 || cat "$work/npm.log" >&2
fi

# The site: the page with a half-minute tone as its music, and beside it the page without one
# and the page with an mp3 that does not decode.
site="$work/site"
mkdir -p "$site/silent" "$site/undecodable"
for dir in "$site" "$site/silent" "$site/undecodable"; do cp "$BUILD_DIR"/web/index.{html,js,wasm} "$dir/"; done
printf 'not an mp3 %.0s' {1..2000} >"$site/undecodable/Vantorel.mp3"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=220:duration=30" -b:a 64k "$site/Vantorel.mp3"
check "the test's music is made" test -s "$site/Vantorel.mp3"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >"$work/server.log" 2>&1 &
server=$!
on_exit "kill $server 2>/dev/null; wait $server 2>/dev/null"
python3 - "$port" <<'PY'
import sys, time, urllib.request
for _ in range(100):
    try:
        urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/index.html", timeout=1)
        break
    except OSError:
        time.sleep(0.1)
PY

rm -rf "$evidence"
mkdir -p "$evidence"
NODE_PATH="$driver/node_modules" WORK_DIR="$work" timeout 1500 \
  node "$here/browser_checks.js" "http://127.0.0.1:$port" "$SOURCE_DIR/tests/reference-frames" "$evidence" \
  "file://$BUILD_DIR/web/nightshow.html" "file://$BUILD_DIR/web/index.html" |
  tee "$evidence/checks.txt"
check "every browser check passes" test "${PIPESTATUS[0]}" -eq 0
finish_checks
