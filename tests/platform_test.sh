#!/bin/sh
# Which platform layer the game was built with, seen from its calls into SDL's video. The
# console's: one mode, 320 x 240 x 16 with exactly SDL_FULLSCREEN, and frames presented as
# fast as they are drawn, with no wait. A desktop's: a mode in the display's own depth and
# frames paced to at most about 60 a second, the game asleep between them. How long the game
# sleeps, not how many frames it manages, tells the two apart on a busy machine.
#   platform_test.sh DROMLIN RECORDER MEDIA_DIR fullscreen|window VERSION
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") recorder=$(abs "$2") media=$(abs "$3") platform=$4 version=$5
with_work_dir
ln -s "$media" "$work/Media"
launch "$work" /dev/null SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    DROMLIN_PRESENT_LOG="$work/present.log" LD_PRELOAD="$recorder" "$game"
pid=$gamepid
ready "$pid" || fail "the game did not start"
sleep 0.5
asleep=$(asleep "$pid" 1.5)
kill -TERM "$pid"
wait "$pid"
modes=$(grep '^mode' "$work/present.log")
rate=$(awk '$1 == "frame" { n++; if (n == 1) first = $2; last = $2 }
            END { if (n > 1) printf "%d\n", (n - 1) / ((last - first) / 1e9); else print 0 }' "$work/present.log")
echo "$platform: $rate frames a second, asleep ${asleep:-?} % of the time; $modes"
case $platform in
fullscreen)
    [ "$modes" = "mode 320 240 16 0x80000000" ] || fail "the console's mode is not 320x240x16 full screen: $modes"
    [ -z "$asleep" ] || [ "$asleep" -le 20 ] || fail "the console's frames wait: asleep $asleep % of the time"
    ;;
window)
    # The command line of a desktop build.
    [ "$(${DROMLIN_EMULATOR:-} "$game" --version)" = "dromlin $version" ] ||
        fail "--version: $(${DROMLIN_EMULATOR:-} "$game" --version 2>&1)"
    help=$(${DROMLIN_EMULATOR:-} "$game" --help) || fail "--help: status $?"
    for option in --help --version; do
        ${DROMLIN_EMULATOR:-} "$game" $option >/dev/full 2>/dev/null && fail "$option on a full disk: status 0"
    done
    for word in --fullscreen --scale F11 Escape Dromlin.score; do
        echo "$help" | grep -q -- "$word" || fail "--help does not mention $word"
    done
    for bad in --bogus "--scale 0" "--scale x" "--scale=17" -x; do
        # shellcheck disable=SC2086
        err=$(${DROMLIN_EMULATOR:-} "$game" $bad 2>&1 >/dev/null)
        status=$?
        [ "$status" = 2 ] && [ "$(echo "$err" | wc -l)" = 1 ] || fail "'$bad': status $status, '$err'"
    done
    case $modes in "mode "*" 0 0x00000000") ;; *) fail "a desktop's window: $modes" ;; esac
    [ "$rate" -le 65 ] || fail "a desktop's frames run ahead of the pace: $rate a second"
    [ -z "$asleep" ] || [ "$asleep" -ge 25 ] || fail "a desktop's frames do not wait: asleep $asleep % of the time"
    # No sound device: one line of the game's own, and it plays on.
    mkdir "$work/silent"
    ln -s "$media" "$work/silent/Media"
    launch "$work/silent" "$work/silent.log" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=nosuch \
        DROMLIN_PRESENT_LOG="$work/silent/present.log" LD_PRELOAD="$recorder" "$game"
    ready "$gamepid" || fail "silent: the game did not start"
    sleep 1
    kill -TERM "$gamepid"
    ended "$gamepid" || kill -KILL "$gamepid"
    [ "$(grep -c 'no sound device' "$work/silent.log")" = 1 ] ||
        fail "no sound: not one line of the game's: $(head -c 300 "$work/silent.log")"
    [ "$(grep -c '^frame' "$work/silent/present.log")" -gt 30 ] || fail "no sound: the game did not play on"
    # No player's folder to be had (a user with no home, as a service account): the files go
    # to the starting folder, and the game says so once. Only root can be such a user here.
    if [ "$(id -u)" = 0 ] && [ -z "${DROMLIN_EMULATOR:-}" ] && command -v setpriv >/dev/null; then
        mkdir "$work/homeless"
        chmod 755 "$work"
        chown 54321:54321 "$work/homeless"
        launch "$work/homeless" "$work/homeless.log" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
            HOME=/nonexistent XDG_DATA_HOME=/proc/none \
            setpriv --reuid=54321 --regid=54321 --clear-groups "$game"
        ready "$gamepid" || fail "homeless: the game did not start"
        sleep 0.5
        kill -TERM "$gamepid"
        ended "$gamepid" || kill -KILL "$gamepid"
        [ "$(grep -c "no player's folder" "$work/homeless.log")" = 1 ] ||
            fail "homeless: no word of the fallback: $(head -c 300 "$work/homeless.log")"
        [ -f "$work/homeless/volume.setting" ] || fail "homeless: no volume.setting where it started"
    fi
    ;;
esac
finish "platform"
