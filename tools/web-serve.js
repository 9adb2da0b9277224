// Serves a built browser site on 127.0.0.1, port 8000 or the one given, until stopped. Started
// by tools/web-serve, which installs what it needs and builds the site first.
//   node tools/web-serve.js [PORT] [--root DIR]
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

const here = path.resolve(__dirname, "..");
const args = process.argv.slice(2);
const rootAt = args.indexOf("--root");
const root = rootAt >= 0 ? path.resolve(args[rootAt + 1]) : path.join(here, "build", "web");
const port = Number(args.find((a) => /^\d+$/.test(a)) || 8000);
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

// Only the site's own regular files: a link that leads out of it, a FIFO or a device is not
// served (opened without waiting, so that a FIFO cannot hold the server's threads).
function serve(file, request, response) {
  fs.realpath(file, (error, real) => {
    if (error || !real.startsWith(realRoot + path.sep)) return notFound(response);
    fs.open(real, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK, (error, fd) => {
      if (error) return notFound(response);
      fs.fstat(fd, (error, info) => {
        if (error || !info.isFile()) { fs.close(fd, () => {}); return notFound(response); }
        fs.readFile(fd, (error, bytes) => {
          fs.close(fd, () => {});
          if (error) return notFound(response);
          // Whole files only: a Range request gets the whole file, and the header says so.
          response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                                    "Content-Length": bytes.length, "Cache-Control": "no-cache",
                                    "Accept-Ranges": "none" });
          response.end(request.method === "HEAD" ? undefined : bytes);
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
server.listen(port, "127.0.0.1", () => console.log(`dromlin: http://127.0.0.1:${port}/`));
