# The x11 suite: the real XScreenSaver daemon running the installed hack.
# Sourced by tests/e2e/x11/run, after helpers.sh.
# shellcheck shell=bash disable=SC2034

# ------------------------------------------------------------ XScreenSaver
if [ -n "$ONLY_HACK" ]; then
  HACK="$ONLY_HACK"
  PREFIX="$(cd "$(dirname "$HACK")/../.." && pwd)"
else
  PREFIX="$TMP/prefix"
  HACK="$PREFIX/libexec/xscreensaver/velorin"
fi
# A hack in XScreenSaver's own directory is named without a path, the way
# its users list it.
HACK_CMD="$HACK"
[ "$(dirname "$HACK")" = /usr/libexec/xscreensaver ] && HACK_CMD="$(basename "$HACK")"
HOME_DIR="$TMP/home"

# The daemon refuses to run as root: as root, run it as a user of its own.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$E2E_USER" -- env HOME="$HOME_DIR" DISPLAY="$DISPLAY" "$@"
  else
    env HOME="$HOME_DIR" DISPLAY="$DISPLAY" "$@"
  fi
}
daemon_up() { as_user timeout 5 xscreensaver-command -time >/dev/null 2>&1; }
HACK_PID=""
hack_pid() { HACK_PID="$(pgrep -u "$E2E_USER" -f "^$HACK_CMD --root" | head -n1)" && [ -n "$HACK_PID" ]; }

test_xscreensaver_daemon() {
  local daemon
  : >"$TMP/install.log"
  [ -n "$ONLY_HACK" ] || cmake --install build/linux --prefix "$PREFIX" >"$TMP/install.log" 2>&1
  WHY='$(tail -n 5 "$TMP/install.log")'
  check "install: velorin under libexec/xscreensaver" test -x "$HACK" || return
  check "install: velorin.xml under share/xscreensaver/config" \
    cmp -s "$XML" "$PREFIX/share/xscreensaver/config/velorin.xml"

  mkdir -p "$HOME_DIR"
  if [ "$(id -u)" -eq 0 ]; then
    # A user of this run's own, so that runs side by side never share one
    # (nor remove another's); gone when the test ends, or at exit.
    E2E_USER="velorin-e2e-$$-$RANDOM"
    WHY='$(cat "$TMP/useradd.log")'
    check "xscreensaver: a user of this run's own ($E2E_USER)" \
      useradd --system --no-create-home --home-dir "$HOME_DIR" --shell /usr/sbin/nologin "$E2E_USER" \
      2>"$TMP/useradd.log" || { E2E_USER=""; return; }
    CREATED_USER=1
  else
    E2E_USER="$(id -un)"
  fi
  cat >"$HOME_DIR/.xscreensaver" <<EOF
timeout:	1:00:00
cycle:		0:00:00
lock:		False
lockTimeout:	0:00:00
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
grabDesktopImages:	False
grabVideoFrames:	False
chooseRandomImages:	False
mode:		one
selected:	0
programs:	GL: $HACK_CMD --root \n
EOF
  [ "$(id -u)" -eq 0 ] && chown -R "$E2E_USER" "$HOME_DIR"

  as_user xscreensaver -no-splash -verbose >"$TMP/xscreensaver.log" 2>&1 &
  daemon=$!
  STARTED+=("$daemon")
  WHY='$(tail -n 5 "$TMP/xscreensaver.log")'
  if check "xscreensaver: the daemon runs as user $E2E_USER" wait_until 20 daemon_up; then
    as_user timeout 10 xscreensaver-command -activate >/dev/null 2>&1
    WHY='$(tail -n 5 "$TMP/xscreensaver.log")'
    if check "xscreensaver: -activate starts the installed 'velorin --root'" wait_until 20 hack_pid; then
      WHY='stats $(stats root)'
      check "xscreensaver: our picture fills the screen" wait_until 15 covered root
      check "xscreensaver: the picture moves" picture_moves 10 root
      as_user timeout 10 xscreensaver-command -deactivate >/dev/null 2>&1
      WHY='pid $HACK_PID still there; $(tail -n 3 "$TMP/xscreensaver.log")'
      check "xscreensaver: -deactivate ends our process" wait_until 10 eval '! running "$HACK_PID"'
    fi
    as_user timeout 10 xscreensaver-command -exit >/dev/null 2>&1
  fi
  # The daemon is XScreenSaver's, not ours: it is only made to go.
  ends_within "$daemon" 10 || stop_pid "$daemon"
  if [ "$CREATED_USER" = 1 ]; then
    remove_user
    WHY='$(cat "$TMP/userdel.log")'
    check "xscreensaver: the run's user is removed" eval '! id "$E2E_USER" >/dev/null 2>&1'
  fi
}

