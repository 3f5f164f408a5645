// The page in headless Chromium, and in Firefox ESR where it is installed
// (the same tests, driven over WebDriver BiDi): still frames equal
// marevo-frame's through the palette, pixel for pixel at a 640 x 480
// viewport, and no blended column at a fractional device pixel ratio; the
// animation moves; the full-screen gesture hides the pointer; a key, or a
// move after the first, ends the saver; a held key's repeats, a modifier
// or Escape start nothing; a run started while the page leaves full screen
// is full screen and runs on; reduced motion shows a still frame until the
// gesture; a page opened as a file or without its module says why in one
// sentence; a hidden page draws nothing; and nothing else is logged as an
// error or fails to load. Every wait is for a condition. Last, scripts/web.sh
// on a taken port.
//
// MAREVO_SITE (default build/web) is the built site, MAREVO_FRAME
// (default build/native/tools/marevo-frame) the native frame tool.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, symlinkSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { firefoxPath, launchChromium, launchFirefox, serve } from "./browser.mjs";

const root = new URL("../../", import.meta.url).pathname;
const site = process.env.MAREVO_SITE || `${root}build/web`;
const frameTool = process.env.MAREVO_FRAME || `${root}build/native/tools/marevo-frame`;

let server;
// The same site without marevo.wasm, as a server missing it serves it.
let serverWithoutModule;
let withoutModule;
// The browser the tests of the suite running now use.
let browser;

before(async () => {
  server = await serve(site);
  withoutModule = mkdtempSync(join(tmpdir(), "marevo-site-"));
  for (const name of readdirSync(site)) if (name !== "marevo.wasm") symlinkSync(join(site, name), join(withoutModule, name));
  serverWithoutModule = await serve(withoutModule);
});

after(async () => {
  if (server) server.stop();
  if (serverWithoutModule) serverWithoutModule.stop();
  if (withoutModule) rmSync(withoutModule, { recursive: true, force: true });
});

// A tab on the page, whose console errors, page errors and failed requests
// are collected for the check at the end of each test.
// before(page) runs before the page loads; address replaces the server's.
async function openPage(query = "", { before: prepare, address } = {}) {
  const page = await browser.browser.newPage();
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => problems.push(`failed: ${request.url()}`));
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  if (prepare) await prepare(page);
  await page.goto(address || `${server.url}/${query}`);
  // Those that match a pattern given are expected.
  page.expectNoProblems = async (...expected) => {
    await page.close();
    assert.deepEqual(problems.filter((problem) => !expected.some((pattern) => pattern.test(problem))), []);
  };
  return page;
}

const status = (page) => page.evaluate(() => ({ ...window.marevo }));

async function framesShown(page) {
  return (await status(page)).framesShown;
}

// Waits until the page has shown that many more frames than now.
async function waitForMoreFrames(page, more) {
  const start = await framesShown(page);
  await page.waitForFunction((target) => window.marevo.framesShown >= target, { timeout: 10000 }, start + more);
}

// Waits for that many of the tab's animation frames: time in which a
// drawing saver would have drawn.
function waitForAnimationFrames(page, count) {
  return page.evaluate(
    (n) =>
      new Promise((resolve) => {
        const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }),
    count,
  );
}

async function startSaver(page) {
  await page.waitForFunction(() => window.marevo.framesShown > 0, { timeout: 10000 });
  await page.mouse.click(320, 240);
  await page.waitForFunction(() => document.fullscreenElement !== null && window.marevo.state === "saver", {
    timeout: 5000,
  });
}

// Decodes the frame and the screenshot (PNGs, in base64) in the page, as
// its canvas reads them, into window.marevoTestPixels = { expected,
// actual }, each { width, height, data }.
function decodeInPage(page, frame, shot) {
  return page.evaluate(
    async (framePng, shotPng) => {
      const pixels = async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }), {
          colorSpaceConversion: "none",
          premultiplyAlpha: "none",
        });
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        return { width: bitmap.width, height: bitmap.height, data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
      };
      window.marevoTestPixels = { expected: await pixels(framePng), actual: await pixels(shotPng) };
    },
    frame,
    shot,
  );
}

// Decodes the frame and a screenshot (PNGs, base64) in the browser and
// compares them where the frame shows scaled by a whole factor with its
// top-left corner at (left, top): every screenshot pixel must have the
// colour of the frame pixel it covers, or be black outside the frame. The
// number of pixels that differ, and the first of them.
async function compareShown(page, frame, shot, placement = { scale: 1, left: 0, top: 0 }) {
  await decodeInPage(page, frame, shot);
  return page.evaluate(
    ({ scale, left, top }) => {
      const { expected, actual } = window.marevoTestPixels;
      let differing = 0;
      let firstDifference = null;
      for (let y = 0; y < actual.height; ++y) {
        for (let x = 0; x < actual.width; ++x) {
          const fx = Math.floor((x - left) / scale);
          const fy = Math.floor((y - top) / scale);
          const inside = fx >= 0 && fx < expected.width && fy >= 0 && fy < expected.height;
          const e = 4 * (fy * expected.width + fx);
          const a = 4 * (y * actual.width + x);
          for (let c = 0; c < 3; ++c) {
            if (actual.data[a + c] !== (inside ? expected.data[e + c] : 0)) {
              if (firstDifference === null) firstDifference = `${x},${y}`;
              ++differing;
              break;
            }
          }
        }
      }
      return { differing, firstDifference };
    },
    placement,
  );
}

// The pixels of a screenshot whose colour is neither black nor one of the
// frame's: colours blended at an edge. Their number, and the first of them.
async function countForeignColours(page, frame, shot) {
  await decodeInPage(page, frame, shot);
  return page.evaluate(() => {
      const colour = (data, i) => (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      const { expected, actual } = window.marevoTestPixels;
      const known = new Set([0]);
      for (let i = 0; i < expected.data.length; i += 4) known.add(colour(expected.data, i));
      let foreign = 0;
      let first = null;
      for (let i = 0; i < actual.data.length; i += 4) {
        if (known.has(colour(actual.data, i))) continue;
        if (first === null) first = `${(i / 4) % actual.width},${Math.floor(i / 4 / actual.width)}`;
        ++foreign;
      }
      return { foreign, first, width: actual.width, height: actual.height };
  });
}

function marevoFrame(clock, scroll) {
  return execFileSync(frameTool, ["--out", "-", "--clock", String(clock), "--scroll-clock", String(scroll)]).toString("base64");
}

const startText = "Click, tap or press a key to start Marevo full screen.";
const message = (page) => page.$eval("#message", (element) => (element.hidden ? "" : element.textContent));

// Replaces the page's exitFullscreen with one that leaves full screen only
// after 300 ms, as a monitor changing its mode back may take: a gesture
// right after the ending key then falls inside the exit.
async function slowFullscreenExit(page) {
  await page.evaluate(() => {
    window.exitsDone = 0;
    document.exitFullscreen = () =>
      new Promise((resolve) => setTimeout(resolve, 300))
        .then(() => Document.prototype.exitFullscreen.call(document))
        .finally(() => ++window.exitsDone);
  });
}

const browsers = [{ name: "Chromium", launch: launchChromium }];
if (firefoxPath()) browsers.push({ name: "Firefox", launch: launchFirefox });

for (const { name, launch } of browsers) {
  const firefox = name === "Firefox";
  describe(name, () => {
    before(async () => {
      browser = await launch();
    });
    after(async () => {
      if (browser) await browser.close();
      browser = null;
    });

    describe("a still moment", () => {
      // Clock 0, an ordinary moment, both readings apart, just before the
      // wrap, and scroll alone (clock 0).
      const moments = [
        { query: "?clock=0&scroll=0", clock: 0, scroll: 0 },
        { query: "?clock=12345&scroll=12345", clock: 12345, scroll: 12345 },
        { query: "?clock=30000&scroll=777", clock: 30000, scroll: 777 },
        { query: "?clock=4294967295&scroll=4294967295", clock: 4294967295, scroll: 4294967295 },
        { query: "?scroll=777", clock: 0, scroll: 777 },
      ];
      for (const { query, clock, scroll } of moments) {
        test(`${query} is marevo-frame's frame of clock ${clock}, scroll ${scroll}, 1:1`, async () => {
          const expected = marevoFrame(clock, scroll);
          const page = await openPage(query);
          await page.waitForFunction(() => window.marevo.framesShown === 1, { timeout: 10000 });
          assert.equal(await page.$eval("#message", (element) => element.hidden), true);
          const shot = await page.screenshot({ encoding: "base64" });
          assert.deepEqual(await compareShown(page, expected, shot), { differing: 0, firstDifference: null });
          await page.expectNoProblems();
        });
      }

      test("a larger window: the aspect kept with black bars, every frame pixel a sharp block", async () => {
        const expected = marevoFrame(12345, 12345);
        const page = await openPage("?clock=12345");
        await page.waitForFunction(() => window.marevo.framesShown === 1, { timeout: 10000 });
        // Twice as wide: black bars left and right. Twice the size: 2 x 2 blocks.
        const windows = [
          { width: 1280, height: 480, placement: { scale: 1, left: 320, top: 0 } },
          { width: 1280, height: 960, placement: { scale: 2, left: 0, top: 0 } },
          { width: 640, height: 1200, placement: { scale: 1, left: 0, top: 360 } },
        ];
        for (const { width, height, placement } of windows) {
          await page.setViewport({ width, height });
          const shot = await page.screenshot({ encoding: "base64" });
          assert.deepEqual(await compareShown(page, expected, shot, placement), { differing: 0, firstDifference: null }, `${width}x${height}`);
        }
        await page.expectNoProblems();
      });

      // 1366 x 768 at 1.25: bars of 213.75 device pixels would blend the
      // frame's edge column with black. Placed on whole device pixels, every
      // pixel is black or a colour of the frame.
      test("at a device pixel ratio of 1.25 no column blends the frame with a bar", async () => {
        const expected = marevoFrame(12345, 12345);
        const page = await openPage("?clock=12345");
        await page.setViewport({ width: 1366, height: 768, deviceScaleFactor: 1.25 });
        await page.waitForFunction(() => window.marevo.framesShown === 1 && devicePixelRatio === 1.25, { timeout: 10000 });
        await waitForAnimationFrames(page, 2);
        const shot = await page.screenshot({ encoding: "base64" });
        const seen = await countForeignColours(page, expected, shot);
        assert.equal(seen.foreign, 0, `${seen.foreign} of ${seen.width} x ${seen.height} pixels are blends, the first at ${seen.first}`);
        await page.expectNoProblems();
      });

      // Each reading out of range or no number: the message names it, and nothing is drawn.
      const refused = [
        { query: "?clock=4294967296", named: "?clock=4294967296" },
        { query: "?clock=5&scroll=abc", named: "?scroll=abc" },
        { query: "?scroll=", named: "?scroll= " },
      ];
      for (const { query, named } of refused) {
        test(`${query} is refused in a message naming ${named.trim()}, and nothing is drawn`, async () => {
          const page = await openPage(query);
          const said = await message(page);
          assert.ok(said.startsWith(`${named.trim()} cannot be shown`), said);
          assert.match(said, /0 to 4294967295/);
          await waitForAnimationFrames(page, 10);
          assert.equal(await framesShown(page), 0);
          await page.expectNoProblems();
        });
      }
    });

    describe("the page itself", () => {
      test("the canvas has an accessible name, and a <noscript> note says scripts are needed", async () => {
        const page = await openPage("?clock=0");
        const canvas = await page.$eval("#screen", (element) => [element.getAttribute("role"), element.getAttribute("aria-label")]);
        assert.equal(canvas[0], "img");
        assert.match(canvas[1], /Marevo/);
        assert.match(await page.$eval("noscript", (element) => element.textContent), /needs JavaScript/);
        await page.expectNoProblems();
      });

      test("without scripts the note shows", { skip: firefox && "WebDriver BiDi cannot turn scripts off" }, async () => {
        const page = await openPage("", { before: (tab) => tab.setJavaScriptEnabled(false) });
        assert.match(await page.evaluate(() => document.body.innerText), /needs JavaScript/);
        await page.expectNoProblems();
      });

      test("opened as a file it says in one sentence that it must be served, and loads nothing", async () => {
        const page = await openPage("", { address: `file://${site}/index.html` });
        await page.waitForFunction(() => window.marevo.state === "failed", { timeout: 10000 });
        assert.match(await message(page), /^Marevo cannot start: this page must be served over http or https, not opened as a file \(.*\)\.$/);
        await page.mouse.click(320, 240);
        assert.equal((await status(page)).state, "failed");
        await page.expectNoProblems();
      });

      test("without marevo.wasm on the server it says what failed, and nothing is left unhandled", async () => {
        const page = await openPage("", { address: `${serverWithoutModule.url}/` });
        await page.waitForFunction(() => window.marevo.state === "failed", { timeout: 10000 });
        assert.match(await message(page), /^Marevo cannot start: marevo\.wasm did not load \(404\b.*\)\.$/);
        await page.keyboard.press("KeyA");
        assert.equal((await status(page)).state, "failed");
        // The browser's own lines on the missing file, and nothing else.
        await page.expectNoProblems(/^404: .*\/marevo\.wasm$/, /^console: Failed to load resource/, /^failed: .*\/marevo\.wasm$/, /^console: .*marevo\.wasm/);
      });
    });

    describe("the saver", () => {
      test("the animation moves", async () => {
        const page = await openPage();
        await page.waitForFunction(() => window.marevo.framesShown > 0, { timeout: 10000 });
        const first = await page.screenshot();
        await waitForMoreFrames(page, 10);
        const later = await page.screenshot();
        assert.notDeepEqual(first, later);
        await page.expectNoProblems();
      });

      test("the full-screen gesture hides the pointer; a key ends the saver, a gesture starts it again", async () => {
        const page = await openPage();
        await startSaver(page);
        await page.waitForFunction(() => getComputedStyle(document.getElementById("screen")).cursor === "none", {
          timeout: 5000,
        });
        await waitForMoreFrames(page, 5);

        await page.keyboard.press("KeyA");
        await page.waitForFunction(() => window.marevo.state === "ended" && document.fullscreenElement === null, {
          timeout: 5000,
        });
        assert.match(await message(page), /start it again/);
        assert.notEqual(await page.$eval("#screen", (canvas) => getComputedStyle(canvas).cursor), "none");
        const shown = await framesShown(page);
        await waitForAnimationFrames(page, 20);
        assert.equal(await framesShown(page), shown, "an ended saver draws no more");

        await startSaver(page);
        assert.equal((await status(page)).runs, 2);
        await waitForMoreFrames(page, 5);
        await page.expectNoProblems();
      });

      // The key that ends a run, held: its repeats start nothing, before or
      // after it is let go; a fresh press does.
      test("a held key ends the saver and its repeats do not start it again", async () => {
        const page = await openPage();
        await page.evaluate(() => {
          window.repeatsSeen = 0;
          document.addEventListener("keydown", (event) => (window.repeatsSeen += event.repeat ? 1 : 0), true);
        });
        await startSaver(page);
        await page.keyboard.down("KeyA");
        await page.waitForFunction(() => window.marevo.state === "ended", { timeout: 5000 });
        for (let i = 0; i < 5; ++i) await page.keyboard.down("KeyA");
        await page.keyboard.up("KeyA");
        assert.equal(await page.evaluate(() => window.repeatsSeen), 5, "the browser did not report the repeats as such");
        await waitForAnimationFrames(page, 10);
        assert.deepEqual([(await status(page)).state, (await status(page)).runs], ["ended", 1]);
        assert.match(await message(page), /start it again/);
        await page.keyboard.press("KeyB");
        await page.waitForFunction(() => window.marevo.state === "saver" && window.marevo.runs === 2, { timeout: 5000 });
        await page.expectNoProblems();
      });

      // A browser takes no full screen on these (no user activation): they
      // leave the page as it is, message and pointer too.
      test("Shift, Control, Alt, Meta, Escape and Ctrl+L as the first key do not start it", async () => {
        const page = await openPage();
        await page.waitForFunction(() => window.marevo.framesShown > 0, { timeout: 10000 });
        for (const key of ["Shift", "Control", "Alt", "Meta", "Escape"]) {
          await page.keyboard.press(key);
          await waitForAnimationFrames(page, 3);
          assert.equal((await status(page)).state, "preview", key);
          assert.equal(await message(page), startText, key);
        }
        await page.keyboard.down("Control");
        await page.keyboard.press("KeyL");
        await page.keyboard.up("Control");
        await waitForAnimationFrames(page, 3);
        assert.equal((await status(page)).state, "preview", "Ctrl+L");
        assert.equal(await page.evaluate(() => document.fullscreenElement), null);
        assert.notEqual(await page.$eval("#screen", (canvas) => getComputedStyle(canvas).cursor), "none");
        await page.keyboard.press("KeyA");
        await page.waitForFunction(() => window.marevo.state === "saver" && document.fullscreenElement !== null, { timeout: 5000 });
        await page.expectNoProblems();
      });

      test("a run started while the page leaves full screen is full screen and runs on", async () => {
        const page = await openPage();
        await startSaver(page);
        await slowFullscreenExit(page);
        await page.keyboard.press("KeyA");
        await page.waitForFunction(() => window.marevo.state === "ended", { timeout: 5000 });
        assert.notEqual(await page.evaluate(() => document.fullscreenElement), null, "the exit is already over");
        await page.mouse.click(320, 240);
        await page.waitForFunction(() => window.exitsDone === 1, { timeout: 5000 });
        await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
        await waitForMoreFrames(page, 10);
        assert.deepEqual([(await status(page)).state, (await status(page)).runs], ["saver", 2]);
        assert.notEqual(await page.evaluate(() => document.fullscreenElement), null);
        await page.expectNoProblems();
      });

      test("with reduced motion asked for, a still frame until the gesture starts it",
        { skip: firefox && "WebDriver BiDi cannot emulate prefers-reduced-motion" }, async () => {
          const page = await openPage("", {
            before: (tab) => tab.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]),
          });
          await page.waitForFunction(() => window.marevo.framesShown === 1, { timeout: 10000 });
          await waitForAnimationFrames(page, 20);
          assert.equal(await framesShown(page), 1, "it moves");
          assert.equal(await message(page), startText);
          // The frame under the message.
          await page.$eval("#message", (element) => (element.style.visibility = "hidden"));
          const shot = await page.screenshot({ encoding: "base64" });
          await page.$eval("#message", (element) => (element.style.visibility = ""));
          assert.deepEqual(await compareShown(page, marevoFrame(0, 0), shot), { differing: 0, firstDifference: null });
          await startSaver(page);
          await waitForMoreFrames(page, 10);
          assert.equal((await status(page)).runs, 1);
          await page.expectNoProblems();
        });

      test("the first move sets the place; a move of one frame pixel from it ends the saver", async () => {
        const page = await openPage();
        await startSaver(page);
        await page.mouse.move(200, 150);
        await waitForMoreFrames(page, 10);
        assert.equal((await status(page)).state, "saver", "the first move only sets the place");
        // One frame pixel: one CSS pixel where the window stays 640 x 480
        // (headless Chromium), more where full screen makes it the screen's size (Firefox).
        const pixel = await page.$eval("#screen", (canvas) => Math.ceil(canvas.getBoundingClientRect().width / canvas.width));
        await page.mouse.move(200 + pixel, 150);
        await page.waitForFunction(() => window.marevo.state === "ended" && document.fullscreenElement === null, {
          timeout: 5000,
        });
        await page.expectNoProblems();
      });

      test("on a touch screen a tap starts it; a tap sets the place, a tap elsewhere ends it", async () => {
        const page = await openPage();
        await page.setViewport({ width: 640, height: 480, hasTouch: true });
        await page.waitForFunction(() => window.marevo.framesShown > 0, { timeout: 10000 });
        await page.touchscreen.tap(320, 240);
        await page.waitForFunction(() => document.fullscreenElement !== null && window.marevo.state === "saver", {
          timeout: 5000,
        });
        await page.touchscreen.tap(100, 100);
        await waitForMoreFrames(page, 10);
        assert.equal((await status(page)).state, "saver", "the first tap only sets the place");
        await page.touchscreen.tap(400, 300);
        await page.waitForFunction(() => window.marevo.state === "ended", { timeout: 5000 });
        await page.expectNoProblems();
      });

      test("a hidden page draws no frames, and draws again when shown", async () => {
        const page = await openPage();
        await waitForMoreFrames(page, 5);
        const other = await openPage();
        await other.bringToFront();
        await page.waitForFunction(() => document.visibilityState === "hidden", { timeout: 5000 });
        const shown = await framesShown(page);
        // The tab in front keeps drawing meanwhile: time in which the hidden one would have.
        await waitForMoreFrames(other, 30);
        assert.equal(await framesShown(page), shown);
        await page.bringToFront();
        await waitForMoreFrames(page, 5);
        await other.expectNoProblems();
        await page.expectNoProblems();
      });
    });
  });
}

// A port another program holds: one line, exit status 1, before anything is built.
test("scripts/web.sh on a taken port says so in one line and ends with 1", async () => {
  const holder = createServer();
  await new Promise((resolve) => holder.listen(0, "127.0.0.1", resolve));
  try {
    for (const port of [String(holder.address().port), "http"]) {
      const run = spawnSync("bash", [`${root}scripts/web.sh`], {
        env: { ...process.env, MAREVO_WEB_PORT: port },
        encoding: "utf8",
        timeout: 30000,
      });
      assert.equal(run.status, 1, `${port}: ${run.stderr}`);
      assert.equal(run.stdout, "", port);
      assert.match(run.stderr, /^scripts\/web\.sh: [^\n]*\n$/, port);
      assert.ok(run.stderr.includes(port === "http" ? "is no port" : `port ${port}: Address already in use`), run.stderr);
    }
  } finally {
    holder.close();
  }
});
