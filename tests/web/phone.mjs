// What the browser test needs around the page: a static server for the built game, a headless
// Chromium emulating a phone held sideways, and fingers on its touch screen. Fingers go through
// the DevTools protocol's touch events, so several can be down at once, as on a real phone.
import { createServer } from "node:http";
import { gzipSync } from "node:zlib";
import { readFile, stat } from "node:fs/promises";
import { accessSync, constants } from "node:fs";
import { delimiter, extname, join, normalize } from "node:path";
import { chromium } from "playwright-core";

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};

// Serves `folder` on a free localhost port; resolves to { url, close }. With `gzip`, files go
// out compressed to browsers that accept it, as a web host would send them.
export async function serveFolder(folder, { gzip = false } = {}) {
  const compressed = new Map();
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(folder, path.endsWith("/") ? path + "index.html" : path);
    try {
      await stat(file);
      let body = await readFile(file);
      const headers = {
        "Content-Type": contentTypes[extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      };
      if (gzip && /\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
        if (!compressed.has(file)) {
          compressed.set(file, gzipSync(body, { level: 9 }));
        }
        body = compressed.get(file);
        headers["Content-Encoding"] = "gzip";
      }
      headers["Content-Length"] = body.length;
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// Chromium from CHROMIUM, else the first of the usual names on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not here
      }
    }
  }
  throw new Error("no Chromium found: install Debian's chromium or set CHROMIUM");
}

// A phone in landscape: 844 x 390 CSS pixels at a pixel ratio of 2, touch only.
export const phoneScreen = { width: 844, height: 390, pixelRatio: 2 };

export async function launchPhone() {
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: [
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-quic",
      // WebGL without a GPU, as on this kind of test machine.
      "--enable-unsafe-swiftshader",
    ],
  });
  const context = await browser.newContext({
    viewport: { width: phoneScreen.width, height: phoneScreen.height },
    deviceScaleFactor: phoneScreen.pixelRatio,
    isMobile: true,
    hasTouch: true,
  });
  const page = await context.newPage();
  const devtools = await context.newCDPSession(page);
  return { browser, context, page, devtools };
}

// Fingers on the screen, in CSS pixels from the top-left corner. Every event lists all fingers
// still down, as the touch screen reports them.
export class Fingers {
  constructor(devtools) {
    this.devtools = devtools;
    this.down = new Map();
    this.nextId = 1;
  }

  points() {
    return [...this.down.entries()].map(([id, p]) => ({ id, x: p.x, y: p.y }));
  }

  async press(x, y) {
    const id = this.nextId++;
    this.down.set(id, { x, y });
    await this.devtools.send("Input.dispatchTouchEvent", {
      type: "touchStart",
      touchPoints: this.points(),
    });
    return id;
  }

  async move(id, x, y) {
    this.down.set(id, { x, y });
    await this.devtools.send("Input.dispatchTouchEvent", {
      type: "touchMove",
      touchPoints: this.points(),
    });
  }

  async lift(id) {
    this.down.delete(id);
    await this.devtools.send("Input.dispatchTouchEvent", {
      type: "touchEnd",
      touchPoints: this.points(),
    });
  }

  async tap(x, y, holdMs = 80) {
    const id = await this.press(x, y);
    await sleep(holdMs);
    await this.lift(id);
  }
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
