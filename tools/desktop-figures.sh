#!/bin/sh
# Frames a second and the share of one core that the desktop game takes, in a window and in
# full screen, at 1920 x 1080 and 3840 x 2160, on the classic SDL 1.2 and on sdl12-compat,
# measured one after the other in one run under Xvfb (the present recorder logs each frame);
# and for the window, the longest wait between two frames over F11 to full screen and back.
#   tools/desktop-figures.sh BUILD_DIR SDL12_COMPAT_DIR [SECONDS]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/lib.sh"
build=$(abs "$1") compat=$(abs "$2") seconds=${3:-6}
with_work_dir
ln -s "$here/Media" "$work/Media"
echo "| display | mode | SDL | frames a second | intervals over 25 ms | CPU, share of a core | longest frame over F11 twice |"
echo "|---|---|---|---|---|---|---|"
for size in 1920x1080 3840x2160; do
    rm -f "$work/display"
    start_xvfb "$work" "${size}x24"
    for mode in window "full screen"; do
        for sdl in classic sdl12-compat; do
            lib=""
            [ "$sdl" = sdl12-compat ] && lib=$compat
            option=""
            [ "$mode" = "full screen" ] && option=--fullscreen
            rm -f "$work/present.log"
            launch "$work" "$work/game.log" SDL_AUDIODRIVER=dummy DROMLIN_PRESENT_LOG="$work/present.log" \
                LD_PRELOAD="$build/tests/libpresent-recorder.so" LD_LIBRARY_PATH="$lib" \
                "$build/dromlin" $option
            ready "$gamepid"
            sleep 2
            before=$(awk '{ print $14 + $15 }' "/proc/$gamepid/stat")
            start=$(date +%s%N)
            sleep "$seconds"
            after=$(awk '{ print $14 + $15 }' "/proc/$gamepid/stat")
            stop=$(date +%s%N)
            toggled=""
            if [ "$mode" = window ]; then
                window=$(find_window dromlin)
                eval "$(xdotool getwindowgeometry --shell "$window")"
                xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
                from=$(date +%s%N)
                press F11
                sleep 1
                xdotool mousemove 10 10
                press F11
                sleep 1
                toggled=$(awk -v from="$from" '$1 == "frame" && $2 >= from { if (last && $2 - last > gap) gap = $2 - last; last = $2 }
                    END { printf "%.0f ms", gap / 1e6 }' "$work/present.log")
            fi
            kill -TERM "$gamepid"
            ended "$gamepid" 50 || kill -KILL "$gamepid"
            ticks=$(getconf CLK_TCK)
            awk -v from="$start" -v to="$stop" -v cpu=$((after - before)) -v hz="$ticks" \
                -v label="| $size | $mode | $sdl |" -v toggled="${toggled:-}" '
                $1 == "frame" && $2 >= from && $2 <= to { if (last) { n++; if ($2 - last > 25e6) slow++ } last = $2 }
                END { printf "%s %.1f | %d of %d | %.0f %% | %s |\n", label, n / ((to - from) / 1e9), slow, n,
                      100 * cpu / hz / ((to - from) / 1e9), toggled }' "$work/present.log"
        done
    done
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null
done
