# shellcheck shell=bash
# Sourced by the end-to-end tests: counts named checks and ends with the summary line.
#   check "what is checked" test -s out.png
#   finish_checks        # prints "N passed, M failed"; fails when any check failed
passed=0 failed=0
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name" >&2; fi
}
finish_checks() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
