#!/bin/sh
# The browser's build: the replay tool compiled to WebAssembly and run under node prints
# exactly what this machine's build prints; and the game, built into a static site and served
# on 127.0.0.1, plays in Debian's Chromium driven by playwright-core, run by the node given
# (the one on PATH by default; another node runs only the harness and one game).
#   web_check.sh replay|browser SOURCE_DIR PLAYWRIGHT_MODULES [NODE]
set -u
. "$(dirname "$0")/lib.sh"
what=$1 source=$(abs "$2") modules=$3 node=${4:-node}
[ $# -ge 4 ] && [ -z "$node" ] && { echo "SKIP: no node given"; exit 77; }
command -v em++ >/dev/null || { echo "SKIP: no em++ (emscripten)"; exit 77; }
command -v node >/dev/null || { echo "SKIP: no node"; exit 77; }
with_work_dir
case $what in
replay)
    sh "$source/tools/web-build.sh" --replay "$work/dromlin-replay.js" || { echo "FAIL: build"; exit 1; }
    # Every trace, the pictures too: their bytes are this machine's build's.
    DROMLIN_EMULATOR=node sh "$source/tests/trace_check.sh" "$work/dromlin-replay.js" "$source/Media"
    ;;
browser)
    [ -d "$modules/playwright-core" ] || { echo "SKIP: no playwright-core in $modules"; exit 77; }
    command -v chromium >/dev/null || { echo "SKIP: no chromium"; exit 77; }
    sh "$source/tools/web-build.sh" "$work/site" || { echo "FAIL: build"; exit 1; }
    # Recorded games, to be played by URL: a real one and the shortest there can be.
    cp "$source/tests/demos/volume.demo" "$source"/tests/demos/edges/*.demo "$work/site/"
    echo "node $("$node" --version)"
    # Under another node than the machine's, the harness and one game: what it could break.
    # Otherwise also a real window on an X server with a window manager, for its focus.
    if [ "$node" != node ]; then
        export DROMLIN_WEB_SMOKE=1
    elif command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
        start_xvfb "$work" 1280x800x24
    fi
    NODE_PATH="$modules" "$node" "$source/tests/web_test.js" "$work/site" "$source/tools/web-serve.js" \
        ${DROMLIN_SHOTS:+"$DROMLIN_SHOTS"}
    ;;
esac
