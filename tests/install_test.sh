#!/bin/sh
# cmake --install: the game in PREFIX/games, its media in PREFIX/share/games/dromlin/Media.
# Started from a folder that is not a game's own, the installed game and the checkout's
# build each load their own media, one run after the other (no link in the player's folder
# decides), and keep their two files in the player's folder only.
#   install_test.sh BUILD_DIR RECORDER SOURCE_DIR
set -u
. "$(dirname "$0")/lib.sh"
build=$(abs "$1") recorder=$(abs "$2") source=$(abs "$3")
with_work_dir

cmake --install "$build" --prefix "$work/prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
installed=$work/prefix/games/dromlin
[ -x "$installed" ] || fail "no game in games/"

# play NAME GAME: GAME for a second, headless, from the empty folder $work/NAME, with the
# player's folder under $work/data; what it loads goes to $work/NAME.log.
play() {
    mkdir -p "$work/$1"
    launch "$work/$1" /dev/null XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER=dummy DROMLIN_PRESENT_LOG="$work/$1.log" LD_PRELOAD="$recorder" "$2"
    pid=$gamepid
    ready "$pid" || fail "$1: the game did not start"
    sleep 1
    kill -TERM "$pid"
    ended "$pid" || { kill -KILL "$pid"; fail "$1: the game did not end"; }
    [ "$status" = 0 ] || fail "$1: exit status $status"
    [ -z "$(ls -A "$work/$1")" ] || fail "$1: wrote into the folder it was started from: $(ls -A "$work/$1")"
}
# loads NAME MEDIA: the run loaded the font and the music of MEDIA.
loads() {
    for file in fontimage.png Harrowlight.ogg; do
        grep -qx "load $2/$file" "$work/$1.log" ||
            fail "$1: did not load $2/$file: $(grep '^load' "$work/$1.log" | tr '\n' ' ')"
    done
}

play installed "$installed"
loads installed "$(cd "$work/prefix/share/games/dromlin/Media" && pwd -P)"
play checkout "$build/dromlin"
loads checkout "$(cd "$source/Media" && pwd -P)"
play again "$installed"
loads again "$(cd "$work/prefix/share/games/dromlin/Media" && pwd -P)"

home=$work/data/dromlin
[ "$(cat "$home/volume.setting" 2>/dev/null)" = 30 ] || fail "volume.setting not in the player's folder"
[ ! -e "$home/Media" ] || fail "a Media in the player's folder"
[ -z "$(find "$work/prefix" -name volume.setting -o -name Dromlin.score)" ] ||
    fail "wrote into the installed files"

finish "install"
