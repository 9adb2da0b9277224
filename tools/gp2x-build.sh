#!/bin/sh
# Builds for the GP2X's own firmware: fully static ARMv4T (ARM920T, no FPU) programs on
# newlib, for its Linux 2.4 kernel, which takes only the old ARM system-call convention. The
# toolchain is Debian's arm-none-eabi gcc and newlib, whose default multilib is ARMv4T soft
# float; our layer in app/gp2x takes the place of newlib's libgloss for Linux.
#   tools/gp2x-build.sh OUT
# makes OUT/dromlin-core, the game's core (the simulation and its two files) playing a seeded
# game with steering, as tests/core/play.cpp does. The game itself and its replay tool need
# SDL built for the console, which is still to come.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: tools/gp2x-build.sh OUT}
sh "$here/tools/deps.sh" gp2x
mkdir -p "$out/objects"
cpu="-march=armv4t -marm -mfloat-abi=soft"
flags="$cpu -O2 -ffp-contract=off -Wall -Wextra -Werror -D_GNU_SOURCE -I$here -include $here/app/gp2x/posix.h"
objects=""
for source in game/collide.cpp game/random.cpp game/state.cpp game/update.cpp persist/files.cpp \
    tests/core/play.cpp; do
    object="$out/objects/$(basename "$source").o"
    # shellcheck disable=SC2086
    arm-none-eabi-g++ -std=c++17 $flags -c "$here/$source" -o "$object"
    objects="$objects $object"
done
# shellcheck disable=SC2086
arm-none-eabi-gcc -std=c11 $flags -c "$here/app/gp2x/linux.c" -o "$out/objects/linux.o"
# No start-up files and no libgloss: app/gp2x/linux.c has the start-up and the system calls.
# shellcheck disable=SC2086
arm-none-eabi-g++ $cpu -static -nostartfiles "$out/objects/linux.o" $objects -o "$out/dromlin-core"
arm-none-eabi-strip -o "$out/dromlin-core.stripped" "$out/dromlin-core"
