# The Windows suite's shared parts, sourced by tests/e2e/win32/run: the build
# in hand, the test host and how it is called, starting and ending a saver,
# pictures read from Xvfb, the mouse, the settings key, the preview's hidden
# window, the stand-ins' log, opening and closing the settings window, and
# the resources a saver holds.
# shellcheck shell=bash

# ---------------------------------------------------------------- reporting
# The build the tests run against; each result line names it ("[win64]").
BUILD=""

# ---------------------------------------------------------------- X and Wine
# A Windows path for a file of ours.
winpath() { printf 'Z:%s' "$(readlink -f "$1" | tr / '\\')"; }

# The host, the password-library stand-ins and the X grabber; the Windows
# ones for each architecture (win32: i686, win64: x86_64).
mingw_cxx() { echo "$([ "$1" == win32 ] && echo i686 || echo x86_64)-w64-mingw32-g++-posix"; }
# build_tools: builds them all. A part that does not build makes its build
# unusable (BUILD_BROKEN, why), not the run: the other build is still tested.
declare -A BUILD_BROKEN=()
build_tools() {
  local b cxx part src flags out
  log "building the test host, the stand-in libraries, the window hooks and xgrab"
  gcc -O1 -Wall -Wextra -o "$WORK/xgrab" tests/e2e/win32/xgrab.c -lX11 ||
    fail "xgrab" "it did not build: pictures of hidden windows cannot be read"
  for b in "${BUILDS[@]}"; do
    cxx="$(mingw_cxx "$b")"
    mkdir -p "$WORK/$b"
    "$cxx" -std=c++17 -O2 -Wall -Wextra -static -o "$WORK/$b/velorin-e2e-host.exe" \
      tests/e2e/win32/host*.cpp -lgdi32 -lpsapi || { BUILD_BROKEN[$b]="the test host did not build"; continue; }
    # Each library: its file, its source and its flags. --kill-at: the 32-bit
    # exports carry the plain names the saver asks for.
    while read -r out src flags; do
      [ -n "$out" ] || continue
      # shellcheck disable=SC2086
      "$cxx" -std=c++17 -O2 -Wall -Wextra -shared -static $flags -o "$WORK/$b/$out" "tests/e2e/win32/$src" ||
        { BUILD_BROKEN[$b]="$out did not build from $src"; break; }
    done <<'TABLE'
password.cpl          password_cpl.cpp    -Wl,--kill-at
password-noverify.cpl password_cpl.cpp    -Wl,--kill-at -DVELORIN_NO_VERIFY
mpr.dll               mpr.cpp             -Wl,--kill-at
refuse.dll            refuse_windows.cpp  -Wl,--kill-at
fake_monitors.dll     fake_monitors.cpp   -Wl,--kill-at
opengl32.dll          opengl32.cpp
TABLE
  done
}

# build_decision BUILD PROBE I386: whether BUILD's tests run, from what its
# probe (the host's "desktop" step) printed and whether this kernel runs i386
# programs (yes/no): "run" when the probe answered; "skip" for the 32-bit
# build on a kernel that refuses i386 programs; else "fail" (a Wine that
# printed nothing is no reason to skip).
build_decision() {
  if [ -n "$2" ]; then
    echo run
  elif [ "$1" == win32 ] && [ "$3" == no ]; then
    echo skip
  else
    echo fail
  fi
}

# use_build win32|win64: the build the next tests run against. Returns 2 (to
# skip it) or 1 (to fail), with WHY_NOT set, when its programs do not run.
HOST_EXE=""
SAVER=""
SYSDIR=""
RENDER_WIN=""
use_build() {
  BUILD="$1"
  E2E_CONTEXT="[$BUILD] "
  HOST_EXE="$WORK/$BUILD/velorin-e2e-host.exe"
  RENDER_WIN="build/$BUILD/velorin-render.exe"
  if [ "$BUILD" == win32 ]; then
    SAVER='C:\windows\syswow64\velorin.scr'
    SYSDIR="$WINEPREFIX/drive_c/windows/syswow64"
  else
    SAVER='C:\windows\system32\velorin.scr'
    SYSDIR="$WINEPREFIX/drive_c/windows/system32"
  fi
  WHY_NOT=""
  local i386=yes verdict f
  [ -z "${BUILD_BROKEN[$BUILD]:-}" ] || { WHY_NOT="${BUILD_BROKEN[$BUILD]}"; return 1; }
  if [ "$BUILD" == win32 ] && ! can_run_i386; then i386=no; fi
  # The host of this architecture is the probe: it prints the desktop handle.
  host desktop
  verdict="$(build_decision "$BUILD" "$(val desktop)" "$i386")"
  if [ "$verdict" == fail ]; then
    retried "the $BUILD host printed nothing for 'desktop'; once more"
    host desktop
    verdict="$(build_decision "$BUILD" "$(val desktop)" "$i386")"
  fi
  case "$verdict" in
    skip)
      WHY_NOT="the kernel refuses i386 executables, so 32-bit Windows programs cannot run here"
      return 2 ;;
    fail)
      WHY_NOT="$BUILD Windows programs do not answer under Wine (the probe printed nothing twice; $(tail -n 2 "$WORK/host.err" 2>/dev/null | tr '\n' ' '))"
      return 1 ;;
  esac
  # Its files, once it is known that its programs can run here.
  for f in "build/$BUILD/velorin.scr" "$RENDER_WIN"; do
    [ -f "$f" ] || { WHY_NOT="missing $f: run scripts/build $BUILD first"; return 1; }
  done
  mkdir -p "$SYSDIR"
  cp "build/$BUILD/velorin.scr" "$SYSDIR/velorin.scr"
}

# host STEP ARGS [';' STEP ARGS ...]: runs the host; its key=value lines go to
# $OUT, read with val. A saver it launches inherits its output file, so every
# call writes a file of its own.
# Wine now and then ends a program before it runs, with status 1 and not a
# word (the host itself ends with 0, or 2 on an error it names): such a run
# did nothing, and is run once more. With HOST_PRINTS=1 (host_twice), a run
# that printed nothing at all is too.
HOST_CALLS=0
host() {
  local try status errors said again
  : >>"$WORK/host.err"
  for try in 1 2; do
    HOST_CALLS=$((HOST_CALLS + 1))
    OUT="$WORK/host.$HOST_CALLS"
    errors=$(stat -c %s "$WORK/host.err")
    status=0
    timeout 120 "${WINE[@]}" "$HOST_EXE" "$@" >"$OUT" 2>>"$WORK/host.err" </dev/null || status=$?
    # What the host tried once more itself (a process Wine failed to start).
    while IFS= read -r said; do retried "the host's '$1': ${said#retried=}"; done < <(grep -a '^retried=' "$OUT")
    again=""
    if [ "$try" == 1 ] && [ ! -s "$OUT" ]; then
      if [ "$status" == 1 ] && [ "$(stat -c %s "$WORK/host.err")" == "$errors" ]; then
        again="Wine ended the host before it ran ('$1', status 1, no word)"
      elif [ "${HOST_PRINTS:-0}" == 1 ]; then
        again="the host printed nothing for '$*'"
      fi
    fi
    [ "$status" == 0 ] || echo "host.$HOST_CALLS ($1): ended with status $status" >>"$WORK/host.err"
    [ -n "$again" ] || return 0
    retried "$again; once more"
  done
}
# host_twice STEP ARGS...: host, for a step that always prints and is safe
# to run again (Wine, on a loaded machine, now and then does not run it).
host_twice() { HOST_PRINTS=1 host "$@"; }
# val KEY [N]: the Nth value (default first) printed for KEY by the last host call.
val() {
  awk -F= -v k="$1" -v n="${2:-1}" '$1 == k { c++; if (c == n) { sub(/^[^=]*=/, ""); print; exit } }' "$OUT"
}

# The savers the running test started, each as PID:FAILURES (the failures
# counted when it started). The suite ends them, so a test writes out the
# ending of a saver only where ending it is what it tests.
PID=""
OWN_SAVERS=()
# note_saver: the process the last host call launched (its pid= line) is the
# saver in hand (PID), and the test's to end.
note_saver() {
  PID="$(val pid)"
  [ -z "$PID" ] || OWN_SAVERS+=("$PID:$FAILED")
}
# end_own_savers NAME: ends the savers this test started that still run, in
# one host call. One still running although no check failed since it started
# fails NAME: something should have seen it end. A saver told to end may
# still be on its way out (Wine takes about 2 s to close a full-screen window
# with no window manager): each gets a few seconds to go first.
END_GRACE_MS=5000
# Wine reuses process numbers at once: a number whose saver has ended may
# by now be another program's (even this host's), so only a number that is
# still a velorin.scr process counts as a saver left, and only such a one
# is ended.
end_own_savers() {
  local entry steps=() kills=() savers pid
  [ ${#OWN_SAVERS[@]} -gt 0 ] || return 0
  for entry in "${OWN_SAVERS[@]}"; do
    steps+=(wait-exit "${entry%%:*}" "$END_GRACE_MS" \;)
  done
  host "${steps[@]}" leftovers
  savers=" $(sed -n 's/^pid=//p' "$OUT" | paste -sd ' ' -) "
  for entry in "${OWN_SAVERS[@]}"; do
    pid="${entry%%:*}"
    [[ "$savers" == *" $pid "* ]] || continue
    kills+=(kill "$pid" \;)
    if [ "$FAILED" -le "${entry#*:}" ]; then
      fail "$1: no saver left behind" "process $pid still ran at the end"
    fi
  done
  [ ${#kills[@]} -gt 0 ] && host "${kills[@]:0:${#kills[@]}-1}"
  OWN_SAVERS=()
}
# launch ARGS: starts the installed saver with ARGS as its command line, once
# the test's earlier savers are gone.
launch() {
  end_own_savers "$E2E_TEST"
  # A host that printed nothing started no saver: starting it again is safe.
  host_twice launch "$SAVER" "$@"
  note_saver
}
# watch_saver MS: counts the saver's windows until it ends or MS pass. Only
# looks, so a host that printed nothing may simply look again.
watch_saver() {
  host_twice watch "$PID" "$1"
}
# Waits for the saver's window; sets HWND (0 when none came).
wait_window() {
  host wait-window "$PID" 30000
  HWND="$(val window)"
  WINDOW_RECT="$(val rect)"
  WINDOW_SCREEN="$(val screen)"
  WINDOW_TOPMOST="$(val topmost)"
  WINDOW_BORDER="$(val border)"
}
# Ends the saver in hand when it did not start as it should (the kit's
# kill_saver hook).
kill_saver() {
  if [ -n "$PID" ]; then host kill "$PID"; fi
  PID=""
}
# The kit's launch_saver hook: starts the installed saver (SAVER) with ARGS
# and waits for its window, the settings window for /c, else the saver's;
# false with WHY set when none came.
launch_saver() {
  if [ "${1:-}" == /c ]; then
    open_settings /c
    [ -n "$PID" ] || { WHY="the host started no process"; return 1; }
    [ "${HWND:-0}" != 0 ] || { WHY="no settings window appeared"; return 1; }
  else
    launch "$@"
    [ -n "$PID" ] || { WHY="the host started no process"; return 1; }
    wait_window
    [ "${HWND:-0}" != 0 ] || { WHY="no saver window appeared"; return 1; }
  fi
}
# Ends the saver with a key press; EXITED and EXIT_CODE tell what happened.
end_with_key() {
  host key 32 \; wait-exit "$PID" 15000
  EXITED="$(val exited)"
  EXIT_CODE="$(val code)"
}
# ends_on_key NAME: a key press ends the saver, with status 0.
ends_on_key() {
  end_with_key
  expect_eq "$1" "$EXITED:$EXIT_CODE" "1:0"
}
# The kit's after_each hook: no saver may outlive its test, whoever started
# it. The test's own savers are ended first (end_own_savers); any other
# leftover fails the test and is removed, so that the next test's
# whole-screen pictures do not see it.
after_each() {
  local pids windows p
  end_own_savers "$1"
  PID=""
  host leftovers
  if [ "$(val "done")" != 1 ]; then
    retried "the host printed nothing for 'leftovers'; once more"
    host leftovers
  fi
  if [ "$(val "done")" != 1 ]; then
    fail "$1: no saver left behind" "the host did not answer whether one is left"
    return
  fi
  pids="$(grep '^pid=' "$OUT" | sed 's/^pid=//' | paste -sd ' ' -)" || true
  windows="$(grep '^window=' "$OUT" | sed 's/^window=//' | paste -sd ';' -)" || true
  [ -n "$pids$windows" ] || return 0
  fail "$1: no saver left behind" "processes: ${pids:-none}; windows: ${windows:-none}"
  for p in $pids $(grep '^window=' "$OUT" | sed 's/.* pid //'); do host kill "$p"; done
}
# How long an input that must not end the saver is given to end it all the
# same. Closing a full-screen window under Wine without a window manager takes
# about 2 s (Wine waits that long for a manager to withdraw it), so less
# would let a wrong ending pass unseen.
QUIET_MS=4000
# Whether the saver still runs after waiting MS for it to end.
still_running_after() {
  host wait-exit "$PID" "$1"
  [ "$(val exited)" == 0 ]
}
# stays_running NAME: passes when an input just sent left the saver running.
stays_running() {
  if still_running_after "$QUIET_MS"; then
    pass "$1"
    return 0
  fi
  fail "$1" "it ended"
  PID=""
  return 1
}

# ---------------------------------------------------------------- pictures
# Every measurement below prints one number or fails; tests read them through
# the kit's measure, so a tool that failed is a failure, never a 0.
# The whole screen, 8 bits a sample, by xgrab: xwd -root asks each window
# on the screen for its attributes and fails when one goes away meanwhile,
# and xwdtopnm gives 16 bits while a window of another visual (a message
# box) is on the screen.
shot() { "$WORK/xgrab" root "$1" 2>/dev/null && [ -s "$1" ]; }
mean_of() { pamsumm -mean -brief "$1"; }
# Mean absolute difference of two pictures, over all samples (0..255).
diff_of() { pamarith -difference "$1" "$2" | pamsumm -mean -brief; }
# The darkest of a 16 x 12 grid of blocks, each averaged: low when some part
# of the screen was left undrawn.
darkest_block() { ppmtopgm "$1" | pamscale -width 16 -height 12 | pamsumm -min -brief; }
# How far from grey the picture is: mean |R - G| + mean |G - B|.
colourfulness() {
  local p="$1" rg gb
  pamchannel -infile "$p" 0 >"$WORK/r.pam" && pamchannel -infile "$p" 1 >"$WORK/g.pam" &&
    pamchannel -infile "$p" 2 >"$WORK/b.pam" || return 1
  rg="$(measure diff_of "$WORK/r.pam" "$WORK/g.pam")" || { echo "$rg"; return 1; }
  gb="$(measure diff_of "$WORK/g.pam" "$WORK/b.pam")" || { echo "$gb"; return 1; }
  awk -v a="$rg" -v b="$gb" 'BEGIN { printf "%.3f\n", a + b }'
}
# "The picture moves" and "the picture is still" are the kit's judge's
# (judge_moves, judge_still: fresh grabs, polled to a deadline). A moving
# picture is given MOVE_S seconds to show it; a still one STILL_S to show
# that frames are drawn meanwhile.
MOVE_S=5
STILL_S=15
# screen_part X Y W H FILE: that part of the screen.
screen_part() { shot "$5.full" && pamcut -left "$1" -top "$2" -width "$3" -height "$4" "$5.full" >"$5"; }

# A picture that stands still must still be shown to be drawn: a block
# painted magenta (xgrab --fill: no window is told, no expose) is painted
# over only by a new frame. repaints_at X Y W H [WINDOW]: a frame counter
# for judge_still over that block of the screen (or of an X window), in
# REPAINTS: each time it finds the block painted over it counts a frame and
# paints it again. The grabs judged must leave the block out.
REPAINT_COUNTERS=0
repaints_at() {
  REPAINT_COUNTERS=$((REPAINT_COUNTERS + 1))
  REPAINTS="repaint_count $WORK/repaints.$REPAINT_COUNTERS $*"
}
# repaint_count STATE X Y W H [WINDOW]: prints the frames counted so far;
# fails when the block cannot be painted or read.
repaint_count() {
  local state="$1" x="$2" y="$3" w="$4" h="$5" window="${6:-}" count=0 grab
  if [ -s "$state" ]; then
    count="$(cat "$state")"
    grab="$state.grab"
    if [ -n "$window" ]; then "$WORK/xgrab" "$window" "$grab" 2>/dev/null; else shot "$grab"; fi || return 1
    pamcut -left "$x" -top "$y" -width "$w" -height "$h" "$grab" >"$state.block" || return 1
    [ -s "$state.magenta" ] || ppmmake rgb:ff/00/ff "$w" "$h" >"$state.magenta" || return 1
    # Still magenta: no frame since it was painted.
    if awk -v d="$(diff_of "$state.block" "$state.magenta")" 'BEGIN { exit !(d < 20) }'; then
      echo "$count"
      return 0
    fi
    count=$((count + 1))
  fi
  # shellcheck disable=SC2086
  "$WORK/xgrab" --fill "$x" "$y" "$w" "$h" $window || return 1
  echo "$count" >"$state"
  echo "$count"
}
# picture_changed_from REF GRAB [ARG...]: a fresh grab differs from REF, the
# picture before an action; false with WHY set otherwise. CHANGED: 0 when
# it differs, 1 when equal, 2 when no comparison could be made.
picture_changed_from() {
  local ref="$1" now="$WORK/changed.pnm"
  shift
  CHANGED=2
  fresh_grab "$now" "$@" || return 1
  CHANGED=0
  pictures_differ "$ref" "$now" 2>"$WORK/changed.err" || CHANGED=$?
  case "$CHANGED" in
    0) return 0 ;;
    1) WHY="the picture stayed as it was before" ;;
    *) WHY="cannot compare: $(cat "$WORK/changed.err")" ;;
  esac
  return 1
}
# judge_changes NAME SECONDS REF GRAB [ARG...]: what was just done changed
# the picture from REF (grabbed before it), polled to the deadline.
judge_changes() {
  local label_="$1" seconds="$2"
  shift 2
  check "$label_" wait_until "$seconds" picture_changed_from "$@"
}
# judge_kept NAME REF FRAMES GRAB [ARG...]: what was just done left the
# picture as it was in REF: it is still (judge_still, FRAMES counting the
# frames drawn meanwhile), and then a fresh grab equals REF.
picture_kept() {
  local ref="$1" frames="$2"
  shift 2
  pictures_still "$STILL_S" "$frames" "$@" || return 1
  picture_changed_from "$ref" "$@" && WHY="it stands still, but not as it was before"
  [ "$CHANGED" == 1 ] && WHY=""
  [ "$CHANGED" == 1 ]
}
judge_kept() {
  local label_="$1"
  shift
  check "$label_" picture_kept "$@"
}
# A saver that must draw nothing is watched while it runs, not only after
# it ended: watch_screen BEFORE [corners] shoots the screen in the
# background, fresh shot after fresh shot, until watch_screen_end, and notes
# the first that differs from BEFORE (all of it, or with "corners" its four
# 64 x 64 corners, where no message box shows). watch_screen_end then sets
# WATCHED (the shots taken) and WATCH_DIFFERS (the first that differed,
# else empty).
WATCH_PID=""
corners_of() {
  local w h
  read -r w h < <(pamfile -size "$1") || return 1
  pamcut -left 0 -top 0 -width 64 -height 64 "$1" >"$2.1" &&
    pamcut -left $((w - 64)) -top 0 -width 64 -height 64 "$1" >"$2.2" &&
    pamcut -left 0 -top $((h - 64)) -width 64 -height 64 "$1" >"$2.3" &&
    pamcut -left $((w - 64)) -top $((h - 64)) -width 64 -height 64 "$1" >"$2.4"
}
# screen_differs BEFORE NOW MODE: NOW differs from BEFORE where MODE looks;
# a comparison that cannot be made counts as a difference.
screen_differs() {
  local k rc=0
  if [ "$3" != corners ]; then
    pictures_differ "$1" "$2" 2>/dev/null || rc=$?
    [ "$rc" != 1 ]
    return
  fi
  corners_of "$1" "$WORK/watch/before.c" && corners_of "$2" "$WORK/watch/now.c" || return 0
  for k in 1 2 3 4; do
    rc=0
    pictures_differ "$WORK/watch/before.c.$k" "$WORK/watch/now.c.$k" 2>/dev/null || rc=$?
    [ "$rc" == 1 ] || return 0
  done
  return 1
}
# screen_as_before BEFORE: a fresh shot of the whole screen equals BEFORE.
screen_as_before() {
  fresh_grab "$WORK/after.ppm" shot || return 1
  screen_differs "$1" "$WORK/after.ppm" all || return 0
  WHY="the screen differs from before"
  return 1
}
watch_screen() {
  local before="$1" mode="${2:-all}" dir="$WORK/watch"
  rm -rf "$dir"
  mkdir -p "$dir"
  (
    n=0
    while [ ! -e "$dir/stop" ]; do
      if fresh_grab "$dir/now.ppm" shot; then
        n=$((n + 1))
        echo "$n" >"$dir/shots"
        if [ ! -e "$dir/differs" ] && screen_differs "$before" "$dir/now.ppm" "$mode"; then
          echo "shot $n" >"$dir/differs"
          cp "$dir/now.ppm" "$dir/differs.ppm"
        fi
      fi
      sleep "$E2E_POLL"
    done
  ) &
  WATCH_PID=$!
}
watch_screen_end() {
  local dir="$WORK/watch"
  : >"$dir/stop"
  wait "$WATCH_PID" 2>/dev/null || true
  WATCH_PID=""
  WATCHED="$(cat "$dir/shots" 2>/dev/null || echo 0)"
  WATCH_DIFFERS="$(cat "$dir/differs" 2>/dev/null || true)"
}
# settled_screen FILE: a fresh shot of the screen once it has settled (two
# shots half a second apart agree, polled for up to 10 s): a window of an
# earlier test may still be on its way out (Wine takes about 2 s to close a
# full-screen window with no window manager).
settled_screen() {
  wait_until 10 pictures_still 0.5 - shot || return 1
  fresh_grab "$1" shot
}
# nothing_drawn_while_watched: the watch took shots, and none differed.
nothing_drawn_while_watched() {
  [ "$WATCHED" -gt 0 ] || { WHY="no shot was taken while it ran"; return 1; }
  [ -z "$WATCH_DIFFERS" ] || { WHY="the screen changed ($WATCH_DIFFERS of $WATCHED)"; return 1; }
}
# wait_picture FILE [LEFT TOP WIDTH HEIGHT]: waits until the screen, or the
# given part of it, shows a picture (mean above 8); leaves the screen in
# FILE. The first frames come after the grid is built, and a dark pattern
# lights a small part of the screen, so judge only the part drawn into.
PICTURE_S=30
picture_shown() {
  local file="$1" m
  shift
  shot "$file" || return 1
  if [ $# -eq 4 ]; then
    m="$(pamcut -left "$1" -top "$2" -width "$3" -height "$4" "$file" | pamsumm -mean -brief)"
  else
    m="$(mean_of "$file")"
  fi
  awk -v m="$m" 'BEGIN { exit !(m > 8) }'
}
wait_picture() { wait_until "$PICTURE_S" picture_shown "$@"; }

# Mouse through the X server, as a real mouse reaches Wine.
pointer_to() { timeout 5 xdotool mousemove --sync "$1" "$2" >/dev/null 2>&1 || timeout 5 xdotool mousemove "$1" "$2"; }
pointer_by() { timeout 5 xdotool mousemove_relative -- "$1" "$2"; }


# set_settings SPEED BRIGHT ALGORITM DETAIL COLOR RANDS: a fresh key, read
# back in the same run: a test must not judge a saver that read the last
# test's settings. (A host Wine ended before it ran, host runs once more.)
set_settings() {
  local want="" v got
  for v in "$@"; do want+="dword:$((v & 0xFFFFFFFF)) "; done
  host reg-clear \; reg-dword Speed "$1" \; reg-dword Bright "$2" \; reg-dword Algoritm "$3" \
    \; reg-dword Detail "$4" \; reg-dword Color "$5" \; reg-dword Rands "$6" \; reg-dump
  got="$(val Speed) $(val Bright) $(val Algoritm) $(val Detail) $(val Color) $(val Rands) "
  [ "$got" != "$want" ] || return 0
  fail "${E2E_TEST:-settings}: the settings $* are written" "read back as '$got'"
  return 1
}
settings_now() {
  host reg-dump
  echo "$(val Speed) $(val Bright) $(val Algoritm) $(val Detail) $(val Color) $(val Rands)"
}

# ---------------------------------------------------------------- preview
# A preview in an area must keep the host's windows answering (the saver's
# child window sends its parent messages and waits for the answers) while
# the script grabs pictures: such a host run goes to the background and
# stops at a sync point (host step "sync") until the script releases it.
HOST_BG=""
host_bg() {
  HOST_CALLS=$((HOST_CALLS + 1))
  OUT="$WORK/host.$HOST_CALLS"
  timeout 180 "${WINE[@]}" "$HOST_EXE" "$@" >"$OUT" 2>>"$WORK/host.err" </dev/null &
  HOST_BG=$!
}
# wait_sync FILE: until the background host reached its sync point (or ended).
wait_sync() {
  local i
  for i in $(seq 600); do
    [ -e "$1" ] && return 0
    kill -0 "$HOST_BG" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
release_sync() { : >"$1.go"; wait "$HOST_BG" 2>/dev/null || true; HOST_BG=""; }

# The hidden X window Wine draws the preview's picture into: unnamed, W x H,
# at 0,0 of its (off-screen) parent. The newest one.
hidden_window() {
  xwininfo -root -tree 2>/dev/null |
    awk -v g=" $1x$2+0+0 " '/\(has no name\): \(\)/ && index($0, g) { id = $1 } END { print id }'
}
# wait_preview_picture W H FILE: until the preview shows a picture.
wait_preview_picture() {
  local i id
  for i in $(seq 80); do
    id="$(hidden_window "$1" "$2")"
    if [ -n "$id" ] && "$WORK/xgrab" "$id" "$3" 2>/dev/null; then
      awk -v m="$(mean_of "$3")" 'BEGIN { exit !(m > 8) }' && return 0
    fi
    sleep 0.25
  done
  return 1
}
# The keyboard ends a preview within the repaint thread's 40 ms check: its
# window goes within KEY_END_MS, which the host measures from the key
# message it posted (allowing for a loaded 2-core machine, where the
# repaint thread may wait for a core); the process exit that follows may
# take longer.
KEY_END_MS=1000
KEY_EXIT_MS=3000
# preview_shot OUT: the 152 x 112 preview's picture.
preview_shot() {
  local id
  id="$(hidden_window 152 112)"
  [ -n "$id" ] && "$WORK/xgrab" "$id" "$1" 2>/dev/null
}

# ---------------------------------------------------------------- password
# The stand-ins log to this file (VELORIN_TEST_LOG); one line per event.
PW_LOG=""
pw_log() { [ -f "$PW_LOG" ] && tr -d '\r' <"$PW_LOG" | paste -sd ';' - || true; }
# install_password_cpl verify|noverify|none: the stand-in in the system folder.
install_password_cpl() {
  rm -f "$SYSDIR/password.cpl"
  case "$1" in
    verify) cp "$WORK/$BUILD/password.cpl" "$SYSDIR/password.cpl" ;;
    noverify) cp "$WORK/$BUILD/password-noverify.cpl" "$SYSDIR/password.cpl" ;;
  esac
}

# ---------------------------------------------------------------- settings window (/c)

# open_settings [ARG]: starts the settings window (/c by default) and waits for
# it; sets HWND (0 when none came), its frame styles, rectangle, outer size,
# SET_ORIGIN (client origin on the screen) and SET_CLIENT (client width,height).
open_settings() {
  launch "${1:-/c}"
  host settings-window "$PID" 30000
  HWND="$(val window)"
  SET_FRAME="$(val frame)"
  SET_RECT="$(val rect)"
  SET_SIZE="$(val size)"
  SET_ORIGIN="$(val origin)"
  SET_CLIENT="$(val client)"
}
# Closes it with Cancel.
cancel_settings() {
  [ -n "$PID" ] || return 0
  host hold "$PID" \; click "$HWND" 463 517 \; wait-exit "$PID" 15000
  PID=""
}

# ---------------------------------------------------------------- resources
# read_resources PID: its private bytes (RES_PRIVATE), GDI and USER object
# counts (RES_GDI, RES_USER; else why not) and windows (RES_WINDOWS).
read_resources() {
  host resources "$1"
  RES_PRIVATE="$(val private)"
  if [ -z "$RES_PRIVATE" ]; then
    RES_PRIVATE="$(measure saver_anon_bytes)" || true
    RES_PRIVATE_FROM="anonymous resident bytes of its Linux process"
  else
    RES_PRIVATE_FROM="private bytes"
  fi
  RES_WINDOWS="$(val windows)"
  RES_GDI="$(val gdi)"
  RES_USER="$(val user)"
  RES_GDI_ERROR="$(val gdi-error)"
  RES_USER_ERROR="$(val user-error)"
}
# saver_anon_bytes: the private memory of this prefix's one velorin.scr, as
# Linux counts it (RssAnon): Wine gives no private bytes of another process.
saver_anon_bytes() {
  local p first pids=()
  for p in $(pgrep -f 'velorin[.]scr'); do
    first="$(tr '\0' '\n' <"/proc/$p/cmdline" 2>/dev/null | head -n 1)" || continue
    [[ "$first" == *velorin.scr ]] || continue
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && pids+=("$p")
  done
  [ ${#pids[@]} -eq 1 ] || { echo "${#pids[@]} velorin.scr processes in this prefix"; return 1; }
  awk '/^RssAnon:/ { print $2 * 1024; found = 1 } END { exit !found }' "/proc/${pids[0]}/status"
}
# growth_of BEFORE AFTER [DIVISOR]: (AFTER - BEFORE) / DIVISOR, both numbers.
growth_of() {
  is_number "$1" && is_number "$2" || { echo "not numbers: '$1' then '$2'"; return 1; }
  awk -v a="$1" -v b="$2" -v d="${3:-1}" 'BEGIN { printf "%.2f\n", (b - a) / d }'
}
# Wine answers GetGuiResources with 0 and ERROR_CALL_NOT_IMPLEMENTED (120):
# no count to compare there, which is said, not passed. Any other failure
# to count fails.
GUI_NOT_IMPLEMENTED=120
# check_flat LABEL BEFORE... AFTER...: the figures read by read_resources
# twice (BASE_* then RES_*) stay within their bounds: private bytes
# FLAT_PRIVATE_MB, GDI and USER objects FLAT_OBJECTS, windows none more.
FLAT_PRIVATE_MB=8
FLAT_OBJECTS=10
keep_resources() {
  BASE_PRIVATE="$RES_PRIVATE" BASE_GDI="$RES_GDI" BASE_USER="$RES_USER" BASE_WINDOWS="$RES_WINDOWS"
}
check_flat() {
  local label_="$1" kind base now error
  expect_num "$label_: $RES_PRIVATE_FROM grow by at most $FLAT_PRIVATE_MB MB (MB)" \
    "$(measure growth_of "$BASE_PRIVATE" "$RES_PRIVATE" 1048576)" "<=" "$FLAT_PRIVATE_MB"
  for kind in GDI USER; do
    base="BASE_$kind" now="RES_$kind" error="RES_${kind}_ERROR"
    if [ -z "${!base}${!now}" ] && [ "${!error}" == "$GUI_NOT_IMPLEMENTED" ]; then
      skip "$label_: $kind objects" "this Wine does not count them (GetGuiResources: error ${!error})"
    else
      expect_num "$label_: $kind objects grow by at most $FLAT_OBJECTS" \
        "$(measure growth_of "${!base}" "${!now}")" "<=" "$FLAT_OBJECTS"
    fi
  done
  expect_num "$label_: no window more (windows)" "$(measure growth_of "$BASE_WINDOWS" "$RES_WINDOWS")" "<=" 0
}
