#!/bin/sh
# Unpacks Debian 12's own Node.js (18, in nodejs and libnode108) into DIR, without installing
# it, and prints the path of a node that runs it. The browser test runs under it as well as
# under the machine's node: a newer Node.js installed from elsewhere must not hide that the
# test needs more than Debian ships.
#   tools/debian-node.sh DIR
set -eu
root=$1
# The archive's newest Node.js 18, whatever newer one this machine has installed.
version=$(apt-cache madison nodejs 2>/dev/null | awk -F' *[|] *' '$2 ~ /^18\./ { print $2; exit }')
if [ -z "$version" ]; then
    apt-get update -qq >&2
    version=$(apt-cache madison nodejs | awk -F' *[|] *' '$2 ~ /^18\./ { print $2; exit }')
fi
[ -n "$version" ] || { echo "dromlin: the Debian archive offers no Node.js 18" >&2; exit 1; }
sh "$(dirname "$0")/debian-unpack.sh" "$root" "nodejs=$version" "libnode108=$version"
root=$(cd "$root" && pwd)
lib=$(dirname "$(find "$root" -name 'libnode.so.*' | head -n 1)")
cat >"$root/node" <<LAUNCHER
#!/bin/sh
LD_LIBRARY_PATH="$lib\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}" exec "$root/usr/bin/node" "\$@"
LAUNCHER
chmod +x "$root/node"
echo "$root/node"
