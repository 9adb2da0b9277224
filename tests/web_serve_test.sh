#!/bin/sh
# tools/web-serve.js serves the site's own regular files and nothing else: "//file" is the
# file, a link out of the folder and a FIFO in it are not served (and the FIFO holds nothing
# up), only GET and HEAD are answered, a Range request gets the whole file and the word that
# ranges are not taken, and a port that is taken is said in one line.
#   web_serve_test.sh SOURCE_DIR
set -u
. "$(dirname "$0")/lib.sh"
needs node curl python3
source=$(abs "$1")
with_work_dir
site=$work/site
mkdir "$site"
printf 'the page\n' >"$site/index.html"
printf 'wasm bytes\n' >"$site/dromlin.wasm"
ln -s /etc/passwd "$site/passwd"
mkfifo "$site/fifo"
# serve PORT: the server in the background, its pid in $server once it listens.
serve() {
    node "$source/tools/web-serve.js" "$1" --root "$site" >"$work/serve.$1.out" 2>&1 &
    server=$!
    kill_at_exit "$server"
    wait_for 100 grep -q http "$work/serve.$1.out"
}
# On a port the system chooses, free: the tests run side by side.
serve 0 || { fail "the server did not start: $(cat "$work/serve.0.out")"; finish web-serve; }
port=$(sed -n 's|^dromlin: http://127\.0\.0\.1:\([0-9]*\)/$|\1|p' "$work/serve.0.out")
url=http://127.0.0.1:$port
# answer METHOD PATH: "status body" of one request.
answer() { curl -s -m 5 -X "$1" -o "$work/body" -w '%{http_code}' --path-as-is "$url$2"; echo " $(cat "$work/body" 2>/dev/null)"; }
for case in "GET /|200 the page" "GET //dromlin.wasm|200 wasm bytes" "GET /dromlin.wasm?x=1|200 wasm bytes" \
    "GET /passwd|404 not found" "GET /fifo|404 not found" "GET /../../etc/passwd|403 " \
    "GET /missing|404 not found" "POST /index.html|405 " "DELETE /index.html|405 " "PUT /index.html|405 "; do
    request=${case%%|*} expected=${case#*|}
    # shellcheck disable=SC2086
    got=$(answer $request)
    [ "$got" = "$expected" ] || fail "$request: '$got', not '$expected'"
done
[ "$(curl -s -m 5 -I "$url/dromlin.wasm" | tr -d '\r' | sed -n 's/^Content-Length: //p')" = 11 ] ||
    fail "HEAD does not give the file's length"
# A Range request: the whole file, and the answer says that ranges are not taken.
ranged=$(curl -s -m 5 -D - -o "$work/body" -r 0-3 "$url/dromlin.wasm" | tr -d '\r')
echo "$ranged" | grep -q '^HTTP/1.1 200' && echo "$ranged" | grep -qi '^Accept-Ranges: none' &&
    [ "$(cat "$work/body")" = "wasm bytes" ] || fail "a Range request: $(echo "$ranged" | head -n 3)"
# Validators: asked again with either, "not modified" and no body; gzip where it is taken,
# the very bytes once unpacked.
headers=$(curl -s -m 5 -D - -o /dev/null "$url/dromlin.wasm" | tr -d '\r')
tag=$(echo "$headers" | sed -n 's/^ETag: //Ip') modified=$(echo "$headers" | sed -n 's/^Last-Modified: //Ip')
[ -n "$tag" ] && [ -n "$modified" ] || fail "no validators: $headers"
# As RFC 9110 says: "*" matches any file there is, a date later than now is no date, and a
# tag of another version is no match.
future=$(date -u -d '+1 day' '+%a, %d %b %Y %H:%M:%S GMT')
for ask in "If-None-Match: $tag|304 0" "If-Modified-Since: $modified|304 0" "If-None-Match: *|304 0" \
    "If-Modified-Since: $future|200 11" 'If-None-Match: "other"|200 11'; do
    again=$(curl -s -m 5 -o "$work/body" -w '%{http_code} %{size_download}' -H "${ask%|*}" "$url/dromlin.wasm")
    [ "$again" = "${ask#*|}" ] || fail "asked again with ${ask%|*}: $again, not ${ask#*|}"
done
# A name flipped between a file of the site and a link out of it, over and over, while it is
# asked for: the link's target is never served. One process flips, each way in one call (so
# that the name is either about as long) with a breath between (a flip or so per ask is
# enough), and one asks, over one connection: the race is run often and costs little.
printf 'a file of the site\n' >"$site/flip.real"
python3 - "$site" "$work/flip.done" <<'FLIP' &
import os, sys, time
site, done = sys.argv[1], sys.argv[2]
new, name = site + "/flip.new", site + "/flip"
while not os.path.exists(done):
    for _ in range(100):
        os.symlink("/etc/passwd", new)
        os.replace(new, name)
        time.sleep(0.0001)
        os.link(site + "/flip.real", new)
        os.replace(new, name)
        time.sleep(0.0001)
FLIP
flipper=$!
kill_at_exit $flipper
mkdir "$work/flips"
i=0
while [ $i -lt 3000 ]; do
    echo "url = \"$url/flip\""
    echo "output = \"$work/flips/$i\""
    i=$((i + 1))
done >"$work/flips.asks"
curl -s -m 60 -K "$work/flips.asks"
touch "$work/flip.done"
wait $flipper
leaked=$(grep -l '^root:' "$work"/flips/* | wc -l)
served=$(grep -l 'a file of the site' "$work"/flips/* | wc -l)
echo "a name flipped to a link out and back: $served of 3000 asks served the site's file, $leaked the link's target"
[ "$leaked" = 0 ] || fail "the link's target was served $leaked times"
[ "$served" -gt 0 ] || fail "the site's file was never served while its name flipped"
packed=$(curl -s -m 5 -D "$work/packed.head" -o "$work/packed" -H 'Accept-Encoding: gzip' "$url/index.html")
grep -qi '^Content-Encoding: gzip' "$work/packed.head" && [ "$(gunzip -c "$work/packed")" = "the page" ] ||
    fail "gzip: $(tr -d '\r' <"$work/packed.head" | head -n 5)"
grep -qi '^Vary: Accept-Encoding' "$work/packed.head" || fail "a compressed answer without Vary"
# After the FIFO, the server still answers at once.
[ "$(answer GET /index.html)" = "200 the page" ] || fail "the server stopped answering after the FIFO"
# A second server on the same port: one line, status 1.
node "$source/tools/web-serve.js" "$port" --root "$site" >"$work/busy.out" 2>&1
status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$work/busy.out")" = 1 ] && grep -q "port $port .*taken" "$work/busy.out" ||
    fail "a taken port: status $status, $(cat "$work/busy.out")"
finish "web-serve"
