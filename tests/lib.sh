# Helpers of the scripted tests; sourced by them, never run on its own.

# Each test sets every SDL driver and setting it relies on: none of the caller's (an exported
# SDL_VIDEODRIVER=dummy, say) reaches the programs it runs.
for name in $(env | sed -n 's/^\(SDL[A-Za-z0-9_]*\)=.*/\1/p'); do
    unset "$name"
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# finish NAME: the verdict, and the exit status that goes with it.
finish() {
    if [ "$failures" = 0 ]; then
        echo "$1: all checks passed"
        exit 0
    fi
    exit 1
}

# needs TOOL...: skips the test (status 77) where one of them is not installed.
needs() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# sdl_folder ARGC POSITION FOLDER: for the tests that run a second time on sdl12-compat, skips
# (status 77) where the folder's argument is given but empty: none was unpacked.
sdl_folder() {
    [ "$1" -ge "$2" ] && [ -z "$3" ] && { echo "SKIP: no sdl12-compat folder given"; exit 77; }
    return 0
}

# abs PATH: the absolute form of a path that exists.
abs() { (cd "$(dirname "$1")" && printf '%s/%s' "$(pwd)" "$(basename "$1")"); }

# with_work_dir: a folder of the test's own in $work, removed at exit together with every
# process given to kill_at_exit that is still the test's own, after the test's own on_exit
# where it defines one.
with_work_dir() {
    work=$(mktemp -d)
    trap 'command -v on_exit >/dev/null && on_exit; for p in $exit_pids; do ours "$p" && kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
}
# ours PID: the process is a child of this shell, not yet waited for. Once waited for, its
# number soon belongs to another process (a compiler of a test beside this one, say), which
# a kill would end.
ours() { [ "$(sed -n 's/^.*) . \([0-9]*\) .*/\1/p' "/proc/$1/stat" 2>/dev/null)" = "$$" ]; }
# kill_at_exit PID: ends the process (a game, an X server) when the test ends.
exit_pids=""
kill_at_exit() { exit_pids="$exit_pids $1"; }

# launch DIR LOG [NAME=VALUE...] PROGRAM [ARG...]: starts the program in the background as a
# player's shell would, SIGINT and SIGTERM at their defaults (a background job of ours would
# ignore SIGINT), under the build's emulator and with no standard input, in DIR, with those
# variables set and its output in LOG; sets gamepid. IGNORED_SIGNALS=ALRM,USR1 among the
# variables starts it with those ignored, as a launcher may leave them.
launch() {
    dir=$1 log=$2
    shift 2
    (
        cd "$dir" || exit 1
        while [ $# -gt 0 ]; do
            case $1 in *=*) export "${1?}"; shift ;; *) break ;; esac
        done
        export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
        exec env --default-signal=INT,TERM,HUP,QUIT ${IGNORED_SIGNALS:+--ignore-signal=$IGNORED_SIGNALS} \
            ${DROMLIN_EMULATOR:-} "$@" </dev/null >"$log" 2>&1
    ) &
    gamepid=$!
    remember "$gamepid"
}

# remember PID: notes which process the number names now, for running. (The shell waits for a
# child that has ended as soon as it waits for anything, at the next command it runs, and the
# number is free from then on: on a busy machine it soon names another process, one that a
# kill -0 would take for the game, and a kill would end.)
remember() { eval "started_$1=\$(state_and_start "$1")" && eval "started_$1=\${started_$1#* }"; }
state_and_start() { awk '{ sub(/^.*\) /, ""); print $1, $20 }' "/proc/$1/stat" 2>/dev/null; }
# running PID: the process remembered for that number is still there and has not ended (for a
# number not remembered, whatever process has it).
running() {
    eval "set -- \"\$1\" \"\${started_$1:-}\""
    [ -n "$2" ] || { kill -0 "$1" 2>/dev/null; return; }
    set -- "$1" "$2" "$(state_and_start "$1")"
    [ "${3#* }" = "$2" ] && [ "${3%% *}" != Z ]
}

# run_replay DIR REPLAY: the replay tool, under the build's emulator, in DIR; the script on
# standard input.
run_replay() { (cd "$1" && exec ${DROMLIN_EMULATOR:-} "$2"); }

# wait_for TENTHS COMMAND...: runs the command every tenth of a second until it succeeds;
# false if it never does within that many tenths.
wait_for() {
    limit=$1
    shift
    i=0
    while [ $i -lt "$limit" ]; do
        "$@" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# within SECONDS COMMAND...: COMMAND every quarter of a second until it succeeds, for at most
# SECONDS (a busy machine may take seconds to redraw or to answer); fails if it never did.
within() {
    deadline=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.25
    done
}

# ready PID: waits (at most 10 s) until the process catches SIGTERM, that is until SDL has
# taken the signal over; before that, SIGTERM would simply kill it.
ready() {
    i=0
    while [ $i -lt 100 ]; do
        mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
        [ -n "$mask" ] && [ $((0x$mask >> 14 & 1)) = 1 ] && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# asleep PID SECONDS: the share, in percent, of the next SECONDS that the process's main thread
# spent asleep: neither running nor waiting for a processor, so that a busy machine does not
# change it. Empty where the kernel keeps no scheduler figures.
asleep() {
    stat=/proc/$1/task/$1/schedstat
    read -r run0 queue0 _ 2>/dev/null <"$stat" || return 0
    from=$(date +%s%N)
    sleep "$2"
    read -r run1 queue1 _ 2>/dev/null <"$stat" || return 0
    to=$(date +%s%N)
    awk -v wall=$((to - from)) -v busy=$((run1 - run0 + queue1 - queue0)) \
        'BEGIN { s = 100 * (wall - busy) / wall; printf "%d\n", s < 0 ? 0 : s }'
}

# score_growth LOG AFTER FROM TO: of the frames the present recorder logged past the first
# AFTER, between the times FROM and TO (nanoseconds), the points the score shown grew by (a new
# round's reset left out), the time between the frames that showed them, and the points that
# frames of those lengths give by the game's rules: 60 a second, though no frame counts for
# less than a fifth or more than three sixtieths of a second (a busy machine's long frames
# count for less). Printed as "GAINED NANOSECONDS DUE".
score_growth() {
    awk -v after="$2" -v from="$3" -v to="$4" '
        $1 == "frame" { n++ }
        $1 == "frame" && n > after && $2 >= from && $2 <= to && $3 ~ /^[0-9]+$/ {
            if (seen && $3 >= score) {
                gained += $3 - score; spent += $2 - at
                step = ($2 - at) / 1e9 * 60
                due += step < 0.2 ? 0.2 : step > 3 ? 3 : step
            }
            seen = 1; score = $3; at = $2
        }
        END { printf "%d %.0f %.1f\n", gained, spent, due }' "$1"
}

# start_xvfb WORK SIZE: an X server of our own of SIZE (such as 1920x1080x24), its number
# chosen by Xvfb and written once it accepts connections; sets DISPLAY and xvfb (its pid).
# No reset when the last client leaves: SDL opens the display twice, and a server in the
# middle of a reset refuses the second. Exits 77 (skipped) when Xvfb cannot start.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp -noreset 3>"$1/display" >"$1/xvfb.log" 2>&1 &
    xvfb=$!
    kill_at_exit "$xvfb"
    i=0
    while [ $i -lt 100 ] && [ ! -s "$1/display" ] && kill -0 "$xvfb" 2>/dev/null; do
        sleep 0.1
        i=$((i + 1))
    done
    [ -s "$1/display" ] || { echo "SKIP: Xvfb cannot start: $(head -c 300 "$1/xvfb.log")"; exit 77; }
    DISPLAY=":$(cat "$1/display")"
    export DISPLAY
    start_wm "$1"
}

# start_wm WORK: a window manager on the display, as a player's desktop has: openbox, which
# frames, places, focuses and makes full screen the windows it manages. It is ready once it
# manages a window of ours; a window mapped while it is still starting is neither managed
# nor mapped, so a probe window is tried until one is. Exits 77 (skipped) without openbox
# or the probe's tools.
start_wm() {
    needs openbox xlogo xprop
    openbox --sm-disable >"$1/wm.log" 2>&1 &
    kill_at_exit $!
    tries=0
    while [ $tries -lt 20 ]; do
        xlogo -name dromlin-probe -geometry 10x10+0+0 2>/dev/null &
        probe=$!
        managed=no
        wait_for 10 probe_managed && managed=yes
        kill "$probe" 2>/dev/null
        wait "$probe" 2>/dev/null
        [ "$managed" = yes ] && return 0
        tries=$((tries + 1))
    done
    echo "SKIP: openbox never manages a window: $(head -c 300 "$1/wm.log")"
    exit 77
}
probe_managed() {
    for id in $(xdotool search --classname '^dromlin-probe$' 2>/dev/null); do
        xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'Normal' && return 0
    done
    return 1
}

# find_window NAME: the id of the first window of that exact title, waiting up to 10 s.
find_window() {
    i=0
    while [ $i -lt 100 ]; do
        id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# press KEY: holds a key for a while: a tap shorter than a frame is never seen, as on the
# console.
press() {
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
}

# scripted_player PASSES: a player at the keys of the focused game window. Each pass steers
# left, right and left, turns the music up (down on every second pass) and then leaves the
# ball alone long enough for the bars to carry it off; after the last pass, Escape.
scripted_player() {
    pass=0
    while [ $pass -lt "$1" ]; do
        for key in Left Right Left; do
            xdotool keydown "$key"
            sleep 0.7
            xdotool keyup "$key"
            sleep 0.5
        done
        if [ $((pass % 2)) = 0 ]; then louder=Page_Up; else louder=Page_Down; fi
        xdotool keydown "$louder"
        sleep 0.4
        xdotool keyup "$louder"
        sleep 5
        pass=$((pass + 1))
    done
    press Escape
}

# ended PID [TENTHS]: waits for the process to end (10 s by default) and sets status to its
# exit status; false, with it still running, if it does not end.
ended() {
    i=0
    while [ $i -lt "${2:-100}" ] && running "$1"; do sleep 0.1; i=$((i + 1)); done
    running "$1" && return 1
    wait "$1"
    status=$?
}

# steering_script FRAMES: a seeded game of FRAMES frames at speed factor 1.3, the buttons
# changing every 50 frames through none, left, right and both, as replay commands.
steering_script() {
    echo "seed 7"
    i=0
    while [ $i -lt "$1" ]; do
        case $(((i / 50) % 4)) in 0) b= ;; 1) b=L ;; 2) b=R ;; 3) b=LR ;; esac
        echo "frame 1.3 $b"
        i=$((i + 1))
    done
}

# ends_normally PID WHAT: the process ends within ten seconds, with status 0; a FAIL says
# which of the two it did not.
ends_normally() {
    if ended "$1" 100; then
        [ "$status" = 0 ] || fail "$2 ended with status $status"
    else
        fail "$2 did not end"
    fi
}

# leaves_on_escape PID WHAT: Escape, held, ends the game with status 0 within five seconds.
leaves_on_escape() {
    press Escape
    if ended "$1" 50; then
        gamepid=""
        [ "$status" = 0 ] || fail "$2: exit status $status: $(head -c 1000 "$work/game.log")"
    else
        fail "Escape did not end $2"
    fi
}
