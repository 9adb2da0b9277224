#!/bin/sh
# Away means paused, on a desktop: when the game's window loses the input focus to another
# window for three seconds, the score and the ball stay as they were, and once it has the
# focus back the game goes on at 60 points a second from there. With a library folder as
# fourth argument, the game loads the SDL found there (sdl12-compat).
#   away_test.sh DROMLIN RECORDER MEDIA_DIR [SDL_LIBRARY_DIR]
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") recorder=$(abs "$2") media=$(abs "$3") sdl=${4:-}
needs Xvfb xdotool xlogo
sdl_folder $# 4 "$sdl"
with_work_dir
start_xvfb "$work" 1920x1080x24
mkdir "$work/home"
ln -s "$media" "$work/home/Media"
launch "$work/home" "$work/game.log" SDL_AUDIODRIVER=dummy DROMLIN_PRESENT_LOG="$work/present.log" \
    LD_PRELOAD="$recorder" LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$game"
kill_at_exit "$gamepid"
window=$(find_window dromlin) || { fail "no window: $(head -c 300 "$work/game.log")"; finish away; }
xlogo -geometry 100x100+0+0 2>/dev/null &
kill_at_exit $!
other=$(find_window xlogo) || { fail "no other window"; finish away; }
xdotool windowfocus --sync "$window"
sleep 1.5
# score: the score on the last frame presented; frames: how many were.
score() { awk '$1 == "frame" && $3 != "-" { s = $3 } END { print s + 0 }' "$work/present.log"; }
frames() { grep -c '^frame' "$work/present.log"; }
xdotool windowfocus --sync "$other"
sleep 0.5
before=$(score) shown=$(frames)
sleep 3
after=$(score)
[ "$after" = "$before" ] || fail "away for 3 s, the score went from $before to $after"
[ $(($(frames) - shown)) -le 1 ] || fail "frames were presented while away: $(($(frames) - shown))"
xdotool windowfocus --sync "$window"
sleep 0.5
from=$(frames)
sleep 2
# The points gained over the frames since, as those frames' lengths give them: the game goes
# on at its pace (some 120 points in 2 s, fewer where a busy machine made frames long).
set -- $(score_growth "$work/present.log" "$from" 0 99999999999999999999)
gained=$1 due=$3
# The first frame back: the first with a score after the ones shown before the game stood
# still (the picture saying "paused" has none); one frame long, whatever the next ones are.
first=$(awk -v at="$shown" '$1 == "frame" { n++; if (n > at && $3 != "-") { print $3; exit } }' "$work/present.log")
echo "away: score $before before and $after after 3 s; the first frame back $first; then $gained points in 2 s, of $due that its frames give"
awk -v g="$gained" -v d="$due" 'BEGIN { exit !(d > 60 && g >= 0.85 * d && g <= 1.15 * d) }' ||
    fail "back, the score gained $gained in 2 s where its frames give $due"
[ -n "$first" ] && [ "$first" -le $((before + 2)) ] ||
    fail "the first frame back jumped from $before to $first"
finish "away"
