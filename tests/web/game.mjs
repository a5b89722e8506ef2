// The game in the page as the web tests and the web benchmark see it: layout, colours, steps, reading the canvas.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const kRepository = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

import {canvasPixels, move, openGame, settle, tap} from './browser.mjs';

// Window pixels, all four edges inclusive.
export const rect = (left, top, right, bottom) => ({left, top, right, bottom});
export const centre = r => [(r.left + r.right) >> 1, (r.top + r.bottom) >> 1];
export const holds = (r, x, y) => r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
export const grown = (r, by) => rect(r.left - by, r.top - by, r.right + by, r.bottom + by);

// The screens' rectangles as the test side writes them once, in tests/layout.h.
const kLayout = fs.readFileSync(path.join(kRepository, 'tests', 'layout.h'), 'utf8');
const kNumbers = '\\{(-?\\d+), *(-?\\d+), *(-?\\d+), *(-?\\d+)\\}';
function layoutRect(name) {
  const found = kLayout.match(new RegExp(`constexpr Rect ${name}${kNumbers};`));
  if (!found) throw new Error(`tests/layout.h has no rectangle ${name}`);
  return rect(...found.slice(1).map(Number));
}
export const kEasy = layoutRect('kEasy');
export const kHard = layoutRect('kHard');
export const kYou = layoutRect('kYouFirst');
export const kComputer = layoutRect('kComputerFirst');
export const kCircle = layoutRect('kCircle');
export const kCross = layoutRect('kCross');
export const kSetupClose = layoutRect('kSetupClose');
export const kStart = layoutRect('kStart');
export const kBack = layoutRect('kBack');
export const kGameClose = layoutRect('kGameClose');
export const kRestart = layoutRect('kRestart');
export const kNextGame = layoutRect('kNextGame');
export const kCells = [...kLayout.match(/constexpr Rect kCells\[9\] = \{([^;]*)\};/)[1]
  .matchAll(new RegExp(kNumbers, 'g'))].map(found => rect(...found.slice(1).map(Number)));
export const kWins = layoutRect('kWins');
export const kTies = layoutRect('kTies');
export const kLosses = layoutRect('kLosses');
// The result banner's line: 64 pixels tall, centred in the window.
export const kBanner = rect(0, 234 - 32 - 4, 573, 234 + 32 + 4);
// Where the pointer rests over no button, option or cell; two, so that going
// from one to the other is always a motion.
export const kRest = [[480, 400], [470, 410]];

// The game's colours from the same palette, 0x00BBGGRR as the canvas reads them.
function layoutColour(name) {
  const found = kLayout.match(new RegExp(`constexpr uint32_t ${name} = 0x([0-9A-Fa-f]{6});`));
  if (!found) throw new Error(`tests/layout.h has no colour ${name}`);
  return parseInt(found[1], 16);
}
export const kBrightGreen = layoutColour('kBrightGreen');
export const kGreen = layoutColour('kGreen');
export const kRed = layoutColour('kRed');
export const kMagenta = layoutColour('kMagenta');
const kGrey = layoutColour('kGrey');

// --- Steps ------------------------------------------------------------------

// The seed web_replay's computer plays with; a page started with it plays the same.
export const kReplaySeed = 20262026;

// The page open, the game's messages recorded as the backend receives them.
export async function startGame(browser, url, {seed, viewport} = {}) {
  const opened = await openGame(browser, url, seed === undefined ? null : seed * 1000, viewport);
  await recordMessages(opened);
  return opened;
}

// From now on (until the page is loaded again), the game's messages are
// recorded as the backend receives them.
export async function recordMessages(page) {
  await page.evaluate(() => {
    const web = Module.noughtsWeb;
    const take = web.input;
    window.noughtsMessages = [];
    web.input = (kind, x, y, keyCode, flags, wheel) => {
      window.noughtsMessages.push([kind, x, y, keyCode]);
      take(kind, x, y, keyCode, flags, wheel);
    };
  });
}

let restIndex = 0;
export async function rest(page) {
  restIndex ^= 1;
  await move(page, ...kRest[restIndex]);
  await settle(page);
}

// Each step is handled and shown before the next one.
export async function moveTo(page, x, y) {
  await move(page, x, y);
  await settle(page);
}
export async function clickOn(page, r) {
  await moveTo(page, ...centre(r));
  await page.mouse.down();
  await settle(page);
  await page.mouse.up();
  await settle(page);
}
// One finger on the rectangle's centre and off again.
export async function tapOn(page, r) {
  await tap(page, ...centre(r));
  await settle(page);
}
export async function pressKey(page, key) {
  await page.keyboard.press(key);
  await settle(page);
}

// From a fresh page to the setup screen: a motion, the welcome pause, a
// motion; with touch, a tap, the pause, a tap where no button is. The game
// does not wait for input during the pause, so the settle after the first
// input returns only once the pause is over.
export async function toSetup(page, {touch = false} = {}) {
  if (touch) {
    await tap(page, ...kRest[0]);
    await settle(page);
    await tap(page, ...kRest[1]);
    await settle(page);
    return;
  }
  await rest(page);
  await rest(page);
}

// On the setup screen: the three options, Start and a motion into the game
// (with touch, the three options and Start, tapped).
export async function startPlaying(page, {hard = false, humanFirst = true, circle = true,
                                          touch = false} = {}) {
  const press = touch ? tapOn : clickOn;
  await press(page, hard ? kHard : kEasy);
  await press(page, humanFirst ? kYou : kComputer);
  await press(page, circle ? kCircle : kCross);
  await press(page, kStart);
  if (!touch) await rest(page);
}

// --- Reading the canvas -------------------------------------------------------

export const at = (shot, x, y) => shot.pixels[y * shot.width + x];

export function count(shot, r, color) {
  let n = 0;
  for (let y = r.top; y <= r.bottom; ++y)
    for (let x = r.left; x <= r.right; ++x) if (at(shot, x, y) === color) ++n;
  return n;
}

// The marks on the board, 'O', 'X' or '.' per cell, in full or highlighted colour.
export function readBoard(shot) {
  return kCells.map(r => {
    const inner = grown(r, -3);
    const o = count(shot, inner, kGreen) + count(shot, inner, kGreen & kGrey);
    const x = count(shot, inner, kRed) + count(shot, inner, kRed & kGrey);
    return o > 20 && x > 20 ? '?' : o > 20 ? 'O' : x > 20 ? 'X' : '.';
  }).join('');
}

// The banner's text from its width in magenta: "Tie", "You Win!" or
// "You Lose..." (3, 8 and 11 letters of 40 pixels), or '' when none shows.
export function readBanner(shot) {
  let left = shot.width, right = -1;
  for (let y = kBanner.top; y <= kBanner.bottom; ++y)
    for (let x = 0; x < shot.width; ++x)
      if (at(shot, x, y) === kMagenta) { left = Math.min(left, x); right = Math.max(right, x); }
  if (right < 0) return '';
  const width = right - left + 1;
  return width < 200 ? 'Tie' : width < 380 ? 'You Win!' : 'You Lose...';
}

// The pixels of one rectangle, as a string to compare.
export function areaKey(shot, r) {
  const values = [];
  for (let y = r.top; y <= r.bottom; ++y)
    for (let x = r.left; x <= r.right; ++x) values.push(at(shot, x, y).toString(16));
  return values.join(',');
}

// The number of pixels that differ outside the avoided rectangles; the
// rectangle around them as differences.where.
export function differences(a, b, avoid = []) {
  differences.where = null;
  if (a.width !== b.width || a.height !== b.height) return a.width * a.height;
  let n = 0;
  const where = rect(a.width, a.height, -1, -1);
  for (let y = 0; y < a.height; ++y)
    for (let x = 0; x < a.width; ++x)
      if (!avoid.some(r => holds(r, x, y)) && at(a, x, y) !== at(b, x, y)) {
        ++n;
        Object.assign(where, {left: Math.min(where.left, x), top: Math.min(where.top, y),
                              right: Math.max(where.right, x), bottom: Math.max(where.bottom, y)});
      }
  if (n > 0) differences.where = where;
  return n;
}

export async function shot(page) { return canvasPixels(page); }


// Keeps the canvas as a PNG for a person to look at (a screenshot of the page).
export async function keep(page, name) {
  const file = path.join(os.tmpdir(), `noughts-web-${name}.png`);
  const box = await page.evaluate(() => {
    const canvas = document.getElementById('noughts') || document.body;
    const r = canvas.getBoundingClientRect();
    return {x: r.left, y: r.top, width: Math.max(r.width, 1), height: Math.max(r.height, 1)};
  });
  await page.screenshot({path: file, clip: box});
  return file;
}

// The same messages through the whole program on the headless backend: its
// window's pixels once the last of them is handled.
export function replay(replayTool, messages) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-replay-'));
  const script = path.join(dir, 'script.txt');
  const out = path.join(dir, 'window.raw');
  fs.writeFileSync(script, messages.map(([kind, x, y, key]) =>
    `0x${kind.toString(16)} ${x} ${y} ${key}`).join('\n') + '\n');
  execFileSync(replayTool, [script, out], {cwd: kRepository,
                                           stdio: ['ignore', 'ignore', 'inherit'],
                                           env: {...process.env, ASAN_OPTIONS: 'detect_leaks=0'}});
  const bytes = fs.readFileSync(out);
  fs.rmSync(dir, {recursive: true, force: true});
  return {width: 574, height: 468, pixels: new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4)};
}

export async function recordedMessages(page) {
  return page.evaluate(() => window.noughtsMessages.slice());
}
export {move} from './browser.mjs';

// The page's canvas equals the headless backend's window after the same
// messages (outside the avoided rectangles), and the page has logged no
// error or warning so far.
export async function expectSameAsHeadless(page, replayTool, name, avoid = []) {
  const canvas = await shot(page);
  const headless = replay(replayTool, await recordedMessages(page));
  const differing = differences(canvas, headless, avoid);
  assert.equal(differing, 0, `${name}: ${differing} pixels differ from the headless backend, ` +
               `within ${JSON.stringify(differences.where)} (page shown in ${await keep(page, name)})`);
  assert.deepEqual(page.noughtsComplaints || [], [], `${name}: the page logged complaints`);
  return canvas;
}

// --- Strategies: the cell a player picks to win, to tie or to lose ------------

const kLines = [[0, 1, 2], [3, 4, 5], [6, 7, 8], [0, 3, 6], [1, 4, 7], [2, 5, 8], [0, 4, 8], [2, 4, 6]];

// The empty cells that complete a line of mark.
function finishers(board, mark) {
  return [...Array(9).keys()].filter(cell => board[cell] === '.' && kLines.some(line =>
    line.includes(cell) && line.every(c => c === cell || board[c] === mark)));
}

export function pickCell(board, aim) {
  const empty = [...Array(9).keys()].filter(c => board[c] === '.');
  const mine = finishers(board, 'O');
  const theirs = finishers(board, 'X');
  if (aim === 'win') {
    if (mine.length) return mine[0];
    if (theirs.length) return theirs[0];
    return [4, 0, 2, 6, 8, 1, 3, 5, 7].find(c => board[c] === '.');
  }
  if (aim === 'tie') {
    if (theirs.length) return theirs[0];
    return [4, 0, 2, 6, 8, 1, 3, 5, 7].find(c => board[c] === '.' && !mine.includes(c)) ?? empty[0];
  }
  // lose: never finish a line of mine, never block one of theirs
  return empty.find(c => !mine.includes(c) && !theirs.includes(c)) ??
         empty.find(c => !mine.includes(c)) ?? empty[0];
}

// Plays one game on the game screen as the human (circles) to its result
// ('Tie', 'You Win!' or 'You Lose...'), by mouse or, with touch, by taps.
export async function playGame(page, aim, {touch = false} = {}) {
  for (let step = 0; step < 20; ++step) {
    const picture = await shot(page);
    const banner = readBanner(picture);
    if (banner) return banner;
    const board = readBoard(picture);
    assert.doesNotMatch(board, /\?/, `a cell shows both marks: ${board}`);
    if (touch) {
      await tapOn(page, kCells[pickCell(board, aim)]);
    } else {
      await clickOn(page, kCells[pickCell(board, aim)]);
      await rest(page);
    }
  }
  assert.fail('the game did not end');
}

