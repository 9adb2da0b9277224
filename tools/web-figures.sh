#!/bin/sh
# The browser's figures for the README: the whole of Debian's Chromium's share of a core while
# the game's page plays, beside a reference page that only puts a 320 x 240 image into a
# canvas 60 times a second (and beside it taking gamepads), in a window filling a 1920 x 1080
# and a 3840 x 2160 display under Xvfb with a window manager, three rounds of each
# (tools/web-figures.js). Needs the release suite's build of the browser test (build/web-node,
# emscripten).
#   tools/web-figures.sh [SECONDS [ROUNDS]]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/lib.sh"
with_work_dir
sh "$here/tools/web-build.sh" "$work/site" || exit 1
echo "| display | page | CPU, share of a core (all of Chromium): median (each round) | animation frames in a second |"
echo "|---|---|---|---|"
for size in 1920x1080 3840x2160; do
    rm -f "$work/display"
    start_xvfb "$work" "${size}x24"
    NODE_PATH="$here/build/web-node/node_modules" node "$here/tools/web-figures.js" "$work/site" \
        "$here/tools/web-serve.js" "${size%x*}" "${size#*x}" "${1:-10}" "${2:-3}"
    kill "$xvfb"
done
