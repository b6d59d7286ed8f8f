# Shared by the scripts: where things are, and installing what is missing.
# Sourced, not run.

VELORIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export VELORIN_ROOT

# Debian packages each part of the build and tests needs.
PKGS_CORE=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev)
PKGS_GL=(libegl-dev libgl-dev libopengl-dev libgl1-mesa-dri libegl-mesa0 libpng-dev)
# The Wayland shell's build (wayland-client, wayland-egl, the protocols and
# their scanner, GLVND's EGL), then what its suite runs: headless sway,
# grim, wtype, swayidle, and wayvnc for the virtual pointer its seat lacks.
PKGS_WAYLAND=(libwayland-dev wayland-protocols libegl-dev sway grim wtype swayidle wayvnc netpbm)
PKGS_WAYLAND_BUILD=(libwayland-dev wayland-protocols libegl-dev)
PKGS_X11=(libx11-dev libxrandr-dev libxinerama-dev libxext-dev xvfb x11-utils x11-apps xdotool xauth x11-xserver-utils xscreensaver xscreensaver-gl libxml2-utils procps passwd netpbm)
PKGS_WIN=(mingw-w64 x11-xserver-utils g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 fonts-wine
          xvfb xdotool x11-apps x11-utils libx11-dev netpbm libgl1 libglx-mesa0 libgl1-mesa-dri)
# 32-bit Windows programs under Wine (the 32-bit velorin.scr): Wine's 32-bit
# side and a 32-bit Mesa for it to draw with. Needs the i386 architecture.
# 32-bit Wine also loads the X libraries of its own architecture at run time;
# without them (libxcomposite1 above all) an OpenGL child window takes
# another path and its picture is never made.
PKGS_WIN_I386=(wine32:i386 libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386
               libxcomposite1:i386 libxrender1:i386 libxrandr2:i386 libxinerama1:i386
               libxi6:i386 libxcursor1:i386 libxfixes3:i386)
# The web page: the core compiled to WebAssembly (emcc brings Node). Its
# tests drive a headless browser and check the static server (curl, ss).
PKGS_WEB=(emscripten)
PKGS_WEB_TEST=(chromium curl iproute2)
# scripts/package and its tests: the installers, the .deb and its checks.
PKGS_PACKAGE=(nsis zip unzip dpkg-dev lintian file osslsigncode openssl python3-yaml)
# MATE's screen saver running the installed .deb's saver: its daemon, a
# session bus and the settings store gsettings writes to.
PKGS_MATE=(mate-screensaver dbus dbus-x11 dconf-gsettings-backend dconf-service)

# The 32-bit lane: a Debian virtual machine that runs the 32-bit Windows
# build where this machine's kernel refuses i386 programs.
PKGS_LANE32=(qemu-system-x86 qemu-utils debootstrap e2fsprogs)

log() { printf '[velorin] %s\n' "$*" >&2; }
die() { printf '[velorin] error: %s\n' "$*" >&2; exit 1; }

# Installs the named packages that are not installed yet; does nothing when
# all are there, so a second run installs nothing.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    die "missing packages: ${missing[*]} (run as root, or install them with apt-get)"
  fi
  log "installing: ${missing[*]}"
  if [ -z "${VELORIN_APT_UPDATED:-}" ]; then
    apt_locked_wait apt-get update -qq >&2 || die "apt-get update failed"
    export VELORIN_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt_locked_wait apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 \
    || die "apt-get install failed for: ${missing[*]}"
}

# How long set-up waits for another package manager (unattended upgrades on a
# fresh machine, say) to let go of dpkg's or apt's lock.
VELORIN_APT_LOCK_WAIT="${VELORIN_APT_LOCK_WAIT:-300}"

# apt_locked_wait COMMAND...: runs an apt-get command that waits for the
# package locks instead of failing at once. apt itself waits for dpkg's lock
# (DPkg::Lock::Timeout); a lock it does not wait for (the package lists')
# is waited for here, trying again every few seconds. Both bounded.
apt_locked_wait() {
  local deadline=$((SECONDS + VELORIN_APT_LOCK_WAIT)) err rc told=""
  err="$(mktemp)"
  while :; do
    rc=0
    "$1" -o "DPkg::Lock::Timeout=$VELORIN_APT_LOCK_WAIT" "${@:2}" 2>"$err" || rc=$?
    if [ "$rc" -eq 0 ] || ! grep -qiE 'could not get lock|unable to acquire the dpkg frontend lock|unable to lock' "$err"; then
      cat "$err" >&2
      rm -f "$err"
      return "$rc"
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      cat "$err" >&2
      rm -f "$err"
      log "another package manager still holds the lock after ${VELORIN_APT_LOCK_WAIT} s; giving up"
      return "$rc"
    fi
    if [ -z "$told" ]; then
      log "the package lock is $(grep -m1 -ioE 'held by process [0-9]+( \([^)]*\))?' "$err" || echo 'held by another package manager'); waiting up to ${VELORIN_APT_LOCK_WAIT} s"
      told=1
    fi
    sleep 5
  done
}

# Adds dpkg's i386 architecture when it is missing; the package lists are
# then read again before anything is installed.
ensure_i386_architecture() {
  dpkg --print-foreign-architectures | grep -qx i386 && return 0
  [ "$(id -u)" -eq 0 ] || die "the i386 architecture is missing (as root: dpkg --add-architecture i386)"
  log "adding the i386 architecture"
  dpkg --add-architecture i386 || die "dpkg --add-architecture i386 failed"
  unset VELORIN_APT_UPDATED
}

# What building the Linux programs and their tests needs: no Wine, no MinGW,
# nothing the end-to-end suites alone use.
ensure_linux_packages() {
  ensure_packages "${PKGS_CORE[@]}" "${PKGS_GL[@]}" libx11-dev libxrandr-dev libxinerama-dev libxext-dev \
    "${PKGS_WAYLAND_BUILD[@]}"
}

ensure_all_packages() {
  ensure_packages "${PKGS_CORE[@]}" "${PKGS_GL[@]}" "${PKGS_X11[@]}" "${PKGS_WIN[@]}" "${PKGS_WEB[@]}" "${PKGS_WEB_TEST[@]}" "${PKGS_PACKAGE[@]}" \
    "${PKGS_MATE[@]}" "${PKGS_WAYLAND[@]}"
  # Some virtual machines' kernels refuse 32-bit programs; there 32-bit Wine
  # cannot start, and installing it would only make Debian's `wine` command
  # pick a loader that fails.
  if can_run_i386; then
    ensure_i386_architecture
    ensure_packages "${PKGS_WIN_I386[@]}"
  else
    log "this machine cannot run 32-bit programs: 32-bit Wine is not installed, and the 32-bit Windows build is not run"
  fi
}

# Whether the kernel runs 32-bit x86 programs: a three-instruction one that
# only exits. Needs binutils (build-essential).
can_run_i386() {
  local dir rc
  dir="$(mktemp -d)"
  printf '.globl _start\n_start:\n movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' >"$dir/probe.s"
  as --32 -o "$dir/probe.o" "$dir/probe.s" 2>/dev/null &&
    ld -m elf_i386 -o "$dir/probe" "$dir/probe.o" 2>/dev/null &&
    "$dir/probe" 2>/dev/null
  rc=$?
  rm -rf "$dir"
  return $rc
}

jobs_count() { nproc 2>/dev/null || echo 2; }

# project_value KEY: a value of packaging/project (the project's address and
# maintainer), read as text; fails when the key is missing or empty.
project_value() {
  local value
  value="$(sed -n "s/^$1=//p" "$VELORIN_ROOT/packaging/project" | tail -n1)"
  [ -n "$value" ] || { echo "packaging/project has no $1" >&2; return 1; }
  printf '%s\n' "$value"
}
