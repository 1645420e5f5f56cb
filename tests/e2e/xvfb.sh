# Sourced by end-to-end tests that need a real window: starts a private Xvfb on a free
# display and stops it when the test's shell exits.
#   start_xvfb 320x180    # exports DISPLAY
start_xvfb() {
  local size=$1 n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  setsid Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    [ -e "/tmp/.X11-unix/X$n" ] && sleep 0.2 && return 0
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}
