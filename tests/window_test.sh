#!/bin/sh
# The desktop's window as a player meets it on a 1920 x 1080 display with a window manager:
# --scale larger than the display allows is cut to the largest that fits, with one line
# saying so; the window's frame is in the middle of the display and comes back there after
# full screen; it carries the game's icon, and its class is the one the menu entry names
# (StartupWMClass); full screen asked by the window manager is the game's own, and F11 gives
# the framed window back, as (on sdl12-compat) the window manager taking full screen away does. On 1280 x 720 the framed window stays inside the screen; on a
# 256 x 192 display full screen shows the picture's middle and writes nothing beyond it. With a
# library folder as fourth argument, the game loads the SDL found there (sdl12-compat).
#   window_test.sh DROMLIN MEDIA_DIR DESKTOP_ENTRY [SDL_LIBRARY_DIR]
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") media=$(abs "$2") entry=$(abs "$3") sdl=${4:-}
needs Xvfb xdotool xprop xwininfo xwd convert wmctrl
sdl_folder $# 4 "$sdl"
with_work_dir
start_xvfb "$work" 1920x1080x24
mkdir "$work/home"
ln -s "$media" "$work/home/Media"
launch "$work/home" "$work/game.log" SDL_AUDIODRIVER=dummy \
    LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$game" --scale 16
kill_at_exit "$gamepid"
window=$(find_window dromlin) || { fail "no window: $(head -c 300 "$work/game.log")"; finish window; }
# where: the window's place on the root window and its size, as "X Y W H", then the place
# of its frame (the window manager's border and title around it) as "FX FY".
where() {
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
    xwininfo -id "$window" | awk -v extents="${extents:-0 0 0 0}" '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { split(extents, e, " "); print x, y, w, h, x - e[1], y - e[3] }'
}
# What the tests below wait for, each for at most 30 s, the window found again each time (a
# change of full screen may make it anew): windowed WIDTH HEIGHT, the window that size in the
# window manager's frame and out of its full screen; at X,Y, also there (its frame, or it);
# shown PICTURE, the screen's picture (its size and place once trimmed of black) that.
windowed() {
    window=$(find_window dromlin) || return 1
    case $(xprop -id "$window" _NET_WM_STATE) in *FULLSCREEN*) return 1 ;; esac
    case $(xprop -id "$window" _NET_FRAME_EXTENTS) in *"= 0, 0, 0, 0" | *"not found"*) return 1 ;; esac
    [ "$(where | cut -d' ' -f3,4)" = "$1 $2" ]
}
at() {
    windowed "$1" "$2" || return 1
    set -- "$3" $(where)
    [ "$6,$7" = "$1" ] || [ "$2,$3" = "$1" ]
}
shown() {
    picture=$(xwd -root -silent | convert xwd:- -trim info: | awk '{ print $3, $4 }')
    [ "$picture" = "$1" ]
}
fullscreen="1280x960 1920x1080+320+60"
within 30 windowed 1280 960
set -- $(where)
echo "--scale 16: the window at $1,$2 (its frame at $5,$6), $3 x $4; $(grep -- '--scale' "$work/game.log")"
[ "$3" = 1280 ] && [ "$4" = 960 ] || fail "--scale 16 gives $3 x $4, not the 1280 x 960 that fits"
[ "$(grep -c 'does not fit' "$work/game.log")" = 1 ] || fail "no single line about the scale"
# In the middle: SDL 1.2 places the frame there, SDL 2 (under sdl12-compat) the window.
[ "$5,$6" = 320,60 ] || [ "$1,$2" = 320,60 ] || fail "the window is not in the middle: at $1,$2, its frame at $5,$6"
before="$*"
xdotool mousemove 960 540
press F11
within 30 shown "$fullscreen"
press F11
within 30 at 1280 960 320,60
sleep 1 # settled: coming back to its window, the game takes back a full-screen state it finds
window=$(find_window dromlin)
after=$(where)
[ "$after" = "$before" ] || fail "after full screen and back the window is at $after, not $before"
# The icon as _NET_WM_ICON, which desktops read, on either SDL (classic SDL 1.2 itself sets
# only the old-style hint).
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' ||
    fail "no 32 x 32 _NET_WM_ICON on the window: $(xprop -id "$window" WM_HINTS _NET_WM_ICON | head -c 300)"
class=$(xprop -id "$window" WM_CLASS | sed 's/.*= //')
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
case $class in *"\"$wanted\""*) ;; *) fail "the window's class $class is not the menu entry's $wanted" ;; esac
echo "window: centred at $1,$2 (its frame at $5,$6) before and after full screen; class $class; an icon"

# Full screen asked by the window manager is the game's own: the picture scaled 4x, centred
# on black; and F11 gives back the framed window, out of the window manager's full screen.
# (Asked again where a busy machine's game, still coming back, took the first ask back.)
wm_fullscreen() { wmctrl -i -r "$window" -b add,fullscreen && within 8 shown "$fullscreen"; }
within 30 wm_fullscreen
echo "full screen by the window manager: the picture is $picture"
[ "$picture" = "$fullscreen" ] || fail "full screen by the window manager shows $picture, not 4x in the middle"
press F11
within 30 windowed 1280 960
window=$(find_window dromlin)
state=$(xprop -id "$window" _NET_WM_STATE) framed=$(xprop -id "$window" _NET_FRAME_EXTENTS)
echo "F11 from there: $(where | cut -d' ' -f3,4); $state; $framed"
case $state in *FULLSCREEN*) fail "back from full screen the window is still in the window manager's: $state" ;; esac
case $framed in *"= 0, 0, 0, 0" | *"not found"*) fail "back from full screen the window has no frame: $framed" ;; esac
[ "$(where | cut -d' ' -f3,4)" = "1280 960" ] || fail "back from full screen the window is $(where | cut -d' ' -f3,4)"
# On sdl12-compat the game's own full screen is the window manager's full-screen state: that
# state taken away there (the desktop's "leave full screen") gives the framed window back in
# the middle, as F11 does. (The classic SDL's full screen is not the window manager's.)
if [ -n "$sdl" ]; then
    press F11
    within 30 shown "$fullscreen"
    window=$(find_window dromlin)
    # (Settled: the window manager's state comes after the picture, and a removal before it
    # is none.)
    within 10 sh -c 'xprop -id "$1" _NET_WM_STATE | grep -q FULLSCREEN' sh "$window"
    sleep 1.5
    wmctrl -i -r "$window" -b remove,fullscreen
    within 30 at 1280 960 320,60
    set -- $(where)
    framed=$(xprop -id "$window" _NET_FRAME_EXTENTS)
    echo "full screen taken away by the window manager: $3 x $4 at $1,$2 (its frame at $5,$6); $framed"
    [ "$3 $4" = "1280 960" ] || fail "full screen taken away by the window manager leaves $3 x $4, not the 1280 x 960 window"
    case $framed in *"= 0, 0, 0, 0" | *"not found"*) fail "full screen taken away: the window has no frame: $framed" ;; esac
    [ "$5,$6" = 320,60 ] || [ "$1,$2" = 320,60 ] || fail "full screen taken away: the window is not in the middle: at $1,$2, its frame at $5,$6"
fi
# The window comes back in the middle however full screen was entered: the window manager's
# full screen asked for while in the game's own, then F11.
press F11
within 30 shown "$fullscreen"
window=$(find_window dromlin)
wmctrl -i -r "$window" -b add,fullscreen
within 10 sh -c 'xprop -id "$1" _NET_WM_STATE | grep -q FULLSCREEN' sh "$window"
press F11
within 30 at 1280 960 320,60
window=$(find_window dromlin)
set -- $(where)
echo "F11 after the window manager's full screen inside the game's own: $3 x $4 at $1,$2 (its frame at $5,$6)"
[ "$3 $4" = "1280 960" ] || fail "after both full screens the window is $3 x $4"
[ "$5,$6" = 320,60 ] || [ "$1,$2" = 320,60 ] || fail "after both full screens the window is not in the middle: at $1,$2, its frame at $5,$6"
kill "$gamepid"
wait "$gamepid" 2>/dev/null

# On a 1280 x 720 display 3x is 960 x 720, which its frame would push off screen: asked for
# 3 or 4, the game takes 2, its frame and all inside the screen.
mkdir "$work/small"
start_xvfb "$work/small" 1280x720x24
for scale in 3 4; do
    launch "$work/home" "$work/small.log" SDL_AUDIODRIVER=dummy \
        LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$game" --scale $scale
    window=$(find_window dromlin) || { fail "720p: no window: $(head -c 300 "$work/small.log")"; break; }
    within 30 windowed 640 480
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
    set -- $(where) $extents
    echo "--scale $scale on 1280 x 720: $3 x $4 at $1,$2, frame extents ${extents:-none}; $(grep -- 'does not fit' "$work/small.log")"
    [ -n "$extents" ] || fail "720p: the window manager gave no frame extents"
    [ "$3" = 640 ] && [ "$4" = 480 ] || fail "--scale $scale on 1280 x 720 gives $3 x $4, not 640 x 480"
    [ $(($1 - $7)) -ge 0 ] && [ $(($2 - $9)) -ge 0 ] && [ $(($1 + $3 + $8)) -le 1280 ] &&
        [ $(($2 + $4 + ${10})) -le 720 ] || fail "--scale $scale on 1280 x 720: the framed window leaves the screen"
    kill "$gamepid"
    wait "$gamepid" 2>/dev/null
done
# A display smaller than the picture (256 x 192): full screen shows the picture's middle at 1x,
# and nothing is written beyond the video surface (the sanitized build would say so); Escape
# ends the game with status 0.
mkdir "$work/tiny"
start_xvfb "$work/tiny" 256x192x24
launch "$work/home" "$work/tiny.log" SDL_AUDIODRIVER=dummy \
    LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$game" --fullscreen
window=$(find_window dromlin) || fail "256 x 192: no window: $(head -c 300 "$work/tiny.log")"
whites() {
    white=$(xwd -root -silent | convert xwd:- -colorspace gray -threshold 90% -format '%[fx:int(mean*w*h)]' info: 2>/dev/null)
    [ "${white%.*}" -gt 20000 ] 2>/dev/null
}
within 30 whites
xdotool mousemove 128 96
press Escape
ended "$gamepid" 20 || { kill -KILL "$gamepid"; fail "256 x 192: Escape did not end the game"; }
wait "$gamepid"
status=$?
echo "full screen on 256 x 192: ${white%.*} white pixels shown, status $status at Escape"
[ "$status" = 0 ] || fail "256 x 192: status $status: $(head -c 600 "$work/tiny.log")"
[ "${white%.*}" -gt 20000 ] || fail "256 x 192: the picture is not shown (${white:-no} white pixels)"
! grep -qE 'ERROR: AddressSanitizer|runtime error' "$work/tiny.log" || fail "256 x 192: $(grep -m 3 -E 'ERROR|runtime error' "$work/tiny.log")"
finish "window"
