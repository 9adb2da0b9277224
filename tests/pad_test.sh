#!/bin/sh
# A desktop player's gamepads, as the system presents them to the game, through stand-ins that
# answer as the real devices do. On the classic SDL 1.2: the kernel's joystick device, which
# SDL's own Linux joystick driver reads (a FIFO of the kernel's js_event records), answering
# with the pad's name and its axis and button maps, the kernel's codes of each. With a library
# folder as last argument, on the sdl12-compat found there: the pad as SDL 2 presents it (an
# SDL 2 virtual joystick fed from the same FIFO): read by HIDAPI, in the game-controller order;
# read from the kernel, in its codes' order, with the mapping SDL 2's own list has for it; or
# a pad SDL 2 knows nothing of. For each pad: its d-pad and its left stick steer, a stick at
# rest within the dead zone does not, its louder shoulder raises the volume kept at exit, no
# single press of any button, no held shoulder and no diagonal ends the game, and its Start
# held for a second ends it, as Back and Start together do (a pad whose Start cannot be told,
# its last button held).
#   pad_test.sh DROMLIN JOYDEV_SHIM SDL2_PAD_SHIM RECORDER MEDIA_DIR [SDL_LIBRARY_DIR]
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") shim=$(abs "$2") sdl2shim=$(abs "$3") recorder=$(abs "$4") media=$(abs "$5")
sdl=${6:-}
needs Xvfb xdotool
sdl_folder $# 6 "$sdl"
with_work_dir

# pad RUN NAME DEVICE MAPPING: a game with a stand-in pad of that name in $work/RUN: on the
# classic SDL, DEVICE and MAPPING are its axis codes and its button codes; on sdl12-compat,
# what SDL 2 presents (the shim's KIND AXES BUTTONS HATS VENDOR PRODUCT) and its mapping in
# SDL 2's list ("-": none). A RUN named with -gc asks sdl12-compat for game controllers. Sets
# gamepid; the pad's events go to fd 3.
pad() {
    exec 3>&-
    home=$work/$1
    mkdir "$home"
    ln -s "$media" "$home/Media"
    mkfifo "$home/js"
    exec 3<>"$home/js" # held open: the game's reads never see the pad go away
    if [ -z "$sdl" ]; then
        set -- "$@" SDL_JOYSTICK_DEVICE="$home/js" DROMLIN_FAKE_AXIS_CODES="$3" \
            DROMLIN_FAKE_BUTTON_CODES="$4" LD_PRELOAD="$shim $recorder"
    else
        set -- "$@" DROMLIN_FAKE_SDL2="$3" LD_PRELOAD="$sdl2shim $recorder" \
            LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
        [ "$4" = - ] || set -- "$@" DROMLIN_FAKE_MAPPING="$4"
        case $1 in *-gc*) set -- "$@" SDL12COMPAT_USE_GAME_CONTROLLERS=1 ;; esac
    fi
    padrun=$1 name=$2
    shift 4
    launch "$home" "$home/game.log" SDL_AUDIODRIVER=dummy DROMLIN_FAKE_JOYDEV="$home/js" \
        DROMLIN_FAKE_NAME="$name" DROMLIN_PRESENT_LOG="$home/present.log" DROMLIN_PRESENT_BALL=1 \
        "$@" "$game"
    kill_at_exit "$gamepid"
    window=$(find_window dromlin) || { fail "$padrun: no window: $(head -c 300 "$home/game.log")"; return 1; }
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
hat() { event 16 "$1" "$2"; }   # NUMBER SDL_HAT_ value (the SDL 2 stand-in's own record)
# dpad HOW LEFT|UPLEFT|CENTRE: the d-pad as the pad has it: "aN", axes N and N+1; "hN", hat
# N; "bL.R.U", the buttons of left, right and up.
dpad() {
    case $1 in
    a*)
        x=${1#a}
        case $2 in
        LEFT) axis "$x" -32767 ;;
        UPLEFT) axis "$x" -32767 && axis $((x + 1)) -32767 ;;
        *) axis "$x" 0 && axis $((x + 1)) 0 ;;
        esac
        ;;
    h*)
        case $2 in LEFT) hat "${1#h}" 8 ;; UPLEFT) hat "${1#h}" 9 ;; *) hat "${1#h}" 0 ;; esac
        ;;
    b*)
        l=${1#b} && l=${l%%.*} u=${1##*.}
        case $2 in
        LEFT) button "$l" 1 ;;
        UPLEFT) button "$l" 1 && button "$u" 1 ;;
        *) button "$l" 0 && button "$u" 0 ;;
        esac
        ;;
    esac
}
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
# axis codes, button codes, then the pad's d-pad (see dpad) and its own numbers of its louder
# shoulder, its Start and its Back ("-" where there is none).
XBOX_AXES="0 1 2 3 4 5 16 17"
XPAD="0x130 0x131 0x133 0x134 0x136 0x137 0x13a 0x13b 0x13c 0x13d 0x13e"
DS4="0x130 0x131 0x133 0x134 0x136 0x137 0x138 0x139 0x13a 0x13b 0x13c 0x13d 0x13e"
DINPUT="0x130 0x131 0x132 0x133 0x134 0x135 0x136 0x137 0x138 0x139 0x13a 0x13b 0x13c 0x13d 0x13e"
PRO="0x130 0x131 0x133 0x134 0x135 0x136 0x137 0x138 0x139 0x13a 0x13b 0x13c 0x13d 0x13e"
SNES="0x120 0x121 0x122 0x123 0x124 0x125 0x126 0x127 0x128 0x129"
STICK="0x120 0x121 0x122 0x123 0x124 0x125 0x126 0x127"
kernel_pads="xbox|Microsoft X-Box 360 pad|$XBOX_AXES|$XPAD|a6 5 7 6
ds4|Sony Interactive Entertainment Wireless Controller|$XBOX_AXES|$DS4|a6 5 9 8
sn30-xinput|8BitDo SN30 Pro|$XBOX_AXES|$XPAD|a6 5 7 6
sn30-dinput|8BitDo SN30 Pro|0 1 2 5 16 17|$DINPUT|a4 7 11 10
sn30-switch|Nintendo Switch Pro Controller|0 1 3 4 16 17|$PRO|a4 6 10 9
snes|USB Gamepad|0 1|$SNES|a0 5 9 -
arcade|Arcade Stick|0 1|$STICK|a0 5 7 -"
# The pads as SDL 2 presents them: read by HIDAPI (a DualShock 4, a Switch Pro Controller, the
# SN30 Pro in Switch mode being one), in the game-controller order with the d-pad as buttons;
# read from the kernel's event device with the mapping of SDL 2's own list (xpad's Xbox 360 pad,
# its d-pad a hat; a SNES pad whose d-pad is its only axes), the Xbox pad again with
# sdl12-compat asked for game controllers; and an arcade stick SDL 2 knows nothing of. Name,
# what SDL 2 presents and the mapping, then as above.
X360_MAPPING="a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:b2,y:b3,"
SNES_MAPPING="a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,lefttrigger:b6,rightshoulder:b5,righttrigger:b7,start:b9,x:b0,y:b3,"
sdl2_pads="ds4-hidapi|PS4 Controller|controller 6 16 0 054c 09cc|-|b13.14.11 10 6 4
pro-hidapi|Nintendo Switch Pro Controller|controller 6 16 0 057e 2009|-|b13.14.11 10 6 4
xbox|Microsoft X-Box 360 pad|joystick 6 11 1 045e 028e|$X360_MAPPING|h0 5 7 6
xbox-gc|Microsoft X-Box 360 pad|joystick 6 11 1 045e 028e|$X360_MAPPING|h0 5 7 6
snes|USB Gamepad|joystick 2 10 0 0079 0011|$SNES_MAPPING|a0 5 9 8
arcade|Arcade Stick|joystick 2 8 0 0000 0000|-|a0 5 7 -"

# try_pad RUN NAME DEVICE MAPPING NUMBERS: every check of one pad, on a display of its own.
try_pad() {
    run=$1 name=$2 device=$3 mapping=$4
    set -- $5
    way=$1 louder=$2 start=$3 back=$4
    if [ -z "$sdl" ]; then count=$(echo "$mapping" | wc -w); else count=$(echo "$device" | cut -d' ' -f3); fi
    mkdir "$work/$run.x"
    start_xvfb "$work/$run.x" 1280x1024x24
    pad "$run" "$name" "$device" "$mapping" || return
    dpad "$way" LEFT
    held "$run: the d-pad left" left
    dpad "$way" CENTRE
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
    if [ "$way" != a0 ]; then
        dpad "$way" UPLEFT
        sleep 1.5
        dpad "$way" CENTRE
        alive "$run" "a diagonal held"
    fi
    taps "$run" "$count"
    button "$start" 1
    sleep 0.5
    alive "$run" "Start held half a second"
    ends "$run" "Start held"
    awk -v v="$(volume_of "$run")" 'BEGIN { exit !(v > 30) }' ||
        fail "$run: the louder shoulder left the volume at '$(volume_of "$run")'"
    if [ "$back" != - ] && pad "$run-back" "$name" "$device" "$mapping"; then
        button "$back" 1
        button "$start" 1
        ends "$run" "Back and Start together"
    fi
    exec 3>&-
}

# The pads side by side, each on its own display (a pad's game needs the focus of its own);
# each one's lines, and its failures, once all are done.
pids=""
if [ -z "$sdl" ]; then pads=$kernel_pads; else pads=$sdl2_pads; fi
while IFS='|' read -r run name device mapping numbers; do
    (
        failures=0
        try_pad "$run" "$name" "$device" "$mapping" "$numbers"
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
