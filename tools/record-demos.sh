#!/bin/sh
# Records the demos of tests/demos afresh: each a real game, played by a scripted player at
# the keys (xdotool) of the desktop build under Xvfb at its paced 60 Hz, from a best score
# low enough to be beaten: steering both ways, the music up and down, several rounds, a new
# best, Escape. Then writes what every build's replay tool must print for them.
#   tools/record-demos.sh [BUILD]    (build/release by default)
# Needs Xvfb, openbox and xdotool (tools/deps.sh test installs them).
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/lib.sh"
build=$(abs "${1:-$here/build/release}")
game="$build/dromlin" replay="$build/dromlin-replay"
[ -x "$game" ] && [ -x "$replay" ] || { echo "record-demos: no dromlin and dromlin-replay in $build" >&2; exit 2; }
needs Xvfb xdotool
with_work_dir
start_xvfb "$work" 1280x1024x24

# record NAME BEST PASSES: one game from a best score of BEST into tests/demos/NAME.demo,
# refused unless it shows every kind of play the demos are there to keep.
record() {
    home="$work/$1"
    mkdir "$home"
    ln -s "$here/Media" "$home/Media"
    printf '%s\n\n' "$2" >"$home/Dromlin.score"
    launch "$home" "$home.log" SDL_AUDIODRIVER=dummy "$game" --record "$home/game.demo"
    kill_at_exit "$gamepid"
    window=$(find_window dromlin) || { fail "$1: no window: $(head -c 300 "$home.log")"; return; }
    xdotool windowfocus --sync "$window"
    sleep 1
    scripted_player "$3"
    ended "$gamepid" 100 || { fail "$1: the game did not end at Escape"; return; }
    demo="$home/game.demo"
    echo "demo $demo" | run_replay "$home" "$replay" >"$home.out" 2>&1
    # A new round starts wherever the score falls from one frame to the next.
    rounds=$(awk '$3 == "score" { if (NR > 1 && $4 < last) n++; last = $4 } END { print n + 0 }' "$home.out")
    best=$(tail -n 1 "$demo" | cut -d' ' -f2)
    for event in d2 d6 d16 d17 d9; do
        grep -q "^f [0-9]*.* $event\( \|\$\)" "$demo" || fail "$1: no $event in the game"
    done
    [ "$rounds" -ge 2 ] || fail "$1: $rounds new rounds, not several"
    awk -v b="$best" -v s="$2" 'BEGIN { exit !(b > s) }' || fail "$1: no new best over $2 ($best)"
    tail -n 1 "$home.out" | grep -q '^demo reached ' || fail "$1: $(tail -n 1 "$home.out")"
    [ "$failures" = 0 ] || return
    cp "$demo" "$here/tests/demos/$1.demo"
    echo "$1: $(grep -c '^f ' "$demo") frames, $rounds new rounds, best $2 to $best, $(wc -c <"$demo") bytes"
}

record steering 0 2
record volume 150 3
[ "$failures" = 0 ] || finish record-demos
sh "$here/tests/trace_check.sh" "$replay" "$here/Media" --record demo-steering demo-volume
