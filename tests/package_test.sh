#!/bin/sh
# The Debian packages as Debian would take them: tools/package.sh builds the source and binary
# packages with dpkg-buildpackage, and fails loudly where that cannot; two builds from other
# folders, at other times and under another umask give the very same .deb; lintian --pedantic
# finds nothing in the .changes (but what is accepted below, with why); the game is hardened
# and holds no path of the machine it was built on; its menu entry, AppStream data (with the
# project's version) and manual page pass their own checkers; it installs into a throwaway
# root and is removed from it without a trace; the autopkgtest's steps pass with the game
# installed there; and that game starts in a real X server from a folder with another
# program's Media folder, finds its own media and leaves through Escape, with its two files
# in the player's folder only.
#   package_test.sh SOURCE_DIR SHIM RECORDER VERSION
set -u
. "$(dirname "$0")/lib.sh"
source=$(abs "$1") shim=$(abs "$2") recorder=$(abs "$3") version=$4
for tool in dpkg-buildpackage dh lintian desktop-file-validate appstreamcli man dpkg-shlibdeps \
    Xvfb xvfb-run xauth xdotool hardening-check; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
with_work_dir

# Nothing of a run is tracked: it would ship in the source package.
if tracked=$(cd "$source" && git ls-files 2>/dev/null); then
    strays=$(printf '%s\n' "$tracked" | grep -E '(^|/)[^/]*\.log$|(^|/)core(\.[0-9]+)?$' | head -n 3)
    [ -z "$strays" ] || fail "run output is tracked, and would ship in the source package: $strays"
fi

# The other three builds go beside the first, each in a folder of its own: the same again
# (from another folder, a second later, under another umask, its tests left out: they are not
# in the packages), one whose Debian version's upstream part is not the project's, and one
# whose dependency computation fails, as it does on a broken library.
mkdir "$work/skew" "$work/broken"
(cd "$source" && git ls-files -z -c -o --exclude-standard | xargs -0 cp --parents -t "$work/skew")
sed -i '1s/(1[^)]*)/(9.9.9-1)/' "$work/skew/debian/changelog"
printf '#!/bin/sh\necho "dpkg-shlibdeps: error: cannot continue" >&2\nexit 2\n' >"$work/broken/dpkg-shlibdeps"
chmod +x "$work/broken/dpkg-shlibdeps"
(sleep 1 && umask 077 && DEB_BUILD_OPTIONS=nocheck sh "$source/tools/package.sh" "$work/again/elsewhere" \
    >"$work/again.log" 2>&1; echo $? >"$work/again.status") &
kill_at_exit $!
(DEB_BUILD_OPTIONS=nocheck sh "$work/skew/tools/package.sh" "$work/skewed" >"$work/skew.log" 2>&1
    echo $? >"$work/skew.status") &
kill_at_exit $!
(PATH="$work/broken:$PATH" DEB_BUILD_OPTIONS=nocheck sh "$source/tools/package.sh" "$work/failing" \
    >"$work/broken.log" 2>&1; echo $? >"$work/broken.status") &
kill_at_exit $!

sh "$source/tools/package.sh" "$work/package" >"$work/package.log" 2>&1 || {
    cat "$work/package.log"
    # The package's own tests, where they are what failed.
    grep -E '\*\*\*(Failed|Timeout)|^\[  FAILED  \]|Failure$' "$work/package/build.log" | head -n 20
    fail "tools/package.sh failed"
    finish package
}
deb=$(tail -n 1 "$work/package.log")
[ -f "$deb" ] || { cat "$work/package.log"; fail "tools/package.sh made no package"; finish package; }
echo "package: $(cd "$work/package" && ls | tr '\n' ' ')"
echo "$(basename "$deb"): $(wc -c <"$deb") bytes; depends on $(dpkg-deb -f "$deb" Depends)"
debversion=$(dpkg-deb -f "$deb" Version)
[ "${debversion%-*}" = "$version" ] && [ "$debversion" != "$version" ] ||
    fail "the package's version $debversion is not $version with a Debian revision"
upstream=$work/package/dromlin_$version.orig.tar.xz
[ -f "$upstream" ] || fail "no upstream tarball dromlin_$version.orig.tar.xz"
tar -tJf "$upstream" | grep -q "^dromlin-$version/debian/" && fail "the upstream tarball holds debian/"
tar -tJf "$upstream" | grep -qx "dromlin-$version/CMakeLists.txt" || fail "the upstream tarball has no CMakeLists.txt"

wait
# Reproducible: built again from another folder, a second later, under another umask.
[ "$(cat "$work/again.status")" = 0 ] || { cat "$work/again.log"; fail "the second build failed"; }
for made in "$work"/package/*.deb "$upstream" "$work"/package/*.debian.tar.xz "$work"/package/*.dsc; do
    other="$work/again/elsewhere/$(basename "$made")"
    if ! cmp -s "$made" "$other"; then
        fail "$(basename "$made") differs between two builds: $(cmp "$made" "$other" 2>&1 | head -n 1)"
        command -v diffoscope >/dev/null && diffoscope "$made" "$other" | head -n 40
    fi
done
echo "reproducible: $(ls "$work"/package/*.deb | wc -l) packages, the upstream tarball and the source package bit for bit the same from another folder, time and umask (077)"
grep -q 'tests passed' "$work/package/build.log" || fail "the package's build ran no tests"
echo "the package's build: $(grep 'tests passed' "$work/package/build.log" | tr '\n' ' ')"

# A Debian version whose upstream part is not the project's: no package.
[ "$(cat "$work/skew.status")" = 0 ] && fail "a package was made with the changelog at 9.9.9-1"
grep -q "upstream version 9.9.9 is not the project's version $version" "$work/skewed/build.log" ||
    fail "the version skew is not named: $(tail -n 3 "$work/skewed/build.log")"

# When the package cannot be made (here: the dependency computation fails), the script says
# so and fails, leaving no package.
[ "$(cat "$work/broken.status")" = 0 ] && fail "tools/package.sh succeeded where the build failed: $(cat "$work/broken.log")"
grep -q 'no package was made' "$work/broken.log" || fail "no clear message: $(cat "$work/broken.log")"
ls "$work"/failing/dromlin_*.deb >/dev/null 2>&1 && fail "a package was left behind by the failed run"

# Accepted, at every level up to pedantic: only what needs a real person or place, which
# the project does not have yet: the "intent to package" bug a first upload closes, a
# homepage, and the upstream metadata and watch file that point at one; and the
# Standards-Version of unstable, where the package is uploaded, which is newer than
# Debian 12's lintian knows.
lintian --pedantic --display-info --allow-root --tag-display-limit 0 "$work"/package/*.changes >"$work/lintian" 2>&1
grep -v -e '^running with root' -e 'initial-upload-closes-no-bugs' -e 'no-homepage-field' \
    -e 'upstream-metadata-file-is-missing' -e 'debian-watch-file-is-missing' \
    -e 'newer-standards-version 4\.7\.4 (current is 4\.6\.2)' "$work/lintian" |
    grep -E '^[EWIPX]:' && fail "lintian"
grep -E '^[EWIPX]:' "$work/lintian" | head -n 8

# The libretro core's package: the core where Debian's RetroArch finds cores, its description
# where it finds those, hardened, and nothing exported but the libretro entry points.
core_deb=$(ls "$work"/package/libretro-dromlin_*.deb 2>/dev/null | head -n 1)
if [ -f "$core_deb" ]; then
    dpkg-deb -x "$core_deb" "$work/core"
    triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    so="$work/core/usr/lib/$triplet/libretro/dromlin_libretro.so"
    [ -f "$so" ] || fail "libretro-dromlin has no core in /usr/lib/$triplet/libretro"
    grep -q 'savestate_features = "deterministic"' "$work/core/usr/share/libretro/info/dromlin_libretro.info" ||
        fail "libretro-dromlin has no deterministic .info in /usr/share/libretro/info"
    exported=$(nm -D --defined-only "$so" | awk '{ print $3 }' | grep -v '^retro_' | head -n 3)
    [ -z "$exported" ] || fail "the core exports more than retro_*: $exported"
    hardening-check "$so" | grep -q 'Stack protected: yes' || fail "the core is not hardened"
    echo "libretro-dromlin: $(dpkg-deb -f "$core_deb" Depends); $(nm -D --defined-only "$so" | grep -c ' retro_') entry points"
    [ -f "$work/core/usr/lib/$triplet/libretro/dromlin.libretro" ] ||
        fail "libretro-dromlin has no .libretro descriptor beside the core"
    addon=$work/core/usr/share/metainfo/org.dromlin.Dromlin.libretro.metainfo.xml
    appstreamcli validate --no-net "$addon" >"$work/addon" 2>&1 ||
        { cat "$work/addon"; fail "appstreamcli validate of the core's add-on metainfo"; }
    # The core's autopkgtest on the unpacked core, and on a core that draws nothing, where it
    # must fail.
    if command -v retroarch >/dev/null && command -v convert >/dev/null && command -v g++ >/dev/null; then
        DROMLIN_CORE="$so" sh "$source/debian/tests/libretro" >"$work/core.log" 2>&1 ||
            fail "the core's autopkgtest: $(tail -n 3 "$work/core.log")"
        tail -n 2 "$work/core.log"
        g++ -std=c++17 -shared -fPIC -I"$source" -o "$work/blank.so" "$source/app/libretro/tests/blank_core.cpp" &&
            DROMLIN_CORE="$work/blank.so" sh "$source/debian/tests/libretro" >"$work/core.log" 2>&1 &&
            fail "the core's autopkgtest passes on a core that draws nothing"
    else
        echo "the core's autopkgtest: not run here, for want of RetroArch, ImageMagick or g++"
    fi
else
    fail "no libretro-dromlin package"
fi

# The Kodi add-on's package: the add-on among Kodi's shared add-ons, and among its add-ons'
# libraries a link that reaches the core of libretro-dromlin.
kodi_deb=$(ls "$work"/package/kodi-game-libretro-dromlin_*.deb 2>/dev/null | head -n 1)
if [ -f "$kodi_deb" ]; then
    dpkg-deb -x "$kodi_deb" "$work/kodi"
    triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    grep -q '<extension point="kodi.gameclient" library_linux="dromlin_libretro.so">' \
        "$work/kodi/usr/share/kodi/addons/game.libretro.dromlin/addon.xml" 2>/dev/null ||
        fail "kodi-game-libretro-dromlin has no game client's addon.xml in /usr/share/kodi/addons"
    [ -f "$work/kodi/usr/share/kodi/addons/game.libretro.dromlin/resources/buttonmap.xml" ] ||
        fail "kodi-game-libretro-dromlin has no button map"
    link=usr/lib/$triplet/kodi/addons/game.libretro.dromlin/dromlin_libretro.so
    target=$(readlink "$work/kodi/$link")
    [ -f "$work/core/$(realpath -m --relative-to=/ "/$(dirname "$link")/$target")" ] ||
        fail "the add-on's $link leads to $target, not to libretro-dromlin's core"
    echo "kodi-game-libretro-dromlin: $(dpkg-deb -f "$kodi_deb" Depends); /$link -> $target"
else
    fail "no kodi-game-libretro-dromlin package"
fi

dpkg-deb -x "$deb" "$work/files"
hardening-check "$work/files/usr/games/dromlin" >"$work/hardening" 2>&1
for feature in 'Position Independent Executable: yes' 'Stack protected: yes' \
    'Fortify Source functions: yes' 'Read-only relocations: yes' 'Immediate binding: yes'; do
    grep -q "$feature" "$work/hardening" || fail "not hardened: $(grep "${feature%%:*}" "$work/hardening")"
done
readelf -S "$work/files/usr/games/dromlin" | grep -q '\.comment' && fail "the game keeps its .comment section"
released=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$work"/files/usr/share/metainfo/*.xml)
[ "$released" = "$version" ] || fail "the AppStream release is '$released', not $version"
desktop-file-validate "$work"/files/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$work"/files/usr/share/metainfo/*.xml >"$work/appstream" 2>&1 ||
    { cat "$work/appstream"; fail "appstreamcli validate"; }
page=$work/files/usr/share/man/man6/dromlin.6.gz
MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err"
[ -s "$work/man.txt" ] && [ ! -s "$work/man.err" ] || fail "man -l: $(head -c 500 "$work/man.err")"
grep -q 'Dromlin.score' "$work/man.txt" || fail "the manual page does not name the score file"
for size in 16 32 48 64 128 256; do
    icon=$work/files/usr/share/icons/hicolor/${size}x$size/apps/dromlin.png
    [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "${size}x$size" ] || fail "no ${size}px icon"
done

# A throwaway root with a dpkg database of its own.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg -i"; finish package; }
game=$root/usr/games/dromlin
[ -x "$game" ] || fail "no /usr/games/dromlin"
# Nothing of the machine it was built on: neither the checkout nor the build folder.
for path in "$source" "$work"; do
    strings "$game" | grep -F "$path" && fail "the packaged game holds the build machine's $path"
done

# The autopkgtest's steps, with the game installed in the throwaway root.
DROMLIN="$game" sh "$source/debian/tests/plays" >"$work/plays.log" 2>&1 ||
    fail "the autopkgtest: $(tail -n 5 "$work/plays.log")"
# ... which fail where the game finds no media.
mv "$root/usr/share/games/dromlin/Media" "$work/Media.aside"
DROMLIN="$game" sh "$source/debian/tests/plays" >"$work/plays.log" 2>&1 &&
    fail "the autopkgtest passes with the media removed"
grep -q 'FAIL: the game plays without its media' "$work/plays.log" ||
    fail "the autopkgtest without media: $(tail -n 3 "$work/plays.log")"
mv "$work/Media.aside" "$root/usr/share/games/dromlin/Media"

# Without /proc (which the look-up beside the program reads) the installed game finds its
# media where it was configured to put them: run in a mount namespace of its own, /proc
# hidden and the package's media at that place.
ns="unshare --mount"
[ "$(id -u)" = 0 ] || ns="unshare --map-root-user --mount"
if $ns true 2>/dev/null; then
    mkdir "$work/noproc"
    $ns sh -c 'mount --make-rprivate / && mount -t tmpfs none /proc && mount -t tmpfs none /usr/share &&
        mkdir -p /usr/share/games/dromlin && mount --bind "$1/usr/share/games/dromlin" /usr/share/games/dromlin &&
        cd "$2" && HOME="$2" XDG_DATA_HOME= SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
            DROMLIN_PRESENT_LOG="$2/present.log" LD_PRELOAD="$3" timeout 2 "$1/usr/games/dromlin" >"$2/out" 2>&1
        echo $? >"$2/status"' sh "$root" "$work/noproc" "$recorder"
    [ "$(cat "$work/noproc/status" 2>/dev/null)" = 124 ] ||
        fail "without /proc: status $(cat "$work/noproc/status" 2>/dev/null): $(head -c 300 "$work/noproc/out")"
    grep -qx "load /usr/share/games/dromlin/Media/fontimage.png" "$work/noproc/present.log" ||
        fail "without /proc the media are not found: $(head -c 300 "$work/noproc/out")"
    echo "without /proc: $(grep -c '^load' "$work/noproc/present.log") media files loaded from /usr/share/games/dromlin/Media"
else
    echo "without /proc: not tried, no mount namespace can be made here"
fi

start_xvfb "$work" 1280x1024x24
# Another program's Media folder where the game is started: not the game's own, so unused.
mkdir -p "$work/started-here/Media"
: >"$work/started-here/Media/holiday.jpg"
launch "$work/started-here" "$work/game.log" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy \
    DROMLIN_PRESENT_LOG="$work/present.log" LD_PRELOAD="$shim $recorder" \
    DROMLIN_HANDOVER_LOG="$work/handover.log" "$game"
kill_at_exit "$gamepid"
window=$(find_window dromlin) || fail "no window: $(head -c 500 "$work/game.log")"
if [ -n "$window" ]; then
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) # keys go to the window under the pointer
fi
sleep 1
leaves_on_escape "$gamepid" "the installed game"
media=$(cd "$root/usr/share/games/dromlin/Media" && pwd -P)
grep -qx "load $media/fontimage.png" "$work/present.log" || fail "the font was not loaded from $media"
grep -qx "load $media/Harrowlight.ogg" "$work/present.log" || fail "the music was not loaded from $media"
[ "$(cat "$work/data/dromlin/volume.setting" 2>/dev/null)" = 30 ] || fail "no volume.setting in the player's folder"
[ "$(ls -A "$work/started-here")" = Media ] && [ "$(ls -A "$work/started-here/Media")" = holiday.jpg ] ||
    fail "wrote into the folder it was started from: $(ls -A "$work/started-here")"

dpkg --root="$root" --force-not-root -r dromlin >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$left" ] || fail "left after removal: $left"
finish "package"
