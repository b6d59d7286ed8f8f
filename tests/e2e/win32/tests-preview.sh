# The preview: in an area of the display dialog, and as a popup of its own.
# shellcheck shell=bash

# The preview in a 152 x 112 area, as the display dialog shows it.
test_preview_in_area() {
  local name="preview in a 152 x 112 area" sync="$WORK/sync.$RANDOM"
  host pw-delete
  host_bg area 152 112 \; launch-area "$SAVER" /p AREA \; wait-preview 30000 \; \
    sync "$(winpath "$sync")" 60000 \; preview-info \; post-mouse \; running 1000 \; \
    post-key 3000 \; end
  if ! wait_sync "$sync"; then
    release_sync "$sync"
    fail "$name" "no preview window appeared"
    return
  fi
  if wait_preview_picture 152 112 "$WORK/a.ppm"; then
    pass "$name: draws a picture"
    expect_num "$name: in colour (colourfulness)" "$(measure colourfulness "$WORK/a.ppm")" ">" 5
    judge_moves "$name: the picture moves (fresh grabs, polled)" "$MOVE_S" preview_shot
  else
    fail "$name: draws a picture" "none found in a hidden 152x112 X window"
  fi
  release_sync "$sync"
  expect_eq "$name: a child of the area, in the saver's process" "$(val parent):$(val same-process)" "area:1"
  expect_eq "$name: covers the area" "$(val rect)" "$(val area-rect)"
  expect_eq "$name: window styles" "$(val styles)" "child,visible,disabled"
  expect_eq "$name: class with its own device context" "$(val class-styles)" "owndc"
  expect_eq "$name: mouse messages do not end it" "$(val running)" 1
  expect_eq "$name: a key message ends it (password off)" "$(val exited):$(val code)" "1:0"
  expect_num "$name: ... its window goes within $KEY_END_MS ms (ms)" "$(val window-ms)" "<=" "$KEY_END_MS"
  expect_num "$name: ... its process ends within $KEY_EXIT_MS ms (ms)" "$(val ms)" "<=" "$KEY_EXIT_MS"
}

# The dialog destroys the area: the preview ends.
test_preview_area_destroyed() {
  local name="preview area destroyed"
  host area 152 112 \; launch-area "$SAVER" /p AREA \; wait-preview 30000 \; running 1500 \; \
    destroy-area 3000 \; end
  if [ "$(val preview)" == 0 ] || [ "$(val running)" != 1 ]; then
    fail "$name" "the preview did not start or did not keep running"
    return
  fi
  expect_eq "$name: the saver ends" "$(val exited):$(val code)" "1:0"
  expect_num "$name: ... within a second (ms)" "$(val ms)" "<" 1000
}

# Areas of other shapes: 50 rows whatever the height, the columns bounded.
test_preview_area_sizes() {
  local size w h name sync
  for size in 100x80 152x0 400x20 1000x20 1x1; do
    w="${size%x*}" h="${size#*x}" name="preview in a $size area" sync="$WORK/sync.$RANDOM"
    host_bg area "$w" "$h" \; launch-area "$SAVER" /p AREA \; wait-preview 30000 \; \
      sync "$(winpath "$sync")" 60000 \; preview-info \; running 1000 \; destroy-area 3000 \; end
    if ! wait_sync "$sync"; then
      release_sync "$sync"
      fail "$name" "no preview window appeared"
      continue
    fi
    if [ "$h" -ge 20 ]; then
      if wait_preview_picture "$w" "$h" "$WORK/a.ppm"; then
        pass "$name: draws a picture"
      else
        fail "$name: draws a picture" "none found in a hidden ${w}x${h} X window"
      fi
    else
      sleep 1
    fi
    release_sync "$sync"
    expect_eq "$name: covers the area" "$(val rect)" "$(val area-rect)"
    expect_eq "$name: keeps running" "$(val running)" 1
    expect_eq "$name: ends with the area" "$(val exited):$(val code)" "1:0"
  done
}

# No area (no handle, 0, or text that is no number): a topmost popup of
# 640 x 480 at the top left of the screen, which a key ends.
test_preview_popup() {
  local args name
  host pw-delete
  for args in "/p" "/p 0" "/p garbage"; do
    name="preview '$args'"
    launch $args
    if ! wait_picture "$WORK/a.ppm" 0 0 640 480; then
      fail "$name: draws a picture" "its 640 x 480 stayed black for $PICTURE_S s"
      continue
    fi
    pass "$name: draws a picture"
    pamcut -left 640 "$WORK/a.ppm" >"$WORK/right.ppm"
    pamcut -top 480 "$WORK/a.ppm" >"$WORK/below.ppm"
    expect_num "$name: nothing drawn right of 640 (mean)" "$(measure mean_of "$WORK/right.ppm")" "<" 1
    expect_num "$name: nothing drawn below 480 (mean)" "$(measure mean_of "$WORK/below.ppm")" "<" 1
    host wait-preview "$PID" 5000 \; preview-info \; post-key 3000 \; end
    expect_eq "$name: topmost popup at 0,0, 640 x 480" \
      "$(val parent) $(val styles) $(val topmost) $(val rect)" "desktop popup,visible 1 0,0,640,480"
    expect_eq "$name: class with its own device context" "$(val class-styles)" "owndc"
    expect_eq "$name: a key message ends it" "$(val exited):$(val code)" "1:0"
    expect_num "$name: ... its window goes within $KEY_END_MS ms (ms)" "$(val window-ms)" "<=" "$KEY_END_MS"
    expect_num "$name: ... its process ends within $KEY_EXIT_MS ms (ms)" "$(val ms)" "<=" "$KEY_EXIT_MS"
  done
}

FIRST_SIZE_TESTS+=(preview_in_area preview_area_destroyed preview_area_sizes preview_popup)
