// Plays the built page as a phone would, fingers only. The page opens on a phone held upright
// and must ask to be turned, showing the load meanwhile; a tap on the hint asks for full
// screen. Turned sideways, it starts a level with taps, beats the shambler, walks right with
// the joystick while a second finger jumps, breaks the treasure block and picks up its gold;
// then the page is hidden (the phone's owner switching apps, when the game saves), reloaded,
// and the gold must still be there. Chromium must find the page installable, and with the
// network gone a reload must still reach the menu; a new version served waits beside the old
// one until the old page is closed, then opens alone. On a phone with a camera cutout the game
// keeps to the safe area. A browser preferring a language the game has no table for gets the
// game and the page in Chinese. Any console error, page error or failed
// request fails the run. Screenshots of each step land in the screenshot folder.
//
//   node play-on-a-phone.mjs GAME_FOLDER SCREENSHOT_FOLDER
import { mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import {
  check,
  decodePng,
  Fingers,
  launchPhone,
  phoneScreen,
  runAndExit,
  serveFolder,
  sleep,
  waitForSpot,
  watchForProblems,
} from "./phone.mjs";

const [gameFolder, shotFolder] = process.argv.slice(2);
if (!gameFolder || !shotFolder) {
  console.error("usage: node play-on-a-phone.mjs GAME_FOLDER SCREENSHOT_FOLDER");
  process.exit(2);
}
await rm(shotFolder, { recursive: true, force: true });
await mkdir(shotFolder, { recursive: true });

const server = await serveFolder(gameFolder);
const launched = await launchPhone();
const { browser, devtools } = launched;
// The page in front; a new version of the game opens in another.
let { page } = launched;
const problems = [];
const gameLog = [];
watchForProblems(page, problems);
page.on("console", (message) => gameLog.push(message.text()));

// Screen spots as fractions of the phone's screen, from its top-left corner, for what is not a
// button: the camera keeps the player in the middle.
function at(fx, fy) {
  return [Math.round(fx * phoneScreen.width), Math.round(fy * phoneScreen.height)];
}

// Saves a screenshot of the page in the screenshot folder; resolves to its PNG.
let shotNumber = 0;
async function screenshot(name) {
  shotNumber += 1;
  const file = join(shotFolder, String(shotNumber).padStart(2, "0") + "-" + name + ".png");
  return page.screenshot({ path: file });
}

// How high the player stands above the grass, in cells, read off a screenshot of the middle
// of the screen: the player's top is the first row of its dark outline in the middle columns,
// the ground the first row that is grass across a good part of the width around them.
function playerHeightInCells(png) {
  const image = decodePng(png);
  const columns = (from, to) => [Math.round(from * image.width), Math.round(to * image.width)];
  // Wide enough that a tip box over the middle of the grass leaves most of it in sight.
  const [left, right] = columns(0.2, 0.8);
  const [playerLeft, playerRight] = columns(0.48, 0.52);
  const outline = ([r, g, b]) => r < 40 && g < 40 && b < 45;
  const grass = ([r, g, b]) => g > 150 && r < 140 && b < 100;
  let top = -1;
  for (let y = Math.round(0.15 * image.height); y < Math.round(0.85 * image.height); y++) {
    if (top < 0) {
      for (let x = playerLeft; x < playerRight && top < 0; x++) {
        top = outline(image.at(x, y)) ? y : -1;
      }
      continue;
    }
    let grassy = 0;
    for (let x = left; x < right; x++) {
      grassy += grass(image.at(x, y)) ? 1 : 0;
    }
    if (grassy > 0.3 * (right - left)) {
      return (y - top) / (image.width / 30);
    }
  }
  throw new Error("no player on the grass in the middle of the screen");
}

// The pixels of one part of the screen (a PNG of it), to tell whether that part changed.
function region(fx, fy, fw, fh) {
  const [x, y] = at(fx, fy);
  const [width, height] = at(fw, fh);
  return page.screenshot({ clip: { x, y, width, height } });
}
// The gold counter at the menu's top right.
const menuGold = () => region(0.84, 0.04, 0.14, 0.09);

async function loadPage(whilePageLoads = async () => {}) {
  const started = Date.now();
  await page.goto(server.url, { waitUntil: "domcontentloaded" });
  await whilePageLoads();
  await page.waitForFunction(() => window.blockfieldReady === true, null, { timeout: 120000 });
  const readyMs = Date.now() - started;
  // The menu opens in the frames after the last load; a finger arrives a moment later.
  await sleep(1000);
  return readyMs;
}

// The buttons, found where the game shows them.
const buttons = {
  startLevel: "StartButton",
  helpBack: "Main/Canvas/UI_HelpMenu/Board/BackButton",
  joystick: "JoystickBG",
  jump: "JumpButton",
  sword: "AttackButton",
};
const spots = {
  // The player stands in the middle of the screen; a cell is a thirtieth of its width.
  cellsRightOfPlayer: (n) => at(0.495 + n * 0.0332, 0.49),
};
async function findButtons(...names) {
  for (const name of names) {
    spots[name] = await waitForSpot(page, buttons[name]);
  }
}

const fingers = new Fingers(devtools);

// Holds the joystick pushed `dx` (a fraction of the screen's width) for `ms`, while `during`
// runs with other fingers. A finger rests a moment before it drags, as a thumb does.
async function holdJoystick(dx, ms, during = async () => {}) {
  const [x, y] = spots.joystick;
  const thumb = await fingers.press(x, y);
  await sleep(250);
  await fingers.move(thumb, x + Math.round((dx / 2) * phoneScreen.width), y);
  await sleep(100);
  await fingers.move(thumb, x + Math.round(dx * phoneScreen.width), y);
  const started = Date.now();
  await during();
  await sleep(Math.max(0, ms - (Date.now() - started)));
  await fingers.lift(thumb);
  await sleep(200);
}

// Level 1: the treasure block ten cells right of the start, one shambler to the left.
async function playLevelOne() {
  await findButtons("startLevel");
  await fingers.tap(...spots.startLevel);
  await findButtons("helpBack");
  await sleep(500);
  await screenshot("level-1-help");
  await fingers.tap(...spots.helpBack);
  await sleep(300);
  await findButtons("joystick", "jump", "sword");
  // The guide's first step: touch the joystick.
  await fingers.tap(...spots.joystick);
  await sleep(200);
  // The shambler comes from the left: face it and strike until it drops its meat.
  await holdJoystick(-0.07, 400);
  for (let i = 0; i < 30; i++) {
    await fingers.tap(...spots.sword, 80);
    await sleep(120);
  }
  const standing = playerHeightInCells(await screenshot("shambler-beaten"));
  // Walk right while a second finger jumps, on open ground; the guide stops the player a few
  // cells short of the treasure block.
  // A jump starts as the finger lands; on a slow machine the screenshot may come after the
  // player is down again, so up to three jumps.
  await holdJoystick(0.07, 4000, async () => {
    let rise = 0;
    for (let jump = 0; jump < 3 && rise <= 0.5; jump++) {
      const finger = await fingers.press(...spots.jump);
      const png = await screenshot("walking-and-jumping");
      await fingers.lift(finger);
      rise = playerHeightInCells(png) - standing;
      await sleep(300);
    }
    check(rise > 0.5, `a jump with the joystick held lifted the player ${rise.toFixed(2)} cells`);
  });
  await screenshot("guide-stop");
  // On until the treasure block stops the player, within reach of a tap.
  await holdJoystick(0.07, 2500);
  await screenshot("at-the-treasure");
  // A browser holds sound back until a gesture, and a phone may stop it while the page is
  // away: stopped here, it must start again with the next tap.
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  // Tap the cells right of the player in turn: the air does nothing, the treasure breaks.
  for (let n = 1; n <= 2; n++) {
    await fingers.tap(...spots.cellsRightOfPlayer(n));
    await sleep(300);
  }
  const sound = await page.evaluate(() => Module.SDL2.audioContext.state);
  check(sound === "running", `the sound is ${sound} after a tap`);
  await screenshot("treasure-broken");
  // Step onto the treasure's drop to pick it up; the level is won a second later.
  await holdJoystick(0.07, 2000);
  await sleep(3000);
  await screenshot("treasure-picked-up");
}

// The host serves a new version: the page playing keeps its own, the new one waits beside it,
// and once the old page is closed the next one opens the new version alone.
async function checkUpdate() {
  const worker = (await readFile(join(gameFolder, "service-worker.js"))).toString();
  const version = /const version = "([^"]+)"/.exec(worker)[1];
  server.replace("/service-worker.js", worker.replace(version, "next-" + version));
  const waiting = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const next = registration.installing || registration.waiting;
    while (next && next.state === "installing") {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return { state: next?.state, keys: await caches.keys() };
  });
  check(waiting.state === "installed" && waiting.keys.length === 2,
    "a new version did not wait beside the old: " + JSON.stringify(waiting));
  const next = await page.context().newPage();
  await page.close();
  // The browser hands over a moment after the last page of the old version is gone.
  await sleep(1000);
  page = next;
  watchForProblems(page, problems);
  await loadPage();
  const keys = await page.evaluate(async () => {
    for (let i = 0; i < 50 && (await caches.keys()).length > 1; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return caches.keys();
  });
  await screenshot("menu-new-version");
  check(keys.length === 1 && keys[0] === "blockfield-next-" + version,
    "the new version did not take over alone: " + keys.join(", "));
}

// A phone with a camera cutout on the left, a rounded corner on the right and a home bar: the
// game is drawn inside the safe area, at the full pixel ratio, and its buttons lie within it.
async function checkSafeArea() {
  const insets = { top: 0, left: 44, right: 30, bottom: 21 };
  const phone = await launchPhone();
  try {
    await phone.devtools.send("Emulation.setSafeAreaInsetsOverride", { insets });
    await phone.page.goto(server.url);
    await phone.page.waitForFunction(() => window.blockfieldReady === true, null,
      { timeout: 120000 });
    const [x] = await waitForSpot(phone.page, buttons.startLevel);
    const canvas = await phone.page.evaluate(() => {
      const element = document.getElementById("canvas");
      const box = element.getBoundingClientRect();
      return { left: box.left, top: box.top, right: innerWidth - box.right,
        bottom: innerHeight - box.bottom, width: element.width, cssWidth: box.width };
    });
    await phone.page.screenshot({ path: join(shotFolder, "safe-area.png") });
    const inside = ["left", "top", "right", "bottom"].every((side) =>
      Math.abs(canvas[side] - insets[side]) < 1);
    check(inside && canvas.width === canvas.cssWidth * phoneScreen.pixelRatio,
      "the game is not drawn inside the safe area: " + JSON.stringify(canvas));
    check(x > insets.left && x < phoneScreen.width - insets.right, "a button under the cutout");
  } finally {
    await phone.browser.close();
  }
}

// A phone whose browser prefers `locale`: held upright, the page's hint must be in the language
// the game speaks (`lang`, the hint's text).
async function checkLanguage(locale, lang, turnText) {
  const phone = await launchPhone(phoneScreen, { locale });
  try {
    await phone.page.setViewportSize({ width: phoneScreen.height, height: phoneScreen.width });
    await phone.page.goto(server.url);
    await phone.page.waitForFunction(() => window.blockfieldReady === true, null,
      { timeout: 120000 });
    await phone.page.waitForFunction((want) => document.documentElement.lang === want, lang,
      { timeout: 5000 }).catch(() => {});
    const shown = await phone.page.evaluate(() => ({
      lang: document.documentElement.lang,
      text: document.querySelector("#turn [data-text=turn]").textContent,
    }));
    await phone.page.screenshot({ path: join(shotFolder, "upright-" + locale + ".png") });
    check(shown.lang === lang && shown.text === turnText,
      `a browser in ${locale}: the page speaks ${shown.lang} ("${shown.text}")`);
  } finally {
    await phone.browser.close();
  }
}

await runAndExit(problems, async () => {
  // Opened upright, the page asks to be turned; turned, the game fills the screen.
  const turnHint = () =>
    page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
  await page.setViewportSize({ width: phoneScreen.height, height: phoneScreen.width });
  const loadMs = await loadPage(async () => {
    const hint = await page.evaluate(() => ({
      progress: getComputedStyle(document.querySelector("#turn .progress")).display,
      text: document.getElementById("turn-text").textContent,
    }));
    await screenshot("upright-loading");
    check(hint.progress !== "none" && hint.text !== "",
      `the turn hint hides the load (${hint.progress}, "${hint.text}")`);
  });
  console.log(`page ready in ${loadMs} ms`);
  await screenshot("held-upright");
  check((await turnHint()) !== "none", "no turn-your-phone hint in portrait");
  // A phone with auto-rotate off: a tap on the hint asks for full screen (and landscape).
  await fingers.tap(Math.round(phoneScreen.height / 2), Math.round(phoneScreen.width / 2));
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 })
    .catch(() => check(false, "a tap on the turn hint did not ask for full screen"));
  await page.evaluate(() => document.exitFullscreen());
  await page.setViewportSize({ width: phoneScreen.width, height: phoneScreen.height });
  await sleep(1000);
  await screenshot("menu");
  check((await turnHint()) === "none", "the turn-your-phone hint stays in landscape");
  const goldBefore = await menuGold();
  await playLevelOne();
  // The phone's owner switches to another app: the page is hidden, and the game saves as a
  // phone's app does when it goes to the background. Headless Chromium never hides a tab, so
  // the test announces it the way the browser would. Once the browser holds the save, the page
  // reloads.
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await sleep(300);
  await page.waitForFunction(() => !Module.dataFolderBusy(), null, { timeout: 10000 });
  await loadPage();
  await screenshot("menu-after-reload");
  check(!goldBefore.equals(await menuGold()), "the gold picked up is gone after a reload");
  // Installable, and playable offline once the offline copy is kept.
  const { installabilityErrors } = await devtools.send("Page.getInstallabilityErrors");
  check(installabilityErrors.length === 0,
    "not installable: " + JSON.stringify(installabilityErrors));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.context().setOffline(true);
  await loadPage();
  await screenshot("menu-offline");
  await waitForSpot(page, buttons.startLevel, 5000);
  await page.context().setOffline(false);
  await findButtons("startLevel");
  await fingers.tap(...spots.startLevel);
  await sleep(2500);
  await screenshot("level-again");
  await checkUpdate();
  await checkSafeArea();
  await checkLanguage("fr-FR", "zh-CN", "把手机横过来玩，或点这里。");
  console.log("played level 1 on a phone's touch screen and found its gold after a reload; " +
    "installable, opens offline, updates cleanly, keeps to the safe area, speaks the game's " +
    "language");
}, async () => {
  await writeFile(join(shotFolder, "game.log"), gameLog.join("\n") + "\n");
  await browser.close();
  await server.close();
});
