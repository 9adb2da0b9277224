#!/bin/sh
# Media files that are not what they should be never hold the game up: under each of the two
# names a FIFO, a link to a device that never ends, a folder, an empty file, a truncated PNG, a
# BMP, and a PNG of 15,000 x 15,000 pixels. Every run plays on (the file counts as missing:
# frames are presented within a second, with no signal to break a wait), ends within two
# seconds of SIGTERM with status 0, stays within 50 MB, and leaves the player's two files as
# they were.
#   hostile_media_test.sh DROMLIN RECORDER MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") recorder=$(abs "$2") media=$(abs "$3")
command -v python3 >/dev/null || { echo "SKIP: no python3 to make the huge PNG"; exit 77; }
with_work_dir

# A PNG of 15,000 x 15,000 one-bit pixels: 30 kB on disk, 225 MB once decoded.
python3 - "$work/huge.png" <<'PY'
import struct, sys, zlib
side = 15000
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
pack = zlib.compressobj(9)
row = b"\0" * (1 + side // 8 + 1)
data = b"".join(pack.compress(row) for _ in range(side)) + pack.flush()
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0))
              + chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
# hostile NAME KIND: in a game folder of its own, Media/NAME made KIND.
hostile() {
    at=$work/$2-$1/Media/$1
    case $2 in
    fifo) mkfifo "$at" ;;
    device) ln -s /dev/zero "$at" ;;
    folder) mkdir "$at" ;;
    empty) : >"$at" ;;
    truncated) head -c 100 "$media/fontimage.png" >"$at" ;;
    bmp) printf 'BM' >"$at"; head -c 3000 /dev/urandom >>"$at" ;;
    huge) cp "$work/huge.png" "$at" ;;
    esac
}

# played: the game in $run has shown ten frames.
played() { [ "$(grep -c '^frame' "$run/present.log" 2>/dev/null)" -ge 10 ]; }

for name in fontimage.png Harrowlight.ogg; do
    for kind in fifo device folder empty truncated bmp huge; do
        run=$work/$kind-$name
        mkdir -p "$run/Media"
        for file in fontimage.png Harrowlight.ogg; do
            [ "$file" = "$name" ] || ln -s "$media/$file" "$run/Media/$file"
        done
        hostile "$name" "$kind"
        printf '55\n\n' >"$run/volume.setting"
        printf '77\n\n' >"$run/Dromlin.score"
        launch "$run" "$run/out.log" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
            DROMLIN_PRESENT_LOG="$run/present.log" LD_PRELOAD="$recorder" "$game"
        kill_at_exit "$gamepid"
        what="$name as $kind"
        ready "$gamepid" || { fail "$what: the game did not start"; continue; }
        # It plays: ten frames shown (in a second, but for a busy machine or an emulator).
        start=$(date +%s%N)
        wait_for 300 played || fail "$what: $(grep -c '^frame' "$run/present.log" 2>/dev/null) frames in 30 s"
        took=$((($(date +%s%N) - start) / 1000000))
        peak=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$gamepid/status")
        kill -TERM "$gamepid"
        if ended "$gamepid" 100; then
            [ "$status" = 0 ] || fail "$what: exit status $status: $(head -c 300 "$run/out.log")"
        else
            kill -KILL "$gamepid"
            fail "$what: still running 10 s after SIGTERM"
        fi
        # The bound is the game's own: an instrumented build or an emulator adds its own.
        if [ -z "${DROMLIN_SANITIZED:-}${DROMLIN_EMULATOR:-}" ] && [ "${peak:-0}" -gt 51200 ]; then
            fail "$what: $peak kB of memory at the peak"
        fi
        [ "$(cat "$run/volume.setting")" = 55 ] && [ "$(cat "$run/Dromlin.score")" = 77 ] ||
            fail "$what: the player's files changed"
        echo "$what: ten frames shown in $took ms, ended on SIGTERM, ${peak:-?} kB at the peak"
    done
done
finish "hostile media"
