#!/bin/sh
# No hang, ever: the real game, headless, sent SIGTERM or SIGINT at a random moment from its
# start to its exit, and a second one a moment later, in many runs at once. Every run ends
# within two seconds of the first signal: with status 0 and the volume file written once SDL
# is up, or killed by the signal itself before that, with no file touched.
# With a library folder as fourth argument, the game loads the SDL found there (sdl12-compat).
#   signal_stress.sh DROMLIN MEDIA_DIR [RUNS [SDL_LIBRARY_DIR]]
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") media=$(abs "$2") runs=${3:-300} sdl=${4:-}
[ $# -ge 4 ] && [ -z "$sdl" ] && { echo "SKIP: no sdl12-compat folder given"; exit 77; }
if [ -n "$sdl" ]; then
    [ -e "$sdl/libSDL-1.2.so.0" ] || { echo "SKIP: no SDL library in $sdl"; exit 77; }
    export LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi
with_work_dir
ln -s "$media" "$work/Media"
# A fixed number at once, whatever the cores: each run mostly waits (for its signal, and for
# the game's paced frames), so the time is the sleeps', and more at once on fewer cores
# would only crowd the start-ups.
parallel=24

# one N: a whole run in $work/N; its verdict goes to $work/N.verdict.
one() {
    dir="$work/$1"
    mkdir "$dir"
    ln -s "$work/Media" "$dir/Media"
    # Random moments: up to 1.5 s for the first signal, up to 60 ms more for the second.
    set -- "$1" $(awk -v seed="$1$$" 'BEGIN { srand(seed); printf "%.3f %.3f %d", rand() * 1.5, rand() * 0.06, rand() * 2 }')
    first=$2 second=$3 kind=$4
    signal=TERM
    [ "$kind" = 1 ] && signal=INT
    launch "$dir" "$dir/out.log" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game"
    pid=$gamepid
    # The moments count from the game's start, the exec of env: until then the child is our
    # shell's, which as a background job ignores SIGINT, and a signal sent then is lost.
    shell=$(readlink "/proc/$$/exe")
    i=0
    while [ $i -lt 500 ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$shell" ]; do
        sleep 0.01
        i=$((i + 1))
    done
    sleep "$first"
    kill -"$signal" "$pid" 2>/dev/null
    sleep "$second"
    kill -"$signal" "$pid" 2>/dev/null
    i=0
    while [ $i -lt 100 ] && kill -0 "$pid" 2>/dev/null; do sleep 0.02; i=$((i + 1)); done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        wait "$pid"
        echo "hung (SIG$signal after $first s)" >"$dir.verdict"
        return
    fi
    wait "$pid"
    status=$?
    volume=$(cat "$dir/volume.setting" 2>/dev/null)
    if [ "$status" = 0 ]; then
        [ "$volume" = 30 ] && echo ok >"$dir.verdict" ||
            echo "status 0 but volume.setting is '$volume'" >"$dir.verdict"
    elif [ "$status" -gt 128 ] && [ -z "$(ls "$dir" | grep -v -e Media -e out.log)" ]; then
        echo early >"$dir.verdict"
    else
        echo "status $status (SIG$signal after $first s): $(head -c 200 "$dir/out.log")" >"$dir.verdict"
    fi
}

n=0
while [ $n -lt "$runs" ]; do
    batch=0
    while [ $batch -lt "$parallel" ] && [ $n -lt "$runs" ]; do
        one $n &
        n=$((n + 1))
        batch=$((batch + 1))
    done
    wait
done
ok=$(cat "$work"/*.verdict | grep -cx ok)
early=$(cat "$work"/*.verdict | grep -cx early)
echo "$runs runs: $ok ended normally, $early were killed before the game took the signals over"
if [ $((ok + early)) != "$runs" ]; then
    fail "$((runs - ok - early)) runs went wrong:"
    cat "$work"/*.verdict | grep -vx -e ok -e early | sort | uniq -c | sort -rn | head -n 10
fi
[ "$ok" -gt 0 ] || fail "no run ended normally"
finish "signals"
