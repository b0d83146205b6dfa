// Measures what a frame of the built page costs in headless Chromium on a phone's screen, with a
// level and a new sandbox world on screen: the page's main-thread work per frame (the game's
// frame and its WebGL calls; DevTools' TaskDuration), the frames shown per second, and that
// work per screen pixel. Screenshots of what was measured land in SHOT_FOLDER. Prints one line
// per screen and scene.
//
//   node measure-frames.mjs GAME_FOLDER SHOT_FOLDER
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { Fingers, launchPhone, serveFolder, sleep } from "./phone.mjs";

const [gameFolder, shotFolder] = process.argv.slice(2);
if (!gameFolder || !shotFolder) {
  console.error("usage: node measure-frames.mjs GAME_FOLDER SHOT_FOLDER");
  process.exit(2);
}
await mkdir(shotFolder, { recursive: true });

// CSS pixels at a pixel ratio of 3: a 19.5:9 phone, and a 20:9 one of 2400 x 1080 device pixels.
const screens = [
  { name: "844x390@3", width: 844, height: 390, pixelRatio: 3 },
  { name: "800x360@3 (2400x1080)", width: 800, height: 360, pixelRatio: 3 },
];
// Where the menu's and the windows' buttons sit, as fractions of the screen from its top left.
const scenes = {
  level: [
    [0.5, 0.418, 1500], // Play level
    [0.5, 0.675, 800], // the help's Back
  ],
  sandbox: [
    [0.5, 0.517, 3500], // New sandbox
    [0.5, 0.3, 800], // the tips: a tap anywhere
  ],
};
const measureMs = 6000;

const server = await serveFolder(gameFolder);
for (const screen of screens) {
  for (const [sceneName, taps] of Object.entries(scenes)) {
    const { browser, page, devtools } = await launchPhone(screen);
    const fingers = new Fingers(devtools);
    await page.goto(server.url);
    await page.waitForFunction(() => window.blockfieldReady === true, null, { timeout: 120000 });
    await sleep(1000);
    for (const [fx, fy, pauseMs] of taps) {
      await fingers.tap(Math.round(fx * screen.width), Math.round(fy * screen.height));
      await sleep(pauseMs);
    }
    await devtools.send("Performance.enable");
    const taskSeconds = async () =>
      (await devtools.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration")
        .value;
    await page.evaluate(() => {
      window.framesSeen = 0;
      const count = () => {
        window.framesSeen += 1;
        requestAnimationFrame(count);
      };
      requestAnimationFrame(count);
    });
    const taskBefore = await taskSeconds();
    const framesBefore = await page.evaluate(() => window.framesSeen);
    await sleep(measureMs);
    const taskAfter = await taskSeconds();
    const frames = (await page.evaluate(() => window.framesSeen)) - framesBefore;
    const canvas = await page.evaluate(() => {
      const c = document.querySelector("canvas");
      return [c.width, c.height];
    });
    await page.screenshot({ path: join(shotFolder, `${screen.name.split(" ")[0]}-${sceneName}.png`) });
    const msPerFrame = ((taskAfter - taskBefore) * 1000) / frames;
    const pixels = canvas[0] * canvas[1];
    console.log(
      `${screen.name}, ${sceneName}: canvas ${canvas[0]}x${canvas[1]}, ` +
        `${(frames / (measureMs / 1000)).toFixed(1)} frames/s, ${msPerFrame.toFixed(2)} ms of main-thread work a frame, ` +
        `${((msPerFrame * 1e6) / pixels).toFixed(2)} ns a pixel`,
    );
    await browser.close();
  }
}
await server.close();
