# Helpers of the scripted tests; sourced by them, never run on its own.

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

# abs PATH: the absolute form of a path that exists.
abs() { (cd "$(dirname "$1")" && printf '%s/%s' "$(pwd)" "$(basename "$1")"); }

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
