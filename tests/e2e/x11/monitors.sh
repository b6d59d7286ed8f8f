# The x11 suite on several monitors: --fullscreen, --displays primary, --root
# per monitor, and monitors that come and go.
# Sourced by tests/e2e/x11/run, after helpers.sh.
# shellcheck shell=bash disable=SC2034

# ---------------------------------------------------- several monitors
# start_monitors SIZE MONITOR...: a new Xvfb with these RandR monitors (see
# set_monitors); MONS gets "W H X Y" per monitor, the primary first.
MONS=()
start_monitors() {
  local size="$1"
  shift
  stop_xvfb
  # -noreset: without it the monitors set below vanish whenever the last
  # client leaves.
  start_xvfb "$size" -br -noreset
  wait_until 10 xwininfo -root >/dev/null 2>&1 || return 1
  set_monitors "$@" || return 1
  MONS=("${MONITORS[@]}")
  [ "$(xrandr --listmonitors | head -n1)" = "Monitors: $#" ]
}

monitor_geometries() {
  local m
  for m in "${MONS[@]}"; do
    set -- $m
    echo "${1}x${2}+${3}+${4}"
  done | sort | tr '\n' ' '
}
# Each monitor as a rectangle of the root (X,Y,W,H), the primary first.
monitor_rects() {
  local m
  for m in "${MONS[@]}"; do
    set -- $m
    echo "$3,$4,$1,$2"
  done
}
every_monitor_covered() {
  local m
  for m in "${MONS[@]}"; do covered root $(set -- $m; echo "$3 $4 $1 $2") || return 1; done
}
# The primary shows a picture and every other monitor is pure black.
only_primary_drawn() {
  local m
  covered root $(set -- ${MONS[0]}; echo "$3 $4 $1 $2") || return 1
  for m in "${MONS[@]:1}"; do
    black root $(set -- $m; echo "$3 $4 $1 $2") || return 1
  done
}
monitor_stats() {
  local m
  for m in "${MONS[@]}"; do set -- $m; echo "[$m] $(stats root $3 $4 $1 $2)"; done | tr '\n' ' '
}
# The --fps lines each monitor's picture should print: the full-screen grid
# at the default detail 18 is Round(h / 5) rows by Round(rows * w / h)
# columns. The primary is display 1.
expected_fps_lines() {
  local m k=0
  for m in "${MONS[@]}"; do
    set -- $m
    k=$((k + 1))
    awk -v w="$1" -v h="$2" -v x="$3" -v y="$4" -v k="$k" -v n="${#MONS[@]}" 'BEGIN {
      rows = int(h / 5 + 0.5); cols = int(rows * w / h + 0.5)
      printf "grid %dx%d, view %dx%d, display %d of %d at +%d+%d%s\n", rows, cols, w, h, k, n, x, y,
        (k == 1 ? " (primary)" : "") }'
  done | sort -t' ' -k7n
}
# The last report's line of each display, from the grid on.
last_fps_lines() {
  grep -o 'grid .*' "$SAVER_LOG" | tail -n "${#MONS[@]}" | sort -t' ' -k7n
}
last_fractals() {
  grep -o 'fractal [0-9]*' "$SAVER_LOG" | tail -n "${#MONS[@]}" | sort -u | wc -l
}

# start_multi NAME [--displays primary]: velorin --fullscreen --fps with the
# cursor at the primary's centre, once every monitor shows what it should.
start_multi() {
  local label="$1" m
  shift
  read -ra m <<<"${MONS[0]}"
  CUR_X=$((m[2] + m[0] / 2))
  CUR_Y=$((m[3] + m[1] / 2))
  xdotool mousemove "$CUR_X" "$CUR_Y"
  if [ "$*" = "--displays primary" ]; then
    start_saver "$label" --ready only_primary_drawn --within 30 -- --fullscreen --fps "$@"
  else
    start_saver "$label" --ready every_monitor_covered --within 20 -- --fullscreen --fps "$@"
  fi
}
# Moves the cursor to (X, Y) in steps of at most 50 pixels on each axis.
glide_to() {
  local tx="$1" ty="$2" dx dy
  while [ "$CUR_X" -ne "$tx" ] || [ "$CUR_Y" -ne "$ty" ]; do
    dx=$((tx - CUR_X)); dy=$((ty - CUR_Y))
    [ "$dx" -gt 50 ] && dx=50; [ "$dx" -lt -50 ] && dx=-50
    [ "$dy" -gt 50 ] && dy=50; [ "$dy" -lt -50 ] && dy=-50
    CUR_X=$((CUR_X + dx)); CUR_Y=$((CUR_Y + dy))
    xdotool mousemove "$CUR_X" "$CUR_Y"
  done
}
# A grey window over the whole screen, under the saver's: black on a
# monitor is then velorin's own doing, not the black root showing through.
grey_backdrop() {
  helper_window "$SCREEN_W" "$SCREEN_H" grey 0 0 0x808080
}

test_monitors_fullscreen() {
  local n=${#MONS[@]}
  start_multi "fullscreen: a picture over every monitor" || return
  pass "fullscreen: a picture over every monitor"
  WHY='velorin: $(velorin_windows); monitors: $(monitor_geometries)'
  check "fullscreen: one window per monitor, at exactly its rectangle" \
    test "$(velorin_windows)" = "$(monitor_geometries)"
  check "fullscreen: the picture moves on every monitor" picture_moves 10 root $(monitor_rects)
  if [ "$LAYOUT" = left_of_and_above_the_primary ]; then
    # What lies outside every monitor is left alone: the black root.
    WHY='stats $(stats root 0 0 1024 600), $(stats root 1824 0 480 600)'
    check "fullscreen: outside the monitors the screen stays black" \
      eval 'black root 0 0 1024 600 && black root 1824 0 480 600'
  fi
  WHY='got [$(last_fps_lines | tr "\n" ";")], expected [$(expected_fps_lines | tr "\n" ";")]'
  check "fullscreen: each display's grid follows its own size (--fps)" \
    wait_until 10 eval '[ "$(last_fps_lines)" = "$(expected_fps_lines)" ]'
  WHY='$(grep -o "fractal [0-9]*" "$SAVER_LOG" | tail -n $n | tr "\n" " ")'
  check "fullscreen: with --random every display draws the same pattern" test "$(last_fractals)" = 1
  xdotool key a
  check_ends "fullscreen: a key ends it (status 0)"
}

test_monitors_primary_only() {
  local n=${#MONS[@]}
  grey_backdrop || { fail "primary only: helper window" "it did not appear"; return; }
  start_multi "primary only: the field on the primary, every other monitor black" --displays primary || return
  pass "primary only: the field on the primary, every other monitor black"
  WHY='velorin: $(velorin_windows); monitors: $(monitor_geometries)'
  check "primary only: one window per monitor, at exactly its rectangle" \
    test "$(velorin_windows)" = "$(monitor_geometries)"
  check "primary only: the primary's picture moves while the black stays still" \
    only_first_moves 10 root $(monitor_rects)
  WHY='log: $(tail -n 3 "$SAVER_LOG" | tr "\n" ";"), expected [$(expected_fps_lines | head -n1)]'
  check "primary only: --fps reports the primary alone, as display 1 of $n" \
    wait_until 10 eval '[ "$(grep -c "display" "$SAVER_LOG")" -ge 2 ] && ! grep -q "display [^1]" "$SAVER_LOG" &&
      [ "$(grep -o "grid .*" "$SAVER_LOG" | tail -n1)" = "$(expected_fps_lines | grep "display 1 ")" ]'
  xdotool key a
  check_ends "primary only: a key ends it (status 0)"
}

# Over to the centre of the first secondary monitor in steps of 50 pixels: no
# jump, though the cursor changes windows on the way; the same over a black
# secondary. Then 101 pixels at once, within that monitor.
test_monitors_slow_moves_and_jumps() {
  local how sec_x sec_y extra primary
  set -- ${MONS[1]}
  sec_x=$(($3 + $1 / 2))
  sec_y=$(($4 + $2 / 2))
  primary="$(monitor_rects | head -n1)"
  grey_backdrop || { fail "mouse: helper window" "it did not appear"; return; }
  for how in "fullscreen mouse" "primary only mouse"; do
    if [ "$how" = "fullscreen mouse" ]; then extra=(); else extra=(--displays primary); fi
    start_multi "$how: starts" "${extra[@]}" || continue
    glide_to "$sec_x" "$sec_y"
    check_stays "$how: slow movement onto a secondary monitor does not end it" "$primary"
    if running "$SAVER"; then
      xdotool mousemove "$((sec_x + 101))" "$sec_y"
      check_ends "$how: a jump of 101 on a secondary monitor ends it"
    fi
    kill_saver
  done
}

# --root as XScreenSaver runs it on each monitor: a window of its own over
# that monitor in XSCREENSAVER_WINDOW. The window starts grey, so black is
# velorin's doing.
#   window on   shows  options
ROOT_CASES="
secondary     black  --displays primary
primary       field  --displays primary
secondary     field
"
test_monitors_root_windows() {
  local where shows opts name s helper
  while read -r where shows opts; do
    [ -n "$where" ] || continue
    name="root${opts:+ $opts}, a window on the $where"
    if [ "$where" = primary ]; then set -- ${MONS[0]}; else set -- ${MONS[1]}; fi
    helper_window 320 240 saverwin "$(($3 + 40))" "$(($4 + 40))" 0x808080 ||
      { fail "$name" "the helper window did not appear"; continue; }
    s="$HELPER_WIN"
    helper="$HELPER_PID"
    if [ "$shows" = black ]; then
      # shellcheck disable=SC2086
      start_saver "$name: black" --ready 'black "$s"' --within 30 \
        --env "XSCREENSAVER_WINDOW=$s" -- --root $opts || continue
      pass "$name: black"
      kill -USR1 "$helper"  # XScreenSaver's window goes away
      check_ends "$name: destroying the window ends it with status 0"
    else
      # shellcheck disable=SC2086
      start_saver "$name: the field" --ready 'covered "$s"' --within 30 \
        --env "XSCREENSAVER_WINDOW=$s" -- --root $opts || continue
      pass "$name: the field"
      check "$name: the field moves" picture_moves 10 "$s"
      kill_saver
    fi
    stop_pid "$helper"
  done <<<"$ROOT_CASES"
}

# ---------------------------------------------------- a night on a desk
# Monitors that come and go while --fullscreen runs, with no input. Each
# test starts an Xvfb of its own in one of the kit's layouts.

# use_layout NAME: a new Xvfb in that layout of E2E_LAYOUTS; LAYOUT_SPECS
# gets its monitors as set_monitors takes them.
LAYOUT_SPECS=()
use_layout() {
  local name size monitors
  while read -r name size monitors; do
    [ "$name" = "$1" ] || continue
    read -ra LAYOUT_SPECS <<<"$monitors"
    start_monitors "$size" "${LAYOUT_SPECS[@]}"
    return
  done <<<"$E2E_LAYOUTS"
  return 1
}
# relayout MONITOR...: every monitor of the layout deleted, then these set
# (as set_monitors takes them): the desk laid out anew, as a system does
# when a monitor drops out.
relayout() {
  local m name deletes=()
  for m in "${LAYOUT_SPECS[@]}"; do
    name="${m%%:*}"
    deletes+=(--delete "${name#\*}")
  done
  LAYOUT_SPECS=("$@")
  set_monitors "${deletes[@]}" "$@" || return 1
  CHANGED="${EPOCHREALTIME/[.,]/}"
  CHANGED=$((CHANGED / 1000))
}
root_size() { xwininfo -root 2>/dev/null | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
# screen_size WxH: the screen resized with xrandr --fb, which announces it
# (RRScreenChangeNotify). Xvfb's one output keeps its mode, which a smaller
# screen cannot hold: xrandr then complains and leaves that output off, but
# the screen takes the new size, and that is what counts here.
screen_size() {
  changed xrandr --fb "$1"
  [ "$(root_size)" = "$1" ]
}
# The monitors as the server lists them now, each cut to the screen (what
# lies off the screen cannot be shown, and a monitor wholly off it is
# none): MONS, "W H X Y" each, the primary first.
server_monitors() {
  local size list
  size="$(root_size)"
  list="$(xrandr --listmonitors 2>/dev/null)" || return 1
  # " 0: *P 1280/320x720/180+1024+600  screen": a '*' marks the primary,
  # a '+' a monitor the server made itself.
  mapfile -t MONS < <(awk -v sw="${size%x*}" -v sh="${size#*x}" 'NR > 1 {
      split($3, g, /[x+]/); split(g[1], w, "/"); split(g[2], h, "/")
      x0 = g[3]; y0 = g[4]; x1 = x0 + w[1]; y1 = y0 + h[1]
      if (x0 < 0) x0 = 0; if (y0 < 0) y0 = 0; if (x1 > sw) x1 = sw; if (y1 > sh) y1 = sh
      if (x1 > x0 && y1 > y0) print ($2 ~ /^[+]?[*]/ ? 0 : 1), x1 - x0, y1 - y0, x0, y0 }' <<<"$list" |
    sort -s -k1,1n | cut -d' ' -f2-)
  [ ${#MONS[@]} -gt 0 ]
}
# check_follows NAME EVENT_MS: the saver's windows are exactly the monitors
# the server lists, within the promised 2 s of the change (EVENT_MS, when the
# xrandr command that made it returned); then each is drawn over. From the
# change on, only the windows are read, again and again, while the server's
# monitors (slower to ask for) are read beside them. What is held against
# the promise is the last time the windows were seen wrong (when that read
# was answered), every read after it seeing them right: on a loaded machine
# one read can take a second, and the time between reads is the test's, not
# the saver's; a saver seen wrong after 2 s is late.
FOLLOW_MS=2000
check_follows() {
  local label="$1" event="$2" seen="$TMP/follow.seen" want="$TMP/follow.want" reader took asked w right="" now_us
  : >"$seen"
  : >"$want"
  (server_monitors && monitor_geometries >"$want") &
  reader=$!
  # As few programs started per read as can be: on a loaded machine each
  # one takes a while.
  while :; do
    asked="${EPOCHREALTIME/[.,]/}"
    w="$(velorin_windows)"
    now_us="${EPOCHREALTIME/[.,]/}"
    printf '%d|%s|%d\n' $((asked / 1000)) "$w" $((now_us / 1000)) >>"$seen"
    [ -n "$right" ] || kill -0 "$reader" 2>/dev/null || right="$(<"$want")"
    [ -z "$right" ] || [ "$w" != "$right" ] || break
    [ $((now_us / 1000)) -lt $((event + 15000)) ] || break
    sleep 0.05
  done
  wait "$reader" 2>/dev/null
  WHY='the server lists no monitor: $(xrandr --listmonitors 2>&1 | tr "\n" ";")'
  check "$label: the server lists the new monitors" server_monitors || return 1
  took="$(awk -F'|' -v want="$(monitor_geometries)" -v event="$event" '
    $2 == want { right = 1; next } { right = 0; wrong = $3 - event }
    END { if (!right) print "not within 15 s; the last read: " $2; else print wrong + 0 }' "$seen")"
  log "$label: reads of the windows (asked, answered; ms after the change): $(awk -F'|' -v e="$event" '{ printf "%d-%d%s ", $1 - e, $3 - e, ($2 == w ? " right" : "") }' w="$(monitor_geometries)" "$seen")"
  expect_num "$label: ms after the change the windows were last seen wrong (at most $FOLLOW_MS)" \
    "$took" "<=" "$FOLLOW_MS"
  WHY='$(monitor_stats)'
  check "$label: every monitor drawn over" wait_until 10 every_monitor_covered
}
# changed COMMAND...: runs an xrandr command that changes the layout; CHANGED
# gets the time it returned, for check_follows. Its status is the command's.
CHANGED=0
changed() {
  local rc=0
  "$@" >/dev/null 2>&1 || rc=$?
  CHANGED="${EPOCHREALTIME/[.,]/}"
  CHANGED=$((CHANGED / 1000))
  return "$rc"
}

# A monitor added where there was none, one removed, the screen made
# smaller and back. Xvfb sends no RandR event for a monitor set or deleted
# by hand, only for the screen's new size: the first two the saver must find
# by reading the monitors again on its own.
test_monitors_follow_changes() {
  use_layout left_of_and_above_the_primary ||
    { fail "follows changes: monitors set up" "$(xrandr --listmonitors 2>&1 | head -n 5)"; return; }
  start_multi "follows changes: starts over every monitor" || return
  # Right of the top monitor, where the screen was black.
  # An add that failed would leave the layout as it was, which the saver
  # already follows: the test cannot go on without it.
  WHY='$(xrandr --listmonitors 2>&1 | tr "\n" ";")'
  check "follows changes: xrandr --setmonitor adds the monitor N" \
    eval 'changed xrandr --setmonitor N 480/120x600/150+1824+0 none && monitors_listed N' || { kill_saver; return; }
  check_follows "follows changes: a monitor added with --setmonitor is covered within 2 s" "$CHANGED"
  check "follows changes: the added monitor's picture moves, as every other's" \
    picture_moves 10 root $(monitor_rects)
  WHY='$(xrandr --listmonitors 2>&1 | tr "\n" ";")'
  check "follows changes: xrandr --delmonitor removes the monitor L" \
    eval 'changed xrandr --delmonitor L && ! monitors_listed L' || { kill_saver; return; }
  check_follows "follows changes: a monitor removed with --delmonitor is released within 2 s" "$CHANGED"
  WHY='stats $(stats root 0 600 1024 768)'
  check "follows changes: where the removed monitor was, the black root shows" \
    wait_until 5 black root 0 600 1024 768
  WHY='the root is $(root_size)'
  check "follows changes: the screen made smaller (xrandr --fb 1824x1368)" screen_size 1824x1368
  # The added monitor is now off the screen and the primary crosses its edge.
  check_follows "follows changes: the windows follow the smaller screen within 2 s" "$CHANGED"
  WHY='the root is $(root_size)'
  check "follows changes: the screen back to its size (xrandr --fb 2304x1368)" screen_size 2304x1368
  check_follows "follows changes: the windows follow the screen back within 2 s" "$CHANGED"
  check "follows changes: after all that, every monitor's picture moves" \
    picture_moves 10 root $(monitor_rects)
  WHY='it ended (status $EXIT_STATUS): $(tail -n 2 "$SAVER_LOG" | tr "\n" " ")'
  check "follows changes: nothing but input ends it" eval 'running "$SAVER" || { ends_within "$SAVER" 0; false; }'
  xdotool key a
  check_ends "follows changes: a key still ends it (status 0)"
}

# The primary moved or replaced while the cursor rests on it: the windows'
# coordinates shift under the cursor, it is left over another monitor or
# over none, or the server moves it onto a screen made smaller. None of it
# is input. A small move afterwards is measured against the new layout, and
# a real jump still ends the saver.
#   name                                 layout                         new layout [new screen size]
PRIMARY_MOVES="
primary_and_its_neighbour_swap_places  two_side_by_side               *P:1024x768+1024+0 R:1024x768+0+0
primary_removed_another_made_primary   left_of_and_above_the_primary  *L:1024x768+0+600 T:800x600+1024+0
primary_unplugged_and_the_screen_shrinks sizes_that_differ            *S:1600x900+0+0 1600x900
"
primary_at() { set -- ${MONS[0]}; echo "+$3+$4"; }
test_primary_moved_under_the_cursor() {
  local name layout after monitors newsize X Y SCREEN WINDOW
  while read -r name layout after; do
    [ -n "$name" ] || continue
    use_layout "$layout" || { fail "$name: monitors set up" "$(xrandr --listmonitors 2>&1 | head -n 5)"; continue; }
    start_multi "$name: starts" || continue
    newsize=""
    read -ra monitors <<<"$after"
    if [[ "${monitors[-1]}" != *:* ]]; then newsize="${monitors[-1]}"; unset 'monitors[-1]'; fi
    relayout "${monitors[@]}" || { fail "$name: the new layout" "xrandr --setmonitor failed"; kill_saver; continue; }
    if [ -n "$newsize" ]; then
      WHY='the root is $(root_size)'
      check "$name: the screen made smaller ($newsize)" screen_size "$newsize"
    fi
    # The change taken in first: only then does "it did not end" say anything.
    check_follows "$name: the windows follow the new layout within 2 s" "$CHANGED"
    if [ ${#MONS[@]} -gt 1 ]; then
      # Monitors that swap places leave the windows where they were: only
      # the report of which display is the primary shows the new layout.
      WHY='last report of the primary: [$(grep -o "at +[0-9]*+[0-9]* (primary)" "$SAVER_LOG" | tail -n1)], expected at $(primary_at)'
      check "$name: --fps names the new primary (display 1)" wait_until 5 eval \
        '[ "$(grep -o "at +[0-9]*+[0-9]* (primary)" "$SAVER_LOG" | tail -n1)" = "at $(primary_at) (primary)" ]'
    fi
    check_stays "$name: the change does not end it" "$(monitor_rects | head -n1)" || { kill_saver; continue; }
    eval "$(xdotool getmouselocation --shell)"
    if [ -n "$newsize" ]; then
      WHY='the cursor is at $X,$Y, it was at $CUR_X,$CUR_Y'
      check "$name: the server moved the cursor onto the smaller screen" \
        test "$X" -lt "${newsize%x*}" -a "$CUR_X" -ge "${newsize%x*}"
    fi
    xdotool mousemove "$((X - 30))" "$((Y + 20))"
    check_stays "$name: a small move after the change does not end it" "$(monitor_rects | head -n1)" ||
      { kill_saver; continue; }
    xdotool mousemove "$((X - 30 - 101))" "$((Y + 20))"
    check_ends "$name: a jump of 101 then ends it"
  done <<<"$PRIMARY_MOVES"
}

# Two monitors of one size side by side: each animates from its own seed,
# so their pictures differ. Mirrored pictures differ too, for the moment
# between their swaps, so they must differ grab after grab.
test_equal_monitors_differ() {
  local apart
  use_layout two_side_by_side ||
    { fail "equal monitors: monitors set up" "$(xrandr --listmonitors 2>&1 | head -n 5)"; return; }
  start_multi "equal monitors: starts" || return
  apart="$("$XPROBE" apart root 10 5 0.25 0,0,1024,768 1024,0,1024,768 2>&1)"
  log "equal monitors: grabs running that differed, then the fractions of pixels: $apart"
  WHY='longest run of grabs that differed, then the last fractions of pixels that differ: [$apart]'
  check "equal monitors: the two pictures differ in over a quarter of their pixels, five grabs running" \
    eval '[[ "${apart%% *}" =~ ^[0-9]+$ ]] && [ "${apart%% *}" -ge 5 ]'
  xdotool key a
  check_ends "equal monitors: a key ends it (status 0)"
}

# scripts/soak for three minutes (VELORIN_E2E_SOAK_SECONDS): three monitors
# laid out anew every 3 s, no input. It fails when velorin ended, when its
# memory grew past its bound after the first minute, or when a monitor of
# the last layout does not move. Its samples (seconds, resident kB,
# monitors) are shown here.
test_soak() {
  local seconds="${VELORIN_E2E_SOAK_SECONDS:-180}" rc samples
  VELORIN_SOAK_REPORT="$TMP/soak.samples" "$VELORIN_ROOT/scripts/soak" "$seconds" >"$TMP/soak.log" 2>&1
  rc=$?
  log "soak: resident memory (seconds kB monitors), then its checks:"
  sed 's/^/    /' "$TMP/soak.samples" >&2
  grep -E '^(ok|FAILED|SKIPPED) - |growth|each turn' "$TMP/soak.log" | sed 's/^\[velorin\] //; s/^/    /' >&2
  WHY='status $rc: $(grep -E "^FAILED|error" "$TMP/soak.log" | head -n 5 | tr "\n" " ")'
  check "soak: velorin ran $seconds s of layout changes, memory flat, every last monitor moving" test "$rc" = 0
  samples="$(awk '$1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/' "$TMP/soak.samples" | wc -l)"
  expect_num "soak: a resident memory figure every 10 s" "$samples" ">=" "$((seconds / 10))"
}

