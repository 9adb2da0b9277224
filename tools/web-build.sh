#!/bin/sh
# Builds the browser's game into OUT, a static site that any web server can host: index.html,
# dromlin.js, dromlin.wasm and dromlin.data (the media). The game's own sources, compiled to
# WebAssembly with the same rounding rules; only the platform layer (app/web) is the
# browser's. With --replay FILE, builds instead the replay tool for node, as one file.
#   tools/web-build.sh OUT | tools/web-build.sh --replay FILE
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
command -v em++ >/dev/null || sh "$here/tools/deps.sh" web
# Debian's emscripten runs its tools on node, which finds Debian's modules only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
version=$(sed -n 's/^project(dromlin VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
flags="-std=c++17 -O2 -ffp-contract=off -Wall -Wextra -Werror -I$here -include $here/app/web/sdl_web.h"
core="game/collide.cpp game/random.cpp game/state.cpp game/update.cpp persist/files.cpp
      gfx/font.cpp gfx/scene.cpp sound/sound.cpp app/web/sdl.cpp"
cd "$here"
# Emscripten builds its own system libraries the first time, into its cache.
what=game
[ "${1:-}" = --replay ] && what="replay tool"
echo "dromlin: building the browser's $what with emscripten (the first build takes a few minutes)" >&2
if [ "${1:-}" = --replay ]; then
    # shellcheck disable=SC2086
    em++ $flags $core tools/headless.cpp tools/replay.cpp -o "$2" -sSINGLE_FILE=1 \
        -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    exit 0
fi
out=${1:?usage: tools/web-build.sh OUT}
mkdir -p "$out"
# shellcheck disable=SC2086
em++ $flags -DDROMLIN_DESKTOP=1 -DDROMLIN_VERSION="\"$version\"" $core app/input.cpp \
    app/keyboard.cpp app/shell.cpp app/web/web.cpp -o "$out/dromlin.js" -lidbfs.js \
    --preload-file "$here/Media@/Media" --use-preload-plugins -sALLOW_MEMORY_GROWTH=1 \
    -sENVIRONMENT=web -sEXPORTED_FUNCTIONS=_main,_webKey,_webButton,_webStartSound,_webScore,_webHighscore
cp app/web/index.html "$out/index.html"
cp dist/dromlin.svg "$out/dromlin.svg"
