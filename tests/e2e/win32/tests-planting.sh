# A library planted beside the saver is never loaded in place of the
# system's.
# shellcheck shell=bash

# ---------------------------------------------------------------- OpenGL
# opengl32.dll comes from the system folder only. The stand-in (opengl32.cpp)
# logs its loading; native-first for opengl32 makes Wine search for it the
# way Windows does. Beside the saver, which is also the current folder, it is
# never loaded and the saver draws. In the system folder it is loaded, and as
# it lacks the GL functions the drawing modes stop with status 1 (with an
# error box, but for the preview), while the password change never loads it.
test_opengl_library() {
  local name dir="$WINEPREFIX/drive_c/velorin-planted" args box code log
  local overrides="mscoree,mshtml=;opengl32=n,b"
  PW_LOG="$WORK/gl.log"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "build/$BUILD/velorin.scr" "$dir/velorin.scr"
  cp "$WORK/$BUILD/opengl32.dll" "$dir/opengl32.dll"
  rm -f "$PW_LOG"
  pointer_to 20 20
  name="opengl32.dll beside the saver"
  cd "$dir"
  SAVER='C:\velorin-planted\velorin.scr' VELORIN_TEST_LOG="$(winpath "$PW_LOG")" \
    WINEDLLOVERRIDES="$overrides" launch /s
  cd "$VELORIN_ROOT"
  wait_window
  if [ "${HWND:-0}" != 0 ] && wait_picture "$WORK/a.ppm"; then
    pass "$name: the saver draws"
  else
    fail "$name: the saver draws" "no window or no picture"
  fi
  ends_on_key "$name: a key press ends it"
  expect_eq "$name: it is not loaded" "$(pw_log)" ""
  rm -rf "$dir"

  local original="$WORK/$BUILD/opengl32.original"
  rm -f "$original"
  [ -f "$SYSDIR/opengl32.dll" ] && cp "$SYSDIR/opengl32.dll" "$original"
  cp "$WORK/$BUILD/opengl32.dll" "$SYSDIR/opengl32.dll"
  while IFS='|' read -r args box code log; do
    [ -n "$args" ] || continue
    name="system opengl32.dll without the GL functions, '$args'"
    rm -f "$PW_LOG"
    # Started from an area, as the display dialog starts a preview; the host
    # keeps the process's handle, so its status can be read after it ended.
    if [ "$box" == 1 ]; then
      VELORIN_TEST_LOG="$(winpath "$PW_LOG")" WINEDLLOVERRIDES="$overrides" \
        host area 152 112 \; launch-area "$SAVER" $args \; errorbox 30000 \; destroy-area 10000 \; end
      expect_eq "$name: the error box" "$(val box)|$(val caption)|$(val message)|$(val button):$(val closed)" \
        "1|Velorin Screensaver|OpenGL is not available: the system's opengl32.dll lacks glClear.|OK:1"
    else
      VELORIN_TEST_LOG="$(winpath "$PW_LOG")" WINEDLLOVERRIDES="$overrides" \
        host area 152 112 \; launch-area "$SAVER" $args \; no-errorbox 3000 \; destroy-area 10000 \; end
      expect_eq "$name: no error box" "$(val box)" 0
    fi
    expect_eq "$name: ends with status $code" "$(val exited):$(val code)" "1:$code"
    expect_eq "$name: library loads" "$(pw_log)" "$log"
  done <<'TABLE'
/s|1|1|load
/c|1|1|load
/p AREA|0|1|load
/a 590|0|0|
TABLE
  if [ -f "$original" ]; then cp "$original" "$SYSDIR/opengl32.dll"; else rm -f "$SYSDIR/opengl32.dll"; fi
}

FIRST_SIZE_TESTS+=(opengl_library)
