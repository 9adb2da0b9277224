#!/bin/sh
# Builds the Debian packages where they would be uploaded: in a minimal root of Debian unstable
# (debootstrap's minbase, made once in ROOT and brought up to date on each run), from the files
# the repository tracks, with the build's own tests, as a buildd builds them. The packages
# and build.log go to ROOT/build. Needs root (debootstrap, chroot) and the Debian archive
# (DROMLIN_MIRROR, or deb.debian.org); says the build's last lines when it fails.
#   tools/unstable-build.sh [ROOT]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-"$here/build/unstable"}
mirror=${DROMLIN_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" = 0 ] || { echo "tools/unstable-build.sh: needs root (debootstrap and chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
if [ ! -x "$root/usr/bin/apt-get" ]; then
    echo "dromlin: making a minimal Debian unstable in $root (a few minutes)"
    rm -rf "$root.new"
    debootstrap --variant=minbase unstable "$root.new" "$mirror" >"$root.debootstrap.log" 2>&1 ||
        { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
    mv "$root.new" "$root"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A mirror that is a snapshot of the archive, as a build machine's may be, has a Release file
# past its date: it is still checked against Debian's keys, only not against the clock.
echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/90dromlin-snapshot"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get dist-upgrade -y -qq >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    build-essential fakeroot >/dev/null
version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
tree=/build/dromlin-${version%-*}
rm -rf "$root/build"
mkdir -p "$root$tree"
(cd "$here" && git ls-files -z -c | xargs -0 tar -cf -) | tar -C "$root$tree" -xf -
in_root env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends "$tree" \
    >"$root/build/build-deps.log" 2>&1 || { tail -n 20 "$root/build/build-deps.log" >&2; exit 1; }
echo "dromlin: building the packages in Debian unstable ($(in_root dpkg-query -W -f '${Version}' libsdl1.2-dev 2>/dev/null || echo '?') of libsdl1.2-dev)"
if ! in_root sh -c "cd $tree && dpkg-buildpackage -us -uc -b" >"$root/build/build.log" 2>&1; then
    tail -n 40 "$root/build/build.log" >&2
    echo "dromlin: the build in Debian unstable failed (its output is in $root/build/build.log)" >&2
    exit 1
fi
grep -E '^(100% tests passed|[0-9]+% tests passed)|tests? (failed|skipped)|Skipped' "$root/build/build.log" |
    head -n 20
ls "$root/build"/*.deb
