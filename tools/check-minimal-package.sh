#!/usr/bin/env bash
# Builds the two Debian packages on a minimal Debian 12 and installs them there, to show that
# `make package` needs nothing beyond `make` on a fresh machine and installs only the builds'
# packages (tools/packages-build.txt), none of the tests' (tools/packages.txt).
# Run by hand as root; it downloads a bookworm root file system (debootstrap, minbase) from
# Debian's archive into ROOT (default /var/tmp/ridgehaul-minroot), builds a clean export of
# the committed tree (HEAD, or the commit REV names) there, and deletes ROOT at the end unless KEEP_ROOT=1.
#   sudo bash tools/check-minimal-package.sh [ROOT]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
root="${1:-/var/tmp/ridgehaul-minroot}"
mirror="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap and chroot)" >&2; exit 1; }
[ ! -e "$root" ] || { echo "$root exists; remove it or name another folder" >&2; exit 1; }
command -v debootstrap >/dev/null || apt-get install -y --no-install-recommends debootstrap

unmount() {
  for m in dev/pts dev proc; do
    if mountpoint -q "$root/$m"; then umount "$root/$m"; fi
  done
}
cleanup() {
  unmount
  # Never delete through a mount that is still there.
  if grep -q " $root/" /proc/mounts; then
    echo "still mounted under $root; not deleting it" >&2
  elif [ "${KEEP_ROOT:-0}" != 1 ]; then
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive bash -c "$1"; }
phase() { echo "== $1 ($(date -u +%T))"; }

phase "debootstrap bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -20 "$root.debootstrap.log" >&2; exit 1; }
rm -f "$root.debootstrap.log"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mkdir -p "$root/src"
git -C "$repo" archive "${REV:-HEAD}" | tar -x -C "$root/src"
installed() { in_root "dpkg-query -W -f='\${Package}\n' | LC_ALL=C sort"; }
installed >"$root/before.txt"

phase "what a fresh machine needs before make package"
in_root "apt-get update -qq && apt-get install -y -qq --no-install-recommends make >/dev/null"
phase "make package"
in_root "cd /src && make package JOBS=${JOBS:-6}" >"$root/package.log" 2>&1 || { tail -40 "$root/package.log" >&2; exit 1; }
tail -3 "$root/package.log"

installed >"$root/after.txt"
added=$(LC_ALL=C comm -13 "$root/before.txt" "$root/after.txt")
echo "packages installed: $(echo "$added" | wc -l)"
echo "$added" | tr '\n' ' '; echo
# None of the tests' and tools' packages, except those the builds' libraries pull in
# themselves (python3 through GLib's tools, Mesa's GLX and DRI drivers through libgl1).
pulled_in=" python3 libglx-mesa0 libgl1-mesa-dri "
bad=()
while read -r pkg; do
  case "$pkg" in ''|'#'*) continue ;; esac
  case "$pulled_in" in *" $pkg "*) continue ;; esac
  if echo "$added" | grep -qx "$pkg"; then bad+=("$pkg"); fi
done <"$repo/tools/packages.txt"
[ ${#bad[@]} -eq 0 ] || { echo "make package installed the tests' packages: ${bad[*]}" >&2; exit 1; }
if echo "$added" | grep -E '^(openjdk|default-jdk|default-jre|googletest|xserver-xorg|postgresql|redis)' ; then
  echo "make package installed a JDK, GoogleTest, an X server or a database" >&2; exit 1
fi

phase "install and run the packages"
debs=$(cd "$root/src/build-player" && ls ridgehaul_*.deb ridgehaul-leaderboard_*.deb)
echo "$debs"
in_root "cd /src/build-player && apt-get install -y -qq ./ridgehaul_*.deb ./ridgehaul-leaderboard_*.deb >/dev/null"
in_root "ridgehaul --version && ridgehaul-leaderboard --version"
in_root "cd / && /usr/games/ridgehaul --headless --frames 30 --data-dir /tmp/d && test -f /tmp/d/settings.json"
echo "minimal package check: ok"
