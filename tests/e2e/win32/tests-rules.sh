# shellcheck shell=bash
# The desk's rules as the Windows saver obeys them: what ends it, what
# opens the settings, what stops its frames, how the preview is paced.
# Sourced by the suite's run, whose helpers they use.

# A click without movement ends the saver, as it wakes the screen.
test_rules_click() {
  local name="a click"
  pointer_to 200 200
  start_saver "$name" /s || return
  sleep 1
  timeout 10 xdotool click 1
  host wait-exit "$PID" 15000
  expect_eq "$name ends the saver" "$(val exited):$(val code)" "1:0"
  [ "$(val exited)" == 1 ] || kill_saver
}

# Configure runs a saver with no argument: that, and an empty first
# argument, open the settings window and no full-screen window. "/s" and an
# unknown letter still start the full-screen saver.
test_rules_configure() {
  local how label
  for how in none empty; do
    label="no argument"
    [ "$how" == empty ] && label="an empty first argument"
    if [ "$how" == none ]; then launch; else launch '""'; fi
    host settings-window "$PID" 30000
    HWND="$(val window)"
    expect_like "$label: the settings window opens" "${HWND:-0}" "[1-9]*"
    host wait-window "$PID" 2000
    expect_eq "$label: no full-screen window" "$(val window)" 0
    cancel_settings
  done
  for how in /s /x; do
    start_saver "'$how'" "$how" || continue
    expect_eq "'$how': the full-screen window covers the screen" "$WINDOW_RECT" "0,0,$SCREEN_W,$SCREEN_H"
    ends_on_key "'$how': a key ends it"
  done
}

# started_drawing NAME: starts the saver and waits until its picture moves;
# sets DRAWING, its CPU time drawing over IDLE_MS. False when it did not.
started_drawing() {
  set_settings 50 4 1 18 3 0
  pointer_to 20 20
  start_saver "$1" /s || return 1
  if ! wait_picture "$WORK/a.ppm"; then
    fail "$1" "the screen stayed black"
    kill_saver
    return 1
  fi
  judge_moves "$1: the picture moves at first (fresh grabs, polled)" "$MOVE_S" shot
  DRAWING="$(measure cpu_over "$PID" "$IDLE_MS")" || true
  expect_num "$1: drawing takes CPU time (ms over $IDLE_MS ms)" "$DRAWING" ">" 100
}

# Windows 7 sends only the monitor-power notice: its "off" alone stops the
# frames, and its "on" starts them again.
test_rules_monitor_power_only() {
  local name="monitor-power notices only"
  started_drawing "$name" || return
  host power-setting "$PID" "$HWND" monitor 0
  expect_eq "$name: the off notice is taken" "$(val sent)" 1
  check_idle "$name: off" "$PID" "$DRAWING" shot
  host power-setting "$PID" "$HWND" monitor 1
  judge_moves "$name: on, the picture moves (fresh grabs, polled)" "$MOVE_S" shot
  ends_on_key "$name: a key ends it"
}

# A request to power the display off that no notice follows (a refused
# request, a remote session): the frames stop, and come back within the
# request's bound (10 s) although no "on" ever comes.
OFF_REQUEST_BOUND_S=10
test_rules_off_request() {
  local name="SC_MONITORPOWER 2 with no notice after it"
  started_drawing "$name" || return
  host power-command "$HWND" 2
  expect_eq "$name: the request is taken" "$(val sent)" 1
  # A frame begun before the request may still be on its way to the screen.
  wait_until 3 pictures_still 0.3 - shot || true
  judge_still "$name: at first the picture stands still (fresh grabs 1.5 s apart)" 1.5 - shot
  judge_moves "$name: the picture moves again within the bound (fresh grabs, polled)" \
    $((OFF_REQUEST_BOUND_S + 5)) shot
  ends_on_key "$name: a key ends it"
}

# The preview draws when its repaint thread asks, every 40 ms, not as fast
# as its message loop runs: at most a quarter of a core over 10 s, and its
# picture still moves.
PREVIEW_CPU_MS=10000
PREVIEW_CPU_SHARE_MAX=25
test_rules_preview_cpu() {
  local name="preview pace" sync="$WORK/sync.$RANDOM" bg_out pid cpu
  host pw-delete
  host_bg area 152 112 \; launch-area "$SAVER" /p AREA \; wait-preview 30000 \; \
    sync "$(winpath "$sync")" 60000 \; post-key 3000 \; end
  bg_out="$OUT"
  if ! wait_sync "$sync"; then
    release_sync "$sync"
    fail "$name" "no preview window appeared"
    return
  fi
  pid="$(awk -F= '$1 == "pid" { print $2; exit }' "$bg_out")"
  if wait_preview_picture 152 112 "$WORK/a.ppm"; then
    judge_moves "$name: the picture moves (fresh grabs, polled)" "$MOVE_S" preview_shot
    cpu="$(measure cpu_over "$pid" "$PREVIEW_CPU_MS")" || true
    expect_num "$name: CPU time over $PREVIEW_CPU_MS ms at most $PREVIEW_CPU_SHARE_MAX % of a core (percent; $cpu ms)" \
      "$(measure percent_of "$cpu" "$PREVIEW_CPU_MS")" "<=" "$PREVIEW_CPU_SHARE_MAX"
  else
    fail "$name: draws a picture" "none found in a hidden 152x112 X window"
  fi
  release_sync "$sync"
  OUT="$bg_out"
  expect_eq "$name: a key message ends it" "$(val exited):$(val code)" "1:0"
}

# A monitor change moves the cursor before the system tells the saver of
# it (WM_DISPLAYCHANGE): a mouse move far from the reference, after the
# monitor list has changed but before the message, ends nothing. Once the
# desk follows the list, a jump ends the saver again.
test_rules_jump_before_display_change() {
  local name="a jump before its display change" list="$WORK/monitors.list" dll_log="$WORK/fake_monitors.log"
  local half=$((SCREEN_W / 2))
  rm -f "$list" "$dll_log"
  set_settings 77 5 9 12 4 1
  pointer_to 100 100
  local -x VELORIN_TEST_MONITORS VELORIN_TEST_LOG
  local MONITORS_ROOT=("0 0 $SCREEN_W $SCREEN_H") MONITORS_WINE="0,0,$SCREEN_W,$SCREEN_H"
  start_on_fake_monitors "$name" || return 0
  sleep 1
  # The primary split in two, as when a monitor drops out: the list first.
  printf '0 0 %d %d\n%d 0 %d %d\n' "$half" "$SCREEN_H" "$half" "$((SCREEN_W - half))" "$SCREEN_H" >"$list.new"
  mv "$list.new" "$list"
  pointer_to $((SCREEN_W - 100)) $((SCREEN_H - 100))
  stays_running "$name: the move does not end it" || return 0
  change_monitors "0 0 $half $SCREEN_H;$half 0 $((SCREEN_W - half)) $SCREEN_H"
  wait_until 20 saver_windows_are "$CHANGED_TO" || true
  expect_eq "$name: the windows follow the new list" "$(saver_windows_now)" "$CHANGED_TO topmost=1"
  sleep 0.5
  pointer_to 100 100
  host wait-exit "$PID" 15000
  expect_eq "$name: a jump afterwards ends it" "$(val exited):$(val code)" "1:0"
  [ "$(val exited)" == 1 ] || kill_saver
}

FIRST_SIZE_TESTS+=(rules_click rules_configure rules_monitor_power_only rules_off_request rules_preview_cpu
  rules_jump_before_display_change)
