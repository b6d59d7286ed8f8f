# The wayland suite's helpers: the user the compositor runs as, headless
# sway with its outputs, a seat with a pointer, grabs of one output, and
# starting and ending savers, all by pid. Sourced by tests/e2e/wayland/run.
# shellcheck shell=bash disable=SC2034

# Ends a process and everything it started, by pid.
kill_tree() {
  local pid="$1" child
  for child in $(pgrep -P "$pid" 2>/dev/null); do kill_tree "$child"; done
  kill -TERM "$pid" 2>/dev/null
}
# True while the process runs (an exited, unreaped child does not count).
running() {
  [ -e "/proc/$1" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null
}

# Sway refuses to run as root: as root, a user of this run's own, removed
# at exit; else the caller.
WL_USER=""
CREATED_USER=0
make_user() {
  if [ "$(id -u)" -eq 0 ]; then
    WL_USER="velorin-wl-$$-$RANDOM"
    useradd --system --no-create-home --home-dir "$TMP/home" --shell /usr/sbin/nologin "$WL_USER" \
      2>"$TMP/useradd.log" || die "cannot make a user for sway: $(cat "$TMP/useradd.log")"
    CREATED_USER=1
  else
    WL_USER="$(id -un)"
  fi
  mkdir -p "$TMP/home" "$TMP/run" "$TMP/bin"
  chown "$WL_USER" "$TMP/home" "$TMP/run"
  chmod 700 "$TMP/run"
}
remove_user() {
  [ "$CREATED_USER" = 1 ] || return 0
  # userdel refuses a user whose processes (sway's helpers) are still ending.
  wait_until 5 eval '! pgrep -u "$WL_USER" >/dev/null'
  userdel "$WL_USER" 2>/dev/null && CREATED_USER=0
}

WL_DISPLAY=""
SWAYSOCK=""
# as_user COMMAND...: COMMAND as the compositor's user, in its session, with
# the suite's velorin first on PATH.
as_user() {
  local envs=(env -i HOME="$TMP/home" XDG_RUNTIME_DIR="$TMP/run" PATH="$TMP/bin:/usr/bin:/bin")
  # Unset rather than empty: sway takes an empty SWAYSOCK as its socket's path.
  [ -z "$WL_DISPLAY" ] || envs+=(WAYLAND_DISPLAY="$WL_DISPLAY")
  [ -z "$SWAYSOCK" ] || envs+=(SWAYSOCK="$SWAYSOCK")
  envs+=("$@")
  if [ "$(id -u)" -eq 0 ]; then runuser -u "$WL_USER" -- "${envs[@]}"; else "${envs[@]}"; fi
}
sway_msg() { as_user swaymsg "$@" >>"$TMP/swaymsg.log" 2>&1; }

SWAY_PID=""
VNC_PID=""
sway_ready() {
  local sock
  sock="$(ls "$TMP/run"/sway-ipc.*.sock 2>/dev/null | head -n1)"
  [ -n "$sock" ] && [ -S "$TMP/run/wayland-1" ] || return 1
  SWAYSOCK="$sock"
  WL_DISPLAY=wayland-1
  as_user swaymsg -t get_version >/dev/null 2>&1
}
seat_has_pointer() { as_user swaymsg -t get_seats 2>/dev/null | grep -q '"capabilities": 3'; }
# start_sway WxH[@SCALE]...: headless sway whose outputs HEADLESS-1, -2, ...
# have those modes (and scales), side by side; its seat gets a keyboard and
# a pointer (wayvnc's virtual ones: headless sway has no input devices, and
# a client hears of a pointer only on a seat that has one).
start_sway() {
  local k=1 mode
  rm -rf "${TMP:?}/run"/* 2>/dev/null
  # No warp of the pointer when a test focuses an output: that would be a jump.
  printf 'xwayland disable\nmouse_warping none\noutput * bg #000000 solid_color\ndefault_border none\n' >"$TMP/sway.config"
  chmod 644 "$TMP/sway.config"
  WL_DISPLAY="" SWAYSOCK=""
  as_user env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$TMP/sway.config" >>"$TMP/sway.log" 2>&1 &
  SWAY_PID=$!
  wait_until 15 sway_ready || die "sway did not start: $(tail -n 5 "$TMP/sway.log")"
  as_user wayvnc -u "$TMP/run/vnc.sock" >>"$TMP/wayvnc.log" 2>&1 &
  VNC_PID=$!
  wait_until 10 seat_has_pointer || die "no pointer on sway's seat: $(tail -n 5 "$TMP/wayvnc.log")"
  for mode in "$@"; do
    [ "$k" -eq 1 ] || sway_msg create_output
    set_output "HEADLESS-$k" "$mode"
    k=$((k + 1))
  done
}
# set_output NAME WxH[@SCALE]
set_output() {
  local mode="${2%@*}" scale=1
  [[ "$2" == *@* ]] && scale="${2#*@}"
  sway_msg output "$1" mode "$mode" scale "$scale"
}
stop_sway() {
  [ -z "$VNC_PID" ] || kill_tree "$VNC_PID"
  [ -z "$SWAY_PID" ] || kill_tree "$SWAY_PID"
  [ -z "$SWAY_PID" ] || wait_until 5 eval "! running $SWAY_PID"
  VNC_PID="" SWAY_PID=""
}

# grab NAME FILE: output NAME as sway shows it (PPM).
grab() { as_user grim -t ppm -o "$1" - >"$2"; }
# covered NAME [W H]: the output shows a picture (many colours, not sway's
# black), W x H pixels when given; WHY says what it shows otherwise.
covered() {
  local file="$TMP/covered.ppm" colours size
  fresh_grab "$file" grab "$1" || return 1
  colours="$(ppmhist -noheader "$file" | wc -l)"
  size="$(pamfile "$file" | sed -n 's/.*, \([0-9]*\) by \([0-9]*\) .*/\1x\2/p')"
  WHY="$1 shows $colours colours at $size"
  [ "$colours" -gt 64 ] && { [ $# -lt 3 ] || [ "$size" = "$2x$3" ]; }
}

# The saver started last: the velorin process, and what runs it.
SAVER_PID=""
LAUNCHER_PID=""
# velorin_under PID: the velorin among PID's descendants.
velorin_under() {
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    if [ "$(cat "/proc/$child/comm" 2>/dev/null)" = velorin ]; then
      echo "$child"
      return 0
    fi
    velorin_under "$child" && return 0
  done
  return 1
}
# launch_saver ARG...: velorin ARG... as the user; its stderr in
# $TMP/saver.log. A saver still ending writes on at its old offset, leaving
# zeros before it: read the log with grep -a.
launch_saver() {
  : >"$TMP/saver.log"
  as_user velorin "$@" 2>"$TMP/saver.log" &
  LAUNCHER_PID=$!
  STARTED+=("$LAUNCHER_PID")
  wait_until 5 eval '[ -n "$(velorin_under "$LAUNCHER_PID")" ]'
  SAVER_PID="$(velorin_under "$LAUNCHER_PID")"
  [ -n "$SAVER_PID" ] && running "$SAVER_PID" && return 0
  WHY="it exited: $(head -c 300 "$TMP/saver.log")"
  return 1
}
kill_saver() {
  [ -z "$LAUNCHER_PID" ] || kill_tree "$LAUNCHER_PID"
  LAUNCHER_PID="" SAVER_PID=""
}
# patch_covered X Y: a 100x100 patch at global (X, Y) shows a picture (a
# small grab is quick on a busy machine, where a whole output's takes
# seconds).
patch_covered() {
  local file="$TMP/patch.ppm" colours
  : >"$file"
  as_user grim -t ppm -g "$1,$2 100x100" - >"$file" 2>/dev/null || return 1
  colours="$(ppmhist -noheader "$file" | wc -l)"
  WHY="the patch at $1,$2 shows $colours colours"
  [ "$colours" -gt 16 ]
}
# every_output_covered NAME...: each output shows a picture.
every_output_covered() {
  local name
  for name in "$@"; do covered "$name" || return 1; done
}
# ends_within SECONDS PID
ends_within() { wait_until "$1" eval "! running $2"; }
# cpu_ticks PID: user plus system time so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# cpu_share PID SECONDS: the process's CPU over SECONDS, in per cent of one core.
cpu_share() {
  local a b hz
  hz="$(getconf CLK_TCK)"
  a="$(cpu_ticks "$1")" || return 1
  sleep "$2"
  b="$(cpu_ticks "$1")" || return 1
  awk -v a="$a" -v b="$b" -v s="$2" -v hz="$hz" 'BEGIN { printf "%.2f\n", (b - a) * 100 / hz / s }'
}
# rss_kb PID
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# saver_surfaces: how many velorin toplevels sway has.
saver_surfaces() { as_user swaymsg -t get_tree | grep -c '"app_id": "velorin"'; }

cleanup() {
  local pid
  for pid in "${STARTED[@]}"; do kill_tree "$pid"; done
  stop_sway
  remove_user
}
