#!/bin/sh
# Instructions of one frame (update and draw), the figure that does not depend on the
# machine's load: callgrind counts a run of 1 frame and one of 5001 frames on a fixed seed,
# and the difference is divided by 5000.
#   tools/instructions.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
replay=$(cd "${1:-$here/build/release}" && pwd)/dromlin-replay # the runs happen in a folder of their own
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$here/Media" "$work/Media"
count() { # FRAMES
    printf 'seed 1\nrun %s 1\n' "$1" >"$work/script"
    (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/out" "$replay" \
        <"$work/script" >/dev/null 2>&1)
    sed -n 's/^summary: //p' "$work/out"
}
one=$(count 1)
many=$(count 5001)
echo "instructions per frame: $(((many - one) / 5000))"
