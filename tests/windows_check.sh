#!/bin/sh
# The Windows build (tools/windows-build.sh) under Debian's Wine, in a prefix of its own:
#   - the replay tool plays and draws the committed traces exactly as recorded.
#   windows_check.sh SOURCE_DIR BUILD_DIR
set -u
. "$(dirname "$0")/lib.sh"
source=$(abs "$1")
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "SKIP: no wine64"; exit 77; }
build=$(abs "$2")
with_work_dir
# A fresh prefix, quiet; its server ends with the test.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
on_exit() { /usr/lib/wine/wineserver -k 2>/dev/null; }
"$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "no Wine prefix"; finish windows; }

DROMLIN_EMULATOR=$wine sh "$source/tests/trace_check.sh" "$build/cmake/dromlin-replay.exe" "$source/Media" ||
    fail "the replay tool under Wine"
finish windows
