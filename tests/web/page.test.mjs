// The page in headless Chromium: still frames equal marevo-frame's through
// the palette, pixel for pixel at a 640 x 480 viewport; the animation moves;
// the full-screen gesture hides the pointer; a key, or a move after the
// first, ends the saver; a hidden page draws nothing; and nothing is logged
// as an error or fails to load. Every wait is for a condition.
//
// MAREVO_SITE (default build/web) is the built site, MAREVO_FRAME
// (default build/native/tools/marevo-frame) the native frame tool.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, describe, test } from "node:test";
import { launchChromium, serve } from "./browser.mjs";

const root = new URL("../../", import.meta.url).pathname;
const site = process.env.MAREVO_SITE || `${root}build/web`;
const frameTool = process.env.MAREVO_FRAME || `${root}build/native/tools/marevo-frame`;

let server;
let chromium;

before(async () => {
  server = await serve(site);
  chromium = await launchChromium();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) server.stop();
});

// A tab on the page, whose console errors, page errors and failed requests
// are collected for the check at the end of each test.
async function openPage(query = "") {
  const page = await chromium.browser.newPage();
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => problems.push(`failed: ${request.url()}`));
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  await page.goto(`${server.url}/${query}`);
  page.expectNoProblems = async () => {
    await page.close();
    assert.deepEqual(problems, []);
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

// Decodes the frame and a screenshot (PNGs, base64) in the browser and
// compares them where the frame shows scaled by a whole factor with its
// top-left corner at (left, top): every screenshot pixel must have the
// colour of the frame pixel it covers, or be black outside the frame. The
// number of pixels that differ, and the first of them.
function compareShown(page, frame, shot, placement = { scale: 1, left: 0, top: 0 }) {
  return page.evaluate(
    async (framePng, shotPng, { scale, left, top }) => {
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
      const expected = await pixels(framePng);
      const actual = await pixels(shotPng);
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
    frame,
    shot,
    placement,
  );
}

function marevoFrame(clock, scroll) {
  return execFileSync(frameTool, ["--out", "-", "--clock", String(clock), "--scroll-clock", String(scroll)]).toString("base64");
}

describe("a still moment", () => {
  // Clock 0, an ordinary moment, both readings apart, and just before the wrap.
  const moments = [
    { clock: 0, scroll: 0 },
    { clock: 12345, scroll: 12345 },
    { clock: 30000, scroll: 777 },
    { clock: 4294967295, scroll: 4294967295 },
  ];
  for (const { clock, scroll } of moments) {
    test(`?clock=${clock}&scroll=${scroll} is marevo-frame's frame, 1:1`, async () => {
      const expected = marevoFrame(clock, scroll);
      const page = await openPage(`?clock=${clock}&scroll=${scroll}`);
      await page.waitForFunction(() => window.marevo.framesShown === 1, { timeout: 10000 });
      assert.equal(await page.$eval("#message", (message) => message.hidden), true);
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

  test("a reading past 2^32 - 1 is refused with the reason, and nothing is drawn", async () => {
    const page = await openPage("?clock=4294967296");
    assert.match(await page.$eval("#message", (message) => message.textContent), /0 to 4294967295/);
    await waitForAnimationFrames(page, 10);
    assert.equal(await framesShown(page), 0);
    await page.expectNoProblems();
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
    assert.match(await page.$eval("#message", (message) => message.textContent), /start it again/);
    assert.notEqual(await page.$eval("#screen", (canvas) => getComputedStyle(canvas).cursor), "none");
    const shown = await framesShown(page);
    await waitForAnimationFrames(page, 20);
    assert.equal(await framesShown(page), shown, "an ended saver draws no more");

    await startSaver(page);
    assert.equal((await status(page)).runs, 2);
    await waitForMoreFrames(page, 5);
    await page.expectNoProblems();
  });

  test("the first move sets the place; a 1-pixel move from it ends the saver", async () => {
    const page = await openPage();
    await startSaver(page);
    await page.mouse.move(200, 150);
    await waitForMoreFrames(page, 10);
    assert.equal((await status(page)).state, "saver", "the first move only sets the place");
    await page.mouse.move(201, 150);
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
