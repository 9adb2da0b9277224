#!/bin/sh
# Builds the game for 64-bit Windows with Debian's mingw-w64 (GCC, POSIX threads), on SDL 1.2,
# SDL_image and SDL_mixer and what they need (libogg, libvorbis, libpng, zlib) built as
# static libraries from Debian's source packages (tools/debian-sources.sh):
#   tools/windows-build.sh OUT
# makes OUT/cmake (the game, dromlin.exe, and the replay tool, dromlin-replay.exe, from the one
# CMake description with tools/windows.cmake), OUT/dromlin-windows.zip (the program, its
# media, a read-me and the licences of all that is in it) and OUT/core (the libretro core,
# dromlin_libretro.dll, with its .info and its frontend test). The libraries are built once per
# OUT, and again when this script changes; pkg-config files in OUT/lib/pkgconfig describe them.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: tools/windows-build.sh OUT}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=$(nproc)
host=x86_64-w64-mingw32

# ---- Sources ----
# Debian's changes to SDL and SDL_mixer carry security fixes, so those come whole; of the
# others the upstream source is enough (the archive serves no Debian changes of SDL_image
# here, and of the formats it reads only PNG is built).
fetch() { sh "$here/tools/debian-sources.sh" "$out" "$@"; }
if [ ! -f "$out/downloads/.done" ]; then
    echo "dromlin: fetching the Windows libraries' sources"
    fetch libsdl1.2 sdl-mixer1.2
    fetch --tar-only sdl-image1.2 libogg libvorbis libpng1.6 zlib=1:1.2.13.dfsg-1
    touch "$out/downloads/.done"
fi
key=$(sed -n "/^# ---- The libraries/,/^# What the game links/p" "$0" | sha256sum)
if [ "$(cat "$out/key" 2>/dev/null)" != "$key" ]; then
    rm -rf "$out/src" "$out/lib" "$out/include" "$out/bin" "$out/share"
    mkdir -p "$out/src"
    echo "$key" >"$out/key"
fi
src=$out/src
unpack() { # NAME TARBALL-GLOB [DEBIAN-TARBALL-GLOB]
    # shellcheck disable=SC2086
    sh "$here/tools/source-unpack.sh" "$src/$1" $out/downloads/$2 ${3:+$out/downloads/$3}
}

# ---- The libraries ----
export PKG_CONFIG_LIBDIR="$out/lib/pkgconfig" PKG_CONFIG_PATH=""
export CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" RANLIB="$host-ranlib"
export CPPFLAGS="-I$out/include" LDFLAGS="-L$out/lib" CFLAGS="-O2 -w"
built() { [ -f "$out/lib/$1" ]; }
# configured NAME CONFIGURE-ARGUMENTS...: configure, make and install one autotools library.
configured() {
    name=$1
    shift
    echo "dromlin: building $name for Windows"
    (cd "$src/$name" && ./configure -q --host=$host --prefix="$out" --disable-shared --enable-static "$@" &&
        make -s -j"$jobs" && make -s install) >"$out/$name.log" 2>&1 ||
        { tail -n 30 "$out/$name.log" >&2; exit 1; }
}
unpack zlib 'zlib_*.orig.tar.*'
unpack png 'libpng1.6_*.orig.tar.*'
unpack ogg 'libogg_*.orig.tar.*'
unpack vorbis 'libvorbis_*.orig.tar.*'
unpack sdl 'libsdl1.2_*.orig.tar.gz' 'libsdl1.2_*.debian.tar.xz'
unpack mixer 'sdl-mixer1.2_*.orig.tar.gz' 'sdl-mixer1.2_*.debian.tar.xz'
unpack image 'sdl-image1.2_*.orig.tar.gz'
zlib_then_png() {
    if ! built libz.a; then
        echo "dromlin: building zlib for Windows"
        # (Debian's tarball has no Windows makefile: the library is its sources at the top.)
        mkdir -p "$out/lib/pkgconfig" "$out/include" "$src/zlib/objects"
        for c in "$src"/zlib/*.c; do
            $CC $CFLAGS -c "$c" -o "$src/zlib/objects/$(basename "$c" .c).o" || exit 1
        done
        $AR rcs "$out/lib/libz.a" "$src"/zlib/objects/*.o
        cp "$src/zlib/zlib.h" "$src/zlib/zconf.h" "$out/include/"
        printf 'prefix=%s\nName: zlib\nDescription: zlib\nVersion: 1.2.13\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
            "$out" >"$out/lib/pkgconfig/zlib.pc"
    fi
    built libpng16.a || configured png
}
ogg_then_vorbis() {
    built libogg.a || configured ogg
    built libvorbisfile.a || configured vorbis --disable-docs --disable-examples --disable-oggtest
}
# Standard output and error stay where the program's are, not in files beside it.
sdl() { built libSDL.a || configured sdl --disable-stdio-redirect --disable-cdrom; }
mixer() {
    # (Its test for Vorbis links vorbisfile alone, which a static one cannot be: without what
    # it needs, the mixer is built without Ogg music, and plays none.)
    export LIBS="-lvorbis -logg"
    built libSDL_mixer.a || configured mixer --with-sdl-prefix="$out" --enable-music-ogg \
        --disable-music-ogg-shared --disable-music-mod --disable-music-midi --disable-music-mp3 \
        --disable-music-flac --disable-music-flac-shared --disable-music-mod-shared
}
image() {
    built libSDL_image.a || configured image --with-sdl-prefix="$out" --enable-png --disable-png-shared \
        --disable-jpg --disable-tif --disable-webp --disable-gif --disable-lbm --disable-pcx \
        --disable-pnm --disable-tga --disable-xcf --disable-xpm --disable-xv
}
# GoogleTest, from Debian's own copy of its source, for the core's frontend test; built by
# CMake, with the toolchain file's settings alone.
gtest() {
    built libgtest.a && return
    unset CC CXX AR RANLIB CPPFLAGS LDFLAGS CFLAGS PKG_CONFIG_LIBDIR PKG_CONFIG_PATH
    echo "dromlin: building GoogleTest for Windows"
    cmake -S /usr/src/googletest -B "$src/gtest" -DCMAKE_TOOLCHAIN_FILE="$here/tools/windows.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$out" >"$out/gtest.log" 2>&1 &&
        cmake --build "$src/gtest" -j"$jobs" --target install >>"$out/gtest.log" 2>&1 ||
        { tail -n 30 "$out/gtest.log" >&2; exit 1; }
}
# together STEP...: the steps side by side, each in a shell of its own (a configure script
# keeps one processor busy); fails when one does.
together() {
    pids=""
    for step in "$@"; do
        ("$step") &
        pids="$pids $!"
    done
    failed=0
    for pid in $pids; do wait "$pid" || failed=1; done
    return $failed
}
together zlib_then_png ogg_then_vorbis sdl gtest || exit 1
together mixer image || exit 1
# The rest is built by CMake, with the toolchain file's settings alone.
unset CC CXX AR RANLIB CPPFLAGS LDFLAGS CFLAGS PKG_CONFIG_LIBDIR PKG_CONFIG_PATH

# What the game links, in the order a static link needs, written over what the libraries
# installed (which lists SDL before the libraries that need it, and none of theirs).
mkdir -p "$out/dromlin/pkgconfig"
pc() { # NAME REQUIRES LIBS CFLAGS
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: %s\n' "$out" "$1"
    printf 'Description: %s for Windows\nVersion: 1.2\nRequires: %s\n' "$1" "$2"
    printf 'Libs: -L${libdir} %s\nCflags: -I${includedir}/SDL -I${includedir} %s\n' "$3" "$4"
}
pc sdl "" "-lmingw32 -lSDLmain -lSDL -luser32 -lgdi32 -lwinmm -ldxguid" "-Dmain=SDL_main" \
    >"$out/dromlin/pkgconfig/sdl.pc"
pc SDL_image sdl "-lSDL_image -lpng16 -lz" "" >"$out/dromlin/pkgconfig/SDL_image.pc"
pc SDL_mixer sdl "-lSDL_mixer -lvorbisfile -lvorbis -logg" "" >"$out/dromlin/pkgconfig/SDL_mixer.pc"

# The programs: the very sources of every platform, from the one CMake description.
echo "dromlin: building the game for Windows"
cmake -S "$here" -B "$out/cmake" -DCMAKE_TOOLCHAIN_FILE="$here/tools/windows.cmake" \
    -DDROMLIN_WINDOWS_LIBS="$out" -DCMAKE_BUILD_TYPE=Release -DDROMLIN_WERROR=ON \
    -DDROMLIN_TESTS=OFF -DDROMLIN_BENCH=OFF >"$out/cmake.log" 2>&1 || { cat "$out/cmake.log" >&2; exit 1; }
cmake --build "$out/cmake" -j"$jobs" --target dromlin dromlin-replay >>"$out/cmake.log" 2>&1 ||
    { tail -n 40 "$out/cmake.log" >&2; exit 1; }

# The libretro core, dromlin_libretro.dll, with its frontend test: the media it carries are
# made by the tool of a native build of it.
echo "dromlin: building the libretro core for Windows"
cmake -S "$here" -B "$out/host" -DDROMLIN_PLATFORM=libretro -DDROMLIN_TESTS=OFF -DDROMLIN_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Release >"$out/host.log" 2>&1 &&
    cmake --build "$out/host" -j"$jobs" --target dromlin-embed >>"$out/host.log" 2>&1 ||
    { tail -n 40 "$out/host.log" >&2; exit 1; }
cmake -S "$here" -B "$out/core" -DCMAKE_TOOLCHAIN_FILE="$here/tools/windows.cmake" \
    -DDROMLIN_WINDOWS_LIBS="$out" -DDROMLIN_PLATFORM=libretro -DCMAKE_BUILD_TYPE=Release \
    -DDROMLIN_WERROR=ON -DDROMLIN_BENCH=OFF -DDROMLIN_EMBED="$out/host/dromlin-embed" >"$out/core.log" 2>&1 &&
    cmake --build "$out/core" -j"$jobs" >>"$out/core.log" 2>&1 || { tail -n 40 "$out/core.log" >&2; exit 1; }

# The zip: a folder to unpack anywhere and play from, with nothing to install. What is linked
# into the program comes with its licence: SDL's (the LGPL; its source is Debian's package
# libsdl1.2, and the program relinks with another SDL from the objects of OUT/cmake), the
# other libraries', and the compiler's runtime (GCC's, mingw-w64's).
zip=$out/zip/dromlin
rm -rf "$out/zip" "$out/dromlin-windows.zip"
mkdir -p "$zip/Media" "$zip/licences"
cp "$out/cmake/dromlin.exe" "$zip/"
$host-strip "$zip/dromlin.exe"
cp "$here/Media/fontimage.png" "$here/Media/Harrowlight.ogg" "$zip/Media/"
cp "$here/dist/windows-readme.txt" "$zip/README.txt"
cp "$here/LICENSE" "$zip/licences/dromlin.txt"
cp "$src/sdl/COPYING" "$zip/licences/SDL.txt"
cp "$src/mixer/COPYING" "$zip/licences/SDL_mixer.txt"
cp "$src/image/COPYING" "$zip/licences/SDL_image.txt"
cp "$src/ogg/COPYING" "$zip/licences/libogg.txt"
cp "$src/vorbis/COPYING" "$zip/licences/libvorbis.txt"
cp "$src/png/LICENSE" "$zip/licences/libpng.txt"
cp "$src/zlib/LICENSE" "$zip/licences/zlib.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$zip/licences/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$zip/licences/mingw-w64.txt"
(cd "$out/zip" && find dromlin -exec touch -d @0 {} + && zip -q -r -X "$out/dromlin-windows.zip" dromlin)
echo "dromlin: built $out/cmake/dromlin.exe and $out/cmake/dromlin-replay.exe; to play, $out/dromlin-windows.zip"
