# Shared by the end-to-end suites (tests/e2e/*/run): counting and printing
# results, a private Xvfb, and what is cleaned up when a suite ends, however
# it ends. Sourced, not run; brings in scripts/lib/common.sh.
# shellcheck shell=bash
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"

# ---------------------------------------------------------------- clean-up
# at_exit COMMAND [ARG...]: runs when the suite exits, the last one given
# first. A command that fails does not stop the others.
E2E_AT_EXIT=()
at_exit() { E2E_AT_EXIT+=("$(printf '%q ' "$@")"); }
e2e_run_at_exit() {
  local k
  for ((k = ${#E2E_AT_EXIT[@]} - 1; k >= 0; k--)); do
    eval "${E2E_AT_EXIT[k]}" || true
  done
}
trap e2e_run_at_exit EXIT
trap 'exit 130' INT TERM

# work_dir VAR TEMPLATE: a new folder (mktemp -d TEMPLATE) named in VAR,
# removed at exit. Xvfb keeps its files there too.
E2E_WORK=""
work_dir() {
  local dir
  dir="$(mktemp -d "$2")" || die "cannot make a temporary folder from $2"
  printf -v "$1" '%s' "$dir"
  E2E_WORK="$dir"
  at_exit rm -rf "$dir"
}

# ---------------------------------------------------------------- results
# Each result is one line: a mark, E2E_CONTEXT (a suite testing several
# builds names the one in hand there), the check's name and, when it did
# not pass, why. A suite may set its own marks.
PASSED=0
FAILED=0
SKIPPED=0
E2E_OK="ok - "
E2E_FAILED="FAILED - "
E2E_SKIPPED="SKIPPED - "
E2E_CONTEXT=""
pass() { PASSED=$((PASSED + 1)); printf '%s%s%s\n' "$E2E_OK" "$E2E_CONTEXT" "$1"; }
fail() { FAILED=$((FAILED + 1)); printf '%s%s%s: %s\n' "$E2E_FAILED" "$E2E_CONTEXT" "$1" "$2"; }
E2E_SKIPS=()
skip() {
  SKIPPED=$((SKIPPED + 1))
  E2E_SKIPS+=("$E2E_CONTEXT$1: $2")
  printf '%s%s%s: %s\n' "$E2E_SKIPPED" "$E2E_CONTEXT" "$1" "$2"
}

# ---------------------------------------------------------------- assertions
# expect_eq NAME ACTUAL EXPECTED
expect_eq() { if [ "$2" == "$3" ]; then pass "$1"; else fail "$1" "got '$2', expected '$3'"; fi; }
# is_number TEXT: a decimal number (sign, digits, fraction, exponent), and
# nothing else: not empty, not a word, not "nan".
is_number() { [[ "$1" =~ ^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)([eE][+-]?[0-9]+)?$ ]]; }
# expect_num NAME VALUE OP LIMIT: a comparison of decimal numbers (OP: > < >=
# <= ==). A VALUE that is no number (a measurement that failed, a message)
# fails, whatever the comparison would say of it as text; an OP or a LIMIT
# the comparison cannot take is the suite's own error, and fails too.
expect_num() {
  case "$3" in
    '>' | '<' | '>=' | '<=' | '==') ;;
    *) fail "$1" "harness error: unknown comparison '$3' (limit $4)"; return 1 ;;
  esac
  if ! is_number "$4"; then
    fail "$1" "harness error: the limit is not a number: '$4'"
    return 1
  fi
  if ! is_number "$2"; then
    fail "$1" "not a number: '$2' (expected $3 $4)"
  elif awk -v v="$2" -v l="$4" -v op="$3" 'BEGIN {
      v += 0; l += 0
      if (op == ">") exit !(v > l); if (op == "<") exit !(v < l)
      if (op == ">=") exit !(v >= l); if (op == "==") exit !(v == l); exit !(v <= l) }'; then
    pass "$1"
  else
    fail "$1" "got '$2', expected $3 $4"
  fi
}
# expect_like NAME ACTUAL GLOB
expect_like() {
  # shellcheck disable=SC2053
  if [[ "$2" == $3 ]]; then pass "$1"; else fail "$1" "got '$2', expected like '$3'"; fi
}
# check NAME COMMAND...: passes when the command succeeds. On failure the
# reason is WHY as the caller set it, a text expanded only then (so it shows
# the state at the end of a wait), followed by the reason the command itself
# gave in WHY (a plain text, e.g. the judge's "the grab failed"), else the
# command itself. Returns the command's verdict.
WHY=""
check() {
  local label_="$1" status why_="$WHY" reason_
  shift
  WHY=""
  if "$@"; then
    pass "$label_"
    status=0
  else
    reason_=""
    [ -z "$why_" ] || reason_="$(eval "printf '%s' \"$why_\"")"
    if [ -n "$WHY" ]; then reason_="${reason_:+$reason_: }$WHY"; fi
    fail "$label_" "${reason_:-false: $*}"
    status=1
  fi
  WHY=""
  return $status
}
# measure COMMAND...: a measurement. Prints the command's output when the
# command succeeded and printed one number; otherwise prints why not (which
# no expect_num accepts) and returns 1. Measuring pipelines fail as a whole
# (pipefail), so a tool that failed half-way cannot pass as 0.
measure() {
  local out rc=0
  out="$(set -o pipefail; "$@" 2>&1)" || rc=$?
  out="${out%$'\n'}"
  if [ "$rc" -eq 0 ] && is_number "$out"; then
    printf '%s\n' "$out"
    return 0
  fi
  printf 'not measured (%s: status %d: %s)\n' "$1" "$rc" "$(printf '%s' "$out" | head -c 160 | tr '\n' ' ')"
  return 1
}

# ---------------------------------------------------------------- waits
# now_ms: milliseconds on a monotonic-enough clock (bash's own).
now_ms() { local t="${EPOCHREALTIME/[.,]/}"; echo $((t / 1000)); }
# wait_until SECONDS COMMAND...: runs COMMAND every E2E_POLL seconds (0.1)
# until it succeeds, for at most SECONDS (which may have a fraction); false
# on timeout. The command is always tried once more at the deadline, so a
# slow poll cannot miss a state that came in time.
E2E_POLL=0.1
wait_until() {
  local deadline
  deadline=$(($(now_ms) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')))
  shift
  while ! "$@"; do
    if [ "$(now_ms)" -ge "$deadline" ]; then
      "$@"
      return
    fi
    sleep "$E2E_POLL"
  done
}

# ---------------------------------------------------------------- pictures
# The one judge of "the picture moves" and "the picture is still" for every
# suite. Each grab goes into a file emptied first, so a grab that failed can
# never leave an older picture to be compared; a grab that failed or wrote
# nothing fails the check at once, with the reason. A GRAB is a command
# given its arguments and then the file to write (PNM or PNG).

E2E_TOOLS="$VELORIN_ROOT/tests/e2e/tools"
# pictures_differ A B: 0 when the pictures differ in their pixels, 1 when
# equal, 2 (a message on stderr) when either is missing, empty or unreadable
# or their sizes differ.
pictures_differ() { "$E2E_TOOLS/pictures-differ" "$@"; }

# fresh_grab FILE GRAB [ARG...]: empties FILE, then GRAB ARG... FILE; fails
# with WHY set when the grab failed or FILE is empty afterwards.
fresh_grab() {
  local file="$1" rc=0
  shift
  : >"$file" || { WHY="cannot empty $file"; return 1; }
  "$@" "$file" || rc=$?
  if [ "$rc" -ne 0 ]; then
    WHY="the grab failed ($*: status $rc)"
    return 1
  fi
  if [ ! -s "$file" ]; then
    WHY="the grab wrote nothing ($*)"
    return 1
  fi
}

# Where the judge keeps its grabs: the suite's work_dir, else its own.
JUDGE_DIR=""
JUDGE_RUNS=0
judge_files() {
  if [ -z "$JUDGE_DIR" ]; then
    if [ -n "$E2E_WORK" ]; then
      JUDGE_DIR="$E2E_WORK/judge"
      mkdir -p "$JUDGE_DIR"
    else
      JUDGE_DIR="$(mktemp -d "${TMPDIR:-/tmp}/velorin-judge.XXXXXX")" || die "cannot make a folder for the judge"
      at_exit rm -rf "$JUDGE_DIR"
    fi
  fi
  JUDGE_RUNS=$((JUDGE_RUNS + 1))
  JUDGE_A="$JUDGE_DIR/$JUDGE_RUNS.a.pnm"
  JUDGE_B="$JUDGE_DIR/$JUDGE_RUNS.b.pnm"
}
# judge_compare A B: pictures_differ's verdict in JUDGE_DIFFER (0, 1, or 2
# with WHY set to its message).
judge_compare() {
  local err
  JUDGE_DIFFER=0
  err="$(pictures_differ "$1" "$2" 2>&1)" || JUDGE_DIFFER=$?
  [ "$JUDGE_DIFFER" -ne 2 ] || WHY="cannot compare the grabs: ${err:-pictures-differ failed}"
}
# judge_deadline SECONDS: the wall-clock end of a wait, in JUDGE_END (ms).
judge_deadline() { JUDGE_END=$(($(now_ms) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }'))); }

# pictures_move SECONDS GRAB [ARG...]: true when two fresh grabs, one after
# the other, differ before SECONDS pass; false with WHY set otherwise.
pictures_move() {
  local seconds="$1" grabs=1 last
  shift
  judge_files
  judge_deadline "$seconds"
  fresh_grab "$JUDGE_A" "$@" || return 1
  while :; do
    last=0
    [ "$(now_ms)" -lt "$JUDGE_END" ] || last=1
    fresh_grab "$JUDGE_B" "$@" || return 1
    grabs=$((grabs + 1))
    judge_compare "$JUDGE_A" "$JUDGE_B"
    case "$JUDGE_DIFFER" in
      0) return 0 ;;
      2) return 1 ;;
    esac
    if [ "$last" = 1 ]; then
      WHY="the picture did not change in $seconds s ($grabs fresh grabs, each equal to the one before)"
      return 1
    fi
    mv -f "$JUDGE_B" "$JUDGE_A"
    sleep "$E2E_POLL"
  done
}
# judge_moves NAME SECONDS GRAB [ARG...]: the check that the picture moves.
judge_moves() {
  local label_="$1"
  shift
  check "$label_" pictures_move "$@"
}

# frames_counted FRAMES: the number FRAMES (a command, evaluated) prints, in
# FRAMES_NOW; false with WHY set when it fails or prints anything else.
frames_counted() {
  local out rc=0
  out="$(eval "$1" 2>&1)" || rc=$?
  out="${out%$'\n'}"
  if [ "$rc" -ne 0 ] || ! [[ "$out" =~ ^[0-9]+$ ]]; then
    WHY="the frame counter ($1) gave no number: status $rc, '$(printf '%s' "$out" | head -c 80)'"
    return 1
  fi
  FRAMES_NOW="$out"
}
# frames_advance FRAMES N: waits (to JUDGE_END) until FRAMES counts N more
# than when called; false with WHY set when it does not, or gives no number.
frames_advance() {
  local from
  frames_counted "$1" || return 1
  from="$FRAMES_NOW"
  while :; do
    sleep "$E2E_POLL"
    frames_counted "$1" || return 1
    [ "$FRAMES_NOW" -lt $((from + $2)) ] || return 0
    if [ "$(now_ms)" -ge "$JUDGE_END" ]; then
      WHY="the frame counter did not advance by $2 (from $from to $FRAMES_NOW)"
      return 1
    fi
  done
}
# pictures_still SECONDS FRAMES GRAB [ARG...]: true when, once FRAMES has
# counted two frames (the picture had time to change after what was just
# done), a fresh grab equals one taken two frames later. With FRAMES "-"
# (nothing should draw at all), the two grabs are SECONDS apart. False with
# WHY set otherwise.
pictures_still() {
  local seconds="$1" frames="$2"
  shift 2
  judge_files
  judge_deadline "$seconds"
  if [ "$frames" = - ]; then
    fresh_grab "$JUDGE_A" "$@" || return 1
    sleep "$seconds"
  else
    frames_advance "$frames" 2 || return 1
    fresh_grab "$JUDGE_A" "$@" || return 1
    frames_advance "$frames" 2 || return 1
  fi
  fresh_grab "$JUDGE_B" "$@" || return 1
  judge_compare "$JUDGE_A" "$JUDGE_B"
  case "$JUDGE_DIFFER" in
    1) return 0 ;;
    0) WHY="the picture changed between two fresh grabs" ;;
  esac
  return 1
}
# judge_still NAME SECONDS FRAMES GRAB [ARG...]: the check that the picture
# is still.
judge_still() {
  local label_="$1"
  shift
  check "$label_" pictures_still "$@"
}

# ---------------------------------------------------------------- retries
# retried WHAT: counts one retry of WHAT (a host that printed nothing, a
# wineboot run once more); the summary says how many a run needed. Counted
# in a file: a retry in a command substitution counts too.
E2E_RETRIES="$(mktemp "${TMPDIR:-/tmp}/velorin-retries.XXXXXX")"
at_exit rm -f "$E2E_RETRIES"
retries() { wc -l <"$E2E_RETRIES"; }
retried() { echo "$*" >>"$E2E_RETRIES"; log "retry $(retries): $*"; }

# ---------------------------------------------------------------- the runner
# A suite writes its tests as test_NAME functions and runs them with
# run_tests NAME...; the names given on the suite's command line
# (select_tests "$@") choose some of them, and a name that no list holds is
# an error. After each test the suite's after_each hook, if it defines one,
# runs: it fails the test if the test left a saver behind, and removes it.
E2E_SELECTED=()
E2E_KNOWN=()
E2E_TEST=""
select_tests() { E2E_SELECTED=("$@"); }
# known_tests NAME...: every test the suite has, for checking the selection.
known_tests() {
  local t k
  E2E_KNOWN+=("$@")
  for t in "${E2E_SELECTED[@]}"; do
    for k in "${E2E_KNOWN[@]}"; do [ "$k" == "$t" ] && continue 2; done
    die "no test named '$t' (tests: ${E2E_KNOWN[*]})"
  done
}
selected() { [ ${#E2E_SELECTED[@]} -eq 0 ] || [[ " ${E2E_SELECTED[*]} " == *" $1 "* ]]; }
any_selected() {
  local t
  for t in "$@"; do selected "$t" && return 0; done
  return 1
}
# guarded LABEL COMMAND...: runs a test (or after_each) so that nothing in
# it can end the suite. Under set -e, errexit is off while it runs and a
# command that fails in it is noted instead; if the test reported no failure
# of its own, the first such command (or the test's non-zero status) fails
# it. Without set -e a test runs as written.
E2E_ERRORS=()
e2e_command_failed() {
  [ "${FUNCNAME[1]:-}" != guarded ] || return 0
  E2E_ERRORS+=("'$1' failed with status $2 (in ${FUNCNAME[1]:-the suite}, line $3)")
}
guarded() {
  local label_="$1" failed_before=$FAILED status=0 flags="$-"
  shift
  if [[ "$flags" != *e* ]]; then
    "$@"
    return
  fi
  E2E_ERRORS=()
  set +e -E
  trap 'e2e_command_failed "$BASH_COMMAND" "$?" "$LINENO"' ERR
  "$@"
  status=$?
  trap - ERR
  [[ "$flags" == *E* ]] || set +E
  set -e
  if [ "$FAILED" -eq "$failed_before" ] && { [ ${#E2E_ERRORS[@]} -gt 0 ] || [ "$status" -ne 0 ]; }; then
    fail "$label_" "${E2E_ERRORS[0]:-it ended with status $status}"
  fi
  return 0
}
run_tests() {
  local t started
  for t in "$@"; do
    selected "$t" || continue
    declare -F "test_$t" >/dev/null || die "no function test_$t"
    E2E_TEST="$t"
    started=$SECONDS
    guarded "$t" "test_$t"
    if declare -F after_each >/dev/null; then guarded "$t: after_each" after_each "$t"; fi
    log "${E2E_CONTEXT}$t: $((SECONDS - started)) s"
    E2E_TEST=""
  done
}

# start_saver NAME ARGS... || return: starts the suite's saver through its
# launch_saver hook, which returns non-zero with WHY set when no saver came
# up; then fails NAME with that reason and removes what was started
# (kill_saver hook).
start_saver() {
  local label_="$1"
  shift
  WHY=""
  launch_saver "$@" && return 0
  fail "$label_" "the saver did not start: ${WHY:-no reason given}"
  kill_saver
  return 1
}

# The results file is the suite's own: taken here, and kept from the
# suites it runs in turn (the packaging suite runs the Linux one and MATE's
# check, the kit runs suites it feeds broken input), whose counts are its
# checks' business, not the test command's.
E2E_RESULTS="${VELORIN_RESULTS:-}"
unset VELORIN_RESULTS

# The suite's last lines; its status is the suite's. A suite that ran no
# check at all has judged nothing and fails. When the test command gives a
# file in VELORIN_RESULTS, the counts and the skips with their reasons go
# there too, for its closing line:
#   counts PASSED FAILED SKIPPED
#   SKIPPED - NAME: REASON
summary() {
  local s
  log "retries this run: $(retries)"
  if [ $((PASSED + FAILED + SKIPPED)) -eq 0 ]; then
    fail "the suite ran checks" "none ran"
  fi
  printf '%d passed, %d failed, %d skipped\n' "$PASSED" "$FAILED" "$SKIPPED"
  local results="${E2E_RESULTS:-${VELORIN_RESULTS:-}}"
  if [ -n "$results" ]; then
    {
      printf 'counts %d %d %d\n' "$PASSED" "$FAILED" "$SKIPPED"
      for s in "${E2E_SKIPS[@]}"; do printf 'SKIPPED - %s\n' "$s"; done
    } >>"$results"
  fi
  [ "$FAILED" -eq 0 ]
}

# ---------------------------------------------------------------- Wine
# stop_wine: ends the server of the current WINEPREFIX and all in it.
stop_wine() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w >/dev/null 2>&1 || true
}

# ---------------------------------------------------------------- monitors
# The layouts of several monitors both desktop suites run in, one a line:
# name, the screen (the layout's bounding box, from root 0,0), and each
# monitor as NAME:WxH+X+Y in root coordinates, a '*' before the primary's.
E2E_LAYOUTS="
two_side_by_side              2048x768  *P:1024x768+0+0 R:1024x768+1024+0
left_of_and_above_the_primary 2304x1368 *P:1280x720+1024+600 L:1024x768+0+600 T:800x600+1024+0
sizes_that_differ             2240x900  S:1600x900+0+0 *P:640x480+1600+420
"

# ---------------------------------------------------------------- Xvfb
# start_xvfb WxH [XVFB-OPTION...]: a private X server with one screen of
# that size (24-bit), its display in DISPLAY and its size in SCREEN_W and
# SCREEN_H; stopped at exit if still running. Needs work_dir first.
XVFB_PID=""
SCREEN_W=""
SCREEN_H=""
start_xvfb() {
  local size="$1" fd_file="$E2E_WORK/display.$1" i
  shift
  [ -n "$E2E_WORK" ] || die "start_xvfb needs a work_dir"
  : >"$fd_file"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$fd_file" 2>>"$E2E_WORK/xvfb.log" &
  XVFB_PID=$!
  # -displayfd: the number is written once the server takes connections.
  for i in $(seq 150); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  [ -s "$fd_file" ] || die "Xvfb did not start: $(tail -n 5 "$E2E_WORK/xvfb.log")"
  export DISPLAY=":$(head -n1 "$fd_file")"
  SCREEN_W="${size%x*}"
  SCREEN_H="${size#*x}"
}
# set_monitors [--delete NAME]... MONITOR...: RandR monitors on the running
# X server, each NAME:WxH+X+Y in root coordinates, a '*' before the name
# marking the primary; the named monitors deleted first. One xrandr command
# does it all, so that a saver reading the monitors meanwhile sees a layout
# half made for as short a time as can be. Xvfb derives its Xinerama heads
# from them (start it with -noreset, or they vanish when the last client
# leaves); their bounding box should start at (0,0). Sets MONITORS to
# "W H X Y" per monitor, the primary first. Fails when xrandr fails or the
# server does not list a monitor afterwards.
MONITORS=()
set_monitors() {
  local monitor name w h x y output=screen primary=() others=() args=()
  while [ "${1:-}" = --delete ]; do
    args+=(--delmonitor "$2")
    shift 2
  done
  for monitor in "$@"; do
    name="${monitor%%:*}"
    IFS='x+' read -r w h x y <<<"${monitor#*:}"
    # The first monitor takes the screen's one output, the others none.
    args+=(--setmonitor "$name" "$w/$((w / 4))x$h/$((h / 4))+$x+$y" "$output")
    output=none
    if [ "${name:0:1}" = '*' ]; then primary+=("$w $h $x $y"); else others+=("$w $h $x $y"); fi
  done
  xrandr "${args[@]}" >/dev/null || return 1
  monitors_listed "$@" || return 1
  MONITORS=("${primary[@]}" "${others[@]}")
}
# monitors_listed MONITOR...: the X server lists a RandR monitor of each
# one's name (NAME, or NAME:GEOMETRY as set_monitors takes them; a '*'
# before it is ignored).
monitors_listed() {
  local names=() m
  for m in "$@"; do m="${m%%:*}"; names+=("${m#\*}"); done
  xrandr --listmonitors 2>/dev/null | awk -v want="${names[*]}" '
    NR > 1 { sub(/^[+*]+/, "", $2); listed[$2] = 1 }
    END { n = split(want, w, " "); for (i = 1; i <= n; i++) if (!(w[i] in listed)) exit 1 }'
}
stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
# Registered first, so it runs last: a suite's own clean-up (Wine, the
# programs it started) still has its display.
at_exit stop_xvfb
