# The x11 suite: a window nobody can see draws nothing.
# Sourced by tests/e2e/x11/run, after helpers.sh.
# shellcheck shell=bash disable=SC2034

# ---------------------------------------------------- nothing visible
# A window nobody can see draws nothing: covered by another window or
# unmapped, velorin's CPU time over a few seconds is at most 1 % of what it
# is while drawing, measured the same way over the same length of time. The
# CPU time is every thread's run time from /proc/PID/task/*/schedstat, in
# nanoseconds: /proc/PID/stat counts 10 ms ticks, and over a few seconds a
# single stray tick would be most of that 1 %. A loop that still drew, or
# woke every 30 ms with nothing to draw, shows far above it.
HIDDEN_SECONDS=5
HIDDEN_BOUND=0.01
cpu_ns() {  # run time of all the process's threads, in nanoseconds
  running "$1" || { echo "process $1 has ended"; return 1; }
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { if (NR == 0) exit 1; printf "%.0f\n", s }'
}
# cpu_share_over SECONDS: the saver's CPU seconds per wall second over the
# next SECONDS; a reason instead when it could not be measured.
cpu_share_over() {
  local c0 c1 t0 t1
  c0="$(measure cpu_ns "$SAVER")" || { echo "$c0"; return 1; }
  t0="$(now_ms)"
  sleep "$1"
  c1="$(measure cpu_ns "$SAVER")" || { echo "$c1"; return 1; }
  t1="$(now_ms)"
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" 'BEGIN {
    if (t1 <= t0) { print "no time passed"; exit 1 }
    printf "%.5f\n", (c1 - c0) / 1e6 / (t1 - t0) }'
}
# ratio A B: A / B, for B above 0.
ratio() {
  is_number "$1" && is_number "$2" || { echo "no ratio of [$1] and [$2]"; return 1; }
  awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) { print "nothing drawn to compare with"; exit 1 }
    printf "%.5f\n", a / b }'
}
# drawing_share NAME WIN RECT: the picture in RECT of WIN is seen to move (so
# frames are drawn), then DRAWING gets the saver's CPU share; false when it
# does not move (NAME fails).
DRAWING=""
drawing_share() {
  local label="$1" win="$2" rect="$3"
  DRAWING=""
  check "$label" picture_moves 10 "$win" "$rect" || return 1
  DRAWING="$(measure cpu_share_over "$HIDDEN_SECONDS")"
}
# check_quiet NAME: the saver's CPU share over HIDDEN_SECONDS, once it had a
# moment to see its window hidden, is at most HIDDEN_BOUND of DRAWING. The
# figures go to the log.
check_quiet() {
  local label="$1" hidden
  sleep 1  # the notice reaches it; a frame already begun ends
  hidden="$(measure cpu_share_over "$HIDDEN_SECONDS")"
  log "$label: CPU share drawing $DRAWING, hidden $hidden"
  expect_num "$label (CPU $hidden of a core, drawing $DRAWING)" \
    "$(measure ratio "$hidden" "$DRAWING")" "<=" "$HIDDEN_BOUND"
}

# velorin's own window (1280x720 at the corner of the 1024x768 screen),
# covered by a window over the whole screen, then uncovered.
test_own_window_covered() {
  local area="0,0,$SCREEN_W,720"
  start_saver "own window covered: starts" || return
  drawing_share "own window covered: it draws before" root "$area" || { kill_saver; return; }
  helper_window "$SCREEN_W" "$SCREEN_H" cover 0 0 0x404040 ||
    { fail "own window covered: cover window" "it did not appear"; kill_saver; return; }
  check_quiet "own window covered: fully covered, it draws nothing"
  stop_pid "$HELPER_PID"
  check "own window covered: uncovered, the picture moves again" picture_moves 10 root "$area"
  "$XPROBE" close "$SAVER_WIN"
  check_ends "own window covered: closing the window still ends it"
}

# --window-id into a helper window that is unmapped, mapped again, then
# covered by another window, then uncovered.
test_window_id_unmapped_or_covered() {
  local w target
  helper_window 800 600 target 0 0 || { fail "window-id hidden: helper window" "it did not appear"; return; }
  w="$HELPER_WIN"
  target="$HELPER_PID"
  start_saver "window-id hidden: starts" --ready 'covered "$w"' -- --window-id "$w" || return
  drawing_share "window-id hidden: it draws before" "$w" whole || { kill_saver; return; }
  xdotool windowunmap --sync "$w"
  check_quiet "window-id hidden: unmapped, it draws nothing"
  xdotool windowmap --sync "$w"
  check "window-id hidden: mapped again, the picture moves again" picture_moves 10 "$w" whole
  helper_window 1024 768 cover 0 0 0x404040 ||
    { fail "window-id hidden: cover window" "it did not appear"; kill_saver; return; }
  check_quiet "window-id hidden: covered, it draws nothing"
  stop_pid "$HELPER_PID"
  check "window-id hidden: uncovered, the picture moves again" picture_moves 10 "$w" whole
  xdotool windowunmap --sync "$w"
  sleep 0.5
  kill -USR1 "$target"  # the helper destroys its window and stays connected
  check_ends "window-id hidden: its window destroyed while unmapped, it ends with status 0"
}

# --fullscreen: a window over part of the screen does not stop it (only a
# window fully covered counts); covered whole, it draws nothing, and input
# still ends it.
#   input   what is sent while covered
COVERED_INPUTS="
key     xdotool key a
jump    xdotool mousemove 700 300
"
test_fullscreen_covered() {
  local name cmd
  start_fullscreen "fullscreen covered: starts" || return
  drawing_share "fullscreen covered: it draws before" root whole || { kill_saver; return; }
  helper_window 300 200 part 0 0 0x404040 ||
    { fail "fullscreen covered: partial cover" "it did not appear"; kill_saver; return; }
  check "fullscreen covered: partly covered, the rest of the picture moves" \
    picture_moves 10 root "400,300,600,400"
  helper_window "$SCREEN_W" "$SCREEN_H" cover 0 0 0x404040 ||
    { fail "fullscreen covered: cover window" "it did not appear"; kill_saver; return; }
  check_quiet "fullscreen covered: fully covered, it draws nothing"
  stop_pid "$HELPER_PID"
  check "fullscreen covered: uncovered, the picture moves again" picture_moves 10 root "400,300,600,400"
  kill_saver
  while read -r name cmd; do
    [ -n "$name" ] || continue
    start_fullscreen "fullscreen covered, $name: starts" || continue
    helper_window "$SCREEN_W" "$SCREEN_H" cover 0 0 0x404040 ||
      { fail "fullscreen covered, $name: cover window" "it did not appear"; kill_saver; continue; }
    sleep 1  # covered for a moment: the saver has stopped drawing
    $cmd
    check_ends "fullscreen covered: a $name while covered ends it"
    stop_pid "$HELPER_PID"
  done <<<"$COVERED_INPUTS"
}

