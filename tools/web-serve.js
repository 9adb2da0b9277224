// Serves a built browser site on 127.0.0.1, port 8000 or the one given, until stopped. Started
// by tools/web-serve, which installs what it needs and builds the site first. Each answer has
// its validators (a browser asks again and gets "not modified"), and is compressed where the
// browser takes gzip. With --log, one line for each answer: method, path, status, bytes sent.
//   node tools/web-serve.js [PORT] [--root DIR] [--log]
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");

const here = path.resolve(__dirname, "..");
const args = process.argv.slice(2);
const rootAt = args.indexOf("--root");
const root = rootAt >= 0 ? path.resolve(args[rootAt + 1]) : path.join(here, "build", "web");
const port = Number(args.find((a) => /^\d+$/.test(a)) || 8000);
const log = args.includes("--log");
const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
  ".svg": "image/svg+xml", ".json": "application/json", ".webmanifest": "application/manifest+json",
};

// The file a request names inside the root, or null for a request that names none. The path
// is the request's own ("//dromlin.wasm" is /dromlin.wasm, not a host named dromlin.wasm).
function fileFor(url) {
  const raw = url.split(/[?#]/)[0];
  if (!raw.startsWith("/")) return null;
  let name;
  try {
    name = decodeURIComponent(raw);
  } catch (error) { // a lone "%": not a path at all
    return null;
  }
  if (name.includes("\0")) return null;
  return path.join(root, name.endsWith("/") ? name + "index.html" : name);
}

const realRoot = fs.realpathSync(root);
const notFound = (response) => response.writeHead(404).end("not found");
// What compresses: everything of the site but images, which are compressed already.
const COMPRESSED = new Set([".html", ".js", ".wasm", ".data", ".svg", ".json", ".webmanifest"]);
const gzipped = new Map(); // path -> { tag, bytes }: each file compressed once per version

// The answer for a regular file of the site, as the request asks for it.
function answer(file, info, bytes, request, response) {
  const gzip = COMPRESSED.has(path.extname(file)) && /\bgzip\b/.test(request.headers["accept-encoding"] || "");
  const version = `${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}`;
  const tag = `"${version}${gzip ? "-gz" : ""}"`;
  const headers = { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                    "Cache-Control": "no-cache", "ETag": tag, "Last-Modified": info.mtime.toUTCString(),
                    "Vary": "Accept-Encoding", "Accept-Ranges": "none" };
  // As RFC 9110 says: "*" matches any file there is, and a date later than now is no date.
  const since = Date.parse(request.headers["if-modified-since"] || "");
  const tags = (request.headers["if-none-match"] || "").split(",").map((t) => t.trim().replace(/^W\//, ""));
  const matches = request.headers["if-none-match"] !== undefined
    ? tags.includes("*") || tags.includes(tag)
    : since <= Date.now() && since >= Math.floor(info.mtimeMs / 1000) * 1000;
  if (matches) return send(request, response, 304, headers);
  let body = bytes;
  if (gzip) {
    let kept = gzipped.get(file);
    if (!kept || kept.tag !== tag) gzipped.set(file, (kept = { tag, bytes: zlib.gzipSync(bytes, { level: 9 }) }));
    body = kept.bytes;
    headers["Content-Encoding"] = "gzip";
  }
  // Whole files only: a Range request gets the whole file, and the header says so.
  headers["Content-Length"] = body.length;
  send(request, response, 200, headers, body);
}
function send(request, response, status, headers, body) {
  response.writeHead(status, headers);
  response.end(request.method === "HEAD" ? undefined : body);
  if (log) console.log(`${request.method} ${request.url} ${status} ${request.method === "HEAD" || !body ? 0 : body.length}`);
}

// Only the site's own regular files: a link, a FIFO or a device is not served. The file is
// opened first (without following a link, and without waiting, so that a FIFO cannot hold the
// server's threads), and then what was opened is checked: a name changed in between cannot
// slip another file past the check.
function serve(file, request, response) {
  const { O_RDONLY, O_NONBLOCK, O_NOFOLLOW } = fs.constants;
  fs.open(file, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, (error, fd) => {
    if (error) return notFound(response);
    const refuse = () => { fs.close(fd, () => {}); notFound(response); };
    fs.readlink(`/proc/self/fd/${fd}`, (error, real) => {
      if (error || !real.startsWith(realRoot + path.sep)) return refuse();
      fs.fstat(fd, (error, info) => {
        if (error || !info.isFile()) return refuse();
        fs.readFile(fd, (error, bytes) => {
          fs.close(fd, () => {});
          if (error) return notFound(response);
          answer(file, info, bytes, request, response);
        });
      });
    });
  });
}

const server = http.createServer((request, response) => {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, { Allow: "GET, HEAD" }).end();
    return;
  }
  const file = fileFor(request.url);
  if (file === null) { response.writeHead(400).end("bad request"); return; }
  if (!file.startsWith(root + path.sep)) { response.writeHead(403).end(); return; }
  serve(file, request, response);
});
server.on("error", (error) => {
  console.error(error.code === "EADDRINUSE"
    ? `dromlin: port ${port} on 127.0.0.1 is taken; give another: tools/web-serve ${port + 1}`
    : `dromlin: cannot serve on 127.0.0.1:${port}: ${error.message}`);
  process.exit(1);
});
// Port 0: one the system chooses, free (as the tests ask, running side by side).
server.listen(port, "127.0.0.1", () => console.log(`dromlin: http://127.0.0.1:${server.address().port}/`));
