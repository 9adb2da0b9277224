// The whole browser's share of a core while the game's page plays, side by side with a
// reference page that only puts a 320 x 240 image (new pixels each time) into a canvas of that
// size, CSS-scaled the same way, 60 times a second, and with the same reference page taking
// gamepads as the game's does (a "gamepadconnected" listener, for which Chromium polls the
// system's pads in its own process): Debian's Chromium in a window the size
// of the display it is given (DISPLAY), every process of it counted, SECONDS of each, the
// three pages one after another in each of ROUNDS rounds; then each page's median.
//   node tools/web-figures.js SITE_DIR SERVE_SCRIPT WIDTH HEIGHT [SECONDS [ROUNDS]]
"use strict";
const { chromium } = require("playwright-core");
const { spawn } = require("child_process");
const fs = require("fs");
const path = require("path");

const [site, serve, width, height, secondsArg, roundsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 10), rounds = Number(roundsArg || 3);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const reference = `<!doctype html><html><head><meta charset="utf-8"><title>reference</title>
<style>html, body { margin: 0; height: 100%; background: #202020; }
main { display: flex; align-items: center; justify-content: center; height: 100%; }
canvas { image-rendering: pixelated; }</style></head><body><main><canvas width="320" height="240"></canvas></main>
<script>
const canvas = document.querySelector("canvas"), context = canvas.getContext("2d");
const image = context.createImageData(320, 240);
// Scaled as the game's page scaled its picture in the same window (the factor given), so that
// both pages have the same pixels to draw.
const asked = new URLSearchParams(location.search);
const factor = Number(asked.get("factor"));
canvas.style.width = 320 * factor + "px"; canvas.style.height = 240 * factor + "px";
let n = 0;
function frame() {
  n++;
  for (let i = 0; i < image.data.length; i += 4) { const v = ((i >> 2) + n) & 255; image.data[i] = image.data[i + 1] = image.data[i + 2] = v; image.data[i + 3] = 255; }
  context.putImageData(image, 0, 0);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
if (asked.has("pads")) addEventListener("gamepadconnected", () => {});
</script></body></html>`;

// CPU seconds of all the descendants of this process but the server: the browser's processes.
function treeTime(server) {
  const root = process.pid;
  const parent = new Map(), ticks = new Map();
  for (const pid of fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(pid), Number(fields[1]));
      ticks.set(Number(pid), Number(fields[11]) + Number(fields[12]));
    } catch (error) {}
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    if (pid === root) continue;
    for (let p = pid; p > 1; p = parent.get(p) || 0) {
      if (p === server) break;
      if (p === root) { total += t; break; }
    }
  }
  return total / 100; // USER_HZ
}

// One page's share of a core, its animation frames in the second after, and the width its
// picture was shown at.
let port, server;
async function measure(page) {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium", headless: false,
    args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", `--window-size=${width},${height}`, "--window-position=0,0", "--start-fullscreen"],
  });
  const context = await browser.newContext({ viewport: null });
  const tab = await context.newPage();
  await tab.goto(`http://127.0.0.1:${port}/${page}`);
  await sleep(3000);
  const before = treeTime(server.pid), at = Date.now();
  await sleep(seconds * 1000);
  const used = treeTime(server.pid) - before, wall = (Date.now() - at) / 1000;
  const frames = await tab.evaluate(() => new Promise((resolve) => {
    let n = 0; const end = performance.now() + 1000;
    const count = () => { n++; if (performance.now() < end) requestAnimationFrame(count); else resolve(n); };
    requestAnimationFrame(count);
  }));
  const shown = await tab.evaluate(() => parseFloat(document.querySelector("canvas").style.width));
  await browser.close();
  return { share: 100 * used / wall, frames, shown };
}

(async () => {
  fs.writeFileSync(path.join(site, "reference.html"), reference);
  server = spawn(process.execPath, [serve, "0", "--root", site], { stdio: ["ignore", "pipe", "inherit"] });
  port = await new Promise((resolve) => server.stdout.once("data", (said) => resolve(/:(\d+)\//.exec(String(said))[1])));
  try {
    // The game's page first in each round: the references take its picture's factor.
    let factor = 0;
    const pages = [["the game's page", () => "index.html"], ["reference page", () => `reference.html?factor=${factor}`],
                   ["reference page taking gamepads", () => `reference.html?factor=${factor}&pads`]];
    const shares = new Map(pages.map(([name]) => [name, []])), frames = new Map(), widths = new Map();
    for (let round = 0; round < rounds; round++) {
      for (const [name, page] of pages) {
        const seen = await measure(page());
        if (!factor) factor = seen.shown / 320;
        shares.get(name).push(seen.share);
        frames.set(name, [...(frames.get(name) || []), seen.frames]);
        widths.set(name, seen.shown);
      }
    }
    const unlike = [...widths.values()].filter((w) => w !== widths.get(pages[0][0]));
    if (unlike.length) throw new Error(`the pages showed their pictures at other widths: ${[...widths.entries()]}`);
    const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
    for (const [name, values] of shares) {
      const each = values.map((v) => v.toFixed(1)).join(", ");
      console.log(`| ${width} x ${height} | ${name} | ${median(values).toFixed(1)} % (${each}) | ${median(frames.get(name))} |`);
    }
    const game = median(shares.get(pages[0][0]));
    console.error(`${width} x ${height}, the pictures ${factor} times 320 x 240: the game's page costs ${(game / median(shares.get(pages[1][0]))).toFixed(2)} times the reference page, ` +
                  `${(game / median(shares.get(pages[2][0]))).toFixed(2)} times the one taking gamepads (medians of ${rounds} rounds)`);
  } finally {
    server.kill();
    fs.unlinkSync(path.join(site, "reference.html"));
  }
})().catch((e) => { console.error(e); process.exit(1); });
