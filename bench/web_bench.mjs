// Measures the game's page in headless Chromium and prints its rows of the benchmark table (Markdown).
//
// Usage: node bench/web_bench.mjs WEB_DIR SETUP_US GAME_US COPY_US, the last
// three the native figures of the same run (one setup-screen message, one
// play message, a full-window copy), in microseconds.
import path from 'node:path';

import {launch, openGame, serve, settle, sleep} from '../tests/web/browser.mjs';
import * as g from '../tests/web/game.mjs';

const [webDir, nativeSetup, nativeGame, nativeCopy] = process.argv.slice(2);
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

const row = cells => console.log(`| ${cells.join(' | ')} |`);
const us = t => `${t.toFixed(1)} µs`;
const ratio = (a, b) => a / b;
const holds = ok => (ok ? 'yes' : 'no');
const load = median(loads);
const r1 = ratio(setup, Number(nativeSetup));
row(['Page: one setup-screen message (headless Chromium)', us(setup),
     `native headless ${us(Number(nativeSetup))}`, `${r1.toFixed(2)}×`, '≤ 3×', holds(r1 <= 3)]);
const r2 = ratio(game, Number(nativeGame));
row(['Page: one play message, pointer within and between cells', us(game),
     `native headless ${us(Number(nativeGame))}`, `${r2.toFixed(2)}×`, '—', '—']);
row(['Page: presenting one frame (putImageData of the canvas)', us(present),
     `native full-window copy ${us(Number(nativeCopy))}`,
     `${ratio(present, Number(nativeCopy)).toFixed(2)}×`, '—', '—']);
row(['Page: load to the black canvas from 127.0.0.1 (median of 5, no cache)', `${load.toFixed(0)} ms`,
     '—', '—', '< 500 ms', holds(load < 500)]);
row(['Page: script time over 3 s idle (Chromium metrics)', `${idleScript.toFixed(2)} ms`,
     `all tasks ${idleTasks.toFixed(2)} ms`, '—', '< 5 ms', holds(idleScript < 5)]);
