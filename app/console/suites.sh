# The console's suites (tools/suites.sh says how they are declared).
# Its build: Debian's bare-metal ARM toolchain and newlib, and SDL's sources (tools/gp2x-build.sh).
packages gp2x "gcc-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib patch
      xz-utils bzip2 g++ cmake make pkg-config libpng-dev zip"

# What differs from the desktop's build: the input without the keys, and the platform.
suite console "$play libgtest-dev" "$play libgtest-dev" "" 2
build_console() {
    cmake_build console "dromlin dromlin-tests present-recorder" -DCMAKE_BUILD_TYPE=Release \
        -DDROMLIN_PLATFORM=console -DDROMLIN_BENCH=OFF
}
check_console() { ctest_suite -R 'InputTracker|platform'; }

# The console's static build under qemu-arm-static as an ARMv4T: the replay tool as in armel,
# and the game on stand-in devices.
suite gp2x "$list_gp2x" "$list_gp2x qemu-user-static vorbis-tools imagemagick unzip file" "" 14
build_gp2x() { sh "$here/tools/gp2x-build.sh" "$here/build/gp2x"; }
check_gp2x() { script_suite "the console's checks" sh "$here/tests/gp2x_check.sh" "$here" "$here/build/gp2x"; }
