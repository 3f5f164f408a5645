// One run of the frame benchmarks side by side: the bench page in headless
// Chromium (the WebAssembly SIMD passes and the portable ones), then
// marevo-bench's shipped frame (AVX2 where the processor has it) and
// portable frame, natively. Not a test: run it by hand,
//   node tests/web/bench.mjs [build/web-cmake/bench-site] [build/native/bench/marevo-bench]
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchChromium, serve } from "./browser.mjs";

const root = new URL("../../", import.meta.url).pathname;
const benchSite = process.argv[2] || `${root}build/web-cmake/bench-site`;
const nativeBench = process.argv[3] || `${root}build/native/bench/marevo-bench`;

const server = await serve(benchSite);
const chromium = await launchChromium();
let web;
try {
  const page = await chromium.browser.newPage();
  await page.goto(`${server.url}/bench.html`);
  await page.waitForFunction(() => window.benchResult !== undefined, { timeout: 120000 });
  web = await page.evaluate(() => window.benchResult);
} finally {
  await chromium.close();
  server.stop();
}

// marevo-bench prints its static data first: the figures go to a file.
const folder = mkdtempSync(join(tmpdir(), "marevo-bench-"));
const out = join(folder, "native.json");
execFileSync(nativeBench, ["--benchmark_filter=^renderFrame/(shipped|portable)/", `--benchmark_out=${out}`, "--benchmark_out_format=json"], {
  stdio: "ignore",
});
const report = JSON.parse(readFileSync(out, "utf8"));
rmSync(folder, { recursive: true, force: true });
const native = {};
for (const run of report.benchmarks) {
  const scale = { ns: 1e-6, us: 1e-3, ms: 1 }[run.time_unit];
  native[run.name.split("/")[1]] = run.real_time * scale;
}

const rows = [
  ["wasm SIMD (Chromium)", web.simd],
  ["wasm portable (Chromium)", web.portable],
  ["  its pass 1 alone (SIMD)", web.simdPass1],
  ["  its pass 2 alone (SIMD)", web.simdPass2],
  ["  its pass 1 alone (portable)", web.portablePass1],
  ["  its pass 2 alone (portable)", web.portablePass2],
  ["native shipped (AVX2 where there)", native.shipped],
  ["native portable", native.portable],
];
for (const [name, ms] of rows) console.log(`${name.padEnd(36)} ${ms.toFixed(3)} ms a frame`);
console.log(`wasm SIMD / native shipped: ${(web.simd / native.shipped).toFixed(2)}`);
