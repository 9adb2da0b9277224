#!/bin/sh
# The music matcher that the sound server test relies on, on recordings made from the song
# itself: it takes the song with silence put in as the song (also where a little of what came
# after the silence was dropped, at once or a while later, or, where it is told so, a little
# before it played again), finds music that the song repeats later on where it is, and catches
# a piece lost, a piece played twice, more dropped than the silence's length, samples of the
# wrong format, and a recording that began after the music.
#   music_match_test.sh MUSIC_MATCH MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
match=$(abs "$1") media=$(abs "$2")
needs oggdec
with_work_dir
cd "$work" || exit 1
oggdec -Q -R -o song.raw "$media/Harrowlight.ogg"
# piece FROM COUNT: COUNT bytes of the song from byte FROM (two to a sample at 22,050 Hz).
piece() { dd if=song.raw bs=2 skip=$(($1 / 2)) count=$(($2 / 2)) status=none; }
zeros() { head -c "$1" /dev/zero; }
second=44100
lead() { zeros $((second / 2)); } # the sink's silence before the music
{ lead; piece 0 $((12 * second)); } >whole.raw
{ lead; piece 0 $((5 * second)); zeros $((second / 5)); piece $((5 * second)) $((7 * second)); } >silence.raw
{ lead; piece 0 $((5 * second)); piece $((5 * second + second / 10)) $((7 * second)); } >lost.raw
# 100 ms of fill, then the song 20 ms on (a server that dropped what came late), or 250 ms on.
{ lead; piece 0 $((5 * second)); zeros $((second / 10)); piece $((5 * second + second / 50)) $((7 * second)); } >dropped.raw
{ lead; piece 0 $((5 * second)); zeros $((second / 10)); piece $((5 * second + second / 4)) $((7 * second)); } >overdropped.raw
# 100 ms of fill, and at a fill of 10 ms a second later the song 90 ms on (a server catching
# up on both late), or 160 ms on.
latedrop() {
    lead
    piece 0 $((5 * second))
    zeros $((second / 10))
    piece $((5 * second)) "$second"
    zeros 440
    piece $((6 * second + $1)) $((6 * second))
}
latedrop 3968 >latedropped.raw
latedrop 7056 >latedropped_more.raw
{ lead; piece 0 $((5 * second)); piece $((5 * second - second / 10)) $((7 * second)); } >twice.raw
# 100 ms of fill, then the song from 20 ms before where it stopped (as SDL 2 sends it again).
{ lead; piece 0 $((5 * second)); zeros $((second / 10)); piece $((5 * second - 882)) $((7 * second)); } >replayed.raw
{ lead; piece 0 $((12 * second)) | dd conv=swab status=none; } >swapped.raw
piece $((second / 2)) $((12 * second)) >late.raw
# From 0.725 s, whose bars come again 9.6 s on, in each of the four alignments to the far
# search's grid of every fourth sample.
for shift in 0 1 2 3; do
    { zeros "$second"; piece $(((15986 + shift) * 2)) $((12 * second)); } >"repeat$shift.raw"
done

# case NAME STATUS WORDS: the matcher's status on NAME.raw, and words its line must hold.
# (With OPTIONS set, the matcher is given them.)
case_() {
    # shellcheck disable=SC2086
    out=$("$match" ${OPTIONS:-} song.raw "$1.raw" 22050 2>&1)
    status=$?
    [ "$status" = "$2" ] || fail "$1: status $status, not $2: $out"
    [ -z "${3:-}" ] || printf '%s\n' "$out" | grep -q "$3" || fail "$1: no \"$3\" in: $out"
}
case_ whole 0 "fell 0.0 ms behind"
case_ silence 0 "fell 200.0 ms behind, in 200.0 ms that the server filled in"
case_ lost 1 "[1-9] unexplained moves"
case_ twice 1 "[1-9] unexplained moves"
case_ dropped 0 "fell 80.0 ms behind, in 100.0 ms that the server filled in; 0 unexplained"
case_ overdropped 1 "[1-9] unexplained moves"
case_ latedropped 0 "fell 20.0 ms behind, in 110.0 ms that the server filled in; 0 unexplained"
case_ latedropped_more 1 "the song moved ahead"
case_ replayed 1 "the song moved back"
OPTIONS="--replays 25"
case_ replayed 0 "fell 120.0 ms behind, in 100.0 ms .*; 20.0 ms played again"
case_ twice 1 "[1-9] unexplained moves"
OPTIONS=""
# With a late start allowed (as under Wine), the music is found where it is, not where the song
# repeats it.
OPTIONS="--started-late 10"
for shift in 0 1 2 3; do
    case_ "repeat$shift" 0 "48 of 48 quarter-seconds match the song"
done
OPTIONS=""
case_ swapped 1 "0 of"
case_ late 2 "began after the music"
finish "music match"
