# shellcheck shell=bash
# Sourced by tests and benchmarks that need a real sound server: starts a private PulseAudio
# under DIR with one null sink named "probe" (record what is played from "probe.monitor") and
# points clients at it. The caller stops it: kill $PULSE_PID.
#   start_pulse "$work/pulse"    # exports PULSE_SERVER; sets PULSE_PID
start_pulse() {
  local dir=$1
  # shellcheck disable=SC2174  # only DIR itself holds the cookie; its parents are the caller's
  mkdir -p -m 700 "$dir"
  # HOME and XDG_RUNTIME_DIR keep the server's cookie and state inside DIR.
  XDG_RUNTIME_DIR="$dir" HOME="$dir" setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --use-pid-file=no \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
    -L "module-null-sink sink_name=probe rate=44100 channels=2" \
    -L module-always-sink >"$dir/log" 2>&1 &
  PULSE_PID=$!
  export PULSE_SERVER="unix:$dir/native"
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    kill -0 $PULSE_PID 2>/dev/null || break
    sleep 0.1
  done
  echo "PulseAudio did not start" >&2
  cat "$dir/log" >&2
  return 1
}
