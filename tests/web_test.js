// The browser's game in Debian's Chromium, driven by playwright-core, against the page served
// on 127.0.0.1, under the browser's own autoplay policy. Everything the page shows is read
// through the DevTools protocol without a user gesture, as a player's page would run: the
// page's evaluate would grant one.
// With DROMLIN_WEB_SMOKE set, only the harness and one game: what another Node.js could break.
//   [DROMLIN_NATIVE_REPLAY=dromlin-replay] node web_test.js SITE_DIR SERVE_SCRIPT [SCREENSHOT_DIR]
"use strict";
const { chromium } = require("playwright-core");
const { spawn, execFileSync } = require("child_process");
const path = require("path");
const fs = require("fs");

const [site, serve, shots] = process.argv.slice(2);
const nativeReplay = process.env.DROMLIN_NATIVE_REPLAY || "";
const smoke = Boolean(process.env.DROMLIN_WEB_SMOKE);
let failures = 0;
const fail = (what) => { console.log("FAIL: " + what); failures++; };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function chromiumPath() {
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try { return execFileSync("sh", ["-c", "command -v " + name]).toString().trim(); } catch (e) {}
  }
  return null;
}

// A page of the game with what a player would see of it: read(fn, arg) runs fn in the page
// without a gesture; errors gathers the console's errors, uncaught exceptions and failed loads.
async function open(context, url, name) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => {
    // The one warning that the test's own readbacks of the canvas cause is not the page's.
    if ((m.type() === "error" || m.type() === "warning") && !/^Canvas2D: Multiple readback/.test(m.text())) {
      errors.push(m.type() + ": " + m.text());
    }
  });
  page.on("requestfailed", (r) => errors.push("failed: " + r.url()));
  page.on("response", (r) => { if (r.status() >= 400) errors.push(r.status() + " " + r.url()); });
  const cdp = await context.newCDPSession(page);
  const read = async (fn, arg) => {
    const { result, exceptionDetails } = await cdp.send("Runtime.evaluate", {
      expression: `(() => { ${helpers} return (${fn})(${JSON.stringify(arg === undefined ? null : arg)}); })()`,
      returnByValue: true, awaitPromise: true, userGesture: false });
    if (exceptionDetails) throw new Error(`${name}: ${exceptionDetails.exception ? exceptionDetails.exception.description : exceptionDetails.text}`);
    return result.value;
  };
  const until = async (fn, arg, ms, what) => {
    const end = Date.now() + ms;
    for (;;) {
      const value = await read(fn, arg).catch(() => undefined);
      if (value) return value;
      if (Date.now() > end) { fail(`${name}: ${what} within ${ms} ms`); return value; }
      await sleep(50);
    }
  };
  if (url) await page.goto(url);
  return { page, cdp, read, until, errors, name };
}

const running = () => typeof Module !== "undefined" && Module.calledRun;
const state = () => ({ score: Module._webScore(), best: Module._webHighscore(), volume: Module._webVolume(),
                       playing: Module.music.playing(), notice: document.getElementById("notice").textContent });

// Another tab's best, put into the browser's storage as that tab's save puts it.
const storeBest = (best) => new Promise((resolve, reject) => {
  const request = indexedDB.open("/data");
  request.onerror = () => reject(request.error);
  request.onsuccess = () => {
    const transaction = request.result.transaction("FILE_DATA", "readwrite");
    const contents = new TextEncoder().encode(`${best}\n\n`);
    transaction.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33206, contents }, "/data/Dromlin.score");
    transaction.oncomplete = () => { request.result.close(); resolve(); };
    transaction.onerror = () => reject(transaction.error);
  };
});

// What the canvas shows: counts of white, grey and black pixels, the grey disc's centre, and
// whether the text rows have ink.
function look() {
  const d = document.getElementById("screen").getContext("2d").getImageData(0, 0, 320, 240).data;
  let white = 0, grey = 0, gx = 0, text = 0, barRows = 0;
  for (let y = 0; y < 240; y++) {
    let rowBlack = 0;
    for (let x = 0; x < 320; x++) {
      const i = (y * 320 + x) * 4, r = d[i], g = d[i + 1], b = d[i + 2];
      if (r > 240 && g > 240 && b > 240) white++;
      else if (r < 8 && g < 8 && b < 8) { rowBlack++; if (y < 45 && x < 200) text++; }
      else if (r > 160 && r < 190 && Math.abs(r - g) < 8 && Math.abs(g - b) < 8) { grey++; gx += x; }
    }
    if (y >= 45 && rowBlack > 100) barRows++;
  }
  return { white, grey, text, barRows, ballx: grey ? gx / grey : -1 };
}
const drawn = (s) => s.white > 30000 && s.grey > 40 && s.grey < 170 && s.barRows > 0 && s.text > 300;

// Waits for a new round to be well under way, so that the ball starts from the middle.
async function freshRound(g) {
  const now = await g.read(() => Module._webScore());
  await g.until((was) => Module._webScore() < was && Module._webScore() > 5, now, 60000, "a new round");
}

// The ball's x after hold() has acted for ms, from a fresh round; release() then.
async function steer(g, what, hold, release, ms = 400) {
  await freshRound(g);
  const before = (await g.read(look)).ballx;
  await hold();
  await sleep(ms);
  const after = (await g.read(look)).ballx;
  await release();
  console.log(`${g.name}: ${what}: ball from ${before.toFixed(1)} to ${after.toFixed(1)}`);
  if (!(before > 0 && after > 0 && after < before - 5)) fail(`${g.name}: ${what} did not steer left`);
}

// Points of the score a second of wall-clock time, over two spans within rounds.
// The score gained a second of the game's own clock (its last frame's ticks beside the score
// that frame left), which a busy machine cannot skew as it can the time between two reads:
// over spans with no frame longer than the game counts whole (a frame over 50 ms counts as 50,
// by the rules, so a machine too busy for a frame in 50 ms slows the game by design).
const clockNow = () => [Module._webClock(), Module._webScore(), Module._webLongFrames()];
const judged = (a, b) => b[1] > a[1] && b[0] > a[0] && b[2] === a[2];
async function pace(g) {
  const rates = [];
  for (let tries = 0; tries < 12 && rates.length < 2; tries++) {
    const a = await g.read(clockNow);
    await sleep(1200);
    const b = await g.read(clockNow);
    if (judged(a, b)) rates.push((b[1] - a[1]) / ((b[0] - a[0]) / 1000));
    else console.log(`${g.name}: ${b[2] - a[2]} long frames, or a new round: not judged`);
  }
  return rates;
}
// The page knows nothing of the test: its helpers go with every read.
const helpers = [["running", running], ["state", state], ["look", look], ["drawn", drawn]]
  .map(([name, fn]) => `const ${name} = ${fn};`).join(" ");
const sixDigits = (x) => Number(Math.fround(x).toPrecision(6));

async function shot(g, file) {
  if (shots) await g.page.screenshot({ path: path.join(shots, file) });
}

// The address the server says it serves (on a port of the system's choosing: tests run side by
// side), or a failure when it ends first.
function servedAt(server) {
  return new Promise((resolve, reject) => {
    let said = "";
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const address = /http:\/\/127\.0\.0\.1:\d+\//.exec(said);
      if (address) resolve(address[0]);
    });
    server.once("exit", (status) => reject(new Error(`the server ended (status ${status}): ${said}`)));
  });
}

const touchAt = (g, type, points) => g.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });

(async () => {
  const executable = chromiumPath();
  if (!executable) { console.log("SKIP: no chromium"); process.exit(77); }
  const server = spawn(process.execPath, [serve, "0", "--root", site], { stdio: ["ignore", "pipe", "inherit"] });
  const url = await servedAt(server);
  const browserArgs = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                       "--disable-component-update", "--disable-sync"];
  const browser = await chromium.launch({ executablePath: executable, args: browserArgs });
  const pages = [];
  const game = async (context, name, at = url) => { const g = await open(context, at, name); pages.push(g); return g; };
  try {
    everything: {
    // ---- The harness and one game: the picture, sound at the first key, Escape ends it ----
    if (smoke) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const g = await game(context, "one game");
      await g.until(() => drawn(look()), null, 5000, "the picture");
      await g.page.keyboard.press("Space");
      const heard = await g.until(() => Module.music.playing() && state(), null, 5000, "music after Space");
      await g.page.keyboard.press("Escape", { delay: 200 });
      await g.until(() => !document.getElementById("again").classList.contains("waiting"), null, 5000, "the end row");
      console.log("one game: picture, music at the first key, ended by Escape:", JSON.stringify(heard));
      await context.close();
      break everything;
    }

    // ---- A desktop window: the picture, sound under the autoplay policy, pace, keys ----
    {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const started = Date.now();
      const g = await game(context, "desktop");
      const first = await g.until(() => { const s = look(); return drawn(s) && s; }, null, 3000, "the picture");
      console.log(`desktop: picture after ${Date.now() - started} ms:`, JSON.stringify(first));
      const width = await g.read(() => document.getElementById("screen").getBoundingClientRect().width);
      if (width !== 640) fail(`desktop: the picture is ${width} CSS px wide at 1280x800, not 2 x 320`);
      await shot(g, "desktop-1280x800.png");

      // Before any gesture: silent, and the notice says how sound starts.
      await sleep(500);
      const quiet = await g.read(state);
      console.log("desktop: before a gesture:", JSON.stringify(quiet));
      if (quiet.playing) fail("desktop: music plays before any gesture");
      if (!/first key/.test(quiet.notice)) fail(`desktop: the notice says ${JSON.stringify(quiet.notice)} before sound`);
      const controls = () => ["quieter", "louder", "end"].map((id) => { const r = document.getElementById(id).getBoundingClientRect(); return [r.left, r.top, r.width]; });
      const before = await g.read(controls);
      // Space is no key of the game's, but it is the player's first key.
      await g.page.keyboard.press("Space");
      const heard = await g.until(() => Module.music.playing() && Module.music.context.currentTime > 0.2 && state(), null, 2000, "music after Space");
      if (heard && heard.notice !== "") fail(`desktop: the notice says ${JSON.stringify(heard.notice)} while music plays`);
      const after = await g.read(controls);
      if (JSON.stringify(after) !== JSON.stringify(before)) fail(`desktop: the controls moved when the notice went: ${JSON.stringify(before)} to ${JSON.stringify(after)}`);

      const rates = await pace(g);
      console.log("desktop: score a second:", rates.map((r) => r.toFixed(1)).join(", "));
      if (rates.length === 0) console.log("desktop: no span of short frames to judge the pace by");
      if (rates.some((r) => r < 54 || r > 66)) fail("desktop: the score does not grow 60 +- 6 a second");

      await steer(g, "ArrowLeft", () => g.page.keyboard.down("ArrowLeft"), () => g.page.keyboard.up("ArrowLeft"));
      const said = await g.read(() => document.getElementById("said").textContent);
      if (!/^Round over: \d+ points; best \d+\.$/.test(said)) fail(`desktop: the live region says ${JSON.stringify(said)}`);

      // Blur with ArrowLeft held and no keyup: the ball stops being pushed. Let go, it glides
      // on at most 64 pixels (its speed, 3.2 a frame at most, falls by 5 % a frame); still
      // pushed, it goes on to the wall. Where the blur found it is read as the blur comes:
      // on a busy machine the key may have pushed it for a long while before.
      await freshRound(g);
      await g.read(() => {
        window.blurs = 0;
        addEventListener("blur", () => { window.blurs++; window.blurredAt = look().ballx; });
      });
      const start = (await g.read(look)).ballx;
      await g.page.keyboard.down("ArrowLeft");
      await g.until((x) => look().ballx < x - 2, start, 5000, "the held key moving the ball");
      await g.cdp.send("Emulation.setFocusEmulationEnabled", { enabled: false });
      const blurred = await g.read(() => window.blurs);
      if (!blurred) await g.read(() => dispatchEvent(new Event("blur"))); // as a real blur would
      const s0 = await g.read(() => Module._webScore());
      const at = await g.read(() => window.blurredAt);
      await sleep(1500);
      const drift = await g.read(() => ({ x: look().ballx, score: Module._webScore() }));
      console.log(`desktop: blur (${blurred ? "by the browser" : "dispatched"}) with a key held: ball at ${Number(at).toFixed(1)}, then ${drift.x.toFixed(1)} 1.5 s later`);
      if (!(at > 70)) fail(`desktop: the ball was at ${at} when the blur came, too near the wall to judge`);
      if (drift.score > s0 && !(drift.x > at - 70)) fail("desktop: a key held over a blur kept pushing the ball");
      await g.page.keyboard.up("ArrowLeft");
      await g.cdp.send("Emulation.setFocusEmulationEnabled", { enabled: true });

      // Hidden: the game stands still and is silent; shown again, it goes on at 60 a second.
      // This Chromium never reports a page hidden (another tab in front, a minimised window:
      // both stay "visible"), so the page is told as the browser would tell it.
      const hide = (hidden) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
      };
      await g.read(hide, true);
      const h0 = await g.read(state);
      await sleep(5000);
      const h1 = await g.read(state);
      console.log(`desktop: hidden for 5 s: score ${h0.score} then ${h1.score}, music ${h1.playing ? "playing" : "silent"}`);
      if (h1.score !== h0.score) fail("desktop: the game advanced while the page was hidden");
      if (h1.playing) fail("desktop: the music played on while the page was hidden");
      const stood = await g.read(() => Module._webClock());
      await g.read(hide, false);
      const back = await g.until((t) => Module._webClock() !== t && [Module._webScore(), Module._webClock(), Module._webLongFrames()],
        stood, 3000, "a frame after the page was shown again");
      await sleep(1000);
      const later = await g.read(() => [Module._webScore(), Module._webClock(), Module._webLongFrames()]);
      const rate = (later[0] - back[0]) / ((later[1] - back[1]) / 1000);
      const shortFrames = later[2] === back[2]; // as in pace()
      console.log(`desktop: shown again: ${back[0]} then ${later[0]} (${rate.toFixed(1)} a second)`);
      // Five hidden seconds counted as play would be 300 points; the reads themselves may
      // take a while on a busy machine, so up to a second's worth is let through.
      if (back[0] < h0.score || back[0] > h0.score + 60) fail("desktop: the game did not go on from where it was hidden");
      if (later[0] > back[0] && shortFrames && (rate < 54 || rate > 66)) fail("desktop: the score's pace after the page was shown again");
      if (!(await g.read(() => Module.music.playing()))) fail("desktop: the music did not come back with the page");

      // Key combinations are the browser's; the volume buttons work from the keyboard.
      await g.read(() => { window.prevented = []; addEventListener("keydown", (e) => window.prevented.push(e.defaultPrevented)); });
      const v0 = await g.read(() => Module._webVolume());
      await g.page.keyboard.press("Control+Equal");
      await g.page.keyboard.press("Control+Minus");
      await sleep(200);
      const combos = await g.read(() => [window.prevented, Module._webVolume()]);
      if (combos[0].includes(true) || combos[1] !== v0) fail(`desktop: Ctrl combinations were taken: ${JSON.stringify(combos)}`);
      await g.page.focus("#louder");
      await g.page.keyboard.down(" ");
      await sleep(600);
      await g.page.keyboard.up(" ");
      await sleep(400); // past the save's moment
      const v1 = await g.read(() => Module._webVolume());
      const level = await g.read(() => document.getElementById("notice").textContent);
      console.log(`desktop: Space on + raised the music from ${v0} to ${v1}, shown as ${JSON.stringify(level)}`);
      if (!(v1 > v0 + 5)) fail("desktop: Space on the + button did not raise the music");
      if (level !== `Music ${Math.round(v1)}%`) fail("desktop: the level set is not shown");

      // A best score survives a reload; Escape ends the game, the music stops, the files hold
      // what the game's files hold.
      await g.until(() => Module._webHighscore() > 0, null, 15000, "a best score");
      // Another tab's higher best, stored by it: this game keeps its own (the replay saved
      // below reaches its recorded end), and the stored best is not lowered by this game's.
      const ownBest = await g.read(() => Module._webHighscore());
      await g.read(storeBest, 100000);
      await freshRound(g); // a round's end since: its best is the game's own
      const stillOwn = await g.read(() => Module._webHighscore());
      if (stillOwn >= 100000 || stillOwn < ownBest) fail(`desktop: another tab's best entered the game (${ownBest} became ${stillOwn})`);
      await g.page.keyboard.press("Escape", { delay: 200 });
      await g.until(() => !document.getElementById("again").classList.contains("waiting"), null, 5000, "the end row after Escape");
      const end = await g.read(state);
      if (end.playing) fail("desktop: the music plays on after the game ended");
      const files = await g.read(() => ["Dromlin.score", "volume.setting"].map((f) => FS.readFile("/data/" + f, { encoding: "utf8" })));
      // The game just played, saved by the page's link, reaches its recorded end in this
      // machine's replay tool.
      if (nativeReplay) {
        const [download] = await Promise.all([g.page.waitForEvent("download"), g.page.click("#save")]);
        const demo = path.join(require("os").tmpdir(), `dromlin-web-${process.pid}.demo`);
        await download.saveAs(demo);
        const text = require("fs").readFileSync(demo, "utf8");
        const last = text.trim().split("\n").pop().split(" ");
        const out = execFileSync(nativeReplay, [], { input: `demo ${demo}\n`, cwd: require("os").tmpdir() }).toString().trim().split("\n").pop();
        console.log(`desktop: the saved replay (${text.length} bytes) in the native replay tool: ${out}`);
        if (out !== `demo reached best ${last[1]} frames ${last[2]}`) fail("desktop: the browser's replay does not reach its end natively");
        // ... and in the page, another tab's best in storage and all.
        fs.copyFileSync(demo, path.join(site, "saved.demo"));
        require("fs").unlinkSync(demo);
        const r = await game(context, "the saved replay in the page", url + "?demo=saved.demo");
        await r.until(() => !document.getElementById("again").classList.contains("waiting"), null, 60000, "the saved replay's end");
        const verdict = await r.read(() => document.getElementById("verdict").textContent);
        console.log(`desktop: the saved replay in the page: ${verdict}`);
        if (!/^playback reached the recorded end/.test(verdict)) fail(`desktop: the saved replay in the page: ${verdict}`);
        await r.page.close();
        fs.unlinkSync(path.join(site, "saved.demo"));
      }
      // The best as storage holds it (six digits: 308.999847 is "309") is this game's own, not
      // a higher one to take: taking it would raise the best by the file's rounding.
      const own = await g.read(() => {
        const before = Module._webHighscore();
        const text = FS.readFile("/data/Dromlin.score", { encoding: "utf8" });
        return [before, text, Module.ccall("webStoredBest", "number", ["string"], [text]), Module._webHighscore()];
      });
      if (own[2] !== 1 || own[3] !== own[0]) fail(`desktop: the game's own stored best changed its best: ${JSON.stringify(own)}`);
      await g.page.reload();
      await g.until(running, null, 5000, "the game after a reload");
      const kept = await g.read(state);
      console.log(`desktop: best ${end.best}, volume ${end.volume}; after a reload ${kept.best}, ${kept.volume}`);
      if (kept.best !== 100000) fail("desktop: the higher best in storage was not the next game's");
      if (Math.abs(kept.volume - end.volume) > 1e-3) fail("desktop: the volume was not kept over a reload");
      if (!/^[0-9.e+]+\n\n$/.test(files[0]) || !/^[0-9.]+\n\n$/.test(files[1])) fail(`desktop: the files hold ${JSON.stringify(files)}`);
      await context.close();
    }

    // ---- A real window that loses its focus to another stands still ----
    // (Headless pages never lose it: this one is a window on the test's X server, its focus
    // the window manager's.)
    if (process.env.DISPLAY) {
      const windowed = await chromium.launch({ executablePath: executable, headless: false, args: browserArgs });
      try {
        const context = await windowed.newContext({ viewport: null });
        const g = await game(context, "a window", null);
        await g.cdp.send("Emulation.setFocusEmulationEnabled", { enabled: false });
        await g.page.goto(url);
        const x = (...args) => execFileSync("xdotool", args).toString().trim();
        const chromiumWindow = x("search", "--sync", "--onlyvisible", "--class", "chromium").split("\n")[0];
        // Chromium takes the focus into its page from a click, as from a player's.
        const focus = () => x("windowactivate", "--sync", chromiumWindow, "mousemove", "--window", chromiumWindow, "20", "200", "click", "1");
        focus();
        await g.until(() => document.hasFocus() && Module.calledRun && Module._webScore() > 2, null, 10000, "the game in a focused window");
        const other = spawn("xlogo", ["-name", "dromlin-other"], { stdio: "ignore" });
        try {
          const logo = x("search", "--sync", "--onlyvisible", "--classname", "^dromlin-other$").split("\n")[0];
          x("windowactivate", "--sync", logo);
          await g.until(() => !document.hasFocus(), null, 5000, "the focus gone");
          const s0 = await g.read(() => Module._webScore());
          await sleep(3000);
          const s1 = await g.read(() => Module._webScore());
          const paused = await g.read(() => { const d = document.getElementById("screen").getContext("2d").getImageData(140, 114, 40, 10).data; let ink = 0; for (let i = 0; i < d.length; i += 4) if (d[i] < 80) ink++; return ink; });
          console.log(`a window: another window focused for 3 s: score ${s0} then ${s1}; "paused" has ${paused} dark pixels`);
          if (s1 !== s0) fail("a window: the game went on while another window had the focus");
          if (paused < 20) fail("a window: no \"paused\" over the picture");
          focus();
          await g.until(() => document.hasFocus(), null, 5000, "the focus back");
          const back = await g.until((was) => Module._webScore() > was + 30 && Module._webScore(), s1, 5000, "the game going on");
          console.log(`a window: focused again, the score went on to ${back}`);
        } finally {
          other.kill();
        }
      } finally {
        await windowed.close();
      }
    }

    // ---- A first visit fetches each file once, compressed ----
    {
      const logged = spawn(process.execPath, [serve, "0", "--root", site, "--log"], { stdio: ["ignore", "pipe", "inherit"] });
      const lines = [];
      let buffered = "";
      logged.stdout.on("data", (d) => { buffered += d; const parts = buffered.split("\n"); buffered = parts.pop(); lines.push(...parts); });
      const loggedUrl = await servedAt(logged);
      try {
        const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
        const g = await open(context, loggedUrl, "first visit");
        await g.until(() => drawn(look()) && navigator.serviceWorker.controller !== null, null, 15000, "the game and its offline cache");
        await sleep(500);
        await context.close();
        const answers = lines.slice(1).map((l) => l.split(" ")).map(([method, url, status, bytes]) => ({ url: url.replace(/\?.*/, ""), status, bytes: Number(bytes) }));
        const sent = answers.reduce((sum, a) => sum + a.bytes, 0);
        const whole = answers.filter((a) => a.status === "200").map((a) => (a.url === "/" ? "/index.html" : a.url));
        const twice = whole.filter((u, i) => whole.indexOf(u) !== i);
        const names = ["index.html", "dromlin.js", "dromlin.wasm", "dromlin.data", "dromlin.svg", "manifest.webmanifest", "service-worker.js"];
        const packed = names.reduce((sum, n) => sum + require("zlib").gzipSync(fs.readFileSync(path.join(site, n)), { level: 9 }).length, 0);
        const plain = names.reduce((sum, n) => sum + fs.statSync(path.join(site, n)).size, 0);
        console.log(`first visit: ${answers.length} requests, ${sent} bytes sent (${answers.filter((a) => a.status === "304").length} not modified); ` +
                    `the site is ${plain} bytes, ${packed} gzipped: ${(sent / packed).toFixed(2)} of it`);
        if (twice.length) fail(`first visit: sent whole twice: ${twice.join(" ")}`);
        if (sent > packed * 1.05) fail(`first visit: ${sent} bytes for a site of ${packed} compressed`);
      } finally {
        logged.kill();
      }
    }

    // ---- A large desktop: the end row fits; and the site plays offline ----
    {
      const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
      const g = await game(context, "desktop 1920x1080");
      await g.until(() => drawn(look()), null, 3000, "the picture");
      await g.until(() => navigator.serviceWorker.controller !== null, null, 10000, "the offline cache");
      await g.page.keyboard.press("Escape", { delay: 200 });
      await g.until(() => !document.getElementById("again").classList.contains("waiting"), null, 5000, "the end row");
      const box = await g.read(() => { const r = document.getElementById("replay").getBoundingClientRect(); return [r.bottom, innerHeight, document.getElementById("screen").getBoundingClientRect().width]; });
      console.log(`desktop 1920x1080: picture ${box[2]} px wide; Play again ends at ${box[0]} of ${box[1]}`);
      if (box[2] !== 960) fail("desktop 1920x1080: the picture is not 3 x 320");
      if (!(box[0] <= box[1])) fail("desktop 1920x1080: Play again is cut off");
      await shot(g, "desktop-1920x1080-ended.png");
      await context.setOffline(true);
      await g.page.reload();
      await g.until(() => drawn(look()), null, 5000, "the picture offline");
      console.log("desktop 1920x1080: offline, the reloaded site plays");
      await context.close();
    }

    // ---- A demo given by URL plays to its recorded end in the page: a real game, and the
    // shortest there can be (no frames, one frame, a quit in the first) ----
    // The verdict is the demo's own, whatever storage holds: the real game is replayed with a
    // higher best stored than it reaches, and again with its end line's best edited.
    if (fs.existsSync(path.join(site, "volume.demo"))) {
      const text = fs.readFileSync(path.join(site, "volume.demo"), "utf8");
      fs.writeFileSync(path.join(site, "edited.demo"), text.replace(/^end (\S+) /m, (m, best) => `end ${Number(best) + 1} `));
    }
    const demos = [["volume.demo", true, 4000], ["edited.demo", false, 0], ["no-frames.demo", true, 0],
                   ["one-frame.demo", true, 0], ["quit-at-once.demo", true, 0]];
    for (const [demo, reaches, stored] of demos) {
      if (!fs.existsSync(path.join(site, demo))) continue;
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      if (stored) {
        const s = await game(context, `a best of ${stored} stored`);
        await s.until(running, null, 5000, "the game");
        await s.read(storeBest, stored);
        await s.page.close();
      }
      const g = await game(context, `replay of ${demo} by URL${stored ? `, ${stored} stored` : ""}`, url + `?demo=${demo}`);
      await g.until(() => !document.getElementById("again").classList.contains("waiting"), null, 60000, "the replay's end");
      const verdict = await g.read(() => document.getElementById("verdict").textContent);
      console.log(`replay of ${demo} by URL${stored ? ` with ${stored} stored` : ""}: ${verdict}`);
      if (reaches !== /^playback reached the recorded end/.test(verdict)) fail(`replay of ${demo} by URL: ${verdict}`);
      if (!reaches && !/^playback did not reach the recorded end/.test(verdict)) fail(`replay of ${demo}: ${verdict}`);
      if (stored) {
        const after = await game(context, "after the replay");
        await after.until(running, null, 5000, "the game");
        const best = await after.read(() => Module._webHighscore());
        if (best !== stored) fail(`replay of ${demo}: the stored best ${stored} became ${best}`);
      }
      await context.close();
    }

    // ---- Replays that cannot be had: each says why, and a large one is refused at once ----
    {
      fs.writeFileSync(path.join(site, "huge.demo"), Buffer.alloc(40 * 1024 * 1024, "f 17\n"));
      // The same site on another port is another origin, one that lets no other page read it.
      const other = spawn(process.execPath, [serve, "0", "--root", site], { stdio: ["ignore", "pipe", "inherit"] });
      const otherUrl = await servedAt(other);
      // A server that takes the connection and never answers (nor lets it go).
      const silent = require("net").createServer(() => {});
      await new Promise((resolve) => silent.listen(0, "127.0.0.1", resolve));
      const bad = [["missing.demo", /server answered 404/],
                   [`http://127.0.0.1:${silent.address().port}/volume.demo`, /its server sent nothing for 15 s/],
                   [`${otherUrl}volume.demo`, /on a site that does not let this page read it/],
                   ["http://127.0.0.1:1/volume.demo", /could not be fetched: its server does not answer/],
                   ["huge.demo", /is 40\.0 MB, larger than any replay/]];
      try {
        for (const [demo, said] of bad) {
          const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
          const g = await open(context, null, `replay of ${demo}`);
          const started = Date.now();
          await g.page.goto(url + `?demo=${encodeURIComponent(demo)}`);
          await g.until(() => !document.getElementById("again").classList.contains("waiting"), null, 30000, "the refusal");
          const took = Date.now() - started;
          const verdict = await g.read(() => document.getElementById("verdict").textContent);
          const memory = (await g.cdp.send("Runtime.getHeapUsage")).usedSize;
          console.log(`replay of ${demo}: in ${took} ms, heap ${(memory / 1048576).toFixed(1)} MB: ${verdict}`);
          if (!said.test(verdict)) fail(`replay of ${demo}: ${verdict}`);
          // Refused before it is read: the page's heap stays far below the file's size (the
          // time it took is a figure, which a busy machine may stretch).
          if (demo === "huge.demo" && memory > 16 * 1048576) fail(`replay of ${demo}: refused with ${memory} bytes of heap`);
          await context.close();
        }
      } finally {
        silent.close();
        other.kill();
        fs.unlinkSync(path.join(site, "huge.demo"));
      }
    }

    // ---- Two tabs: neither loses the other's best, and neither takes the other's ----
    {
      const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
      const a = await game(context, "tab A");
      const b = await game(context, "tab B");
      for (const g of [a, b]) await g.until(running, null, 5000, "the game");
      for (const g of [a, b]) await g.until(() => Module._webHighscore() > 0, null, 30000, "a best");
      // Another round or two in each, so that each beats or falls short of the other.
      await sleep(8000);
      const highs = [await a.read(() => Module._webHighscore()), await b.read(() => Module._webHighscore())];
      await sleep(300);
      for (const g of [a, b]) await g.page.reload();
      for (const g of [a, b]) await g.until(running, null, 5000, "the game after a reload");
      const after = [await a.read(() => Module._webHighscore()), await b.read(() => Module._webHighscore())];
      const stored = await a.read(() => FS.readFile("/data/Dromlin.score", { encoding: "utf8" }));
      console.log(`two tabs: bests ${highs.join(" and ")}; after reloads ${after.join(" and ")}, stored ${JSON.stringify(stored)}`);
      if (after[0] !== after[1] || after[0] < sixDigits(Math.max(...highs)) - 1e-3) fail("two tabs: a best score was lost");
      await context.close();
    }

    // ---- Two tabs: the volume one sets is kept when the other ends its game ----
    {
      const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
      const a = await game(context, "volume tab A");
      const b = await game(context, "volume tab B");
      for (const g of [a, b]) await g.until(running, null, 5000, "the game");
      await a.page.bringToFront();
      await a.page.focus("#louder");
      await a.page.keyboard.down(" ");
      await sleep(600);
      await a.page.keyboard.up(" ");
      await sleep(600); // past the save's moment
      const set = await a.read(() => Module._webVolume());
      await b.page.bringToFront();
      await b.page.keyboard.press("Escape", { delay: 200 });
      await b.until(() => !document.getElementById("again").classList.contains("waiting"), null, 5000, "tab B's end");
      await sleep(300);
      await b.page.reload();
      await b.until(running, null, 5000, "tab B again");
      const kept = await b.read(() => Module._webVolume());
      console.log(`two tabs: A set the music to ${set}; after B's end, a new game starts at ${kept}`);
      if (Math.abs(kept - sixDigits(set)) > 1e-3) fail("two tabs: ending a game in one tab undid the volume set in the other");
      await context.close();
    }

    // ---- No storage: the game plays and says its scores will not be kept ----
    const noStorage = {
      "no indexedDB": () => { delete window.indexedDB; },
      "indexedDB never answering": () => { indexedDB.open = () => ({}); },
    };
    for (const [what, script] of Object.entries(noStorage)) {
      const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
      await context.addInitScript(script);
      const g = await game(context, what);
      await g.until(() => drawn(look()), null, 3000, "the picture");
      const s = await g.read(() => [Module._webScore(), document.getElementById("store").textContent, document.getElementById("store").hidden]);
      console.log(`${what}: score ${s[0].toFixed(1)}; ${JSON.stringify(s[1])}`);
      if (s[2] || !/will not be kept/.test(s[1])) fail(`${what}: no word that scores will not be kept`);
      await context.close();
    }
    {
      const context = await browser.newContext();
      const g = await open(context, "file://" + path.resolve(site) + "/index.html", "file://");
      const message = await g.read(() => !document.getElementById("message").hidden && document.getElementById("message").textContent);
      if (!/web server/.test(message || "")) fail(`file://: the page says ${JSON.stringify(message)}`);
      await context.close();
    }

    // ---- Phones at device scale 3: a picture that fills them, steering by either half ----
    const phones = [[844, 390, (r) => r.height >= 330], [390, 844, (r) => r.width >= 370], [360, 640, (r) => r.width >= 340]];
    for (const [width, height, big] of phones) {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      const g = await game(context, `phone ${width}x${height}`);
      await g.until(() => drawn(look()), null, 3000, "the picture");
      const layout = await g.read(() => {
        const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
        const shown = [...document.querySelectorAll("canvas, #panel button, #panel .row")].filter((e) => e.offsetParent !== null);
        const out = shown.filter((e) => { const r = e.getBoundingClientRect(); return r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight; });
        return { picture: box(document.getElementById("screen")), out: out.map((e) => e.id || e.textContent.slice(0, 20)),
                 scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
                 help: document.getElementById("help").textContent };
      });
      console.log(`phone ${width}x${height}: picture ${layout.picture.width.toFixed(0)}x${layout.picture.height.toFixed(0)}; outside: ${JSON.stringify(layout.out)}`);
      if (!big(layout.picture)) fail(`phone ${width}x${height}: the picture is small`);
      if (layout.out.length || layout.scrolls) fail(`phone ${width}x${height}: not all in view`);
      if (!/^Hold the left or right half/.test(layout.help)) fail(`phone ${width}x${height}: the help speaks of keys`);
      await shot(g, `phone-${width}x${height}.png`);
      // A finger on the left half, outside the picture and off the controls.
      const point = await g.read(() => {
        const p = document.getElementById("screen").getBoundingClientRect();
        const candidates = [[innerWidth * 0.1, (p.bottom + innerHeight) / 2], [Math.max(2, p.left / 2), innerHeight * 0.9], [innerWidth * 0.1, innerHeight - 4]];
        for (const [x, y] of candidates) {
          const e = document.elementFromPoint(x, y);
          if (x < innerWidth / 2 && (y > p.bottom || x < p.left) && e && !e.closest("button, canvas")) return { x, y };
        }
        return null;
      });
      if (!point) { fail(`phone ${width}x${height}: no free place on the left half`); await context.close(); continue; }
      await steer(g, `a finger at ${point.x.toFixed(0)},${point.y.toFixed(0)}`,
        () => touchAt(g, "touchStart", [point]), () => touchAt(g, "touchEnd", []));
      // Each half of the picture steers its own way, wherever the picture lies on the page:
      // the buttons the page sends for a finger at 10, 45, 55 and 90 % of its width.
      await g.read(() => {
        window.sent = [];
        const send = Module._webButton;
        Module._webButton = (button, down) => { if (down) window.sent.push(button); send(button, down); };
      });
      const picture = layout.picture, sides = [];
      for (const share of [0.1, 0.45, 0.55, 0.9]) {
        const at = { x: picture.left + picture.width * share, y: picture.top + picture.height / 2 };
        await touchAt(g, "touchStart", [at]);
        await touchAt(g, "touchEnd", []);
        sides.push((await g.read(() => window.sent.splice(0)))[0] === 2 ? "left" : "right");
      }
      console.log(`phone ${width}x${height}: fingers at 10, 45, 55, 90 % of the picture steer ${sides.join(", ")}`);
      if (sides.join() !== "left,left,right,right") fail(`phone ${width}x${height}: the picture's halves steer ${sides.join(", ")}`);
      // A tap on "End game" alone ends nothing; a second one within a moment does.
      const end = await g.read(() => { const r = document.getElementById("end").getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
      const tap = async () => { await g.page.touchscreen.tap(end.x, end.y); await sleep(300); };
      await tap();
      const asked = await g.read(() => [document.getElementById("end").textContent, document.getElementById("again").classList.contains("waiting")]);
      if (asked[0] !== "Tap again to end" || !asked[1]) fail(`phone ${width}x${height}: one tap on End game: ${JSON.stringify(asked)}`);
      await tap();
      const ended = await g.read(() => !document.getElementById("again").classList.contains("waiting"));
      if (!ended) fail(`phone ${width}x${height}: a second tap on End game did not end it`);
      await context.close();
    }

    // ---- Zoomed pages and small phones held sideways: every control within reach ----
    // A laptop's page at 200 % and 400 % (its CSS pixels fewer, each more of the screen's) and
    // phones of 568 x 320 and 640 x 360 held sideways. In a game the volume and End game lie
    // wholly in view and uncovered; once it has ended, Play again is, and Save replay and the
    // file picker are or come into view as the panel scrolls (by a finger on a phone).
    const cramped = [["1366x768 at 150 %", 911, 512, 1.5, false], ["1366x768 at 200 %", 683, 384, 2, false],
      ["1280x800 at 200 %", 640, 400, 2, false], ["1366x768 at 300 %", 455, 256, 3, false], ["1366x768 at 400 %", 341, 192, 4, false],
      ["phone 568x320", 568, 320, 2, true], ["phone 640x360", 640, 360, 3, true], ["phone 320x568", 320, 568, 2, true]];
    const inReach = (ids) => ids.filter((id) => {
      const e = document.getElementById(id);
      if (e.hidden || e.offsetParent === null) return false;
      const r = e.getBoundingClientRect();
      if (r.left < 0 || r.top < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) return false;
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return hit !== null && (e.contains(hit) || hit.contains(e));
    });
    for (const [what, width, height, scale, phone] of cramped) {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale, isMobile: phone, hasTouch: phone });
      const g = await game(context, what);
      await g.until(() => drawn(look()), null, 3000, "the picture");
      const picture = await g.read(() => { const r = document.getElementById("screen").getBoundingClientRect(); return { width: r.width, height: r.height, inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight }; });
      const inGame = ["quieter", "louder", "end"];
      const during = await g.read(inReach, inGame);
      await g.page.keyboard.press("Escape", { delay: 200 });
      await g.until(() => !document.getElementById("again").classList.contains("waiting"), null, 5000, "the end row");
      const afterIds = ["replay", "save", "pick"];
      const after = await g.read(inReach, afterIds);
      await shot(g, `cramped-${width}x${height}-ended.png`);
      // What is not in view the player scrolls the panel to: a finger on a phone, the wheel
      // or the Tab key elsewhere (as scrollIntoView does).
      const scrolled = [];
      for (const id of afterIds.filter((id) => !after.includes(id))) {
        if (phone) {
          const box = await g.read(() => { const r = document.getElementById("help").getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
          for (let step = 0; step <= 10; step++) {
            await touchAt(g, step === 0 ? "touchStart" : "touchMove", [{ x: box.x, y: box.y - 15 * step }]);
          }
          await touchAt(g, "touchEnd", []);
          await sleep(300);
        } else {
          await g.read((id) => document.getElementById(id).scrollIntoView({ block: "nearest" }), id);
        }
        if ((await g.read(inReach, [id])).length) scrolled.push(id);
      }
      console.log(`${what}: picture ${picture.width.toFixed(0)}x${picture.height.toFixed(0)}; in a game in view: ${during.join(", ")}; ` +
                  `after it: ${after.join(", ")}; after a scroll: ${scrolled.join(", ") || "none needed"}`);
      if (!picture.inside || picture.width < 160) fail(`${what}: the picture is ${picture.width}x${picture.height}, or not wholly in view`);
      if (during.length !== inGame.length) fail(`${what}: in a game, out of reach: ${inGame.filter((id) => !during.includes(id)).join(", ")}`);
      if (!after.includes("replay")) fail(`${what}: after the game, Play again is out of view`);
      const lost = afterIds.filter((id) => !after.includes(id) && !scrolled.includes(id));
      if (lost.length) fail(`${what}: after the game, out of reach: ${lost.join(", ")}`);
      await context.close();
    }

    // ---- Site data blocked: every storage throws as Chromium's does then ----
    {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      await context.addInitScript(() => {
        const refuse = () => { throw new DOMException("Access is denied for this document.", "SecurityError"); };
        for (const name of ["sessionStorage", "localStorage", "indexedDB"]) {
          Object.defineProperty(window, name, { get: refuse, configurable: true });
        }
        if (navigator.serviceWorker) {
          navigator.serviceWorker.register = () => Promise.reject(new DOMException("Access is denied.", "SecurityError"));
        }
      });
      const g = await game(context, "site data blocked");
      await g.until(running, null, 5000, "the game with site data blocked");
      await g.until(() => drawn(look()), null, 5000, "a picture with site data blocked");
      const lines = await g.read(() => [document.getElementById("store"), document.getElementById("offline")]
        .map((e) => (e.hidden ? "" : e.textContent)));
      console.log(`site data blocked: the game plays; ${JSON.stringify(lines)}`);
      if (!/will not be kept/.test(lines[0])) fail(`site data blocked: no word that scores will not be kept: ${JSON.stringify(lines)}`);
      if (!/will not play offline/.test(lines[1])) fail(`site data blocked: no word about playing offline: ${JSON.stringify(lines)}`);
      await context.close();
    }

    // ---- A slow first visit: a word while the game loads, with its bytes so far ----
    {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const g = await open(context, null, "a slow first visit");
      await g.cdp.send("Network.enable");
      await g.cdp.send("Network.emulateNetworkConditions",
                       { offline: false, latency: 150, downloadThroughput: 400 * 1024 / 8, uploadThroughput: 400 * 1024 / 8 });
      await g.page.goto(url, { waitUntil: "commit" });
      const seen = new Set();
      for (const end = Date.now() + 60000; Date.now() < end; await sleep(100)) {
        const now = await g.read(() => { const l = document.getElementById("loading"); return l && !l.hidden ? l.textContent : ""; }).catch(() => "");
        if (now) seen.add(now);
        if (await g.read(running).catch(() => false)) break;
      }
      await g.until(running, null, 5000, "the game after a slow first visit");
      // The word goes with the first frame, which a busy machine may draw a while after the
      // game has started.
      const gone = await g.until(() => document.getElementById("loading").hidden, null, 15000, "the first frame");
      const words = [...seen];
      console.log(`a slow first visit: ${words.length} loading words, from ${JSON.stringify(words[0])} to ${JSON.stringify(words[words.length - 1])}; gone at the game: ${gone}`);
      if (!words.some((w) => /^Loading the game: \d+ of \d+ kB$/.test(w))) fail(`a slow first visit: no loading word with its bytes: ${JSON.stringify(words)}`);
      if (!gone) fail("a slow first visit: the loading word stays once the game plays");
      await context.close();
    }

    // ---- A gamepad, connected after the page loaded, through the Gamepad API ----
    // Chromium gives no virtual pad: a stand-in for navigator.getGamepads with the real
    // objects' shape, a pad of the standard mapping.
    {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      await context.addInitScript(() => {
        const pad = { id: "Xbox 360 Controller (XInput STANDARD GAMEPAD)", index: 0, connected: true,
                      mapping: "standard", timestamp: 0, axes: [0, 0, 0, 0],
                      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
        window.testPad = { pad, connected: false };
        navigator.getGamepads = () => [window.testPad.connected ? pad : null, null, null, null];
      });
      // Each page as the focused one (another browser window may hold the display's focus).
      const focused = async (p) => {
        await p.cdp.send("Emulation.setFocusEmulationEnabled", { enabled: true });
        await p.read(() => dispatchEvent(new Event("focus")));
      };
      const g = await game(context, "gamepad");
      await g.until(running, null, 5000, "the game");
      await focused(g);
      await g.read(() => {
        window.testPad.connected = true;
        const event = new Event("gamepadconnected");
        event.gamepad = window.testPad.pad;
        dispatchEvent(event);
      });
      const press = (button, down) => g.read(([b, d]) => {
        window.testPad.pad.buttons[b].pressed = d;
        window.testPad.pad.buttons[b].value = d ? 1 : 0;
      }, [button, down]);
      const lean = (x) => g.read((v) => { window.testPad.pad.axes[0] = v; }, x);
      await g.until(() => Module._webScore() > 10, null, 20000, "a round under way"); // for freshRound
      await steer(g, "the pad's d-pad left", () => press(14, true), () => press(14, false));
      await steer(g, "the pad's left stick", () => lean(-1), () => lean(0));
      const v0 = await g.read(() => Module._webVolume());
      await press(5, true);
      await sleep(600);
      await press(5, false);
      const v1 = await g.read(() => Module._webVolume());
      console.log(`gamepad: the right shoulder raised the music from ${v0} to ${v1}`);
      if (!(v1 > v0 + 5)) fail("gamepad: the right shoulder did not raise the music");
      // Nothing ends the game but Start held or Back with Start: every button tapped, a
      // shoulder held, a diagonal held, Start held half a second.
      for (let b = 0; b < 17; b++) { await press(b, true); await sleep(120); await press(b, false); }
      await press(4, true); await sleep(1500); await press(4, false);
      await press(12, true); await press(14, true); await sleep(1500); await press(12, false); await press(14, false);
      await press(9, true); await sleep(500); await press(9, false);
      await sleep(300);
      if (!(await g.read(running)) || !(await g.read(() => document.getElementById("again").classList.contains("waiting")))) {
        fail("gamepad: a tap, a held shoulder, a diagonal or a short Start ended the game");
      }
      await press(9, true);
      await g.until(() => !document.getElementById("again").classList.contains("waiting"), null, 5000, "the end by Start held");
      console.log("gamepad: Start held for a second ended the game");
      const h = await game(context, "gamepad, Back and Start");
      await h.until(running, null, 5000, "the game");
      await focused(h);
      // Both for less than Start alone would need: only the pair can end the game. The press
      // is what shows the pad to this page, as a browser does.
      await h.read(() => {
        for (const b of [8, 9]) window.testPad.pad.buttons[b].pressed = true;
        window.testPad.connected = true;
        const event = new Event("gamepadconnected");
        event.gamepad = window.testPad.pad;
        dispatchEvent(event);
      });
      await sleep(600);
      await h.read(() => { for (const b of [8, 9]) window.testPad.pad.buttons[b].pressed = false; });
      await h.until(() => !document.getElementById("again").classList.contains("waiting"), null, 5000, "the end by Back and Start");
      console.log("gamepad: Back and Start together ended the game");
      await context.close();
    }

    // ---- The volume by touch, the page closed without Escape, then opened again ----
    {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      const g = await game(context, "touch volume");
      await g.until(running, null, 5000, "the game");
      const button = await g.read(() => { const r = document.getElementById("louder").getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
      const v0 = await g.read(() => Module._webVolume());
      await touchAt(g, "touchStart", [button]);
      await sleep(800);
      await touchAt(g, "touchEnd", []);
      const v1 = await g.read(() => Module._webVolume());
      await g.page.close(); // at once: no Escape, and before the volume's own moment to save
      const h = await game(context, "touch volume, reopened");
      await h.until(running, null, 5000, "the game");
      const v2 = await h.read(() => Module._webVolume());
      console.log(`touch volume: ${v0} raised to ${v1}; reopened at ${v2}`);
      if (!(v1 > v0 + 5) || Math.abs(v2 - sixDigits(v1)) > 1e-3) fail("touch volume: the volume set was not kept");
      await context.close();
    }

    } // everything

    for (const g of pages) {
      if (g.errors.length) fail(`${g.name}: the page's console: ${g.errors.join(" | ")}`);
    }
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(failures ? `web: ${failures} checks failed` : "web: all checks passed");
  process.exit(failures ? 1 : 0);
})().catch((e) => { console.log("FAIL: " + e.stack); process.exit(1); });
