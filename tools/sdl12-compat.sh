#!/bin/sh
# Unpacks Debian's sdl12-compat (SDL 1.2 on SDL 2, binary compatible with the classic SDL
# 1.2 the game is built against) into DIR, without installing it, so that the desktop tests
# can run the game a second time with it first on LD_LIBRARY_PATH. Prints the folder that
# holds its libSDL-1.2.so.0.
#   tools/sdl12-compat.sh DIR
set -eu
root=$1
sh "$(dirname "$0")/debian-unpack.sh" "$root" libsdl1.2-compat
dirname "$(find "$root" -name libSDL-1.2.so.0 | head -n 1)"
