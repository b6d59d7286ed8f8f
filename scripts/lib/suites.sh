# The test command's runner: each suite runs even when an earlier one
# failed, and the count says how many passed. Sourced, not run; needs
# common.sh (log).

SUITES_PASSED=0
SUITES_FAILED=0
SUITES_FAILED_NAMES=()

# run_suite NAME COMMAND...: one suite; its status decides.
run_suite() {
  local name="$1"
  shift
  log "suite: $name"
  if "$@"; then
    SUITES_PASSED=$((SUITES_PASSED + 1))
  else
    SUITES_FAILED=$((SUITES_FAILED + 1))
    SUITES_FAILED_NAMES+=("$name")
    log "FAILED: $name"
  fi
}

# not_executable PATH: a suite that cannot run fails, with the reason; it is
# never passed over.
not_executable() {
  log "$1 is not executable (chmod +x, and commit the mode)"
  return 1
}

# run_e2e_suites DIR: every DIR/*/run, in name order.
run_e2e_suites() {
  local suite found=0
  for suite in "$1"/*/run; do
    [ -e "$suite" ] || continue
    found=1
    if [ -x "$suite" ]; then
      run_suite "$suite" "$suite"
    else
      run_suite "$suite" not_executable "$suite"
    fi
  done
  [ "$found" == 1 ] || run_suite "$1" eval 'log "no suites in '"$1"'"; false'
}

# suites_summary: the closing line; its status is the run's.
suites_summary() {
  [ "$SUITES_FAILED" -eq 0 ] || log "failed suites: ${SUITES_FAILED_NAMES[*]}"
  echo "suites: $SUITES_PASSED passed, $SUITES_FAILED failed"
  [ "$SUITES_FAILED" -eq 0 ]
}
