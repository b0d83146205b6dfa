// No save lost to a closed tab or a reload. A second tab of the game must wait while one
// plays. In a sandbox world on a phone, the player walks a few steps; then the page is hidden
// (the phone's owner switching apps) and the tab closed 50 ms later, ten times over; then the
// page is reloaded mid-game ten times. Each time the
// store the next page finds in IndexedDB, before the game starts, must be byte for byte the one
// the game's last save left, and the game must open that world again. Each save's time to reach
// IndexedDB is printed; any over 50 ms fails the run, and so does any console error, page error
// or failed request. Screenshots land in the screenshot folder.
//
//   node keep-saves.mjs GAME_FOLDER SCREENSHOT_FOLDER
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { check, Fingers, launchPhone, phoneScreen, runAndExit } from "./phone.mjs";
import { serveFolder, sleep, waitForSpot, watchForProblems } from "./phone.mjs";

const [gameFolder, shotFolder] = process.argv.slice(2);
if (!gameFolder || !shotFolder) {
  console.error("usage: node keep-saves.mjs GAME_FOLDER SCREENSHOT_FOLDER");
  process.exit(2);
}
await mkdir(shotFolder, { recursive: true });

const rounds = 10;
const closeAfterHidingMs = 50;
const storeFile = "/data/prefs.sqlite3";

const server = await serveFolder(gameFolder);
// The offline copy would answer instead of the server, and the test holds the game's code back
// at the server until it has read what IndexedDB keeps.
const { browser, context } = await launchPhone(phoneScreen, { serviceWorkers: "block" });
const problems = [];
let gameHeld = null;
let lastSave = "";
await context.route("**/blockfield.js", async (route) => {
  await gameHeld;
  await route.continue();
});
// A digest of a file's bytes (FNV-1a), the same in the game's page and in a page reading
// IndexedDB.
await context.addInitScript(() => {
  window.testDigest = (bytes) => {
    let hash = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) {
      hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
    }
    return bytes.length + ":" + hash.toString(16);
  };
});

// The store as IndexedDB holds it, read from the mirror's blocks by the page before the game
// runs (its code is held back meanwhile).
function storedDigest(page) {
  return page.evaluate(async (path) => {
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open("blockfield-data");
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const read = (store, key) => new Promise((resolve, reject) => {
      const request = db.transaction(store).objectStore(store).get(key);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const file = await read("files", path);
    if (!file) {
      db.close();
      return "none";
    }
    const bytes = new Uint8Array(file.size);
    for (let i = 0, at = 0; i < file.blocks; i++) {
      const block = new Uint8Array(await read("blocks", path + "#" + i));
      bytes.set(block, at);
      at += block.length;
    }
    db.close();
    return window.testDigest(bytes);
  }, storeFile);
}

// Opens the page (`open` navigates and resolves to the digest of the last save), checks that
// IndexedDB holds that save, lets the game start and continues the saved sandbox world;
// resolves to the page's fingers.
async function openAndCheck(page, open, what) {
  let release;
  gameHeld = new Promise((resolve) => (release = resolve));
  const expected = await open();
  const stored = await storedDigest(page);
  release();
  gameHeld = null;
  check(stored === expected, `${what}: IndexedDB holds ${stored}, the last save was ${expected}`);
  // The player walked since the last round: a save that made nothing new saved nothing.
  check(expected !== lastSave, `${what}: the page made no new save as it went`);
  lastSave = expected;
  await page.waitForFunction(() => window.blockfieldReady === true, null, { timeout: 120000 });
  const fingers = new Fingers(await context.newCDPSession(page));
  await fingers.tap(...(await waitForSpot(page, "LoadSandBoxButton")));
  // The interstitial before a saved world closes by itself.
  await waitForSpot(page, "JoystickBG", 30000);
  await sleep(500);
  return fingers;
}

// Hides the page and shows it again; resolves to the ms from hiding until the save it made
// has reached IndexedDB.
function hideAndShow(page) {
  return page.evaluate(async () => {
    const hiddenAt = performance.now();
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    document.dispatchEvent(new Event("visibilitychange"));
    while (Module.dataFolderBusy()) {
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    const ms = performance.now() - hiddenAt;
    Object.defineProperty(document, "hidden", { configurable: true, get: () => false });
    document.dispatchEvent(new Event("visibilitychange"));
    return ms;
  });
}

// A few steps right with a jump, so the next save differs from the last.
async function walk(page, fingers) {
  const [x, y] = await waitForSpot(page, "JoystickBG");
  const thumb = await fingers.press(x, y);
  await sleep(200);
  await fingers.move(thumb, x + Math.round(0.07 * phoneScreen.width), y);
  await fingers.tap(...(await waitForSpot(page, "JumpButton")));
  await sleep(600);
  await fingers.lift(thumb);
  await sleep(300);
}

await runAndExit(problems, async () => {
  let page = context.pages()[0];
  watchForProblems(page, problems);
  await page.goto(server.url);
  await page.waitForFunction(() => window.blockfieldReady === true, null, { timeout: 120000 });
  let fingers = new Fingers(await context.newCDPSession(page));
  await fingers.tap(...(await waitForSpot(page, "SandBoxButton")));
  await fingers.tap(...(await waitForSpot(page, "SandBoxTipsButton")));
  await waitForSpot(page, "JoystickBG");

  // A second tab of the game waits while this one plays, and says why.
  const second = await context.newPage();
  watchForProblems(second, problems);
  await second.goto(server.url);
  const waiting = await second.waitForFunction(() =>
    /another tab|另一个标签页/.test(document.getElementById("loading-text").textContent),
  null, { timeout: 10000 }).then(() => true, () => false);
  await second.screenshot({ path: join(shotFolder, "saves-second-tab.png") });
  check(waiting && !(await second.evaluate(() => window.blockfieldReady)),
    "a second tab of the game started beside the first");
  await second.close();

  // How long a save takes to reach IndexedDB on the default world.
  const saveMs = [];
  for (let i = 0; i < rounds; i++) {
    await walk(page, fingers);
    saveMs.push(await hideAndShow(page));
  }
  console.log("hidden to saved in IndexedDB, ms: " + saveMs.map((ms) => ms.toFixed(1)).join(" "));
  check(Math.max(...saveMs) <= 50, "a save took more than 50 ms to reach IndexedDB");

  for (let round = 1; round <= rounds; round++) {
    await walk(page, fingers);
    // Hidden: the game saves at once; the tab goes 50 ms after.
    const hiddenAt = Date.now();
    const expected = await page.evaluate((path) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
      return window.testDigest(Module.dataFolderFile(path));
    }, storeFile);
    await sleep(Math.max(0, closeAfterHidingMs - (Date.now() - hiddenAt)));
    const closedAfterMs = Date.now() - hiddenAt;
    await page.close();
    page = await context.newPage();
    watchForProblems(page, problems);
    fingers = await openAndCheck(page, async () => {
      await page.goto(server.url, { waitUntil: "commit" });
      return expected;
    }, `tab closed ${closedAfterMs} ms after hiding, round ${round}`);
    await page.screenshot({ path: join(shotFolder, `saves-closed-${round}.png`) });
  }

  for (let round = 1; round <= rounds; round++) {
    await walk(page, fingers);
    // The save the page makes as it goes, noted where the next page can read it.
    await page.evaluate((path) => addEventListener("pagehide", () =>
      localStorage.setItem("expected-save", window.testDigest(Module.dataFolderFile(path)))),
    storeFile);
    fingers = await openAndCheck(page, async () => {
      await page.reload({ waitUntil: "commit" });
      return page.evaluate(() => localStorage.getItem("expected-save"));
    }, `reload, round ${round}`);
    await page.screenshot({ path: join(shotFolder, `saves-reloaded-${round}.png`) });
  }
  console.log(`kept every save: ${rounds} tabs closed ${closeAfterHidingMs} ms after hiding, ` +
    `${rounds} reloads mid-game`);
}, async () => {
  await browser.close();
  await server.close();
});
