#!/usr/bin/env bash
# How far the music heard lags the show's clock over a whole show: the windowed player at
# 640 x 360 under a private Xvfb, its sound going to a private PulseAudio's null sink, with a
# soundtrack of 50 ms tone bursts at every whole second. What the sink plays is recorded from its
# monitor, every block stamped on arrival, and each burst's arrival is compared with the moment
# the show's clock read that whole second. Run it by hand; a run lasts about three minutes.
#
#   bench/music_lag.sh [BUILD_DIR] [BUSY_PROCESSES]    # e.g. bench/music_lag.sh build/test 3
#
# BUSY_PROCESSES CPU-bound loops run beside the player for the whole show. Prints, in ms:
#   lag      burst heard minus show clock. It includes the sound server's own buffering, less up
#            to one sink latency: a null sink hands what it mixes to its monitor when it mixes it,
#            ahead of the moment a sound card would play it.
#   drift    lag minus the lag of the burst at 1 s (what underruns add over the show)
# The show's clock is stamped by a small preloaded library as Mix_PlayMusic returns, which is
# when the player reads it. Whatever else runs on the machine counts: note the load average
# printed with the figures.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/test}" && pwd)
busy=${2:-0}
player="$build/player/player_windowed"
work=$(mktemp -d)
source "$src/tests/e2e/xvfb.sh"
source "$src/tests/e2e/pulse.sh"
start_xvfb 640x360 || exit 1
pids=()
cleanup() {
  for pid in "${pids[@]}" $XVFB_PID; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_pulse "$work/pulse" || exit 1
pids+=($PULSE_PID)

cat >"$work/stamp.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
typedef struct _Mix_Music Mix_Music;
int Mix_PlayMusic(Mix_Music* music, int loops) {
  int (*real)(Mix_Music*, int) = (int (*)(Mix_Music*, int))dlsym(RTLD_NEXT, "Mix_PlayMusic");
  int result = real(music, loops);
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  FILE* f = fopen(getenv("MUSIC_STAMP_FILE"), "w");
  fprintf(f, "%.6f\n", now.tv_sec + now.tv_nsec * 1e-9);
  fclose(f);
  return result;
}
C
gcc -shared -fPIC -O2 -o "$work/stamp.so" "$work/stamp.c" -ldl || exit 1

mkdir -p "$work/show"
python3 "$src/tests/e2e/bursts.py" make "$work/show/Vantorel.mp3" 170 || exit 1

# The recorder: raw 16-bit mono from the monitor; every block read is stamped with the
# monotonic clock and the number of bytes read so far.
mkfifo "$work/rec.fifo"
python3 -c '
import os, sys, time
out, stamps, total = open(sys.argv[1], "wb"), open(sys.argv[2], "w"), 0
while True:
    block = os.read(0, 65536)
    if not block:
        break
    total += len(block)
    out.write(block)
    stamps.write(f"{time.monotonic():.6f} {total}\n")
' "$work/rec.raw" "$work/stamps" <"$work/rec.fifo" &
stamper=$!
parecord --device=probe.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=10 \
  >"$work/rec.fifo" &
recorder=$!
pids+=($recorder $stamper)
sleep 0.5

busy_pids=()
for _ in $(seq "$busy"); do
  sh -c 'while :; do :; done' &
  busy_pids+=($!)
done
pids+=("${busy_pids[@]}")

(cd "$work/show" && LD_PRELOAD="$work/stamp.so" MUSIC_STAMP_FILE="$work/clock" exec "$player") 2>"$work/stderr"
status=$?
sleep 0.5
kill $recorder "${busy_pids[@]}" 2>/dev/null
wait "$stamper"  # ends once the recorder's output is closed
echo "player exit $status, busy processes $busy, load average $(cut -d' ' -f1-3 /proc/loadavg)"
[ -s "$work/stderr" ] && sed 's/^/player: /' "$work/stderr"

python3 - "$src/tests/e2e/bursts.py" "$work" <<'PY'
import importlib.util, statistics, sys
spec = importlib.util.spec_from_file_location("bursts", sys.argv[1])
bursts = importlib.util.module_from_spec(spec)
spec.loader.exec_module(bursts)
work = sys.argv[2]
clock = float(open(f"{work}/clock").read())
# The monotonic time of the recording's first sample: the earliest any block could have been
# captured, taken over every block (the latest sample of a block is captured just before it
# is read).
start = min(t - n / 2 / bursts.RATE for t, n in
            (map(float, line.split()) for line in open(f"{work}/stamps")))
lags = {}
for onset in bursts.onsets(f"{work}/rec.raw"):
    show = start + onset - clock
    second = round(show)
    if 0 <= second <= 158:
        lags[second] = (show - second) * 1000
if 1 not in lags:
    sys.exit("no burst found at 1 s")
seconds = sorted(lags)
drift = {s: lags[s] - lags[1] for s in seconds}
def summary(name, values):
    values = sorted(values.values())
    over = sum(v > 40 for v in values)
    print(f"{name} ms: median {statistics.median(values):.1f}, 95% under "
          f"{values[int(0.95 * (len(values) - 1))]:.1f}, max {values[-1]:.1f}, min {values[0]:.1f}, "
          f"over 40 ms {over} of {len(values)}")
print(f"bursts {len(seconds)} of 159 (first at {seconds[0]} s); lag at 1 s {lags[1]:.1f} ms, "
      f"at the end {lags[seconds[-1]]:.1f} ms")
summary("lag", lags)
summary("drift", drift)
print("lag by second:", " ".join(f"{lags[s]:.0f}" for s in seconds))
PY
