#!/usr/bin/env bash
# The windowed player's sound as a user hears it, under a private Xvfb:
# - through a real sound server (a private PulseAudio with a null sink): its stream appears on
#   the sink, the soundtrack's tone bursts come a second apart, and the sound stops when Escape
#   ends the show;
# - a soundtrack cut short that still plays (its header announces more than there is) plays
#   with nothing on stderr, through the server and through SDL;
# - a server killed during the show: one line on stderr, and the show plays on;
# - a server that does not answer as the music starts (stopped): the wait for it is bounded,
#   Escape and the signals end the show at once meanwhile, and one line says that
#   the show plays in silence;
# - with no sound server and no sound card: one line on stderr, the player's own, and the show
#   plays.
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/common.sh"
source "$SOURCE_DIR/tests/e2e/xvfb.sh"
source "$SOURCE_DIR/tests/e2e/pulse.sh"
player="$BUILD_DIR/player/player_windowed"
PULSE_PID='' PLAYER_PID='' RECORDER_PID=''
# Runs after Xvfb's own clean-up, which start_xvfb registers later.
# shellcheck disable=SC2016
# A server stopped by the test is let go on first, or it would not end.
on_exit 'kill $PLAYER_PID $RECORDER_PID 2>/dev/null; kill -CONT $PULSE_PID 2>/dev/null; kill $PULSE_PID 2>/dev/null; wait'
start_xvfb 320x180 || exit 1
unset SDL_AUDIODRIVER PULSE_SERVER
export XDG_RUNTIME_DIR="$work/xdg" && mkdir -m 700 "$XDG_RUNTIME_DIR"  # as in a desktop session
bursts() { python3 "$SOURCE_DIR/tests/e2e/bursts.py" "$@"; }
bursts make "$work/Vantorel.mp3" 30 || exit 1
head -c $(($(stat -c %s "$work/Vantorel.mp3") / 2)) "$work/Vantorel.mp3" >"$work/cut-short.mp3"

# Starts the player in $work/$1 with the soundtrack (or the file $3 as the soundtrack); returns
# once `until` (a command) holds.
start_player() {
  local dir="$work/$1" until=$2
  mkdir -p "$dir" && cp "${3:-$work/Vantorel.mp3}" "$dir/Vantorel.mp3"
  (cd "$dir" && exec "$player" 2>"$dir/stderr") &
  PLAYER_PID=$!
  for _ in $(seq 600); do
    $until "$dir" && return 0
    kill -0 $PLAYER_PID 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Records what the null sink plays, as 16-bit mono, into $work/pulse/sink.raw until stopped.
# It runs from before the player starts: a recorder joining the sink while the player's stream
# is starting disturbs the server's timing of that stream.
start_recording() {
  parecord --device=probe.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=20 \
    >"$work/pulse/sink.raw" &
  RECORDER_PID=$!
}
recorded() { stat -c %s "$work/pulse/sink.raw"; }
said_so() { test -s "$1/stderr"; }
until_within() {  # until_within SECONDS COMMAND...: true once COMMAND holds, false after SECONDS
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    "${@:2}" && return 0
    sleep 0.1
  done
  return 1
}
says_only() {  # says_only PATTERN DIR: the player's stderr is one line, and it matches
  [ "$(wc -l <"$2/stderr")" -eq 1 ] && grep -qx "$1" "$2/stderr"
}
record_more() {  # record_more SECONDS: waits until that much more sound was recorded
  local until=$(($(recorded) + $1 * 88200))
  for _ in $(seq 300); do
    [ "$(recorded)" -ge $until ] && return 0
    sleep 0.1
  done
  return 1
}

# Through PulseAudio. The player keeps a quarter second queued in the server; a machine busy
# with other work can keep the server or the player from running for longer than that, and
# every such stall would show in the spacing of the bursts (the player then moves the music
# forward to catch the show's clock). A buffer of a second, as a user may ask of PulseAudio,
# rides out those stalls, so the spacing shows the music's own speed.
start_pulse "$work/pulse" || exit 1
export PULSE_LATENCY_MSEC=1000
start_recording
stream_on_sink() { pactl list short sink-inputs | grep -q .; }
check "player's stream appears on the sink" start_player pulse stream_on_sink
record_more 6
end_with_escape "$PLAYER_PID"; status=$?
check "Escape ends the show with status 0 (PulseAudio)" test $status -eq 0
check "nothing on stderr (PulseAudio)" test ! -s "$work/pulse/stderr"
check "the stream leaves the sink" bash -c '! pactl list short sink-inputs | grep -q .'
ended_at=$(recorded)
record_more 2
kill $RECORDER_PID
wait $RECORDER_PID
bursts onsets "$work/pulse/sink.raw" >"$work/pulse/onsets"
check "bursts come a second apart" python3 - "$work/pulse/onsets" <<'PY'
import statistics, sys
onsets = [float(line) for line in open(sys.argv[1])]
gaps = [b - a for a, b in zip(onsets, onsets[1:])]
# A stall longer than the buffer would stretch one gap, and moving the music forward to catch
# up with the show's clock would shorten the next; the sound's speed shows in the rest.
ok = len(gaps) >= 4 and abs(statistics.median(gaps) - 1) < 0.01 and sum(abs(g - 1) < 0.02 for g in gaps) >= 3
ok or print("onsets:", onsets, file=sys.stderr)
sys.exit(0 if ok else 1)
PY
# From a little after the end (what was already on its way out may still come), a whole second
# of silence: the soundtrack has a burst in every second.
check "sound stops when the show ends" python3 -c '
import sys; data = open(sys.argv[1], "rb").read()[int(sys.argv[2]) + 2 * 13230:]
sys.exit(0 if len(data) >= 88200 and not any(data) else 1)' "$work/pulse/sink.raw" "$ended_at"

# Cut short: the decoder's warning about the length its header announced is held back.
check "player starts with a soundtrack cut short (PulseAudio)" start_player cut-short stream_on_sink \
  "$work/cut-short.mp3"
sleep 2
end_with_escape "$PLAYER_PID"; status=$?
check "Escape ends the show with status 0 (cut short, PulseAudio)" test $status -eq 0
check "nothing on stderr (cut short, PulseAudio)" test ! -s "$work/cut-short/stderr"

# The server killed during the show (the start waits for it 3 s at most): the player says so
# once, and the show goes on.
check "player starts (server killed)" start_player server-killed stream_on_sink
sleep 4
{ kill -KILL "$PULSE_PID" && wait "$PULSE_PID"; } 2>/dev/null  # bash would say "Killed"
PULSE_PID=
check "the server's loss is said" until_within 10 said_so "$work/server-killed"
sleep 1
check "still playing after the server's loss" kill -0 "$PLAYER_PID"
end_with_escape "$PLAYER_PID"; status=$?
check "Escape ends the show with status 0 (server killed)" test $status -eq 0
check "one line says the server is lost" \
  says_only "lost the sound server: .*; the show goes on in silence" "$work/server-killed"
unset PULSE_SERVER PULSE_LATENCY_MSEC

# A server that does not answer as the music starts: stopped, as a stuck one would be, before
# the player connects (it does so only as the music starts). The player waits for it in
# libpulse's thread, which that library names "threaded-ml".
start_pulse "$work/pulse-stopped" || exit 1
kill -STOP "$PULSE_PID"
waiting_for_server() { grep -qx threaded-ml /proc/"$PLAYER_PID"/task/*/comm 2>/dev/null; }
check "player starts (server stopped)" start_player stopped waiting_for_server
waited_from=${EPOCHREALTIME/./}
check "the player stops waiting for the server" until_within 30 said_so "$work/stopped"
waited_ms=$(((${EPOCHREALTIME/./} - waited_from) / 1000))
check "within the 3 s the start allows (waited $waited_ms ms)" test $waited_ms -lt 5000
sleep 1
check "still playing without the server" kill -0 "$PLAYER_PID"
end_with_escape "$PLAYER_PID"; status=$?
check "Escape ends the show with status 0 (server stopped)" test $status -eq 0
check "one line says the show plays in silence" \
  says_only "the sound server did not answer within 3 s, playing in silence" "$work/stopped"
# Escape and a signal in the middle of that wait end the show at once, before the line (the
# bound leaves room for a loaded machine's exit, see stop_timed; the wait is 3 s).
for stop in Escape TERM; do
  check "player starts (server stopped, $stop)" start_player "stopped-$stop" waiting_for_server
  sleep 1
  stop_timed "$PLAYER_PID" $stop; status=$?
  check "$stop while waiting for the server: status" test $status -eq "$([ $stop = Escape ] && echo 0 || echo 143)"
  check "$stop while waiting for the server: ended within 1 s ($STOP_MS ms)" test "$STOP_MS" -le 1000
  check "$stop while waiting for the server: nothing said" test ! -s "$work/stopped-$stop/stderr"
done
kill -CONT "$PULSE_PID"
kill "$PULSE_PID"
wait "$PULSE_PID" 2>/dev/null
PULSE_PID=
unset PULSE_SERVER

# The same through SDL, whose disk driver writes what it plays (and announces itself).
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/cut-short-sdl.raw"
played() { test -s "$SDL_DISKAUDIOFILE"; }
check "player starts with a soundtrack cut short (SDL)" start_player cut-short-sdl played "$work/cut-short.mp3"
sleep 2
end_with_escape "$PLAYER_PID"; status=$?
check "Escape ends the show with status 0 (cut short, SDL)" test $status -eq 0
check "the music is heard (cut short, SDL)" bash -c "od -An -v -tx1 '$SDL_DISKAUDIOFILE' | tr -d ' \n' | grep -q '[1-9a-f]'"
check "nothing on stderr but the disk driver's (cut short, SDL)" bash -c "! grep -v '^CRITICAL: ' '$work/cut-short-sdl/stderr'"
unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE

# No sound device: no server to reach (and none spawned for us) and no sound card. SDL tries
# PulseAudio and then ALSA, whose library prints lines of its own unless held back; a user may
# also have asked for PipeWire, which does the same.
if compgen -G '/dev/snd/pcm*p' >/dev/null; then
  echo "skipped: this machine has a sound card"
else
  echo "autospawn = no" >"$work/client.conf"
  export PULSE_CLIENTCONFIG="$work/client.conf"
  for driver in default pipewire; do
    [ $driver = default ] || export SDL_AUDIODRIVER=$driver
    check "player starts without a sound device ($driver)" start_player "none-$driver" said_so
    sleep 1  # the show plays on in silence
    check "still playing without a sound device ($driver)" kill -0 "$PLAYER_PID"
    end_with_escape "$PLAYER_PID"; status=$?
    check "Escape ends the show with status 0 ($driver)" test $status -eq 0
    check "one line on stderr, the player's own ($driver)" \
      grep -qx "no audio device, playing in silence: .*" "$work/none-$driver/stderr"
    check "nothing else on stderr ($driver)" test "$(wc -l <"$work/none-$driver/stderr")" -eq 1
    unset SDL_AUDIODRIVER
  done
fi

finish_checks
