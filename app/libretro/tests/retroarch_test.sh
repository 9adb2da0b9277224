#!/bin/sh
# The core in a real frontend: Debian's RetroArch, headless (null video, audio, input and
# menu drivers), configured to reach nothing beyond this machine. Its screenshot of frame N
# is the replay tool's picture of frame N; a game recorded as a BSV movie plays back to the
# same best score; a netplay host and client on 127.0.0.1, with other files in their save
# folders, play 1,800 frames and more with the same state frame for frame (the traced core
# logs a hash of its state after each frame); a movie's state loaded again after its game and
# another have saved higher bests, with rewind and run-ahead on, plays again exactly what it
# played the first time; and strace sees no connection but to this machine.
#   retroarch_test.sh CORE TRACED_CORE INFO REPLAY MEDIA_DIR SAMEPICTURE
set -u
. "$(dirname "$0")/../../../tests/lib.sh"
core=$(abs "$1") traced=$(abs "$2") info=$(abs "$3") replay=$(abs "$4") media=$(abs "$5")
same=$(abs "$6")
needs retroarch convert strace
with_work_dir
mkdir "$work/cores" "$work/info" "$work/home"
cp "$core" "$traced" "$work/cores/"
cp "$info" "$work/info/"

# config NAME [SETTING...]: a configuration of its own for each run, with its own folders.
config() {
    name=$1
    shift
    mkdir -p "$work/$name/saves" "$work/$name/states" "$work/$name/system"
    {
        for driver in video audio input menu; do echo "${driver}_driver = \"null\""; done
        echo "libretro_directory = \"$work/cores\""
        echo "libretro_info_path = \"$work/info\""
        echo "savefile_directory = \"$work/$name/saves\""
        echo "savestate_directory = \"$work/$name/states\""
        echo "system_directory = \"$work/$name/system\""
        echo "playlist_directory = \"$work/$name\""
        echo "content_history_path = \"$work/$name/history.lpl\""
        # Nothing from the internet: no updater lists, lobby, relay, traversal, achievements,
        # presence or thumbnails.
        echo 'core_updater_buildbot_cores_url = ""'
        echo 'core_updater_buildbot_assets_url = ""'
        for off in netplay_public_announce netplay_use_mitm_server netplay_nat_traversal \
            cheevos_enable discord_allow network_on_demand_thumbnails history_list_enable \
            content_runtime_log content_runtime_log_aggregate config_save_on_exit; do
            echo "$off = \"false\""
        done
        echo 'log_verbosity = "true"'
        echo 'libretro_log_level = "0"'
        for setting in "$@"; do echo "$setting"; done
    } >"$work/$name.cfg"
}
# retroarch NAME ARG...: RetroArch with that configuration, in its folder, its log in NAME.log;
# the traced core where CORE says so.
retroarch_run() {
    name=$1
    shift
    (cd "$work/$name" && HOME="$work/home" timeout 180 retroarch -c "$work/$name.cfg" \
        -L "$work/cores/$(basename "${CORE:-$core}")" --verbose "$@" </dev/null >"$work/$name.log" 2>&1)
}
# hashes NAME: "TICK HASH" for each frame the traced core ran in NAME.log, in the order run
# (a tick comes again where a state was loaded).
hashes() { sed -n 's/.*\[dromlin\] frame \([0-9]*\) state \([0-9a-f]*\)$/\1 \2/p' "$work/$1.log"; }
# final_hashes NAME: the last hash of each tick in NAME.log, the frame as it stands once every
# rollback or reload is done, into NAME.hashes.
final_hashes() { hashes "$1" | awk '{ h[$1] = $2 } END { for (t in h) print t, h[t] }' | sort -n >"$work/$1.hashes"; }
# finished WHAT RUN...: each run's log says nothing amiss, and its last hash of each tick is kept.
finished() {
    what=$1
    shift
    for run in "$@"; do
        problems=$(quiet "$run")
        [ -z "$problems" ] || fail "$what$run: $problems"
        final_hashes "$run"
    done
}
# compare_hashes A B FROM: over the ticks from FROM that both A and B ran, "BOTH DIFFER FIRST
# LAST": how many, how many differ, the first that does, the last compared.
compare_hashes() {
    awk -v from="$3" 'NR == FNR { a[$1] = $2; next } $1 < from { next }
        ($1 in a) { both++; last = $1; if (a[$1] != $2) { differ++; if (!first) first = $1 } }
        END { printf "%d %d %d %d\n", both, differ, first, last }' "$work/$1.hashes" "$work/$2.hashes"
}
best_of() { head -n 1 "$work/$1/saves/Dromlin.score" 2>/dev/null || echo none; }
# A quiet log: nothing of the core's went wrong (the null drivers' own complaints aside).
quiet() {
    grep '\[ERROR\]' "$work/$1.log" | grep -vE 'audio driver|menu driver|MIDI|failed_to_start_audio' |
        head -n 3
}

# ---- A screenshot of frame 300, and the connections made ----
config shot
retroarch_run shot --max-frames=300 --max-frames-ss --max-frames-ss-path="$work/shot/shot.png"
[ -f "$work/shot/shot.png" ] || fail "no screenshot: $(tail -n 3 "$work/shot.log")"
seed=$(sed -n 's/.*game started: seed \([0-9]*\), best .*/\1/p' "$work/shot.log" | head -n 1)
[ -n "$seed" ] || fail "the core's log has no seed: $(grep dromlin "$work/shot.log" | head -n 3)"
# The same 300 frames for the replay tool: the steady clock's milliseconds, no buttons.
{
    printf 'dromlin-demo 1\ngame test\nseed %s\nbest 0\nvolume 30\n' "$seed"
    awk 'BEGIN { for (f = 1; f <= 300; f++) printf "f %d\n", int(f * 1000 / 60) - int((f - 1) * 1000 / 60) }'
    echo "end 0 300"
} >"$work/shot.demo"
mkdir "$work/tool"
ln -s "$media" "$work/tool/Media"
printf 'demo %s\ndraw %s\n' "$work/shot.demo" "$work/tool/tool.bmp" | run_replay "$work/tool" "$replay" >"$work/tool.out" 2>&1
tail -n 1 "$work/tool.out" | grep -q '^demo reached' || fail "the replay tool: $(tail -n 2 "$work/tool.out")"
convert "$work/shot/shot.png" -depth 8 "rgb:$work/shot.rgb" && convert "$work/tool/tool.bmp" -depth 8 "rgb:$work/tool.rgb" ||
    fail "the pictures do not convert"
verdict=$("$same" "$work/shot.rgb" "$work/tool.rgb") || fail "RetroArch's frame 300 is not the replay tool's: $verdict"
echo "screenshot of frame 300 (seed $seed): the replay tool's picture"

# ---- A BSV movie, recorded and played back ----
# The playback starts a game of another seed (the clock's next second), which only the
# movie's own start can make the recorded game again. RetroArch 1.14 writes every input
# answer twice while recording and reads it once while playing back (a 600-frame movie holds
# 12 words a frame for the core's 6 reads), so its end of movie comes at twice the recorded
# frames: both runs stop at the recorded count, and show the same frame there.
seed_of() { sed -n 's/.*game started: seed \([0-9]*\), best .*/\1/p' "$work/$1.log" | head -n 1; }
config record
retroarch_run record --max-frames=2400 --max-frames-ss --max-frames-ss-path="$work/record.png" \
    -R "$work/game.bsv"
sleep 1.1
config playback
retroarch_run playback --max-frames=2400 --max-frames-ss --max-frames-ss-path="$work/playback.png" \
    -P "$work/game.bsv" --eof-exit
recorded=$(best_of record) played=$(best_of playback)
[ -s "$work/game.bsv" ] || fail "no movie recorded: $(tail -n 3 "$work/record.log")"
[ "$(seed_of record)" != "$(seed_of playback)" ] || fail "the playback started the same seed"
[ "$recorded" != none ] && [ "$recorded" = "$played" ] ||
    fail "the movie's best: recorded $recorded, played back $played"
cmp -s "$work/record.png" "$work/playback.png" || fail "the movie's frame 2400 is not the recorded one"
echo "BSV movie: best $recorded recorded (seed $(seed_of record)), $played played back (seed $(seed_of playback)), the same frame 2400"

# ---- Netplay on 127.0.0.1: 1,800 frames and more, the same state on both sides ----
# Both at the core's own 60 frames a second (flat out, the host would be done before the
# client joins); the client under strace, which sees every connection it makes. The client's
# save folder (RetroArch gives a netplay client its .netplay) holds a best higher than any
# round reaches and another volume: nothing read from it may enter the game.
port=$((50000 + $$ % 10000))
config host 'vrr_runloop_enable = "true"'
config client 'vrr_runloop_enable = "true"'
mkdir -p "$work/client/saves/.netplay"
printf '1e+06\n\n' >"$work/client/saves/.netplay/Dromlin.score"
printf '90\n\n' >"$work/client/saves/.netplay/volume.setting"
CORE=$traced retroarch_run host -H --port=$port --check-frames=30 --max-frames=2400 &
hostpid=$!
kill_at_exit $hostpid
i=0
while [ $i -lt 100 ] && ! grep -q 'joined as player 1' "$work/host.log" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
(cd "$work/client" && HOME="$work/home" timeout 180 strace -f -qq -e trace=connect -o "$work/connects" \
    retroarch -c "$work/client.cfg" -L "$work/cores/$(basename "$traced")" --verbose \
    -C 127.0.0.1 --port=$port --check-frames=30 --max-frames=2000 </dev/null >"$work/client.log" 2>&1)
wait $hostpid
grep -q "htons($port)" "$work/connects" || fail "strace saw no connection to the host"
outside=$(grep 'connect(' "$work/connects" | grep -vE 'AF_UNIX|AF_LOCAL|127\.0\.0\.1|::1' | head -n 3)
[ -z "$outside" ] || fail "connections beyond this machine: $outside"
grep -q 'joined as player 2' "$work/client.log" || fail "the client did not join: $(grep -i netplay "$work/client.log" | head -n 3)"
finished "netplay " host client
# Every tick both sides ran from the client's join (its first frames are a game of its own,
# until it takes the host's state), but for the last two seconds of the shorter (its last
# inputs may still be predicted): RetroArch's own check resyncs a client that drifts without a
# word, so the states themselves are compared.
joined=$(hashes client | awk 'NR > 1 && $1 != prev + 1 { print $1; exit } { prev = $1 }')
[ -n "$joined" ] || fail "netplay: the client never took the host's state"
set -- $(compare_hashes host client "${joined:-0}")
[ "$1" -ge 1500 ] || fail "netplay: only $1 frames ran on both sides"
[ "$2" = 0 ] || [ "$3" -gt $(($4 - 120)) ] || fail "netplay: $2 of $1 frames differ between host and client, from tick $3"
echo "netplay: the client joined; $1 frames compared with the host's (a best of 1e+06 in its folder); $(grep -c 'connect(' "$work/connects") connections, all on this machine"

# ---- A state loaded again, with rewind and run-ahead on ----
# A movie starts from the state it was recorded from: played back in the same folder, where
# the recording saved its bests and another game has since saved a higher one, the game goes
# on from that state exactly as it did the first time, frame for frame.
config again 'rewind_enable = "true"' 'rewind_granularity = "1"' 'run_ahead_enabled = "true"' \
    'run_ahead_frames = "2"' 'run_ahead_secondary_instance = "false"'
CORE=$traced retroarch_run again --max-frames=1500 -R "$work/again.bsv"
mv "$work/again.log" "$work/first.log"
recorded=$(best_of again)
printf '1e+06\n\n' >"$work/again/saves/Dromlin.score" # another game's, since
sleep 1.1
CORE=$traced retroarch_run again --max-frames=1500 -P "$work/again.bsv" --eof-exit
grep -q 'rewind buffer' "$work/again.log" || fail "no rewind: $(grep -i rewind "$work/again.log" | head -n 3)"
finished "state loaded again, run " first again
set -- $(compare_hashes first again 0)
[ "$recorded" != none ] || fail "the recording saved no best"
[ "$1" -ge 1000 ] || fail "the state loaded again ran only $1 of the recorded frames"
[ "$2" = 0 ] || fail "the state loaded again played otherwise: $2 of $1 frames differ, from tick $3"
echo "state loaded again (rewind and run-ahead on): $1 frames compared with the first time, with the recording's best $recorded and then 1e+06 in the folder"
finish retroarch
