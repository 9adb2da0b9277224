#!/bin/sh
# The Debian packages carry the music their build made from its notes, not the tarball's copy:
# a tree whose melody has one note changed (as a Debian patch to tools/media/compose.cpp would
# change it) builds, and its game package's Harrowlight.ogg and the core it embeds are that
# build's new music, not Media/'s. Run by hand (a package build of its own, some two minutes).
#   patched_notes_build.sh SOURCE_DIR
set -u
. "$(dirname "$0")/lib.sh"
source=$(abs "$1")
needs git dpkg-buildpackage dpkg-deb python3
with_work_dir
mkdir "$work/tree"
(cd "$source" && git ls-files -z -c | xargs -0 tar -cf -) | tar -C "$work/tree" -xf -
first='"E5 . A4 C5 E5 - D5 C5"'
grep -qF "$first" "$work/tree/tools/media/compose.cpp" || { fail "the melody's first bar is not '$first'"; finish patched-notes; }
sed -i 's/"E5 \. A4 C5 E5 - D5 C5"/"E5 . A4 C5 E5 - D5 D5"/' "$work/tree/tools/media/compose.cpp"
DEB_BUILD_OPTIONS=nocheck sh "$work/tree/tools/package.sh" "$work/package" >"$work/package.log" 2>&1 ||
    { fail "the patched tree does not build: $(tail -n 5 "$work/package.log")"; finish patched-notes; }
dpkg-deb -x "$work"/package/dromlin_*.deb "$work/game"
dpkg-deb -x "$work"/package/libretro-dromlin_*.deb "$work/core"
ogg=$(find "$work/game" -name Harrowlight.ogg | head -n 1)
so=$(find "$work/core" -name dromlin_libretro.so | head -n 1)
[ -n "$ogg" ] && [ -n "$so" ] || { fail "no music in the game's package or no core"; finish patched-notes; }
python3 - "$ogg" "$source/Media/Harrowlight.ogg" "$so" <<'PY' || fail "the packages do not carry the patched notes' music"
import sys
new, old, core = (open(p, "rb").read() for p in sys.argv[1:])
# The Ogg pages after the headers (which name the encoder alike): the music itself.
body = lambda b: b[b.find(b"OggS", 4096):][:65536]
print(f"the game's music: {len(new)} bytes, {'not ' if new == old else ''}another than Media/'s ({len(old)} bytes);"
      f" the core holds {'it' if body(new) in core else 'not it'}, {'and' if body(old) in core else 'not'} Media/'s")
sys.exit(0 if new != old and body(new) in core and body(old) not in core else 1)
PY
finish patched-notes
