# The settings window (/c): its layout, its picture, its controls, what it
# saves, and what it holds over many changes.
# shellcheck shell=bash

# A point inside each control (its centre in the layout).
declare -A CTL_AT=(
  [speed_slider]="73 414" [effects_slider]="73 470" [fractal_slider]="247 414" [detail_slider]="246 470"
  [color_slider]="431 414" [random_box]="293 393" [displays_box]="336 449" [fractal_caption]="187 394"
  [fps_label]="373 470"
  [save_button]="70 517" [cancel_button]="463 517"
)
# control NAME: the host's description of that control, read with val.
control() { host control "$HWND" ${CTL_AT[$1]}; }
# scroll NAME POS: the user drags the slider to POS and lets go.
scroll() { host scroll "$HWND" ${CTL_AT[$1]} "$2"; }
click() { host click "$HWND" ${CTL_AT[$1]}; }
# real_click NAME: a left click at the control through the X server, as a
# real mouse reaches Wine.
real_click() {
  local at=(${CTL_AT[$1]})
  pointer_to $((${SET_ORIGIN%,*} + at[0])) $((${SET_ORIGIN#*,} + at[1]))
  timeout 10 xdotool click 1
  sleep 0.3
}
# Tahoma, as Windows has it, from Wine's own fonts.
install_tahoma() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" f
  for f in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
    [ -f "$fonts/${f##*/}" ] || cp "$f" "$fonts/" || fail "Tahoma" "cannot install $f"
  done
}
# slider_at NAME POS: the slider's position is POS (its description stays in
# the last host call's output).
slider_at() {
  control "$1"
  [ "$(val position)" == "$2" ]
}
# The five slider positions and the check box state.
positions() {
  local t out=""
  for t in speed_slider effects_slider fractal_slider detail_slider color_slider; do
    control "$t"
    out+="$(val position) "
  done
  control random_box
  echo "${out}$(val checked)"
}
# settings_shot FILE: the window's client area as the screen shows it.
settings_shot() {
  local ox="${SET_ORIGIN%,*}" oy="${SET_ORIGIN#*,}" cw="${SET_CLIENT%,*}" ch="${SET_CLIENT#*,}"
  shot "$WORK/root.ppm"
  pamcut -left "$ox" -top "$oy" -width "$cw" -height "$ch" "$WORK/root.ppm" | pamdepth 255 >"$1"
}
# picture_shot OUT: the picture as its own window draws it. Wine renders an
# OpenGL child window into a hidden X window of the child's size and does not
# show it on the screen, so it is read from there (as the preview's is). The
# viewport keeps the designed layout: the picture fills the top 381 rows, its
# top row cut, and the last row shows the clear colour.
PICTURE_W=512
PICTURE_H=382
picture_shot() {
  local id
  id="$(hidden_window "$PICTURE_W" "$PICTURE_H")"
  [ -n "$id" ] && "$WORK/xgrab" "$id" "$WORK/picture-full.ppm" 2>/dev/null || return 1
  pamdepth 255 "$WORK/picture-full.ppm" | pamcut -top 0 -height 381 >"$1"
}
# How far a picture is from plain silver (mean absolute difference).
off_silver() {
  local w h
  read -r w h < <(pamfile -size "$1")
  ppmmake rgb:c0/c0/c0 "$w" "$h" >"$WORK/silver.ppm"
  diff_of "$1" "$WORK/silver.ppm"
}
# Waits until the picture shows a drawn frame, neither the silver it is
# cleared to nor black; leaves the picture in FILE.
wait_settings_picture() {
  local i
  for i in $(seq 60); do
    if picture_shot "$1"; then
      awk -v d="$(off_silver "$1")" -v m="$(mean_of "$1")" 'BEGIN { exit !(d > 8 && m > 20) }' &&
        return 0
    fi
    sleep 0.25
  done
  return 1
}
# picture_repaints: the frame counter for judging the picture still
# (REPAINTS): every frame clears the row under the picture (row 381 of the
# hidden window) to silver, and a block of it painted magenta is painted
# over by the next one. picture_shot leaves that row out.
picture_repaints() {
  local id
  id="$(hidden_window "$PICTURE_W" "$PICTURE_H")"
  repaints_at 0 381 64 1 "${id:-none}"
}
# fps_label_counts: the hidden FPS label shows frames counted in the last
# second (a picture that stands still is then not one that nothing draws).
fps_label_counts() {
  control fps_label
  [[ "$(val text) shown=$(val visible)" == "FPS "[1-9]*" shown=0" ]]
}
check_fps_counts() {
  WHY='the label read "$(val text)", shown=$(val visible)'
  check "$1" wait_until 5 fps_label_counts
}

# label_width DESIGN MEASURED: the width a label of DESIGN width takes for a
# text MEASURED wide: the wider of the two. A measurement that is no width
# (nothing printed, -1 for a face the system lacks) is said, never taken
# for the design's.
label_width() {
  [[ "$2" =~ ^[0-9]+$ ]] || { echo "no width of its text measured: '$2'"; return 1; }
  echo $(($2 > $1 ? $2 : $1))
}

# The window and every control as laid out: class, place, text, font,
# slider ranges, steps and ticks, and the positions the stored values give.
test_settings_layout() {
  local name="settings window"
  install_tahoma
  set_settings 40 6 12 15 7 0
  start_saver "$name" /c || return
  expect_eq "$name: fixed single frame, system menu and close box only" "$SET_FRAME" "caption sysmenu"
  expect_eq "$name: outer size" "$SET_SIZE" "520,570"
  local left=$(((SCREEN_W - 520) / 2)) top=$(((SCREEN_H - 570) / 2))
  expect_eq "$name: centred on the screen" "$SET_RECT" "$left,$top,$((left + 520)),$((top + 570))"

  local ctl x y w h cls text shown kind expected pl pt pw ph pos
  while IFS='|' read -r ctl x y w h cls text shown kind expected; do
    [ -n "$ctl" ] || continue
    host control "$HWND" $((x + w / 2)) $((y + h / 2))
    IFS=, read -r pl pt pw ph <<<"$(val pos)"
    pos="$pl,$pt,$pw,$ph"
    local shown_text got_class got_shown
    shown_text="$(val text)"
    got_class="$(val class | tr 'A-Z' 'a-z')"
    got_shown="$(val visible)"
    if [ "$kind" == text ]; then
      # A label widens to its text in Tahoma bold 13 px, never narrows: its
      # width tells the font where the text is wider than the design.
      host text-width Tahoma 13 700 "$shown_text"
      local need
      if need="$(label_width "$w" "$(val width)")"; then
        expect_eq "$name: $ctl width fits its text in Tahoma bold 13 px" "$pw" "$need"
      else
        fail "$name: $ctl width fits its text in Tahoma bold 13 px" "$need"
      fi
      pos="$pl,$pt,$w,$ph"
    fi
    expect_like "$name: $ctl class, place, text, shown" \
      "$got_class|$pos|$shown_text|$got_shown" "$cls|$x,$y,$w,$h|$text|$shown"
    case "$kind" in
      slider)
        expect_eq "$name: $ctl range, position, steps, ticks below" \
          "$(val range) $(val position) $(val line) $(val page) $(val tics) $(val slider)" "$expected" ;;
      box) expect_eq "$name: $ctl kind and state" "$(val button) $(val checked)" "$expected" ;;
      button) expect_eq "$name: $ctl kind" "$(val button)" "$expected" ;;
    esac
  done <<'TABLE'
speed_caption|9|384|44|20|static|Speed|1|text
speed_slider|3|408|140|12|msctls_trackbar32||1|slider|0..100 40 1 2 101 horz autoticks below
effects_caption|9|440|49|20|static|Effects|1|text
effects_slider|3|464|140|12|msctls_trackbar32||1|slider|1..10 6 1 2 10 horz autoticks below
fractal_caption|163|384|48|20|static|Fractal 12|1|text
fractal_slider|157|408|180|12|msctls_trackbar32||1|slider|1..30 12 1 2 30 horz autoticks below
detail_caption|163|440|57|20|static|Detailed|1|text
detail_slider|156|464|180|12|msctls_trackbar32||1|slider|1..20 15 1 2 20 horz autoticks below
random_box|256|385|74|17|button|Random|1|box|checkbox lefttext 0
displays_box|256|441|160|17|button|Primary display only|1|box|checkbox lefttext 0
color_caption|356|384|37|20|static|Color|1|text
color_slider|356|408|150|12|msctls_trackbar32||1|slider|1..10 7 1 2 10 horz autoticks below
fps_label|360|460|26|20|static|FPS*|0|text
save_button|10|505|120|25|button| Save Settings|1|button|push
cancel_button|426|505|75|25|button|Cancel|1|button|push
TABLE
  cancel_settings
}

# The picture: drawn above a silver strip, moving, and regenerated only by a
# new pattern or detail; the FPS label counts the frames.
test_settings_picture() {
  local name="settings picture"
  # Speed 0 holds the picture still, so any change is a regeneration.
  set_settings 0 4 5 14 3 0
  start_saver "$name" /c || return
  if ! wait_settings_picture "$WORK/a.ppm"; then
    fail "$name" "nothing drawn in the picture area"
    return
  fi
  pass "$name: a frame is drawn in the picture area"
  # The strip below, where no control is: a band under the sliders across
  # the window, and the gap between the first and second columns.
  settings_shot "$WORK/client.ppm"
  pamcut -left 5 -width 502 -top 482 -height 20 "$WORK/client.ppm" >"$WORK/band.ppm"
  pamcut -left 145 -width 10 -top 382 -height 113 "$WORK/client.ppm" >"$WORK/gap.ppm"
  expect_eq "$name: the strip under the picture is silver (min max of band and gap)" \
    "$(pamsumm -min -brief "$WORK/band.ppm") $(pamsumm -max -brief "$WORK/band.ppm") $(pamsumm -min -brief "$WORK/gap.ppm") $(pamsumm -max -brief "$WORK/gap.ppm")" \
    "192 192 192 192"
  # The picture's own window: at the top, the controls beside it, never
  # taking the focus or input; the picture's lower edge 154 rows above the
  # bottom of the designed 535-row client area, the row under it silver.
  host picture "$HWND"
  expect_eq "$name: drawn in a disabled child window of its own, 512 x 382 at the top" \
    "$(val picture-pos) $(val picture-styles) owndc=$(val picture-owndc)" \
    "0,0,512,382 child,visible,disabled owndc=1"
  pamcut -top 381 -height 1 "$WORK/picture-full.ppm" | pamdepth 255 >"$WORK/row381.ppm"
  pamcut -top 380 -height 1 "$WORK/picture-full.ppm" | pamdepth 255 >"$WORK/row380.ppm"
  expect_eq "$name: the picture ends at row 380, row 381 is the silver clear colour (min max)" \
    "$(pamsumm -min -brief "$WORK/row381.ppm") $(pamsumm -max -brief "$WORK/row381.ppm") $(off_silver "$WORK/row380.ppm" | awk '{ print ($1 > 8) ? "drawn" : "silver" }')" \
    "192 192 drawn"

  check_fps_counts "$name: the hidden FPS label counts the frames of a second (polled)"

  # Handlers that run without a change: a drag ending where it started, and
  # the Random box, leave the picture as it is.
  picture_repaints
  fresh_grab "$WORK/a.ppm" picture_shot || fail "$name: a picture before the handlers" "$WHY"
  scroll fractal_slider 5
  scroll detail_slider 14
  scroll color_slider 3
  click random_box
  judge_kept "$name: unmoved sliders and Random leave the picture while frames are drawn (fresh grabs)" \
    "$WORK/a.ppm" "$REPAINTS" picture_shot
  control random_box
  expect_eq "$name: the Random box toggled" "$(val checked)" 1

  # Each change against a fresh picture from just before it.
  fresh_grab "$WORK/b.ppm" picture_shot || fail "$name: a picture before a new pattern" "$WHY"
  scroll fractal_slider 9
  control fractal_caption
  expect_eq "$name: the label follows a new pattern" "$(val text)" "Fractal 9"
  judge_changes "$name: a new pattern regenerates (fresh grabs, polled)" "$MOVE_S" "$WORK/b.ppm" picture_shot
  fresh_grab "$WORK/c.ppm" picture_shot || fail "$name: a picture before a new detail" "$WHY"
  scroll detail_slider 15
  judge_changes "$name: a new detail regenerates (fresh grabs, polled)" "$MOVE_S" "$WORK/c.ppm" picture_shot
  fresh_grab "$WORK/d.ppm" picture_shot || fail "$name: a picture before a new colour" "$WHY"
  scroll color_slider 6
  judge_changes "$name: a new colour shows (fresh grabs, polled)" "$MOVE_S" "$WORK/d.ppm" picture_shot
  check_fps_counts "$name: with Speed 0 frames are still drawn (the FPS label counts, polled)"
  judge_still "$name: with Speed 0 the picture stays while frames are drawn (fresh grabs)" \
    "$STILL_S" "$REPAINTS" picture_shot
  scroll speed_slider 100
  judge_moves "$name: with Speed 100 it moves (fresh grabs, polled)" "$MOVE_S" picture_shot
  host settings-window "$PID" 0
  expect_eq "$name: the window is still there" "$(val window)" "$HWND"
  cancel_settings
}

# Under Wine the form once drew its picture over the whole client area and
# every control showed as a black box: each label and button must show its
# face, light, with dark text on it.
test_settings_controls_visible() {
  local name="settings controls visible"
  install_tahoma
  set_settings 40 6 12 15 7 0
  start_saver "$name" /c || return
  if ! wait_settings_picture "$WORK/a.ppm"; then
    fail "$name" "nothing drawn in the picture area"
    return
  fi
  settings_shot "$WORK/client.ppm"
  local ctl x y w h light dark
  while IFS='|' read -r ctl x y w h; do
    [ -n "$ctl" ] || continue
    pamcut -left "$x" -top "$y" -width "$w" -height "$h" "$WORK/client.ppm" | ppmtopgm >"$WORK/ctl.pgm"
    # Share of light pixels (the face) and of dark ones (the text).
    light="$(pamthreshold -simple -threshold 0.6 "$WORK/ctl.pgm" | pamsumm -mean -brief)"
    dark="$(pamthreshold -simple -threshold 0.3 "$WORK/ctl.pgm" | pamsumm -mean -brief)"
    expect_eq "$name: $ctl shows a light face with dark text" \
      "$(awk -v l="$light" -v d="$dark" 'BEGIN { print (l > 0.5 && d < 0.97) ? "yes" : "no (light " l ", not dark " d ")" }')" "yes"
  done <<'TABLE'
Speed|9|384|44|20
Effects|9|440|49|20
Fractal|163|384|48|20
Detailed|163|440|57|20
Random|256|385|74|17
Primary display only|256|441|160|17
Color|356|384|37|20
Save button|10|505|120|25
Cancel button|426|505|75|25
TABLE
  # A check box draws its text left of its 13-pixel box, with a gap, and
  # clips what does not fit there.
  local box text width need
  for box in random_box displays_box; do
    control "$box"
    text="$(val text)"
    width="$(val pos | cut -d, -f3)"
    host text-width Tahoma 13 700 "$text"
    need="$(val width)"
    expect_eq "$name: the $text box's text fits left of its box" \
      "$(awk -v t="$need" -v w="$width" 'BEGIN { print (t > 0 && t + 17 <= w) ? "yes" : "no (" t " px of text in " w ")" }')" "yes"
  done
  cancel_settings
}

# A real click on any control keeps the window alive: the picture moves on
# and the window answers another process at once. Fractal 9 as the start
# makes a click on its track widen the label to "Fractal 11".
test_settings_clicks() {
  local name="settings clicks"
  set_settings 77 5 9 12 4 0
  start_saver "$name" /c || return
  if ! wait_settings_picture "$WORK/a.ppm"; then
    fail "$name" "nothing drawn in the picture area"
    return
  fi
  local ctl
  for ctl in speed_slider effects_slider fractal_slider detail_slider color_slider random_box displays_box save_button; do
    real_click "$ctl"
    host answers "$HWND" ${CTL_AT[fractal_caption]} 1000
    if [ "$(val answers)" != 1 ]; then
      fail "$name: after a click on $ctl the window answers within a second" "it did not"
      return
    fi
    pass "$name: after a click on $ctl the window answers within a second"
    judge_moves "$name: after a click on $ctl the picture moves (fresh grabs, polled)" "$MOVE_S" picture_shot
  done
  control fractal_caption
  expect_eq "$name: the track click moved the pattern by a page" "$(val text)" "Fractal 11"
  # The last control, Cancel, by the real mouse too: it closes the window.
  real_click cancel_button
  host wait-exit "$PID" 15000
  expect_eq "$name: a click on Cancel closes the window and ends the program" "$(val exited)" 1
  PID=""
}

# Save writes all six values and keeps the window open, as often as asked.
test_settings_save() {
  local name="settings save"
  set_settings 40 6 12 15 7 0
  start_saver "$name" /c || return
  scroll speed_slider 77
  scroll effects_slider 9
  scroll fractal_slider 21
  scroll detail_slider 3
  scroll color_slider 10
  click random_box
  expect_eq "$name: nothing written before the button" "$(settings_now)" \
    "dword:40 dword:6 dword:12 dword:15 dword:7 dword:0"
  click save_button
  local saved="dword:77 dword:9 dword:21 dword:3 dword:10 dword:1"
  expect_eq "$name: all six values written" "$(settings_now)" "$saved"
  host settings-window "$PID" 0
  expect_eq "$name: the window stays open" "$(val window)" "$HWND"
  host reg-clear
  click save_button
  expect_eq "$name: a second save writes them again" "$(settings_now)" "$saved"
  cancel_settings
}

# Primary display only, clicked as a user does: Save stores Displays 1 beside
# the six as they were, the next window opens with the box checked, and a
# second click and Save store 0.
test_settings_displays() {
  local name="settings Primary display only" six="dword:40 dword:6 dword:12 dword:15 dword:7 dword:0"
  local want displays
  set_settings 40 6 12 15 7 0
  for want in 1 0; do
    start_saver "$name" /c || return
    control displays_box
    expect_eq "$name: the box opens showing Displays $((1 - want))" "$(val checked)" "$((1 - want))"
    real_click displays_box
    control displays_box
    expect_eq "$name: a click sets the box to $want" "$(val checked)" "$want"
    click save_button
    host reg-dump
    displays="$(val Displays)"
    expect_eq "$name: Save stores Displays $want as a DWORD, the six as they were" \
      "$displays $(settings_now)" "dword:$want $six"
    cancel_settings
  done
}

# Cancel, Escape and the close box end the window without writing.
test_settings_close_without_saving() {
  local how action
  while IFS='|' read -r how action; do
    [ -n "$how" ] || continue
    local name="settings closed by $how"
    set_settings 40 6 12 15 7 0
    start_saver "$name" /c || continue
    scroll speed_slider 90
    scroll fractal_slider 20
    click random_box
    control fractal_slider
    local bar="$(val ctl)"
    # Held first: a process that ends before the wait starts keeps its code.
    eval "host hold \"\$PID\" \; $action \; wait-exit \"\$PID\" 15000"
    expect_eq "$name: the process ends" "$(val exited):$(val code)" "1:0"
    expect_eq "$name: nothing written" "$(settings_now)" "dword:40 dword:6 dword:12 dword:15 dword:7 dword:0"
  done <<'TABLE'
Cancel|click "$HWND" ${CTL_AT[cancel_button]}
Escape at the window|key-to "$HWND" 27
Escape at a slider (key preview)|key-to "$bar" 27
the close box|close-box "$HWND"
TABLE
}

# With Random on, the window opens on a drawn pattern, shows its number,
# and saves that number.
test_settings_random() {
  local name="settings with Random"
  set_settings 50 4 45 18 3 1
  start_saver "$name" /c || return
  control fractal_slider
  local p="$(val position)"
  expect_num "$name: fractal_slider holds a pattern from 1" "$p" ">=" 1
  expect_num "$name: to 30" "$p" "<=" 30
  control fractal_caption
  expect_eq "$name: the label shows it" "$(val text)" "Fractal $p"
  control random_box
  expect_eq "$name: the box is checked" "$(val checked)" 1
  click save_button
  expect_eq "$name: save stores it" "$(settings_now)" "dword:50 dword:4 dword:$p dword:18 dword:3 dword:1"
  cancel_settings
}

# A failed read: the error box, then a window that works, with what was read
# and the defaults for the rest.
test_settings_bad_registry() {
  local name setup message kept expected
  while IFS='|' read -r name setup message expected; do
    [ -n "$name" ] || continue
    name="settings, $name"
    set_settings 30 5 7 12 6 0
    eval "host $setup"
    launch /c
    host errorbox 30000
    if [ "$(val box)" != 1 ]; then
      fail "$name: error box" "none appeared"
      continue
    fi
    expect_eq "$name: the message in the error box" "$(val caption)|$(val message)|$(val button)" \
      "Velorin Screensaver|$message|OK"
    host settings-window "$PID" 30000
    HWND="$(val window)"
    SET_ORIGIN="$(val origin)"
    SET_CLIENT="$(val client)"
    if [ "${HWND:-0}" == 0 ]; then
      fail "$name: then the window" "none appeared"
      continue
    fi
    # Random is on among the defaults: fractal_slider shows a drawn pattern.
    expect_like "$name: sliders and box from what was read and the defaults" "$(positions)" "$expected"
    if wait_settings_picture "$WORK/a.ppm"; then
      pass "$name: the picture draws"
    else
      fail "$name: the picture draws" "nothing drawn"
    fi
    scroll detail_slider 10
    click save_button
    host reg-dump
    expect_eq "$name: save then writes the values" "$(val Detail) $(val Rands)" "dword:10 dword:1"
    cancel_settings
  done <<'TABLE'
Detail as a text|reg-text Detail 18|Invalid data type for 'Detail'|30 5 [1-9]* 18 3 1
Speed missing|reg-delete Speed|Failed to get data for 'Speed'|50 4 [1-9]* 18 3 1
TABLE
}

# Values no settings window stores: the sliders show them brought into their
# ranges, the window works, and a save stores what it shows.
test_settings_out_of_range() {
  local values expected name
  while IFS='|' read -r values expected; do
    [ -n "$values" ] || continue
    name="settings window with $values"
    set_settings $values
    start_saver "$name" /c || continue
    host no-errorbox 300
    expect_eq "$name: no error box" "$(val box)" 0
    expect_eq "$name: the sliders clamp" "$(positions)" "$expected"
    if wait_settings_picture "$WORK/a.ppm"; then
      pass "$name: the picture draws"
    else
      fail "$name: the picture draws" "nothing drawn"
    fi
    click save_button
    local p=($expected)
    expect_eq "$name: a save stores the clamped values" "$(settings_now)" \
      "dword:${p[0]} dword:${p[1]} dword:${p[2]} dword:${p[3]} dword:${p[4]} dword:${p[5]}"
    cancel_settings
  done <<'TABLE'
100000 11 -3 -7 11 0|100 10 1 1 10 0
50 0 31 1000 -1 0|50 1 30 20 1 0
TABLE
}

# Keys other than Escape go on to the focused slider: arrows move it by 1,
# page keys by 2, and a key that cannot move it further changes nothing.
test_settings_keys() {
  local name="settings keys"
  set_settings 0 4 27 14 3 0
  start_saver "$name" /c || return
  if ! wait_settings_picture "$WORK/a.ppm"; then
    fail "$name" "nothing drawn in the picture area"
    return
  fi
  control fractal_slider
  local bar="$(val ctl)" key expected
  while IFS='|' read -r key expected; do
    [ -n "$key" ] || continue
    # The key is posted and the position read by a sent message, which the
    # window may answer first: poll until the slider moved.
    host key-to "$bar" "$key"
    wait_until 3 slider_at fractal_slider "${expected%% *}" || true
    local p="$(val position)"
    control fractal_caption
    expect_eq "$name: key $key moves fractal_slider, the label follows" "$p $(val text)" "$expected"
  done <<'TABLE'
39|28 Fractal 28
37|27 Fractal 27
34|29 Fractal 29
34|30 Fractal 30
TABLE
  # At the end of the track: the handler runs, nothing changes, nothing is
  # regenerated (Speed 0 holds the picture still).
  picture_repaints
  fresh_grab "$WORK/a.ppm" picture_shot || fail "$name: a picture before the key" "$WHY"
  host key-to "$bar" 39
  judge_kept "$name: at the end, a key that cannot move it regenerates nothing (frames drawn, fresh grabs)" \
    "$WORK/a.ppm" "$REPAINTS" picture_shot
  control fractal_slider
  expect_eq "$name: at the end, a key that cannot move it leaves it" "$(val position)" 30
  cancel_settings
}

# Minimised, the settings window draws nothing: its hidden FPS label falls
# to 0 and stays there; restored, it counts again. The label is read by its
# handle (FPS_LABEL), as a minimised window has no client area to find it in.
FPS_LABEL=""
fps_label_is() {
  host text "$FPS_LABEL"
  # shellcheck disable=SC2053
  [[ "$(val text)" == $1 ]]
}
# fps_stays_zero: every read of the label over the next two counts is
# "FPS 0" (a read that gives anything else, nothing included, fails).
fps_stays_zero() {
  local deadline=$(($(now_ms) + 2500)) reads=0
  while [ "$(now_ms)" -lt "$deadline" ] || [ "$reads" -lt 2 ]; do
    fps_label_is 'FPS 0' || return 1
    reads=$((reads + 1))
    sleep "$E2E_POLL"
  done
}
test_settings_minimised() {
  local name="settings window minimised"
  set_settings 50 4 5 14 3 0
  start_saver "$name" /c || return
  control fps_label
  FPS_LABEL="$(val ctl)"
  WHY='the label read "$(val text)"'
  check "$name: before, the FPS label counts (polled)" wait_until 3 fps_label_is 'FPS [1-9]*'
  host show "$HWND" 6
  expect_eq "$name: minimised" "$(val iconic)" 1
  WHY='the label read "$(val text)"'
  check "$name: the FPS label falls to FPS 0 (polled)" wait_until 5 fps_label_is 'FPS 0'
  WHY='the label read "$(val text)"'
  check "$name: and stays there over the next two counts" fps_stays_zero
  host show "$HWND" 9
  expect_eq "$name: restored" "$(val iconic)" 0
  WHY='the label read "$(val text)"'
  check "$name: restored, the FPS label counts again (polled)" wait_until 5 fps_label_is 'FPS [1-9]*'
  cancel_settings
}

# 500 changes of pattern and detail, through the sliders as the system moves
# them, each a regeneration: memory and objects stay as they were after the
# first 50, and the window answers and draws at the end.
SOAK_CHANGES=500
SOAK_BASE=50
test_settings_soak() {
  local name="settings soak" i steps=() pattern=5 detail=10
  # 8 KB grew here over the 450 regenerations; 2 MB leaves the heap its
  # slack while a leak of a few KB per regeneration still shows.
  local FLAT_PRIVATE_MB=2
  set_settings 50 4 5 10 3 0
  start_saver "$name" /c || return
  if ! wait_settings_picture "$WORK/a.ppm"; then
    fail "$name" "nothing drawn in the picture area"
    return
  fi
  for ((i = 1; i <= SOAK_CHANGES; i++)); do
    # Each slider in turn, always to a value it does not hold.
    if ((i % 2)); then
      pattern=$((pattern % 30 + 1))
      steps+=(scroll "$HWND" ${CTL_AT[fractal_slider]} "$pattern" \;)
    else
      detail=$((21 - detail))  # 10, 11, 10, ...
      steps+=(scroll "$HWND" ${CTL_AT[detail_slider]} "$detail" \;)
    fi
    ((i % SOAK_BASE)) && continue
    host "${steps[@]}"
    steps=()
    if [ "$(grep -c '^position=' "$OUT")" != "$SOAK_BASE" ]; then
      fail "$name: $SOAK_BASE slider changes up to $i are taken" "the host answered $(grep -c '^position=' "$OUT") of them"
      return
    fi
    if [ "$i" == "$SOAK_BASE" ]; then
      read_resources "$PID"
      keep_resources
    fi
  done
  pass "$name: $SOAK_CHANGES slider changes taken"
  control fps_label
  FPS_LABEL="$(val ctl)"
  read_resources "$PID"
  log "$name: $RES_PRIVATE_FROM $BASE_PRIVATE -> $RES_PRIVATE, GDI $BASE_GDI -> $RES_GDI, USER $BASE_USER -> $RES_USER, windows $BASE_WINDOWS -> $RES_WINDOWS"
  check_flat "$name: from change $SOAK_BASE to $SOAK_CHANGES"
  expect_eq "$name: the sliders show the last change" "$(positions | cut -d' ' -f3,4)" "$pattern $detail"
  host answers "$HWND" ${CTL_AT[fractal_caption]} 1000
  expect_eq "$name: the window answers within a second" "$(val answers)" 1
  WHY='the label read "$(val text)"'
  check "$name: the picture is drawn (the FPS label counts, polled)" wait_until 3 fps_label_is 'FPS [1-9]*'
  cancel_settings
}

# On a display at 150 %: the system scales the settings window as a whole
# (it keeps its pixel layout and the grid of a 512 x 382 picture), while the
# full-screen saver stays aware of the display's pixels and covers them all.
test_settings_high_dpi() {
  local name="display at 150 %"
  # Wine reads the DPI when its session starts.
  set_dpi() {
    timeout 180 "${WINE[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
      >/dev/null 2>&1
    timeout 180 "${WINE[@]}" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
      /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    stop_wine
  }
  set_dpi 144
  set_settings 50 4 1 1 3 0
  if start_saver "$name: the settings window" /c; then
    host dpi-view "$HWND"
    expect_eq "$name: the settings window is scaled by the system (its DPI, its size in pixels)" \
      "$(val window-dpi) $(val view-size)" "96 780,855"
    # Escape, not a click: the Cancel button is not at its design position
    # in a window the system scales.
    host key-to "$HWND" 27 \; wait-exit "$PID" 15000
    expect_eq "$name: Escape closes the settings window" "$(val exited):$(val code)" "1:0"
    PID=""
  fi
  if start_saver "$name: the saver window" /s; then
    host dpi-view "$HWND"
    expect_eq "$name: the saver window works in the display's pixels" \
      "$(val window-dpi) $(val view-size)" "144 $SCREEN_W,$SCREEN_H"
    ends_on_key "$name: a key press ends the saver"
  fi
  set_dpi 96
}

FIRST_SIZE_TESTS+=(settings_layout settings_picture settings_controls_visible settings_clicks settings_save settings_displays settings_close_without_saving settings_random settings_bad_registry settings_out_of_range settings_keys settings_minimised settings_soak)

SECOND_SIZE_TESTS+=(settings_high_dpi)
