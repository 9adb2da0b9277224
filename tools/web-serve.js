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

// The file a request names inside the root, or null for a request that names none.
function fileFor(url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, "http://localhost").pathname);
  } catch (error) { // "//", a lone "%": not a path at all
    return null;
  }
  if (name.includes("\0")) return null;
  return path.join(root, name.endsWith("/") ? name + "index.html" : name);
}

http.createServer((request, response) => {
  const file = fileFor(request.url);
  if (file === null) { response.writeHead(400).end("bad request"); return; }
  if (!file.startsWith(root + path.sep)) { response.writeHead(403).end(); return; }
  fs.readFile(file, (error, bytes) => {
    if (error) { response.writeHead(404).end("not found"); return; }
    response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                              "Cache-Control": "no-cache" });
    response.end(bytes);
  });
}).listen(port, "127.0.0.1", () => console.log(`dromlin: http://127.0.0.1:${port}/`));
