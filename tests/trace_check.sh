#!/bin/sh
# The replay tool of any build (run by DROMLIN_EMULATOR: qemu for ARM, node for WebAssembly)
# plays the committed scripts of tests/traces exactly as recorded in their .expected files:
# the SHA-256 of the whole output, every line of a short one and every 250th of a long one
# (so that a failure shows where the runs part), the best score left behind and the pictures drawn. With --record, writes the
# .expected files instead, from the build given.
#   trace_check.sh REPLAY MEDIA_DIR [--record] [SCRIPT...]
set -u
. "$(dirname "$0")/lib.sh"
replay=$(abs "$1") media=$(abs "$2")
shift 2
record=no
[ "${1:-}" = --record ] && { record=yes; shift; }
traces=$(cd "$(dirname "$0")/traces" && pwd)
names=${*:-$(cd "$traces" && ls *.txt | sed 's/\.txt$//')}
with_work_dir

# summary NAME: what a run of the script leaves, in the form of its .expected file.
summary() {
    run="$work/$1"
    mkdir "$run"
    ln -s "$media" "$run/Media"
    ln -s "$traces/../demos" "$run/demos"
    run_replay "$run" "$replay" <"$traces/$1.txt" >"$run.out" 2>"$run.err" ||
        echo "status $? $(head -c 200 "$run.err")"
    echo "lines $(wc -l <"$run.out")"
    echo "sha256 $(sha256sum <"$run.out" | cut -d' ' -f1)"
    echo "score $(head -n 1 "$run/Dromlin.score" 2>/dev/null || echo none)"
    for picture in "$run"/*.bmp; do
        [ -f "$picture" ] && echo "picture $(basename "$picture") $(sha256sum <"$picture" | cut -d' ' -f1)"
    done
    # Short traces whole; long ones every 250th line and the last.
    awk -v all="$(($(wc -l <"$run.out") <= 100))" '
        all || NR % 250 == 0 { print NR ": " $0; last = NR }
        END { if (NR != last) print NR ": " $0 }' "$run.out"
}

for name in $names; do
    [ -f "$traces/$name.txt" ] || { fail "no trace $name"; continue; }
    summary "$name" >"$work/$name.summary"
    if [ "$record" = yes ]; then
        cp "$work/$name.summary" "$traces/$name.expected"
        echo "$name: recorded"
    elif cmp -s "$work/$name.summary" "$traces/$name.expected"; then
        echo "$name: as recorded ($(sed -n 's/^lines //p' "$work/$name.summary") lines)"
    else
        fail "$name plays otherwise than recorded; first difference:"
        diff "$traces/$name.expected" "$work/$name.summary" | grep '^[<>]' | head -n 4 | cut -c1-240
    fi
done
finish "traces"
