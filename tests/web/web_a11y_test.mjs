// The page for keyboard and screen-reader players in headless Chromium: its accessibility tree, keyboard play and audit.
//
// NOUGHTS_WEB_DIR: the built page (scripts/web --build). Exits 77 (skipped)
// when it, puppeteer-core or axe-core is missing.
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import {test} from 'node:test';

import {shareBrowser, skipUnlessReady} from './suite.mjs';

skipUnlessReady('web_a11y_test', {replay: false, packages: ['axe-core']});
const kAxe = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const {decodePng, settle} = await import('./browser.mjs');
const g = await import('./game.mjs');

const web = shareBrowser();

const kPlaces = ['top left corner', 'top middle', 'top right corner', 'middle left', 'centre',
                 'middle right', 'bottom left corner', 'bottom middle', 'bottom right corner'];
const kSetupButtons = ['Close', 'Easy', 'Hard', 'You', 'Computer', 'Nought', 'Cross', 'Start'];

// --- The accessibility tree, as Chromium gives it to screen readers -----------

// The tree's nodes that are not ignored, in reading order: role, name, description, properties
// (pressed, disabled, live, focused) and the ids of their children.
async function axTree(page) {
  if (!page.noughtsAx) {
    page.noughtsAx = await page.target().createCDPSession();
    await page.noughtsAx.send('Accessibility.enable');
  }
  const {nodes} = await page.noughtsAx.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map(n => [n.nodeId, n]));
  const inOrder = [];  // depth first from the root: the order a screen reader reads
  const walk = n => { inOrder.push(n); (n.childIds || []).forEach(id => byId.has(id) && walk(byId.get(id))); };
  walk(nodes[0]);
  const tree = inOrder.filter(n => !n.ignored).map(n => ({
    id: n.nodeId, role: n.role?.value, name: n.name?.value ?? '', description: n.description?.value ?? '',
    properties: Object.fromEntries((n.properties || []).map(p => [p.name, p.value.value])),
    childIds: n.childIds || [],
  }));
  // The words below a node, as its text children read them.
  tree.textOf = node => {
    const words = [];
    const visit = id => {
      const n = byId.get(id);
      if (!n) return;
      if (n.role?.value === 'StaticText') words.push(n.name?.value ?? '');
      (n.childIds || []).forEach(visit);
    };
    (node.childIds || []).forEach(visit);
    return words.join(' ');
  };
  return tree;
}
const byRole = (tree, role) => tree.filter(n => n.role === role);

// What the polite live region says now.
async function liveWords(page) {
  const tree = await axTree(page);
  const regions = tree.filter(n => n.properties.live === 'polite');
  assert.equal(regions.length, 1, 'not one polite live region');
  return tree.textOf(regions[0]);
}

// A cell's place on the board, in its name and in the words of its moves, in cell order.
const PLACES = ['top left corner', 'top middle', 'top right corner', 'middle left', 'centre', 'middle right',
                'bottom left corner', 'bottom middle', 'bottom right corner'];
// The cell a name is of, and what it holds: {cell, content}, or null.
function cellNamed(name) {
  const named = name.match(/^(.*), (empty|nought|cross)$/);
  return named && PLACES.includes(named[1]) ? {cell: PLACES.indexOf(named[1]), content: named[2]} : null;
}

// The board from its grid's cells: 'O', 'X' or '.' per cell in cell order.
async function gridBoard(page) {
  const tree = await axTree(page);
  const cells = byRole(tree, 'gridcell');
  assert.equal(cells.length, 9, 'not nine cells in the grid');
  return cells.map((cell, i) => {
    const named = cellNamed(cell.name);
    assert.ok(named, `cell ${i} is named "${cell.name}"`);
    assert.equal(named.cell, i, `cell ${i} is named "${cell.name}"`);
    return {empty: '.', nought: 'O', cross: 'X'}[named.content];
  }).join('');
}

// The page open, with every announcement the live region makes kept in order
// (window.noughtsSaid).
async function startGame(options) {
  const page = await g.startGame(web.chromium.browser, web.server.url, options);
  await page.evaluate(() => {
    window.noughtsSaid = [];
    const region = document.getElementById('noughts-said');
    // What is added is what a screen reader says (the region empties later).
    new MutationObserver(records => {
      for (const record of records)
        for (const node of record.addedNodes) window.noughtsSaid.push(node.textContent);
    }).observe(region, {childList: true});
  });
  return page;
}
const saidSoFar = page => page.evaluate(() => window.noughtsSaid.length);
const saidSince = (page, from) => page.evaluate(from => window.noughtsSaid.slice(from), from);

// --- The keyboard alone ----------------------------------------------------------

const focusedName = page => page.evaluate(() => document.activeElement.getAttribute('aria-label') || '');

// Tab (or Shift+Tab) until the control of that name has the focus.
async function tabTo(page, name, {back = false} = {}) {
  for (let step = 0; step < 30; ++step) {
    if (await focusedName(page) === name) return;
    if (back) await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    if (back) await page.keyboard.up('Shift');
    await settle(page);
  }
  assert.fail(`Tab never reached "${name}"`);
}

async function pressByKeyboard(page, name, key = 'Enter') {
  await tabTo(page, name);
  await g.pressKey(page, key);
}

// Into the board by Tab, then by the arrow keys to the cell, and Enter.
async function playByKeyboard(page, cell) {
  for (let step = 0; step < 30 && !cellNamed(await focusedName(page)); ++step) await g.pressKey(page, 'Tab');
  const at = cellNamed(await focusedName(page));
  assert.ok(at, 'Tab never reached the board');
  let [row, column] = [Math.floor(at.cell / 3), at.cell % 3];
  const [toRow, toColumn] = [Math.floor(cell / 3), cell % 3];
  for (; row < toRow; ++row) await g.pressKey(page, 'ArrowDown');
  for (; row > toRow; --row) await g.pressKey(page, 'ArrowUp');
  for (; column < toColumn; ++column) await g.pressKey(page, 'ArrowRight');
  for (; column > toColumn; --column) await g.pressKey(page, 'ArrowLeft');
  assert.equal(cellNamed(await focusedName(page))?.cell, cell);
  await g.pressKey(page, 'Enter');
}

// From a fresh page to the setup screen: any key, the welcome pause (which
// the key's settle waits out), any key.
async function toSetupByKeyboard(page) {
  await g.pressKey(page, 'KeyA');
  await g.pressKey(page, 'KeyA');
}

async function chooseByKeyboard(page, {hard = false, humanFirst = true, circle = true} = {}) {
  await pressByKeyboard(page, hard ? 'Hard' : 'Easy');
  await pressByKeyboard(page, humanFirst ? 'You' : 'Computer');
  await pressByKeyboard(page, circle ? 'Nought' : 'Cross', 'Space');
  await pressByKeyboard(page, 'Start');
}

// The words that a move from board `was` to board `now` should bring.
function moveWords(was, now) {
  const words = [];
  for (const [mark, who] of [['O', 'You'], ['X', 'The computer']])
    for (let cell = 0; cell < 9; ++cell)
      if (was[cell] === '.' && now[cell] === mark) words.push(`${who} played the ${kPlaces[cell]}.`);
  return words.join(' ');
}

// Plays one game by keyboard to its result, checking each move's words.
async function playGameByKeyboard(page, aim, tally) {
  let board = await gridBoard(page);
  for (let step = 0; step < 10; ++step) {
    const cell = g.pickCell(board, aim);
    await playByKeyboard(page, cell);
    const now = await gridBoard(page);
    const words = await liveWords(page);
    const result = g.readBanner(await g.shot(page));
    let expected = moveWords(board, now);
    if (result) {
      tally[{'You Win!': 'wins', 'Tie': 'ties', 'You Lose...': 'losses'}[result]] += 1;
      expected += ` ${result === 'Tie' ? 'Tie.' : result} ` +
                  `Wins ${tally.wins}, ties ${tally.ties}, losses ${tally.losses}.`;
    }
    assert.equal(words, expected, `after playing cell ${cell} on ${board}`);
    board = now;
    if (result) return result;
  }
  assert.fail('the game did not end');
}

// --- Rows --------------------------------------------------------------------

test('the setup screen in the accessibility tree: named buttons, the choices as radios in their groups, checked', async () => {
  const page = await startGame();
  let tree = await axTree(page);
  assert.deepEqual(byRole(tree, 'image').map(n => n.name), ['Noughts & Crosses'], 'the canvas is not named');
  assert.equal(byRole(tree, 'button').length, 0, 'buttons on the black window');
  await toSetupByKeyboard(page);

  tree = await axTree(page);
  assert.deepEqual(tree.filter(n => n.role === 'button' || n.role === 'radio').map(n => n.name), kSetupButtons,
                   'the controls in reading order');
  assert.deepEqual(byRole(tree, 'button').map(n => n.name), ['Close', 'Start']);
  assert.deepEqual(byRole(tree, 'radiogroup').map(n => n.name), ['Difficulty', 'First move', 'Your mark']);
  const pressed = t => Object.fromEntries(byRole(t, 'radio').map(n => [n.name, n.properties.checked]));
  assert.deepEqual(Object.keys(pressed(tree)), kSetupButtons.slice(1, 7), 'the radios');
  assert.deepEqual(Object.values(pressed(tree)), Array(6).fill('false'), 'a choice is checked at first');
  const start = t => byRole(t, 'button').find(n => n.name === 'Start');
  assert.equal(start(tree).properties.disabled, true, 'Start is offered before the choices');

  // Start does nothing yet: pressing it sends the game no click.
  const messages = (await g.recordedMessages(page)).length;
  await pressByKeyboard(page, 'Start');
  assert.deepEqual((await g.recordedMessages(page)).slice(messages).filter(m => m[0] >= 0x200), [],
                   'the unavailable Start sent a click');

  // Each choice by Enter, Space, or the click a screen reader makes on it.
  const clickLikeAScreenReader = async name => {
    await page.evaluate(name => document.querySelector(`[aria-label="${name}"]`).click(), name);
    await settle(page);
  };
  const rows = [
    ['Hard', 'Easy', 'Difficulty: Hard.', 'Enter'], ['Easy', 'Hard', 'Difficulty: Easy.', 'Space'],
    ['Computer', 'You', 'First move: Computer.', 'click'], ['You', 'Computer', 'First move: You.', 'Enter'],
    ['Cross', 'Nought', 'Your mark: Cross.', 'Space'], ['Nought', 'Cross', 'Your mark: Nought.', 'click'],
  ];
  for (const [choice, other, words, how] of rows) {
    if (how === 'click') await clickLikeAScreenReader(choice);
    else await pressByKeyboard(page, choice, how);
    tree = await axTree(page);
    assert.equal(pressed(tree)[choice], 'true', `${choice} is not checked`);
    assert.equal(pressed(tree)[other], 'false', `${other} is still checked after ${choice}`);
    assert.equal(await liveWords(page), words, `pressing ${choice}`);
  }
  assert.equal(start(await axTree(page)).properties.disabled, undefined, 'Start is still unavailable');
  await page.close();
});

test('the game screen in the accessibility tree: the board grid, its named cells and the status', async () => {
  const page = await startGame();
  await toSetupByKeyboard(page);
  await chooseByKeyboard(page);
  const tree = await axTree(page);
  assert.equal(await liveWords(page), 'New game: you play noughts, and you move first.');
  const grids = byRole(tree, 'grid');
  assert.deepEqual(grids.map(n => n.name), ['Board']);
  assert.equal(byRole(tree, 'row').length, 3, 'not three rows');
  assert.equal(await gridBoard(page), '.........');
  assert.deepEqual(byRole(tree, 'button').map(n => n.name), ['Back', 'Close', 'Restart', 'Next game']);
  assert.equal(byRole(tree, 'button').find(n => n.name === 'Next game').properties.disabled, true,
               'Next game is offered during play');
  const canvas = byRole(tree, 'image')[0];
  assert.equal(canvas.description, 'Wins 0, ties 0, losses 0. Your move.');
  await page.close();
});

test('whole games by the keyboard alone reach each result, and each move and result is said', async () => {
  const page = await startGame({seed: 4242});
  await toSetupByKeyboard(page);
  const tally = {wins: 0, ties: 0, losses: 0};
  // Easy lets the player win; Hard takes its wins and blocks, for a loss and a tie.
  const plan = [['You Win!', 'win', false], ['You Lose...', 'lose', true], ['Tie', 'tie', true]];
  for (const [wanted, aim, hard] of plan) {
    await chooseByKeyboard(page, {hard});
    let result = '';
    for (let game = 0; game < 8 && result !== wanted; ++game) {
      result = await playGameByKeyboard(page, aim, tally);
      const canvas = byRole(await axTree(page), 'image')[0];
      assert.match(canvas.description, new RegExp(`^${result.replace(/\./g, '\\.')}`), 'the status');
      const said = await saidSoFar(page);
      await pressByKeyboard(page, 'Next game');
      // The computer's first move, when it has it, comes with the key's release.
      const board = await gridBoard(page);
      const taken = board.indexOf('X');
      assert.deepEqual(await saidSince(page, said), [
        `New game: you play noughts, and ${taken < 0 ? 'you move' : 'the computer moves'} first.`,
        ...(taken < 0 ? [] : [`The computer played the ${kPlaces[taken]}.`])]);
      assert.equal(board.replace(/\./g, '').length, taken < 0 ? 0 : 1, `after Next game: ${board}`);
    }
    assert.equal(result, wanted, `no "${wanted}" in 8 games`);
    await pressByKeyboard(page, 'Back');
    assert.equal(await liveWords(page),
                 'Back to the setup screen. Pick one option in each row, then press Start.');
    tally.wins = tally.ties = tally.losses = 0;
  }
  await page.close();
});

test('the keys follow the desktop windows\' rules: the board\'s centre after each new game, Home and End, Tab out at the end', async () => {
  const page = await startGame({seed: 4242});
  await toSetupByKeyboard(page);
  const focusedCell = async () => cellNamed(await focusedName(page))?.cell;
  const tally = {wins: 0, ties: 0, losses: 0};
  // Each step, then the cell that has the focus: never Restart or Next game,
  // where the focus was when they were pressed.
  const steps = [
    ['Start', () => chooseByKeyboard(page), 4],
    ['End', () => g.pressKey(page, 'End'), 5],
    ['Home', () => g.pressKey(page, 'Home'), 3],
    ['Enter on the cell, then Restart', async () => {
      await g.pressKey(page, 'Enter');
      await pressByKeyboard(page, 'Restart');
    }, 4],
    ['a whole game, then Next game', async () => {
      await playGameByKeyboard(page, 'win', tally);
      await pressByKeyboard(page, 'Next game');
    }, 4],
  ];
  for (const [step, act, cell] of steps) {
    await act();
    assert.equal(await focusedCell(), cell, `after ${step}: the focus on ${await focusedName(page)}`);
  }
  // Past the last control Tab leaves the game, as from any page's last control,
  // where the desktop windows go round to the first.
  await tabTo(page, 'Next game');
  await g.pressKey(page, 'Tab');
  assert.equal(await page.evaluate(() => document.getElementById('controls').contains(document.activeElement)),
               false, `Tab from Next game went on to ${await focusedName(page)}`);
  await page.close();
});

test('the computer\'s opening in the centre takes the focus to the first empty cell', async () => {
  const page = await startGame({seed: 27});  // Easy's first draw is the centre
  await toSetupByKeyboard(page);
  await chooseByKeyboard(page, {humanFirst: false});
  assert.equal(await gridBoard(page), '....X....');
  assert.equal(await focusedName(page), 'top left corner, empty');
  await page.close();
});

test('a game played by keyboard leaves the same canvas as the same game played by mouse', async () => {
  const seed = 777;
  const keys = await g.startGame(web.chromium.browser, web.server.url, {seed});
  await toSetupByKeyboard(keys);
  await chooseByKeyboard(keys, {hard: true});
  const pressed = [g.kHard, g.kYou, g.kCircle, g.kStart];
  let board = await gridBoard(keys);
  while (!g.readBanner(await g.shot(keys))) {
    const cell = g.pickCell(board, 'tie');
    await playByKeyboard(keys, cell);
    pressed.push(g.kCells[cell]);
    board = await gridBoard(keys);
  }
  await pressByKeyboard(keys, 'Restart');
  pressed.push(g.kRestart);
  await playByKeyboard(keys, 4);
  pressed.push(g.kCells[4]);

  const mouse = await g.startGame(web.chromium.browser, web.server.url, {seed});
  await g.toSetup(mouse);
  for (const r of pressed) await g.clickOn(mouse, r);

  const [byKeys, byMouse] = [await g.shot(keys), await g.shot(mouse)];
  const differing = g.differences(byKeys, byMouse);
  if (differing !== 0) {
    await keys.bringToFront();
    const shown = await g.keep(keys, 'keys');
    await mouse.bringToFront();
    assert.fail(`${differing} pixels differ (shown in ${shown} and ${await g.keep(mouse, 'mouse')})`);
  }
  // Each press is a click at the control's centre: the same mouse messages.
  const clicks = async page => (await g.recordedMessages(page)).filter(m => m[0] >= 0x200)
    .slice(-3 * pressed.length).map(m => m.join(' '));
  assert.deepEqual(await clicks(keys), await clicks(mouse));
  await keys.close();
  await mouse.close();
});

test('the pointer goes through the layer to the canvas, and shows a hand over a control it would press', async () => {
  const page = await startGame();
  await g.toSetup(page);
  const topElement = ([x, y]) => page.evaluate(async (x, y) => {
    const box = document.getElementById('noughts').getBoundingClientRect();
    return document.elementFromPoint(box.left + x * box.width / 574, box.top + y * box.height / 468).id;
  }, x, y);
  const cursor = () => page.evaluate(() => getComputedStyle(document.getElementById('noughts')).cursor);
  const hover = async r => { await g.moveTo(page, ...(Array.isArray(r) ? r : g.centre(r))); return cursor(); };
  for (const r of [g.kEasy, g.kStart, g.kSetupClose])
    assert.equal(await topElement(g.centre(r)), 'noughts', 'the layer takes the pointer');
  assert.equal(await hover(g.kEasy), 'pointer', 'no hand over Easy');
  assert.equal(await hover(g.kStart), 'auto', 'a hand over Start, which does nothing yet');
  assert.equal(await hover(g.kRest[0]), 'auto', 'a hand where no control is');
  await g.startPlaying(page);
  assert.equal(await hover(g.kCells[4]), 'pointer', 'no hand over an empty cell');
  assert.equal(await hover(g.kNextGame), 'auto', 'a hand over Next game during play');
  await g.clickOn(page, g.kCells[4]);
  assert.equal(await cursor(), 'auto', 'a hand over the cell just taken');
  await page.close();
});

test('the focus ring is the page\'s, the live region stays quiet on hover, keys reach the game', async () => {
  const page = await startGame();
  await toSetupByKeyboard(page);
  const said = await saidSoFar(page);
  const before = await g.shot(page);
  await tabTo(page, 'Hard');
  const ring = await page.evaluate(() => {
    const style = getComputedStyle(document.activeElement);
    return `${style.outlineStyle} ${style.outlineWidth}`;
  });
  assert.equal(ring, 'solid 3px', 'no focus ring on the focused control');
  assert.equal(g.differences(before, await g.shot(page)), 0, 'moving the focus changed the canvas');
  await tabTo(page, 'Easy', {back: true});
  for (const r of [g.kEasy, g.kHard, g.kStart, g.kSetupClose]) await g.moveTo(page, ...g.centre(r));
  assert.deepEqual(await saidSince(page, said), [], 'the live region spoke on hover or on Tab');

  // Escape from a control quits, sent once.
  await g.pressKey(page, 'Escape');
  await page.waitForSelector('#ended', {timeout: 5000});
  const escapes = (await g.recordedMessages(page)).filter(m => m[0] === 0x100 && m[3] === 27);
  assert.equal(escapes.length, 1, 'Escape did not reach the game exactly once');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Play again');
  await page.close();
});

// The focused element, its outline, and how many of the page's pixels are the ring's yellow.
async function focusRing(page) {
  const focus = await page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    return {name: element.id || element.getAttribute('aria-label'),
            outline: style.outlineStyle === 'none' ? 'none' :
              `${style.outlineStyle} ${style.outlineWidth} ${style.outlineOffset}`};
  });
  const shot = decodePng(await page.screenshot());
  const ringYellow = 0x00d4ff;  // #ffd400, as 0x00BBGGRR
  focus.yellow = shot.pixels.filter(pixel => pixel === ringYellow).length;
  return focus;
}

test('the focus ring shows for the keyboard only, on the desktop and on a phone', async () => {
  const kNone = 'none';
  const phone = {width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true};
  // Each step, then who has the focus and its outline (null: any ring at all).
  const steps = {
    desktop: [
      ['the page opens', async () => {}, 'noughts', kNone],
      ['the mouse plays to the setup screen', page => g.toSetup(page), 'noughts', kNone],
      ['Tab', page => g.pressKey(page, 'Tab'), 'Close', 'solid 3px 1px'],
      ['a click on the game', page => g.clickOn(page, g.kEasy), 'noughts', kNone],
      ['a key', page => g.pressKey(page, 'KeyA'), 'noughts', 'solid 3px 2px'],
      // The click kept the keyboard's focus where it was, as in the desktop windows.
      ['Tab', page => g.pressKey(page, 'Tab'), 'Easy', 'solid 3px 1px'],
    ],
    phone: [
      ['the page opens', async () => {}, 'noughts', kNone],
      ['taps to the setup screen', page => g.toSetup(page, {touch: true}), 'noughts', kNone],
      ['a tap on an option', page => g.tapOn(page, g.kHard), 'noughts', kNone],
      // A keyboard on a phone: the game spans the screen, so its ring is inside its edge.
      ['a key', page => g.pressKey(page, 'KeyA'), 'noughts', 'solid 3px -3px'],
      ['Tab', page => g.pressKey(page, 'Tab'), 'Close', 'solid 3px 1px'],
      ['a tap', page => g.tapOn(page, g.kEasy), 'noughts', kNone],
    ],
  };
  for (const [where, list] of Object.entries(steps)) {
    const page = await startGame(where === 'phone' ? {viewport: phone} : {});
    for (const [step, act, focused, outline] of list) {
      await act(page);
      const ring = await focusRing(page);
      assert.equal(ring.name, focused, `${where}, after ${step}: the focus`);
      assert.equal(ring.outline, outline, `${where}, after ${step}: the outline`);
      if (outline === kNone) assert.equal(ring.yellow, 0, `${where}, after ${step}: a ring on the screen`);
      else assert.ok(ring.yellow > 0, `${where}, after ${step}: no ring on the screen`);
    }
    await page.close();
  }
});

test('axe-core finds no WCAG 2 A or AA violation on any screen', async () => {
  const page = await startGame();
  await page.addScriptTag({path: kAxe});
  const audit = async name => {
    const found = await page.evaluate(async () => {
      const results = await axe.run(document, {runOnly: {type: 'tag', values:
        ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa']}});
      return results.violations.map(v => `${v.id}: ${v.nodes.map(n => n.target.join(' ')).join(', ')}`);
    });
    assert.deepEqual(found, [], `${name}: violations`);
  };
  await audit('black window');
  await g.pressKey(page, 'KeyA');
  await audit('welcome picture');
  await g.pressKey(page, 'KeyA');
  await audit('setup screen');
  await chooseByKeyboard(page);
  await audit('game screen');
  await playGameByKeyboard(page, 'win', {wins: 0, ties: 0, losses: 0});
  await audit('decided game');
  await pressByKeyboard(page, 'Close');
  await page.waitForSelector('#ended', {timeout: 5000});
  await audit('ended');
  await page.close();
});

test('read as a screen reader reads it: the welcome heard, the result said once, rows by their own names, nothing old', async () => {
  const phone = {width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true};
  for (const [how, begin] of [['a key', page => g.pressKey(page, 'KeyA')],
                              ['a tap', page => g.tapOn(page, {left: 480, top: 400, right: 480, bottom: 400})]]) {
    const page = await startGame(how === 'a tap' ? {viewport: phone} : {});
    // One press and release on the black window: the welcome picture, and
    // the setup screen as its second ends. Both lines stay to be read.
    await begin(page);
    await page.waitForFunction(() => document.querySelector('[role=radiogroup]'), {polling: 20});
    const said = await saidSince(page, 0);
    assert.equal(said.length, 2, `begun by ${how}: said ${JSON.stringify(said)}`);
    assert.match(said[1], /^Pick one option in each row/, `begun by ${how}: the setup screen's line`);
    assert.equal(await liveWords(page), `${said[0]} ${said[1]}`, `begun by ${how}: the welcome's words went`);
    // Three seconds on, the region is empty: nothing old stays to be read.
    await page.waitForFunction(() => document.getElementById('noughts-said').childElementCount === 0,
                               {polling: 100, timeout: 5000});
    assert.equal(await liveWords(page), '');
    if (how === 'a tap') {
      await page.close();
      continue;
    }

    await chooseByKeyboard(page);
    const result = await playGameByKeyboard(page, 'win', {wins: 0, ties: 0, losses: 0});
    await page.waitForFunction(() => document.getElementById('noughts-said').childElementCount === 0,
                               {polling: 100, timeout: 5000});
    const tree = await axTree(page);
    // Every name, description and line of text the page reads, in order.
    const read = tree.filter(n => n.role !== 'InlineTextBox').flatMap(n => [n.name, n.description]).join('\n');
    assert.equal(read.split(result).length - 1, 1, `the result "${result}" is not read once:\n${read}`);
    assert.equal(read.split('Wins 1, ties 0, losses 0').length - 1, 1, `the tally is not read once:\n${read}`);
    assert.deepEqual(byRole(tree, 'row').map(n => n.name), ['Top row', 'Middle row', 'Bottom row']);
    assert.equal(byRole(tree, 'main').length, 1, 'no main landmark');
    assert.equal(tree[0].name, 'Noughts & Crosses', 'the page\'s title');
    await page.close();
  }
});
