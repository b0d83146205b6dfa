// How quickly a phone opens the page served by `scripts/web.sh serve`, as a real host would
// serve it. First the server's answers: each file the page fetches comes as its Brotli copy to
// a browser that accepts Brotli, as gzip to one that takes gzip only, as it is otherwise, always
// with its own Content-Type, and unpacking to the file itself. Then headless Chromium opens the
// page with an empty cache on DevTools' "Fast 4G" and "Fast 3G" presets, by the DevTools protocol,
// until the launcher's loads are done and the menu shows. Fails when a first open downloads more
// than 1.5 MB in all, or the menu takes longer than 3 s on Fast 4G or 10 s on Fast 3G.
// Screenshots of each menu land in the screenshot folder.
//
//   node measure-load.mjs CHECKOUT SCREENSHOT_FOLDER
import { spawn } from "node:child_process";
import { readFile, mkdir } from "node:fs/promises";
import { get } from "node:http";
import { createServer } from "node:net";
import { join } from "node:path";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import { launchPhone } from "./phone.mjs";

const [checkout, shotFolder] = process.argv.slice(2);
if (!checkout || !shotFolder) {
  console.error("usage: node measure-load.mjs CHECKOUT SCREENSHOT_FOLDER");
  process.exit(2);
}
await mkdir(shotFolder, { recursive: true });
const gameFolder = join(checkout, "build/web/game");

const mostBytes = 1.5e6;
// DevTools' presets (its NetworkManager): bytes a second and the added round trip in ms.
const presets = [
  { name: "Fast 4G", mostSeconds: 3, download: (9e6 / 8) * 0.9, upload: (1.5e6 / 8) * 0.9, latency: 60 * 2.75 },
  { name: "Fast 3G", mostSeconds: 10, download: (1.6e6 / 8) * 0.9, upload: (750e3 / 8) * 0.9, latency: 150 * 3.75 },
];
const pageFiles = {
  "index.html": "text/html; charset=utf-8",
  "page.css": "text/css; charset=utf-8",
  "page.js": "text/javascript; charset=utf-8",
  "blockfield.js": "text/javascript; charset=utf-8",
  "blockfield.wasm": "application/wasm",
  "blockfield.data": "application/octet-stream",
};

const failures = [];
function check(ok, text) {
  if (!ok) {
    failures.push(text);
  }
}

async function freePort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, "127.0.0.1", resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

const port = await freePort();
const url = `http://127.0.0.1:${port}/`;
const server = spawn(join(checkout, "scripts/web.sh"), ["serve", String(port)], {
  stdio: ["ignore", "inherit", "inherit"],
});
try {
  for (let tries = 0; ; tries++) {
    try {
      await fetch(url);
      break;
    } catch (error) {
      if (tries > 100) {
        throw new Error("web.sh serve never answered on " + url);
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  const unpack = { br: brotliDecompressSync, gzip: gunzipSync, none: (bytes) => bytes };
  for (const [file, type] of Object.entries(pageFiles)) {
    const original = await readFile(join(gameFolder, file));
    for (const [accept, expected] of [["gzip, deflate, br", "br"], ["gzip", "gzip"], ["identity", "none"]]) {
      // Node's fetch would unpack on its own and drop the header; http keeps the wire's bytes.
      const response = await getRaw(url + file, accept);
      const encoding = response.headers["content-encoding"] || "none";
      check(encoding === expected, `${file} asked with "${accept}" came as ${encoding}, not ${expected}`);
      check(response.headers["content-type"] === type, `${file} came as ${response.headers["content-type"]}, not ${type}`);
      check(/accept-encoding/i.test(response.headers.vary || ""), `${file} came without Vary: Accept-Encoding`);
      const body = encoding in unpack ? unpack[encoding](response.body) : Buffer.alloc(0);
      check(body.equals(original), `${file} sent as ${encoding} does not unpack to the file`);
    }
  }

  for (const preset of presets) {
    const { browser, page, devtools } = await launchPhone();
    await devtools.send("Network.enable");
    await devtools.send("Network.setCacheDisabled", { cacheDisabled: true });
    await devtools.send("Network.emulateNetworkConditions", {
      offline: false,
      downloadThroughput: preset.download,
      uploadThroughput: preset.upload,
      latency: preset.latency,
    });
    const requests = new Map();
    devtools.on("Network.responseReceived", (e) =>
      requests.set(e.requestId, { url: e.response.url, encoding: e.response.headers["Content-Encoding"] || e.response.headers["content-encoding"] }));
    let bytes = 0;
    const sizes = [];
    devtools.on("Network.loadingFinished", (e) => {
      bytes += e.encodedDataLength;
      const request = requests.get(e.requestId);
      sizes.push(`${request ? request.url.replace(url, "") || "/" : "?"} ${e.encodedDataLength} (${request?.encoding || "as is"})`);
    });
    const started = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => window.blockfieldReady === true, null, { timeout: 120000, polling: 50 });
    const seconds = (Date.now() - started) / 1000;
    await page.screenshot({ path: join(shotFolder, `menu-${preset.name.replace(" ", "-")}.png`) });
    await browser.close();
    console.log(`${preset.name}: the menu after ${seconds.toFixed(1)} s, ${bytes} bytes over the wire: ${sizes.join(", ")}`);
    check(seconds <= preset.mostSeconds, `${preset.name}: the menu took ${seconds.toFixed(1)} s, more than ${preset.mostSeconds} s`);
    check(bytes <= mostBytes, `${preset.name}: ${bytes} bytes downloaded, more than ${mostBytes}`);
  }
} finally {
  server.kill();
}

if (failures.length > 0) {
  console.error(failures.join("\n"));
  process.exit(1);
}

// One GET with the given Accept-Encoding; resolves to { headers, body } as sent.
function getRaw(address, acceptEncoding) {
  return new Promise((resolve, reject) => {
    get(address, { headers: { "Accept-Encoding": acceptEncoding } }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ headers: response.headers, body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}
