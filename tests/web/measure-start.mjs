// Measures how long the built page takes to become playable on a phone's connection: from the
// request of the page to the end of the launcher's loads, with a fresh cache each time, the
// files sent uncompressed and gzip-compressed. Prints one line per case.
//
//   node measure-start.mjs GAME_FOLDER
import { launchPhone, serveFolder } from "./phone.mjs";

const [gameFolder] = process.argv.slice(2);
if (!gameFolder) {
  console.error("usage: node measure-start.mjs GAME_FOLDER");
  process.exit(2);
}

// Bandwidth in bytes per second and round-trip latency, as DevTools' throttling takes them.
const connections = [
  { name: "3G (1.6 Mbit/s, 150 ms)", downloadThroughput: 200000, uploadThroughput: 94000, latency: 150 },
  { name: "4G (9 Mbit/s, 60 ms)", downloadThroughput: 1125000, uploadThroughput: 375000, latency: 60 },
];

for (const gzip of [false, true]) {
  const server = await serveFolder(gameFolder, { gzip });
  for (const connection of connections) {
    const { browser, page, devtools } = await launchPhone();
    await devtools.send("Network.enable");
    await devtools.send("Network.setCacheDisabled", { cacheDisabled: true });
    const { name, ...conditions } = connection;
    await devtools.send("Network.emulateNetworkConditions", { offline: false, ...conditions });
    let bytes = 0;
    devtools.on("Network.loadingFinished", (e) => (bytes += e.encodedDataLength));
    const started = Date.now();
    await page.goto(server.url);
    await page.waitForFunction(() => window.blockfieldReady === true, null, { timeout: 600000 });
    const seconds = (Date.now() - started) / 1000;
    console.log(`${name}, ${gzip ? "gzip" : "uncompressed"}: ${(bytes / 1048576).toFixed(2)} MiB over the wire, playable after ${seconds.toFixed(1)} s`);
    await browser.close();
  }
  await server.close();
}
