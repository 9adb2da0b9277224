#!/bin/sh
# Builds the Debian package from an optimised build, into build/package or the folder given:
# dromlin_VERSION-REVISION_ARCH.deb (install it with: sudo apt install ./build/package/dromlin_*.deb).
# Prints its path; fails, saying why, when no package is made.
#   tools/package.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
sh "$here/tools/deps.sh" package
build=${1:-"$here/build/package"}
echo "dromlin: building the package in $build (the first build takes about a minute)"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDROMLIN_TESTS=OFF -DDROMLIN_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/dromlin_*.deb
log="$build/cpack.log"
status=0
(cd "$build" && cpack -G DEB) >"$log" 2>&1 || status=$?
# CPack reports some failures only in its output, so the package itself is the proof.
package=$(ls "$build"/dromlin_*.deb 2>/dev/null | head -n 1)
if [ "$status" != 0 ] || [ -z "$package" ] || grep -q 'CPack Error' "$log"; then
    grep -e 'CPack Error' -e 'rror' "$log" | head -n 10 >&2
    echo "dromlin: no package was made (cpack status $status; its output is in $log)" >&2
    exit 1
fi
echo "$package"
