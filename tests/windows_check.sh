#!/bin/sh
# The Windows build (tools/windows-build.sh) under Debian's Wine, in a prefix of its own whose
# user's name is not ASCII (so that the player's folder is one too):
#   - the replay tool plays and draws the committed traces exactly as recorded;
#   - recorded games as on Linux (tests/demo_test.sh): recorded in the window, played back
#     to the same end by the game and by the replay tool, every bad demo refused with its
#     line, a playback stopped by closing its window;
#   - the game from the zip, unpacked: on a 1280 x 800 display the window is 640 x 480 inside
#     its frame, the arrow keys (pressed as a person would) steer, Page Up sets the volume,
#     Escape ends it with status 0, and the best score and the volume are in the user's
#     %APPDATA%\dromlin; a second start reads them back;
#   - a score file that is a folder, or read-only, a garbage volume file, and a missing font:
#     the game plays, says what it lacks, and loses nothing else; closed with the window's
#     close button, or by Ctrl+C in the console it was started from, it ends with status 0
#     and its volume kept; away (another window active) its clock stands still; two games
#     at once never lower the best;
#   - its music reaches a private PulseAudio server through Wine's driver and is the song
#     (tests/pulse_test.sh, as on Linux);
#   - the libretro core, dromlin_libretro.dll, exports the retro_* entry points alone, and the
#     project's own frontend test, built for Windows, passes with it: the replay tool's frames
#     and picture, the sound, and the committed x86-64 state going on to its committed hash.
#   windows_check.sh SOURCE_DIR BUILD_DIR
set -u
. "$(dirname "$0")/lib.sh"
source=$(abs "$1")
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "SKIP: no wine64"; exit 77; }
needs Xvfb xdotool wmctrl unzip
build=$(abs "$2")
with_work_dir
# A fresh prefix, quiet; its server ends with the test.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" USER="Zoë Łódź 山田"
# The prefix's server, and the desktop process it starts, keep the display of the program
# that started them: ended after each part, so that the next one's display is theirs.
endwine() { /usr/lib/wine/wineserver -k 2>/dev/null; /usr/lib/wine/wineserver -w 2>/dev/null; }
on_exit() { endwine; }
"$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "no Wine prefix"; finish windows; }
endwine
appdata="$WINEPREFIX/drive_c/users/$USER/AppData/Roaming"
[ -d "$appdata" ] || { fail "the prefix has no $appdata"; finish windows; }

echo "== the replay tool"
DROMLIN_EMULATOR=$wine sh "$source/tests/trace_check.sh" "$build/cmake/dromlin-replay.exe" "$source/Media" ||
    fail "the replay tool under Wine"
endwine

echo "== recorded games"
mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$build/dromlin-windows.zip") || fail "the zip cannot be unpacked"
game=$work/unpacked/dromlin/dromlin.exe
DROMLIN_EMULATOR=$wine sh "$source/tests/demo_test.sh" "$game" "$build/cmake/dromlin-replay.exe" \
    "$source/Media" window || fail "recorded games under Wine"
endwine

echo "== the game"
start_xvfb "$work" 1280x800x24
export DROMLIN_EMULATOR=$wine
mkdir "$work/start"
# started from a folder of its own, as Explorer starts it: the files still go to %APPDATA%
sizeOf() { xwininfo -id "$1" | sed -n 's/^ *Width: \([0-9]*\)$/\1/p; s/^ *Height: \([0-9]*\)$/x\1/p' | tr -d '\n'; }
play() { # WHAT: a game in the window: steered both ways, the volume up, Escape
    # (Its output in game.log while it runs, as leaves_on_escape reads it; then in WHAT.log.)
    launch "$work/unpacked/dromlin" "$work/game.log" SDL_AUDIODRIVER=dummy "$game" --record "$work/$1.demo"
    kill_at_exit "$gamepid"
    window=$(find_window dromlin) || { fail "$1: no window: $(head -c 300 "$work/game.log")"; return 1; }
    xdotool windowfocus --sync "$window"
    sleep 1
    for key in Left Right; do
        xdotool keydown "$key"
        sleep 0.7
        xdotool keyup "$key"
    done
    press Page_Up
    size=$(sizeOf "$window")
    # Full screen and back, with F11 and with Alt+Enter: the whole display, then the window.
    for keys in ${fullscreen_keys:-}; do
        sizes=""
        for turn in on off; do
            xdotool key --clearmodifiers "$keys"
            sleep 2
            sizes="$sizes $(sizeOf "$(xdotool search --name '^dromlin$' | head -n 1)")"
        done
        [ "$sizes" = " 1280x800 640x480" ] || fail "$keys gave$sizes, not full screen and back"
    done
    # The ball left alone until the bars carry it off: a round ends, and its best is saved.
    sleep 8
    leaves_on_escape "$gamepid" "$1"
    mv "$work/game.log" "$work/$1.log"
}
fullscreen_keys="F11 alt+Return"
play first && { [ "$size" = 640x480 ] || fail "the window is $size, not 640x480"; }
fullscreen_keys=""
grep -q '^f [0-9]* .*d2' "$work/first.demo" && grep -q '^f [0-9]* .*d6' "$work/first.demo" ||
    fail "the arrow keys did not steer: $(grep -c '^f ' "$work/first.demo" 2>/dev/null) frames, no d2 and d6"
best=$(head -n 1 "$appdata/dromlin/Dromlin.score" 2>/dev/null)
volume=$(head -n 1 "$appdata/dromlin/volume.setting" 2>/dev/null)
echo "after the first game: best '$best', volume '$volume' in %APPDATA%\\dromlin"
[ -n "$best" ] || fail "no best score in $appdata/dromlin"
# Page Up from the default 30 %
awk -v v="${volume:-0}" 'BEGIN { exit !(v > 30) }' || fail "the volume set is not in $appdata/dromlin ('$volume')"
[ ! -e "$work/unpacked/dromlin/Dromlin.score" ] || fail "the files went beside the program"
play second
header=$(sed -n 's/^best //p' "$work/second.demo")
[ "$(awk -v n="$header" 'BEGIN { printf "%g", n }')" = "$best" ] ||
    fail "the second game did not read the best back ('$header', not '$best')"

echo "== bad files"
rm -rf "$appdata/dromlin"
mkdir -p "$appdata/dromlin/Dromlin.score"
printf 'garbage\n' >"$appdata/dromlin/volume.setting"
play folder
grep -q 'best' "$work/folder.log" || fail "a score file that is a folder: nothing said ($(head -c 300 "$work/folder.log"))"
# The file named the Windows way, as %APPDATA% is.
grep -qF 'AppData\Roaming\dromlin\Dromlin.score"' "$work/folder.log" ||
    fail "the score file is not named the Windows way: $(grep dromlin: "$work/folder.log" | head -n 1)"
[ "$(head -n 1 "$appdata/dromlin/volume.setting")" != garbage ] || fail "a garbage volume file was not replaced"
[ -d "$appdata/dromlin/Dromlin.score" ] || fail "the folder in the score file's place is gone"
echo "a folder as the score file: $(grep dromlin: "$work/folder.log" | head -n 2 | tr '\n' ' ')"
# A read-only score file (Windows's read-only attribute, as Wine gives a file without write
# permission) is left as it is, and the game says so.
rm -rf "$appdata/dromlin/Dromlin.score"
printf '1.5\n\n' >"$appdata/dromlin/Dromlin.score"
chmod a-w "$appdata/dromlin/Dromlin.score"
play readonly
grep -q 'could not be saved' "$work/readonly.log" ||
    fail "a read-only score file: nothing said ($(head -c 300 "$work/readonly.log"))"
[ "$(cat "$appdata/dromlin/Dromlin.score")" = "1.5" ] || fail "the read-only score file was changed"
chmod u+w "$appdata/dromlin/Dromlin.score"
# Closed with the window's close button: status 0, the volume set kept.
rm -f "$appdata/dromlin/volume.setting"
launch "$work/unpacked/dromlin" "$work/close.log" SDL_AUDIODRIVER=dummy "$game"
kill_at_exit "$gamepid"
if window=$(find_window dromlin); then
    xdotool windowfocus --sync "$window"
    press Page_Up
    wmctrl -i -c "$window"
    ends_normally "$gamepid" "the game closed by its window's close button"
    [ -s "$appdata/dromlin/volume.setting" ] || fail "closed, the game did not keep its volume"
else
    fail "no window to close: $(head -c 300 "$work/close.log")"
fi
# Ctrl+C in the console it was started from (one of the test's own, in which
# tests/console_ctrl_c.c presses it 3 s after the window came): status 0, and the game's own exit done: the
# volume file, which only the exit writes here, is there again, and the game's record has its
# last line. (Under Wine the program is given the console whether or not it attaches itself,
# and SDL's own Ctrl+C handler asks for the end too: what is checked is what the player gets.)
rm -f "$appdata/dromlin/volume.setting"
if x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -Werror -o "$work/console_ctrl_c.exe" \
    "$source/tests/console_ctrl_c.c"; then
    launch "$work/unpacked/dromlin" "$work/ctrlc.log" SDL_AUDIODRIVER=dummy \
        "$work/console_ctrl_c.exe" dromlin 3 dromlin.exe --record ctrlc.demo
    kill_at_exit "$gamepid"
    wait "$gamepid"
    ended=$(tr -d '\r' <"$work/ctrlc.log" | grep -E '^(status|still|no window)' | head -n 1)
    echo "Ctrl+C in the game's console: $ended"
    [ "$ended" = "status 0" ] || fail "Ctrl+C in the game's console: '${ended:-$(head -c 300 "$work/ctrlc.log")}', not status 0"
    [ -s "$appdata/dromlin/volume.setting" ] || fail "ended by Ctrl+C, the game did not keep its volume"
    last=$(tail -n 1 "$work/unpacked/dromlin/ctrlc.demo" 2>/dev/null)
    case $last in "end "*) ;; *) fail "ended by Ctrl+C, the game's record has no end: '$last'" ;; esac
    rm -f "$work/unpacked/dromlin/ctrlc.demo"
else
    fail "the console for Ctrl+C does not build"
fi
# Away (another program's window taking the activation, here Wine's own Notepad: under Wine a
# window of X's own takes the focus without deactivating the game's) for 4 s: the game's clock
# stands still, and it goes on once back. Judged by its record: its frames' lengths add up to
# less than the time it ran minus half the time away (a busy machine only makes the sum
# smaller: a frame counts 50 ms at most); without the pause they add up to about all of it.
launch "$work/unpacked/dromlin" "$work/game.log" SDL_AUDIODRIVER=dummy "$game" --record "$work/away.demo"
kill_at_exit "$gamepid"
if window=$(find_window dromlin); then
    shown=$(date +%s.%N)
    xdotool windowactivate --sync "$window"
    sleep 2
    game_pid=$gamepid
    launch "$work" "$work/notepad.log" notepad
    kill_at_exit "$gamepid"
    notepad=$gamepid gamepid=$game_pid
    if other=$(find_window "Untitled - Notepad"); then
        xdotool windowactivate --sync "$other"
        left=$(date +%s.%N)
        sleep 4
        xdotool windowactivate --sync "$window"
        back=$(date +%s.%N)
        sleep 2
        leaves_on_escape "$gamepid" "the game back from away"
        verdict=$(awk -v shown="$shown" -v left="$left" -v back="$back" -v ended="$(date +%s.%N)" '
            $1 == "f" { game += $2 / 1000 }
            END {
                ran = ended - shown; away = back - left
                printf "%s: its clock ran %.2f s of the %.2f s it was shown, away %.2f s\n",
                    game < ran - away / 2 ? "paused" : "not paused", game, ran, away
            }' "$work/away.demo")
        echo "away under Wine: $verdict"
        case $verdict in paused:*) ;; *) fail "away under Wine: $verdict" ;; esac
    else
        fail "no Notepad to take the activation"
        running "$gamepid" && kill "$gamepid" 2>/dev/null
    fi
    wmctrl -c "Untitled - Notepad" 2>/dev/null
    running "$notepad" && kill "$notepad" 2>/dev/null
else
    fail "no window for the game that goes away: $(head -c 300 "$work/game.log")"
fi
# Two games of one player at once: A starts with no best; B with a best of 100000 in the
# file, far above what A reaches. A's round ends and A saves, both close together: the file
# keeps the higher, and both end with status 0.
rm -rf "$appdata/dromlin"
mkdir "$appdata/dromlin"
launch "$work/unpacked/dromlin" "$work/a.log" SDL_AUDIODRIVER=dummy "$game"
a=$gamepid
kill_at_exit "$a"
if first=$(find_window dromlin); then
    printf '100000\n\n' >"$appdata/dromlin/Dromlin.score"
    launch "$work/unpacked/dromlin" "$work/b.log" SDL_AUDIODRIVER=dummy "$game"
    b=$gamepid
    kill_at_exit "$b"
    other() { xdotool search --name '^dromlin$' 2>/dev/null | grep -vx "$first" | head -n 1; }
    has_other() { [ -n "$(other)" ]; }
    if wait_for 100 has_other; then
        sleep 10 # A's ball left alone: its round ends, and A saves its best
        wmctrl -i -c "$first"
        wmctrl -i -c "$(other)"
        ends_normally "$a" "the first of two games, closed,"
        ends_normally "$b" "the second of two games, closed,"
        best=$(head -n 1 "$appdata/dromlin/Dromlin.score")
        echo "two games at once: the best kept is '$best'"
        [ "$best" = 100000 ] || fail "two games at once: the best is '$best', not 100000"
    else
        fail "a second game has no window: $(head -c 300 "$work/b.log")"
    fi
else
    fail "no window for the first of two games: $(head -c 300 "$work/a.log")"
fi
mkdir "$work/nofont"
cp "$game" "$work/nofont/"
mkdir "$work/nofont/Media"
cp "$source/Media/Harrowlight.ogg" "$work/nofont/Media/"
launch "$work/nofont" "$work/nofont.log" SDL_AUDIODRIVER=dummy "$work/nofont/dromlin.exe"
kill_at_exit "$gamepid"
if window=$(find_window dromlin); then
    sleep 1
    leaves_on_escape "$gamepid" "the game without its font"
    grep -q 'media are not' "$work/nofont.log" || fail "a missing font: nothing said ($(head -c 300 "$work/nofont.log"))"
else
    fail "without its font the game does not start: $(head -c 300 "$work/nofont.log")"
fi

echo "== the music"
endwine
g++ -std=c++17 -O2 -o "$work/music-match" "$source/tests/music_match.cpp" ||
    fail "the music matcher does not build"
unset DISPLAY
rm -rf "$appdata/dromlin"
mkdir "$appdata/dromlin"
printf '100\n\n' >"$appdata/dromlin/volume.setting" # as the Linux test has it: full scale
sh "$source/tests/pulse_test.sh" pulseaudio "$game" "$work/music-match" "$source/Media" ||
    fail "the music under Wine"

echo "== the libretro core"
core=$build/core/dromlin_libretro.dll
exports=$(x86_64-w64-mingw32-objdump -p "$core" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
others=$(printf '%s\n' "$exports" | grep -v '^retro_' | head -n 5 | tr '\n' ' ')
[ -z "$others" ] || fail "the core exports more than retro_*: $others"
echo "the core exports $(printf '%s\n' "$exports" | grep -c '^retro_') retro_* entry points"
# In a prefix of a user of a plain name: the test names its own files as a C library does, in
# the system's code page (a player's folder of any name is the game's part above).
endwine
export WINEPREFIX="$work/plain" USER=player
"$wine" wineboot --init >"$work/wineboot.log" 2>&1 || fail "no second Wine prefix"
endwine
"$wine" "$build/core/app/libretro/tests/dromlin-frontend.exe" >"$work/frontend.log" 2>&1 ||
    { grep -E '^\[ *(FAILED|OK) |Failure' "$work/frontend.log" | head -n 20; fail "the frontend test under Wine"; }
grep -E '^\[ *PASSED|SKIPPED' "$work/frontend.log" | sed 's/^/frontend: /'
finish windows
