# The lane's virtual machine: where its image lives and how it is booted.
# Sourced by tests/e2e/lane32/image and run; brings nothing else in.
# shellcheck shell=bash

LANE32_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Outside the checkout: a clean clone or another worktree reuses it.
LANE32_CACHE="${VELORIN_LANE32_CACHE:-/var/cache/velorin-lane32}"

# lane32_key: what the image is made from (the image script, the guest's
# first process, the job that makes its prefixes and this file's boot
# settings); a change of any makes a new image.
lane32_key() {
  cat "$LANE32_DIR/image" "$LANE32_DIR/guest-init" "$LANE32_DIR/bake" "$LANE32_DIR/vm.sh" |
    sha256sum | cut -c1-16
}
lane32_image_dir() { printf '%s/image-%s\n' "$LANE32_CACHE" "$(lane32_key)"; }

# lane32_boot IMAGE_DIR SHARE TIMEOUT_S [rw]: boots the image with SHARE as
# the guest's shared folder (the guest runs SHARE/job.sh) and waits for it
# to power off, at most TIMEOUT_S seconds. The disk is opened with
# snapshot=on, so the image never changes, unless "rw" is given (the
# image's own build). The serial console goes to SHARE/console.log.
# Returns qemu's status (124 after the time-out).
lane32_boot() {
  local img="$1" share="$2" limit="$3" snap=",snapshot=on"
  [ "${4:-}" = rw ] && snap=""
  # TCG: no KVM here. smap=off: with SMAP on, QEMU 7.2 oopses every Wine
  # process at the iretq of its system-call return.
  timeout --kill-after=10 "$limit" qemu-system-x86_64 \
    -machine q35 -accel tcg,thread=multi -cpu max,smap=off -smp 2 -m 4096 \
    -kernel "$img/vmlinuz" -initrd "$img/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 init=/sbin/velorin-init panic=1 quiet" \
    -drive "file=$img/disk.img,if=virtio,format=raw,cache=unsafe$snap" \
    -virtfs "local,path=$share,mount_tag=job,security_model=none,id=job" \
    -nic none -display none -monitor none -serial "file:$share/console.log" \
    -no-reboot
}
