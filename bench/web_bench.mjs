// Measures the game's page in headless Chromium and prints its figures as KEY=VALUE lines.
//
// Usage: node bench/web_bench.mjs WEB_DIR. Times are in the unit that ends
// the key; scripts/bench sets them beside the same run's native figures.
import path from 'node:path';

import {launch, openGame, pagePoint, serve, settle, sleep} from '../tests/web/browser.mjs';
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

// One message at a time, each shown before the next: a motion between the
// given points dispatched 20 ms after the last present (so that the present
// rule shows it at once), up to the end of its present; the mean of rounds,
// in microseconds (the page's clock counts in steps of 100 us, which a mean
// of many rounds sees through and a median does not). presentUs is the mean
// of those presents alone.
async function messageWithPresent(page, points, rounds = 90) {
  const whole = [];
  const presents = [];
  for (let round = 0; round < rounds; ++round) {
    await settle(page);
    await sleep(20);
    const [x, y] = points[round % points.length];
    const [total, present] = await page.evaluate(async (x, y) => {
      const web = Module.noughtsWeb;
      const canvas = document.getElementById('noughts');
      const box = canvas.getBoundingClientRect();
      const before = web.presents;
      const spent = web.presentMilliseconds;
      const start = performance.now();
      canvas.dispatchEvent(new PointerEvent('pointermove', {
        bubbles: true, isPrimary: true, pointerType: 'mouse', button: -1, buttons: 0,
        clientX: box.left + (x + 0.5) * box.width / canvas.width,
        clientY: box.top + (y + 0.5) * box.height / canvas.height}));
      // The present follows once the game's code has returned to the page.
      for (let i = 0; i < 1000 && web.presents === before; ++i)
        await new Promise(resolve => setTimeout(resolve, 0));
      if (web.presents !== before + 1) return [NaN, NaN];
      return [(web.presentEnd - start) * 1000, (web.presentMilliseconds - spent) * 1000];
    }, x, y);
    if (Number.isNaN(total)) continue;  // not one present of its own
    whole.push(total);
    presents.push(present);
  }
  const mean = values => values.reduce((a, b) => a + b, 0) / values.length;
  return {totalUs: mean(whole), presentUs: mean(presents)};
}

// The centres of the board's cells, in the order a sweep crosses them.
const kCellCentres = g.kCells.map(g.centre);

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
// The setup screen draws its whole picture with every message: each of its
// presents is a whole one.
const setupShown = await messageWithPresent(page, [[470, 400], [480, 410]]);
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
// From one cell to the next: each present shows one highlight gone and the next come.
const gameShown = await messageWithPresent(page, kCellCentres);

say('Sweeping the pointer across the board for 10 s, as a mouse moves, for the browser\'s script time...');
await settle(page);
const sweepBefore = await page.metrics();
const sweepStart = Date.now();
let sweepMoves = 0;
for (let step = 0; Date.now() - sweepStart < 10000; ++step) {
  // Back and forth along the rows of the board, a point every 16 ms (60 Hz).
  const t = (step % 120) / 120;
  const row = Math.floor(step / 120) % 3;
  const across = t < 0.5 ? 2 * t : 2 - 2 * t;
  const cells = [g.kCells[3 * row], g.kCells[3 * row + 2]];
  const x = cells[0].left + 2 + across * (cells[1].right - cells[0].left - 4);
  const y = (cells[0].top + cells[0].bottom) / 2;
  const p = await pagePoint(page, x, y);
  await page.mouse.move(p.x, p.y);
  ++sweepMoves;
  await sleep(16);
}
await settle(page);
const sweepAfter = await page.metrics();
const sweepScript = (sweepAfter.ScriptDuration - sweepBefore.ScriptDuration) * 1000;
const sweepSeconds = (Date.now() - sweepStart) / 1000;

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
  page_present_us: setupShown.presentUs.toFixed(1),
  page_highlight_present_us: gameShown.presentUs.toFixed(1),
  page_setup_shown_us: setupShown.totalUs.toFixed(1),
  page_game_shown_us: gameShown.totalUs.toFixed(1),
  page_sweep_script_ms: sweepScript.toFixed(1),
  page_sweep_moves: sweepMoves,
  page_sweep_s: sweepSeconds.toFixed(1),
  page_describe_us: describe.toFixed(1),
  page_loads: loads.length,
  page_load_ms: median(loads).toFixed(0),
  page_idle_script_ms: idleScript.toFixed(2),
  page_idle_tasks_ms: idleTasks.toFixed(2),
};
for (const [key, value] of Object.entries(figures)) console.log(`${key}=${value}`);
