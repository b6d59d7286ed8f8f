# The test command's runner: each suite runs even when an earlier one
# failed, and the closing line sums every suite's checks. Sourced, not run;
# needs common.sh (log).
#
# Each suite is given a file in VELORIN_RESULTS, where the kit's summary
# (tests/e2e/lib.sh) writes its counts and its skips:
#   counts PASSED FAILED SKIPPED
#   SKIPPED - NAME: REASON
# A suite that ends without writing its counts, or fails with none of its
# checks failed, adds one failure of its own: nothing it ran is lost.

SUITES_PASSED=0
SUITES_FAILED=0
SUITES_FAILED_NAMES=()
TOTAL_PASSED=0
TOTAL_FAILED=0
TOTAL_SKIPPED=0
TOTAL_SKIPS=()
SUITES_RESULTS="$(mktemp -d "${TMPDIR:-/tmp}/velorin-results.XXXXXX")"
trap 'rm -rf "$SUITES_RESULTS"' EXIT

# add_results NAME STATUS FILE: one suite's counts and skips into the totals;
# false when the suite lost a failure of its own (then added here).
add_results() {
  local name="$1" status="$2" file="$3" line word p f s found=0 failed=0
  while IFS= read -r line; do
    case "$line" in
      'counts '*)
        read -r word p f s <<<"$line"
        if [[ "$p $f $s" =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]]; then
          TOTAL_PASSED=$((TOTAL_PASSED + p))
          TOTAL_FAILED=$((TOTAL_FAILED + f))
          TOTAL_SKIPPED=$((TOTAL_SKIPPED + s))
          failed=$((failed + f))
          found=1
        else
          log "$name: a results line that is no counts: $line"
        fi
        ;;
      'SKIPPED - '*) TOTAL_SKIPS+=("$name: ${line#SKIPPED - }") ;;
    esac
  done <"$file"
  if [ "$found" = 0 ]; then
    TOTAL_FAILED=$((TOTAL_FAILED + 1))
    log "$name ended (status $status) without its counts: one failure"
    return 1
  elif [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
    TOTAL_FAILED=$((TOTAL_FAILED + 1))
    log "$name failed (status $status) with no failed check: one failure"
    return 1
  fi
}

# run_suite NAME COMMAND...: one suite; its status decides whether it passed,
# its results file what it adds to the totals.
SUITES_RUN=0
run_suite() {
  local name="$1" status=0
  shift
  log "suite: $name"
  SUITES_RUN=$((SUITES_RUN + 1))
  export VELORIN_RESULTS="$SUITES_RESULTS/$SUITES_RUN"
  : >"$VELORIN_RESULTS"
  "$@" || status=$?
  add_results "$name" "$status" "$VELORIN_RESULTS" || [ "$status" -ne 0 ] || status=1
  unset VELORIN_RESULTS
  if [ "$status" -eq 0 ]; then
    SUITES_PASSED=$((SUITES_PASSED + 1))
  else
    SUITES_FAILED=$((SUITES_FAILED + 1))
    SUITES_FAILED_NAMES+=("$name")
    log "FAILED: $name"
  fi
}

# ctest_results COMMAND...: runs ctest (COMMAND), showing its output, and
# writes its counts as a suite's: its tests that ran, passed or failed, and
# those it did not run, as skips. Its status is ctest's.
ctest_results() {
  local out="$VELORIN_RESULTS.ctest" status=0
  "$@" 2>&1 | tee "$out"
  status=${PIPESTATUS[0]}
  awk '
    /tests passed, [0-9]+ tests? failed out of [0-9]+/ {
      for (i = 1; i <= NF; i++) { if ($i == "failed") f = $(i - 2); if ($i == "of") t = $(i + 1) }
      seen = 1
    }
    /^The following tests did not run:/ { notrun = 1; next }
    notrun && /^[ \t]+[0-9]+ - / { n++; sub(/^[ \t]+[0-9]+ - /, ""); skips[n] = $0; next }
    { notrun = 0 }
    END {
      if (!seen) exit
      printf "counts %d %d %d\n", t - f - n, f, n
      for (i = 1; i <= n; i++) printf "SKIPPED - %s\n", skips[i]
    }' "$out" >>"$VELORIN_RESULTS"
  return "$status"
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

# suites_summary: the suites' line, each skip with its reason, then the
# closing line, the sum over every suite; its status is the run's.
suites_summary() {
  local s
  [ "$SUITES_FAILED" -eq 0 ] || log "failed suites: ${SUITES_FAILED_NAMES[*]}"
  echo "suites: $SUITES_PASSED passed, $SUITES_FAILED failed"
  for s in "${TOTAL_SKIPS[@]}"; do echo "SKIPPED - $s"; done
  echo "$TOTAL_PASSED passed, $TOTAL_FAILED failed, $TOTAL_SKIPPED skipped"
  [ "$SUITES_FAILED" -eq 0 ] && [ "$TOTAL_FAILED" -eq 0 ]
}
