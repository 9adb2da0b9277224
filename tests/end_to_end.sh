#!/bin/sh
# The real game binary, headless: start-up, music through the disk audio driver, the exit
# sequence on SIGTERM, and the hand-over to the console's launcher, which starts with every
# signal at its default (the game is started with two ignored, as a console's may be).
#   end_to_end.sh DROMLIN SHIM MEDIA_DIR
set -u
. "$(dirname "$0")/lib.sh"
game=$(abs "$1") shim=$(abs "$2") media=$(abs "$3")
with_work_dir

# run NAME SECONDS: runs the game in $work/NAME for a while, then ends it with SIGTERM.
# AUDIO names the audio driver (disk, into NAME/audio.raw, by default); PRELOAD=""
# leaves out the hand-over recorder, so that the real execl runs.
run() {
    dir="$work/$1"
    mkdir -p "$dir"
    # A folder with a Media folder keeps the game's files; a case without one must not reach
    # the real player's folder.
    launch "$dir" "$dir/out.log" XDG_DATA_HOME="$dir/xdg" SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER="${AUDIO:-disk}" SDL_DISKAUDIOFILE="$dir/audio.raw" SDL_DISKAUDIODELAY=5 \
        DROMLIN_HANDOVER_LOG="$dir/handover.log" LD_PRELOAD="${PRELOAD-$shim}" \
        IGNORED_SIGNALS=ALRM,USR1 "$game"
    pid=$gamepid
    ready "$pid"
    sleep "$2"
    kill -TERM "$pid"
    # A game stuck before its frame loop never sees the quit event: give it five seconds.
    i=0
    while [ $i -lt 50 ] && running "$pid"; do sleep 0.1; i=$((i + 1)); done
    if running "$pid"; then
        kill -KILL "$pid"
        wait "$pid"
        echo hung >"$work/$1.status"
    else
        wait "$pid"
        echo $? >"$work/$1.status"
    fi
}

# True when every sample of the unsigned 8-bit output is the silence value 128. SKIP bytes
# at the start are passed over: the music starts at the mixer's own volume, and until the
# first frame hands the mixer the stored volume some of it may be mixed (longer on a slow
# machine or under an emulator).
silent() {
    [ -z "$(od -An -v -j "${2:-0}" -tu1 "$1" | tr -s ' ' '\n' | grep -vx -e 128 -e '' | head -n 1)" ]
}

setup() { mkdir -p "$work/$1/Media" && cp "$media"/* "$work/$1/Media/"; }

# 1. Fresh directory: music plays, exit writes the default volume and hands over.
setup fresh
run fresh 2
d=$work/fresh
[ "$(cat "$work/fresh.status")" = 0 ] || fail "fresh: exit status $(cat "$work/fresh.status")"
[ "$(od -An -tx1 "$d/volume.setting" | tr -d ' \n')" = 33300a0a ] ||
    fail "fresh: volume.setting is not 30 and two line feeds"
[ -s "$d/audio.raw" ] || fail "fresh: no audio was written"
silent "$d/audio.raw" && fail "fresh: the music is silent at volume 30"
printf 'chdir /usr/gp2x\nexecl /usr/gp2x/gp2xmenu [/usr/gp2x/gp2xmenu]\n' >"$work/expected"
cmp -s "$d/handover.log" "$work/expected" || {
    fail "fresh: hand-over was not chdir then execl of the launcher, no signal ignored or held"
    cat "$d/handover.log"
}

# 2. A stored volume of 0 is silence from the first frame on, and is written back.
setup quiet
printf '0\n\n' >"$work/quiet/volume.setting"
run quiet 2
[ "$(cat "$work/quiet.status")" = 0 ] || fail "quiet: exit status $(cat "$work/quiet.status")"
[ -s "$work/quiet/audio.raw" ] || fail "quiet: no audio was written"
bytes=$(wc -c <"$work/quiet/audio.raw")
[ "$bytes" -gt 4096 ] || fail "quiet: too little audio to judge"
silent "$work/quiet/audio.raw" $((bytes / 2)) || fail "quiet: sound at volume 0"
[ "$(cat "$work/quiet/volume.setting")" = 0 ] || fail "quiet: volume.setting changed"

# 3. No music file: the game still runs and exits normally.
setup nomusic
rm "$work/nomusic/Media/Harrowlight.ogg"
run nomusic 1
[ "$(cat "$work/nomusic.status")" = 0 ] || fail "nomusic: exit status $(cat "$work/nomusic.status")"
[ -f "$work/nomusic/volume.setting" ] || fail "nomusic: no volume.setting at exit"

# 4. Faults in the files: the game starts, plays and exits normally, and reports nothing.
fault() { # NAME: set up $work/NAME/Media and the fault in it first
    run "$1" 1
    [ "$(cat "$work/$1.status")" = 0 ] || fail "$1: exit status $(cat "$work/$1.status")"
}
setup score-dir && mkdir "$work/score-dir/Dromlin.score"
fault score-dir
[ -d "$work/score-dir/Dromlin.score" ] || fail "score-dir: the directory was replaced"
setup score-link && ln -s "$work/nowhere/at/all" "$work/score-link/Dromlin.score"
fault score-link
setup score-fifo && mkfifo "$work/score-fifo/Dromlin.score"
fault score-fifo
setup score-big && head -c 10000000 /dev/zero | tr '\0' 7 >"$work/score-big/Dromlin.score"
fault score-big
setup volume-dir && mkdir "$work/volume-dir/volume.setting"
fault volume-dir
setup volume-fifo && mkfifo "$work/volume-fifo/volume.setting"
fault volume-fifo
mkdir -p "$work/no-media/Media"
fault no-media
setup empty-media && : >"$work/empty-media/Media/fontimage.png" && : >"$work/empty-media/Media/Harrowlight.ogg"
fault empty-media
setup cut-media
head -c 300 "$media/fontimage.png" >"$work/cut-media/Media/fontimage.png"
head -c 5000 "$media/Harrowlight.ogg" >"$work/cut-media/Media/Harrowlight.ogg"
fault cut-media
setup swapped-media
cp "$media/Harrowlight.ogg" "$work/swapped-media/Media/fontimage.png"
cp "$media/fontimage.png" "$work/swapped-media/Media/Harrowlight.ogg"
fault swapped-media
# The working directory vanishes under the running game: every write fails.
setup gone
(sleep 0.5 && rm -rf "$work/gone") &
remover=$!
run gone 1
wait "$remover"
[ "$(cat "$work/gone.status")" = 0 ] || fail "gone: exit status $(cat "$work/gone.status")"

# No sound device at all: SDL_Init fails after the video is up, and the game plays on.
setup mute
AUDIO=nonesuch run mute 1
[ "$(cat "$work/mute.status")" = 0 ] || fail "no sound device: exit status $(cat "$work/mute.status")"
[ -f "$work/mute/volume.setting" ] || fail "no sound device: no normal exit"

# 5. No recorder: the real execl fails for want of a launcher, and the game ends with status 0.
if [ ! -e /usr/gp2x/gp2xmenu ]; then
    setup real
    AUDIO=dummy PRELOAD="" run real 1
    [ "$(cat "$work/real.status")" = 0 ] || fail "no launcher: exit status $(cat "$work/real.status")"
    # Failures are never reported: a normal run prints nothing at all.
    [ -s "$work/real/out.log" ] && fail "the game printed: $(head -c 300 "$work/real/out.log")"
fi

# 6. The loop has no gap: over at least four passes at full volume, written as fast as the
# mixer can, no run of silence longer than the music's own quiet moments (under 100 samples)
# comes back at the loop point. A track of a length that is a multiple of 128 gains a silent
# chunk of 256 samples every other pass. Not under an emulator, where decoding four passes of
# Ogg Vorbis in soft float takes far longer than the test may.
if [ -z "${DROMLIN_EMULATOR:-}" ]; then
setup loop
printf '100\n\n' >"$work/loop/volume.setting"
pass=$(($(oggdec -Q -R -o - "$media/Harrowlight.ogg" | wc -c) / 2))
launch "$work/loop" /dev/null SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work/loop/audio.raw" SDL_DISKAUDIODELAY=0 "$game"
pid=$gamepid
ready "$pid"
i=0
while [ $i -lt 1200 ] && [ "$(wc -c <"$work/loop/audio.raw")" -lt $((pass * 9 / 2)) ]; do
    sleep 0.1
    i=$((i + 1))
done
kill -TERM "$pid"
wait "$pid"
bytes=$(wc -c <"$work/loop/audio.raw")
[ "$bytes" -ge $((pass * 4)) ] || fail "loop: only $bytes samples of music, less than four passes"
gaps=$(od -An -v -tu1 "$work/loop/audio.raw" |
    awk '{ for (i = 1; i <= NF; i++) { n++
             if ($i == 128) run++
             else { if (run >= 100 && started) print n - 1 - run ":" run; run = 0; started = 1 } } }')
[ -z "$gaps" ] || fail "loop: silence in the music at sample:length $(echo $gaps | cut -c1-200)"
fi

# 7. No video: one line on stderr and status 1.
out=$(cd "$work" && XDG_DATA_HOME="$work/xdg" SDL_VIDEODRIVER=nonesuch ${DROMLIN_EMULATOR:-} "$game" 2>&1 </dev/null)
status=$?
[ "$status" = 1 ] || fail "no video: exit status $status"
[ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "no video: expected one line, got: $out"

finish "end to end"
