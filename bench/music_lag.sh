#!/usr/bin/env bash
# How far the music heard lags the show's clock over a whole show: the windowed player at
# 640 x 360 under a private Xvfb, its sound going to a private PulseAudio's null sink, with a
# soundtrack of 50 ms tone bursts at every whole second. What the sink plays is recorded from its
# monitor, every block stamped on arrival, and each burst's arrival is compared with the moment
# the show's clock read that whole second. Run it by hand; a run lasts about three minutes.
#
#   bench/music_lag.sh [BUILD_DIR] [BUSY_PROCESSES] [RUNS]    # e.g. bench/music_lag.sh build/test 3 5
#   MUSIC_LAG_KEEP=DIR bench/music_lag.sh ...   # also keeps each run's figures and mixing log in DIR
#
# BUSY_PROCESSES CPU-bound loops run beside the player for the whole show; RUNS whole shows are
# played one after another, each with a fresh sound server. Prints, in ms, for each run:
#   lag      burst heard minus show clock. It includes the sound server's own buffering, less up
#            to one sink latency: a null sink hands what it mixes to its monitor when it mixes it,
#            ahead of the moment a sound card would play it.
#   drift    lag minus the lag of the burst at 1 s (what underruns add over the show)
#   stalls   waits of more than two and a half blocks between two blocks of music mixed (a
#            sound server may ask for two blocks at a time, so two blocks apart is no stall)
#   moves    times the player moved the music to catch the clock (each one a short cut): how
#            many came with no stall in the second before, the most after one stall, and how
#            many within 0.3 s of the one before
# then each run's drift at the end and worst drift, and the worst of those over the runs.
# The show's clock is stamped by a small preloaded library when the player starts it (as the
# music's first frame is heard through a sound server; as Mix_PlayMusic returns through SDL);
# the same library logs each block handed over and each move. Whatever else runs on the machine
# counts: note the load average printed with the figures.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/test}" && pwd)
busy=${2:-0}
runs=${3:-1}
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

cat >"$work/stamp.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>
typedef struct _Mix_Music Mix_Music;
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}
static void stampClock(void) {
  FILE* f = fopen(getenv("MUSIC_STAMP_FILE"), "w");
  fprintf(f, "%.6f\n", now());
  fclose(f);
}
/* Lines are flushed at once: the player ends with _Exit. */
static FILE* moves;
static void openLog(void) {
  if (!moves) moves = fopen(getenv("MUSIC_MIXING_FILE"), "w");
}

/* Through a sound server: the clock starts with the first reading of SDL's clock on the main
   thread once the stream is connected (startMusic reads it once, as it returns); every write
   to the server is a block; every seek of the decoder a move. */
static int streamState; /* 1: connected, 2: clock stamped */
int pa_stream_connect_playback(void* s, const char* dev, const void* attr, int flags, const void* volume,
                               void* sync) {
  int (*real)(void*, const char*, const void*, int, const void*, void*) =
      (int (*)(void*, const char*, const void*, int, const void*, void*))dlsym(RTLD_NEXT, "pa_stream_connect_playback");
  openLog();
  streamState = 1;
  return real(s, dev, attr, flags, volume, sync);
}
uint32_t SDL_GetTicks(void) {
  uint32_t (*real)(void) = (uint32_t (*)(void))dlsym(RTLD_NEXT, "SDL_GetTicks");
  uint32_t result = real();
  if (streamState == 1 && gettid() == getpid()) {
    streamState = 2;
    stampClock();
  }
  return result;
}
int pa_stream_write(void* s, const void* data, size_t bytes, void (*freeData)(void*), int64_t offset, int seek) {
  int (*real)(void*, const void*, size_t, void (*)(void*), int64_t, int) =
      (int (*)(void*, const void*, size_t, void (*)(void*), int64_t, int))dlsym(RTLD_NEXT, "pa_stream_write");
  fprintf(moves, "block %.6f %zu\n", now(), bytes);
  fflush(moves);
  return real(s, data, bytes, freeData, offset, seek);
}
off_t mpg123_seek(void* decoder, off_t frame, int whence) {
  off_t (*real)(void*, off_t, int) = (off_t (*)(void*, off_t, int))dlsym(RTLD_NEXT, "mpg123_seek");
  fprintf(moves, "move %.6f %.6f\n", now(), frame / 44100.0);
  fflush(moves);
  return real(decoder, frame, whence);
}

/* Through SDL_mixer: the clock starts as Mix_PlayMusic returns; the rest runs on the mixing
   thread. */
int Mix_PlayMusic(Mix_Music* music, int loops) {
  int (*real)(Mix_Music*, int) = (int (*)(Mix_Music*, int))dlsym(RTLD_NEXT, "Mix_PlayMusic");
  int result = real(music, loops);
  stampClock();
  return result;
}
int Mix_SetMusicPosition(double position) {
  int (*real)(double) = (int (*)(double))dlsym(RTLD_NEXT, "Mix_SetMusicPosition");
  fprintf(moves, "move %.6f %.6f\n", now(), position);
  fflush(moves);
  return real(position);
}
/* Every block the device asks for, stamped as the player's hook sees it. */
typedef void (*Hook)(void*, unsigned char*, int);
static Hook playerHook;
static void stampBlock(void* arg, unsigned char* stream, int bytes) {
  fprintf(moves, "block %.6f %d\n", now(), bytes);
  fflush(moves);
  playerHook(arg, stream, bytes);
}
void Mix_SetPostMix(Hook hook, void* arg) {
  void (*real)(Hook, void*) = (void (*)(Hook, void*))dlsym(RTLD_NEXT, "Mix_SetPostMix");
  openLog();
  playerHook = hook;
  real(hook ? stampBlock : hook, arg);
}
C
gcc -shared -fPIC -O2 -o "$work/stamp.so" "$work/stamp.c" -ldl || exit 1

mkdir -p "$work/show"
python3 "$src/tests/e2e/bursts.py" make "$work/show/Vantorel.mp3" 170 || exit 1

# One whole show in $work/run$1 through a fresh sound server; leaves the recording, its stamps,
# the clock's stamp and the moves there.
run_show() {
  local dir="$work/run$1" recorder stamper status
  mkdir -p "$dir"
  start_pulse "$dir/pulse" || return 1
  pids+=("$PULSE_PID")
  # The recorder: raw 16-bit mono from the monitor; every block read is stamped with the
  # monotonic clock and the number of bytes read so far.
  mkfifo "$dir/rec.fifo"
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
' "$dir/rec.raw" "$dir/stamps" <"$dir/rec.fifo" &
  stamper=$!
  parecord --device=probe.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=10 \
    >"$dir/rec.fifo" &
  recorder=$!
  pids+=("$recorder" "$stamper")
  sleep 0.5

  local busy_pids=()
  for _ in $(seq "$busy"); do
    sh -c 'while :; do :; done' &
    busy_pids+=($!)
  done
  pids+=("${busy_pids[@]}")

  (cd "$work/show" && LD_PRELOAD="$work/stamp.so" MUSIC_STAMP_FILE="$dir/clock" \
    MUSIC_MIXING_FILE="$dir/mixing" exec "$player") 2>"$dir/stderr"
  status=$?
  sleep 0.5
  kill $recorder "${busy_pids[@]}" 2>/dev/null
  wait "$stamper"  # ends once the recorder's output is closed
  kill "$PULSE_PID"
  wait "$PULSE_PID" 2>/dev/null
  echo "run $1: player exit $status, busy processes $busy, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  [ -s "$dir/stderr" ] && sed 's/^/player: /' "$dir/stderr"
  return 0
}

# Prints one run's figures; its last line, "RESULT end worst", is for the summary.
analyse() {
  python3 - "$src/tests/e2e/bursts.py" "$work/run$1" <<'PY'
import importlib.util, os, statistics, sys
spec = importlib.util.spec_from_file_location("bursts", sys.argv[1])
bursts = importlib.util.module_from_spec(spec)
spec.loader.exec_module(bursts)
run = sys.argv[2]
clock = float(open(f"{run}/clock").read())
# The monotonic time of the recording's first sample: the earliest any block could have been
# captured, taken over every block (the latest sample of a block is captured just before it
# is read).
start = min(t - n / 2 / bursts.RATE for t, n in
            (map(float, line.split()) for line in open(f"{run}/stamps")))
lags = {}
for onset in bursts.onsets(f"{run}/rec.raw"):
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
    over = sum(abs(v) > 40 for v in values)
    print(f"  {name} ms: median {statistics.median(values):.1f}, 95% under "
          f"{values[int(0.95 * (len(values) - 1))]:.1f}, max {values[-1]:.1f}, min {values[0]:.1f}, "
          f"beyond 40 ms {over} of {len(values)}")
print(f"  bursts {len(seconds)} of 159 (first at {seconds[0]} s); lag at 1 s {lags[1]:.1f} ms, "
      f"at the end {lags[seconds[-1]]:.1f} ms")
summary("lag", lags)
summary("drift", drift)
# What the mixing thread did: a stall is a wait of more than two and a half blocks between two
# requests while the music played; a move is counted against the stall that came within the
# second before it.
log = [line.split() for line in open(f"{run}/mixing")] if os.path.exists(f"{run}/mixing") else []
blocks = [(float(t) - clock, int(n)) for kind, t, n in log if kind == "block" and float(t) >= clock]
moves = [float(t) - clock for kind, t, _ in log if kind == "move"]
stalls = [b for (a, n), (b, _) in zip(blocks, blocks[1:]) if b - a > 2.5 * n / 4 / bursts.RATE]
per_stall = [sum(s <= m < s + 1 for m in moves) for s in stalls]
alone = sum(not any(s <= m < s + 1 for s in stalls) for m in moves)
close = sum(b - a < 0.3 for a, b in zip(moves, moves[1:]))
print(f"  stalls {len(stalls)}, moves {len(moves)}: {alone} with no stall in the second before, "
      f"at most {max(per_stall, default=0)} after one stall, {close} within 0.3 s of the one before")
print("  drift by second:", " ".join(f"{drift[s]:.0f}" for s in seconds))
worst = max(drift.values(), key=abs)
print(f"RESULT {drift[seconds[-1]]:.1f} {worst:.1f} {len(stalls)} {len(moves)} {alone}")
PY
}

results=()
for run in $(seq "$runs"); do
  run_show "$run" || exit 1
  analyse "$run" | tee "$work/run$run/figures" | grep -v '^RESULT'
  results+=("$run $(sed -n 's/^RESULT //p' "$work/run$run/figures")")
  [ -n "${MUSIC_LAG_KEEP:-}" ] && cp "$work/run$run/figures" "$MUSIC_LAG_KEEP/run$run.figures" &&
    cp "$work/run$run/mixing" "$MUSIC_LAG_KEEP/run$run.mixing" && cp "$work/run$run/clock" "$MUSIC_LAG_KEEP/run$run.clock"
done
echo "run  end drift  worst drift  stalls  moves  moves with no stall  (ms; $busy busy processes)"
printf '%s\n' "${results[@]}" | awk '
  function abs(v) { return v < 0 ? -v : v }
  NF < 6 { printf "%3d  no figures\n", $1; next }
  { printf "%3d  %9.1f  %11.1f  %6d  %5d  %19d\n", $1, $2, $3, $4, $5, $6
    if (abs($2) > end) end = abs($2)
    if (abs($3) > worst) worst = abs($3)
    n++ }
  END { if (n) printf "worst over %d runs: end %.1f ms, burst %.1f ms\n", n, end, worst }'
