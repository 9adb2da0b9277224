#!/bin/sh
# Two real games of one player in one folder: game A reads the folder's files while there is
# no best yet; then game B starts with a best of 100000 in the file. A's first round ends
# with a best far lower, which A saves: the file keeps the higher, and both games end
# normally, the volume saved.
#   two_games_test.sh DROMLIN RECORDER MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") recorder=$(abs "$2") media=$(abs "$3")
with_work_dir
ln -s "$media" "$work/Media"
start() { # NAME: a game in $work, its frames logged into $work/NAME.log; sets gamepid
    launch "$work" "$work/$1.out" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        DROMLIN_PRESENT_LOG="$work/$1.log" LD_PRELOAD="$recorder" "$game"
    kill_at_exit "$gamepid"
}
# round_ended LOG: the score drawn has fallen once, a new round begun.
round_ended() {
    awk '$1 == "frame" && $3 ~ /^[0-9]+$/ { if ($3 < last) found = 1; last = $3 }
         END { exit !found }' "$1" 2>/dev/null
}

start a
a=$gamepid
ready "$a" || fail "game A did not start"
round_ended "$work/a.log" && fail "game A's first round ended before game B started"
printf '100000\n\n' >"$work/Dromlin.score"
start b
b=$gamepid
ready "$b" || fail "game B did not start"
wait_for 600 round_ended "$work/a.log" || fail "game A's first round never ended"
sleep 0.2
kill -TERM "$a" "$b"
ends_normally "$a" "game A, on SIGTERM,"
ends_normally "$b" "game B, on SIGTERM,"
best=$(awk '$1 == "frame" && $3 ~ /^[0-9]+$/ { if ($3 > most) most = $3 } END { print most + 0 }' "$work/a.log")
echo "game A's best round: $best; the file: $(head -n 1 "$work/Dromlin.score")"
[ "$best" -gt 0 ] && [ "$best" -lt 100000 ] || fail "game A's rounds scored $best"
[ "$(cat "$work/Dromlin.score")" = 100000 ] || fail "the best was lowered to $(head -n 1 "$work/Dromlin.score")"
[ "$(cat "$work/volume.setting")" = 30 ] || fail "volume.setting holds '$(cat "$work/volume.setting")'"
finish "two games"
