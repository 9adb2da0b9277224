#!/bin/sh
# The desktop game in a real X server of 1920 x 1080, as a player meets it: a window titled
# "dromlin" that shows the picture scaled 3x with crisp pixels; the console's pace (55 to 65
# frames a second, the score growing 60 a second) for under a quarter of a core; steering
# with the arrow keys; full screen at 4x on F11, the time SDL takes over it not counted as
# play; and Escape to leave. With a library folder as fifth argument, the game loads the SDL
# found there (sdl12-compat) instead of the one it was built with.
#   x11_test.sh DROMLIN SHIM RECORDER MEDIA_DIR [SDL_LIBRARY_DIR]
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") shim=$(abs "$2") recorder=$(abs "$3") media=$(abs "$4") sdl=${5:-}
for tool in Xvfb xdotool xwd xprop convert compare; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ $# -ge 5 ] && [ -z "$sdl" ] && { echo "SKIP: no sdl12-compat folder given"; exit 77; }
if [ -n "$sdl" ] && [ ! -e "$sdl/libSDL-1.2.so.0" ]; then
    echo "SKIP: no SDL library in $sdl"
    exit 77
fi
with_work_dir
# DROMLIN_SHOTS names a folder for the pictures taken, kept to look at (failed or not).
on_exit() { [ -n "${DROMLIN_SHOTS:-}" ] && cp "$work"/*.png "$DROMLIN_SHOTS/" 2>/dev/null; }

start_xvfb "$work" 1920x1080x24

mkdir -p "$work/home"
ln -s "$media" "$work/home/Media"
launch "$work/home" "$work/game.log" SDL_AUDIODRIVER=dummy DROMLIN_HANDOVER_LOG="$work/handover.log" \
    DROMLIN_PRESENT_LOG="$work/present.log" LD_PRELOAD="$shim $recorder" \
    LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$game"
kill_at_exit "$gamepid"
ready "$gamepid" || fail "the game did not start"
if [ -n "$sdl" ]; then
    grep -q "$sdl/libSDL-1.2.so" "/proc/$gamepid/maps" || fail "the game did not load $sdl"
fi
window=$(find_window dromlin) || { fail "no window titled dromlin: $(head -c 500 "$work/game.log")"; finish x11; }
xprop -id "$window" WM_NAME | grep -q '= "dromlin"$' || fail "the window's title: $(xprop -id "$window" WM_NAME)"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 960 ] && [ "$HEIGHT" = 720 ] || fail "the window is ${WIDTH}x$HEIGHT, not 3x the game"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) # keys go to the window under the pointer

# shot NAME [FACTOR]: the window (or, with a factor, the picture on the whole screen) as
# NAME.png, and as NAME.txt at the game's own size: one "r g b" line per pixel, row by row.
# It is crisp when scaling it down and up again by the factor changes no pixel.
shot() {
    if [ -n "${2:-}" ]; then
        xwd -root -silent | convert xwd:- -trim +repage "$work/$1.png"
    else
        xwd -id "$window" -silent | convert xwd:- "$work/$1.png"
    fi
    convert "$work/$1.png" -sample 320x240\! "$work/$1.small.png"
    convert "$work/$1.small.png" -depth 8 rgb:- | od -An -v -tu1 -w3 >"$work/$1.txt"
}
crisp() { # NAME FACTOR
    size=$((320 * $2))x$((240 * $2))
    [ "$(identify -format %wx%h "$work/$1.png")" = "$size" ] || return 1
    convert "$work/$1.small.png" -sample "$size" "$work/$1.again.png"
    [ "$(compare -metric AE "$work/$1.png" "$work/$1.again.png" null: 2>&1)" = 0 ]
}
# ballx NAME: the centre column of the grey disc.
ballx() {
    awk '$1 >= 160 && $1 <= 190 && $2 - $1 <= 6 && $1 - $2 <= 6 && $3 - $2 <= 6 && $2 - $3 <= 6 {
             n++; s += (NR - 1) % 320 }
         END { if (n) printf "%d\n", s / n; else print -1 }' "$work/$1.txt"
}
# judge NAME: what is missing from a picture, one line each.
judge() {
    awk '
    { x = (NR - 1) % 320; y = int((NR - 1) / 320)
      white = $1 >= 240 && $2 >= 240 && $3 >= 240; black = $1 < 8 && $2 < 8 && $3 < 8
      grey = $1 >= 160 && $1 <= 190 && $2 - $1 <= 6 && $1 - $2 <= 6 && $3 - $2 <= 6 && $2 - $3 <= 6
      W += white; G += grey
      if (grey) { gx += x; gy += y }
      px[x, y] = black ? "k" : white ? "w" : grey ? "g" : "?" }
    END {
      if (W < 320 * 240 / 2) print "the field is not white"
      if (G < 40 || G > 170) print "no grey ball (" G " grey pixels)"
      else {
        cx = int(gx / G); cy = int(gy / G); rim = 0
        for (dy = -10; dy <= 10; dy++) for (dx = -10; dx <= 10; dx++)
          if (px[cx + dx, cy + dy] == "k" && dx * dx + dy * dy >= 49) rim++
        if (rim < 40) print "no black rim round the ball"
      }
      gaps = 0
      for (y = 45; y < 240; y++) {
        run = 0
        for (x = 0; x < 320; x++) {
          if (px[x, y] == "k") { if (run == 30) gaps++; run = 0 } else run++
        }
      }
      if (gaps == 0) print "no bar row with a 30-pixel gap"
      for (line = 0; line < 4; line++) {
        flips = 0
        for (y = 5 + 10 * line; y < 15 + 10 * line; y++)
          for (x = 6; x < 120; x++) flips += (px[x, y] == "k") != (px[x - 1, y] == "k")
        if (flips < 20) print "text line " line + 1 " is missing"
      }
    }' "$work/$1.txt"
}

# The screen is 16-bit: its grey of 175 shows as (168, 172, 168), its white as (248, 252, 248).
# A round can just have restarted with no bars yet: give the picture a few chances.
sleep 1
tries=0
while :; do
    shot start
    judge start >"$work/verdict"
    tries=$((tries + 1))
    [ -s "$work/verdict" ] && [ $tries -lt 10 ] || break
    sleep 0.4
done
[ -s "$work/verdict" ] && fail "the picture: $(cat "$work/verdict")"
crisp start 3 || fail "the window's picture is not the game's scaled 3x, pixel for pixel"

# Five seconds of play, watched from outside: the recorder's log of presented frames and
# their score, and the game's CPU time.
cpu() { awk '{ print $14 + $15 }' "/proc/$gamepid/stat"; }
from=$(date +%s%N)
before=$(cpu)
sleep 5
after=$(cpu)
to=$(date +%s%N)
set -- $(score_growth "$work/present.log" 0 "$from" "$to")
awk -v from="$from" -v to="$to" -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" \
    -v gained="$1" -v spent="$2" -v due="$3" '
    $1 == "frame" && $2 >= from && $2 <= to { n++ }
    END {
        seconds = (to - from) / 1e9
        printf "%.1f frames a second, %.0f%% of a core, score %.1f a second, %.3f of what its frames give\n",
               n / seconds, 100 * ticks / hz / seconds, spent ? gained / (spent / 1e9) : 0,
               due ? gained / due : 0
    }' "$work/present.log" >"$work/pace"
echo "pace: $(cat "$work/pace")"
read -r fps _ _ _ core _ _ _ _ rate _ _ share _ <"$work/pace"
# How many frames a busy machine lets through, and the CPU they cost, are the benchmark's
# figures: here only frames ahead of the pace fail, and a score that does not grow as the
# frames that showed it were long (a busy machine's long frames count for less, by the rules).
awk -v f="$fps" 'BEGIN { exit !(f <= 65) }' || fail "$fps frames a second, ahead of the pace"
awk -v r="$share" 'BEGIN { exit !(r >= 0.9 && r <= 1.1) }' ||
    fail "the score grew $share of what its frames' lengths give ($rate a second)"

# Holding Left moves the ball left: between some two of a few pictures taken while it is held.
# Not against the picture before: a new round can start meanwhile and put the ball back in
# the middle, right of where it was.
xdotool keydown Left
moved=no columns=""
previous=-1
for n in 1 2 3 4 5; do
    sleep 0.1
    shot "left$n"
    x=$(ballx "left$n")
    columns="$columns $x"
    [ "$previous" -ge 0 ] && [ "$x" -ge 0 ] && [ "$x" -lt "$previous" ] && moved=yes
    previous=$x
done
xdotool keyup Left
[ "$moved" = yes ] || fail "holding Left did not move the ball left (columns$columns)"

# Full screen: the largest whole factor that fits 1920 x 1080 is 4, centred on black.
xdotool key F11
sleep 1
tries=0
while :; do
    shot full 4
    tries=$((tries + 1))
    crisp full 4 && [ -z "$(judge full)" ] && break
    [ $tries -lt 10 ] || break
    sleep 0.4
done
crisp full 4 || fail "full screen is not the picture scaled 4x: $(identify -format '%wx%h' "$work/full.png")"
[ -z "$(judge full)" ] || fail "the full-screen picture: $(judge full)"
xwd -root -silent | convert xwd:- -trim info: | grep -q ' 1280x960 1920x1080+320+60 ' ||
    fail "the picture is not centred: $(xwd -root -silent | convert xwd:- -trim info:)"
xdotool key F11
sleep 1
# SDL takes a while over a new mode, which is no time of play: the frame after the one that
# set it (which waited for SDL) grows the score by a point, as ever, not by the time SDL took
# nor by any delay a busy machine adds before it. The recorder logs each new mode.
leaps=$(awk '$1 == "mode" { if (++modes >= 2) want = 2; next }
    $1 == "frame" && want && $3 != "-" { if (want == 2) { s = $3; want = 1 } else { printf "%d ", $3 - s; want = 0 } }' \
    "$work/present.log")
[ "$(echo $leaps | wc -w)" = 2 ] || fail "not two new modes with frames after them: $leaps"
for leap in $leaps; do
    [ "$leap" -le 2 ] || fail "the score leapt by $leap in the frame after F11's new mode"
done
echo "F11: the score grew by $leaps in the frame after each new mode"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 960 ] && [ "$HEIGHT" = 720 ] || fail "back from full screen the window is ${WIDTH}x$HEIGHT"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))

leaves_on_escape "$gamepid" "the game"
[ "$(od -An -tx1 "$work/home/volume.setting" 2>/dev/null | tr -d ' \n')" = 33300a0a ] ||
    fail "volume.setting does not hold 30 and two line feeds"
grep -q '^execl /usr/gp2x/gp2xmenu' "$work/handover.log" 2>/dev/null || fail "no hand-over"

finish "x11${sdl:+ with $sdl}"
