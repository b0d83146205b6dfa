// What the browser test needs around the page: a static server for the built game, a headless
// Chromium emulating a phone held sideways, and fingers on its touch screen. Fingers go through
// the DevTools protocol's touch events, so several can be down at once, as on a real phone.
import { createServer } from "node:http";
import { inflateSync } from "node:zlib";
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

// Serves `folder` on a free localhost port; resolves to { url, close }.
export async function serveFolder(folder) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(folder, path.endsWith("/") ? path + "index.html" : path);
    try {
      await stat(file);
      const body = await readFile(file);
      const headers = {
        "Content-Type": contentTypes[extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      };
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

export async function launchPhone(screen = phoneScreen) {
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
    viewport: { width: screen.width, height: screen.height },
    deviceScaleFactor: screen.pixelRatio,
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

// The pixels of a screenshot: { width, height, at(x, y) -> [r, g, b] }. Screenshots are 8-bit
// RGB or RGBA, not interlaced; each row is unfiltered against the one above it.
export function decodePng(png) {
  let width = 0;
  let height = 0;
  let channels = 0;
  const compressed = [];
  for (let pos = 8; pos < png.length; ) {
    const length = png.readUInt32BE(pos);
    const type = png.toString("latin1", pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0) {
        throw new Error("decodePng reads 8-bit RGB(A) screenshots only");
      }
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      compressed.push(data);
    }
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = y * stride;
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? pixels[row + i - channels] : 0;
      const up = y > 0 ? pixels[row - stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? pixels[row - stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) {
        predicted = left;
      } else if (filter === 2) {
        predicted = up;
      } else if (filter === 3) {
        predicted = (left + up) >> 1;
      } else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[row + i] = (line[i] + predicted) & 0xff;
    }
  }
  return {
    width,
    height,
    at: (x, y) => {
      const i = y * stride + x * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
  };
}
