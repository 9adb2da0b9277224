#!/bin/sh
# cmake --install gives a launcher that runs the game in the player's own directory, and
# says in one line when there is no display.
#   install_test.sh BUILD_DIR
set -u
. "$(dirname "$0")/lib.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
launcher=$work/prefix/bin/dromlin
[ -x "$launcher" ] || fail "no launcher in bin/"

out=$(env -u DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME="$work/data" "$launcher" 2>&1)
status=$?
[ "$status" = 1 ] || fail "without a display: status $status"
[ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "without a display: not one line: $out"
echo "$out" | grep -q 'desktop session' || fail "without a display: no hint of where to play: $out"

XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$launcher" </dev/null >/dev/null 2>&1 &
pid=$!
ready "$pid"
sleep 1
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "launched game: status $status"
home=$work/data/dromlin
[ -f "$home/Media/fontimage.png" ] || fail "no Media in the player's directory"
[ "$(cat "$home/volume.setting" 2>/dev/null)" = 30 ] || fail "volume.setting not in the player's directory"
[ ! -e "$work/prefix/share/dromlin/volume.setting" ] || fail "wrote into the installed data"

finish "install"
