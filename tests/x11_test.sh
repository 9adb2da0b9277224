#!/bin/sh
# The real game in a real X server: what a player sees, steering with the arrow keys and
# leaving with Escape.
#   x11_test.sh DROMLIN SHIM MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") shim=$(abs "$2") media=$(abs "$3")
for tool in Xvfb xdotool xwd convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xvfb=""
gamepid=""
cleanup() {
    [ -n "$gamepid" ] && kill "$gamepid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The grey of the ball is 175 each in 24 bits, a little off in the 16-bit screen.

# A display of our own, the size of the game's screen. Xvfb picks a free number and
# writes it once it accepts connections. No reset when the last client leaves: SDL opens
# the display twice, and a server in the middle of a reset refuses the second.
Xvfb -displayfd 3 -screen 0 320x240x16 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
i=0
while [ $i -lt 100 ] && [ ! -s "$work/display" ] && kill -0 "$xvfb" 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
done
display=":$(cat "$work/display" 2>/dev/null)"
[ "$display" != ":" ] || { echo "SKIP: Xvfb cannot start: $(head -c 300 "$work/xvfb.log")"; exit 77; }
export DISPLAY=$display

mkdir -p "$work/home"
ln -s "$media" "$work/home/Media"
(
    cd "$work/home" && SDL_AUDIODRIVER=dummy DROMLIN_HANDOVER_LOG="$work/handover.log" \
    LD_PRELOAD="$shim" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" exec ${DROMLIN_EMULATOR:-} "$game"
) >"$work/game.log" 2>&1 &
gamepid=$!
ready "$gamepid" || fail "the game did not start"

# shot NAME: the screen as one "r g b" line per pixel, row by row.
shot() {
    xwd -root -silent | convert xwd:- "$work/$1.png" &&
        convert "$work/$1.png" -depth 8 rgb:- | od -An -v -tu1 -w3 >"$work/$1.txt"
}
# ballx NAME: the centre column of the grey disc.
ballx() {
    awk '$1 >= 160 && $1 <= 190 && $2 - $1 <= 3 && $1 - $2 <= 3 && $3 - $2 <= 3 && $2 - $3 <= 3 {
             n++; s += (NR - 1) % 320 }
         END { if (n) printf "%d\n", s / n; else print -1 }' "$work/$1.txt"
}

# judge NAME: what is missing from a picture, one line each.
judge() {
    awk '
    { x = (NR - 1) % 320; y = int((NR - 1) / 320)
      white = $1 >= 248 && $2 >= 248 && $3 >= 248; black = $1 < 8 && $2 < 8 && $3 < 8
      grey = $1 >= 160 && $1 <= 190 && $2 - $1 <= 3 && $1 - $2 <= 3 && $3 - $2 <= 3 && $2 - $3 <= 3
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
        run = 0; blacks = 0
        for (x = 0; x < 320; x++) {
          if (px[x, y] == "k") { blacks++; if (run == 30) gaps++; run = 0 } else run++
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

# The game runs flat out and a round can just have restarted with no bars yet: give the
# picture a few chances, a moment apart.
sleep 1
tries=0
while :; do
    shot start
    judge start >"$work/verdict"
    tries=$((tries + 1))
    [ -s "$work/verdict" ] && [ $tries -lt 8 ] || break
    sleep 0.3
done
[ -s "$work/verdict" ] && fail "the picture: $(cat "$work/verdict")"
before=$(ballx start)

xdotool keydown Left
sleep 0.5
shot left
xdotool keyup Left
after=$(ballx left)
[ "$before" -ge 0 ] && [ "$after" -ge 0 ] && [ "$after" -lt "$before" ] ||
    fail "holding Left did not move the ball left ($before -> $after)"

xdotool key Escape
i=0
while [ $i -lt 50 ] && kill -0 "$gamepid" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
if kill -0 "$gamepid" 2>/dev/null; then
    fail "Escape did not end the game"
else
    wait "$gamepid"
    status=$?
    gamepid=""
    [ "$status" = 0 ] || fail "exit status $status: $(head -c 3000 "$work/game.log")"
fi
[ "$(od -An -tx1 "$work/home/volume.setting" 2>/dev/null | tr -d ' \n')" = 33300a0a ] ||
    fail "volume.setting does not hold 30 and two line feeds"
grep -q '^execl /usr/gp2x/gp2xmenu' "$work/handover.log" 2>/dev/null || fail "no hand-over"

if [ -n "${DROMLIN_SHOTS:-}" ]; then
    cp "$work/start.png" "$work/left.png" "$DROMLIN_SHOTS/"
fi
finish "x11"
