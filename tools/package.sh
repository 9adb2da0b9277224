#!/bin/sh
# Builds the Debian package from an optimised build, into build/package:
# dromlin_VERSION-REVISION_ARCH.deb (install it with: sudo apt install ./build/package/dromlin_*.deb).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
sh "$here/tools/deps.sh" package
build="$here/build/package"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDROMLIN_TESTS=OFF -DDROMLIN_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB | sed -n 's/^CPack: - package: //p')
