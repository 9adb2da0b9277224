# The table of test suites, read by tools/test and tools/deps.sh (". tools/suites.sh" with
# $here set): each platform declares its own in app/NAME/suites.sh, and nothing else names
# them. A declaration is
#   suite NAME "BUILD-PACKAGES" "TEST-PACKAGES" "FETCHES" SECONDS
# with a function build_NAME (with "_" for "-") that makes build/NAME, and where the suite
# is not its ctest alone, check_NAME. BUILD-PACKAGES are the Debian packages its build
# needs, TEST-PACKAGES those its tests run; FETCHES are tools run once before any build, each
# "TOOL" or "TOOL:ARGUMENT" for tools/TOOL.sh OUT [ARGUMENT], into build/TOOL[-ARGUMENT]
# (what it prints is the suite's `fetched TOOL[-ARGUMENT]`). SECONDS is about how long its
# tests took on two cores: the longest go first, so that the others build while they run. A
# platform may also name a list of packages for tools/deps.sh with `packages NAME "LIST"`, and
# keep a suite out of the default run with `on_request NAME "WHY"`: it runs only when named.

# What the platforms' lists share: the game's build, X for the desktop's tests, the checkers.
play="g++ cmake make pkg-config git libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
      libpng-dev zlib1g-dev"
# The Debian source package's build: dpkg-buildpackage and debhelper, on build-essential.
package="$play dpkg-dev debhelper build-essential file"
x11="xvfb openbox xdotool wmctrl x11-apps x11-utils imagemagick xauth pulseaudio pulseaudio-utils
      pipewire pipewire-pulse wireplumber dbus-daemon"
checks="libgtest-dev clang-format xfonts-base vorbis-tools python3 curl unzip strace"
sanitizers="clang libclang-rt-dev"

declared="" lists="play package" requested=""
suite() { # NAME BUILD-PACKAGES TEST-PACKAGES FETCHES SECONDS
    declared="$declared${5:-0} $1
"
    id=$(echo "$1" | tr - _)
    eval "build_packages_$id=\$2 test_packages_$id=\$3 fetches_$id=\$4"
}
on_request() { # NAME WHY
    requested="$requested $1"
    eval "why_$(echo "$1" | tr - _)=\$2"
}
packages() { # NAME LIST
    lists="$lists $1"
    eval "list_$1=\$2"
}
for platform in "$here"/app/*/suites.sh; do
    [ -f "$platform" ] && . "$platform"
done
suites=$(printf '%s' "$declared" | sort -s -k1,1nr | cut -d' ' -f2 | tr '\n' ' ')
# The suites of a run that names none.
default_suites=""
for s in $suites; do
    case " $requested " in *" $s "*) ;; *) default_suites="$default_suites $s" ;; esac
done
# suite_field FIELD NAME: one field of a suite's declaration.
suite_field() { eval "printf '%s' \"\${$1_$(echo "$2" | tr - _)}\""; }
