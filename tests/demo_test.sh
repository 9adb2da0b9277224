#!/bin/sh
# Recorded games: a game played by xdotool under Xvfb at the paced 60 Hz with --record, then
# --play of the demo in the window, which reaches the recorded best score and count of frames
# and writes neither of the player's files; the replay tool's demo command plays it to the
# same end. Then the bad demos: each gives one line naming the file and the line, status 2.
# A playback is stopped by SIGTERM, or with "window" (where the system has no signals) by
# closing its window.
#   demo_test.sh DROMLIN REPLAY MEDIA_DIR [window]
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") replay=$(abs "$2") media=$(abs "$3")
needs Xvfb xdotool
with_work_dir
start_xvfb "$work" 1280x1024x24
mkdir "$work/home"
ln -s "$media" "$work/home/Media"
printf '7.5\n\n' >"$work/home/Dromlin.score"

launch "$work/home" "$work/record.log" SDL_AUDIODRIVER=dummy "$game" --record "$work/game.demo"
kill_at_exit "$gamepid"
window=$(find_window dromlin) || { fail "no window: $(head -c 300 "$work/record.log")"; finish demo; }
xdotool windowfocus --sync "$window"
sleep 1
# Steering both ways, the music up and down, several rounds; then Escape.
scripted_player 2
status=none
ended "$gamepid" 100 || fail "the recorded game did not end at Escape"
[ "$status" = none ] || [ "$status" = 0 ] ||
    fail "the recorded game ended with status $status: $(head -c 300 "$work/record.log")"
grep -q '^f [0-9]* .*d2' "$work/game.demo" || fail "no Left press in the demo"
grep -q 'd16' "$work/game.demo" && grep -q 'd17' "$work/game.demo" ||
    fail "no louder or quieter press in the demo"
tail -n 1 "$work/game.demo" | grep -q '^end ' || fail "the demo has no end line: $(tail -n 1 "$work/game.demo")"
frames=$(grep -c '^f ' "$work/game.demo")
echo "recorded $frames frames, $(wc -c <"$work/game.demo") bytes; $(tail -n 1 "$work/game.demo")"

# Playback in the window: the same end, and the player's files untouched.
sums=$(cd "$work/home" && cat Dromlin.score volume.setting | sha256sum)
launch "$work/home" "$work/play.log" SDL_AUDIODRIVER=dummy "$game" --play "$work/game.demo"
kill_at_exit "$gamepid"
status=none
# Paced as recorded: as long as the game was, but for a busy machine or an instrumented build.
ended "$gamepid" $((frames / 2 + 600)) || fail "the playback did not end by itself"
grep -q 'playback reached the recorded end' "$work/play.log" && [ "$status" = 0 ] ||
    fail "the playback (status $status): $(grep dromlin: "$work/play.log" | head -c 300)"
[ "$(cd "$work/home" && cat Dromlin.score volume.setting | sha256sum)" = "$sums" ] ||
    fail "the playback wrote the player's files"

# The replay tool: the same end, through the core alone.
mkdir "$work/tool"
echo "demo $work/game.demo" | run_replay "$work/tool" "$replay" >"$work/tool.out" 2>&1
verdict=$(tail -n 1 "$work/tool.out")
echo "replay tool: $verdict"
expected="demo reached best $(tail -n 1 "$work/game.demo" | cut -d' ' -f2) frames $frames"
[ "$verdict" = "$expected" ] || fail "the replay tool says '$verdict', not '$expected'"
[ ! -e "$work/tool/Dromlin.score" ] || fail "the replay tool's playback wrote a score file"

# Bad demos: one line, naming the file and the line, status 2, for the game and the tool.
good="$work/game.demo"
mkdir "$work/bad"
head -n 40 "$good" >"$work/bad/truncated"
head -c $(($(wc -c <"$good") - 3)) "$good" >"$work/bad/cut"
{ sed -n 1,5p "$good"; echo "end 0 0"; sed -n '6,10p' "$good"; } >"$work/bad/reordered"
sed '20s/^f [0-9]*/f 12x/' "$good" >"$work/bad/corrupted"
sed '1s/ 1$/ 2/' "$good" >"$work/bad/version"
sed '3s/.*/seed 4294967296/' "$good" >"$work/bad/seed"
sed '30s/^f [0-9]*/f 600001/' "$good" >"$work/bad/milliseconds"
sed '30s/$/ d99/' "$good" >"$work/bad/button"
sed '30s/$/ q/' "$good" >"$work/bad/quit"
printf 'dromlin-demo 1\ngame 1\nseed 1\nbest 0\nvolume 30\n' >"$work/bad/header"
awk 'BEGIN { printf "dromlin-demo 1\ngame 1\nseed 1\nbest 0\nvolume 30\n"; s = sprintf("%2000s", ""); print "f 16 " s }' >"$work/bad/long"
printf 'P6\n1 1\n255\n\0\0\0' >"$work/bad/binary"
# A NUL that begins a line after a line of 16 bytes or more (it read before the buffer once).
printf 'dromlin-demo 1\ngame 1.0.0-abcdefghijklmnop\n\0seed 1\nbest 0\nvolume 30\nend 0 0\n' >"$work/bad/nul"
# Numbers with something after them: each must be a whole word.
for junk in 1.5-3 12e3e4 1..2 1e; do
    sed "4s/.*/best $junk/" "$good" >"$work/bad/number$junk"
done
sed '5s/.*/volume 50-/' "$good" >"$work/bad/volume"
mkfifo "$work/bad/fifo" # no writer: a playback must not wait for one
# A terminal's escape sequence where the format's version stands: shown escaped, never raw.
{ printf 'dromlin-demo \033]0;owned\007\033[2J\n'; sed -n '2,$p' "$good"; } >"$work/bad/escape"
for name in truncated cut reordered corrupted version seed milliseconds button quit header long binary \
    nul number1.5-3 number12e3e4 number1..2 number1e volume fifo escape; do
    bad="$work/bad/$name"
    (cd "$work/home" && timeout 20 ${DROMLIN_EMULATOR:-} "$game" --play "$bad") >"$work/bad.out" 2>&1
    gs=$?
    echo "demo $bad" | (cd "$work/tool" && timeout 20 ${DROMLIN_EMULATOR:-} "$replay") >"$work/badtool.out" 2>&1
    ts=$?
    [ "$gs" = 2 ] && [ "$(wc -l <"$work/bad.out")" = 1 ] && grep -q "^dromlin: $bad:[0-9]*: " "$work/bad.out" ||
        fail "$name: the game (status $gs) says $(head -c 200 "$work/bad.out")"
    [ "$ts" = 2 ] && grep -q "^dromlin-replay: $bad:[0-9]*: " "$work/badtool.out" ||
        fail "$name: the tool (status $ts) says $(head -c 200 "$work/badtool.out")"
    if [ "$(tr -d '\033' <"$work/bad.out" | wc -c)" != "$(wc -c <"$work/bad.out")" ] ||
        [ "$(tr -d '\033' <"$work/badtool.out" | wc -c)" != "$(wc -c <"$work/badtool.out")" ]; then
        fail "$name: an escape byte reached the terminal"
    fi
    echo "$name: $(cat "$work/bad.out")"
done

# Recording into a FIFO: refused at once, whether it has a reader or not.
mkfifo "$work/record.fifo"
(cd "$work/home" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 20 ${DROMLIN_EMULATOR:-} \
    "$game" --record "$work/record.fifo") >"$work/fifo.out" 2>&1
fs=$?
[ "$fs" = 2 ] && grep -q "not a regular file" "$work/fifo.out" ||
    fail "--record into a FIFO (status $fs): $(head -c 200 "$work/fifo.out")"
timeout 30 cat "$work/record.fifo" >/dev/null &
reader=$!
(cd "$work/home" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 20 ${DROMLIN_EMULATOR:-} \
    "$game" --record "$work/record.fifo") >"$work/fifo.out" 2>&1
fs=$?
kill "$reader" 2>/dev/null
[ "$fs" = 2 ] && grep -q "not a regular file" "$work/fifo.out" ||
    fail "--record into a FIFO with a reader (status $fs): $(head -c 200 "$work/fifo.out")"
echo "record into a FIFO: $(cat "$work/fifo.out")"

# A playback stopped before its end says so and ends with a status of its own.
if [ "${4:-}" = window ]; then
    needs wmctrl
    launch "$work/home" "$work/stop.log" SDL_AUDIODRIVER=dummy "$game" --play "$good"
    kill_at_exit "$gamepid"
    window=$(find_window dromlin) && sleep 1 && wmctrl -i -c "$window" ||
        fail "no window to close: $(head -c 300 "$work/stop.log")"
else
    launch "$work/home" "$work/stop.log" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --play "$good"
    kill_at_exit "$gamepid"
    sleep 1
    kill -TERM "$gamepid"
fi
status=none
ended "$gamepid" 100 || fail "the stopped playback did not end"
[ "$status" = 3 ] && grep -q 'playback stopped at frame' "$work/stop.log" ||
    fail "a stopped playback (status $status): $(grep dromlin: "$work/stop.log" | head -c 300)"
echo "stopped playback: status $status, $(grep 'playback stopped' "$work/stop.log")"

# The shortest demos a game can leave (no frames, one, a quit in the first) play to their
# recorded end in the game as in the tool (the tool's trace: tests/traces/demo-edges).
for edge in "$(dirname "$0")"/demos/edges/*.demo; do
    edge=$(abs "$edge")
    (cd "$work/home" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 20 ${DROMLIN_EMULATOR:-} \
        "$game" --play "$edge") >"$work/edge.out" 2>&1
    es=$?
    [ "$es" = 0 ] && grep -q '^dromlin: playback reached the recorded end' "$work/edge.out" ||
        fail "$(basename "$edge"): the game (status $es) says $(head -c 200 "$work/edge.out")"
    echo "$(basename "$edge"): $(grep '^dromlin: playback' "$work/edge.out")"
done
finish demo
