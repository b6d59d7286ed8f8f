# The saver password: the check a key in the preview runs, and the change
# the display dialog asks for; the libraries come from the system folder.
# shellcheck shell=bash

# How long a key in the preview is given to end it (or to show that it does
# not): loading the password library, or failing to, took more than 1.5 s
# under Wine on a loaded 2-core machine.
KEY_WAIT_MS=5000

# The check a key in the preview runs: what "ScreenSaveUsePassword" holds,
# which PASSWORD.CPL is there and what it answers decide whether the preview
# ends; the log shows whether the library was loaded, what it was asked with
# which owner window, and the cursor count around the call.
test_password_check() {
  local name setup library answer ends log
  PW_LOG="$WORK/pw.log"
  while IFS='|' read -r name setup library answer ends log; do
    [ -n "$name" ] || continue
    name="password $name"
    rm -f "$PW_LOG"
    host $setup
    install_password_cpl "$library"
    VELORIN_TEST_LOG="$(winpath "$PW_LOG")" VELORIN_TEST_VERIFY="$answer" \
      host area 152 112 \; launch-area "$SAVER" /p AREA \; wait-preview 30000 \; running 300 \; \
      post-key "$KEY_WAIT_MS" \; destroy-area 3000 \; end
    if [ "$(val preview)" == 0 ] || [ "$(val running)" != 1 ]; then
      fail "$name" "the preview did not start"
      continue
    fi
    expect_eq "$name: the key ends the preview" "$(val exited)" "$ends"
    expect_eq "$name: library calls" "$(pw_log)" "${log//OWNER/$(val preview)}"
  done <<'TABLE'
value absent|pw-delete|verify|0|1|
value 0|pw-dword 0|verify|0|1|
value of 5 bytes|pw-binary 0100000000|verify|0|1|
value of 4 zero bytes in binary|pw-binary 00000000|verify|0|1|
value 1, verifier says no|pw-dword 1|verify|0|0|load;ShowCursor(1)=1;VerifyScreenSavePwd(OWNER)=0;ShowCursor(0)=0;unload
value 1, verifier says 2|pw-dword 1|verify|2|1|load;ShowCursor(1)=1;VerifyScreenSavePwd(OWNER)=2;ShowCursor(0)=0;unload
text "1" (2 bytes, zero-completed), verifier says no|pw-text 1|verify|0|0|load;ShowCursor(1)=1;VerifyScreenSavePwd(OWNER)=0;ShowCursor(0)=0;unload
value 1, library without the function|pw-dword 1|noverify|0|1|load;ShowCursor(1)=1;ShowCursor(0)=0;unload
value 1, no library|pw-dword 1|none|0|1|
TABLE
  install_password_cpl none
  host pw-delete
}

# A PASSWORD.CPL or MPR.DLL beside the saver, and in the current folder, is
# never loaded: only the system folder's.
test_password_library_beside() {
  local name="libraries beside the saver" dir="$WINEPREFIX/drive_c/velorin-beside"
  PW_LOG="$WORK/pw.log"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "build/$BUILD/velorin.scr" "$dir/velorin.scr"
  cp "$WORK/$BUILD/password.cpl" "$dir/password.cpl"
  cp "$WORK/$BUILD/mpr.dll" "$dir/mpr.dll"
  install_password_cpl none
  rm -f "$PW_LOG"
  host pw-dword 1
  cd "$dir"
  VELORIN_TEST_LOG="$(winpath "$PW_LOG")" VELORIN_TEST_VERIFY=0 \
    host area 152 112 \; launch-area 'C:\velorin-beside\velorin.scr' /p AREA \; wait-preview 30000 \; \
    running 300 \; post-key "$KEY_WAIT_MS" \; destroy-area 3000 \; end
  cd "$VELORIN_ROOT"
  if [ "$(val preview)" == 0 ]; then
    fail "$name: PASSWORD.CPL" "the preview did not start"
  else
    expect_eq "$name: PASSWORD.CPL is not loaded; the key ends the preview" "$(val exited):$(pw_log)" "1:"
  fi
  change_from_beside "$dir"
  expect_eq "$name: MPR.DLL is not loaded" "$(val exited):$(pw_log)" "1:"
  # The control: the same stand-in in the system folder, started the same
  # way, is loaded and logs its call, so the empty log above is one of a
  # library not loaded, not of a log that could not be written.
  local original="$WORK/$BUILD/mpr.beside-original"
  rm -f "$original"
  if [ -f "$SYSDIR/mpr.dll" ]; then cp "$SYSDIR/mpr.dll" "$original"; fi
  cp "$WORK/$BUILD/mpr.dll" "$SYSDIR/mpr.dll"
  change_from_beside "$dir"
  expect_eq "$name: the same MPR.DLL in the system folder is loaded (the log shows its call)" \
    "$(val exited):$(pw_log)" "1:PwdChangePasswordA(SCRSAVE,590,0,0)"
  if [ -f "$original" ]; then cp "$original" "$SYSDIR/mpr.dll"; else rm -f "$SYSDIR/mpr.dll"; fi
  host pw-delete
  rm -rf "$dir"
}
# change_from_beside DIR: the password change (/a 590) of the saver in DIR,
# started from DIR, native MPR.DLL first; the log in PW_LOG starts empty.
change_from_beside() {
  rm -f "$PW_LOG"
  cd "$1"
  VELORIN_TEST_LOG="$(winpath "$PW_LOG")" WINEDLLOVERRIDES="mscoree,mshtml=;mpr=n,b" \
    host launch 'C:\velorin-beside\velorin.scr' /a 590
  note_saver
  watch_saver 20000
  cd "$VELORIN_ROOT"
}

# The password change: the provider "SCRSAVE", the handle from the second
# argument, 0, 0; no window of the saver's own.
test_password_change() {
  local args expected name
  PW_LOG="$WORK/pw.log"
  local original="$WORK/$BUILD/mpr.original"
  [ -f "$SYSDIR/mpr.dll" ] && cp "$SYSDIR/mpr.dll" "$original"
  cp "$WORK/$BUILD/mpr.dll" "$SYSDIR/mpr.dll"
  while IFS='|' read -r args expected; do
    [ -n "$args" ] || continue
    name="password change '$args'"
    rm -f "$PW_LOG"
    VELORIN_TEST_LOG="$(winpath "$PW_LOG")" WINEDLLOVERRIDES="mscoree,mshtml=;mpr=n,b" launch $args
    watch_saver 20000
    expect_eq "$name: ends by itself, making no window" "$(val exited):$(val code):$(val windows)" "1:0:0"
    expect_eq "$name: calls the change function" "$(pw_log)" "$expected"
  done <<'TABLE'
/a 590|PwdChangePasswordA(SCRSAVE,590,0,0)
/a|PwdChangePasswordA(SCRSAVE,0,0,0)
/A 0x24e|PwdChangePasswordA(SCRSAVE,590,0,0)
/a:590|PwdChangePasswordA(SCRSAVE,0,0,0)
TABLE
  if [ -f "$original" ]; then cp "$original" "$SYSDIR/mpr.dll"; else rm -f "$SYSDIR/mpr.dll"; fi
}

FIRST_SIZE_TESTS+=(password_check password_library_beside password_change)
