// Keeps the whole site in the browser's cache, so that the game installs and plays offline.
// Each build names its own cache: a new build is fetched whole at the next visit, and the old
// cache goes once the new one is complete. The files are asked for as the page was: where the
// browser has them already, the server answers "not modified" and nothing is sent twice.
"use strict";
const CACHE = "dromlin-@VERSION@";
const FILES = ["./", "dromlin.js", "dromlin.wasm", "dromlin.data", "dromlin.svg",
               "manifest.webmanifest"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("dromlin-") && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page is kept as the site's folder, which is how players come to it.
  const kept = new URL(request.url).pathname.endsWith("/index.html") ? new URL("./", request.url).href : request;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(kept, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
