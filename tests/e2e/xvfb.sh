# shellcheck shell=bash
# Sourced (after common.sh) by end-to-end tests that need a real window, and by the benchmarks
# that play the show: starts a private Xvfb on a free display, stopped when the test's shell
# exits (a benchmark stops XVFB_PID itself).
#   start_xvfb 320x180    # exports DISPLAY
# Xvfb picks the display number itself and writes it once it accepts clients: two tests
# started side by side that chose a number first could both settle on one server, and one
# test's Escape would then reach the other's window.
start_xvfb() {
  local size=$1 number_file
  number_file=$(mktemp)
  setsid Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  if declare -F started >/dev/null; then
    started "$XVFB_PID"  # desktops.sh stops it after what runs on it
  elif declare -F on_exit >/dev/null; then
    on_exit "kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null"
  fi  # else (the benchmarks) the caller stops XVFB_PID itself
  for _ in $(seq 100); do
    if [ -s "$number_file" ]; then
      DISPLAY=":$(cat "$number_file")"
      export DISPLAY
      rm -f "$number_file"
      return 0
    fi
    kill -0 $XVFB_PID 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  echo "Xvfb did not start" >&2
  return 1
}
