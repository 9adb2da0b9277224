// The browser's game in Debian's Chromium, driven by playwright-core, against the page served
// on 127.0.0.1: the picture within 3 s, steering with ArrowLeft and with a touch on the left
// half, the score's pace in wall-clock time, the best score kept over a reload, and no error
// in the page's console.
//   node web_test.js SITE_DIR SERVE_SCRIPT [SCREENSHOT]
"use strict";
const { chromium } = require("playwright-core");
const { spawn, execFileSync } = require("child_process");
const path = require("path");

const [site, serve, screenshot] = process.argv.slice(2);
let failures = 0;
const fail = (what) => { console.log("FAIL: " + what); failures++; };

function chromiumPath() {
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try { return execFileSync("sh", ["-c", "command -v " + name]).toString().trim(); } catch (e) {}
  }
  return null;
}

// What the canvas shows: counts of white, grey and black pixels, the grey disc's centre, and
// whether the text rows have ink.
async function look(page) {
  return page.evaluate(() => {
    const c = document.getElementById("screen");
    const d = c.getContext("2d").getImageData(0, 0, 320, 240).data;
    let white = 0, grey = 0, black = 0, gx = 0, text = 0, barRows = 0;
    for (let y = 0; y < 240; y++) {
      let run = 0, rowBlack = 0;
      for (let x = 0; x < 320; x++) {
        const i = (y * 320 + x) * 4, r = d[i], g = d[i + 1], b = d[i + 2];
        if (r > 240 && g > 240 && b > 240) white++;
        else if (r < 8 && g < 8 && b < 8) { black++; rowBlack++; if (y < 45 && x < 200) text++; }
        else if (r > 160 && r < 190 && Math.abs(r - g) < 8 && Math.abs(g - b) < 8) { grey++; gx += x; }
      }
      if (y >= 45 && rowBlack > 100) barRows++;
    }
    return { white, grey, black, text, barRows, ballx: grey ? gx / grey : -1 };
  });
}

async function waitFor(page, test, ms) {
  const until = Date.now() + ms;
  for (;;) {
    const seen = await look(page);
    if (test(seen) || Date.now() > until) return seen;
    await page.waitForTimeout(100);
  }
}

(async () => {
  const executable = chromiumPath();
  if (!executable) { console.log("SKIP: no chromium"); process.exit(77); }
  const port = 8700 + Math.floor(Math.random() * 200);
  const server = spawn(process.execPath, [serve, String(port), "--no-build", "--root", site], { stdio: ["ignore", "pipe", "inherit"] });
  await new Promise((resolve) => server.stdout.once("data", resolve));
  const url = `http://127.0.0.1:${port}/`;
  const browser = await chromium.launch({
    executablePath: executable,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, hasTouch: true });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("requestfailed", (r) => errors.push("failed: " + r.url()));
    page.on("response", (r) => { if (r.status() >= 400) errors.push(r.status() + " " + r.url()); });
    const started = Date.now();
    await page.goto(url);

    // 1. Within 3 s: the white field, the grey ball with its black rim, bars, four text lines.
    const first = await waitFor(page, (s) => s.white > 30000 && s.grey > 40 && s.barRows > 0 && s.text > 300, 3000);
    console.log(`picture after ${Date.now() - started} ms:`, JSON.stringify(first));
    if (!(first.white > 30000)) fail("no white field");
    if (!(first.grey > 40 && first.grey < 170)) fail("no grey ball");
    if (!(first.barRows > 0)) fail("no black bars");
    if (!(first.text > 300)) fail("no text lines");
    if (screenshot) await page.screenshot({ path: screenshot });
    if (await page.isVisible("#again")) fail("the page offers another game before this one ended");

    // 2. The score's pace within a round: 60 a second of wall-clock time.
    const rates = [];
    for (let tries = 0; tries < 6 && rates.length < 2; tries++) {
      const a = await page.evaluate(() => [performance.now(), Module._webScore()]);
      await page.waitForTimeout(1500);
      const b = await page.evaluate(() => [performance.now(), Module._webScore()]);
      if (b[1] > a[1]) rates.push((b[1] - a[1]) / ((b[0] - a[0]) / 1000));
    }
    console.log("score a second:", rates.map((r) => r.toFixed(1)).join(", "));
    if (rates.length === 0 || rates.some((r) => r < 54 || r > 66)) fail("the score does not grow 60 +- 6 a second");

    // 3. Holding ArrowLeft moves the ball left; so does a finger on the left half.
    async function steers(what, hold, release) {
      const before = (await look(page)).ballx;
      await hold();
      await page.waitForTimeout(400);
      const after = (await look(page)).ballx;
      await release();
      await page.waitForTimeout(300);
      console.log(`${what}: ball from ${before.toFixed(1)} to ${after.toFixed(1)}`);
      if (!(before > 0 && after > 0 && after < before - 5)) fail(`${what} did not steer left`);
    }
    await page.mouse.click(5, 5); // focus the page
    // Far from the left wall first: a round that has just begun has the ball in the middle.
    async function freshRound() {
      const now = await page.evaluate(() => Module._webScore());
      await page.waitForFunction((was) => Module._webScore() < was && Module._webScore() > 5, now, { timeout: 20000 });
    }
    await freshRound();
    await steers("ArrowLeft", () => page.keyboard.down("ArrowLeft"), () => page.keyboard.up("ArrowLeft"));
    const box = await page.locator("#screen").boundingBox();
    const cdp = await context.newCDPSession(page);
    const point = { x: box.x + box.width * 0.2, y: box.y + box.height * 0.5 };
    await freshRound();
    await steers("a touch on the left half",
      () => cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [point] }),
      () => cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] }));

    // 4. A best score survives a reload; Escape ends the game and the page offers another.
    await page.waitForFunction(() => Module._webHighscore() > 0, null, { timeout: 15000 });
    const best = await page.evaluate(() => Module._webHighscore());
    await page.keyboard.down("Escape");
    await page.waitForTimeout(200);
    await page.keyboard.up("Escape");
    await page.waitForSelector("#again:not([hidden])", { timeout: 5000 }).catch(() => fail("Escape did not end the game"));
    await page.reload();
    await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun, null, { timeout: 5000 });
    const kept = await page.evaluate(() => Module._webHighscore());
    console.log(`best score ${best}, after a reload ${kept}`);
    // Kept to six significant digits, as the file holds it.
    if (!(best > 0 && Math.abs(kept - Number(best.toPrecision(6))) < 1e-3)) fail("the best score was not kept over a reload");
    const stored = await page.evaluate(() => FS.readFile("/data/Dromlin.score", { encoding: "utf8" }));
    if (!/^[0-9.e+]+\n\n$/.test(stored)) fail(`Dromlin.score holds ${JSON.stringify(stored)}`);
    // Escape saved the volume, as SELECT does on the console.
    const volume = await page.evaluate(() => FS.readFile("/data/volume.setting", { encoding: "utf8" }));
    if (volume !== "30\n\n") fail(`volume.setting holds ${JSON.stringify(volume)}`);

    if (errors.length) fail("errors in the page: " + errors.join(" | "));
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(failures ? `web: ${failures} checks failed` : "web: all checks passed");
  process.exit(failures ? 1 : 0);
})().catch((e) => { console.log("FAIL: " + e.stack); process.exit(1); });
