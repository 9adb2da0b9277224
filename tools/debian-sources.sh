#!/bin/sh
# Fetches Debian source packages into OUT/downloads with a private apt configuration in
# OUT/apt, which leaves the machine's own untouched; apt checks them against the signed
# archive. Arguments as apt-get source takes them (--tar-only for the upstream tarball alone).
#   tools/debian-sources.sh OUT PACKAGE[=VERSION]...
set -eu
out=$1
shift
apt_dir=$out/apt
if [ ! -f "$apt_dir/apt.conf" ]; then
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources"
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] && sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt_dir/sources/$(basename "$list")"
    done
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] && sed -n 's/^deb /deb-src /p' "$list" >>"$apt_dir/sources/src.list"
    done
    cat >"$apt_dir/apt.conf.new" <<CONF
Dir::Etc::SourceList "$apt_dir/sources/src.list";
Dir::Etc::SourceParts "$apt_dir/sources";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
Debug::NoLocking "true";
APT::Sandbox::User "$(id -un)";
CONF
    touch "$apt_dir/sources/src.list"
    APT_CONFIG=$apt_dir/apt.conf.new apt-get update -qq
    mv "$apt_dir/apt.conf.new" "$apt_dir/apt.conf"
fi
mkdir -p "$out/downloads"
cd "$out/downloads" && APT_CONFIG=$apt_dir/apt.conf apt-get source -qq --download-only "$@"
