#!/bin/sh
# The console's static build, under qemu-arm-static with an ARMv4T CPU (-cpu ti925t, an
# ARM9 like the GP2X's ARM920T, which has no clz, blx, ldrd or VFP): it runs, plays exactly
# what this machine's build plays, keeps its best score in the file format, and makes no
# system call outside tests/gp2x/syscalls.txt, the ones Linux 2.4 has.
#   gp2x_check.sh SOURCE_DIR NATIVE_REPLAY
set -u
. "$(dirname "$0")/lib.sh"
source=$(abs "$1") native=$(abs "$2")
command -v qemu-arm-static >/dev/null || { echo "SKIP: no qemu-arm-static"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$source/tools/gp2x-build.sh" "$work/build" >"$work/build.log" 2>&1 || {
    cat "$work/build.log"
    fail "tools/gp2x-build.sh failed"
    finish gp2x
}
core=$work/build/dromlin-core
file "$core" | grep -q 'statically linked' || fail "not static: $(file "$core")"
arm-none-eabi-readelf -A "$core" | grep -q "Tag_CPU_arch: v4T" || fail "not ARMv4T"
arm-none-eabi-readelf -A "$core" | grep -q "Tag_FP_arch" && fail "uses floating-point hardware"
mkdir "$work/native" "$work/arm"
steering_script 3000 >"$work/script"
(cd "$work/native" && "$native" <"$work/script" | tail -n 1 >"$work/native.txt")
(cd "$work/arm" && qemu-arm-static -cpu ti925t "$core" >"$work/arm.txt" 2>"$work/arm.err")
[ -s "$work/arm.txt" ] && cmp -s "$work/native.txt" "$work/arm.txt" ||
    fail "the console's build plays otherwise: $(cat "$work/arm.txt" "$work/arm.err" | head -c 400)"
cmp -s "$work/native/Dromlin.score" "$work/arm/Dromlin.score" || fail "the score files differ"
# Again with a stored best score to read and a temporary in the way, under -strace.
printf '12\n\n' >"$work/arm/Dromlin.score"
: >"$work/arm/Dromlin.score.new"
(cd "$work/arm" && qemu-arm-static -cpu ti925t -strace "$core" 2>"$work/strace" >/dev/null)
calls=$(sed -n 's/^[0-9]* \([a-z_0-9]*\)(.*/\1/p' "$work/strace" | sort -u)
[ -n "$calls" ] || fail "no system calls seen"
for call in $calls; do
    grep -q "^$call " "$source/tests/gp2x/syscalls.txt" || fail "a system call Linux 2.4 may lack: $call"
done
echo "system calls: $(echo $calls)"
echo "size: $(wc -c <"$work/build/dromlin-core.stripped") bytes, stripped"
finish "gp2x"
