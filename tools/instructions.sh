#!/bin/sh
# Instructions of one frame (update and draw), the figure that does not depend on the
# machine's load: a run of 1 frame and one of 5001 frames on a fixed seed are counted, and
# the difference is divided by 5000.
#   tools/instructions.sh [BUILD_DIR]     this machine's build, counted by callgrind
#   tools/instructions.sh --gp2x OUT      the console's static build (tools/gp2x-build.sh OUT),
#                                         counted by qemu-arm as an ARMv4T, one instruction a
#                                         block and every block logged (501 frames, not 5001)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
frames=5001
if [ "${1:-}" = --gp2x ]; then
    frames=501
    replay=$(cd "${2:?tools/instructions.sh --gp2x OUT}" && pwd)/dromlin-replay
else
    replay=$(cd "${1:-$here/build/release}" && pwd)/dromlin-replay # the runs happen in a folder of their own
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$here/Media" "$work/Media"
count() { # FRAMES
    printf 'seed 1\nrun %s 1\n' "$1" >"$work/script"
    if [ "$frames" = 501 ]; then
        (cd "$work" && qemu-arm-static -cpu ti925t -singlestep -d exec,nochain -D /dev/stderr \
            "$replay" <"$work/script" 2>&1 >/dev/null | grep -c '^Trace')
    else
        (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/out" "$replay" \
            <"$work/script" >/dev/null 2>&1)
        sed -n 's/^summary: //p' "$work/out"
    fi
}
one=$(count 1)
many=$(count "$frames")
echo "instructions per frame: $(((many - one) / (frames - 1)))"
