#!/bin/sh
# Unpacks Debian packages from the archive into DIR without installing them, so that a test
# can run with Debian's own copy of a library or a program beside the build, whatever newer
# copy this machine carries. Nothing is done when DIR already holds exactly these packages.
#   tools/debian-unpack.sh DIR PACKAGE[=VERSION]...
set -eu
root=$1
shift
stamp="$root/.unpacked"
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$*" ] && exit 0
debs=$(mktemp -d)
trap 'rm -rf "$debs"' EXIT
chmod 755 "$debs" # apt's download user must be able to write there
echo "dromlin: fetching Debian's $* to unpack in $root" >&2
(cd "$debs" && apt-get download "$@" >/dev/null 2>&1) || {
    # An old or missing package list: fetch it once, then say what still fails.
    apt-get update -qq >&2 && (cd "$debs" && apt-get download "$@" >/dev/null)
} || { echo "dromlin: cannot download $* from the Debian archive" >&2; exit 1; }
rm -rf "$root"
mkdir -p "$root"
for deb in "$debs"/*.deb; do
    dpkg-deb -x "$deb" "$root"
done
echo "$*" >"$stamp"
