# The libretro core's suites (tools/suites.sh says how they are declared): the core in a
# frontend of ours and in Debian's RetroArch, under the sanitizers, and built for armhf, arm64
# and big-endian s390x under qemu-user, where a state saved on x86-64 must go on exactly as
# it does there.
# Its build: SDL 1.2's headers for its software SDL, zlib, and vorbisfile to decode the song
# it carries.
packages libretro "g++ cmake make pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
      zlib1g-dev libvorbis-dev"
core_build="$list_libretro libgtest-dev libbenchmark-dev"
core_tests="$list_libretro $checks libbenchmark-dev retroarch imagemagick xvfb"
# libretro-gtk (GNOME Games' library for cores) for the descriptor's check; Debian's Kodi and
# its libretro wrapper, on an X server and a sound server of our own, for the Kodi add-on's.
suite libretro "$core_build" "$core_tests libretro-gtk-1-dev kodi kodi-game-libretro $x11" "" 47
build_libretro() {
    cmake_build libretro "" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
        -DCMAKE_C_COMPILER=gcc -DDROMLIN_PLATFORM=libretro
}
suite libretro-sanitize "$core_build $sanitizers" "$core_tests $sanitizers" "" 22
build_libretro_sanitize() {
    cmake_build libretro-sanitize "" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_COMPILER=clang -DDROMLIN_SANITIZE=ON -DDROMLIN_PLATFORM=libretro
}
# The media built in are made by the native build's tool.
core_cross() { # ARCH
    [ -x "$here/build/libretro/dromlin-embed" ] || { not_run "it needs the libretro build's dromlin-embed"; return; }
    cmake_build "libretro-$1" "" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$here/tools/arm.cmake" \
        -DDROMLIN_ARM_ARCH="$1" -DDROMLIN_ARM_SYSROOT="$here/build/arm-sysroot-$1" \
        -DDROMLIN_PLATFORM=libretro -DDROMLIN_BENCH=OFF -DDROMLIN_EMBED="$here/build/libretro/dromlin-embed"
}
suite libretro-armhf "$core_build g++-arm-linux-gnueabihf qemu-user-static" \
    "$core_tests g++-arm-linux-gnueabihf qemu-user-static" arm-sysroot:armhf 6
build_libretro_armhf() { core_cross armhf; }
suite libretro-arm64 "$core_build g++-aarch64-linux-gnu qemu-user-static" \
    "$core_tests g++-aarch64-linux-gnu qemu-user-static" arm-sysroot:arm64 6
build_libretro_arm64() { core_cross arm64; }
suite libretro-s390x "$core_build g++-s390x-linux-gnu qemu-user-static" \
    "$core_tests g++-s390x-linux-gnu qemu-user-static" arm-sysroot:s390x 8
build_libretro_s390x() { core_cross s390x; }
