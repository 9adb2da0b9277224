#!/bin/sh
# The console's static build (tools/gp2x-build.sh) under qemu-arm-static with an ARMv4T CPU
# (-cpu ti925t, an ARM9 like the GP2X's ARM920T: no clz, blx, ldrd or VFP):
#   - both programs are static ARMv4T soft-float, with no loader, no ARMv5 or VFP instruction
#     and no use of the kernel's user helpers;
#   - our C library layer passes its own test;
#   - the replay tool plays and draws the committed traces exactly as recorded;
#   - the game, with its devices pointed at stand-ins (a file as the framebuffer, a pipe of
#     button masks, a file as the sound device), shows its picture, steers left while the
#     left bit is set, writes the music, and leaves on SELECT through the launcher hand-over,
#     as it does when it crashes;
#   - every system call of these runs is in tests/gp2x/syscalls.txt, the ones Linux 2.4 has.
#   gp2x_check.sh SOURCE_DIR BUILD_DIR
set -u
. "$(dirname "$0")/lib.sh"
source=$(abs "$1")
command -v qemu-arm-static >/dev/null || { echo "SKIP: no qemu-arm-static"; exit 77; }
sh "$source/tools/gp2x-build.sh" "$2" >"$2.log" 2>&1 || {
    tail -n 40 "$2.log"
    fail "tools/gp2x-build.sh failed"
    finish gp2x
}
build=$(abs "$2")
with_work_dir
arm="qemu-arm-static -cpu ti925t"

# ---- What the programs are made of ----
for program in dromlin dromlin-replay; do
    binary=$build/$program
    file "$binary" | grep -q 'statically linked' || fail "$program is not static: $(file "$binary")"
    arm-none-eabi-readelf -lW "$binary" | grep -q INTERP && fail "$program asks for a loader"
    arm-none-eabi-readelf -A "$binary" | grep -q "Tag_CPU_arch: v4T" || fail "$program is not ARMv4T"
    arm-none-eabi-readelf -A "$binary" | grep -q "Tag_FP_arch" && fail "$program uses an FPU"
    # Every instruction is one of ARMv4T's, as objdump names them, with a condition and the
    # flag-setting s where they apply; udf, the undefined instruction, traps on every ARM
    # (abort's). The only exceptions are libgcc's unwinder helpers that save and restore VFP,
    # iWMMXt and FPA registers: reached only for frames whose unwind tables say they saved
    # such registers, which no soft-float ARMv4T code does. The user helpers at the top of
    # memory, which only Linux 2.6.12 and later map, are never reached for either.
    arm-none-eabi-objdump -d "$binary" >"$work/$program.s"
    newer=$(awk -F'\t' '
        BEGIN {
            c = "(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?"
            data = "^(and|eor|sub|rsb|add|adc|sbc|rsc|orr|mov|bic|mvn|lsl|lsr|asr|ror|rrx|mul|mla|umull|umlal|smull|smlal)s?" c "s?$"
            test = "^(tst|teq|cmp|cmn)" c "$"
            memory = "^(ldr|str)" c "(b|h|sb|sh|t|bt)?" c "$"
            multiple = "^(ldm|stm)" c "(ia|ib|da|db|fd|fa|ed|ea)?" c "$"
            other = "^(push|pop|swp|swpb|b|bl|bx|mrs|msr|svc|swi|nop|udf)" c "$"
        }
        /^[0-9a-f]+ <.*>:$/ { f = $0; exempt = f ~ /<__gnu_Unwind_(Save|Restore)_(VFP|VFP_D|VFP_D_16_to_31|WMMXD|WMMXC)>:$/ }
        /^ *[0-9a-f]+:\t/ && !exempt {
            split($3, word, " "); op = word[1]
            if (op ~ /^\./ || op ~ data || op ~ test || op ~ memory || op ~ multiple || op ~ other) next
            print f, op }' "$work/$program.s" | head -n 3)
    [ -z "$newer" ] || fail "$program has instructions that are not ARMv4T's: $newer"
    grep -qE 'ffff0f[a-f0-9]0' "$work/$program.s" && fail "$program reaches for the kernel's user helpers"
    echo "$program: $(wc -c <"$binary.stripped") bytes stripped"
done

# ---- Our C library layer on its own ----
cpu="-march=armv4t -marm -mfloat-abi=soft"
# shellcheck disable=SC2086
arm-none-eabi-gcc $cpu -std=gnu11 -O2 -Wall -Wextra -Werror -include "$source/app/console/gp2x/posix.h" \
    -c "$source/tests/gp2x/layer_test.c" -o "$work/layer_test.o" &&
    # shellcheck disable=SC2086
    arm-none-eabi-gcc $cpu -static -nostartfiles "$work/layer_test.o" \
        "$build/cmake/app/console/libdromlin_system.a" -Wl,-u,_start \
        -o "$work/layer_test" || fail "the layer's test does not build"
mkdir "$work/layer"
(cd "$work/layer" && $arm -strace "$work/layer_test" >"$work/layer.out" 2>"$work/layer.strace")
status=$?
cat "$work/layer.out"
[ "$status" = 7 ] && ! grep -q FAIL "$work/layer.out" || fail "the layer's test ended with status $status"

# ---- The replay tool: the very game of this machine ----
# The committed traces, the drawn picture among them (the font through our PNG loader, the
# console's SDL blitting); and the system calls that drawing takes.
DROMLIN_EMULATOR=$arm sh "$source/tests/trace_check.sh" "$build/dromlin-replay" "$source/Media" ||
    fail "the console's replay tool plays otherwise than recorded"
mkdir "$work/replay"
ln -s "$source/Media" "$work/replay/Media"
(cd "$work/replay" && $arm -strace "$build/dromlin-replay" <"$source/tests/traces/picture.txt" \
    >/dev/null 2>"$work/replay.strace")

# ---- The SD card's folder, unzipped as a player does into the card's game folder ----
command -v unzip >/dev/null || fail "no unzip"
mkdir "$work/card"
unzip -q "$build/dromlin-gp2x.zip" -d "$work/card" || fail "the zip does not unpack"
listed=$(cd "$work/card" && find . -type f | sort | tr '\n' ' ')
[ "$listed" = "./dromlin/Media/Harrowlight.ogg ./dromlin/Media/fontimage.png ./dromlin/dromlin.gpe ./dromlin/dromlin.png " ] ||
    fail "the zip holds: $listed"
cmp -s "$work/card/dromlin/dromlin.gpe" "$build/dromlin.stripped" || fail "dromlin.gpe is not the stripped game"
cmp -s "$work/card/dromlin/Media/fontimage.png" "$source/Media/fontimage.png" &&
    cmp -s "$work/card/dromlin/Media/Harrowlight.ogg" "$source/Media/Harrowlight.ogg" ||
    fail "the card's media are not the game's"
[ "$(identify -format %wx%h "$work/card/dromlin/dromlin.png" 2>/dev/null)" = 20x15 ] ||
    fail "the icon is not the 20 x 15 the menu shows"
echo "card: $(cd "$work/card" && find . -type f | sort | tr '\n' ' ')"

# ---- The game on stand-in devices, started as the menu starts it: in its card folder ----
game=$work/card/dromlin
printf '100\n' >"$game/volume.setting" # full volume: the sound bytes are the decoded music's own
dd if=/dev/zero of="$game/fb" bs=640 count=240 2>/dev/null
mkfifo "$game/gpio"
: >"$game/dsp"
(cd "$game" && SDL_FBDEV=fb SDL_JOYSTICK_DEVICE=gpio SDL_PATH_DSP=dsp \
    exec $arm -strace ./dromlin.gpe >"$work/game.out" 2>"$work/game.strace") &
pid=$!
remember "$pid"
exec 3<>"$game/gpio" # a writer that never blocks and keeps the pipe open for the game
mask() { # BITS...: the buttons held from now on, as the 32-bit little-endian mask
    m=0
    for bit in "$@"; do m=$((m | 1 << bit)); done
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((m & 255)) $((m >> 8 & 255)) $((m >> 16 & 255)) $((m >> 24 & 255)))" >&3
}
# od_nonzero FILE: the framebuffer has been drawn into.
od_nonzero() { od -An -tx1 "$1" | grep -q '[1-9a-f]'; }
# picture FILE: "white grey ballx text widest" of a framebuffer snapshot: the white and grey
# (the ball, 175,175,175) pixels, the mean column of the grey ones, the dark pixels in the
# text rows 5-44 and the most dark pixels in one row below them (a bar).
picture() {
    od -An -v -tu2 -w640 "$1" | awk '
        { y = NR - 1; dark = 0
          for (x = 1; x <= NF; x++) {
              if ($x == 65535) white++
              else if ($x == 44405) { grey++; sumx += x - 1 }
              else if ($x == 0) { dark++; if (y >= 5 && y <= 44) text++ }
          }
          if (y > 44 && dark > widest) widest = dark }
        END { printf "%d %d %.1f %d %d\n", white, grey, grey ? sumx / grey : -1, text, widest }'
}
i=0
while [ $i -lt 300 ] && ! od -An -tx1 "$game/fb" | grep -q '[1-9a-f]'; do
    sleep 0.1
    i=$((i + 1))
done
cp "$game/fb" "$work/first"
set -- $(picture "$work/first")
[ "$1" -gt 38400 ] && [ "$4" -gt 300 ] ||
    fail "no game picture in the framebuffer: white $1, text $4 (after $i polls)"
# The ball falls from the middle and comes to rest on the first row of bars to rise.
i=0
while [ $i -lt 100 ]; do
    cp "$game/fb" "$work/ball"
    set -- $(picture "$work/ball")
    [ "$2" -gt 50 ] && break
    sleep 0.1
    i=$((i + 1))
done
if [ "$2" -gt 50 ]; then
    echo "picture: $1 white, ball of $2 grey pixels at column $3, $4 text pixels, widest bar $5"
else
    fail "no ball in the framebuffer: white $1, grey $2, text $4"
fi
# steers_left WHAT BIT: held, the bit makes the ball run to the left wall and stay there, but
# for a new round now and then, which starts it in the middle again; it is never right of the
# middle.
steers_left() {
    mask "$2"
    sleep 0.3
    wall=0 right=0 columns=""
    for n in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
        cp "$game/fb" "$work/left"
        set -- "$1" $(picture "$work/left")
        columns="$columns $4"
        case $(awk -v x="$4" 'BEGIN { print (x > 160 ? "right" : x >= 0 && x < 20 ? "wall" : "") }') in
        wall) wall=$((wall + 1)) ;;
        right) right=$((right + 1)) ;;
        esac
        sleep 0.05
    done
    mask
    [ "$wall" -ge 8 ] && [ "$right" = 0 ] ||
        fail "$1 held, the ball was at the left wall in only $wall of 20 snapshots:$columns"
    echo "steering with $1: the ball at the left wall in $wall of 20 snapshots, at columns$columns"
    # Back to the middle for the next: the round restarts it there sooner or later.
    sleep 1.5
}
steers_left "left (bit 2)" 2
# The stick reports its diagonals on bits of their own: down-left is bit 3 alone.
steers_left "down-left alone (bit 3)" 3
sleep 0.3
mask 9
i=0
while [ $i -lt 200 ] && running "$pid"; do
    sleep 0.1
    i=$((i + 1))
done
if running "$pid"; then
    fail "the game did not leave on SELECT"
    kill -9 "$pid"
fi
wait "$pid"
status=$?
exec 3>&-
[ "$status" = 0 ] || fail "the game ended with status $status: $(head -c 300 "$work/game.out")"
grep -q '^[0-9]* chdir("/usr/gp2x")' "$work/game.strace" || fail "no chdir to /usr/gp2x"
grep -q '^[0-9]* execve("/usr/gp2x/gp2xmenu",{"/usr/gp2x/gp2xmenu",NULL})' "$work/game.strace" ||
    fail "no hand-over to /usr/gp2x/gp2xmenu"
saved=$(grep -n 'rename("volume.setting' "$work/game.strace" | head -n 1 | cut -d: -f1)
handed=$(grep -n 'execve(' "$work/game.strace" | head -n 1 | cut -d: -f1)
[ -n "$saved" ] && [ -n "$handed" ] && [ "$saved" -lt "$handed" ] ||
    fail "the volume was not saved before the hand-over"
[ "$(od -An -c "$game/volume.setting" | tr -d ' ')" = '100\n\n' ] ||
    fail "volume.setting holds $(od -An -c "$game/volume.setting")"

# The sound: U8 mono from the song's first sample on. SDL turns a 16-bit sample s into the
# byte floor(s / 256) + 128, and full volume keeps it; Tremor's integer decoding may differ
# from libvorbis's by one step, so each byte may be one off the reference.
bytes=$(wc -c <"$game/dsp")
if [ "$bytes" -lt 22050 ]; then
    fail "only $bytes bytes of sound"
else
    oggdec -Q -R -o "$work/song.raw" "$source/Media/Harrowlight.ogg"
    od -An -v -td2 -w2 -N 44100 "$work/song.raw" >"$work/song.txt"
    od -An -v -tu1 -w1 -N 22050 "$game/dsp" >"$work/dsp.txt"
    off=$(paste "$work/song.txt" "$work/dsp.txt" | awk '
        { s = $1; hi = (s - (s % 256 + 256) % 256) / 256; d = $2 - (hi + 128)
          if (d > 1 || d < -1) bad++; if ($2 != 128) sound++ }
        END { print bad + 0, sound + 0 }')
    set -- $off
    [ "$1" = 0 ] && [ "$2" -gt 11025 ] ||
        fail "the sound is not the song: $1 of 22050 bytes off it, $2 not silent"
    echo "sound: $bytes bytes; the first second is the song's, $2 bytes of it not silent"
fi

# ---- Every way out ends in the hand-over ----
# handed WHAT: the run's strace shows the launcher started, after a chdir to its folder.
handed() {
    grep -q '^[0-9]* chdir("/usr/gp2x")' "$work/$1.strace" &&
        grep -q '^[0-9]* execve("/usr/gp2x/gp2xmenu",{"/usr/gp2x/gp2xmenu",NULL})' "$work/$1.strace" ||
        fail "$1: no hand-over to the launcher: $(tail -n 3 "$work/$1.strace")"
}
# No framebuffer: the video mode fails, and the console is handed back at once.
mkdir "$work/nofb"
(cd "$work/nofb" && SDL_FBDEV=missing SDL_JOYSTICK_DEVICE=/dev/null SDL_PATH_DSP=dsp \
    timeout 60 $arm -strace "$build/dromlin" >"$work/nofb.out" 2>"$work/nofb.strace")
status=$?
[ "$status" = 1 ] || fail "no framebuffer: status $status, not 1"
handed nofb
# No media: it plays without text and music, and SELECT hands over as ever.
mkdir "$work/nomedia"
dd if=/dev/zero of="$work/nomedia/fb" bs=640 count=240 2>/dev/null
mkfifo "$work/nomedia/gpio"
(cd "$work/nomedia" && SDL_FBDEV=fb SDL_JOYSTICK_DEVICE=gpio SDL_PATH_DSP=dsp \
    exec $arm -strace "$build/dromlin" >"$work/nomedia.out" 2>"$work/nomedia.strace") &
pid=$!
exec 3<>"$work/nomedia/gpio"
wait_for 300 od_nonzero "$work/nomedia/fb" || fail "no media: no picture"
mask 9
if ended "$pid" 200; then
    handed nomedia
else
    fail "no media: the game did not leave on SELECT"
    kill -9 "$pid"
fi
exec 3>&-

# A crash: the launcher is started from the signal's handler, never a frozen last frame.
for signal in SEGV ABRT BUS; do
    run=crash$signal
    mkdir "$work/$run"
    dd if=/dev/zero of="$work/$run/fb" bs=640 count=240 2>/dev/null
    (cd "$work/$run" && SDL_FBDEV=fb SDL_JOYSTICK_DEVICE=/dev/null SDL_PATH_DSP=dsp \
        exec $arm -strace "$build/dromlin" >"$work/$run.out" 2>"$work/$run.strace") &
    pid=$!
    wait_for 300 od_nonzero "$work/$run/fb" || fail "$run: no picture"
    kill -"$signal" "$pid"
    if ended "$pid" 200; then
        handed "$run"
        # Straight from the handler: no exit sequence ran before it (the volume is not saved).
        [ ! -e "$work/$run/volume.setting" ] || fail "$run: the exit sequence ran"
    else
        fail "$run: the game did not end"
        kill -9 "$pid"
    fi
done

# ---- System calls ----
calls=$(cat "$work/layer.strace" "$work/replay.strace" "$work/game.strace" "$work/nofb.strace" \
    "$work/nomedia.strace" "$work"/crash*.strace | sed -n 's/^[0-9]* \([a-z_0-9]*\)(.*/\1/p' | sort -u)
[ -n "$calls" ] || fail "no system calls seen"
for call in $calls; do
    grep -q "^$call " "$source/tests/gp2x/syscalls.txt" || fail "a system call Linux 2.4 may lack: $call"
done
echo "system calls: $(echo $calls)"
finish gp2x
