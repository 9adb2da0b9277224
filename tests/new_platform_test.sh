#!/bin/sh
# A new platform is its folder: a copy of the committed tree with one folder added, app/trivial/
# (a stand-in that plays the frame headless on SDL's dummy drivers, and its suite), is built
# and tested by ./tools/test trivial, touching no shared file: its game plays 600 frames and
# ends as the game does; and no shared file names the platform.
#   new_platform_test.sh SOURCE_DIR
set -u
. "$(dirname "$0")/lib.sh"
source=$(abs "$1")
needs git cmake
with_work_dir
tree=$work/tree
mkdir "$tree"
(cd "$source" && git ls-files -z -c | xargs -0 cp --parents -t "$tree") ||
    { fail "the committed tree cannot be copied"; finish "new platform"; }
mkdir "$tree/app/trivial"
cat >"$tree/app/trivial/CMakeLists.txt" <<'EOF'
# A trivial platform: the frame headless, for the test that a platform is its folder.
set(DROMLIN_PLATFORM_DOES "" PARENT_SCOPE)
add_executable(dromlin trivial.cpp)
target_link_libraries(dromlin PRIVATE dromlin_shell)
EOF
cat >"$tree/app/trivial/trivial.cpp" <<'EOF'
#include "app/platform.h"
#include "game/game.h"
#include "gfx/gfx.h"

#include <SDL.h>
#include <cstdio>

namespace dromlin {
const bool KEYS_STAND_IN = false;
int readOptions(int, char **) { return -1; }
void preparePlatform() {}
const char *mediaFolder() { return "Media"; }
const char *exitHint() { return "a trivial platform"; }
SDL_Surface *openScreen() { return SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, SDL_SWSURFACE); }
void translateInput() {}
void presentFrame() {}
void closeScreen() {}
void startUpFailed() {}
} // namespace dromlin

int main() {
    using namespace dromlin;
    if (!startUp()) {
        return 1;
    }
    int played = 0;
    for (; played < 600 && framesRemain(); ++played) {
        stepFrame(17);
    }
    std::printf("played %d frames: %s\n", played, describeGame().substr(0, 60).c_str());
    closeDown();
    return 0;
}
EOF
# Its suite, declared in its folder: tools/test builds it and plays its game.
cat >"$tree/app/trivial/suites.sh" <<'EOF2'
suite trivial "g++ cmake make pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev" "" ""
build_trivial() {
    cmake_build trivial dromlin -DDROMLIN_PLATFORM=trivial -DDROMLIN_TESTS=OFF -DDROMLIN_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=Release
}
check_trivial() { script_suite "its game" sh "$here/app/trivial/play.sh" "$here/build/trivial/app/trivial/dromlin"; }
EOF2
cat >"$tree/app/trivial/play.sh" <<'EOF2'
out=$(cd "$(dirname "$0")/../.." && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$1" 2>&1)
echo "the trivial platform: $out"
case $out in "played 600 frames: score "*) ;; *) echo "FAIL: the trivial platform's game: $out"; exit 1 ;; esac
EOF2
(cd "$tree" && ./tools/test trivial >"$work/test.log" 2>&1)
sed -n '/^== summary/,$p' "$work/test.log"
if ! grep -qx 'trivial: passed, its game in [0-9]* s (built in [0-9]* s)' "$work/test.log"; then
    tail -n 40 "$work/test.log"
    fail "a platform's folder alone does not build and test"
fi
# No shared file names a platform by its name to build it: the new one's name is nowhere.
named=$(cd "$tree" && grep -rl --exclude-dir=trivial --exclude-dir=build --exclude=new_platform_test.sh -w trivial . | head -n 3)
[ -z "$named" ] || fail "shared files name the platform: $named"
finish "new platform"
