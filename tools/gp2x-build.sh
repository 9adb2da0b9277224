#!/bin/sh
# Builds the game for the GP2X's own firmware: fully static ARMv4T programs (ARM920T, no FPU)
# on newlib, for its Linux 2.4 kernel, which takes only the old ARM system-call convention.
#   tools/gp2x-build.sh OUT
# makes OUT/dromlin (the game) and OUT/dromlin-replay (the replay tool, for the tests under
# emulation), each with a stripped twin OUT/NAME.stripped, and the SD card's folder
# OUT/sd/dromlin (dromlin.gpe, its icon dromlin.png, Media/), zipped as OUT/dromlin-gp2x.zip.
#
# The toolchain is Debian's arm-none-eabi gcc and newlib, whose default multilib is ARMv4T
# soft float. SDL 1.2, SDL_mixer, Tremor (the integer Vorbis decoder), libogg, libpng and zlib
# are built from Debian's source packages (tools/debian-sources.sh). Our SDL drivers
# (app/console/gp2x/sdl) join SDL, and our PNG loader answers the game's one SDL_image call; pkg-config files in OUT/lib/pkgconfig describe the result. The
# libraries are built once per OUT, and again when this script or what they are built with
# changes; our drivers are rebuilt every time. The game itself, with our system layer in
# place of libgloss (app/console/gp2x/linux.c), comes from the one CMake description, built
# in OUT/cmake with tools/gp2x.cmake.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: tools/gp2x-build.sh OUT}
sh "$here/tools/deps.sh" gp2x
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=$(nproc)
layer=$here/app/console/gp2x

# ---- Sources ----
fetch() { sh "$here/tools/debian-sources.sh" "$out" "$@"; }
# Debian's changes to SDL and SDL_mixer carry security fixes, so those come whole; of the
# others the upstream source is enough (and all the registry serves of libpng: the security
# suite's changes to it are not there).
if [ ! -f "$out/downloads/.done" ]; then
    echo "dromlin: fetching the console's library sources"
    fetch libsdl1.2 sdl-mixer1.2
    fetch --tar-only libogg libvorbisidec libpng1.6 zlib=1:1.2.13.dfsg-1
    touch "$out/downloads/.done"
fi

# What the unpacked sources and the libraries were made with: when any of it changes, they
# are made anew.
key=$(cat "$0" "$layer/posix.h" "$layer/sdl/SDL_config.h" "$layer/sdl/drivers.patch" | sha256sum)
if [ "$(cat "$out/key" 2>/dev/null)" != "$key" ]; then
    rm -rf "$out/src" "$out/lib" "$out/objects" "$out/include"
    mkdir -p "$out/src"
    echo "$key" >"$out/key"
fi

src=$out/src
unpack() { # NAME TARBALL-GLOB [DEBIAN-TARBALL-GLOB]
    # shellcheck disable=SC2086
    sh "$here/tools/source-unpack.sh" "$src/$1" $out/downloads/$2 ${3:+$out/downloads/$3}
}
unpack sdl 'libsdl1.2_*.orig.tar.gz' 'libsdl1.2_*.debian.tar.xz'
if [ ! -f "$src/sdl/.ours" ]; then
    patch -d "$src/sdl" -p1 -s <"$layer/sdl/drivers.patch"
    touch "$src/sdl/.ours"
fi
unpack mixer 'sdl-mixer1.2_*.orig.tar.gz' 'sdl-mixer1.2_*.debian.tar.xz'
unpack ogg 'libogg_*.orig.tar.*'
unpack tremor 'libvorbisidec_*.orig.tar.*'
unpack png 'libpng1.6_*.orig.tar.*'
unpack zlib 'zlib_*.orig.tar.*'

# ---- Headers ----
inc=$out/include
mkdir -p "$inc/SDL" "$inc/ogg" "$inc/tremor"
cp "$src/sdl/include/"*.h "$inc/SDL/"
cp "$layer/sdl/SDL_config.h" "$inc/SDL/SDL_config.h"
cp "$src/mixer/SDL_mixer.h" "$layer/include/SDL_image.h" "$inc/SDL/"
cp "$src/ogg/include/ogg/ogg.h" "$src/ogg/include/ogg/os_types.h" "$inc/ogg/"
sed -e 's/@INCLUDE_INTTYPES_H@/0/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/0/' \
    -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/; s/@USIZE32@/uint32_t/' \
    -e 's/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' \
    "$src/ogg/include/ogg/config_types.h.in" >"$inc/ogg/config_types.h"
cp "$src/tremor/"*.h "$inc/tremor/"
cp "$src/png/scripts/pnglibconf.h.prebuilt" "$src/png/pnglibconf.h"

# ---- Compiling ----
cpu="-march=armv4t -marm -mfloat-abi=soft"
cc="arm-none-eabi-gcc $cpu -O2 -ffunction-sections -fdata-sections -include $layer/posix.h"
objects=$out/objects
objectsOf() { # COMPILER DIR SOURCE...: DIR/SOURCE-NAME.o of each, all at once
    compiler=$1 dir=$2
    shift 2
    mkdir -p "$dir"
    for source in "$@"; do
        echo "$compiler -c $source -o $dir/$(basename "$source").o"
    done | xargs -P "$jobs" -d '\n' -I{} sh -c '{}'
}
compile() { # LIBRARY FLAGS SOURCE...: OUT/lib/libLIBRARY.a, when it is not there yet
    library=$1 flags=$2
    shift 2
    [ -f "$out/lib/lib$library.a" ] && return 0
    rm -rf "$objects/$library"
    objectsOf "$cc $flags" "$objects/$library" "$@"
    mkdir -p "$out/lib"
    arm-none-eabi-ar rcs "$out/lib/lib$library.a.new" "$objects/$library/"*.o
    mv "$out/lib/lib$library.a.new" "$out/lib/lib$library.a"
}
theirs="-w -std=gnu99 -fno-strict-aliasing" # Tremor decodes noise without it
ours="-std=gnu99 -Wall -Wextra -Werror"
s=$src/sdl/src
compile SDLcore "$theirs -I$inc/SDL -I$s -I$s/video -I$s/audio -I$s/events -I$s/joystick" \
    "$s/SDL.c" "$s/SDL_error.c" "$s/SDL_fatal.c" \
    "$s/audio/SDL_audio.c" "$s/audio/SDL_audiocvt.c" "$s/audio/SDL_mixer.c" "$s/audio/SDL_wave.c" \
    "$s/audio/dummy/SDL_dummyaudio.c" "$s/cdrom/SDL_cdrom.c" "$s/cdrom/dummy/SDL_syscdrom.c" \
    "$s/cpuinfo/SDL_cpuinfo.c" "$s"/events/*.c "$s/file/SDL_rwops.c" \
    "$s/joystick/SDL_joystick.c" "$s"/stdlib/*.c "$s/thread/SDL_thread.c" \
    "$s"/thread/generic/*.c "$s/timer/SDL_timer.c" \
    "$s/video/SDL_RLEaccel.c" "$s/video/SDL_blit.c" "$s/video/SDL_blit_0.c" \
    "$s/video/SDL_blit_1.c" "$s/video/SDL_blit_A.c" "$s/video/SDL_blit_N.c" "$s/video/SDL_bmp.c" \
    "$s/video/SDL_cursor.c" "$s/video/SDL_gamma.c" "$s/video/SDL_pixels.c" \
    "$s/video/SDL_stretch.c" "$s/video/SDL_surface.c" "$s/video/SDL_video.c" "$s/video/SDL_yuv.c" \
    "$s/video/SDL_yuv_sw.c" "$s"/video/dummy/*.c
rm -f "$out/lib/libgp2xsdl.a" # ours: made anew each time, as the game is
compile gp2xsdl "$ours -I$inc/SDL -I$s -I$s/video -I$s/audio -I$s/joystick -I$s/timer" \
    "$layer/sdl/video.c" "$layer/sdl/audio.c" "$layer/sdl/joystick.c" "$layer/sdl/timer.c" \
    "$layer/sdl/device.c" "$layer/sdl/oss.c"
compile ogg "$theirs -I$inc" "$src/ogg/src/bitwise.c" "$src/ogg/src/framing.c"
t=$src/tremor
compile vorbisidec "$theirs -fsigned-char -D_ARM_ASSEM_ -I$inc -I$t" "$t/mdct.c" "$t/block.c" \
    "$t/window.c" "$t/synthesis.c" "$t/info.c" "$t/floor1.c" "$t/floor0.c" "$t/vorbisfile.c" "$t/res012.c" "$t/mapping0.c" \
    "$t/registry.c" "$t/codebook.c" "$t/sharedbook.c"
m=$src/mixer
compile SDL_mixer "$theirs -I$inc/SDL -I$inc -DOGG_MUSIC -DOGG_USE_TREMOR" "$m/mixer.c" \
    "$m/music.c" "$m/music_ogg.c" "$m/load_ogg.c" "$m/dynamic_ogg.c" "$m/effect_position.c" \
    "$m/effect_stereoreverse.c" "$m/effects_internal.c" "$m/load_aiff.c" "$m/load_voc.c" \
    "$m/wavestream.c"
z=$src/zlib
compile z "$theirs" "$z/adler32.c" "$z/crc32.c" "$z/inffast.c" "$z/inflate.c" "$z/inftrees.c" \
    "$z/zutil.c"
p=$src/png
compile png "$theirs -I$p -I$z -DPNG_ARM_NEON_OPT=0" "$p/png.c" "$p/pngerror.c" "$p/pngget.c" \
    "$p/pngmem.c" "$p/pngread.c" "$p/pngrio.c" "$p/pngrtran.c" "$p/pngrutil.c" "$p/pngset.c" \
    "$p/pngtrans.c"
rm -f "$out/lib/libgp2ximage.a"
compile gp2ximage "$ours -I$inc/SDL -I$p" "$layer/image.c"
# SDL's own objects and our drivers in one library: they call each other.
rm -f "$out/lib/libSDL.a"
arm-none-eabi-ar rcs "$out/lib/libSDL.a" "$objects/SDLcore/"*.o "$objects/gp2xsdl/"*.o
mkdir -p "$out/lib/pkgconfig"
pc() { # NAME REQUIRES LIBS
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: %s\n' "$out" "$1"
    printf 'Description: %s for the GP2X\nVersion: 1.2\nRequires: %s\n' "$1" "$2"
    printf 'Libs: -L${libdir} %s\nCflags: -I${includedir}/SDL -I${includedir}\n' "$3"
}
pc sdl "" "-lSDL -lm" >"$out/lib/pkgconfig/sdl.pc"
pc SDL_image sdl "-lgp2ximage -lpng -lz" >"$out/lib/pkgconfig/SDL_image.pc"
pc SDL_mixer sdl "-lSDL_mixer -lvorbisidec -logg" >"$out/lib/pkgconfig/SDL_mixer.pc"

# The game and the replay tool: the very sources of every platform, from the one CMake
# description, with the console's platform and our system layer.
echo "dromlin: building the game for the console"
cmake -S "$here" -B "$out/cmake" -DCMAKE_TOOLCHAIN_FILE="$here/tools/gp2x.cmake" \
    -DDROMLIN_GP2X_SYSROOT="$out" -DDROMLIN_PLATFORM=console -DCMAKE_BUILD_TYPE=Release \
    -DDROMLIN_WERROR=ON >"$out/cmake.log" 2>&1 || { cat "$out/cmake.log" >&2; exit 1; }
cmake --build "$out/cmake" -j"$jobs" --target dromlin dromlin-replay >"$out/cmake.log" 2>&1 ||
    { cat "$out/cmake.log" >&2; exit 1; }
for name in dromlin dromlin-replay; do
    cp "$out/cmake/$name" "$out/$name"
    arm-none-eabi-strip -o "$out/$name.stripped" "$out/$name"
done

# The SD card's folder, as the console's menu runs a game: it lists NAME.gpe files (and shows
# NAME.png beside one as its icon), changes into the file's folder and starts it there, where
# the game finds its Media and keeps its two files. OUT/dromlin-gp2x.zip holds the folder.
sd=$out/sd/dromlin
rm -rf "$out/sd" "$out/dromlin-gp2x.zip"
mkdir -p "$sd/Media"
cp "$out/dromlin.stripped" "$sd/dromlin.gpe"
cp "$here/Media/fontimage.png" "$here/Media/Harrowlight.ogg" "$sd/Media/"
mkdir -p "$out/host"
g++ -std=c++17 -O2 -o "$out/host/dromlin-icon" "$here/tools/media/icon.cpp" -lpng
"$out/host/dromlin-icon" 20x15 "$sd/dromlin.png"
(cd "$out/sd" && zip -q -r -X "$out/dromlin-gp2x.zip" dromlin)
echo "dromlin: built $out/dromlin and $out/dromlin-replay; for the SD card $out/dromlin-gp2x.zip"
