#!/bin/sh
# Installs the Debian packages that are missing for playing ("play") or for building and
# running every test ("test"). Installs nothing when all are there.
#   tools/deps.sh play|package|web|gp2x|test
set -eu
play="g++ cmake make pkg-config git libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
      libpng-dev zlib1g-dev"
package="$play dpkg-dev"
web="g++ cmake make emscripten nodejs"
gp2x="gcc-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib patch xz-utils bzip2"
test="$package lintian desktop-file-utils appstream man-db clang clang-format libclang-rt-dev libgtest-dev libbenchmark-dev xfonts-base vorbis-tools
      libsdl2-2.0-0 emscripten chromium nodejs gcc-arm-none-eabi libnewlib-arm-none-eabi
      libstdc++-arm-none-eabi-newlib patch xz-utils bzip2 xvfb xdotool x11-apps x11-utils imagemagick valgrind g++-arm-linux-gnueabi qemu-user-static"
case "${1:-}" in
play) wanted=$play ;;
package) wanted=$package ;;
web) wanted=$web ;;
gp2x) wanted=$gp2x ;;
test) wanted=$test ;;
*) echo "usage: tools/deps.sh play|package|web|gp2x|test" >&2; exit 2 ;;
esac
missing=""
for p in $wanted; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "dromlin: installing Debian packages:$missing"
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
echo "dromlin: packages installed"
