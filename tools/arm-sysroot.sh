#!/bin/sh
# Builds a Debian armel sysroot for cross-building the game and running its tests under
# qemu-arm-static: the SDL 1.2, SDL_image and SDL_mixer runtime and -dev packages, GoogleTest,
# and every runtime library they load, unpacked with dpkg-deb (installing armel packages as
# multiarch fails where the mirror's armel and amd64 versions of shared packages differ).
#   tools/arm-sysroot.sh DIR
set -eu
root=$1
[ -f "$root/.complete" ] && exit 0
echo "dromlin: fetching Debian's armel SDL libraries into $root (about half a minute)" >&2
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx armel; then
    $sudo dpkg --add-architecture armel
fi
$sudo apt-get update -qq
runtime="libsdl1.2debian:armel libsdl-image1.2:armel libsdl-mixer1.2:armel libstdc++6:armel"
dev="libsdl1.2-dev:armel libsdl-image1.2-dev:armel libsdl-mixer1.2-dev:armel libgtest-dev:armel
     libpng-dev:armel zlib1g-dev:armel"
# The runtime libraries, followed through their dependencies; packages that hold no library
# the game loads (tools, and sdl12-compat, the alternative to the real SDL 1.2) are left out.
packages=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $runtime 2>/dev/null | grep -v '^ ' | grep ':armel$' |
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
for lib in $(find "$root/lib/arm-linux-gnueabi" "$root/usr/lib/arm-linux-gnueabi" \
    "$root/usr/lib/arm-linux-gnueabi/pulseaudio" -maxdepth 1 -name '*.so*' -type f); do
    for need in $(arm-linux-gnueabi-readelf -d "$lib" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        [ -e "$root/usr/lib/arm-linux-gnueabi/$need" ] || [ -e "$root/lib/arm-linux-gnueabi/$need" ] ||
            [ -e "$root/usr/lib/arm-linux-gnueabi/pulseaudio/$need" ] || [ -e "$root/lib/$need" ] ||
            missing="$missing $need"
    done
done
missing=$(printf '%s\n' $missing | sort -u | tr '\n' ' ')
[ -z "${missing# }" ] || { echo "arm-sysroot: still missing: $missing" >&2; exit 1; }
touch "$root/.complete"
