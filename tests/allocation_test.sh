#!/bin/sh
# No frame allocates anything but the bars that a row spawns: under valgrind, N frames of
# update and drawing cost exactly one allocation per bar made (a bar is made at y = 240 and
# first moves in the next frame, so each shows once at 240 in the frame-by-frame states).
#   allocation_test.sh DROMLIN_REPLAY MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
replay=$1 media=$2
command -v valgrind >/dev/null || { echo "SKIP: valgrind is not installed"; exit 77; }
with_work_dir
ln -s "$media" "$work/Media"
cd "$work" || exit 1
frames=4000
allocs() { # SCRIPT
    printf "$1" | valgrind --tool=memcheck "$replay" 2>&1 >/dev/null |
        sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' | tr -d ,
}
rm -f Dromlin.score
# The same lines in both, so that reading the script costs the same.
one=$(allocs 'seed 5\nrun 1 1.4 L\nrun 1 1.4 L\n')
rm -f Dromlin.score
many=$(allocs "seed 5\nrun 1 1.4 L\nrun $((frames - 1)) 1.4 L\n")
rm -f Dromlin.score
made=$({ echo "seed 5"; i=0; while [ $i -lt $frames ]; do echo "frame 1.4 L"; i=$((i + 1)); done; } |
    "$replay" | tail -n +3 | awk '{ for (i = 1; i <= NF; i++) if ($i == "|" && $(i + 2) == 240) n++ } END { print n + 0 }')
echo "frames 3 to $frames: $((many - one)) allocations, $made bars made"
[ -n "$one" ] && [ -n "$many" ] && [ "$made" -gt 0 ] && [ $((many - one)) = "$made" ]
