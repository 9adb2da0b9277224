#!/bin/sh
# The core in libretro-gtk, the library GNOME Games runs cores with, found from its .libretro
# descriptor alone (retro_gtk_check.c, built here against Debian's libretro-gtk-1-dev): 300
# frames in libretro-gtk's runner, a 320 x 240 picture with something drawn. And each way the
# check must refuse: no descriptor, a descriptor that is not a game's, one whose module is not
# there, and a core that draws nothing but black.
#   retro_gtk_test.sh SOURCE_DIR CORE
set -u
. "$(dirname "$0")/../../../tests/lib.sh"
source=$(abs "$1") core=$(abs "$2")
needs Xvfb pkg-config gcc
pkg-config --exists retro-gtk-1 gtk+-3.0 || { echo "SKIP: no libretro-gtk-1-dev"; exit 77; }
with_work_dir
gcc -O2 -Wall -Wextra -Werror -o "$work/check" "$source/app/libretro/tests/retro_gtk_check.c" \
    $(pkg-config --cflags --libs retro-gtk-1 gtk+-3.0) || { fail "the check does not build"; finish retro-gtk; }
g++ -std=c++17 -shared -fPIC -I"$source" -o "$work/blank.so" "$source/app/libretro/tests/blank_core.cpp" ||
    { fail "the blank core does not build"; finish retro-gtk; }
start_xvfb "$work" 1024x768x24
# ok|refused WHAT DESCRIPTOR [CORE]: the check on the descriptor, in a folder of its own with
# the core (or another).
try() {
    mkdir "$work/$2"
    cp "${4:-$core}" "$work/$2/dromlin_libretro.so"
    [ -n "$3" ] && printf '%s\n' "$3" >"$work/$2/dromlin.libretro"
    # No sound server here: libretro-gtk's runner says so each frame, which says nothing.
    HOME=$work timeout 120 "$work/check" "$work/$2/dromlin.libretro" 300 >"$work/$2.out" 2>"$work/$2.err"
    status=$?
    said=$(cat "$work/$2.out"; grep 'retro-gtk-check:' "$work/$2.err")
    echo "$2: status $status: $said"
    case $1 in
    ok) [ "$status" = 0 ] || fail "$2: refused (status $status): $said $(grep -v pa_simple "$work/$2.err" | head -c 300)" ;;
    refused) [ "$status" = 1 ] || fail "$2: not refused (status $status)" ;;
    esac
}
descriptor=$(cat "$source/app/libretro/dromlin.libretro")
try ok "the descriptor" "$descriptor"
try refused "no descriptor" ""
try refused "an emulator's" "$(printf '%s\n' "$descriptor" | sed 's/^Type=Game$/Type=Emulator/')"
try refused "a module not there" "$(printf '%s\n' "$descriptor" | sed 's/^Module=.*/Module=dromlin_nothing.so/')"
try refused "a core that draws nothing" "$descriptor" "$work/blank.so"
finish retro-gtk
