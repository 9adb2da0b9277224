#!/bin/sh
# Remakes the game's two media files from their sources: the font strip from Debian's
# public-domain misc-fixed 6x10 font, and the music from our own composer.
#   tools/make-media.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build/release"}
"$build/dromlin-fontstrip" /usr/share/fonts/X11/misc/6x10.pcf.gz "$here/Media/fontimage.png"
wav=$(mktemp --suffix=.wav)
trap 'rm -f "$wav"' EXIT
"$build/dromlin-compose" "$wav"
oggenc --quiet -q 2 -s 1 -o "$here/Media/Harrowlight.ogg" "$wav"
