# The x11 suite's helpers: processes, pictures, starting and ending savers,
# and what is checked after each test. Sourced by tests/e2e/x11/run before
# the tests.
# shellcheck shell=bash disable=SC2034

# Ends a process and everything it started, by pid.
kill_tree() {
  local pid="$1" child
  for child in $(pgrep -P "$pid" 2>/dev/null); do kill_tree "$child"; done
  kill -TERM "$pid" 2>/dev/null
}

cleanup() {
  local pid
  for pid in "${STARTED[@]}"; do kill_tree "$pid"; done
  sleep 0.2
  for pid in "${STARTED[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  remove_user
}
# remove_user: the user this run created for the XScreenSaver daemon, if any.
remove_user() {
  [ "$CREATED_USER" = 1 ] || return 0
  userdel "$E2E_USER" 2>"$TMP/userdel.log" && CREATED_USER=0
}
at_exit cleanup

# True while the process runs (an exited, unreaped child does not count).
running() {
  [ -e "/proc/$1" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null
}

# Waits at most SECONDS for PID to end; EXIT_STATUS gets its status (a
# child's), "ended" (another's) or "still running".
EXIT_STATUS=""
ends_within() {
  local pid="$1" seconds="$2"
  if wait_until "$seconds" eval "! running $pid"; then
    EXIT_STATUS=ended
    wait "$pid" 2>/dev/null
    local status=$?
    # wait answers 127 for a process that is not this shell's child.
    [ "$status" -eq 127 ] || EXIT_STATUS=$status
    return 0
  fi
  EXIT_STATUS="still running"
  return 1
}

# Ends a process, however stubborn.
stop_pid() {
  kill_tree "$1" 2>/dev/null
  ends_within "$1" 5 || { kill -KILL "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
}

# ---------------------------------------------------------------- the helper
log "x11: building the test helper"
g++ -O1 -o "$TMP/xprobe" "$VELORIN_ROOT/tests/e2e/x11/xprobe.cpp" -lX11 || die "cannot build xprobe"
XPROBE="$TMP/xprobe"

# Window stats "w h distinct black" of a window or "root" (optionally a rectangle).
stats() { "$XPROBE" stats "$@" 2>/dev/null; }

# The picture is drawn over the whole area: no pure black pixel (the scene's
# emission keeps every lit triangle above black) and many colours.
covered() {
  local s
  s="$(stats "$@")" || return 1
  set -- $s
  [ "$4" -eq 0 ] && [ "$3" -ge 200 ]
}

# The area is pure black: one colour, every pixel black.
black() {
  local s
  s="$(stats "$@")" || return 1
  set -- $s
  [ "$3" -eq 1 ] && [ "$4" -eq $(($1 * $2)) ]
}

# x11_grab WIN RECT FILE: one grab of a rectangle of WIN (X,Y,W,H, or
# "whole") as a PPM, for the kit's picture judge.
x11_grab() { "$XPROBE" grab "$@" 2>/dev/null; }
# picture_moves SECONDS WIN [RECT...]: each rectangle of WIN (X,Y,W,H, or
# "whole") moves, as the kit's judge sees it: two fresh grabs, one after the
# other, differ before SECONDS pass. WHY says which did not, and why.
picture_moves() {
  local seconds="$1" win="$2" rect
  shift 2
  [ $# -gt 0 ] || set -- whole
  for rect in "$@"; do
    pictures_move "$seconds" x11_grab "$win" "$rect" || { WHY="$rect of $win: $WHY"; return 1; }
  done
}
# only_first_moves SECONDS WIN RECT RECT...: the first rectangle moves twice,
# as picture_moves sees it, while fresh grabs of the others taken before and
# after are equal: the first one's frames are their frame counter.
only_first_moves() {
  local seconds="$1" win="$2" first="$3" rect k=0
  shift 3
  for rect in "$@"; do
    k=$((k + 1))
    fresh_grab "$TMP/still-$k.a.ppm" x11_grab "$win" "$rect" || return 1
  done
  picture_moves "$seconds" "$win" "$first" && picture_moves "$seconds" "$win" "$first" || return 1
  k=0
  for rect in "$@"; do
    k=$((k + 1))
    fresh_grab "$TMP/still-$k.b.ppm" x11_grab "$win" "$rect" || return 1
    judge_compare "$TMP/still-$k.a.ppm" "$TMP/still-$k.b.ppm"
    case "$JUDGE_DIFFER" in
      1) ;;
      0) WHY="$rect of $win changed while $first moved"; return 1 ;;
      *) return 1 ;;
    esac
  done
}

# helper_window W H NAME [X Y [PIXEL [TITLE]]]: a window of the helper's,
# black unless PIXEL (0xRRGGBB) says otherwise; its id in $TMP/NAME.id and in
# HELPER_WIN, its process in HELPER_PID (removed after the test).
HELPER_PID=""
HELPER_WIN=""
helper_window() {
  local w="$1" h="$2" name="$3"
  # The background job truncates the file only when it starts: a previous
  # window's id left there would pass the wait below.
  rm -f "$TMP/$name.id"
  "$XPROBE" window "$w" "$h" "${@:4}" >"$TMP/$name.id" 2>>"$TMP/helpers.log" &
  HELPER_PID=$!
  STARTED+=("$HELPER_PID")
  HELPERS+=("$HELPER_PID")
  wait_until 5 grep -q '^0x' "$TMP/$name.id" || return 1
  HELPER_WIN="$(cat "$TMP/$name.id")"
}

window_size() {  # "WxH" of a window
  xwininfo -id "$1" 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'
}

# "WxH+X+Y" of each window named Velorin on the X server, sorted; fails when
# the server cannot be asked (which is not "none").
velorin_windows() {
  xwininfo -root -tree 2>/dev/null | awk '/"Velorin"/ {
    for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-][0-9]+[+-][0-9]+$/) { print $i; break } }' |
    sort | tr '\n' ' '
}
no_velorin_window() {
  local w
  w="$(velorin_windows)" || return 1
  [ -z "${w// /}" ]
}

# ------------------------------------------------------------ starting savers
# The kit's launch_saver hook: launch_saver [OPTION...] [--] ARGS... starts
# velorin ARGS with its output in SAVER_LOG, its pid in SAVER, and waits until
# it is ready. Options:
#   --ready CMD     what shows it started (evaluated; default: a visible
#                   window of its own, then in SAVER_WIN)
#   --within S      how long it may take (default 15 s)
#   --env VAR=VAL   in its environment; --unset VAR: not in it
SAVER=""
SAVER_LOG=""
SAVER_WIN=""
SAVER_RUNS=0
saver_window() {
  SAVER_WIN="$(xdotool search --onlyvisible --pid "$SAVER" 2>/dev/null | head -n1)" && [ -n "$SAVER_WIN" ]
}
launch_saver() {
  local ready=saver_window within=15 envs=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --ready) ready="$2"; shift 2 ;;
      --within) within="$2"; shift 2 ;;
      --env) envs+=("$2"); shift 2 ;;
      --unset) envs+=(-u "$2"); shift 2 ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  SAVER_RUNS=$((SAVER_RUNS + 1))
  SAVER_LOG="$TMP/saver.$SAVER_RUNS.log"
  SAVER_WIN=""
  env "${envs[@]}" "$VELORIN" "$@" >"$SAVER_LOG" 2>&1 &
  SAVER=$!
  STARTED+=("$SAVER")
  SAVERS+=("$SAVER")
  # An early end is reported at once, not after the whole wait.
  if wait_until "$within" eval "! running $SAVER || { $ready; }" && running "$SAVER"; then
    return 0
  fi
  if running "$SAVER"; then
    WHY="not ready after $within s ($ready); log: $(head -c 300 "$SAVER_LOG")"
  else
    ends_within "$SAVER" 0
    WHY="it ended with status $EXIT_STATUS; log: $(head -c 300 "$SAVER_LOG")"
  fi
  return 1
}
# The kit's kill_saver hook: ends this test's savers.
kill_saver() {
  local pid
  for pid in "${SAVERS[@]}"; do stop_pid "$pid"; done
}

# saver_ended WINDOW_SECONDS: after an input that should end the saver, its
# windows go within WINDOW_SECONDS (tight: that is what the user sees) and
# the process ends within 10 s (freeing a large grid can take a moment on a
# loaded machine), with status 0. ENDED_WHY says what went wrong.
ENDED_WHY=""
saver_ended() {
  ENDED_WHY=""
  if ! wait_until "$1" no_velorin_window; then
    ENDED_WHY="its windows were still there after $1 s: [$(velorin_windows)]"
    return 1
  fi
  if ! ends_within "$SAVER" 10; then
    ENDED_WHY="the process still ran after 10 s, with no window of its own left"
    return 1
  fi
  [ "$EXIT_STATUS" = 0 ] || ENDED_WHY="status $EXIT_STATUS: $(tail -n 3 "$SAVER_LOG" | tr '\n' ' ')"
  [ "$EXIT_STATUS" = 0 ]
}
# check_ends NAME [WINDOW_SECONDS]: the check that the saver just ended (see
# saver_ended; its windows within 2 s unless said otherwise). A saver that
# did not end is removed.
check_ends() {
  WHY='$ENDED_WHY'
  check "$1" saver_ended "${2:-2}" || kill_saver
}

# check_stays NAME RECT...: an input just sent must not end the saver. After
# a quiet period it still draws into the rectangles of the root, so frames
# came after the input and the input was handled, and it still runs after
# those frames.
QUIET=1.5
check_stays() {
  local label="$1"
  shift
  sleep "$QUIET"
  check "$label" runs_and_draws "$@"
}
saver_gone_why() {
  ends_within "$SAVER" 0
  WHY="it ended (status $EXIT_STATUS): $(tail -n 2 "$SAVER_LOG" | tr '\n' ' ')"
}
runs_and_draws() {
  running "$SAVER" || { saver_gone_why; return 1; }
  picture_moves 10 root "$@" || { WHY="it runs but does not draw any more: $WHY"; return 1; }
  running "$SAVER" || { saver_gone_why; return 1; }
}

# ---------------------------------------------------------- after each test
# Velorin processes of this run: those it started, and any velorin on its X
# server (the daemon's hack, a relaunched one nobody tracked).
left_behind_pids() {
  local pid ppid
  for pid in $(pgrep -x velorin 2>/dev/null); do
    running "$pid" || continue
    ppid="$(awk '{print $4}' "/proc/$pid/stat" 2>/dev/null)"
    if [[ " ${STARTED[*]} " == *" $pid "* ]] || [ "$ppid" = "$$" ] ||
      { [ -n "${DISPLAY:-}" ] && tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "DISPLAY=$DISPLAY"; }; then
      echo "$pid"
    fi
  done
}
# What of a saver is left: its processes and the windows named Velorin.
left_behind() {
  local pids windows=""
  pids="$(left_behind_pids | tr '\n' ' ')"
  if [ -n "${DISPLAY:-}" ] && xwininfo -root >/dev/null 2>&1; then
    windows="$(xwininfo -root -tree 2>/dev/null | grep '"Velorin"' | sed 's/^ *//' | tr '\n' ';')"
  fi
  [ -n "${pids// /}$windows" ] || return 0
  printf 'processes: [%s]; windows: [%s]' "${pids% }" "$windows"
}
remove_left_behind() {
  local pid win
  for pid in $(left_behind_pids); do stop_pid "$pid"; done
  # A window whose process is gone cannot stay; one of another client goes
  # with that client.
  if [ -n "${DISPLAY:-}" ]; then
    for win in $(xwininfo -root -tree 2>/dev/null | awk '/"Velorin"/ {print $1}'); do
      xdotool windowkill "$win" 2>/dev/null
    done
  fi
}
# The kit's after_each hook.
after_each() {
  local found pid
  found="$(left_behind)"
  if [ -n "$found" ]; then
    fail "$1: no saver left behind" "$found"
    remove_left_behind
  fi
  for pid in "${HELPERS[@]}"; do stop_pid "$pid"; done
  for pid in "${SAVERS[@]}"; do wait "$pid" 2>/dev/null; done
  HELPERS=()
  SAVERS=()
  SAVER=""
}

