#!/bin/sh
# A desktop player's gamepads: stand-in pads that SDL 1.2's own Linux joystick driver reads (a
# FIFO of the kernel's js_event records, with the driver's ioctls answered as a real pad's).
#   - An Xbox-style pad of 11 buttons, two axes of stick and a hat: its hat steers left, its
#     stick right, a stick at rest within the dead zone not at all, a shoulder button raises
#     the volume kept at exit, a press of any one button never ends the game, and Back and
#     Start together do.
#   - A PlayStation-style pad of 13 buttons: no single press ends the game, holding its Start
#     (Options, 9) for a second does.
#   - A pad of 4 buttons and a hat: the hat's up raises the volume, no single press ends the
#     game, holding its last button does.
#   - A pad as the kernel gives the common ones, eight axes and no hat: its d-pad, axis 6,
#     steers.
#   pad_test.sh DROMLIN JOYDEV_SHIM RECORDER MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") shim=$(abs "$2") recorder=$(abs "$3") media=$(abs "$4")
needs Xvfb xdotool
with_work_dir
start_xvfb "$work" 1920x1080x24

# pad NAME BUTTONS AXES [HATS]: a game with a stand-in pad of that shape, in $work/NAME;
# HATS (0 or 1, 1 by default) is told to SDL, which then takes the last two axes for the
# hat; with 0, SDL counts the axes from the driver. Sets gamepid; the pad's events go to fd 3.
pad() {
    exec 3>&-
    home=$work/$1
    mkdir "$home"
    ln -s "$media" "$home/Media"
    mkfifo "$home/js"
    exec 3<>"$home/js" # held open: the game's reads never see the pad go away
    layout=""
    [ "${4:-1}" = 1 ] && layout="'dromlin test pad' $(($3 - 2)) 1 0"
    launch "$home" "$home/game.log" SDL_AUDIODRIVER=dummy SDL_JOYSTICK_DEVICE="$home/js" \
        ${layout:+SDL_LINUX_JOYSTICK="$layout"} DROMLIN_FAKE_JOYDEV="$home/js" \
        DROMLIN_FAKE_BUTTONS="$2" DROMLIN_FAKE_AXES="$3" \
        DROMLIN_PRESENT_LOG="$home/present.log" DROMLIN_PRESENT_BALL=1 LD_PRELOAD="$shim $recorder" "$game"
    kill_at_exit "$gamepid"
    window=$(find_window dromlin) || { fail "$1: no window: $(head -c 300 "$home/game.log")"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    sleep 1
}

# event TYPE NUMBER VALUE: one js_event (time 0, the value as 16 bits, the type, the number).
event() {
    v=$(($3 & 65535))
    printf "$(printf '\\000\\000\\000\\000\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8)) "$1" "$2")" >&3
}
button() { event 1 "$1" "$2"; } # NUMBER 1|0
axis() { event 2 "$1" "$2"; }   # NUMBER VALUE
# held WHAT SIDE: over the three seconds that follow, the ball reaches that side, or for "not
# left", never comes near the left. Three, because the ball can be held up for a while against
# the side of a gap it fell into, until the rising row lifts it out (or a new round, which
# starts it in the middle, comes).
held() {
    from=$(grep -c '^frame' "$home/present.log")
    sleep 3
    at=$(awk -v from="$from" -v side="$2" '
        $1 == "frame" { n++ }
        $1 == "frame" && n > from && $4 != "-" {
            if (min == "" || $4 < min) min = $4
            if (max == "" || $4 > max) max = $4 }
        END { print (side == "right" ? max : min) }' "$home/present.log")
    case $2 in
    left) awk -v b="$at" 'BEGIN { exit !(b != "" && b < 0.2) }' ;;
    right) awk -v b="$at" 'BEGIN { exit !(b != "" && b > 0.8) }' ;;
    "not left") awk -v b="$at" 'BEGIN { exit !(b != "" && b > 0.3) }' ;;
    esac || fail "$1: the ball's farthest $2 at $at"
    echo "$1: the ball's farthest at $at"
}
# taps NAME COUNT: a short press of each of the pad's buttons in turn ends nothing.
taps() {
    n=0
    while [ "$n" -lt "$2" ]; do
        button "$n" 1
        sleep 0.15
        button "$n" 0
        sleep 0.05
        n=$((n + 1))
    done
    kill -0 "$gamepid" 2>/dev/null || fail "$1: a single press of a button ended the game"
}
# ends NAME HOW: the game has ended with status 0 within five seconds.
ends() {
    if ended "$gamepid" 50; then
        [ "$status" = 0 ] || fail "$1: $2: exit status $status"
        echo "$1: $2 ended the game"
    else
        fail "$1: $2 did not end the game"
        kill -TERM "$gamepid"
        wait "$gamepid"
    fi
}
volume_of() { head -n 1 "$work/$1/volume.setting" 2>/dev/null; }

# Xbox-style: axes 2 and 3 are the hat's.
if pad xbox 11 4; then
    axis 2 -32767
    held "xbox: the hat left" left
    axis 2 0
    axis 0 32767
    held "xbox: the stick right" right
    # From the right wall, a stick leaning left within its dead zone leaves the ball where it
    # is (or a new round puts it in the middle): it never reaches the left.
    axis 0 -6000
    held "xbox: the stick within its dead zone" "not left"
    axis 0 0
    button 5 1
    sleep 0.5
    button 5 0
    taps xbox 11
    button 6 1
    button 7 1
    ends xbox "Back and Start together"
    awk -v v="$(volume_of xbox)" 'BEGIN { exit !(v > 30) }' ||
        fail "xbox: the shoulder button left the volume at '$(volume_of xbox)'"
fi

if pad playstation 13 4; then
    taps playstation 13
    button 9 1
    sleep 0.5
    kill -0 "$gamepid" 2>/dev/null || fail "playstation: Start held half a second ended the game"
    ends playstation "Start (Options, 9) held"
fi

# A hat's up is axis 3 going negative.
if pad small 4 4; then
    axis 3 -32767
    sleep 0.5
    axis 3 0
    taps small 4
    button 3 1
    ends small "the last button held"
    awk -v v="$(volume_of small)" 'BEGIN { exit !(v > 30) }' ||
        fail "small: the hat's up left the volume at '$(volume_of small)'"
fi

if pad eight-axes 11 8 0; then
    axis 6 -32767
    held "eight axes: the d-pad (axis 6) left" left
    axis 6 32767
    held "eight axes: the d-pad (axis 6) right" right
    axis 6 0
    kill -TERM "$gamepid"
    ends "eight axes" "SIGTERM"
fi
exec 3>&-
finish "pad"
