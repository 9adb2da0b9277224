#!/bin/sh
# Two games of one player saving their best scores at the same moment never leave the score
# file empty or mixed: a reader between them always finds one whole number; no save of four
# games' rising bests is lost (each is in the file after it, or a higher one is), with the
# folder's lock and where flock fails; and both writers
# killed at a random moment leave the old value or one of the two new ones. On the file system
# the tests run on, and on a tmpfs (/dev/shm) where there is one.
#   save_race.sh SAVE_RACE
set -u
. "$(dirname "$0")/lib.sh"
race=$(abs "$1")
with_work_dir

# race_in DIR: the checks in DIR.
race_in() {
    dir=$1
    cd "$dir" || return
    printf '1\n\n' >Dromlin.score
    ${DROMLIN_EMULATOR:-} "$race" write 4242 2 & a=$!
    ${DROMLIN_EMULATOR:-} "$race" write 1e+09 2 & b=$!
    out=$(${DROMLIN_EMULATOR:-} "$race" read 2) || fail "$dir: $out"
    wait "$a" "$b"
    echo "$dir: $out"
    # Four games' rising bests, with the folder's lock and where flock fails (the games' own
    # lock file then).
    for flock in usable failing; do
        rm -f Dromlin.score Dromlin.score.lock
        pids=""
        for first in 1 2 3 4; do
            if [ $flock = usable ]; then
                ${DROMLIN_EMULATOR:-} "$race" best $first 4 2 >"$dir/best$first.out" &
            else
                DROMLIN_TEST_NO_FLOCK=1 ${DROMLIN_EMULATOR:-} "$race" best $first 4 2 >"$dir/best$first.out" &
            fi
            pids="$pids $!"
        done
        first=1
        for pid in $pids; do
            wait "$pid" || fail "$dir: flock $flock: the bests from $first: $(cat "$dir/best$first.out")"
            first=$((first + 1))
        done
        echo "$dir: flock $flock, four games' rising bests: $(tail -q -n 1 "$dir"/best?.out | tr '\n' ';')"
        rm -f "$dir"/best?.out Dromlin.score.lock
    done
    printf '1\n\n' >Dromlin.score
    # Killed while saving, at a random moment.
    bad=0
    i=0
    while [ $i -lt 100 ]; do
        ${DROMLIN_EMULATOR:-} "$race" write 4242 5 & a=$!
        ${DROMLIN_EMULATOR:-} "$race" write 1e+09 5 & b=$!
        sleep "0.0$(awk -v s="$i$$" 'BEGIN { srand(s); printf "%02d", rand() * 50 }')"
        kill -KILL "$a" "$b"
        wait "$a" "$b" 2>/dev/null
        # The old value or either new one (a kill may come before the first save).
        case "$(cat Dromlin.score)" in 1 | 4242 | 1e+09) ;; *) bad=$((bad + 1)) ;; esac
        i=$((i + 1))
    done
    [ "$bad" = 0 ] || fail "$dir: $bad of 100 kills left no value of theirs: '$(cat Dromlin.score)'"
    left=$(ls -A | grep -v -x Dromlin.score | wc -l)
    [ "$left" -le 8 ] || fail "$dir: $left temporaries left by the killed saves"
    echo "$dir: 100 kills during saves, the file always whole; $left stale temporaries left"
    cd / || return
}

race_in "$work"
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" = tmpfs ]; then
    shm=$(mktemp -d /dev/shm/dromlin.XXXXXX)
    race_in "$shm"
    rm -rf "$shm"
fi
finish "save race"
