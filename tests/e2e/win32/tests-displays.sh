# Several monitors: a window on each, following the monitors as they
# change, and the primary only when asked.
# shellcheck shell=bash

# ---------------------------------------------------------------- every display
# Several monitors: Wine lists the Xinerama heads that Xvfb derives from
# RandR monitors (with UseXRandR off), the primary's top-left at (0,0). Each
# layout needs a new X server and a new Wine session, which reads it once.
# The layouts are the kit's (E2E_LAYOUTS).
# start_layout SIZE MONITOR...: a -noreset Xvfb with those monitors, and Wine
# told to read them; sets MONITORS_ROOT (X Y W H per monitor, the primary
# first) and MONITORS_WINE (their rectangles as Wine gives them, sorted).
start_layout() {
  local size="$1" monitor w h x y px py
  shift
  stop_wine
  stop_xvfb
  start_xvfb "$size" -noreset
  set_monitors "$@" || return 1
  MONITORS_ROOT=()
  for monitor in "${MONITORS[@]}"; do
    read -r w h x y <<<"$monitor"
    MONITORS_ROOT+=("$x $y $w $h")
  done
  read -r px py _ <<<"${MONITORS_ROOT[0]}"
  MONITORS_WINE="$(for monitor in "${MONITORS_ROOT[@]}"; do
    read -r x y w h <<<"$monitor"
    echo "$((x - px)),$((y - py)),$((x - px + w)),$((y - py + h))"
  done | sort | paste -sd ' ' -)"
  timeout 180 "${WINE[@]}" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f \
    >/dev/null 2>&1 || return 1
  stop_wine
}
# monitor_pictures A B: what each monitor's part of two screen shots, A then
# B, shows, the primary first: "moves" (drawn all over in B, and its pixels
# changed from A), "black" (every pixel of B near black), "still", or
# "unmeasured" (a tool failed, or a shot is missing or empty).
monitor_pictures() {
  local monitor x y w h m top differ shows=()
  for monitor in "${MONITORS_ROOT[@]}"; do
    read -r x y w h <<<"$monitor"
    differ=2
    if pamcut -left "$x" -top "$y" -width "$w" -height "$h" "$1" >"$WORK/ma.ppm" &&
      pamcut -left "$x" -top "$y" -width "$w" -height "$h" "$2" >"$WORK/mb.ppm" &&
      m="$(measure darkest_block "$WORK/mb.ppm")" && top="$(measure pamsumm -max -brief "$WORK/mb.ppm")"; then
      differ=0
      pictures_differ "$WORK/ma.ppm" "$WORK/mb.ppm" 2>/dev/null || differ=$?
    fi
    if [ "$differ" == 2 ]; then
      shows+=(unmeasured)
    else
      shows+=("$(awk -v m="$m" -v d="$differ" -v top="$top" \
        'BEGIN { print (m > 8 && d == 0) ? "moves" : (top <= 8) ? "black" : "still" }')")
    fi
  done
  echo "${shows[*]}"
}
# wait_monitors EXPECTED: fresh shots of the screen, each compared with the
# one before, until what the monitors show is EXPECTED, for up to
# MONITORS_S seconds (the first frames come after every grid is built);
# prints the last. A shot that fails leaves no older one to compare: the
# pair starts again.
MONITORS_S=20
wait_monitors() {
  local shows="no screen shot" deadline=$(($(now_ms) + MONITORS_S * 1000)) have_a=0
  while :; do
    if fresh_grab "$WORK/mon-b.ppm" shot; then
      if [ "$have_a" == 1 ]; then shows="$(monitor_pictures "$WORK/mon-a.ppm" "$WORK/mon-b.ppm")"; fi
      mv -f "$WORK/mon-b.ppm" "$WORK/mon-a.ppm"
      have_a=1
    else
      : >"$WORK/mon-a.ppm"
      have_a=0
      shows="no screen shot: $WHY"
    fi
    [ "$shows" != "$1" ] && [ "$(now_ms)" -lt "$deadline" ] || break
    sleep "$E2E_POLL"
  done
  echo "$shows"
}
# The same word for the primary and every other monitor, e.g. "moves black".
monitors_showing() {
  local shows=("$1") k
  for ((k = 1; k < ${#MONITORS_ROOT[@]}; k++)); do shows+=("$2"); done
  echo "${shows[*]}"
}
# The last saver-windows call's rectangles, sorted, and whether all are topmost.
saver_windows_now() {
  echo "$(grep '^rect=' "$OUT" | sed 's/^rect=//' | sort | paste -sd ' ' -)" \
    "topmost=$(grep '^topmost=' "$OUT" | sed 's/^topmost=//' | sort -u | paste -sd , -)"
}
# A window of the last saver-windows call other than the primary's, whose
# top-left is (0,0) in Wine's coordinates.
secondary_window() {
  awk -F= '$1 == "window" { w = $2 } $1 == "rect" && $2 !~ /^0,0,/ { print w; exit }' "$OUT"
}
# Points of the layout: the primary's centre (PX PY) and the next monitor's
# (GX GY), in root coordinates.
layout_points() {
  local x y w h
  read -r x y w h <<<"${MONITORS_ROOT[0]}"
  PX=$((x + w / 2)) PY=$((y + h / 2))
  read -r x y w h <<<"${MONITORS_ROOT[1]}"
  GX=$((x + w / 2)) GY=$((y + h / 2))
}
# Slowly from the primary's centre onto the next monitor's, in steps of at
# most 12 pixels: even a saver that takes a few ticks to see a move (three
# pictures on a busy machine) sees no jump.
glide_onto_secondary() {
  local dx=$((GX - PX)) dy=$((GY - PY)) steps k cmd=()
  steps=$(((${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 12 + 1))
  for k in $(seq 1 "$steps"); do
    cmd+=(mousemove $((PX + dx * k / steps)) $((PY + dy * k / steps)) sleep 0.04)
  done
  timeout 60 xdotool "${cmd[@]}"
}

# each_layout FUNCTION LABEL: FUNCTION NAME for every display layout, each in
# an X server and a Wine session of its own; NAME is "LABEL, layout".
each_layout() {
  local layout size monitors name
  while read -r layout size monitors; do
    [ -n "$layout" ] || continue
    name="$2, $layout"
    if ! start_layout "$size" $monitors; then
      fail "$name: monitors set up" "$(xrandr --listmonitors 2>&1 | head -n 5)"
      continue
    fi
    use_build "$BUILD" || { fail "$name" "$WHY_NOT"; continue; }
    layout_points
    "$1" "$name"
  done <<<"$E2E_LAYOUTS"
}

# The saver on every monitor: a window at each monitor's rectangle, each
# with a moving picture of its own; a key, or a mouse jump on a secondary
# monitor, ends it all; slow movement from one monitor onto the next does
# not. A key of the six values alone: no error box, and Displays is not
# written.
test_every_display() { each_layout every_display_in "every display"; }
every_display_in() {
  local name="$1" n=${#MONITORS_ROOT[@]} every
  every="$(monitors_showing moves moves)"
  host monitors
  expect_eq "$name: Wine lists the monitors" \
    "$(grep '^monitor=' "$OUT" | sed 's/^monitor=//; s/ primary//' | sort | paste -sd ' ' -)" "$MONITORS_WINE"
  set_settings 77 5 9 12 4 1
  pointer_to "$PX" "$PY"
  start_saver "$name" /s || return
  host saver-windows "$PID" "$n" 30000
  expect_eq "$name: a topmost window at each monitor's rectangle" "$(saver_windows_now)" \
    "$MONITORS_WINE topmost=1"
  host no-errorbox 300
  expect_eq "$name: no error box for a key of six values" "$(val box)" 0
  expect_eq "$name: a moving picture on every monitor" "$(wait_monitors "$every")" "$every"
  # The README's picture of a desk: VELORIN_E2E_SHOT_DIR=docs keeps a
  # screenshot of each layout there (docs/every-display.png is the one of
  # left_of_and_above_the_primary).
  if [ -n "${VELORIN_E2E_SHOT_DIR:-}" ]; then
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$VELORIN_E2E_SHOT_DIR/every-display-${name##*, }.png"
  fi
  equal_monitors_differ "$name"
  # (Monitors that change while it runs: test_display_change.)
  end_with_key
  expect_eq "$name: a key ends it" "$EXITED:$EXIT_CODE" "1:0"
  host reg-dump
  expect_eq "$name: Displays is not written" "$(val Displays)" missing

  start_saver "$name: slow movement onto a secondary monitor" /s || return
  host saver-windows "$PID" "$n" 30000
  sleep 1
  glide_onto_secondary
  stays_running "$name: slow movement onto a secondary monitor does not end it" || return 0
  pointer_by -101 0
  host wait-exit "$PID" 15000
  expect_eq "$name: a jump of 101 pixels on a secondary monitor ends it" "$(val exited):$(val code)" "1:0"

  # A key at a secondary monitor's window, made the active one, ends it all.
  pointer_to "$PX" "$PY"
  start_saver "$name: a key on a secondary monitor" /s || return
  host saver-windows "$PID" "$n" 30000
  local secondary
  secondary="$(secondary_window)"
  # Frames come once the message loop runs, after the main window was shown
  # and took the foreground: activating a secondary before that would lose.
  wait_monitors "$(monitors_showing moves moves)" >/dev/null
  host activate "$secondary" \; key 32 \; wait-exit "$PID" 15000
  expect_eq "$name: a secondary monitor's window is made the active one" "$(val foreground)" 1
  expect_eq "$name: a key on a secondary monitor's window ends it" "$(val exited):$(val code)" "1:0"

  # The settings window opens on the monitor that holds the cursor.
  # That monitor in Wine's coordinates: the primary's top-left is (0,0).
  local x y tx ty tw th
  read -r x y _ <<<"${MONITORS_ROOT[0]}"
  read -r tx ty tw th <<<"${MONITORS_ROOT[1]}"
  local wx=$((tx - x)) wy=$((ty - y))
  local wr=$((wx + tw)) wb=$((wy + th))
  pointer_to "$GX" "$GY"
  open_settings /c
  if [ "${HWND:-0}" != 0 ]; then
    local sl=$((wx + (wr - wx - 520) / 2)) st=$((wy + (wb - wy - 570) / 2))
    [ "$sl" -ge "$wx" ] || sl=$wx
    [ "$st" -ge "$wy" ] || st=$wy
    expect_eq "$name: the settings window opens centred on the cursor's monitor" "$SET_RECT" \
      "$sl,$st,$((sl + 520)),$((st + 570))"
  else
    fail "$name: the settings window opens centred on the cursor's monitor" "no window"
  fi
  cancel_settings
}

# Monitors of one size show pictures of their own: each animates from its
# own seed. Mirrored monitors differ by nothing, or by a tick's motion when
# their frames fall apart in the shot; pictures of their own by far more.
EQUAL_DIFF_MIN=10
DIFFER=""
# monitors_differ SHOOT "X Y W H" "X Y W H": in one shot, the two parts
# differ by more than EQUAL_DIFF_MIN on average (DIFFER: by how much).
monitors_differ() {
  local xa ya w h xb yb
  read -r xa ya w h <<<"$2"
  read -r xb yb _ _ <<<"$3"
  "$1" "$WORK/eq.ppm" || { DIFFER="no picture taken"; return 1; }
  pamcut -left "$xa" -top "$ya" -width "$w" -height "$h" "$WORK/eq.ppm" >"$WORK/eq-a.ppm" &&
    pamcut -left "$xb" -top "$yb" -width "$w" -height "$h" "$WORK/eq.ppm" >"$WORK/eq-b.ppm" ||
    { DIFFER="no part cut"; return 1; }
  DIFFER="$(measure diff_of "$WORK/eq-a.ppm" "$WORK/eq-b.ppm")" || return 1
  awk -v d="$DIFFER" -v m="$EQUAL_DIFF_MIN" 'BEGIN { exit !(d > m) }'
}
# equal_monitors_differ NAME: for every two monitors of one size, polled
# briefly (two pictures may pass a like moment).
equal_monitors_differ() {
  local i j wa ha wb hb
  for ((i = 0; i < ${#MONITORS_ROOT[@]}; i++)); do
    for ((j = i + 1; j < ${#MONITORS_ROOT[@]}; j++)); do
      read -r _ _ wa ha <<<"${MONITORS_ROOT[i]}"
      read -r _ _ wb hb <<<"${MONITORS_ROOT[j]}"
      [ "$wa $ha" == "$wb $hb" ] || continue
      WHY='their mean difference stayed at most $EQUAL_DIFF_MIN (last: $DIFFER)'
      check "$1: monitors $((i + 1)) and $((j + 1)), both ${wa}x$ha, show pictures of their own (polled)" \
        wait_until 3 monitors_differ shot "${MONITORS_ROOT[i]}" "${MONITORS_ROOT[j]}"
      log "$1: monitors $((i + 1)) and $((j + 1)) differ by $DIFFER on average"
    done
  done
}

# Monitors that change while the saver runs (WM_DISPLAYCHANGE): the windows
# follow the new list, the k-th window the k-th monitor, the primary first.
# Wine cannot change its monitors under a running program, so a window hook
# (fake_monitors.cpp) answers the saver's monitor questions from a list the
# test writes. One layout is enough: the one with monitors left of and above
# the primary, so that the list holds negative coordinates.
test_display_change() {
  local layouts
  layouts="$(grep '^left_of_and_above_the_primary ' <<<"$E2E_LAYOUTS")" ||
    { fail "display change" "no layout left_of_and_above_the_primary"; return 0; }
  E2E_LAYOUTS="$layouts" each_layout display_change_in "display change"
}
# Whether the saver's windows, now, are at RECTS ("L,T,R,B ...", sorted), all topmost.
saver_windows_are() {
  host saver-windows "$PID" 0 0
  [ "$(saver_windows_now)" == "$1 topmost=1" ]
}
display_change_in() {
  local name="$1" n=${#MONITORS_ROOT[@]} list="$WORK/monitors.list" dll_log="$WORK/fake_monitors.log"
  rm -f "$list" "$dll_log"
  set_settings 77 5 9 12 4 1
  pointer_to "$PX" "$PY"
  local -x VELORIN_TEST_MONITORS VELORIN_TEST_LOG
  start_on_fake_monitors "$name" || return 0
  local main
  main="$(awk -F= '$1 == "window" { w = $2 } $1 == "rect" && $2 ~ /^0,0,/ { print w; exit }' "$OUT")"
  main="${main:-none}"  # no primary's window: every "stays" check fails

  # Each row: what changes, then the new monitors, "X Y W H" in Wine's
  # coordinates (the primary's top-left is 0,0), the primary first.
  local change monitors x y w h expected px py regions every
  while IFS='|' read -r change monitors; do
    [ -n "$change" ] || continue
    local label="$name: $change"
    change_monitors "$monitors"
    expected="$CHANGED_TO"
    wait_until 20 saver_windows_are "$expected" || true
    expect_eq "$label: a topmost window at each new monitor's rectangle" "$(saver_windows_now)" \
      "$expected topmost=1"
    expect_like "$label: the main window stays" " $(grep '^window=' "$OUT" | sed 's/^window=//' | paste -sd ' ' -) " \
      "* $main *"
  done <<'TABLE'
the monitor above gone, the one on the left shorter|0 0 1280 720;-1024 0 1024 600
a monitor added above the one on the left|0 0 1280 720;-1024 0 1024 600;-1024 -600 1024 600
the primary taller|0 0 1280 768;-1024 0 1024 600;-1024 -600 1024 600
TABLE

  # Every window of the last list draws its own moving picture, each over
  # the whole of its new rectangle.
  expect_eq "$name: after the changes a moving picture on every monitor" "$(wait_listed_monitors_moving)" \
    "$(listed_monitors_showing moves)"
  end_with_key
  expect_eq "$name: a key ends it, with the windows added" "$EXITED:$EXIT_CODE" "1:0"
}
# start_on_fake_monitors NAME: starts the saver under fake_monitors.dll, for
# a caller that holds list and dll_log and has declared VELORIN_TEST_MONITORS
# and VELORIN_TEST_LOG local and exported; waits for a window at each real
# monitor. False, with the test failed, when the hook did not reach it.
start_on_fake_monitors() {
  local name="$1" n=${#MONITORS_ROOT[@]}
  # The hook must still be set when the saver makes its first window; the
  # saver reads the real monitors before that, as no list exists yet.
  VELORIN_TEST_MONITORS="$(winpath "$list")"
  VELORIN_TEST_LOG="$(winpath "$dll_log")"
  local start=(fake-monitors "$(winpath "$WORK/$BUILD/fake_monitors.dll")" \; launch "$SAVER" /s
               \; wait-fake-monitors 30000)
  host_twice "${start[@]}"
  note_saver
  if [ -z "$PID" ] || [ "$(val hooked):$(val patched)" != 1:1 ]; then
    fail "$name: the monitor hook reaches the saver" \
      "pid '$PID', hooked '$(val hooked)', patched '$(val patched)', log: $(cat "$dll_log" 2>/dev/null)"
    return 1
  fi
  expect_like "$name: the saver's monitor imports are answered by the hook" "$(cat "$dll_log")" \
    "*patched*EnumDisplayMonitors*GetMonitorInfoA*"
  host saver-windows "$PID" "$n" 30000
  expect_eq "$name: with no list, a window at each real monitor's rectangle" "$(saver_windows_now)" \
    "$MONITORS_WINE topmost=1"
}
# change_monitors "X Y W H;...": the hook's list becomes those monitors (in
# Wine's coordinates, the primary first), and WM_DISPLAYCHANGE goes to every
# window of the saver, as the system sends it to every top-level window.
# CHANGED_TO: the rectangles the windows must then have, sorted.
CHANGED_TO=""
change_monitors() {
  local x y w h handle posts=()
  tr ';' '\n' <<<"$1" >"$list.new" && mv "$list.new" "$list"
  host saver-windows "$PID" 0 0
  for handle in $(grep '^window=' "$OUT" | sed 's/^window=//'); do posts+=(post "$handle" 126 \;); done
  [ ${#posts[@]} -eq 0 ] || host "${posts[@]}"
  CHANGED_TO="$(tr ';' '\n' <<<"$1" | while read -r x y w h; do
    echo "$x,$y,$((x + w)),$((y + h))"
  done | sort | paste -sd ' ' -)"
}
# The monitors of the hook's list in root coordinates, as MONITORS_ROOT holds
# them, for a FUNCTION ARGS... that reads MONITORS_ROOT.
with_listed_monitors() {
  local px py x y w h regions=() saved=("${MONITORS_ROOT[@]}") status=0
  read -r px py _ <<<"${MONITORS_ROOT[0]}"
  while read -r x y w h; do regions+=("$((x + px)) $((y + py)) $w $h"); done <"$list"
  MONITORS_ROOT=("${regions[@]}")
  "$@" || status=$?
  MONITORS_ROOT=("${saved[@]}")
  return $status
}
listed_monitors_showing() { with_listed_monitors monitors_showing "$1" "$1"; }
wait_listed_monitors_moving() { with_listed_monitors wait_monitors "$(listed_monitors_showing moves)"; }

# A night of monitors that come and go, with no input: a monitor removed,
# added back and the primary resized, SOAK_CYCLES times. The saver keeps
# running, its windows follow every change, and its memory, objects and
# windows after the last cycle are those after the first SOAK_BASE_CYCLES.
SOAK_CYCLES=15
SOAK_BASE_CYCLES=5
test_display_change_soak() {
  local layouts
  layouts="$(grep '^left_of_and_above_the_primary ' <<<"$E2E_LAYOUTS")" ||
    { fail "display change soak" "no layout left_of_and_above_the_primary"; return 0; }
  E2E_LAYOUTS="$layouts" each_layout display_change_soak_in "display change soak"
}
display_change_soak_in() {
  local name="$1" list="$WORK/monitors.list" dll_log="$WORK/fake_monitors.log" cycle change
  rm -f "$list" "$dll_log"
  # Detail 19: the largest grids, so that a session kept after its window
  # closed shows plainly.
  set_settings 77 5 9 19 4 1
  pointer_to "$PX" "$PY"
  local -x VELORIN_TEST_MONITORS VELORIN_TEST_LOG
  start_on_fake_monitors "$name" || return 0
  # In Wine's coordinates: the monitor above gone; back; the primary taller.
  local changes=("0 0 1280 720;-1024 0 1024 768"
                 "0 0 1280 720;-1024 0 1024 768;0 -600 800 600"
                 "0 0 1280 768;-1024 0 1024 768;0 -600 800 600")
  for ((cycle = 1; cycle <= SOAK_CYCLES; cycle++)); do
    for change in "${changes[@]}"; do
      change_monitors "$change"
      if ! wait_until 20 saver_windows_are "$CHANGED_TO"; then
        host wait-exit "$PID" 0
        fail "$name: cycle $cycle: the windows follow '$change'" \
          "windows: $(host saver-windows "$PID" 0 0; saver_windows_now); ended: $(host wait-exit "$PID" 0; val exited)"
        return 0
      fi
    done
    if [ "$cycle" == "$SOAK_BASE_CYCLES" ]; then
      read_resources "$PID"
      keep_resources
    fi
  done
  pass "$name: the windows followed all $((SOAK_CYCLES * ${#changes[@]})) changes"
  read_resources "$PID"
  log "$name: $RES_PRIVATE_FROM $BASE_PRIVATE -> $RES_PRIVATE, GDI $BASE_GDI -> $RES_GDI, USER $BASE_USER -> $RES_USER, windows $BASE_WINDOWS -> $RES_WINDOWS"
  expect_eq "$name: with no input it never ended" "$(val running)" 1
  check_flat "$name: from cycle $SOAK_BASE_CYCLES to $SOAK_CYCLES"
  expect_eq "$name: a moving picture on every monitor of the last layout" "$(wait_listed_monitors_moving)" \
    "$(listed_monitors_showing moves)"
  end_with_key
  expect_eq "$name: a key ends it" "$EXITED:$EXIT_CODE" "1:0"
}

# Primary display only: the primary's window draws, every other monitor's
# is a plain black topmost window over it, and a key or a mouse jump there
# still ends the saver. A stored Displays that no window writes means every
# display, silently, and the saver leaves it as it is.
test_primary_display_only() { each_layout primary_display_only_in "primary display only"; }
# secondary_paints_black: a 64 x 64 block at the centre of the second
# monitor (MONITORS_ROOT), painted magenta, is black again (every sample at
# most 8) within 5 s of the saver's windows (PID's) being invalidated.
BLOCK_READ=""
block_black() {
  BLOCK_READ="no shot"
  fresh_grab "$WORK/block.ppm" screen_part "$1" "$2" 64 64 || return 1
  BLOCK_READ="$(measure pamsumm -max -brief "$WORK/block.ppm")" || return 1
  awk -v m="$BLOCK_READ" 'BEGIN { exit !(m <= 8) }'
}
secondary_paints_black() {
  local x y w h bx by handle redraws=()
  read -r x y w h <<<"${MONITORS_ROOT[1]}"
  bx=$((x + w / 2 - 32)) by=$((y + h / 2 - 32))
  "$WORK/xgrab" --fill "$bx" "$by" 64 64 || { BLOCK_READ="xgrab --fill failed"; return 1; }
  block_black "$bx" "$by" && { BLOCK_READ="black before the window was told: the block was not painted"; return 1; }
  host saver-windows "$PID" 0 0
  for handle in $(grep '^window=' "$OUT" | sed 's/^window=//'); do redraws+=(redraw "$handle" \;); done
  [ ${#redraws[@]} -gt 0 ] || { BLOCK_READ="no window of the saver to invalidate"; return 1; }
  host "${redraws[@]}"
  grep -q '^redrawn=0' "$OUT" && { BLOCK_READ="a window could not be invalidated"; return 1; }
  wait_until 5 block_black "$bx" "$by"
}
# grey_backdrop: the X root grey, under every window: a black monitor is
# then the saver's own doing, not the black root showing through a window
# that paints nothing.
grey_backdrop() { timeout 10 xsetroot -solid '#808080'; }
primary_display_only_in() {
  local name="$1" n=${#MONITORS_ROOT[@]} setup shows kept expected
  if ! grey_backdrop; then
    fail "$name: a grey backdrop" "xsetroot failed"
    return
  fi
  while IFS='|' read -r setup shows kept; do
    [ -n "$setup" ] || continue
    local label="$name, $setup"
    expected="$(monitors_showing moves "$shows")"
    set_settings 77 5 9 12 4 1
    eval "host $setup"
    pointer_to "$PX" "$PY"
    start_saver "$label" /s || continue
    host saver-windows "$PID" "$n" 30000
    expect_eq "$label: a topmost window at each monitor's rectangle" "$(saver_windows_now)" \
      "$MONITORS_WINE topmost=1"
    local secondary
    secondary="$(secondary_window)"
    host no-errorbox 300
    expect_eq "$label: no error box" "$(val box)" 0
    expect_eq "$label: what each monitor shows, the primary first" "$(wait_monitors "$expected")" "$expected"
    if [ "$shows" == black ]; then
      # Under Wine a window that paints nothing shows black as well (its
      # surface starts zeroed): a block painted magenta over it, then the
      # window invalidated, must come back black by its own painting.
      WHY='the block read $BLOCK_READ'
      check "$label: the black secondary paints its black itself (a block painted over comes back black)" \
        secondary_paints_black
    fi
    host activate "$secondary" \; key 32 \; wait-exit "$PID" 15000
    expect_eq "$label: the secondary monitor's window is made the active one" "$(val foreground)" 1
    expect_eq "$label: a key on a secondary monitor's window ends it" "$(val exited):$(val code)" "1:0"
    host reg-dump
    expect_eq "$label: the stored value is left as it was" "$(val Displays)" "$kept"
  done <<'TABLE'
reg-dword Displays 1|black|dword:1
reg-dword Displays 2|moves|dword:2
reg-text Displays 1|moves|type1:2
TABLE

  set_settings 77 5 9 12 4 1
  host reg-dword Displays 1
  pointer_to "$PX" "$PY"
  start_saver "$name, Displays 1: slow movement" /s || return
  host saver-windows "$PID" "$n" 30000
  sleep 1
  glide_onto_secondary
  stays_running "$name, Displays 1: slow movement onto a black secondary does not end it" || return 0
  pointer_by -101 0
  host wait-exit "$PID" 15000
  expect_eq "$name, Displays 1: a jump of 101 pixels on a black secondary ends it" "$(val exited):$(val code)" "1:0"
}

DISPLAY_TESTS+=(every_display display_change display_change_soak primary_display_only)
