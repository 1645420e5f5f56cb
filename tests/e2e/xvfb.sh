# Sourced by end-to-end tests that need a real window: starts a private Xvfb on a free
# display and stops it when the test's shell exits.
#   start_xvfb 320x180    # exports DISPLAY
# Tests run side by side, so two may pick the same free number at once: the loser's server
# exits at once (the display is locked) and it tries another number.
start_xvfb() {
  local size=$1 n attempt
  for attempt in $(seq 10); do
    for n in $(seq $((90 + RANDOM % 50)) 140) $(seq 90 140); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    setsid Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null' EXIT
    for _ in $(seq 100); do
      kill -0 $XVFB_PID 2>/dev/null || break
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && kill -0 $XVFB_PID 2>/dev/null; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill $XVFB_PID 2>/dev/null
    wait $XVFB_PID 2>/dev/null
  done
  echo "Xvfb did not start" >&2
  return 1
}
