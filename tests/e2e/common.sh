# shellcheck shell=bash
# Sourced first by every end-to-end test: the programs' paths, a private work folder, one exit
# trap that runs the test's clean-up (newest first) and then removes the folder, the named
# checks, and the Escape key press that ends a player or the preview.
#   source "$(dirname "$0")/common.sh"
#   on_exit 'umount "$work/small" 2>/dev/null'   # more clean-up, before the folder goes
#   end_with_escape "$PLAYER_PID"; status=$?     # presses Escape, waits, gives its status
#   stop_timed "$PLAYER_PID" TERM; status=$?     # also sets STOP_MS: how long it took to end
set -u
# shellcheck disable=SC2034  # for the tests that source this
showtool="$BUILD_DIR/tools/showtool/showtool"
# shellcheck disable=SC2034  # for the tests that source this
fixture="$SOURCE_DIR/tests/fixtures/tone.mp3"
work=$(mktemp -d)

EXIT_COMMANDS=()
on_exit() { EXIT_COMMANDS+=("$1"); }
run_exit_commands() {
  local i
  for ((i = ${#EXIT_COMMANDS[@]} - 1; i >= 0; i--)); do eval "${EXIT_COMMANDS[i]}"; done
  rm -rf "$work"
}
trap run_exit_commands EXIT

source "$SOURCE_DIR/tests/e2e/check.sh"

# Presses Escape in the focused window and waits for PID to end (30 s unless SECONDS says
# otherwise); kills it, and says so, if it ignored the key. Returns its exit status.
end_with_escape() {  # end_with_escape PID [SECONDS]
  xdotool key --clearmodifiers Escape
  for _ in $(seq $((${2:-30} * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && { kill -KILL "$1"; echo "ignored Escape" >&2; }
  wait "$1"
}

# Ends PID with an Escape key press or a signal (by name: TERM, HUP...) and times it: STOP_MS
# is set to the milliseconds from the key or signal sent to the process gone (one watcher that
# looks every 10 ms, so a little more than it took). Kills it, and says so, if it is still there
# after 30 s. Returns its exit status. The end counted is the process's, after the kernel has
# freed its memory: at 1280x720, with the machine's two cores loaded twelve times over, that
# alone took 300 ms after the player's own exit, which came 30 ms after the signal.
stop_timed() {  # stop_timed PID Escape|SIGNAL
  local t0
  if [ "$2" = Escape ]; then xdotool key --clearmodifiers Escape; else kill -"$2" "$1"; fi
  t0=${EPOCHREALTIME/./}
  if ! timeout 30 tail --pid="$1" -s 0.01 -f /dev/null; then
    kill -KILL "$1"
    echo "ignored $2" >&2
  fi
  # shellcheck disable=SC2034  # for the tests that source this
  STOP_MS=$(((${EPOCHREALTIME/./} - t0) / 1000))
  wait "$1"
}
