#!/bin/sh
# Builds the Debian source and binary packages with dpkg-buildpackage, from the repository's
# files, into build/package or the folder given: the upstream tarball dromlin_UPSTREAM.orig.tar.xz
# (every file of the repository but debian/, made the same way every time), the source
# package's .dsc and .debian.tar.xz, dromlin_VERSION_ARCH.deb, libretro-dromlin_VERSION_ARCH.deb
# (the libretro core) with their -dbgsym packages, kodi-game-libretro-dromlin_VERSION_ARCH.deb
# (the core as Kodi's game add-on), the .buildinfo and the .changes.
# Install it with: apt install ./build/package/dromlin_*.deb (as root, or with sudo).
# Prints the .deb's path; fails, saying why, when no package is made.
#   tools/package.sh [OUT_DIR]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
sh "$here/tools/deps.sh" package
out=${1:-"$here/build/package"}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
upstream=${version%-*}
epoch=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Timestamp)
# The sources alone, in a folder of their own: dpkg-buildpackage writes beside the tree.
work="$out/src"
rm -rf "$work"
tree="$work/dromlin-$upstream"
mkdir -p "$tree"
# In a checkout, the files it tracks and nothing else (no run's leftovers, no file of the
# builder's); from an unpacked tarball, all of it.
if [ -d "$here/.git" ] && command -v git >/dev/null; then
    (cd "$here" && git ls-files -z -c) | (cd "$here" && xargs -0 cp --parents -t "$tree")
else
    tar -C "$here" --exclude=./build --exclude='./obj-*' -cf - . | tar -C "$tree" -xf -
fi
# The same modes whoever builds it, whatever their umask: the source package keeps them.
umask 022
chmod -R u+rwX,go-w,go+rX "$tree"
# The upstream tarball: the files in name order, dated by the changelog, owned by nobody in
# particular, modes without the umask's say.
mv "$tree/debian" "$work/debian"
(cd "$work" && tar --sort=name --format=gnu --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --mode='u+rw,go-w,go+rX' -cf - "dromlin-$upstream" | xz -6 -T1 >"dromlin_$upstream.orig.tar.xz")
mv "$work/debian" "$tree/debian"
echo "dromlin: building the Debian packages in $out (the first build takes about a minute)"
# What the build makes, beside the tree: the packages and the files that describe them.
made="dromlin_* dromlin-dbgsym_* libretro-dromlin* kodi-game-libretro-dromlin*"
# shellcheck disable=SC2086
(cd "$out" && rm -f $made)
status=0
(cd "$tree" && dpkg-buildpackage -us -uc -J) >"$out/build.log" 2>&1 || status=$?
# shellcheck disable=SC2086
for file in $(cd "$work" && ls -d $made 2>/dev/null); do
    [ -f "$work/$file" ] && mv "$work/$file" "$out/"
done
package=$(ls "$out"/dromlin_*.deb 2>/dev/null | head -n 1)
if [ "$status" != 0 ] || [ -z "$package" ]; then
    grep -i -e 'error' -e 'dpkg-buildpackage: ' "$out/build.log" | tail -n 10 >&2
    echo "dromlin: no package was made (dpkg-buildpackage status $status; its output is in $out/build.log)" >&2
    exit 1
fi
rm -rf "$work"
echo "$package"
