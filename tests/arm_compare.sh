#!/bin/sh
# The replay tool built for another machine (the console's ARM under qemu, WebAssembly under
# node), run by DROMLIN_EMULATOR, must print exactly what this machine's build prints for the
# same scripts, line for line, and leave the same best-score file.
#   arm_compare.sh NATIVE_REPLAY OTHER_REPLAY MEDIA_DIR
set -u
native=$1 arm=$2 media=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/native" "$work/arm"
ln -s "$media" "$work/native/Media"
ln -s "$media" "$work/arm/Media"
failures=0

# A long seeded game: steering patterns and frame factors of every kind, many rounds.
{
    echo "seed 2024"
    i=0
    for factor in 1 0.2 3 0 5 1.37 2.5 0.05 -1 inf 0.6 1.9; do
        for pattern in "" L R LR L S; do
            j=0
            while [ $j -lt 250 ]; do echo "frame $factor $pattern"; j=$((j + 1)); done
        done
    done
    echo "run 3000 1.1 R"
} >"$work/long.txt"
# Collisions at the edges of every rule, a frame each.
{
    for at in "25 95" "25 100" "25 112" "25 110" "55 105" "50 105" "0 105" "60 100" "55 95" \
        "-5 112" "25 105" "0 100" "56 92" "5 100"; do
        echo "reset"
        echo "bar 0 100 50 10"
        echo "bar 0 100 5 10"
        echo "ball $at 0.3 -0.7"
        echo "frame 1"
    done
    # States gone NaN, of either sign: one spelling on every machine.
    echo "reset"
    echo "ball -nan 120 0.5 0"
    echo "frame 1 L"
    echo "ball 160 nan 0 -0"
    echo "frame 1"
    echo "highscore -3"
    echo "reset"
    echo "readvolume"
} >"$work/edges.txt"

for script in long edges; do
    # Each in a directory of its own: a run leaves a best score for the next.
    rm -f "$work/native/Dromlin.score" "$work/arm/Dromlin.score"
    (cd "$work/native" && "$native" <"../$script.txt" >"../$script.native")
    (cd "$work/arm" && ${DROMLIN_EMULATOR:-} "$arm" <"../$script.txt" >"../$script.arm")
    lines=$(wc -l <"$work/$script.native")
    if [ "$lines" -gt 0 ] && cmp -s "$work/$script.native" "$work/$script.arm"; then
        echo "$script: $lines lines identical"
    else
        echo "FAIL: $script differs there:"
        diff "$work/$script.native" "$work/$script.arm" | head -n 6 | cut -c1-200
        failures=$((failures + 1))
    fi
    if ! cmp -s "$work/native/Dromlin.score" "$work/arm/Dromlin.score"; then
        echo "FAIL: $script leaves another Dromlin.score"
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ]
