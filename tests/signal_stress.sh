#!/bin/sh
# No hang and no kill by a caught signal, ever: the real game, headless, sent SIGTERM, SIGINT,
# SIGHUP or SIGQUIT at a random moment from its first instruction to its exit, and the same
# signal again a moment later, in many runs at once. Every run ends, within ten seconds of the
# first signal (or it hung): with status 0 and the volume file written, or killed by the
# signal itself before SDL was started (the preloaded recorder says when), no file touched.
# With a library folder as fifth argument, the game loads the SDL found there (sdl12-compat).
#   signal_stress.sh DROMLIN RECORDER MEDIA_DIR [RUNS [SDL_LIBRARY_DIR]]
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") recorder=$(abs "$2") media=$(abs "$3") runs=${4:-300} sdl=${5:-}
[ $# -ge 5 ] && [ -z "$sdl" ] && { echo "SKIP: no sdl12-compat folder given"; exit 77; }
if [ -n "$sdl" ]; then
    [ -e "$sdl/libSDL-1.2.so.0" ] || { echo "SKIP: no SDL library in $sdl"; exit 77; }
    export LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi
ulimit -c 0 # SIGQUIT's default dumps core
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
    # Random moments: up to 1.5 s for the first signal, or up to 0.25 s in every other run
    # for many in start-up; up to 60 ms more for the second.
    set -- "$1" $(awk -v seed="$1$$" -v n="$1" 'BEGIN { srand(seed); printf "%.3f %.3f %d", rand() * (n % 2 ? 0.25 : 1.5), rand() * 0.06, rand() * 4 }')
    first=$2 second=$3
    set -- $(echo TERM:15 INT:2 HUP:1 QUIT:3 | cut -d' ' -f$(($4 + 1)) | tr : ' ')
    signal=$1 number=$2
    launch "$dir" "$dir/out.log" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        DROMLIN_PRESENT_LOG="$dir.present" LD_PRELOAD="$recorder" "$game"
    pid=$gamepid
    # The moments count from the game's first instruction, past our shell and env: until
    # env has set the signals to their defaults, a background job ignores SIGINT and SIGQUIT
    # and a signal sent then would be lost.
    shell=$(readlink "/proc/$$/exe") env=$(readlink -f "$(command -v env)")
    i=0
    while [ $i -lt 500 ]; do
        case $(readlink "/proc/$pid/exe" 2>/dev/null) in "$shell" | "$env") ;; *) break ;; esac
        sleep 0.01
        i=$((i + 1))
    done
    # Only while it is the game: one that has ended is waited for at once, and its number
    # may be another process's by the time of the second signal.
    sleep "$first"
    running "$pid" && kill -"$signal" "$pid" 2>/dev/null
    sleep "$second"
    running "$pid" && kill -"$signal" "$pid" 2>/dev/null
    i=0
    # A hang, not a slow exit on a busy machine: ten seconds at least.
    while [ $i -lt 500 ] && running "$pid"; do sleep 0.02; i=$((i + 1)); done
    if running "$pid"; then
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
    elif [ "$status" = $((128 + number)) ] && ! grep -qx init "$dir.present" 2>/dev/null &&
        [ -z "$(ls "$dir" | grep -v -e Media -e out.log)" ]; then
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
# A run whose script wrote no verdict is said as such.
n=0
while [ $n -lt "$runs" ]; do
    [ -s "$work/$n.verdict" ] || echo "no verdict written (the run's own script ended early)" >"$work/$n.verdict"
    n=$((n + 1))
done
ok=$(cat "$work"/*.verdict | grep -cx ok)
early=$(cat "$work"/*.verdict | grep -cx early)
echo "$runs runs: $ok ended normally, $early were killed before SDL was started"
if [ $((ok + early)) != "$runs" ]; then
    fail "$((runs - ok - early)) runs went wrong:"
    cat "$work"/*.verdict | grep -vx -e ok -e early | sort | uniq -c | sort -rn | head -n 10
fi
[ "$ok" -gt 0 ] || fail "no run ended normally"
finish "signals"
