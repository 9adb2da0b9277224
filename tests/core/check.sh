#!/bin/sh
# The core builds as a project of its own that never looks for SDL, links no SDL library, and
# plays the steering trace's game exactly as recorded.
#   check.sh SOURCE_DIR CXX
set -u
. "$(dirname "$0")/../lib.sh"
source=$1 cxx=$2
with_work_dir
cmake -S "$source/tests/core" -B "$work/build" -DDROMLIN_ROOT="$source" \
    -DCMAKE_CXX_COMPILER="$cxx" >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log"
    fail "the core does not configure on its own"
    finish "core"
}
cmake --build "$work/build" >"$work/build.log" 2>&1 || {
    cat "$work/build.log"
    fail "the core does not build on its own"
    finish "core"
}
grep -i sdl "$work/build/compile_commands.json" && fail "SDL on a compile line of the core"
grep -ri sdl "$work/build/CMakeFiles/core-play.dir/link.txt" && fail "SDL on the link line"
readelf -d "$work/build/core-play" | grep -i 'NEEDED.*sdl' && fail "the program needs an SDL library"

cd "$work" || exit 1
got=$("$work/build/core-play")
want=$(sed -n 's/^3000: //p' "$source/tests/traces/steering.expected")
[ -n "$got" ] && [ "$got" = "$want" ] || fail "the core alone plays otherwise than recorded:
$got
$want"
finish "core"
