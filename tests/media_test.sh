#!/bin/sh
# The committed media: the font strip is what the tool makes of Debian's misc-fixed 6x10,
# and the music is a mono 22050 Hz Ogg Vorbis loop of the right length whose end joins its
# start without a jump.
#   media_test.sh DROMLIN_FONTSTRIP DROMLIN_COMPOSE MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
fontstrip=$1 compose=$2 media=$3
with_work_dir

${DROMLIN_EMULATOR:-} "$fontstrip" /usr/share/fonts/X11/misc/6x10.pcf.gz "$work/font.png" || fail "fontstrip failed"
cmp -s "$work/font.png" "$media/fontimage.png" || fail "the font tool does not reproduce Media/fontimage.png"

${DROMLIN_EMULATOR:-} "$compose" "$work/music.wav" || fail "compose failed"
bytes=$(($(wc -c <"$work/music.wav") - 44))
seconds=$((bytes / 2 / 22050))
[ "$seconds" -ge 30 ] && [ "$seconds" -le 90 ] || fail "the music lasts $seconds s"
# A click is a step at the join far larger than the steps around it.
{
    od -An -v -j$((44 + bytes - 64)) -N64 -td2 "$work/music.wav"
    od -An -v -j44 -N64 -td2 "$work/music.wav"
} | tr -s ' ' '\n' | grep -v '^$' >"$work/join.txt"
verdict=$(awk 'NR > 1 { d = $1 - prev; if (d < 0) d = -d; if (NR == 33) join = d; else if (d > m) m = d }
               { prev = $1 } END { print (join <= 2 * m) ? "smooth" : "click " join " " m }' "$work/join.txt")
[ "$verdict" = smooth ] || fail "the loop's join: $verdict"

info=$(ogginfo "$media/Harrowlight.ogg" 2>&1)
echo "$info" | grep -q 'Channels: 1' || fail "Harrowlight.ogg is not mono"
echo "$info" | grep -q 'Rate: 22050' || fail "Harrowlight.ogg is not 22050 Hz"
size=$(wc -c <"$media/Harrowlight.ogg")
[ "$size" -lt 409600 ] || fail "Harrowlight.ogg is $size bytes"

finish "media"
