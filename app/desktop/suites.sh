# The desktop's suites (tools/suites.sh says how they are declared). Its release build also
# builds and tests the browser's page, the Debian package and the desktop tests a second time
# on sdl12-compat, from Debian's archive; Debian 12's own Node.js plays the page's replay tool.
debiannode="libuv1 libc-ares2 libicu72 libnghttp2-14 libbrotli1 node-acorn
      node-cjs-module-lexer node-undici"
suite release "$play libgtest-dev libbenchmark-dev" \
    "$package emscripten nodejs $debiannode $x11 $checks libbenchmark-dev libsdl2-2.0-0 chromium npm
      valgrind lintian desktop-file-utils appstream man-db devscripts retroarch" \
    "sdl12-compat debian-node" 314
build_release() {
    cmake_build release "" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
        -DDROMLIN_SDL12_COMPAT="$(fetched sdl12-compat)" -DDROMLIN_DEBIAN_NODE="$(fetched debian-node)"
}
# The browser's test drives Chromium with playwright-core from the npm registry. 1.61.1 is
# the last release that runs on Node.js 18, which Debian 12 ships; 1.62.0 and later need 20.
check_release() {
    version=1.61.1 modules="$here/build/web-node/node_modules"
    if [ "$(sed -n 's/^ *"version": *"\([^"]*\)".*/\1/p' "$modules/playwright-core/package.json" 2>/dev/null)" != "$version" ]; then
        echo "dromlin: installing playwright-core $version from the npm registry (about a minute)"
        npm install --prefix "$here/build/web-node" --no-audit --no-fund --no-progress \
            --loglevel=error "playwright-core@$version" >/dev/null ||
            { not_run "npm could not install playwright-core $version (see above)"; return; }
    fi
    ctest_suite
}

# The Debian packages built where they would be uploaded: in a minimal Debian unstable that
# tools/unstable-build.sh makes (and keeps in build/unstable), with the build's own tests.
# Only when named: it needs root and Debian's archive, and some five minutes the first time.
suite unstable "" "debootstrap" "" 5
on_request unstable "builds the Debian packages in a Debian unstable it makes (needs root and the archive)"
build_unstable() { mkdir -p "$here/build/unstable"; }
check_unstable() {
    script_suite "the packages built and tested in Debian unstable" sh "$here/tools/unstable-build.sh" \
        "$here/build/unstable/root"
}

# Under the sanitizers, with the fuzzers; the desktop tests again on sdl12-compat.
suite sanitize "$play libgtest-dev $sanitizers" "$play $x11 $checks $sanitizers libsdl2-2.0-0" \
    sdl12-compat 162
build_sanitize() {
    cmake_build sanitize "" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_COMPILER=clang -DDROMLIN_SANITIZE=ON -DDROMLIN_FUZZ=ON -DDROMLIN_BENCH=OFF \
        -DDROMLIN_SDL12_COMPAT="$(fetched sdl12-compat)"
}

# Cross-built for Debian's armel (ARMv5T and later, the console's family) and run under
# qemu-arm-static, where the replay tool must print exactly what the release build's prints.
# (A cross build runs some of its own tools, the icons' maker for one, under the emulator.)
# The X11 test is left out: its timing under emulation says nothing about the console.
suite armel "$play g++-arm-linux-gnueabi qemu-user-static" \
    "$play $checks g++-arm-linux-gnueabi qemu-user-static" arm-sysroot:armel 87
build_armel() {
    cmake_build armel "" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$here/tools/armel.cmake" \
        -DDROMLIN_ARM_SYSROOT="$here/build/arm-sysroot-armel" -DDROMLIN_BENCH=OFF
}
check_armel() { ctest_suite -E 'end_to_end.x11|format|core.without_sdl'; }

# Cross-built for 64-bit Windows with Debian's mingw-w64 on SDL built from Debian's sources,
# the game and the libretro core, and run under Debian's Wine (tools/windows-build.sh,
# tests/windows_check.sh). The core's media are made by a native build's tool, and its test
# is on Debian's GoogleTest source.
windows_build="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix $play patch xz-utils zip
      libvorbis-dev libgtest-dev"
suite windows "$windows_build" "$windows_build wine64 wine $x11 unzip vorbis-tools" "" 103
build_windows() { sh "$here/tools/windows-build.sh" "$here/build/windows"; }
check_windows() { script_suite "its checks under Wine" sh "$here/tests/windows_check.sh" "$here" "$here/build/windows"; }
