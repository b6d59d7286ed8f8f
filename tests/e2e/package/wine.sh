# The packaging suite's Wine part, sourced by tests/e2e/package/run: the
# installer in fresh prefixes, the probe (probe.cpp) that looks at what it
# did, each state a machine may be in before, and the Wine tests.
# shellcheck shell=bash

# ---------------------------------------------------------------- Wine
# The loaders: Debian's `wine` picks the 32-bit one when it is installed,
# which only a machine that runs 32-bit programs can start.
WINE64="$(command -v wine64 || echo /usr/lib/wine/wine64)"
# Decided once: whether this machine runs 32-bit programs (and so wine32).
# Without wine32, `wine` falls back to the 64-bit loader and would answer
# all the same: ask the 32-bit loader itself.
CAN_RUN_32BIT=0
[ -x /usr/lib/wine/wine ] && timeout 60 /usr/lib/wine/wine --version >/dev/null 2>&1 && CAN_RUN_32BIT=1
can_run_32bit() { [ "$CAN_RUN_32BIT" = 1 ]; }

# new_prefix win64|win32: a fresh prefix in $WORK, its server ours to end.
# wineboot is tried twice: on a loaded machine a first prefix can time out.
new_prefix() {
  export WINEPREFIX="$WORK/prefix-$1" WINEARCH="$1"
  PREFIXES+=("$WINEPREFIX")
  log "package: creating a $1 Wine prefix"
  # Slow where 32-bit programs run emulated: a 64-bit prefix sets up its
  # 32-bit half too.
  if ! timeout 600 "$RUN" wineboot -i >/dev/null 2>&1; then
    retried "wineboot -i of a $1 prefix"
    stop_wine
    rm -rf "$WINEPREFIX"
    timeout 600 "$RUN" wineboot -i >/dev/null 2>&1 || return 1
  fi
  # A crash ends the process instead of waiting behind Wine's crash dialog.
  timeout 180 "$RUN" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

# Runs a Windows program (stdin closed, output to files); STATUS gets its status.
STATUS=""
win() {
  timeout 300 "$RUN" "$@" >>"$WORK/wine.out" 2>>"$WORK/wine.err" </dev/null
  STATUS=$?
}
# Waits until every program in the prefix has ended (an uninstaller runs on
# from a copy of itself after the one started has exited).
settle() { timeout 120 wineserver -w >/dev/null 2>&1; }

# A Wine program's start brings the prefix's server up again (it ends after
# each program) and can take most of a minute on a loaded machine.
REG_LIMIT=180
# reg_query ARGS...: reg query's output; its status (1: no such key or
# value). Wine now and then does not run a program at all: a reg that said
# nothing, not even an error, is run once more, and status 125 when it
# again says nothing.
reg_query() {
  local try out status
  for try in 1 2; do
    out="$(timeout "$REG_LIMIT" "$RUN" reg query "$@" 2>"$WORK/reg.err" </dev/null)"
    status=$?
    if [ -n "$out" ] || [ -s "$WORK/reg.err" ]; then
      printf '%s\n' "$out"
      return "$status"
    fi
    [ "$try" == 2 ] || retried "reg query $* said nothing (status $status); once more"
  done
  return 125
}
# regval KEY NAME: the value's data, nothing when there is none. A reg that
# did not answer (timed out, crashed, never ran) says so in the result, so
# that the check reports it rather than a missing value.
regval() {
  local out status
  out="$(reg_query "$1" /v "$2")"
  status=$?
  if [ "$status" -gt 1 ]; then
    printf '<reg query ended with status %s>' "$status"
    return 1
  fi
  printf '%s\n' "$out" | tr -d '\r' | sed -n "s/^ *$(printf '%s' "$2" | sed 's/\./\\./g') *REG_[A-Z_]* *//p"
}
# regdword KEY NAME: a REG_DWORD value in decimal; fails on anything else.
regdword() {
  local v
  v="$(regval "$1" "$2")"
  [[ "$v" =~ ^0x[0-9a-fA-F]+$ ]] || { echo "no DWORD $2: '$v'"; return 1; }
  echo $((v))
}
# has_key KEY: 0 when it is there, 1 when not, more when reg did not answer.
has_key() { reg_query "$1" >/dev/null; }

PROBE_CALLS=0
# probe STEP ARGS: the probe's key=value lines in $OUT; val KEY reads one.
probe() {
  PROBE_CALLS=$((PROBE_CALLS + 1))
  OUT="$WORK/probe.$PROBE_CALLS"
  timeout 300 "${PROBE_RUN:-$RUN}" "$PROBE" "$@" >"$OUT" 2>>"$WORK/probe.err" </dev/null
}
val() { tr -d '\r' <"$OUT" | sed -n "s/^$1=//p" | head -n1; }

build_probes() {
  log "package: building the probes"
  x86_64-w64-mingw32-g++-posix -municode -std=c++17 -O2 -Wall -Wextra -static \
    -o "$WORK/probe64.exe" tests/e2e/package/probe.cpp -lversion &&
    i686-w64-mingw32-g++-posix -municode -std=c++17 -O2 -Wall -Wextra -static \
      -o "$WORK/probe32.exe" tests/e2e/package/probe.cpp -lversion
}

UNINST_ROOT='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
UNINST_KEY="$UNINST_ROOT\\Velorin"
# Where a 32-bit program's entry would land on 64-bit Windows.
UNINST_ROOT_32ON64='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
UNINST_KEY_32ON64="$UNINST_ROOT_32ON64\\Velorin"
DESKTOP_KEY='HKCU\Control Panel\Desktop'
SETTINGS_KEY='HKCU\Software\Velorin'
SESSION_KEY='HKLM\System\CurrentControlSet\Control\Session Manager'
OTHER_SAVER='C:\windows\system32\other.scr'
SAVER_PATH='C:\windows\system32\velorin.scr'
UNINSTALLER='C:\Program Files\Velorin\uninstall.exe'

installed_files() {  # the saver wherever a system folder is, and the install folder
  ls -d "$WINEPREFIX/drive_c/windows/system32/velorin.scr" "$WINEPREFIX/drive_c/windows/syswow64/velorin.scr" \
    "$WINEPREFIX/drive_c/Program Files/Velorin" "$WINEPREFIX/drive_c/Program Files (x86)/Velorin" 2>/dev/null |
    sed "s|^$WINEPREFIX/||" | tr '\n' ' '
}
# velorin_entries: how many uninstall entries, in either registry view, are
# Velorin's.
velorin_entries() {
  local out
  out="$(reg_query "$UNINST_ROOT" /s)" || return 1
  if [ "$WINEARCH" == win64 ]; then
    out+=$'\n'"$(reg_query "$UNINST_ROOT_32ON64" /s)"
  fi
  printf '%s\n' "$out" | tr -d '\r' | awk '/^ +DisplayName +REG_SZ +Velorin *$/ { n++ } END { print n + 0 }'
}
# A Windows path in the prefix as a path here (C: only).
unix_path() { printf '%s' "$1" | sed "s|^[Cc]:\\\\|$WINEPREFIX/drive_c/|; s|\\\\|/|g"; }

# clean_prefix: no Velorin in the prefix (files, entries, current saver,
# settings) and no saver running; the state every Wine test starts from.
# The registry in one regedit run: each reg run costs a Wine process.
clean_prefix() {
  probe savers end
  rm -rf "$WINEPREFIX/drive_c/windows/system32/velorin.scr" "$WINEPREFIX/drive_c/windows/syswow64/velorin.scr" \
    "$WINEPREFIX/drive_c/Program Files/Velorin" "$WINEPREFIX/drive_c/Program Files (x86)/Velorin"
  local root
  {
    printf 'Windows Registry Editor Version 5.00\n\n'
    for root in "$UNINST_KEY" "$UNINST_KEY_32ON64" "$SETTINGS_KEY"; do
      root="${root/#HKLM/HKEY_LOCAL_MACHINE}"
      printf '[-%s]\n\n' "${root/#HKCU/HKEY_CURRENT_USER}"
    done
    printf '[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"SCRNSAVE.EXE"=-\n"ScreenSaveActive"="0"\n'
  } | sed 's/$/\r/' >"$WORK/clean.reg"
  win regedit /S "Z:$(printf '%s' "$WORK/clean.reg" | tr / '\\')"
  if has_key "$UNINST_KEY" || [ -n "$(regval "$DESKTOP_KEY" SCRNSAVE.EXE)" ]; then
    WHY="regedit left the uninstall entry or SCRNSAVE.EXE (status $STATUS)"
    return 1
  fi
}

# The kit's after_each hook: no saver may outlive its test, and every
# program a Wine test started ends.
after_each() {
  [ "$IN_WINE" = 1 ] || return 0
  probe savers end
  if [ "$(val running)" != 0 ]; then
    fail "$1: no saver left running" "running=$(val running) (ended now)"
  fi
  if ! settle; then
    fail "$1: every program in the prefix ends" "still running after 120 s; the prefix's server is stopped"
    stop_wine
  fi
}

# silent_install [OPTION...]: the installer of the prefix's architecture
# run with /S; WHY says what went wrong.
silent_install() {
  win "$SETUP" /S "$@"
  local status=$STATUS
  settle
  [ "$status" == 0 ] && [ -f "$SYSDIR/velorin.scr" ] && return 0
  WHY="the installer /S $* ended with status $status; installed: $(installed_files)"
  return 1
}
# start_saver_from_system_folder: the saver started as the system starts it
# (/s, from SCRNSAVE.EXE), its window shown; WHY says what went wrong.
start_saver_from_system_folder() {
  timeout 300 "$RUN" "$SAVER_PATH" /s >/dev/null 2>&1 </dev/null &
  probe saver 120000 keep
  [ "$(val window)" == 1 ] && return 0
  WHY="the saver started with /s showed no window"
  return 1
}

# ---- the states an install may find
before_nothing() { clean_prefix; }
before_other_current() {
  clean_prefix || return
  win reg add "$DESKTOP_KEY" /v SCRNSAVE.EXE /d "$OTHER_SAVER" /f
  win reg add "$DESKTOP_KEY" /v ScreenSaveActive /d 1 /f
}
before_installed() { clean_prefix && silent_install; }
# An older version: another velorin.scr (the unstripped build of the same
# sources), an older version in its entry, another licence text.
before_older() {
  before_installed || return
  cp "build/$ZIPARCH/velorin.scr" "$SYSDIR/velorin.scr"
  printf 'an older licence\r\n' >"$WINEPREFIX/drive_c/Program Files/Velorin/LICENSE.txt"
  win reg add "$UNINST_KEY" /v DisplayVersion /d 0.9.0 /f
  if cmp -s "$SYSDIR/velorin.scr" "$(zip_file "$ZIPARCH" velorin.scr)"; then
    WHY="build/$ZIPARCH/velorin.scr is the shipped one: no older file to replace"
    return 1
  fi
}
before_older_running() { before_older && start_saver_from_system_folder; }
# What the earlier per-architecture installer of this prefix's Windows left:
# that installer (its script as the last release before the one installer
# had it, kept beside this suite), installing the unstripped build as
# version 0.9.0.
PREVIOUS_NSI="$VELORIN_ROOT/tests/e2e/package/per-architecture-installer.nsi"
before_previous() {
  clean_prefix || return
  local arch=x64 setup
  [ "$ZIPARCH" == win32 ] && arch=x86
  setup="$WORK/previous-setup-$arch.exe"
  if [ ! -f "$setup" ]; then
    cp "$PREVIOUS_NSI" "$WORK/previous.nsi" || { WHY="no $PREVIOUS_NSI"; return 1; }
    makensis -V2 -NOCD -DVERSION=0.9.0 -DARCH="$arch" -DSCR="build/$ZIPARCH/velorin.scr" -DROOT="$VELORIN_ROOT" \
      -DOUTFILE="$setup" "$WORK/previous.nsi" >"$WORK/previous.log" 2>&1 || {
      WHY="makensis of the previous installer: $(tail -n 3 "$WORK/previous.log")"
      return 1
    }
  fi
  win "$setup" /S
  settle
  if [ "$STATUS" != 0 ] || ! cmp -s "$SYSDIR/velorin.scr" "build/$ZIPARCH/velorin.scr" ||
    [ "$(regval "$UNINST_KEY" DisplayVersion)" != 0.9.0 ]; then
    WHY="the previous installer /S: status $STATUS; installed: $(installed_files)"
    return 1
  fi
}
declare -A BEFORE_TEXT=(
  [nothing]="on a machine without it"
  [other_current]="with another saver current"
  [installed]="over this version"
  [older]="over an older version"
  [older_running]="over an older version while it runs"
  [previous]="over the earlier per-architecture installer's install"
)

# What any install must leave: the shipped .scr in the system folder alone,
# one uninstall entry of this version, the install folder.
expect_installed() {
  local label="$1"
  check "$label: velorin.scr in the system folder is the $ZIPARCH build" \
    cmp -s "$SYSDIR/velorin.scr" "$(zip_file "$ZIPARCH" velorin.scr)"
  expect_eq "$label: nothing else of it in other system folders" \
    "$(installed_files | tr ' ' '\n' | grep velorin.scr | tr '\n' ' ')" "drive_c/windows/system32/velorin.scr "
  expect_num "$label: one uninstall entry of Velorin" "$(measure velorin_entries)" == 1
  expect_eq "$label: the entry's version" "$(regval "$UNINST_KEY" DisplayVersion)" "$VERSION"
  check "$label: the install folder holds the uninstaller and the licence" \
    eval 'test -f "$WINEPREFIX/drive_c/Program Files/Velorin/uninstall.exe" &&
      cmp -s "$WINEPREFIX/drive_c/Program Files/Velorin/LICENSE.txt" "$(zip_file "$ZIPARCH" LICENSE.txt)"'
}

# The entry in Apps & features, and the file's own version, as a first
# install writes them.
expect_entry() {
  local label="$1" value want
  probe version "$SAVER_PATH"
  expect_eq "$label: the installed .scr carries version $VERSION" "$(val file-version)/$(val product-version)" \
    "$VERSION.0/$VERSION.0"
  while IFS='|' read -r value want <&3; do
    [ -n "$value" ] || continue
    expect_eq "$label: uninstall entry $value" "$(regval "$UNINST_KEY" "$value")" "$want"
  done 3<<TABLE
DisplayName|Velorin
DisplayVersion|$VERSION
Publisher|The Velorin developers
DisplayIcon|$SAVER_PATH,0
UninstallString|"$UNINSTALLER"
QuietUninstallString|"$UNINSTALLER" /S
TABLE
  expect_num "$label: uninstall entry EstimatedSize, in KiB, at least the saver's" \
    "$(measure regdword "$UNINST_KEY" EstimatedSize)" ">=" $(($(stat -c %s "$SYSDIR/velorin.scr") / 1024))
  if [ "$WINEARCH" == win64 ]; then
    WHY="$UNINST_KEY_32ON64 exists"
    check "$label: the entry is in the 64-bit registry, not the 32-bit one" eval '! has_key "$UNINST_KEY_32ON64"'
  fi
}

# Windows refuses to overwrite or delete a running program but lets it be
# renamed: the installer moves the running saver aside, puts the new one in
# its place at once and has the old one deleted at the next start. The
# saver that runs goes on from the moved file until it ends.
expect_old_saver_moved_aside() {
  local label="$1" pending aside
  check "$label: the new velorin.scr is in place at once" \
    cmp -s "$SYSDIR/velorin.scr" "$(zip_file "$ZIPARCH" velorin.scr)"
  # A deletion pending is "\??\PATH\0" (PATH, then no new name).
  pending="$(regval "$SESSION_KEY" PendingFileRenameOperations)"
  aside="${pending#'\??\'}"
  aside="${aside%%'\0'*}"
  WHY="PendingFileRenameOperations: '$pending'"
  check "$label: the old saver, moved aside, is to be deleted at the next start" \
    eval '[ -n "$aside" ] && cmp -s "$(unix_path "$aside")" "build/$ZIPARCH/velorin.scr"'
  probe savers end
  expect_num "$label: the old saver ran on until it was ended" "$(val ended)" == 1
  settle
  timeout 300 "$RUN" wineboot -r >/dev/null 2>&1 </dev/null
  settle
  WHY='$(ls -l "$(unix_path "$aside")" 2>&1)'
  check "$label: the next start deletes the old saver" eval '[ -n "$aside" ] && [ ! -e "$(unix_path "$aside")" ]'
}

test_install() {
  local before options saver_after label status
  # state before|options|SCRNSAVE.EXE afterwards
  while IFS='|' read -r before options saver_after <&3; do
    [ -n "$before" ] || continue
    label="$options ${BEFORE_TEXT[$before]}"
    WHY=""
    if ! "before_$before"; then
      fail "$label: the state before" "$WHY"
      continue
    fi
    # shellcheck disable=SC2086  # the options are words
    win "$SETUP" $options
    status=$STATUS
    expect_num "$label: ends with status 0" "$status" == 0
    [ "$before" == older_running ] && expect_old_saver_moved_aside "$label"
    settle
    expect_installed "$label"
    [ "$before" == nothing ] && expect_entry "$label"
    expect_eq "$label: SCRNSAVE.EXE" "$(regval "$DESKTOP_KEY" SCRNSAVE.EXE)" "$saver_after"
    expect_eq "$label: ScreenSaveActive" "$(regval "$DESKTOP_KEY" ScreenSaveActive)" 1
  done 3<<TABLE
nothing|/S|$SAVER_PATH
other_current|/S /NOCURRENT|$OTHER_SAVER
installed|/S|$SAVER_PATH
older|/S|$SAVER_PATH
older_running|/S|$SAVER_PATH
previous|/S|$SAVER_PATH
TABLE
}

# Uninstalling: the current-saver values go only when they name the
# installed saver, in whichever form they were stored; the settings stay
# unless /REMOVESETTINGS.
test_uninstall() {
  local form options saver_after active_after settings_after stored label status short=""
  # SCRNSAVE.EXE before|options|SCRNSAVE.EXE after|ScreenSaveActive after|Speed after ("gone": no settings key)
  while IFS='|' read -r form options saver_after active_after settings_after <&3; do
    [ -n "$form" ] || continue
    WHY=""
    if ! { clean_prefix && silent_install /NOCURRENT; }; then
      fail "uninstall $options with SCRNSAVE.EXE $form: installed first" "$WHY"
      continue
    fi
    if [ "$form" == SHORT ]; then
      # The system's own short (8.3) path of the installed saver.
      probe short "$SAVER_PATH"
      short="$(val short)"
      if [ -z "$short" ] || [ "$short" == none ]; then
        fail "uninstall with SCRNSAVE.EXE in its short form" "the system gives no short path: '$short'"
        continue
      fi
      form="$short"
    fi
    label="uninstall $options with SCRNSAVE.EXE $form"
    [ "$form" == "${short:-}" ] && label+=" (the system's short path)"
    win reg add "$DESKTOP_KEY" /v SCRNSAVE.EXE /d "$form" /f
    win reg add "$DESKTOP_KEY" /v ScreenSaveActive /d 1 /f
    win reg add "$SETTINGS_KEY" /v Speed /t REG_DWORD /d 7 /f
    stored="$(regval "$DESKTOP_KEY" SCRNSAVE.EXE)"
    if [ "$stored" != "$form" ]; then
      fail "$label: the state before" "SCRNSAVE.EXE reads back as '$stored'"
      continue
    fi
    # shellcheck disable=SC2086  # the options are words
    win "$(regval "$UNINST_KEY" UninstallString | tr -d '"')" $options
    status=$STATUS
    settle
    expect_num "$label: ends with status 0" "$status" == 0
    expect_eq "$label: removes the saver and the install folder" "$(installed_files)" ""
    expect_num "$label: removes the uninstall entry" "$(measure velorin_entries)" == 0
    expect_eq "$label: SCRNSAVE.EXE afterwards" "$(regval "$DESKTOP_KEY" SCRNSAVE.EXE)" "$saver_after"
    expect_eq "$label: ScreenSaveActive afterwards" "$(regval "$DESKTOP_KEY" ScreenSaveActive)" "$active_after"
    if [ "$settings_after" == gone ]; then
      WHY="$SETTINGS_KEY is still there"
      check "$label: removes HKCU\\Software\\Velorin" eval '! has_key "$SETTINGS_KEY"'
    else
      expect_eq "$label: keeps the user's settings" "$(regval "$SETTINGS_KEY" Speed)" "$settings_after"
    fi
  done 3<<TABLE
$SAVER_PATH|/S||0|0x7
$SAVER_PATH|/S /REMOVESETTINGS||0|gone
C:\\WINDOWS\\SYSTEM32\\VELORIN.SCR|/S||0|0x7
SHORT|/S||0|0x7
%SystemRoot%\\system32\\velorin.scr|/S||0|0x7
$OTHER_SAVER|/S /REMOVESETTINGS|$OTHER_SAVER|1|gone
C:\\savers\\velorin.scr|/S|C:\\savers\\velorin.scr|1|0x7
TABLE
}

test_saver_from_system_folder() {
  WHY=""
  if ! { clean_prefix && silent_install; }; then
    fail "the saver from the system folder: installed first" "$WHY"
    return
  fi
  local current
  current="$(regval "$DESKTOP_KEY" SCRNSAVE.EXE)"
  # No settings: a first run, which shows no error box.
  win reg delete "$SETTINGS_KEY" /f
  timeout 300 "$RUN" "$current" /s >/dev/null 2>&1 </dev/null &
  local saver_pid=$!
  probe saver 120000
  if [ "$(val window)" == 1 ]; then
    expect_eq "the saver started with /s from SCRNSAVE.EXE runs from the system folder" \
      "$(val path | tr 'A-Z' 'a-z')" "$(printf '%s' "$SAVER_PATH" | tr 'A-Z' 'a-z')"
    expect_eq "the saver: its window covers the screen" "$(val size)" 1024x768
    expect_eq "the saver: it ends when told" "$(val ended)" 1
  else
    fail "the saver started with /s from SCRNSAVE.EXE ('$current') shows a window" "none appeared"
  fi
  kill "$saver_pid" 2>/dev/null
  wait "$saver_pid" 2>/dev/null
}

# The wizards, gone through as a user who changes nothing would: each
# page's default button.
test_wizards() {
  local status
  WHY=""
  if ! before_other_current; then
    fail "the wizards: the state before" "$WHY"
    return
  fi
  timeout 300 "$RUN" "$SETUP" >/dev/null 2>&1 </dev/null &
  local wizard_pid=$!
  watched "$WORK/windows.wizard" probe walk 180000
  # What makes the silent test able to fail: the same watcher sees a window.
  WHY="the window watcher saw none while the wizard ran"
  check "the window watcher sees the wizard's window" eval '[ -s "$WORK/windows.wizard" ]'
  WHY='the wizard as the probe went through it: $(tr -d "\r" <"$OUT" | tr "\n" " ")'
  check "the wizard's last page offers to open the screen saver settings, ticked" \
    eval 'tr -d "\r" <"$OUT" | grep -qx "checkbox=Open the screen saver settings:1"'
  wait "$wizard_pid"
  status=$?
  settle
  expect_eq "the wizard installs, ending with status 0" "$status/$(installed_files | grep -c velorin.scr)" 0/1
  expect_eq "the wizard's current-saver option is ticked at first" \
    "$(regval "$DESKTOP_KEY" SCRNSAVE.EXE)" "$SAVER_PATH"
  win reg add "$SETTINGS_KEY" /v Speed /t REG_DWORD /d 9 /f
  timeout 300 "$RUN" "$UNINSTALLER" >/dev/null 2>&1 </dev/null &
  wizard_pid=$!
  probe walk 180000
  wait "$wizard_pid"
  settle
  expect_eq "the uninstall wizard removes the saver" "$(installed_files)" ""
  expect_eq "the uninstall wizard keeps the settings unless asked" "$(regval "$SETTINGS_KEY" Speed)" 0x9
}

# watch_windows FILE: until killed, notes in FILE every visible X window
# that was not there when it started (id and name), polled every 50 ms.
watch_windows() {
  local before now
  before="$(xdotool search --onlyvisible --name '' 2>/dev/null | sort)"
  while :; do
    now="$(xdotool search --onlyvisible --name '' 2>/dev/null | sort)"
    comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$now") | while read -r id; do
      [ -n "$id" ] && printf '%s "%s"\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"
    done >>"$1"
    sleep 0.05
  done
}
# watched FILE COMMAND...: runs the command with the window watcher on.
watched() {
  local file="$1" watcher
  shift
  : >"$file"
  watch_windows "$file" &
  watcher=$!
  "$@"
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
}

# /S is wholly silent: no window of any kind, from the installer or the
# uninstaller, for the whole run (the wizards test shows the watcher sees
# the installer's window when there is one).
test_silent_no_window() {
  WHY=""
  if ! clean_prefix; then
    fail "/S opens no window: the state before" "$WHY"
    return
  fi
  watched "$WORK/windows.install" eval 'win "$SETUP" /S; settle'
  expect_eq "the installer /S: installs, ending with status 0" "$STATUS/$(installed_files | grep -c velorin.scr)" 0/1
  expect_eq "the installer /S: no window appeared" "$(sort -u "$WORK/windows.install" | tr '\n' ' ')" ""
  watched "$WORK/windows.uninstall" eval 'win "$UNINSTALLER" /S; settle'
  expect_eq "the uninstaller /S: removes it, ending with status 0" "$STATUS/$(installed_files)" "0/"
  expect_eq "the uninstaller /S: no window appeared" "$(sort -u "$WORK/windows.uninstall" | tr '\n' ' ')" ""
}

# The uninstaller is signed inside the signed installer: installed, it is
# accepted as signed, as is the installed saver.
test_signed_uninstaller() {
  WHY=""
  if ! signed_dist; then
    fail "the signed uninstaller: a signed dist/" "$WHY"
    return
  fi
  local setup="$SIGNED_DIST/velorin-setup-$VERSION.exe"
  if [ "$SETUP" != "$SETUP_ONE" ]; then
    # The test build of the same script, signed the same way.
    setup="$WORK/setup-signed-test.exe"
    if ! VELORIN_SIGN_PKCS12="$SIGN_DIR/signer.p12" VELORIN_SIGN_PASSWORD="$SIGN_PASSWORD" \
      build_test_installer "$setup" "$WORK/signed-zip" "$VELORIN_ROOT/packaging/sign"; then
      fail "the signed uninstaller: a signed test build" "$WHY"
      return
    fi
  fi
  if ! clean_prefix || ! { win "$setup" /S; settle; [ "$STATUS" == 0 ]; }; then
    fail "the signed installer /S installs" "status $STATUS; ${WHY:-installed: $(installed_files)}"
    return
  fi
  verify_signed "signed: the installed uninstall.exe" "$WINEPREFIX/drive_c/Program Files/Velorin/uninstall.exe"
  verify_signed "signed: the installed velorin.scr" "$SYSDIR/velorin.scr"
}

# build_test_installer OUT ZIPDIR [SIGN]: the installer's script built as a
# 64-bit program, for a machine that cannot run the 32-bit one; the .scr
# files and licence from the zips unpacked in ZIPDIR.
build_test_installer() {
  local out="$1" zips="$2"
  makensis -V2 -NOCD -DTARGET=amd64-unicode -DVERSION="$VERSION" \
    -DSCR64="$zips/win64/velorin-$VERSION-win64/velorin.scr" -DSCR32="$zips/win32/velorin-$VERSION-win32/velorin.scr" \
    -DROOT="$VELORIN_ROOT" -DLICENSE_TXT="$zips/win64/velorin-$VERSION-win64/LICENSE.txt" -DOUTFILE="$out" \
    ${3:+-DSIGN="$3"} packaging/windows/velorin.nsi >"$WORK/nsis-test.log" 2>&1 && return 0
  WHY="makensis: $(tail -n 3 "$WORK/nsis-test.log")"
  return 1
}

# wine_tests KIND: the Wine tests in a fresh prefix.
#   one64   the installer in a 64-bit prefix: installs the 64-bit .scr
#   one32   the installer in a 32-bit prefix: installs the 32-bit .scr
#   test64  its 64-bit test build in a 64-bit prefix
wine_tests() {
  local kind="$1"
  case "$kind" in
    one64)
      E2E_CONTEXT="[the installer, 64-bit Windows] "
      SETUP="$SETUP_ONE" ZIPARCH=win64 RUN=wine PROBE="$WORK/probe64.exe" PROBE_RUN="$WINE64" ;;
    one32)
      E2E_CONTEXT="[the installer, 32-bit Windows] "
      SETUP="$SETUP_ONE" ZIPARCH=win32 RUN=wine PROBE="$WORK/probe32.exe" PROBE_RUN=wine ;;
    test64)
      E2E_CONTEXT="[its 64-bit test build, 64-bit Windows] "
      SETUP="$WORK/setup-test64.exe" ZIPARCH=win64 RUN="$WINE64" PROBE="$WORK/probe64.exe" PROBE_RUN="$WINE64"
      WHY=""
      if ! build_test_installer "$SETUP" "$WORK/zips"; then
        fail "the 64-bit test build of the installer" "$WHY"
        E2E_CONTEXT=""
        return
      fi ;;
  esac
  if ! new_prefix "$ZIPARCH"; then
    fail "a $ZIPARCH Wine prefix" "wineboot failed twice"
    stop_wine
    E2E_CONTEXT=""
    return
  fi
  SYSDIR="$WINEPREFIX/drive_c/windows/system32"
  IN_WINE=1
  run_tests "${WINE_TESTS[@]}"
  IN_WINE=0
  stop_wine
  E2E_CONTEXT=""
}
