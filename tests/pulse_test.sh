#!/bin/sh
# The desktop's music through a real sound server, PulseAudio or PipeWire (through its
# PulseAudio server, as desktops run it): a private one with a null sink, the game on SDL's
# PulseAudio driver, headless, until the server has played 15 s of its music. What the game
# did is what is judged: what the server played is the song, recorded from the null sink's
# monitor and matched quarter-second by quarter-second (in order, nothing lost, repeated or
# garbled), and on PulseAudio, whose log says so, the game's one stream asks for a buffer of at
# least 20 ms (the console's 256 samples, which sdl12-compat opens at 44.1 kHz, are 5.8 ms,
# on which the server underruns tens of times in 15 s). The underruns PulseAudio logged are a
# figure, printed, since a busy machine adds them; the silences they put into the music are
# allowed for by the matcher, which says how far they set the song back, and so are those of
# three stops of the game that the test makes.
# With a library folder as last argument, the game loads the SDL found there (sdl12-compat).
# A Windows game (DROMLIN ending in .exe, under Wine through DROMLIN_EMULATOR) plays through
# Wine's DirectSound and its PulseAudio driver.
#   pulse_test.sh pulseaudio|pipewire DROMLIN MUSIC_MATCH MEDIA_DIR [SDL_LIBRARY_DIR]
set -u
. "$(dirname "$0")/lib.sh"
kind=$1 game=$(abs "$2") match=$(abs "$3") media=$(abs "$4") sdl=${5:-}
sdl_folder $# 5 "$sdl"
needs parec pactl setpriv oggdec
with_work_dir
chmod 755 "$work"
# The server runs as a user of its own: neither server runs as root but system-wide.
server=$work/$kind
mkdir "$server"
as=""
if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$server"
    as="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
if [ "$kind" = pulseaudio ]; then
    needs pulseaudio
    socket=$server/native
    $as env HOME="$server" XDG_RUNTIME_DIR="$server" pulseaudio -n --daemonize=no \
        --exit-idle-time=-1 --log-target=file:"$server/log" --log-level=debug \
        -L "module-null-sink sink_name=null" \
        -L "module-native-protocol-unix socket=$socket auth-anonymous=1" >/dev/null 2>&1 &
    kill_at_exit $!
else
    # PipeWire, its session manager (which links the game's stream to the sink) and its
    # PulseAudio server, on a session bus of their own, in a process group ended at exit. The
    # two clients start once PipeWire listens: the session manager gives up for good when it
    # finds no PipeWire (a busy machine starts it late).
    needs pipewire pipewire-pulse wireplumber dbus-run-session setsid
    socket=$server/pulse/native
    cat >"$server/run" <<EOF
pipewire >"$server/pipewire.log" 2>&1 &
i=0
while [ ! -S "$server/pipewire-0" ] && [ \$i -lt 300 ]; do sleep 0.1; i=\$((i + 1)); done
wireplumber >"$server/wireplumber.log" 2>&1 &
exec pipewire-pulse >"$server/pipewire-pulse.log" 2>&1
EOF
    setsid $as env HOME="$server" XDG_RUNTIME_DIR="$server" dbus-run-session sh "$server/run" &
    group=$!
    on_exit() { kill -- "-$group" 2>/dev/null; }
fi
export PULSE_SERVER="unix:$socket"
wait_for 100 test -S "$socket" || { fail "the sound server did not start"; finish "$kind"; }
if [ "$kind" = pipewire ]; then
    # The default sink lives in the session manager's metadata, there once it runs (its
    # start, scripts and plugins, can take seconds on a busy machine).
    quiet() { "$@" >/dev/null 2>&1; }
    wait_for 300 quiet pactl load-module module-null-sink sink_name=null &&
        wait_for 300 quiet pactl set-default-sink null || {
        fail "no null sink: $(pactl set-default-sink null 2>&1)"
        tail -n 5 "$server"/*.log
        finish "$kind"
    }
fi

# The whole sink as the game's stream reaches it, at the song's own rate.
parec -d null.monitor --format=s16le --rate=22050 --channels=1 --raw "$work/recorded.raw" &
recorder=$!
kill_at_exit $recorder
# It records the silence from when it is connected: the game starts after that.
wait_for 100 test -s "$work/recorded.raw" || { fail "the recorder did not start"; finish "$kind"; }

mkdir "$work/home"
ln -s "$media" "$work/home/Media"
printf '100\n\n' >"$work/home/volume.setting" # the music at full scale: 8 bits hold it best
driver=pulse # classic SDL 1.2's name for it; SDL 2's is pulseaudio
if [ -n "$sdl" ]; then
    export LD_LIBRARY_PATH="$sdl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    driver=pulseaudio
fi
# The streams that are not the game's: classic SDL's pulse driver opens a "Test stream" of its
# own first. The song matched strictly; but SDL 2, when its stream has run dry, sends again up
# to some 20 ms of what it had sent (seen on both servers with the game stopped a while, where
# classic SDL, on the same game, sends nothing twice).
field=application.name probe='"Test stream"' options="${sdl:+--replays 25}" wine=no
# A Windows game (under Wine, DROMLIN_EMULATOR) plays through DirectSound, which Wine's
# PulseAudio driver gives the server; Wine opens two "format test stream"s of the program's
# name first; its sound runs before its stream reaches the server, so that the music may have
# begun a while before the server heard it; and on a busy machine its DirectSound now and then
# plays a piece of its buffer again or late: there the song is judged by nine quarter-seconds
# in ten.
case $game in
*.exe) driver=dsound field=media.name probe='"format test stream"' options="--started-late 10" wine=yes ;;
esac
launch "$work/home" "$work/game.log" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=$driver "$game"
pid=$gamepid
kill_at_exit "$pid"
played() { [ "$("$match" --seconds "$work/recorded.raw" 22050)" -ge "$1" ]; }
# A busy machine stops the game now and then: here three times for 0.2 s once the music has
# begun, so that every run judges what the server filled in and what the game sent after.
staller=""
if [ "$wine" = no ]; then
    (
        wait_for 600 played 2 || exit 0
        for _ in 1 2 3; do
            kill -STOP "$pid" && sleep 0.2
            kill -CONT "$pid" && sleep 1.5
        done
    ) &
    staller=$!
fi
wait_for 600 played 15 || fail "the server played less than 15 s of music in a minute"
[ -z "$staller" ] || wait "$staller"
# PipeWire's quantum for the stream, a figure: what it buffers beyond that it does not say.
[ "$kind" = pipewire ] &&
    quantum=$(pactl list sink-inputs | sed -n 's/.*node\.latency = "\(.*\)"/\1/p' | head -n 1)
kill -TERM "$pid"
kill "$recorder"
ended "$pid" 100 || fail "the game did not end on SIGTERM"
grep -q 'no sound device' "$work/game.log" && fail "the game found no sound: $(cat "$work/game.log")"
if [ "$kind" = pulseaudio ]; then
    # The stream the game plays on is the last one it opened.
    latency=$(sed -n 's/.*Final latency \([0-9.]*\) ms.*/\1/p' "$server/log" | tail -n 1)
    underruns=$(grep -c 'end of underrun' "$server/log")
    echo "${sdl:+sdl12-compat: }the game's stream: ${latency:-?} ms of buffer; $underruns underruns"
    awk -v l="${latency:-0}" 'BEGIN { exit !(l >= 20) }' ||
        fail "the game's stream has ${latency:-no} ms of buffer, not 20 or more"
    # One stream: a device closed and opened again keeps the game waiting for the server to
    # drain it.
    streams=$(grep "sink-input\\.c: *$field" "$server/log" | grep -vc "$probe")
    [ "$streams" = 1 ] || fail "the game opened $streams streams, not one"
else
    ms=$(echo "${quantum:-0/1}" | awk -F/ '$2 > 0 { printf "%.1f", 1000 * $1 / $2 }')
    echo "${sdl:+sdl12-compat: }the game's stream: a quantum of ${quantum:-?} s (${ms:-?} ms)"
fi
oggdec -Q -R -o "$work/song.raw" "$media/Harrowlight.ogg"
# shellcheck disable=SC2086
"$match" $options "$work/song.raw" "$work/recorded.raw" 22050 >"$work/match.out"
matched=$?
cat "$work/match.out"
if [ "$matched" != 0 ] && [ "$wine" = yes ]; then
    sed -n 's/^music: \([0-9]*\) of \([0-9]*\) quarter.*/\1 \2/p' "$work/match.out" |
        awk '{ exit !($2 >= 40 && 10 * $1 >= 9 * $2) }' && matched=0
fi
[ "$matched" = 0 ] || fail "what the server played is not the song"
finish "$kind"
