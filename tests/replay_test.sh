#!/bin/sh
# The replay tool: exact state lines, run equal to repeated frames, its file commands and
# its errors.
#   replay_test.sh DROMLIN_REPLAY MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
replay=$(abs "$1") media=$(abs "$2")
with_work_dir
cd "$work" || exit 1
ln -s "$media" Media

# The worked example of the first frame after a reset, to the last bit of each float.
got=$(printf 'frame 1\n' | run_replay . "$replay")
want='F 1 score 1 high 0 ball 160 120.229858 0 0.119805962 row 1.75065005 quit 0 bars 0'
[ "$got" = "$want" ] || fail "first frame: $got"

# A bar, a ball resting on it, SELECT, and comments and blank lines skipped.
got=$(printf '# a comment\n\nbar 0 100 50 10\nball 25 95 0 0\nframe 1 S\n' | run_replay . "$replay")
case $got in
"F 1 score 1 high 0 ball 25 "*" quit 1 bars 1 | 0 99.1246719 50 10") ;;
*) fail "bar and select: $got" ;;
esac

# run N is N frames: the same state as N frame commands, drawing aside.
steering_script 3000 >frames.txt
{
    echo "seed 7"
    i=0
    while [ $i -lt 60 ]; do
        case $((i % 4)) in 0) b= ;; 1) b=L ;; 2) b=R ;; 3) b=LR ;; esac
        echo "run 50 1.3 $b"
        i=$((i + 1))
    done
} >runs.txt
last_frame=$(run_replay . "$replay" <frames.txt | tail -n 1)
last_run=$(run_replay . "$replay" <runs.txt | tail -n 1)
[ -n "$last_frame" ] && [ "$last_frame" = "$last_run" ] || fail "run differs from frames:
$last_frame
$last_run"
again=$(run_replay . "$replay" <frames.txt | tail -n 1)
[ "$again" = "$last_frame" ] || fail "the same script gave another result"

# A state gone NaN prints "nan" whatever the sign bit and the C library: "-nan" never shows.
got=$(printf 'ball -nan nan 0 0\nframe 1\nframe 1\n' | run_replay . "$replay" | tail -n 1)
case $got in
*-nan*) fail "a NaN printed with a sign: $got" ;;
"F 2 score 2 high "*" ball nan nan nan nan row "*) ;;
*) fail "NaN state: $got" ;;
esac

# The best score from a file, and a negative one corrected by the start-up reset.
printf -- '-3\n\n' >Dromlin.score
got=$(printf 'frame 1\n' | run_replay . "$replay" | cut -d' ' -f1-6)
[ "$got" = "F 1 score 1 high 0" ] || fail "negative best score: $got"
[ "$(cat Dromlin.score)" = 0 ] || fail "score file not rewritten to 0"
got=$(printf 'highscore 0.5\nball 160 -20 0 0\nframe 1\n' | run_replay . "$replay" | cut -d' ' -f1-11)
[ "$got" = "F 1 score 0 high 1 ball 160 120 0 0" ] || fail "game over: $got"
[ "$(cat Dromlin.score)" = 1 ] || fail "best score of 1 not saved"

# The lines depend on the script alone: with a higher best in the file, a script that lowers
# the best and then beats it prints the beaten best, and the file keeps its higher one.
printf '5\n\n' >Dromlin.score
got=$(printf 'highscore 0\nball 160 -20 0 0\nframe 1\nframe 1\nball 160 -20 0 0\nframe 1\n' |
    run_replay . "$replay" | cut -d' ' -f1-6 | tr '\n' ';')
[ "$got" = "F 1 score 0 high 1;F 2 score 1 high 1;F 3 score 0 high 2;" ] ||
    fail "a best beaten below the file's: $got"
[ "$(cat Dromlin.score)" = 5 ] || fail "the file's higher best was lowered: $(cat Dromlin.score)"

# The volume reader.
got=$(printf 'readvolume\n' | run_replay . "$replay")
[ "$got" = "V 30" ] || fail "default volume: $got"
printf '42.5\n\n' >volume.setting
got=$(printf 'readvolume\n' | run_replay . "$replay")
[ "$got" = "V 42.5" ] || fail "stored volume: $got"

# draw writes a 320 x 240 picture, with the text from the font in Media; without the font the
# same frame differs only in the text lines, rows 5 to 44.
printf 'bar 0 200 100 10\ndraw frame.bmp\n' | run_replay . "$replay"
[ "$(od -An -j18 -N8 -tu4 frame.bmp | tr -s ' ')" = " 320 240" ] || fail "draw: not a 320x240 BMP"
mkdir nofont
(cd nofont && printf 'bar 0 200 100 10\ndraw ../bare.bmp\n' | run_replay . "$replay")
rows=$(cmp -l frame.bmp bare.bmp | awk '{ o = $1 - 1 - 54; if (o >= 0) print 239 - int(o / 960) }' | sort -nu)
[ -n "$rows" ] || fail "draw: no text in the picture"
[ "$(echo "$rows" | head -n 1)" -ge 5 ] && [ "$(echo "$rows" | tail -n 1)" -le 44 ] ||
    fail "draw: the font changed rows other than the text lines"

# Unknown commands, malformed or out-of-range numbers and NUL bytes name their line and exit
# with 2, the same on 32- and 64-bit builds (strtoul would take the sign, and wrap or saturate
# by the size of a long).
for bad in 'frame 1\nbogus 3' 'frame 1\nframe x1' 'frame 1\nrun 0 1' 'frame 1\nseed -' \
    'frame 1\nball 1 2 3' 'frame 1\nrun -1 1' 'frame 1\nrun 18446744073709551616 1' \
    'frame 1\nrun 4294967296 1' 'frame 1\nrun -18446744073709551615 1' 'frame 1\nseed 4294967296' \
    'frame 1\nseed +7' 'frame 1\nframe 1\0x'; do
    printf "$bad\n" | run_replay . "$replay" >/dev/null 2>err.txt
    status=$?
    [ "$status" = 2 ] || fail "'$bad': exit status $status"
    grep -q 'line 2' err.txt || fail "'$bad': the message does not name line 2: $(cat err.txt)"
done

# SIGINT and SIGTERM end it, also once it has opened the screen that SDL's handlers come with.
# (Started as a terminal starts it, with both signals' default action: a background job of a
# shell has SIGINT ignored, and a busy machine's emulator may not have reached the tool's
# handlers when the signal comes. Should it go on, timeout kills it: timeout's status is then
# 137, not 124.)
for signal in INT TERM; do
    printf 'run 100000000 1\n' | timeout -k 20 -s "$signal" 1 env --default-signal=INT,TERM \
        ${DROMLIN_EMULATOR:-} "$replay" >/dev/null &
    pid=$!
    ended "$pid" 600 || { kill -KILL "$pid"; fail "timeout did not end"; }
    [ "$status" = 124 ] || fail "SIG$signal did not end the replay tool (status $status)"
done
printf 'seed 4294967295\nframe 1\n' | run_replay . "$replay" >/dev/null || fail "the largest seed"

finish "replay"
