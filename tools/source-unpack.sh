#!/bin/sh
# Unpacks an upstream tarball into DIR (once: nothing is done where DIR is there) and, given
# the Debian tarball of the same source package, applies Debian's patches in their series'
# order, as Debian builds it.
#   tools/source-unpack.sh DIR TARBALL [DEBIAN-TARBALL]
set -eu
dir=$1 tarball=$2 debian=${3:-}
[ -d "$dir" ] && exit 0
rm -rf "$dir.new"
mkdir -p "$dir.new"
tar -xf "$tarball" -C "$dir.new" --strip-components=1
if [ -n "$debian" ]; then
    mkdir -p "$dir.new/.debian"
    tar -xf "$debian" -C "$dir.new/.debian"
    while read -r patch; do
        case $patch in '' | '#'*) continue ;; esac
        patch -d "$dir.new" -p1 -s <"$dir.new/.debian/debian/patches/$patch"
    done <"$dir.new/.debian/debian/patches/series"
fi
mv "$dir.new" "$dir"
