#!/bin/sh
# The Windows build's whole frame (update, volume, draw) under Wine beside the Linux build's,
# as a ratio measured in one run: each replay tool plays 20,000 frames of a seeded game with
# the ball steered (the "run" command draws every frame), and once a single frame, whose time
# (the start-up: Wine's is most of it) is taken off; the best of five for each.
#   bench/windows_frame.sh LINUX_REPLAY WINDOWS_REPLAY.exe MEDIA_DIR
# The Wine prefix is a fresh one of its own.
set -eu
linux=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") windows=$(cd "$(dirname "$2")" && pwd)/$(basename "$2") media=$3
work=$(mktemp -d)
trap 'WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
ln -s "$(cd "$media" && pwd)" "$work/Media"
frames=20000
printf 'seed 7\nrun %d 1.3 L\n' "$frames" >"$work/many"
printf 'seed 7\nrun 1 1.3 L\n' >"$work/one"
best() { # SCRIPT COMMAND...: the shortest of five runs, in nanoseconds
    script=$1
    shift
    shortest=""
    for i in 1 2 3 4 5; do
        start=$(date +%s%N)
        (cd "$work" && "$@" <"$script" >/dev/null)
        took=$(($(date +%s%N) - start))
        [ -n "$shortest" ] && [ "$shortest" -le "$took" ] || shortest=$took
    done
    echo "$shortest"
}
nativeframe=$((($(best "$work/many" "$linux") - $(best "$work/one" "$linux")) / (frames - 1)))
wineframe=$((($(best "$work/many" /usr/lib/wine/wine64 "$windows") - $(best "$work/one" /usr/lib/wine/wine64 "$windows")) / (frames - 1)))
echo "a whole frame: Linux $nativeframe ns, Windows under Wine $wineframe ns," \
    "ratio $(awk -v w="$wineframe" -v n="$nativeframe" 'BEGIN { printf "%.2f", w / n }')"
