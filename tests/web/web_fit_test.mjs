// The page on phones and HiDPI screens in headless Chromium: its fit, touch input and sharp pixels.
//
// NOUGHTS_WEB_DIR: the built page (scripts/web --build); NOUGHTS_REPLAY: the
// web_replay program. Exits 77 (skipped) when either is missing.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {replayTool, shareBrowser, skipUnlessReady} from './suite.mjs';

skipUnlessReady('web_fit_test');

const {decodePng, pagePoint, resizeView, settle} = await import('./browser.mjs');
const g = await import('./game.mjs');

const web = shareBrowser();

const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const kPhoneTurned = {...kPhone, width: 844, height: 390, isLandscape: true};

// The stage's box in CSS pixels and what the page's viewport holds.
async function stageBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('stage').getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
            height: r.height, viewWidth: document.documentElement.clientWidth,
            viewHeight: window.innerHeight, scrollWidth: document.documentElement.scrollWidth};
  });
}

const messagesSince = async (page, from) => (await g.recordedMessages(page)).slice(from);

// A tap's messages: a motion, the left button down and up, nothing more, all
// at the tapped game pixel (a CSS pixel of a phone spans more than one).
function expectTap(messages, [x, y], what) {
  assert.deepEqual(messages.map(m => m[0]), [0x200, 0x201, 0x202], `${what}: not one tap`);
  for (const [, mx, my, key] of messages)
    assert.ok(Math.abs(mx - x) <= 1 && Math.abs(my - y) <= 1 && key === 0,
              `${what}: at ${mx}, ${my}, not ${x}, ${y}`);
  assert.ok(messages.every(m => m[1] === messages[0][1] && m[2] === messages[0][2]),
            `${what}: the tap moved`);
}

test('a phone: the game spans the width, taps play a whole game, turned it stays on screen', async () => {
  const page = await g.startGame(web.chromium.browser, web.server.url, {seed: g.kReplaySeed, viewport: kPhone});
  const upright = await stageBox(page);
  assert.ok(upright.width >= 0.9 * upright.viewWidth,
            `the game is ${upright.width} of ${upright.viewWidth} pixels wide`);
  assert.ok(Math.abs(upright.left - (upright.viewWidth - upright.right)) <= 1,
            `not centred: ${upright.left} left, ${upright.viewWidth - upright.right} right`);
  assert.ok(Math.abs(upright.width / upright.height - 574 / 468) < 0.01, 'the game lost its shape');
  assert.ok(upright.bottom <= upright.viewHeight, 'the game runs off the screen');
  // The title, the game and the line under it, centred together in the height.
  const [above, below] = await page.evaluate(() => [
    document.querySelector('h1').getBoundingClientRect().top,
    document.documentElement.clientHeight - document.getElementById('hint').getBoundingClientRect().bottom]);
  assert.ok(above > 100 && Math.abs(above - below) <= 1, `not centred in the height: ${above} above, ${below} below`);

  // A tap is a motion there, the left button down and up, nothing more.
  await g.toSetup(page, {touch: true});
  const before = (await g.recordedMessages(page)).length;
  await g.tapOn(page, g.kHard);
  expectTap(await messagesSince(page, before), g.centre(g.kHard), 'a tap');

  // A second finger while the first is down sends nothing.
  const touch = await page.createCDPSession();
  const first = await pagePoint(page, ...g.centre(g.kEasy));
  const second = await pagePoint(page, ...g.centre(g.kCross));
  const point = (p, id) => ({x: p.x, y: p.y, id});
  const fingers = [
    ['touchStart', [point(first, 0)]],
    ['touchStart', [point(first, 0), point(second, 1)]],
    ['touchMove', [point(first, 0), point({x: second.x + 20, y: second.y + 10}, 1)]],
    ['touchEnd', [point(first, 0)]],
    ['touchEnd', []],
  ];
  const twoFrom = (await g.recordedMessages(page)).length;
  for (const [type, touchPoints] of fingers)
    await touch.send('Input.dispatchTouchEvent', {type, touchPoints});
  await settle(page);
  expectTap(await messagesSince(page, twoFrom), g.centre(g.kEasy), 'two fingers');

  await g.startPlaying(page, {touch: true});
  const result = await g.playGame(page, 'win', {touch: true});
  assert.match(result, /^(You Win!|Tie|You Lose\.\.\.)$/);
  await g.expectSameAsHeadless(page, replayTool, 'phone');

  // Turned to landscape: the whole game within the screen, and taps still
  // land on the game pixels they show.
  await resizeView(page, kPhoneTurned);
  const turned = await stageBox(page);
  for (const [name, holds] of [['left', turned.left >= 0], ['top', turned.top >= 0],
                               ['right', turned.right <= turned.viewWidth],
                               ['bottom', turned.bottom <= turned.viewHeight],
                               ['no sideways scroll', turned.scrollWidth <= turned.viewWidth]])
    assert.ok(holds, `turned: the game is cut at its ${name} (${JSON.stringify(turned)})`);
  await g.tapOn(page, g.kNextGame);
  assert.equal(g.readBanner(await g.shot(page)), '',
               'Next game, tapped in landscape, did not start a new game');
  await g.expectSameAsHeadless(page, replayTool, 'phone-turned');
  await page.close();
});

test('on HiDPI screens every game pixel is one block of whole device pixels', async () => {
  // Screens whose own device pixel ratio is the ratio (Chromium's
  // --force-device-scale-factor, as a HiDPI monitor is), in windows where the
  // game fits at its own size; the block is the largest whole number of
  // device pixels per game pixel that fits the room left by the page's two
  // lines of text (88 CSS pixels). The last row is Chromium's device
  // emulation, which lays a box of a third of a CSS pixel out one device
  // pixel wider at ratio 3 (2871 for 2870): the page finds that from the
  // box's device pixels and takes a size of whole CSS pixels, 3 by 3.
  const rows = [
    {ratio: 1, width: 800, height: 600, block: 1},
    {ratio: 1.25, width: 800, height: 600, block: 1},
    {ratio: 1.5, width: 1000, height: 800, block: 2},
    {ratio: 2, width: 800, height: 600, block: 2},
    {ratio: 2, width: 1280, height: 1100, block: 4},
    {ratio: 3, width: 800, height: 700, block: 3},
    {ratio: 3, width: 1440, height: 900, block: 5},
    {ratio: 3, width: 1440, height: 900, block: 3, emulated: true},
  ];
  const {launch} = await import('./browser.mjs');
  for (const row of rows) {
    const name = `ratio ${row.ratio} in ${row.width} x ${row.height}${row.emulated ? ', emulated' : ''}`;
    const chromium = row.emulated ? web.chromium : await launch({scale: row.ratio, view: row});
    try {
      const page = await g.startGame(chromium.browser, web.server.url, {viewport: row.emulated ?
        {width: row.width, height: row.height, deviceScaleFactor: row.ratio} : 'window'});
      const [ratio, width, height] = await page.evaluate(() => [devicePixelRatio, innerWidth, innerHeight]);
      // The window's size in CSS pixels may round by one or two at ratio 1.25.
      assert.ok(ratio === row.ratio && Math.abs(width - row.width) <= 2 && Math.abs(height - row.height) <= 2,
                `${name}: the window is ${width} x ${height} at ratio ${ratio}`);
      await g.toSetup(page);
      await g.moveTo(page, ...g.centre(g.kStart));  // a dashed outline: one-pixel lines
      const box = await stageBox(page);
      assert.equal(Math.round(box.width * row.ratio), 574 * row.block, `${name}: width`);
      // Centred to within the steps at which layout can place it on a device
      // pixel (every 4 CSS pixels at ratio 1.25).
      assert.ok(Math.abs(box.left - (box.viewWidth - box.right)) <= 8,
                `${name}: not centred (${box.left} left, ${box.viewWidth - box.right} right)`);
      const canvas = await g.shot(page);
      // The whole viewport in device pixels (layout keeps 64ths of a CSS
      // pixel, so the corner is only near a device pixel in CSS terms).
      const screen = decodePng(await page.screenshot());
      const left = Math.round(box.left * row.ratio), top = Math.round(box.top * row.ratio);
      let wrong = 0;
      for (let y = 0; y < 468 * row.block; ++y)
        for (let x = 0; x < 574 * row.block; ++x)
          if (screen.pixels[(top + y) * screen.width + left + x] !==
              canvas.pixels[Math.floor(y / row.block) * 574 + Math.floor(x / row.block)]) ++wrong;
      assert.equal(wrong, 0, `${name}: ${wrong} device pixels are not their game pixel's colour`);
      assert.deepEqual(page.noughtsComplaints, [], `${name}: the page logged complaints`);
      await page.close();
    } finally {
      if (!row.emulated) await chromium.close();
    }
  }
});

test('on a 320-pixel phone, upright and turned, every control takes a tap anywhere within 44 CSS pixels of it', async () => {
  const small = {width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
  for (const viewport of [small, {...small, width: 568, height: 320, isLandscape: true}]) {
    const name = `${viewport.width} x ${viewport.height}`;
    const page = await g.startGame(web.chromium.browser, web.server.url, {viewport});
    const canvasBox = () => page.evaluate(() => {
      const r = document.getElementById('noughts').getBoundingClientRect();
      return {left: r.left, top: r.top, scale: r.width / 574};
    });
    const box = await canvasBox();
    // A control's touch area in window pixels: its rectangle grown evenly to
    // 44 CSS pixels each way, moved inward at the window's edges.
    const least = 44 / box.scale;
    const span = (low, high, whole) => {
      const grow = Math.max(least - (high + 1 - low), 0) / 2;
      let [from, to] = [low - grow, high + 1 + grow];
      if (from < 0) [from, to] = [0, to - from];
      if (to > whole) [from, to] = [from - (to - whole), whole];
      return [from, to];
    };
    const area = r => {
      const [left, right] = span(r.left, r.right, 574), [top, bottom] = span(r.top, r.bottom, 468);
      return {left, right, top, bottom};
    };
    const within = (a, x, y) => a.left <= x && x <= a.right && a.top <= y && y <= a.bottom;
    // Taps at the corners and edges of each control's touch area (2 CSS
    // pixels inside), where no other control's area or rectangle is: each
    // presses that control at its centre, or, on the control itself, the
    // pixel tapped, as a mouse would.
    const tapAround = async (r, others, {once = false, at = null} = {}) => {
      const a = area(r), inset = 2 / box.scale;
      assert.ok(a.right - a.left >= least - 0.01 && a.bottom - a.top >= least - 0.01, `${name}: area too small`);
      // On whole CSS pixels, as the touch screen sends them.
      const whole = (at, from) => (Math.round(from + at * box.scale) - from) / box.scale;
      const xs = [a.left + inset, (a.left + a.right) / 2, a.right - inset].map(x => whole(x, box.left));
      const ys = [a.top + inset, (a.top + a.bottom) / 2, a.bottom - inset].map(y => whole(y, box.top));
      const points = xs.flatMap(x => ys.map(y => [x, y])).filter(([x, y]) =>
        !(x === xs[1] && y === ys[1]) && !others.some(o => within(area(o), x, y) || within(o, x, y)));
      if (at) points.splice(0, points.length, [xs[at[0]], ys[at[1]]]);
      else if (once) points.splice(1);
      assert.ok(points.length > 0, `${name}: no point of ${JSON.stringify(r)} is its own`);
      tapAround.last = points[points.length - 1];
      for (const [x, y] of points) {
        const from = (await g.recordedMessages(page)).length;
        await page.touchscreen.tap(box.left + x * box.scale, box.top + y * box.scale);
        await settle(page);
        assert.ok(await page.evaluate(() => window.noughtsMessages !== undefined),
                  `${name}: the page was loaded again after a tap near ${JSON.stringify(r)}`);
        const messages = await messagesSince(page, from);
        const where = `${name}: a tap at ${x.toFixed(1)}, ${y.toFixed(1)} near ${JSON.stringify(r)}`;
        if (g.holds(r, Math.floor(x), Math.floor(y))) {
          expectTap(messages, [Math.floor(x), Math.floor(y)], where);
          assert.ok(g.holds(r, messages[0][1], messages[0][2]), `${where}: left the control`);
        } else {
          assert.deepEqual(messages.map(m => m.slice(0, 3)), [0x200, 0x201, 0x202].map(kind => [kind, ...g.centre(r)]),
                           `${where}: not a press at its centre`);
        }
      }
    };

    await g.toSetup(page, {touch: true});
    const setup = [g.kSetupClose, g.kStart, g.kEasy, g.kHard, g.kYou, g.kComputer, g.kCircle, g.kCross];
    // Start first, while it does nothing; the choices; then Start, once.
    for (const r of [g.kStart, g.kEasy, g.kHard, g.kYou, g.kComputer, g.kCircle, g.kCross])
      await tapAround(r, setup.filter(o => o !== r));
    await tapAround(g.kStart, setup.filter(o => o !== g.kStart), {once: true});
    assert.notEqual(g.readBoard(await g.shot(page)), '', `${name}: Start did not start the game`);
    const game = [g.kBack, g.kGameClose, g.kRestart, g.kNextGame, ...g.kCells];
    for (const r of [g.kRestart, g.kNextGame, ...g.kCells]) await tapAround(r, game.filter(o => o !== r));
    await tapAround(g.kBack, game.filter(o => o !== g.kBack), {once: true});

    // Close, tapped beside it (left of it, half way down its area), ends
    // the game; the browser's click after the tap does not follow the way to
    // start again that takes its place, there on the phone held upright.
    await page.evaluate(() => { window.noughtsSameVisit = true; });
    await tapAround(g.kSetupClose, setup.filter(o => o !== g.kSetupClose), {at: [0, 1]});
    await page.waitForSelector('#ended');
    await new Promise(resolve => setTimeout(resolve, 300));
    assert.equal(await page.evaluate(() => window.noughtsSameVisit), true, `${name}: the page was loaded again`);
    if (viewport.width < viewport.height) {
      const [x, y] = tapAround.last;
      assert.equal(await page.evaluate((x, y) => document.elementFromPoint(x, y)?.textContent,
                                       box.left + x * box.scale, box.top + y * box.scale),
                   'Play again', `${name}: the tap on Close was not where the way to start again comes`);
    }
    assert.deepEqual(page.noughtsComplaints, [], `${name}: the page logged complaints`);
    await page.close();
  }
});

test('the line under the game speaks of taps to a finger, and of the mouse and keys otherwise', async () => {
  const kFine = 'Click or tap the game, or press a key, to begin. Tab and Enter play it by keyboard; Escape quits.';
  const kCoarse = 'Tap the game to begin, then tap a choice or a square to play it.';
  const rows = [
    ['a phone', kPhone, kCoarse, true],
    ['a tablet turned', {width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true},
     kCoarse, true],
    ['a desktop', {width: 800, height: 600, deviceScaleFactor: 1}, kFine, false],
  ];
  for (const [name, viewport, words, coarse] of rows) {
    const page = await g.startGame(web.chromium.browser, web.server.url, {viewport});
    const [shown, isCoarse] = await page.evaluate(() =>
      [document.getElementById('hint').innerText, matchMedia('(pointer: coarse)').matches]);
    assert.equal(isCoarse, coarse, `${name}: the primary pointer`);
    assert.equal(shown, words, `${name}: the line under the game`);
    // What a screen reader reads is the line shown.
    const session = await page.createCDPSession();
    const {nodes} = await session.send('Accessibility.getFullAXTree');
    const texts = nodes.filter(n => !n.ignored && n.role?.value === 'StaticText').map(n => n.name?.value);
    assert.ok(texts.includes(words) && !texts.includes(coarse ? kFine : kCoarse), `${name}: read ${texts}`);
    await page.close();
  }
});
