# The x11 suite on one screen: the harness itself, a window of its own,
# --window-id, pacing, --root, --fullscreen and the mouse.
# Sourced by tests/e2e/x11/run, after helpers.sh.
# shellcheck shell=bash disable=SC2034

# ------------------------------------------------------------ the harness
# The suite's own checks are shown to fail where they should: a picture
# that never changes is not taken for a moving one (and a real saver's is),
# and a saver nobody tracked, or a window named Velorin, is found after a
# test and removed.
test_harness_tells_still_from_moving_and_finds_strays() {
  local still stray found
  # A still picture, in a stand-in window named like the saver's.
  helper_window 200 150 still 0 0 0x808080 Velorin || { fail "harness: helper window" "it did not appear"; return; }
  still="$HELPER_WIN"
  check "harness: a window that never changes is not reported as moving" \
    eval '! picture_moves 2 "$still" && [[ "$WHY" == *"did not change"* ]]'
  check "harness: a window that cannot be grabbed is not reported as moving" \
    eval '! picture_moves 2 0x1fffff0 && [[ "$WHY" == *"the grab failed"* ]]'

  # A velorin started behind the runner's back, drawing into a helper
  # window.
  helper_window 200 150 drawn 300 0 || { fail "harness: helper window" "it did not appear"; return; }
  "$VELORIN" --window-id "$HELPER_WIN" >/dev/null 2>&1 &
  stray=$!
  WHY='stats $(stats "$HELPER_WIN")'
  check "harness: the untracked saver draws" wait_until 15 covered "$HELPER_WIN"
  check "harness: a saver's window is reported as moving" picture_moves 10 "$HELPER_WIN"
  found="$(left_behind)"
  WHY='found [$found], expected pid $stray and window $still'
  check "harness: an untracked saver and a window named Velorin are found" \
    eval '[[ "$found" == *"$stray"* ]] && [[ "$found" == *"$(printf "0x%x" "$still")"* ]]'
  remove_left_behind
  WHY='still there: [$(left_behind)]'
  check "harness: they are removed" eval '! running "$stray" && [ -z "$(left_behind)" ]'
  wait "$stray" 2>/dev/null
}

# ------------------------------------------------------------ its own window
test_own_window() {
  local title
  start_saver "own window: opens" -- --fps || return
  WHY='size $(window_size "$SAVER_WIN")'
  check "own window: opens at 1280x720" test "$(window_size "$SAVER_WIN")" = 1280x720
  title="$(xdotool getwindowname "$SAVER_WIN" 2>/dev/null)"
  WHY='title [$title]'
  check "own window: titled Velorin" test "$title" = Velorin
  # The window is wider than the screen; read the part that shows.
  WHY='stats $(stats root 0 0 $SCREEN_W 720)'
  check "own window: the picture fills the window" wait_until 15 covered root 0 0 "$SCREEN_W" 720
  xdotool windowsize "$SAVER_WIN" 400 300
  WHY='stats $(stats "$SAVER_WIN")'
  check "own window: the picture follows a resize to 400x300" \
    wait_until 10 eval 'covered "$SAVER_WIN" && [ "$(stats "$SAVER_WIN" | cut -d" " -f1-2)" = "400 300" ]'
  # 300 / (23 - 18) = 60 rows; 60 * 400 / 300 = 80 columns.
  WHY='log: $(tail -n 2 "$SAVER_LOG")'
  check "own window: the grid and view follow the resize (grid 60x80 at detail 18)" \
    wait_until 5 grep -q 'grid 60x80, view 400x300' "$SAVER_LOG"
  "$XPROBE" close "$SAVER_WIN"
  check_ends "own window: closing the window ends it with status 0"
}

test_signals_end_cleanly() {
  local sig
  for sig in TERM INT; do
    start_saver "own window: SIG$sig ends it cleanly" || continue
    kill -s "$sig" "$SAVER"
    check_ends "own window: SIG$sig ends it cleanly (status 0)"
  done
}

# ------------------------------------------------------------ --window-id
test_window_id_draws_and_follows() {
  local w helper
  helper_window 320 240 foreign || { fail "window-id: helper window" "it did not appear"; return; }
  w="$HELPER_WIN"
  helper="$HELPER_PID"
  WHY='stats $(stats "$w")'
  check "window-id: the test window starts black" black "$w"

  start_saver "window-id: the picture is drawn over the whole window, not uniform" \
    --ready 'covered "$w"' -- --window-id "$w" --speed 100 --fps || return
  pass "window-id: the picture is drawn over the whole window, not uniform"
  check "window-id: the picture keeps changing" picture_moves 10 "$w"

  xdotool windowsize "$w" 480 360
  WHY='stats $(stats "$w")'
  check "window-id: after a resize to 480x360 the picture covers the new size" \
    wait_until 10 eval 'covered "$w" && [ "$(stats "$w" | cut -d" " -f1-2)" = "480 360" ]'
  # 360 / (23 - 18) = 72 rows; 72 * 480 / 360 = 96 columns.
  WHY='log: $(tail -n 2 "$SAVER_LOG")'
  check "window-id: the grid follows the resize (grid 72x96 at detail 18)" \
    wait_until 5 grep -q 'grid 72x96, view 480x360' "$SAVER_LOG"

  kill -USR1 "$helper"  # the helper destroys its window and stays connected
  check_ends "window-id: destroying the window ends it with status 0"
}

test_window_id_that_does_not_exist() {
  "$VELORIN" --window-id 0x1fffff0 >/dev/null 2>"$TMP/cli.err"
  CLI_STATUS=$?
  WHY='status $CLI_STATUS: $(cat "$TMP/cli.err")'
  check "window-id: a window that does not exist gives status 1 and a message" \
    eval '[ "$CLI_STATUS" -eq 1 ] && grep -q "no window 0x1fffff0" "$TMP/cli.err"'
}

# ------------------------------------------------------------ pacing
fps_reports() { grep -c 'fps' "$SAVER_LOG"; }
cpu_ticks() {  # user + system clock ticks of a running process
  running "$1" || { echo "process $1 has ended"; return 1; }
  awk '{print $14 + $15}' "/proc/$1/stat"
}
uptime_s() { cut -d' ' -f1 /proc/uptime; }
# share C0 C1 U0 U1: CPU seconds per wall second between two readings.
share() {
  awk -v c0="$1" -v c1="$2" -v u0="$3" -v u1="$4" -v t="$(getconf CLK_TCK)" 'BEGIN {
    w = u1 - u0; if (w <= 0) { print "no time passed"; exit 1 }
    printf "%.3f\n", (c1 - c0) / t / w }'
}
# Every value is a frame rate above 0 and at most LIMIT; there is at least one.
rates_within() {
  local limit="$1" v n=0
  shift
  for v in "$@"; do
    is_number "$v" || return 1
    awk -v v="$v" -v l="$limit" 'BEGIN { exit !(v > 0 && v <= l) }' || return 1
    n=$((n + 1))
  done
  [ "$n" -gt 0 ]
}

# On a tiny grid a frame costs almost nothing, so a loop that spun instead of
# sleeping would show as CPU time close to the wall time, and a loop that
# made up missed ticks as more than 33 frames a second.
test_pacing() {
  local t c0 c1 up0 up1 cpu_share fps_values
  helper_window 64 48 tiny || { fail "pacing: helper window" "it did not appear"; return; }
  t="$HELPER_WIN"
  start_saver "pacing: starts" --ready '[ "$(fps_reports)" -ge 1 ]' -- --window-id "$((t))" --detail 1 --fps || return
  c0="$(measure cpu_ticks "$SAVER")"
  up0="$(measure uptime_s)"
  WHY='$(fps_reports) report(s): $(tail -n 2 "$SAVER_LOG")'
  check "pacing: --fps reports keep coming" wait_until 10 eval '[ "$(fps_reports)" -ge 4 ]'
  c1="$(measure cpu_ticks "$SAVER")"
  up1="$(measure uptime_s)"
  kill_saver
  if is_number "$c0" && is_number "$c1" && is_number "$up0" && is_number "$up1"; then
    cpu_share="$(measure share "$c0" "$c1" "$up0" "$up1")"
  else
    cpu_share="not measured: CPU ticks [$c0] [$c1], uptime [$up0] [$up1]"
  fi
  expect_num "pacing: it sleeps between frames (CPU share below 0.5 on a tiny grid)" "$cpu_share" "<" 0.5
  # The first second is left out: a slow first frame (the GL driver starting)
  # is followed at once by the one pending tick, as a late tick should be.
  # Each report spans whole frames between two frame ends, so a late wake-up
  # at either end can show up to one frame more than 33.3; a loop that drew
  # without waiting for its tick would show hundreds.
  fps_values="$(grep -Eo '[^ ]+ fps' "$SAVER_LOG" | tail -n +2 | cut -d' ' -f1 | tr '\n' ' ')"
  WHY='fps: [$fps_values]'
  # shellcheck disable=SC2086
  check "pacing: at most one frame per 30 ms tick (35 fps or less once running)" rates_within 35 $fps_values
}

# ------------------------------------------------------------ --root
test_root_into_xscreensaver_window() {
  local s
  helper_window 200 150 saverwin || { fail "root: helper window" "it did not appear"; return; }
  s="$HELPER_WIN"
  # XScreenSaver writes the id in hex (the daemon test); decimal works too.
  start_saver "root: draws into the window that XSCREENSAVER_WINDOW names (decimal)" \
    --ready 'covered "$s"' --env "XSCREENSAVER_WINDOW=$((s))" -- --root || return
  pass "root: draws into the window that XSCREENSAVER_WINDOW names (decimal)"
  kill_saver
}

test_root_on_the_root_window() {
  start_saver "root: without XSCREENSAVER_WINDOW it draws on the root window" \
    --ready 'covered root' --unset XSCREENSAVER_WINDOW -- --root || return
  pass "root: without XSCREENSAVER_WINDOW it draws on the root window"
  check "root: the picture on the root window moves" picture_moves 10 root
  kill_saver
  # What was drawn on the root stays there; later tests need it black.
  "$XPROBE" clear root
  WHY='stats $(stats root)'
  check "root: the root window is black again for the next tests" black root
}

test_root_with_a_bad_window_id() {
  XSCREENSAVER_WINDOW=nonsense "$VELORIN" --root >/dev/null 2>"$TMP/cli.err"
  CLI_STATUS=$?
  WHY='status $CLI_STATUS: $(cat "$TMP/cli.err")'
  check "root: an XSCREENSAVER_WINDOW that is not an id gives status 1 and a message" \
    eval '[ "$CLI_STATUS" -eq 1 ] && grep -q "XSCREENSAVER_WINDOW" "$TMP/cli.err"'
}

# ------------------------------------------------------------ --fullscreen
START_X=400
START_Y=300
# start_fullscreen NAME: velorin --fullscreen with the cursor at (START_X,
# START_Y), once it draws over the screen.
start_fullscreen() {
  xdotool mousemove "$START_X" "$START_Y"
  start_saver "$1" --ready 'saver_window && covered root' -- --fullscreen
}

test_fullscreen_covers_and_a_key_ends() {
  start_fullscreen "fullscreen: starts" || return
  WHY='size $(window_size "$SAVER_WIN")'
  check "fullscreen: the window is the size of the screen" \
    test "$(window_size "$SAVER_WIN")" = "${SCREEN_W}x${SCREEN_H}"
  WHY='stats $(stats root)'
  check "fullscreen: the picture covers the whole screen" covered root
  check "fullscreen: the picture moves" picture_moves 10 root
  xdotool key a
  check_ends "fullscreen: a key ends it (status 0)"
}

# Pointer moves after the start, and whether they end the saver. Each move
# is to an absolute position; the reference is the start position, then
# every previous motion.
#   name                        ends  moves (x,y ...)
MOUSE_CASES="
jump_of_101_right               yes   501,300
jump_of_101_up                  yes   400,199
jump_of_101_left_after_steps    yes   460,300 520,300 419,300
jump_of_100_on_both_axes        no    500,400
slow_sweep_across_the_screen    no    460,300 520,300 580,300 640,300 700,300 760,300 820,300 880,300 940,300 1000,300 1000,360 1000,420 1000,480 1000,540 1000,600 1000,660 1000,720 1000,767
a_click_without_motion          yes   click
"
# mouse_cases ENDS: runs the cases whose ends column is ENDS.
mouse_cases() {
  local want="$1" name ends moves mv
  while read -r name ends moves; do
    [ -n "$name" ] && [ "$ends" = "$want" ] || continue
    start_fullscreen "fullscreen mouse: $name: starts" || continue
    for mv in $moves; do
      if [ "$mv" = click ]; then xdotool click 1; else xdotool mousemove "${mv%,*}" "${mv#*,}"; fi
    done
    if [ "$ends" = yes ]; then
      check_ends "fullscreen mouse: $name ends it"
    else
      check_stays "fullscreen mouse: $name does not end it" whole
      kill_saver
    fi
  done <<<"$MOUSE_CASES"
}
test_mouse_jumps_end() { mouse_cases yes; }
test_small_moves_do_not_end() { mouse_cases no; }

