#!/bin/sh
# The desktop's music through a real sound server: a private PulseAudio with a null sink, the
# game on SDL's PulseAudio driver, headless, until the server has played 15 s of its music.
# What the game did is what is judged: its stream asks the server for a buffer of at least
# 20 ms (the console's 256 samples, which sdl12-compat opens at 44.1 kHz, are 5.8 ms, on which
# the server underruns tens of times in 15 s), and what the server played is the song,
# recorded from the null sink's monitor and matched quarter-second by quarter-second: in
# order, nothing lost, repeated or garbled. The underruns the server logged are a figure,
# printed, since a busy machine adds them; the silences they put into the music are allowed
# for by the matcher, which says how far they set the song back.
# With a library folder as fourth argument, the game loads the SDL found there (sdl12-compat).
#   pulse_test.sh DROMLIN MUSIC_MATCH MEDIA_DIR [SDL_LIBRARY_DIR]
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") match=$(abs "$2") media=$(abs "$3") sdl=${4:-}
sdl_folder $# 4 "$sdl"
needs pulseaudio parec setpriv oggdec
with_work_dir
chmod 755 "$work"
# The server runs as a user of its own: PulseAudio refuses root but for a system-wide server.
server=$work/pulse
mkdir "$server"
as=""
if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$server"
    as="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
$as env HOME="$server" XDG_RUNTIME_DIR="$server" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --log-target=file:"$server/log" --log-level=debug -L "module-null-sink sink_name=null" \
    -L "module-native-protocol-unix socket=$server/native auth-anonymous=1" >/dev/null 2>&1 &
kill_at_exit $!
wait_for 100 test -S "$server/native" || { fail "the sound server did not start"; finish pulse; }

# The whole sink as the game's stream reaches it, at the song's own rate.
env PULSE_SERVER="unix:$server/native" parec -d null.monitor --format=s16le --rate=22050 \
    --channels=1 --raw "$work/recorded.raw" &
recorder=$!
kill_at_exit $recorder
# It records the silence from when it is connected: the game starts after that.
wait_for 100 test -s "$work/recorded.raw" || { fail "the recorder did not start"; finish pulse; }

mkdir "$work/home"
ln -s "$media" "$work/home/Media"
printf '100\n\n' >"$work/home/volume.setting" # the music at full scale: 8 bits hold it best
driver=pulse # classic SDL 1.2's name for it; SDL 2's is pulseaudio
if [ -n "$sdl" ]; then
    export LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    driver=pulseaudio
fi
launch "$work/home" "$work/game.log" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=$driver \
    PULSE_SERVER="unix:$server/native" "$game"
pid=$gamepid
kill_at_exit "$pid"
played() { [ "$("$match" --seconds "$work/recorded.raw" 22050)" -ge 15 ]; }
wait_for 600 played || fail "the server played less than 15 s of music in a minute"
kill -TERM "$pid"
kill "$recorder"
ended "$pid" 100 || fail "the game did not end on SIGTERM"
grep -q 'no sound device' "$work/game.log" && fail "the game found no sound: $(cat "$work/game.log")"
# The stream the game plays on is the last one it opened.
latency=$(sed -n 's/.*Final latency \([0-9.]*\) ms.*/\1/p' "$server/log" | tail -n 1)
underruns=$(grep -c 'end of underrun' "$server/log")
echo "${sdl:+sdl12-compat: }the game's stream: ${latency:-?} ms of buffer; $underruns underruns"
awk -v l="${latency:-0}" 'BEGIN { exit !(l >= 20) }' ||
    fail "the game's stream has ${latency:-no} ms of buffer, not 20 or more"
# One stream (classic SDL's pulse driver also opens a "Test stream" of its own first): a device
# closed and opened again keeps the game waiting for the server to drain it.
streams=$(grep 'sink-input\.c: *application\.name' "$server/log" | grep -vc '"Test stream"')
[ "$streams" = 1 ] || fail "the game opened $streams streams, not one"
oggdec -Q -R -o "$work/song.raw" "$media/Harrowlight.ogg"
"$match" "$work/song.raw" "$work/recorded.raw" 22050 || fail "what the server played is not the song"
finish "pulse"
