# The full-screen saver: how it starts, what it reads from the registry,
# what it draws, and what ends it.
# shellcheck shell=bash


# Starting: each first argument that means "run" shows the full-screen window.
test_start_arguments() {
  local args
  for args in "/s" "-s" "/S" "/saver" "x" "//c"; do
    local name="start '${args}'"
    start_saver "$name" $args || continue
    expect_eq "$name: window covers the screen" "$WINDOW_RECT" "0,0,$SCREEN_W,$SCREEN_H"
    expect_eq "$name: topmost, without border" "$WINDOW_TOPMOST$WINDOW_BORDER" "10"
    ends_on_key "$name: a key press ends it"
  done
}

# The full run from a first start: defaults written, the picture fills the
# screen and moves, the saver-running flag follows the saver.
test_first_run() {
  local name="first run"
  pointer_to 20 20
  host reg-clear
  start_saver "$name" /s || return
  expect_eq "$name: the system sees a display of the Xvfb size" "$WINDOW_SCREEN" "$SCREEN_W,$SCREEN_H"
  host spi
  expect_eq "$name: saver-running flag set while it runs" "$(val running)" 1
  host reg-dump
  expect_eq "$name: six defaults written as REG_DWORD" \
    "$(val Speed) $(val Bright) $(val Algoritm) $(val Detail) $(val Color) $(val Rands)" \
    "dword:50 dword:4 dword:1 dword:18 dword:3 dword:1"
  if wait_picture "$WORK/a.ppm"; then
    pass "$name: the picture is not black"
    expect_num "$name: every part of the screen is drawn (darkest block)" "$(measure darkest_block "$WORK/a.ppm")" ">" 20
    judge_moves "$name: the picture changes (fresh grabs, polled)" "$MOVE_S" shot
  else
    fail "$name: the picture is not black" "the screen stayed black"
  fi
  ends_on_key "$name: a key press ends it"
  host spi
  expect_eq "$name: saver-running flag cleared after exit" "$(val running)" 0
  host wait-window "$PID" 0
  expect_eq "$name: no window left" "$(val window)" 0
}

# Stored values are used, and the saver never writes them back.
test_existing_values() {
  local name="existing values"
  # Speed 0 (with Bright 3, so not a first run) holds the picture still.
  set_settings 0 3 9 10 6 0
  local before
  before="$(settings_now)"
  start_saver "$name" /s || return
  if wait_picture "$WORK/a.ppm"; then
    # Judged above a band at the bottom, where a block painted over and
    # drawn again counts the frames that still come.
    local band=$((SCREEN_H - 64))
    pamcut -top 0 -height "$band" "$WORK/a.ppm" >"$WORK/a-top.ppm"
    repaints_at $((SCREEN_W - 64)) "$band" 64 64
    judge_kept "$name: Speed 0 keeps the picture as first drawn while frames are drawn (fresh grabs)" \
      "$WORK/a-top.ppm" "$REPAINTS" screen_part 0 0 "$SCREEN_W" "$band"
  else
    fail "$name: Speed 0 keeps the picture still" "no picture"
  fi
  ends_on_key "$name: a key press ends it"
  expect_eq "$name: the registry is unchanged" "$(settings_now)" "$before"
}

# A stored pattern with nothing to compute (45) leaves every point the same
# grey; Rands 1 replaces it by a real pattern in memory only.
test_random_pattern() {
  local rands name
  for rands in 0 1; do
    name="Algoritm 45 with Rands $rands"
    set_settings 50 4 45 18 3 "$rands"
    start_saver "$name" /s || continue
    if wait_picture "$WORK/a.ppm"; then
      local c
      c="$(measure colourfulness "$WORK/a.ppm")" || true
      if [ "$rands" == 0 ]; then
        expect_num "$name: runs and shows the grey of no pattern (colourfulness)" "$c" "<" 1
      else
        expect_num "$name: shows a random pattern in colour (colourfulness)" "$c" ">" 5
      fi
    else
      fail "$name: shows a picture" "no picture"
    fi
    ends_on_key "$name: a key press ends it"
    host reg-dump
    expect_eq "$name: stored Algoritm unchanged" "$(val Algoritm)" "dword:45"
  done
}

# Bad registry content: the exact message in an error box, then the saver
# runs on; the value that failed is left as it is.
test_bad_registry() {
  local name setup message kept
  while IFS='|' read -r name setup message kept; do
    [ -n "$name" ] || continue
    set_settings 30 5 7 18 3 0
    eval "host $setup"
    launch /s
    host errorbox 30000
    if [ "$(val box)" != 1 ]; then
      fail "$name: error box" "none appeared"
      continue
    fi
    expect_eq "$name: caption" "$(val caption)" "Velorin Screensaver"
    expect_eq "$name: message" "$(val message)" "$message"
    expect_eq "$name: OK closes the box" "$(val button):$(val closed)" "OK:1"
    wait_window
    if [ "${HWND:-0}" != 0 ] && wait_picture "$WORK/a.ppm"; then
      pass "$name: after OK the saver runs and draws"
    else
      fail "$name: after OK the saver runs and draws" "no window or no picture"
    fi
    ends_on_key "$name: a key press ends it"
    expect_eq "$name: registry left as it was" "$(settings_now)" "$kept"
  done <<'TABLE'
Detail as a 3-byte text|reg-text Detail 18|Invalid data type for 'Detail'|dword:30 dword:5 dword:7 type1:3 dword:3 dword:0
Detail as a 5-byte text|reg-text Detail 1800|Failed to get data for 'Detail'|dword:30 dword:5 dword:7 type1:5 dword:3 dword:0
Color missing|reg-delete Color|Failed to get data for 'Color'|dword:30 dword:5 dword:7 dword:18 missing dword:0
Speed missing|reg-delete Speed|Failed to get data for 'Speed'|missing dword:5 dword:7 dword:18 dword:3 dword:0
TABLE
}

# A window that cannot be made (refused by a window hook here): the error
# box says so, the process ends with status 1, and nothing is drawn on the
# screen in its place.
test_no_window() {
  local args class
  PW_LOG="$WORK/refused.log"
  while IFS='|' read -r args class; do
    [ -n "$args" ] || continue
    local name="'$args' without its window"
    rm -f "$PW_LOG"
    # Sound settings: the only box is then the window's, whatever an
    # earlier test left in the key.
    set_settings 50 4 1 18 3 0
    settled_screen "$WORK/before.ppm" || { fail "$name" "no shot of the screen before: $WHY"; continue; }
    watch_screen "$WORK/before.ppm" corners
    VELORIN_TEST_REFUSE_CLASS="$class" VELORIN_TEST_LOG="$(winpath "$PW_LOG")" \
      host refuse-windows "$(winpath "$WORK/$BUILD/refuse.dll")" \; launch "$SAVER" $args \
      \; errorbox 30000 \; wait-launched 15000
    note_saver
    expect_eq "$name: the window was refused" "$(val hooked) $(pw_log)" "1 refused $class"
    expect_like "$name: the error box says why" "$(val box)|$(val caption)|$(val message)|$(val button)" \
      "1|Velorin Screensaver|Cannot create the window *|OK"
    expect_eq "$name: the process ends with status 1" "$(val exited):$(val code)" "1:1"
    watch_screen_end
    check "$name: nothing drawn on the screen's corners while it ran (fresh shots)" nothing_drawn_while_watched
    check "$name: nothing left on the screen after it ended (fresh shot)" screen_as_before "$WORK/before.ppm"
  done <<'TABLE'
/s|VelorinSaver
/c|VelorinSettings
TABLE
}

# Values no settings window would store: the saver runs without a crash.
test_out_of_range() {
  local values name
  for values in "50 4 45 25 0 0" "100000 11 -3 -7 11 0" "50 0 31 1000 -1 0"; do
    name="settings $values"
    set_settings $values
    start_saver "$name: runs" /s || continue
    host no-errorbox 500
    expect_eq "$name: no error box" "$(val box)" 0
    # Frames drawn with these values; a crash would have ended the process.
    if wait_picture "$WORK/a.ppm" && sleep 1 && still_running_after 10; then
      pass "$name: draws and keeps running"
    else
      fail "$name: draws and keeps running" "no picture, or the process ended"
    fi
    ends_on_key "$name: a key press ends it"
  done
}

# A key ends the saver only while its window is the active one.
test_key_while_inactive() {
  local name="key while another window is active"
  # Detail 1: cheap frames keep input prompt on a busy machine.
  set_settings 50 4 1 1 3 0
  start_saver "$name" /s || return
  host inactive-key "$PID" "$QUIET_MS"
  expect_eq "$name: does not end the saver" "$(val other-active):$(val ended)" "1:0"
  [ "$(val ended)" == 0 ] || return 0
  host activate "$HWND"
  expect_eq "$name: the saver's window is made the active one again" "$(val foreground)" 1
  ends_on_key "$name: once the saver is active again, a key ends it"
}

# Starts the saver with the pointer at the centre and lets it settle there.
start_for_mouse() {
  pointer_to $((SCREEN_W / 2)) $((SCREEN_H / 2))
  launch /s
  wait_window
  [ "${HWND:-0}" != 0 ] || return 1
  wait_picture "$WORK/a.ppm" || return 1
  # One small move makes the saver's reference the pointer's position.
  pointer_by 1 1
  sleep 0.5
  still_running_after 10
}

test_mouse() {
  local name="mouse"
  set_settings 50 4 1 1 3 0
  if ! start_for_mouse; then
    fail "$name" "the saver did not start or ended on a 1-pixel move"
    return
  fi
  pointer_by 100 100
  stays_running "$name: 100 pixels on both axes does not end it" || return 0
  # Slowly, 10 pixels at a time, from where the pointer is to the left edge,
  # across the whole width to the right edge, then up to the top.
  local x=$((SCREEN_W / 2 + 101)) y=$((SCREEN_H / 2 + 101)) cmd=()
  for ((; x > 5; x -= 10)); do cmd+=(mousemove "$x" "$y" sleep 0.03); done
  for ((; x < SCREEN_W - 5; x += 10)); do cmd+=(mousemove "$x" "$y" sleep 0.03); done
  for ((; y > 5; y -= 10)); do cmd+=(mousemove "$x" "$y" sleep 0.03); done
  timeout 120 xdotool "${cmd[@]}"
  stays_running "$name: slow movement across the screen does not end it" || return 0
  # The jump that ends it: from the last position, 101 to the left.
  pointer_by -101 0
  host wait-exit "$PID" 15000
  expect_eq "$name: a jump of 101 pixels on one axis ends it" "$(val exited):$(val code)" "1:0"
  host spi
  expect_eq "$name: saver-running flag cleared after exit" "$(val running)" 0

  # The other axis, the other way.
  if start_for_mouse; then
    pointer_by 0 101
    host wait-exit "$PID" 15000
    expect_eq "$name: a jump of 101 pixels down ends it" "$(val exited):$(val code)" "1:0"
  else
    fail "$name: a jump of 101 pixels down ends it" "the saver did not start"
  fi
}

# Preview and password requests with handles that name no window: nothing
# is drawn anywhere and the process ends by itself.
test_no_drawing_on_bad_handles() {
  host not-a-window \; destroyed-window
  local nowin destroyed args
  nowin="$(val handle 1)"
  destroyed="$(val handle 2)"
  for args in "/p $nowin" "/p $destroyed" "/p -1" "/a" "/a $nowin"; do
    local name="'$args'"
    settled_screen "$WORK/before.ppm" || { fail "$name" "no shot of the screen before: $WHY"; continue; }
    watch_screen "$WORK/before.ppm"
    launch $args
    watch_saver 20000
    watch_screen_end
    expect_eq "$name: ends by itself, making no window" "$(val exited):$(val code):$(val windows)" "1:0:0"
    check "$name: the screen is unchanged while it runs (fresh shots)" nothing_drawn_while_watched
    check "$name: and after it ended (fresh shot)" screen_as_before "$WORK/before.ppm"
  done
}

# The numbers under Windows: velorin-render's cell dumps after a few frames
# equal the Linux build's, for every pattern and every colour and relief mode.
test_same_numbers() {
  local p color effects speed args n=0 same=0 differing=""
  for p in $(seq 30); do
    color=$(((p - 1) % 10 + 1))
    effects=$(((p * 3) % 10 + 1))
    speed=$(((p * 37) % 101))
    args=(--grid 20x30 --fractal "$p" --color "$color" --effects "$effects" --speed "$speed"
          --seed $((1000 + p)) --frames 5)
    n=$((n + 1))
    rm -f "$WORK/linux.csv" "$WORK/windows.csv"
    "$RENDER_LINUX" "${args[@]}" --dump "$WORK/linux.csv" >/dev/null 2>>"$WORK/render.err" || true
    timeout 120 "${WINE[@]}" "$(readlink -f "$RENDER_WIN")" "${args[@]}" --dump "$(winpath "$WORK")\\windows.csv" \
      >/dev/null 2>>"$WORK/render.err" </dev/null || true
    if [ -s "$WORK/linux.csv" ] && cmp -s "$WORK/linux.csv" "$WORK/windows.csv"; then
      same=$((same + 1))
    else
      differing+=" ${args[*]}"$'\n'
    fi
  done
  if [ "$same" == "$n" ]; then
    pass "velorin-render dumps equal on Windows and Linux ($n cases)"
  else
    fail "velorin-render dumps equal on Windows and Linux" "$((n - same)) of $n differ:"$'\n'"$differing"
  fi
}

# Another screen size: the window and the picture still cover it all.
test_second_size() {
  local name="screen $SCREEN_W x $SCREEN_H"
  set_settings 50 4 1 18 3 1
  start_saver "$name" /s || return
  expect_eq "$name: window covers the screen" "$WINDOW_RECT" "0,0,$SCREEN_W,$SCREEN_H"
  if wait_picture "$WORK/a.ppm"; then
    expect_num "$name: every part of the screen is drawn (darkest block)" "$(measure darkest_block "$WORK/a.ppm")" ">" 20
  else
    fail "$name: picture" "the screen stayed black"
  fi
  ends_on_key "$name: a key press ends it"
}

FIRST_SIZE_TESTS+=(first_run start_arguments existing_values random_pattern bad_registry out_of_range no_window key_while_inactive mouse no_drawing_on_bad_handles same_numbers)

SECOND_SIZE_TESTS+=(second_size)
