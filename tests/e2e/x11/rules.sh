# shellcheck shell=bash
# Tests: rules_monitor_inside_another rules_failed_context_sleeps
#
# The desk's rules as the X11 saver obeys them. Sourced by the suite's run,
# whose helpers they use; each runs on the suite's 1024x768 Xvfb (-noreset).

# Clone mode at two resolutions: a 640x480 monitor inside the 1024x768 one,
# both at +0+0. One window covers the larger one; the smaller one gets no
# window (with a seed of its own it would cover part of the picture).
test_rules_monitor_inside_another() {
  local name="rules: a monitor inside another"
  # The screen's own output is the larger monitor.
  if ! xrandr --setmonitor 'RULES-SMALL' 640/170x480/127+0+0 none >/dev/null 2>&1 ||
    [ "$(xrandr --listmonitors | head -n1)" != "Monitors: 2" ]; then
    fail "$name: monitors set up" "$(xrandr --listmonitors 2>&1 | head -n 5)"
    xrandr --delmonitor RULES-SMALL >/dev/null 2>&1 || true
    return
  fi
  if start_fullscreen "$name: starts"; then
    sleep 1.5  # a layout read again holds for a moment before it is followed
    WHY='velorin windows: [$(velorin_windows)]'
    check "$name: one window, over the larger monitor" \
      test "$(velorin_windows)" = "${SCREEN_W}x${SCREEN_H}+0+0 "
    WHY='changes and differing grabs [$(echo $MOVES)]'
    check "$name: its picture moves over the whole of it" picture_moves 10 root
    xdotool key a
    check_ends "$name: a key ends it"
  fi
  xrandr --delmonitor RULES-SMALL >/dev/null 2>&1 || true
}

# A desk whose one picture could get no GL context: its window stays up,
# black, and the saver sleeps (nothing to draw) while a key still ends it.
NO_CONTEXT_SO=""
no_context_library() {
  [ -n "$NO_CONTEXT_SO" ] && [ -f "$NO_CONTEXT_SO" ] && return 0
  NO_CONTEXT_SO="$TMP/no_glx_context.so"
  cat >"$TMP/no_glx_context.c" <<'EOF'
/* Every GLX context request fails, as with a driver that refuses them. */
#include <stddef.h>
typedef struct _XDisplay Display;
void* glXCreateContext(Display* d, void* v, void* s, int direct) { return NULL; }
void* glXCreateNewContext(Display* d, void* c, int t, void* s, int direct) { return NULL; }
void* glXCreateContextAttribsARB(Display* d, void* c, void* s, int direct, const int* a) { return NULL; }
EOF
  cc -shared -fPIC -o "$NO_CONTEXT_SO" "$TMP/no_glx_context.c"
}
# wakes_per_second SECONDS: how often the saver's main thread (its loop)
# gave up the processor of its own accord, a second, over SECONDS.
voluntary_switches() {
  running "$SAVER" || { echo "process $SAVER has ended"; return 1; }
  awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$SAVER/status"
}
wakes_per_second() {
  local s0 s1
  s0="$(measure voluntary_switches)" || { echo "$s0"; return 1; }
  sleep "$1"
  s1="$(measure voluntary_switches)" || { echo "$s1"; return 1; }
  awk -v a="$s0" -v b="$s1" -v t="$1" 'BEGIN { printf "%.2f\n", (b - a) / t }'
}
test_rules_failed_context_sleeps() {
  local name="rules: the only picture's context failed" share wakes
  if ! no_context_library; then
    fail "$name: the test library builds" "cc failed"
    return
  fi
  xdotool mousemove "$START_X" "$START_Y"
  start_saver "$name: starts, its window up" --env "LD_PRELOAD=$NO_CONTEXT_SO" \
    --ready 'saver_window && black root' -- --fullscreen || return
  WHY='log: $(head -c 300 "$SAVER_LOG")'
  check "$name: it says the monitor stays black" grep -q "stays black" "$SAVER_LOG"
  sleep 1
  wakes="$(measure wakes_per_second "$HIDDEN_SECONDS")"
  share="$(measure cpu_share_over "$HIDDEN_SECONDS")"
  log "$name: CPU share $share, $wakes wake-ups a second"
  # Its loop wakes for the once-a-second read of the monitors, whose
  # round trips to the server wait a few times more (5 a second here); one
  # that woke for every 30 ms tick with nothing to draw wakes 37 times.
  expect_num "$name: its loop sleeps (wake-ups a second over $HIDDEN_SECONDS s)" "$wakes" "<=" 12
  expect_num "$name: it uses almost no CPU (share of a core over $HIDDEN_SECONDS s)" "$share" "<=" 0.01
  xdotool key a
  check_ends "$name: a key ends it"
}
