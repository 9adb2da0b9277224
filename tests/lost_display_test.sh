#!/bin/sh
# The volume set with the keys survives the ways a desktop game loses its terminal or its
# display: a hang-up (the terminal closed) ends it like SIGTERM, with status 0 and the new
# volume saved; the X server going away under it still leaves the new volume in the file.
# With a library folder as third argument, the game loads the SDL found there (sdl12-compat).
#   lost_display_test.sh DROMLIN MEDIA_DIR [SDL_LIBRARY_DIR]
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") media=$(abs "$2") sdl=${3:-}
needs Xvfb xdotool
sdl_folder $# 3 "$sdl"
with_work_dir

# quieter NAME: the game in a new X server, from $work/NAME, with the volume lowered by
# holding Page Down; leaves gamepid and xvfb set.
quieter() {
    mkdir -p "$work/$1"
    ln -s "$media" "$work/$1/Media"
    start_xvfb "$work/$1" 1280x1024x24
    launch "$work/$1" "$work/$1/game.log" SDL_AUDIODRIVER=dummy \
        LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$game"
    kill_at_exit "$gamepid"
    ready "$gamepid" || fail "$1: the game did not start"
    window=$(find_window dromlin) || { fail "$1: no window: $(head -c 300 "$work/$1/game.log")"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    sleep 0.5
    xdotool keydown Next
    sleep 0.5
    xdotool keyup Next
    sleep 0.2
}
# lowered NAME: the volume file of the run holds less than the 30 it started with.
lowered() {
    saved=$(head -n 1 "$work/$1/volume.setting" 2>/dev/null)
    [ -n "$saved" ] && awk -v v="$saved" 'BEGIN { exit !(v < 30) }' ||
        fail "$1: volume.setting holds '$saved', not the lowered volume"
    echo "$1: volume $saved saved"
}

if quieter hangup; then
    kill -HUP "$gamepid"
    if ended "$gamepid" 50; then
        [ "$status" = 0 ] || fail "hangup: exit status $status"
    else
        fail "SIGHUP did not end the game"
    fi
    lowered hangup
fi

if quieter display; then
    kill -TERM "$xvfb"
    ended "$gamepid" 100 || fail "display: the game did not end when the X server went away"
    echo "display: the game ended with status $status when the X server went away"
    lowered display
fi
finish "lost display"
