// What the page tests and the bench share: a static server on 127.0.0.1
// with a free port, and Debian's chromium (or firefox-esr, driven over
// WebDriver BiDi), headless, on a fresh profile.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

// Serves the folder; resolves to { url, stop } once the server says where it listens.
export function serve(folder) {
  const server = spawn("python3", ["-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"], {
    stdio: ["ignore", "pipe", "ignore"],  // its request log is noise here
  });
  return new Promise((resolve, reject) => {
    let output = "";
    server.once("exit", (code) => reject(new Error(`the static server ended (${code}): ${output}`)));
    server.stdout.on("data", (chunk) => {
      output += chunk;
      const port = /port (\d+)/.exec(output);
      if (port) {
        server.stdout.removeAllListeners("data");
        server.stdout.resume();
        server.removeAllListeners("exit");
        resolve({ url: `http://127.0.0.1:${port[1]}`, stop: () => process.kill(server.pid) });
      }
    });
  });
}

export async function launchChromium() {
  const profile = mkdtempSync(join(tmpdir(), "marevo-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args,
    defaultViewport: { width: 640, height: 480 },
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Debian's firefox-esr where it is installed (MAREVO_FIREFOX names another), or null.
export function firefoxPath() {
  const path = process.env.MAREVO_FIREFOX || "/usr/bin/firefox-esr";
  return existsSync(path) ? path : null;
}

export async function launchFirefox() {
  const profile = mkdtempSync(join(tmpdir(), "marevo-firefox-"));
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: firefoxPath(),
    headless: true,
    userDataDir: profile,
    defaultViewport: { width: 640, height: 480 },
    // A headless run asks for no first-run pages or updates.
    extraPrefsFirefox: { "browser.shell.checkDefaultBrowser": false, "app.update.enabled": false },
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
