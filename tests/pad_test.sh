#!/bin/sh
# A desktop player's gamepad: a stand-in pad that SDL 1.2's own Linux joystick driver reads (a
# FIFO of the kernel's js_event records, with the driver's ioctls answered as a real pad's:
# 16 buttons, two axes of stick and a hat). Its hat steers left, its stick right, a stick at
# rest within the dead zone not at all, a shoulder button raises the volume kept at exit,
# pressing any one of buttons 0 to 15 alone never ends the game, and Back and Start together
# do. Then a pad as the kernel gives the common ones, eight axes and no hat: its d-pad, axis 6,
# steers.
#   pad_test.sh DROMLIN JOYDEV_SHIM RECORDER MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") shim=$(abs "$2") recorder=$(abs "$3") media=$(abs "$4")
needs Xvfb xdotool
with_work_dir
start_xvfb "$work" 1920x1080x24
mkdir "$work/home"
ln -s "$media" "$work/home/Media"
mkfifo "$work/js"
exec 3<>"$work/js" # held open: the game's reads never see the pad go away
launch "$work/home" "$work/game.log" SDL_AUDIODRIVER=dummy SDL_JOYSTICK_DEVICE="$work/js" \
    SDL_LINUX_JOYSTICK="'dromlin test pad' 2 1 0" DROMLIN_FAKE_JOYDEV="$work/js" \
    DROMLIN_PRESENT_LOG="$work/present.log" DROMLIN_PRESENT_BALL=1 LD_PRELOAD="$shim $recorder" "$game"
kill_at_exit "$gamepid"
window=$(find_window dromlin) || { fail "no window: $(head -c 300 "$work/game.log")"; finish pad; }
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 1

# event TYPE NUMBER VALUE: one js_event (time 0, the value as 16 bits, the type, the number).
event() {
    v=$(($3 & 65535))
    printf "$(printf '\\000\\000\\000\\000\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8)) "$1" "$2")" >&3
}
button() { event 1 "$1" "$2"; } # NUMBER 1|0
axis() { event 2 "$1" "$2"; }   # NUMBER VALUE; axes 2 and 3 are the hat's
# held WHAT SIDE: over the three seconds that follow, the ball reaches that side, or for "not
# left", never comes near the left. Three, because the ball can be held up for a while against
# the side of a gap it fell into, until the rising row lifts it out (or a new round, which
# starts it in the middle, comes).
held() {
    from=$(grep -c '^frame' "$work/present.log")
    sleep 3
    at=$(awk -v from="$from" -v side="$2" '
        $1 == "frame" { n++ }
        $1 == "frame" && n > from && $4 != "-" {
            if (min == "" || $4 < min) min = $4
            if (max == "" || $4 > max) max = $4 }
        END { print (side == "right" ? max : min) }' "$work/present.log")
    case $2 in
    left) awk -v b="$at" 'BEGIN { exit !(b != "" && b < 0.2) }' ;;
    right) awk -v b="$at" 'BEGIN { exit !(b != "" && b > 0.8) }' ;;
    "not left") awk -v b="$at" 'BEGIN { exit !(b != "" && b > 0.3) }' ;;
    esac || fail "$1: the ball's farthest $2 at $at"
    echo "$1: the ball's farthest at $at"
}

axis 2 -32767
held "the hat left" left
axis 2 0
axis 0 32767
held "the stick right" right
# From the right wall, a stick leaning left within its dead zone leaves the ball where it is
# (or a new round puts it in the middle): it never reaches the left.
axis 0 -6000
held "the stick within its dead zone" "not left"
axis 0 0
button 5 1
sleep 0.5
button 5 0
for n in 0 1 2 3 4 6 7 8 9 10 11 12 13 14 15; do
    button "$n" 1
    sleep 0.15
    button "$n" 0
    sleep 0.05
done
kill -0 "$gamepid" 2>/dev/null || fail "a single button ended the game"
button 6 1
button 7 1
if ended "$gamepid" 50; then
    [ "$status" = 0 ] || fail "Back and Start: exit status $status"
else
    fail "Back and Start together did not end the game"
fi
volume=$(head -n 1 "$work/home/volume.setting" 2>/dev/null)
awk -v v="$volume" 'BEGIN { exit !(v > 30) }' || fail "the shoulder button left the volume at '$volume'"
echo "pad: buttons 0 to 15 alone kept it going; Back and Start ended it; volume $volume"

exec 3>&-
rm -f "$work/js" "$work/present.log"
mkfifo "$work/js"
exec 3<>"$work/js"
launch "$work/home" "$work/game.log" SDL_AUDIODRIVER=dummy SDL_JOYSTICK_DEVICE="$work/js" \
    DROMLIN_FAKE_AXES=8 DROMLIN_FAKE_JOYDEV="$work/js" \
    DROMLIN_PRESENT_LOG="$work/present.log" DROMLIN_PRESENT_BALL=1 LD_PRELOAD="$shim $recorder" "$game"
kill_at_exit "$gamepid"
window=$(find_window dromlin) || { fail "no window for the eight-axis pad"; finish pad; }
sleep 1
axis 6 -32767
held "the eight-axis pad's d-pad left" left
axis 6 32767
held "the eight-axis pad's d-pad right" right
axis 6 0
kill -TERM "$gamepid"
ended "$gamepid" 50 || fail "the game did not end on SIGTERM"
finish "pad"
