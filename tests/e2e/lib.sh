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
skip() { SKIPPED=$((SKIPPED + 1)); printf '%s%s%s: %s\n' "$E2E_SKIPPED" "$E2E_CONTEXT" "$1" "$2"; }
# expect_eq NAME ACTUAL EXPECTED
expect_eq() { if [ "$2" == "$3" ]; then pass "$1"; else fail "$1" "got '$2', expected '$3'"; fi; }
# expect_num NAME VALUE OP LIMIT: a comparison of decimal numbers (OP: > < >= <=)
expect_num() {
  if awk -v v="$2" -v l="$4" -v op="$3" 'BEGIN {
      if (v == "") exit 1
      if (op == ">") exit !(v > l); if (op == "<") exit !(v < l)
      if (op == ">=") exit !(v >= l); exit !(v <= l) }'; then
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
# The suite's last line; its status is the suite's.
summary() {
  printf '%d passed, %d failed, %d skipped\n' "$PASSED" "$FAILED" "$SKIPPED"
  [ "$FAILED" -eq 0 ]
}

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
# set_monitors MONITOR...: RandR monitors on the running X server, each
# NAME:WxH+X+Y in root coordinates, a '*' before the name marking the
# primary. Xvfb derives its Xinerama heads from them (start it with -noreset,
# or they vanish when the last client leaves); their bounding box should
# start at (0,0). Sets MONITORS to "W H X Y" per monitor, the primary first.
MONITORS=()
set_monitors() {
  local monitor name w h x y output=screen primary=() others=()
  for monitor in "$@"; do
    name="${monitor%%:*}"
    IFS='x+' read -r w h x y <<<"${monitor#*:}"
    # The first monitor takes the screen's one output, the others none.
    xrandr --setmonitor "$name" "$w/$((w / 4))x$h/$((h / 4))+$x+$y" "$output" >/dev/null || return 1
    output=none
    if [ "${name:0:1}" = '*' ]; then primary+=("$w $h $x $y"); else others+=("$w $h $x $y"); fi
  done
  MONITORS=("${primary[@]}" "${others[@]}")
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
