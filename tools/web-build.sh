#!/bin/sh
# Builds the browser's game into OUT, a static site that any web server can host: index.html,
# dromlin.js, dromlin.wasm and dromlin.data (the media), the icon, the manifest and the service
# worker that keeps the site for offline play. The game's own sources,
# compiled to WebAssembly by emscripten from the one CMake description with the web platform;
# with --replay FILE, the replay tool for node instead, as one file.
#   tools/web-build.sh OUT | tools/web-build.sh --replay FILE
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
command -v emcmake >/dev/null || sh "$here/tools/deps.sh" web
# Debian's emscripten runs its tools on node, which finds Debian's modules only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
build="$here/build/web-cmake"
what=game target=dromlin
[ "${1:-}" = --replay ] && what="replay tool" target=dromlin-replay
# Emscripten builds its own system libraries the first time, into its cache.
echo "dromlin: building the browser's $what with emscripten (the first build takes a few minutes)" >&2
mkdir -p "$build"
# One build at a time in the folder: the tests build the site and the replay tool at once.
exec 9>"$build/.lock"
flock 9
# emcmake says what it runs on stderr: only its failures are worth showing.
emcmake cmake -S "$here" -B "$build" -DDROMLIN_PLATFORM=web -DCMAKE_BUILD_TYPE=Release \
    -DDROMLIN_WERROR=ON >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" --target "$target" -j"$(nproc)" >/dev/null
if [ "$target" = dromlin-replay ]; then
    cp "$build/dromlin-replay.js" "$2"
    exit 0
fi
out=${1:?usage: tools/web-build.sh OUT}
mkdir -p "$out"
cp "$build/dromlin.js" "$build/dromlin.wasm" "$build/dromlin.data" "$out/"
cp "$here/app/web/manifest.webmanifest" "$here/dist/dromlin.svg" "$out/"
# The page says how much of the game it has while it loads: the total of the game's files.
total=$(cat "$out/dromlin.js" "$out/dromlin.wasm" "$out/dromlin.data" | wc -c)
sed "s/@SITE_BYTES@/$total/" "$here/app/web/index.html" >"$out/index.html"
# The offline cache is named after the site it keeps, so that every change of it is fetched.
version=$(cd "$out" && cat index.html manifest.webmanifest dromlin.svg dromlin.js dromlin.wasm \
    dromlin.data "$here/app/web/service-worker.js" | sha256sum | cut -c1-16)
sed "s/@VERSION@/$version/" "$here/app/web/service-worker.js" >"$out/service-worker.js"
