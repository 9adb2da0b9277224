#!/bin/sh
# Installs the Debian packages that are missing for playing ("play"), packaging ("package"),
# a list that a platform names (tools/deps.sh --lists names them all), building and running
# every test ("test") or one suite's ("test-release", ...; only what its build needs:
# "build-release", ...). The suites and the platforms' lists are declared by the platforms
# (tools/suites.sh). Installs nothing when all are there; says what it installs, and how far
# it got.
#   tools/deps.sh LIST...
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/suites.sh"
if [ "${1:-}" = --lists ]; then
    echo $lists test $(for s in $suites; do echo "test-$s build-$s"; done)
    exit 0
fi
wanted=""
for list in "$@"; do
    case " $lists " in
    *" $list "*) eval "wanted=\"\$wanted \${list_$list:-\$$list}\"" && continue ;;
    esac
    case $list in
    test) for s in $default_suites; do wanted="$wanted $(suite_field build_packages "$s") $(suite_field test_packages "$s")"; done ;;
    test-* | build-*)
        case " $suites " in *" ${list#*-} "*) ;; *) wanted="" && break ;; esac
        field=test_packages
        [ "${list%%-*}" = build ] && field=build_packages
        wanted="$wanted $(suite_field "$field" "${list#*-}")" ;;
    *) wanted="" && break ;;
    esac
done
[ -n "$wanted" ] || {
    echo "usage: tools/deps.sh LIST... (one of: $(sh "$0" --lists))" >&2
    exit 2
}

# Packages that other installed ones provide count as there: a Node.js from elsewhere
# brings its own npm, and Debian's would conflict with it.
provided=$(dpkg-query -W -f='${Status} ${Provides}\n' 2>/dev/null |
    sed -n 's/^install ok installed //p' | tr ',' '\n' | sed 's/ *(.*//; s/^ *//')
missing=""
for p in $wanted; do
    case " $missing " in *" $p "*) continue ;; esac
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' && continue
    printf '%s\n' "$provided" | grep -qx "$p" && continue
    missing="$missing $p"
done
[ -z "$missing" ] && exit 0

sudo=""
if [ "$(id -u)" != 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "dromlin: these Debian packages are missing:$missing" >&2
        echo "dromlin: install them as root (apt-get install$missing), or run this again as root" >&2
        exit 1
    fi
    sudo=sudo
fi
count=$(echo $missing | wc -w)
echo "dromlin: installing $count missing Debian package(s) with what they need (on a fresh Debian 12, about 30 s for playing, 2 to 3 minutes for the tests'):"
echo "dromlin:  $missing"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s)
$sudo apt-get update -qq >"$log" 2>&1 || { cat "$log" >&2; echo "dromlin: apt-get update failed" >&2; exit 1; }
# apt's own lines are many; one line every 20 packages unpacked tells how far it is.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing \
    >"$log" 2>&1 &
pid=$!
shown=0
while kill -0 "$pid" 2>/dev/null; do
    sleep 5
    unpacked=$(grep -c '^Unpacking ' "$log" || true)
    if [ "$unpacked" -ge $((shown + 20)) ]; then
        echo "dromlin:   $unpacked packages unpacked ($(($(date +%s) - start)) s)"
        shown=$unpacked
    fi
done
status=0
wait "$pid" || status=$?
if [ "$status" != 0 ]; then
    tail -n 20 "$log" >&2
    echo "dromlin: apt-get install failed (status $status)" >&2
    exit 1
fi
echo "dromlin: packages installed in $(($(date +%s) - start)) s"
