// The page's files in headless Chromium: upgrades copied to the host in any order, and files that are broken.
//
// NOUGHTS_WEB_DIR: the built page (scripts/web --build). Exits 77 (skipped)
// when it or puppeteer-core is missing.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';

import {skipUnlessReady, webDir} from './suite.mjs';

skipUnlessReady('web_files_test', {replay: false});
const repository = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

const {launch, serve, watchComplaints} = await import('./browser.mjs');

// Each row of a test has a browser of its own, closed with all of its
// contexts at the end of the row: a context is never closed while its
// service worker may still be starting or stopping.
async function withBrowser(use) {
  const chromium = await launch();
  try {
    await use(chromium.browser);
  } finally {
    await chromium.close();
  }
}
const kBase = '/games/noughts/';  // a host's sub-path, as many pages are served

const sha256 = bytes => crypto.createHash('sha256').update(bytes).digest('hex');
const temporary = () => fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-files-'));

// The file of each kind in a built folder: its page, worker, script, WebAssembly and data.
function filesOf(dir) {
  const named = ext => fs.readdirSync(dir).find(f => /^noughts\.[0-9a-f]{16}\./.test(f) && f.endsWith(ext));
  return {page: 'index.html', worker: 'sw.js', script: named('.js'), wasm: named('.wasm'), data: named('.data')};
}

// Every file of a built folder by its path below the folder, with its SHA-256.
function hashesOf(dir) {
  const hashes = {};
  for (const file of fs.readdirSync(dir, {recursive: true}))
    if (fs.statSync(path.join(dir, file)).isFile()) hashes[file] = sha256(fs.readFileSync(path.join(dir, file)));
  return hashes;
}

// The next build: every one of its five kinds of file differs from the
// built page's and still works (a comment on the script, a custom section on
// the WebAssembly, bytes past the data's last file), sealed as scripts/web seals it.
function nextBuild() {
  const dir = temporary();
  fs.cpSync(webDir, dir, {recursive: true});
  const files = filesOf(dir);
  const edit = (file, change) => fs.writeFileSync(path.join(dir, file), change(fs.readFileSync(path.join(dir, file))));
  edit(files.page, bytes => String(bytes).replace('<h1>', '<h1 data-build="2">'));
  edit(files.script, bytes => Buffer.concat([bytes, Buffer.from('\n// the next build\n')]));
  const section = Buffer.from('\0next build');  // name length, then the name
  section[0] = section.length - 1;
  edit(files.wasm, bytes => Buffer.concat([bytes, Buffer.from([0, section.length]), section]));
  edit(files.data, bytes => Buffer.concat([bytes, Buffer.from('the next build')]));
  execFileSync(path.join(repository, 'scripts', 'lib', 'web-seal'), [dir], {stdio: 'ignore'});
  return dir;
}

// A host holding the built page under kBase, and its server.
async function host() {
  const dir = temporary();
  fs.cpSync(webDir, dir, {recursive: true});
  const server = await serve(dir, {base: kBase});
  return {dir, url: server.url, close: async () => {
    await server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }};
}

// One visit in a browser context: the page opened until the game's window
// opens or the page says it could not load, and, once the page has done with
// its worker, what was seen: outcome ('game' or 'failed'), the build of the
// page ('1' or '2'), the game files it loaded, what became of its worker,
// and each kept file's SHA-256 by cache and path.
async function visit(context, url) {
  const page = await context.newPage();
  watchComplaints(page);
  await page.goto(url);
  const outcome = await page.waitForFunction(() =>
    performance.getEntriesByName('noughts-window-open').length > 0 ? 'game' :
    document.getElementById('failed') ? 'failed' : null, {polling: 10, timeout: 10000})
    .then(found => found.jsonValue(), () => 'neither the game nor a message');
  const seen = await page.evaluate(async base => {
    const worker = window.noughtsOffline ? await window.noughtsOffline : 'none';
    const hex = async bytes => [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
      .map(b => b.toString(16).padStart(2, '0')).join('');
    const kept = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      kept[name] = {};
      for (const request of await cache.keys()) {
        const file = new URL(request.url).pathname.slice(base.length) || './';
        kept[name][file] = await hex(await (await cache.match(request)).arrayBuffer());
      }
    }
    return {
      build: document.querySelector('h1')?.dataset.build || '1',
      loaded: performance.getEntriesByType('resource').map(e => new URL(e.name).pathname.split('/').pop())
        .filter(name => /^noughts\./.test(name)).sort(),
      worker, kept,
    };
  }, kBase);
  seen.outcome = outcome;
  seen.complaints = page.noughtsComplaints;
  await page.close();
  return seen;
}

test('an upgrade copied to the host in any order never mixes two builds, never sticks, and arrives within two visits', async () => {
  const builds = {'1': webDir, '2': nextBuild()};
  const hashes = {'1': hashesOf(builds['1']), '2': hashesOf(builds['2'])};
  const files = {'1': filesOf(builds['1']), '2': filesOf(builds['2'])};
  for (const build of ['1', '2']) hashes[build]['./'] = hashes[build]['index.html'];
  const gameFiles = build => [files[build].script, files[build].wasm, files[build].data].sort();

  // What any visit may see: the game with one build's page and that build's
  // script, WebAssembly and data, or the message that it could not load; a
  // worker keeping one build's files, every one of them as it is in that build.
  function check(seen, what) {
    assert.ok(['game', 'failed'].includes(seen.outcome), `${what}: ${seen.outcome}`);
    if (seen.outcome === 'game') {
      assert.deepEqual(seen.loaded, gameFiles(seen.build), `${what}: the page of build ${seen.build} ran other files`);
      assert.deepEqual(seen.complaints, [], `${what}: the page logged complaints`);
    }
    for (const [name, kept] of Object.entries(seen.kept)) {
      const build = Object.keys(hashes).find(b => kept['index.html'] === hashes[b]['index.html']);
      assert.ok(build, `${what}: ${name} keeps a page of neither build`);
      for (const [file, hash] of Object.entries(kept))
        assert.equal(hash, hashes[build][file], `${what}: ${name} keeps ${file} of another build than its page's`);
      assert.deepEqual(Object.keys(kept).sort(), [...Object.keys(hashes[build])].filter(f => f !== 'sw.js').sort(),
                       `${what}: ${name} does not keep every file of build ${build}`);
    }
    assert.ok(Object.keys(seen.kept).length <= 1, `${what}: two builds kept`);
  }

  // Each kind of file arrives first, and at first only its first half, as
  // while it is being written; the rest follow with the page last (the
  // worker and the files it names before the page that names them).
  const kinds = ['page', 'worker', 'script', 'wasm', 'data'];
  const rest = ['worker', 'data', 'wasm', 'script', 'page'];
  for (const first of kinds) {
    const order = [first, ...rest.filter(kind => kind !== first)];
    const site = await host();
    await withBrowser(async browser => {
      const returning = await browser.createBrowserContext();
      let seen = await visit(returning, site.url);
      check(seen, `${first} first, before the copy`);
      assert.deepEqual([seen.outcome, seen.build, seen.worker], ['game', '1', 'activated'], 'the first visit');

      const copies = [[first, 'half'], ...order.map(kind => [kind, 'whole'])];
      for (const [step, [kind, part]] of copies.entries()) {
        const bytes = fs.readFileSync(path.join(builds['2'], files['2'][kind]));
        fs.writeFileSync(path.join(site.dir, files['2'][kind]),
                         part === 'half' ? bytes.subarray(0, bytes.length >> 1) : bytes);
        const what = `${first} first, after copying ${copies.slice(0, step + 1).map(c => c.join(' ')).join(', ')}`;
        seen = await visit(returning, site.url);
        check(seen, `${what}, returning`);
        assert.equal(seen.outcome, 'game', `${what}: a returning player's page did not load`);
        check(await visit(await browser.createBrowserContext(), site.url), `${what}, first visit`);
      }

      // The copy is complete: the new build comes whole by the second visit,
      // and at once to a first-time player.
      const what = `${first} first, the copy complete`;
      const builds2 = [];
      for (let n = 0; n < 2; ++n) {
        seen = await visit(returning, site.url);
        check(seen, `${what}, returning visit ${n + 1}`);
        builds2.push(seen.build);
      }
      assert.equal(builds2[1], '2', `${what}: the returning player's visits ran builds ${builds2.join(', ')}`);
      assert.deepEqual(Object.values(seen.kept).map(kept => kept['index.html']), [hashes['2']['index.html']],
                       `${what}: the returning player's worker does not keep the new build`);
      seen = await visit(await browser.createBrowserContext(), site.url);
      check(seen, `${what}, first visit`);
      assert.deepEqual([seen.outcome, seen.build, seen.worker], ['game', '2', 'activated'], `${what}: a first visit`);
    }).finally(site.close);
  }
  fs.rmSync(builds['2'], {recursive: true, force: true});
});

test('a script, WebAssembly or data that is missing, cut short or a web page shows a message and a way to try again', async () => {
  const kNotFound = '<!DOCTYPE html><html><head><title>404 Not Found</title></head>' +
                    '<body><h1>Not Found</h1><p>The requested URL was not found on this server.</p></body></html>';
  const breaks = {
    missing: file => fs.rmSync(file),
    'cut short': file => fs.writeFileSync(file, fs.readFileSync(file).subarray(0, fs.statSync(file).size >> 1)),
    'a web page': file => fs.writeFileSync(file, kNotFound),
  };
  const site = await host();
  const built = filesOf(site.dir);
  await withBrowser(async browser => {
    for (const kind of ['script', 'wasm', 'data']) {
      for (const [how, breakIt] of Object.entries(breaks)) {
        const what = `the ${kind} ${how}`;
        const file = path.join(site.dir, built[kind]);
        const good = fs.readFileSync(file);
        breakIt(file);
        const page = await (await browser.createBrowserContext()).newPage();
        const uncaught = [];
        page.on('pageerror', error => uncaught.push(String(error)));
        await page.goto(site.url);
        await page.waitForSelector('#failed', {timeout: 10000});
        const shown = await page.evaluate(() => ({
          text: document.body.innerText, canvas: !!document.getElementById('noughts'),
          hint: !!document.getElementById('hint'),
          alert: document.querySelector('#failed [role=alert]')?.textContent,
          button: document.querySelector('#failed button')?.textContent,
        }));
        assert.equal(shown.alert, 'The game could not load. Check the connection, then try again.', what);
        assert.equal(shown.button, 'Try again', what);
        assert.ok(!shown.canvas && !shown.hint, `${what}: the game or its hint is still shown`);
        assert.doesNotMatch(shown.text, /Error|\bat .*:\d+|\.wasm|\.js\b/, `${what}: details on the page`);
        assert.deepEqual(uncaught, [], `${what}: uncaught errors`);
        // Screen readers get the words as an alert, said as it appears.
        const session = await page.createCDPSession();
        const {nodes} = await session.send('Accessibility.getFullAXTree');
        const alerts = nodes.filter(n => !n.ignored && n.role?.value === 'alert');
        assert.equal(alerts.length, 1, `${what}: not one alert`);
        if (kind === 'wasm' && how === 'a web page') {
          const picture = path.join(os.tmpdir(), 'noughts-web-could-not-load.png');
          await page.screenshot({path: picture});
          console.log(`the message as shown: ${picture}`);
        }

        // Mended on the host, Try again brings the game.
        fs.writeFileSync(file, good);
        await page.click('#failed button');
        await page.waitForFunction(() => performance.getEntriesByName('noughts-window-open').length > 0,
                                   {timeout: 10000});
      }
    }
  }).finally(site.close);
});
