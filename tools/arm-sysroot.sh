#!/bin/sh
# Builds a Debian ARM sysroot (armel by default; armhf or arm64 for the libretro core, and
# s390x, a big-endian machine, for the core's byte order) for
# cross-building the game and running its tests under qemu-user: the SDL 1.2, SDL_image and
# SDL_mixer runtime and -dev packages, GoogleTest, and every runtime library they load,
# unpacked with dpkg-deb (installing them as multiarch fails where the mirror's ARM and amd64
# versions of shared packages differ).
#   tools/arm-sysroot.sh DIR [armel|armhf|arm64|s390x]
set -eu
root=$1
arch=${2:-armel}
case $arch in
armel) triplet=arm-linux-gnueabi ;;
armhf) triplet=arm-linux-gnueabihf ;;
arm64) triplet=aarch64-linux-gnu ;;
s390x) triplet=s390x-linux-gnu ;;
*) echo "arm-sysroot: no architecture '$arch' (armel, armhf, arm64, s390x)" >&2; exit 2 ;;
esac
[ -f "$root/.complete" ] && exit 0
echo "dromlin: fetching Debian's $arch SDL libraries into $root (about half a minute)" >&2
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    $sudo dpkg --add-architecture "$arch"
fi
# The lists once, when they have no packages of the architecture yet.
apt-cache policy "libsdl1.2debian:$arch" 2>/dev/null | grep -q 'Candidate: [0-9]' || $sudo apt-get update -qq
runtime="libsdl1.2debian:$arch libsdl-image1.2:$arch libsdl-mixer1.2:$arch libstdc++6:$arch"
dev="libsdl1.2-dev:$arch libsdl-image1.2-dev:$arch libsdl-mixer1.2-dev:$arch libgtest-dev:$arch
     libpng-dev:$arch zlib1g-dev:$arch"
# The runtime libraries, followed through their dependencies; packages that hold no library
# the game loads (tools, and sdl12-compat, the alternative to the real SDL 1.2) are left out.
packages=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $runtime 2>/dev/null | grep -v '^ ' | grep ":$arch\$" |
    grep -vE '^(dpkg|tar|install-info|sysvinit-utils|libsdl1.2-compat|libsdl1.2-compat-shim):' |
    sort -u)
debs=$(mktemp -d)
trap 'rm -rf "$debs"' EXIT
(cd "$debs" && apt-get download $packages $dev >/dev/null 2>&1) ||
    (cd "$debs" && apt-get download $packages $dev)
rm -rf "$root"
mkdir -p "$root"
for deb in "$debs"/*.deb; do
    dpkg-deb -x "$deb" "$root"
done
# Every library that a library of the sysroot needs must be in it too (plugins that are only
# ever opened at run time, in folders of their own, aside).
missing=""
for lib in $(find "$root/lib/$triplet" "$root/usr/lib/$triplet" \
    "$root/usr/lib/$triplet/pulseaudio" -maxdepth 1 -name '*.so*' -type f 2>/dev/null); do
    for need in $(readelf -d "$lib" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        [ -e "$root/usr/lib/$triplet/$need" ] || [ -e "$root/lib/$triplet/$need" ] ||
            [ -e "$root/usr/lib/$triplet/pulseaudio/$need" ] || [ -e "$root/lib/$need" ] ||
            missing="$missing $need"
    done
done
missing=$(printf '%s\n' $missing | sort -u | tr '\n' ' ')
[ -z "${missing# }" ] || { echo "arm-sysroot: still missing: $missing" >&2; exit 1; }
touch "$root/.complete"
