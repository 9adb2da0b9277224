#!/bin/sh
# A desktop player's gamepads, as the kernel presents them to classic SDL 1.2: stand-ins that
# SDL's own Linux joystick driver reads (a FIFO of the kernel's js_event records), whose
# device answers with the pad's name and its axis and button maps, the kernel's codes of each,
# as the real driver does. For each pad: its d-pad and its left stick steer, a stick at rest
# within the dead zone does not, its louder shoulder raises the volume kept at exit, no single
# press of any button, no held shoulder and no diagonal ends the game, and its Start held for a
# second ends it, as Back and Start together do (a pad whose codes name no Start, its last
# button held).
#   pad_test.sh DROMLIN JOYDEV_SHIM RECORDER MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") shim=$(abs "$2") recorder=$(abs "$3") media=$(abs "$4")
needs Xvfb xdotool
with_work_dir

# pad RUN NAME AXES BUTTONS: a game with a stand-in pad of that name and those codes, in
# $work/RUN. Sets gamepid; the pad's events go to fd 3.
pad() {
    exec 3>&-
    home=$work/$1
    mkdir "$home"
    ln -s "$media" "$home/Media"
    mkfifo "$home/js"
    exec 3<>"$home/js" # held open: the game's reads never see the pad go away
    launch "$home" "$home/game.log" SDL_AUDIODRIVER=dummy SDL_JOYSTICK_DEVICE="$home/js" \
        DROMLIN_FAKE_JOYDEV="$home/js" DROMLIN_FAKE_NAME="$2" DROMLIN_FAKE_AXIS_CODES="$3" \
        DROMLIN_FAKE_BUTTON_CODES="$4" DROMLIN_PRESENT_LOG="$home/present.log" DROMLIN_PRESENT_BALL=1 \
        LD_PRELOAD="$shim $recorder" "$game"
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
# alive NAME WHAT: the game has not ended.
alive() { kill -0 "$gamepid" 2>/dev/null || fail "$1: $2 ended the game"; }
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

# The pads, as their kernel drivers give them (xpad; hid-sony; the 8BitDo SN30 Pro in its
# X-input, D-input and Switch modes, the last as hid-nintendo's Pro Controller; a cheap USB
# SNES pad and an arcade stick, both generic HID joysticks whose codes name no button): name,
# axis codes, button codes, then the pad's own numbers of the d-pad's x axis, its louder
# shoulder, its Start and its Back ("-" where there is none).
XBOX_AXES="0 1 2 3 4 5 16 17"
XPAD="0x130 0x131 0x133 0x134 0x136 0x137 0x13a 0x13b 0x13c 0x13d 0x13e"
DS4="0x130 0x131 0x133 0x134 0x136 0x137 0x138 0x139 0x13a 0x13b 0x13c 0x13d 0x13e"
DINPUT="0x130 0x131 0x132 0x133 0x134 0x135 0x136 0x137 0x138 0x139 0x13a 0x13b 0x13c 0x13d 0x13e"
PRO="0x130 0x131 0x133 0x134 0x135 0x136 0x137 0x138 0x139 0x13a 0x13b 0x13c 0x13d 0x13e"
SNES="0x120 0x121 0x122 0x123 0x124 0x125 0x126 0x127 0x128 0x129"
STICK="0x120 0x121 0x122 0x123 0x124 0x125 0x126 0x127"
pads="xbox|Microsoft X-Box 360 pad|$XBOX_AXES|$XPAD|6 5 7 6
ds4|Sony Interactive Entertainment Wireless Controller|$XBOX_AXES|$DS4|6 5 9 8
sn30-xinput|8BitDo SN30 Pro|$XBOX_AXES|$XPAD|6 5 7 6
sn30-dinput|8BitDo SN30 Pro|0 1 2 5 16 17|$DINPUT|4 7 11 10
sn30-switch|Nintendo Switch Pro Controller|0 1 3 4 16 17|$PRO|4 6 10 9
snes|USB Gamepad|0 1|$SNES|0 5 9 -
arcade|Arcade Stick|0 1|$STICK|0 5 7 -"

# try_pad RUN NAME AXES BUTTONS NUMBERS: every check of one pad, on a display of its own.
try_pad() {
    run=$1 name=$2 axes=$3 buttons=$4
    set -- $5
    dpadx=$1 louder=$2 start=$3 back=$4
    count=$(echo "$buttons" | wc -w)
    mkdir "$work/$run.x"
    start_xvfb "$work/$run.x" 1280x1024x24
    pad "$run" "$name" "$axes" "$buttons" || return
    axis "$dpadx" -32767
    held "$run: the d-pad left" left
    axis "$dpadx" 0
    axis 0 32767
    held "$run: the stick right" right
    # From the right wall, a stick leaning left within its dead zone leaves the ball where it
    # is (or a new round puts it in the middle): it never reaches the left.
    axis 0 -6000
    held "$run: the stick within its dead zone" "not left"
    axis 0 0
    button "$louder" 1
    sleep 1.5
    button "$louder" 0
    alive "$run" "a shoulder held"
    if [ "$dpadx" != 0 ]; then
        axis "$dpadx" -32767
        axis $((dpadx + 1)) -32767
        sleep 1.5
        axis "$dpadx" 0
        axis $((dpadx + 1)) 0
        alive "$run" "a diagonal held"
    fi
    taps "$run" "$count"
    button "$start" 1
    sleep 0.5
    alive "$run" "Start held half a second"
    ends "$run" "Start held"
    awk -v v="$(volume_of "$run")" 'BEGIN { exit !(v > 30) }' ||
        fail "$run: the louder shoulder left the volume at '$(volume_of "$run")'"
    if [ "$back" != - ] && pad "$run-back" "$name" "$axes" "$buttons"; then
        button "$back" 1
        button "$start" 1
        ends "$run" "Back and Start together"
    fi
    exec 3>&-
}

# The pads side by side, each on its own display (a pad's game needs the focus of its own);
# each one's lines, and its failures, once all are done.
pids=""
while IFS='|' read -r run name axes buttons numbers; do
    (
        failures=0
        try_pad "$run" "$name" "$axes" "$buttons" "$numbers"
        for p in $exit_pids; do running "$p" && kill "$p" 2>/dev/null; done
        exit "$failures"
    ) >"$work/$run.out" 2>&1 &
    pids="$pids $!"
done <<EOF
$pads
EOF
for pid in $pids; do
    wait "$pid"
done
for out in "$work"/*.out; do
    cat "$out"
    failures=$((failures + $(grep -c '^FAIL' "$out")))
done
finish "pad"
