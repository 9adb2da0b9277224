#!/bin/sh
# Installs the Debian packages that are missing for playing ("play"), packaging ("package"),
# the browser ("web"), the console's build ("gp2x"), the libretro core ("libretro"), building
# and running every test ("test") or one suite's ("test-release", "test-gp2x", ...; only what
# its build needs: "build-release", ...). Installs nothing when all are there; says what it
# installs, and how far it got.
#   tools/deps.sh LIST...
set -eu
play="g++ cmake make pkg-config git libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
      libpng-dev zlib1g-dev"
# The Debian source package's build: dpkg-buildpackage and debhelper, on build-essential.
package="$play dpkg-dev debhelper build-essential file"
web="g++ cmake make emscripten nodejs"
# The libretro core: SDL 1.2's headers for its software SDL, zlib, and vorbisfile to decode
# the song it carries.
libretro="g++ cmake make pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
      zlib1g-dev libvorbis-dev"
gp2x="gcc-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib patch xz-utils bzip2
      g++ cmake make pkg-config libpng-dev zip"
# Debian's own Node.js, unpacked beside the builds for the browser test, needs the libraries
# and the modules that its libnode108 depends on.
debiannode="libuv1 libc-ares2 libicu72 libnghttp2-14 libbrotli1 node-acorn
      node-cjs-module-lexer node-undici"
# What the test suites use beyond the build, each suite only what its own tests run (the
# union is "test"): X for the desktop tests, the media's tools, the checkers.
x11="xvfb openbox xdotool wmctrl x11-apps x11-utils imagemagick xauth pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon"
checks="libgtest-dev clang-format xfonts-base vorbis-tools python3 curl unzip strace"
release="$package $web $debiannode $x11 $checks libbenchmark-dev libsdl2-2.0-0 chromium npm
      valgrind lintian desktop-file-utils appstream man-db devscripts retroarch"
sanitize="$play $x11 $checks clang libclang-rt-dev libsdl2-2.0-0"
console="$play libgtest-dev"
armel="$play $checks g++-arm-linux-gnueabi qemu-user-static"
gp2xtests="$gp2x qemu-user-static vorbis-tools imagemagick unzip file"
libretrotests="$libretro $checks libbenchmark-dev clang libclang-rt-dev retroarch imagemagick
      xvfb g++-arm-linux-gnueabihf g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user-static"
test="$release $sanitize $console $armel $gp2xtests $libretrotests"
# What each suite's build needs, installed before the rest so that the suites build while the
# checkers are still coming ("build-release", ...).
buildrelease="$play libgtest-dev libbenchmark-dev"
buildsanitize="$play libgtest-dev clang libclang-rt-dev"
buildconsole="$play libgtest-dev"
# (A cross build runs some of its own tools, the icons' maker for one, under the emulator.)
buildarmel="$play g++-arm-linux-gnueabi qemu-user-static"
buildlibretro="$libretro libgtest-dev libbenchmark-dev clang libclang-rt-dev g++-arm-linux-gnueabihf
      g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user-static"
wanted=""
for list in "$@"; do
    case $list in
    play) wanted="$wanted $play" ;;
    package) wanted="$wanted $package" ;;
    web) wanted="$wanted $web" ;;
    gp2x) wanted="$wanted $gp2x" ;;
    libretro) wanted="$wanted $libretro" ;;
    test) wanted="$wanted $test" ;;
    test-release) wanted="$wanted $release" ;;
    test-sanitize) wanted="$wanted $sanitize" ;;
    test-console) wanted="$wanted $console" ;;
    test-armel) wanted="$wanted $armel" ;;
    test-gp2x) wanted="$wanted $gp2xtests" ;;
    test-libretro) wanted="$wanted $libretrotests" ;;
    build-release) wanted="$wanted $buildrelease" ;;
    build-sanitize) wanted="$wanted $buildsanitize" ;;
    build-console) wanted="$wanted $buildconsole" ;;
    build-armel) wanted="$wanted $buildarmel" ;;
    build-gp2x) wanted="$wanted $gp2x" ;;
    build-libretro) wanted="$wanted $buildlibretro" ;;
    *) wanted="" && break ;;
    esac
done
[ -n "$wanted" ] || {
    echo "usage: tools/deps.sh play|package|web|gp2x|libretro|test|test-SUITE|build-SUITE..." >&2
    exit 2
}

# Packages that other installed ones provide count as there: a Node.js from elsewhere
# brings its own npm, and Debian's would conflict with it.
provided=$(dpkg-query -W -f='${Status} ${Provides}\n' 2>/dev/null |
    sed -n 's/^install ok installed //p' | tr ',' '\n' | sed 's/ *(.*//; s/^ *//')
missing=""
for p in $wanted; do
    case " $missing " in *" $p "*) continue ;; esac
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' && continue
    printf '%s\n' "$provided" | grep -qx "$p" && continue
    missing="$missing $p"
done
[ -z "$missing" ] && exit 0

sudo=""
if [ "$(id -u)" != 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "dromlin: these Debian packages are missing:$missing" >&2
        echo "dromlin: install them as root (apt-get install$missing), or run this again as root" >&2
        exit 1
    fi
    sudo=sudo
fi
count=$(echo $missing | wc -w)
echo "dromlin: installing $count missing Debian package(s) with what they need (on a fresh Debian 12, about 30 s for playing, 2 to 3 minutes for the tests'):"
echo "dromlin:  $missing"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s)
$sudo apt-get update -qq >"$log" 2>&1 || { cat "$log" >&2; echo "dromlin: apt-get update failed" >&2; exit 1; }
# apt's own lines are many; one line every 20 packages unpacked tells how far it is.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing \
    >"$log" 2>&1 &
pid=$!
shown=0
while kill -0 "$pid" 2>/dev/null; do
    sleep 5
    unpacked=$(grep -c '^Unpacking ' "$log" || true)
    if [ "$unpacked" -ge $((shown + 20)) ]; then
        echo "dromlin:   $unpacked packages unpacked ($(($(date +%s) - start)) s)"
        shown=$unpacked
    fi
done
status=0
wait "$pid" || status=$?
if [ "$status" != 0 ]; then
    tail -n 20 "$log" >&2
    echo "dromlin: apt-get install failed (status $status)" >&2
    exit 1
fi
echo "dromlin: packages installed in $(($(date +%s) - start)) s"
