# Shared by the scripts: where things are, and installing what is missing.
# Sourced, not run.

VELORIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export VELORIN_ROOT

# Debian packages each part of the build and tests needs.
PKGS_CORE=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev)
PKGS_GL=(libegl-dev libgl-dev libopengl-dev libgl1-mesa-dri libegl-mesa0 libpng-dev)
PKGS_X11=(libx11-dev xvfb x11-utils x11-apps xdotool xauth xscreensaver xscreensaver-gl libxml2-utils procps passwd)
PKGS_WIN=(mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 fonts-wine
          xvfb xdotool x11-apps netpbm libgl1 libglx-mesa0 libgl1-mesa-dri)
# scripts/package and its tests: the installers, the .deb and its checks.
PKGS_PACKAGE=(nsis zip unzip dpkg-dev lintian file)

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
    apt-get update -qq >&2 || die "apt-get update failed"
    export VELORIN_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 \
    || die "apt-get install failed for: ${missing[*]}"
}

ensure_all_packages() {
  ensure_packages "${PKGS_CORE[@]}" "${PKGS_GL[@]}" "${PKGS_X11[@]}" "${PKGS_WIN[@]}" "${PKGS_PACKAGE[@]}"
}

jobs_count() { nproc 2>/dev/null || echo 2; }
