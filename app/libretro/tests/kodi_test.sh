#!/bin/sh
# The core as Kodi's game add-on, in Debian's Kodi on an X server of our own with a sound
# server of our own: Kodi finds the add-on (a game client on the libretro wrapper, with the
# controller it maps), starts it without a file as a player does from its add-ons, and shows
# the game: its picture is the white field with black bars and text, pillarboxed at 4:3, and
# it moves. Kodi is driven through its JSON-RPC server on 127.0.0.1:9090, and asked to quit.
#   kodi_test.sh [ADDON_DIR CORE]
# ADDON_DIR is the add-on's folder as built (addon.xml and resources/), CORE the core that goes
# in it; without them, the add-on installed on this machine is tried (the Debian package's
# own test).
set -u
. "$(dirname "$0")/../../../tests/lib.sh"
addon=${1:+$(abs "$1")} core=${2:+$(abs "$2")}
needs kodi python3 pulseaudio import convert xdotool
with_work_dir
addon_id=game.libretro.dromlin
home=$work/home
mkdir -p "$home" "$work/pulse"
if [ -n "$addon" ]; then
    mkdir -p "$home/.kodi/addons"
    cp -R "$addon" "$home/.kodi/addons/$addon_id"
    cp "$core" "$home/.kodi/addons/$addon_id/dromlin_libretro.so"
fi

# Kodi plays a game's sound or stalls it: a PulseAudio server of our own with a null sink.
env HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --log-target=file:"$work/pulse/log" \
    -L "module-null-sink sink_name=null" \
    -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" >/dev/null 2>&1 &
kill_at_exit $!
wait_for 100 test -S "$work/pulse/native" || { echo "FAIL: the sound server did not start"; exit 1; }
start_xvfb "$work" 640x480x24

# Kodi's remote-control port is fixed: one Kodi test at a time, and none where another
# program holds the port. The lock is this shell's alone (the servers above started without
# it, Kodi is given none), so that it goes with the test however the test ends.
exec 8>"${TMPDIR:-/tmp}/dromlin-kodi-test.lock"
flock 8
if python3 -c 'import socket; socket.create_connection(("127.0.0.1", 9090), 1)' 2>/dev/null; then
    echo "SKIP: another program listens on 127.0.0.1:9090, Kodi's remote-control port"
    exit 77
fi

kodilog=$home/.kodi/temp/kodi.log
# rpc METHOD [PARAMS]: Kodi's answer's "result", as JSON.
rpc() {
    python3 - "$1" "${2:-"{}"}" <<'EOF'
import json, socket, sys
s = socket.create_connection(("127.0.0.1", 9090), 10)
s.settimeout(30)
s.sendall(json.dumps({"jsonrpc": "2.0", "id": 1, "method": sys.argv[1],
                      "params": json.loads(sys.argv[2])}).encode())
text, decoder = "", json.JSONDecoder()
while True:
    part = s.recv(65536)
    if not part:
        sys.exit("Kodi closed the connection")
    text += part.decode()
    try:
        answer, end = decoder.raw_decode(text.lstrip())
    except ValueError:
        continue
    text = text.lstrip()[end:]
    if answer.get("id") == 1:  # notifications come on the same connection
        if "error" in answer:
            sys.exit("Kodi: %s" % json.dumps(answer["error"]))
        print(json.dumps(answer["result"]))
        break
EOF
}
# field JSON EXPRESSION: a value of Kodi's answer (EXPRESSION in Python, on "a").
field() { python3 -c 'import json, sys; a = json.loads(sys.argv[1]); print(eval(sys.argv[2]))' "$1" "$2"; }
window() { answer=$(rpc GUI.GetProperties '{"properties": ["currentwindow"]}' 2>/dev/null) && field "$answer" 'a["currentwindow"]["id"]'; }
# Kodi's windows: 10000 its home screen, 10100 a question, 12906 a game alone.
shown() { shown=$(window) && { [ "$shown" = 10000 ] || [ "$shown" = 10100 ]; }; }
asking() { [ "$(window)" = 10100 ]; }
playing() { [ "$(window)" = 12906 ]; }
gone() { ! running "$gamepid"; }
# start_kodi: Kodi started, answering and showing its home screen or a question.
start_kodi() {
    rm -f "$kodilog" # the check below reads this start's log alone
    launch "$work" "$work/kodi.out" HOME="$home" PULSE_SERVER="unix:$work/pulse/native" \
        kodi --windowing=x11 --standalone --debug 8>&-
    kill_at_exit "$gamepid"
    wait_for 600 shown || {
        tail -n 5 "$kodilog" "$work/kodi.out" 2>/dev/null
        echo "FAIL: Kodi never answered on 127.0.0.1:9090"
        exit 1
    }
    # Ours, not another Kodi that took the port meanwhile (from another root, say).
    grep -q 'JSONRPC Server: New connection added' "$kodilog" ||
        { echo "FAIL: another Kodi answers on 127.0.0.1:9090"; exit 1; }
}
# quit_kodi: Kodi asked to quit, and gone.
quit_kodi() {
    rpc Application.Quit >/dev/null && wait_for 300 gone || { echo "FAIL: Kodi did not quit when asked"; exit 1; }
}
enabled() {
    answer=$(rpc Addons.GetAddonDetails "{\"addonid\": \"$1\", \"properties\": [\"enabled\"]}") &&
        [ "$(field "$answer" 'a["addon"]["enabled"]')" = True ]
}

start_kodi

details=$(rpc Addons.GetAddonDetails \
    "{\"addonid\": \"$addon_id\", \"properties\": [\"version\", \"broken\", \"dependencies\", \"path\"]}") || {
    echo "FAIL: Kodi does not know the add-on $addon_id"
    grep -i "$addon_id" "$kodilog" | tail -n 5
    exit 1
}
echo "kodi: $(field "$details" '"%s %s at %s" % (a["addon"]["addonid"], a["addon"]["version"], a["addon"]["path"])')"
[ "$(field "$details" 'a["addon"]["type"]')" = kodi.gameclient ] &&
    [ "$(field "$details" 'a["addon"]["broken"]')" = False ] ||
    fail "Kodi does not take it as a working game client: $details"
for dependency in $(field "$details" '" ".join(d["addonid"] for d in a["addon"]["dependencies"])'); do
    rpc Addons.GetAddonDetails "{\"addonid\": \"$dependency\"}" >/dev/null ||
        fail "Kodi has no $dependency, which the add-on needs"
done
# A new profile has the wrapper and ours off, and Kodi asks at its start, one by one, whether
# to turn on each add-on it found off. The two turned on as its add-on browser does; then
# Kodi started again, which has no more to ask.
for turn_on in game.libretro "$addon_id"; do
    rpc Addons.SetAddonEnabled "{\"addonid\": \"$turn_on\", \"enabled\": true}" >/dev/null &&
        wait_for 100 enabled "$turn_on" || fail "Kodi would not turn $turn_on on"
done
quit_kodi
start_kodi
! wait_for 30 asking || fail "Kodi asks again at its second start"
enabled game.libretro && enabled "$addon_id" || fail "Kodi did not keep the two add-ons on"

rpc Addons.ExecuteAddon "{\"addonid\": \"$addon_id\"}" >/dev/null || fail "Kodi would not start the add-on"
started() { grep -q '\[dromlin\] game started' "$kodilog" && grep -q 'Creating video stream - format RGB565, nominal 320x240' "$kodilog"; }
wait_for 600 started || {
    grep -E 'GAME|RetroPlayer|AddOnLog|error' "$kodilog" | tail -n 8
    echo "FAIL: Kodi did not start the game (it shows window $(window))"
    exit 1
}
# Kodi's help over a first game, put by as a player does (Back), until the game alone is
# shown.
put_by() { playing || { rpc Input.Back >/dev/null; sleep 0.5; playing; }; }
wait_for 100 put_by || fail "Kodi shows more than the game: window $(window)"
kodiwindow=$(xdotool search --class '^Kodi$' 2>/dev/null | tail -n 1)
[ -n "$kodiwindow" ] || { echo "FAIL: Kodi has no window"; exit 1; }
# shot N: Kodi's window, and the game's 4:3 picture in its middle at full height.
shot() {
    import -window "$kodiwindow" "$work/window$1.png" 2>/dev/null || return 1
    set -- "$1" $(identify -format '%w %h' "$work/window$1.png")
    convert "$work/window$1.png" -crop "$(($3 * 4 / 3))x$3+$((($2 - $3 * 4 / 3) / 2))+0" +repage \
        "$work/picture$1.png"
}
# share N LEVEL: the share of picture N's pixels brighter than LEVEL (a per cent, of gray).
share() { convert "$work/picture$1.png" -colorspace gray -threshold "$2%" -format '%[fx:mean]' info:; }
# Four pictures half a second apart, some 5 s in: each the white field, the bars risen into
# at least one (a round that has just begun shows only the text and the ball), and the
# picture moving. A game that never draws is black; one that stops, the same picture.
sleep 5
for n in 1 2 3 4; do
    shot $n || { echo "FAIL: no picture of Kodi's window"; exit 1; }
    sleep 0.5
done
# judged: "LEAST-WHITE MOST-BLACK", of the four pictures' shares.
judged=$(
    for n in 1 2 3 4; do echo "$(share $n 90) $(share $n 10)"; done |
        awk '{ if (NR == 1 || $1 < white) white = $1; if (NR == 1 || 1 - $2 > black) black = 1 - $2 }
             END { printf "%.3f %.3f", white, black }'
)
moved=$(compare -metric AE "$work/picture1.png" "$work/picture4.png" null: 2>&1)
echo "kodi: four pictures of $(identify -format '%wx%h' "$work/picture1.png"), at least ${judged% *} of each white, up to ${judged#* } black; ${moved%% *} pixels changed in 1.5 s"
awk -v w="${judged% *}" -v b="${judged#* }" 'BEGIN { exit !(w > 0.5 && b > 0.02) }' ||
    fail "Kodi's picture is not the game's white field with black bars and text"
[ "${moved%% *}" -gt 0 ] 2>/dev/null || fail "the game's picture did not move"

quit_kodi
finish "kodi"
