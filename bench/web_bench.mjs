// Measures the game's page in headless Chromium and prints its figures as KEY=VALUE lines.
//
// Usage: node bench/web_bench.mjs WEB_DIR. Times are in the unit that ends
// the key; scripts/bench sets them beside the same run's native figures.
import path from 'node:path';

import {launch, openGame, serve, settle, sleep} from '../tests/web/browser.mjs';
import * as g from '../tests/web/game.mjs';

const [webDir] = process.argv.slice(2);
const say = text => process.stderr.write(`${text}\n`);
const median = values => [...values].sort((a, b) => a - b)[values.length >> 1];

// One message's cost in the page, median of rounds: 50 motions between the
// given points dispatched at once, up to the game waiting again with all of
// them handled (the present that follows is measured on its own).
async function messageCost(page, points) {
  const perRound = [];
  for (let round = 0; round < 40; ++round) {
    await settle(page);
    perRound.push(await page.evaluate(async points => {
      const canvas = document.getElementById('noughts');
      const box = canvas.getBoundingClientRect();
      const start = performance.now();
      for (let i = 0; i < 50; ++i) {
        const [x, y] = points[i % points.length];
        canvas.dispatchEvent(new PointerEvent('pointermove', {
          bubbles: true, isPrimary: true, pointerType: 'mouse', button: -1, buttons: 0,
          clientX: box.left + (x + 0.5) * box.width / canvas.width,
          clientY: box.top + (y + 0.5) * box.height / canvas.height}));
      }
      await null;  // the game is resumed first and handles all 50
      return (performance.now() - start) * 1000 / 50;
    }, points));
  }
  return median(perRound);
}

const server = await serve(path.resolve(webDir));
const chromium = await launch();

say('Loading the page five times to its black canvas...');
const loads = [];
for (let i = 0; i < 5; ++i) {
  const page = await chromium.browser.newPage();
  await page.setCacheEnabled(false);
  await page.goto(server.url);
  await page.waitForFunction(() => performance.getEntriesByName('noughts-window-open').length > 0);
  loads.push(await page.evaluate(() => performance.getEntriesByName('noughts-window-open')[0].startTime));
  await page.close();
}

say('Timing setup-screen and play messages in the page...');
const page = await g.startGame(chromium.browser, server.url);
await g.toSetup(page);
const setup = await messageCost(page, [[470, 400], [480, 410]]);
// The time the layer for keyboard and screen-reader players takes to follow
// a description that changed (a motion that changes nothing sends none): the
// descriptions of a press on Easy and one on Hard, kept as the game sent
// them, given to the layer in turn 200 times, timed together.
await page.evaluate(() => {
  const web = Module.noughtsWeb;
  const follow = web.describe;
  web.kept = [];
  web.describe = description => { web.kept.push(description); follow(description); };
});
await g.clickOn(page, g.kEasy);
await g.clickOn(page, g.kHard);
const describe = await page.evaluate(() => {
  const web = Module.noughtsWeb;
  const presses = web.kept.filter(d => d.said !== '');
  const start = performance.now();
  for (let i = 0; i < 200; ++i) web.describe(presses[i % 2]);
  return (performance.now() - start) * 1000 / 200;
});
await g.startPlaying(page);
const game = await messageCost(page, [[150, 110], [160, 120], [250, 110], [260, 200], [350, 300]]);
const present = await page.evaluate(() =>
  Module.noughtsWeb.presentMilliseconds * 1000 / Module.noughtsWeb.presents);

say('Measuring 3 s of idleness from the browser\'s own metrics...');
await settle(page);
await sleep(500);
const before = await page.metrics();
await sleep(3000);
const later = await page.metrics();
const idleScript = (later.ScriptDuration - before.ScriptDuration) * 1000;
const idleTasks = (later.TaskDuration - before.TaskDuration) * 1000;
await chromium.close();
await server.close();

const figures = {
  page_setup_us: setup.toFixed(1),
  page_game_us: game.toFixed(1),
  page_present_us: present.toFixed(1),
  page_describe_us: describe.toFixed(1),
  page_loads: loads.length,
  page_load_ms: median(loads).toFixed(0),
  page_idle_script_ms: idleScript.toFixed(2),
  page_idle_tasks_ms: idleTasks.toFixed(2),
};
for (const [key, value] of Object.entries(figures)) console.log(`${key}=${value}`);
