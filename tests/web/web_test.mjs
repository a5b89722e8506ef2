// The game in its page in headless Chromium, played as a player would, and checked against the headless backend.
//
// NOUGHTS_WEB_DIR: the built page (scripts/web --build); NOUGHTS_REPLAY: the
// web_replay program. Exits 77 (skipped) when either is missing.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {replayTool, shareBrowser, skipUnlessReady} from './suite.mjs';

skipUnlessReady('web_test');

const {openGame, resizeView, settle, sleep, watchComplaints} = await import('./browser.mjs');
const g = await import('./game.mjs');

const web = shareBrowser();

const kBlack = 0;
const kSeed = g.kReplaySeed;

// The page's canvas equals the headless backend's window after the same
// messages, and the page has logged no error or warning.
const expectSameAsHeadless = (page, name, avoid = []) =>
  g.expectSameAsHeadless(page, replayTool, name, avoid);
const playGame = g.playGame;

// Reads the tally against the images of numbers seen so far: a counter whose
// number is new must look like none seen before.
function checkTally(shot, expected, seen) {
  for (const [name, area] of [['wins', g.kWins], ['ties', g.kTies], ['losses', g.kLosses]]) {
    const key = g.areaKey(shot, area);
    const number = expected[name];
    if (seen.has(number)) {
      assert.equal(key, seen.get(number), `${name} does not read ${number}`);
    } else {
      assert.ok(![...seen.values()].includes(key), `${name} reads an earlier number, not ${number}`);
      seen.set(number, key);
    }
  }
}

// --- Rows --------------------------------------------------------------------

test('the canvas is black before any input, and stays so', async () => {
  const page = await openGame(web.chromium.browser, web.server.url);
  await sleep(300);
  const shot = await g.shot(page);
  assert.equal(shot.width, 574);
  assert.equal(shot.height, 468);
  assert.ok(shot.pixels.every(p => p === kBlack), 'a pixel is not black');
  await page.close();
});

test('the first motion shows the welcome picture, the setup screen follows a second later', async () => {
  const page = await g.startGame(web.chromium.browser, web.server.url);
  // Taken before the first motion is sent and after the setup screen is
  // seen: a slow machine can only make the interval longer.
  const sent = Date.now();
  await g.move(page, 300, 200);
  await page.waitForFunction(() => Module.noughtsWeb.presents > 0, {polling: 1});
  // The welcome picture, as the desktop decodes wel.png.
  const welcome = await expectSameAsHeadless(page, 'welcome');
  await g.move(page, 310, 210);  // queued while the game sleeps
  await settle(page);
  const seen = Date.now();
  const setup = await expectSameAsHeadless(page, 'setup');
  assert.notEqual(g.differences(setup, welcome), 0, 'still the welcome picture');
  assert.ok(seen - sent >= 1000, `the setup screen came ${seen - sent} ms after the first motion`);
  await page.close();
});

test('hover outlines and selection frames on the setup screen', async () => {
  const page = await g.startGame(web.chromium.browser, web.server.url);
  await g.toSetup(page);
  const outline = r => ({...g.rect(r.left, r.top, r.right, r.bottom)});
  const edge = (shot, r, color) => g.count(shot, outline(r), color) - g.count(shot, g.grown(r, -1), color);
  const rows = [
    {name: 'Easy', over: g.kEasy},
    {name: 'Computer', over: g.kComputer},
    {name: 'Start', over: g.kStart},
  ];
  for (const row of rows) {
    await g.moveTo(page, ...g.centre(row.over));
    const shot = await g.shot(page);
    assert.ok(edge(shot, row.over, g.kBrightGreen) > 20, `${row.name}: no outline under the pointer`);
    for (const other of [g.kEasy, g.kHard, g.kYou, g.kComputer, g.kCircle, g.kCross, g.kStart])
      if (other !== row.over)
        assert.equal(edge(shot, other, g.kBrightGreen), 0, `${row.name}: another button is outlined`);
  }
  await g.clickOn(page, g.kHard);
  await g.clickOn(page, g.kYou);
  await g.rest(page);
  const shot = await expectSameAsHeadless(page, 'frames');
  for (const [name, r, framed] of [['Hard', g.kHard, true], ['You', g.kYou, true],
                                   ['Easy', g.kEasy, false], ['Circle', g.kCircle, false]]) {
    const frame = g.grown(r, 1);  // a chosen option's frame
    const green = edge(shot, frame, g.kGreen);
    assert.ok(framed ? green > 100 : green === 0, `${name}: frame ${framed ? 'missing' : 'drawn'}`);
  }
  await page.close();
});

test('whole games to each result, the tally read back; restart, next game and back', async () => {
  const page = await g.startGame(web.chromium.browser, web.server.url, {seed: kSeed});
  await g.toSetup(page);
  await g.startPlaying(page);  // Easy, the human first, circles

  const seen = new Map();
  const expected = {wins: 0, ties: 0, losses: 0};
  checkTally(await g.shot(page), expected, seen);  // all three read 0

  // Restart in the middle of a game: the board empties, the tally stays.
  await g.clickOn(page, g.kCells[4]);
  await g.rest(page);
  assert.match(g.readBoard(await g.shot(page)), /^(?=.*O)(?=.*X)/, 'no marks after a move');
  await g.clickOn(page, g.kRestart);
  await g.rest(page);
  assert.doesNotMatch(g.readBoard(await g.shot(page)), /O/, 'Restart left the human\'s marks');
  checkTally(await g.shot(page), expected, seen);

  const counter = {'You Win!': 'wins', 'Tie': 'ties', 'You Lose...': 'losses'};
  const aims = [['You Win!', 'win'], ['You Lose...', 'lose'], ['Tie', 'tie']];
  let humanFirst = true;
  for (const [wanted, aim] of aims) {
    let result = '';
    for (let game = 0; game < 15 && result !== wanted; ++game) {
      result = await playGame(page, aim);
      expected[counter[result]] += 1;
      // The banner and the tally's digits are the desktop's, to the pixel.
      checkTally(await expectSameAsHeadless(page, `result ${game} aiming to ${aim}`), expected, seen);
      // Next game: the board empties and the other side moves first.
      await g.clickOn(page, g.kNextGame);
      await g.rest(page);
      humanFirst = !humanFirst;
      const board = g.readBoard(await g.shot(page));
      assert.equal(board.replace(/\./g, ''), humanFirst ? '' : 'X',
                   `after Next game the board reads ${board}`);
    }
    assert.equal(result, wanted, `no "${wanted}" in 15 games`);
  }

  // Back: the setup screen as it first showed, and the tally starts again.
  await g.clickOn(page, g.kBack);
  await g.rest(page);
  await g.rest(page);
  const setup = await expectSameAsHeadless(page, 'back');
  for (const r of [g.kEasy, g.kHard, g.kYou, g.kComputer, g.kCircle, g.kCross])
    assert.equal(g.count(setup, g.grown(r, 1), g.kGreen) -
                 g.count(setup, r, g.kGreen), 0, 'Back kept a chosen option');
  await g.startPlaying(page);
  checkTally(await g.shot(page), {wins: 0, ties: 0, losses: 0}, seen);
  await page.close();
});

test('the same messages through the headless backend end in the same pixels', async () => {
  const page = await g.startGame(web.chromium.browser, web.server.url, {seed: kSeed});
  await g.toSetup(page);
  await g.startPlaying(page, {hard: true, humanFirst: true, circle: false});
  for (const cell of [4, 0, 2, 6, 8, 1, 3, 5, 7]) {
    await g.moveTo(page, ...g.centre(g.kCells[cell]));
    await g.pressKey(page, 'KeyA');  // a key message: the hover stays where the pointer is
    await g.clickOn(page, g.kCells[cell]);
    await g.rest(page);
  }
  // The last message a key, with the pointer over a button of the decided game.
  await g.moveTo(page, ...g.centre(g.kRestart));
  await g.pressKey(page, 'KeyA');
  const banner = g.readBanner(await g.shot(page));
  assert.notEqual(banner, '', 'the session did not end its game');
  const shot = await expectSameAsHeadless(page, 'session');
  assert.match(g.readBoard(shot), /X/, 'the session placed no crosses');
  await page.close();
});

// Presents hand the canvas a view of the game's memory, kept from one present
// to the next; when the memory grows it moves, and the view of the old one is
// empty.
test('presents after the game\'s memory has grown show the same pixels', async () => {
  const page = await g.startGame(web.chromium.browser, web.server.url);
  await g.toSetup(page);
  await g.moveTo(page, ...g.centre(g.kEasy));
  const grown = await page.evaluate(() => {
    const before = HEAPU8.buffer.byteLength;
    Module._malloc(2 * before);  // kept: the memory stays grown
    return [before, HEAPU8.buffer.byteLength];
  });
  assert.ok(grown[1] > grown[0], `the memory did not grow (${grown.join(' to ')} bytes)`);
  await g.moveTo(page, ...g.centre(g.kHard));  // a hover outline gone, one come
  await expectSameAsHeadless(page, 'after growth, outlines');
  await g.clickOn(page, g.kComputer);
  await expectSameAsHeadless(page, 'after growth, a frame');
  await page.close();
});

test('while the player does nothing the page runs no timer and asks for no frame', async () => {
  const page = await web.chromium.browser.newPage();
  watchComplaints(page);
  await page.evaluateOnNewDocument(() => {
    window.noughtsScheduled = 0;
    for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
      const schedule = window[name];
      window[name] = function (...args) { window.noughtsScheduled += 1; return schedule.apply(this, args); };
    }
  });
  await page.goto(web.server.url);
  await page.waitForFunction(() => performance.getEntriesByName('noughts-window-open').length > 0);
  const idle = async where => {
    await settle(page);
    const before = await page.evaluate(() => window.noughtsScheduled);
    await sleep(1000);
    const scheduled = await page.evaluate(() => window.noughtsScheduled) - before;
    assert.equal(scheduled, 0, `${where}: ${scheduled} timers or frames scheduled while idle`);
  };
  await idle('black window');
  await g.toSetup(page);
  await idle('setup screen');
  await g.startPlaying(page);
  await idle('game screen');
  assert.deepEqual(page.noughtsComplaints, [], 'the page logged complaints');
  await page.close();
});

test('right clicks open no menu, the wheel and the arrow keys do not scroll the page', async () => {
  const page = await openGame(web.chromium.browser, web.server.url);
  await resizeView(page, {width: 300, height: 240, deviceScaleFactor: 1});
  const rows = [
    ['right click', () => page.evaluate(() => {
      const event = new MouseEvent('contextmenu', {bubbles: true, cancelable: true, button: 2});
      return !document.getElementById('noughts').dispatchEvent(event);
    })],
    ['wheel', async () => {
      await g.move(page, 100, 100);
      await page.mouse.wheel({deltaY: 300});
      await sleep(200);
      return page.evaluate(() => window.scrollY === 0);
    }],
    ['arrow keys', async () => {
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('PageDown');
      await page.keyboard.press('Space');
      await sleep(200);
      return page.evaluate(() => window.scrollY === 0 && document.activeElement.id === 'noughts');
    }],
  ];
  for (const [name, check] of rows) assert.ok(await check(), `${name} moved the page`);
  await page.close();
});

test('Escape and the close buttons end the program; the page says so and starts it again', async () => {
  const rows = [
    ['Escape on the welcome screen', async page => { await g.rest(page); await g.pressKey(page, 'Escape'); }],
    ['the setup screen\'s close button', async page => {
      await g.toSetup(page);
      await g.clickOn(page, g.kSetupClose);
    }],
    ['the game screen\'s close button', async page => {
      await g.toSetup(page);
      await g.startPlaying(page);
      await g.clickOn(page, g.kGameClose);
    }],
    ['Escape with the focus on the page\'s title, not the canvas', async page => {
      await g.toSetup(page);
      await page.evaluate(() => {
        const title = document.querySelector('h1');
        title.tabIndex = -1;
        title.focus();
      });
      assert.notEqual(await page.evaluate(() => document.activeElement.id), 'noughts');
      await g.pressKey(page, 'Escape');
    }],
  ];
  for (const [name, end] of rows) {
    const page = await g.startGame(web.chromium.browser, web.server.url);
    await end(page);
    await page.waitForSelector('#ended', {timeout: 5000});
    const text = await page.evaluate(() => document.getElementById('ended').innerText.trim());
    assert.match(text, /^The game has ended\. Play again$/, `${name}: the page reads "${text}"`);
    assert.equal(await page.$('#noughts'), null, `${name}: the canvas is still there`);
    assert.equal(await page.$('#hint'), null, `${name}: the page still says how to begin`);
    assert.deepEqual(page.noughtsComplaints, [], `${name}: the page logged complaints`);
    await Promise.all([page.waitForNavigation(), page.click('#ended a')]);
    await page.waitForFunction(() => performance.getEntriesByName('noughts-window-open').length > 0);
    assert.ok((await g.shot(page)).pixels.every(p => p === kBlack), `${name}: not started again`);
    await page.close();
  }
});
