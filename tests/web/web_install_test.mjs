// The page as an installable app in headless Chromium: its manifest, its service worker offline and across builds, its server.
//
// NOUGHTS_WEB_DIR: the built page (scripts/web --build); NOUGHTS_REPLAY: the
// web_replay program. Exits 77 (skipped) when either is missing.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';

import {replayTool, shareBrowser, skipUnlessReady, webDir} from './suite.mjs';

skipUnlessReady('web_install_test');
const repository = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

const {openGame, serve} = await import('./browser.mjs');
const g = await import('./game.mjs');

const web = shareBrowser({serve: false});

// A copy of the built page to serve and change, and its server.
async function servedCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-page-'));
  fs.cpSync(webDir, dir, {recursive: true});
  const server = await serve(dir);
  return {dir, server, close: async () => {
    await server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }};
}

// Resolves once the page is served by its active worker and the worker's
// build is kept in full; gives that build's cache name.
async function keptOffline(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    while (!navigator.serviceWorker.controller)
      await new Promise(resolve => setTimeout(resolve, 20));
    return (await caches.keys()).filter(name => name.startsWith('noughts-'));
  });
}

// The files listed by the build's worker, as it keeps them.
async function cachedFiles(page, cacheName) {
  return page.evaluate(async name => {
    const cache = await caches.open(name);
    const files = {};
    for (const request of await cache.keys()) {
      const bytes = new Uint8Array(await (await cache.match(request)).arrayBuffer());
      let text = '';
      for (let i = 0; i < bytes.length; i += 8192)
        text += String.fromCharCode(...bytes.subarray(i, i + 8192));
      files[new URL(request.url).pathname] = btoa(text);
    }
    return files;
  }, cacheName);
}

test('Chromium finds the page installable: manifest, icons, worker', async () => {
  const copy = await servedCopy();
  const page = await openGame(web.chromium.browser, copy.server.url);
  await keptOffline(page);
  const session = await page.createCDPSession();
  const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await session.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const parsed = JSON.parse(manifest.data);
  // Relative, so that the folder works on any host and under any path.
  for (const key of ['start_url', 'scope', 'id']) assert.equal(parsed[key], './', key);
  assert.equal(parsed.name, 'Noughts & Crosses');
  const icons = parsed.icons.map(icon => `${icon.sizes} ${icon.purpose}`).sort();
  assert.deepEqual(icons, ['192x192 any', '192x192 maskable', '512x512 any', '512x512 maskable']);
  for (const icon of parsed.icons) {
    const png = fs.readFileSync(path.join(copy.dir, icon.src));
    const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
    assert.equal(`${width}x${height}`, icon.sizes, `${icon.src} is ${width} x ${height}`);
  }
  assert.deepEqual(page.noughtsComplaints, []);
  await page.close();
  await copy.close();
});

test('after one visit the page reloads and plays with the network gone', async () => {
  const copy = await servedCopy();
  const page = await openGame(web.chromium.browser, copy.server.url, g.kReplaySeed * 1000);
  await keptOffline(page);
  // The page offline, and its server gone too, for what the worker asks of
  // the network on its own.
  await page.setOfflineMode(true);
  await copy.server.close();
  await page.reload();
  await page.waitForFunction(() => performance.getEntriesByName('noughts-window-open').length > 0);
  await g.recordMessages(page);
  await g.toSetup(page);
  await g.startPlaying(page);
  await g.clickOn(page, g.kCells[4]);
  await g.rest(page);
  assert.match(g.readBoard(await g.shot(page)), /^(?=.*O)(?=.*X)/, 'no marks after a move');
  await g.expectSameAsHeadless(page, replayTool, 'offline');
  await page.setOfflineMode(false);
  await page.close();
  fs.rmSync(copy.dir, {recursive: true, force: true});
});

test('a new build replaces every kept file on the next visit, never some of them', async () => {
  const copy = await servedCopy();
  const page = await openGame(web.chromium.browser, copy.server.url);
  const [first] = await keptOffline(page);

  // The next build: a page that differs, and its worker written again.
  const index = path.join(copy.dir, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<h1>', '<h1 data-build="2">'));
  execFileSync(path.join(repository, 'scripts', 'lib', 'web-seal'), [copy.dir], {stdio: 'ignore'});

  // This visit is the old build's, whole; once its files are in, the new
  // worker takes over and the old build's cache goes.
  await page.reload();
  await page.waitForFunction(() => performance.getEntriesByName('noughts-window-open').length > 0);
  assert.equal(await page.evaluate(() => document.querySelector('h1').dataset.build), undefined,
               'the visit that found the new build was served some of it');
  await page.waitForFunction(async old => {
    const names = await caches.keys();
    return names.length === 1 && names[0] !== old &&
           navigator.serviceWorker.controller.scriptURL.endsWith('/sw.js');
  }, {polling: 50}, first);
  const [second] = await keptOffline(page);

  // The next visit, offline and with no server: all of the new build.
  await page.setOfflineMode(true);
  await copy.server.close();
  await page.reload();
  await page.waitForFunction(() => performance.getEntriesByName('noughts-window-open').length > 0);
  assert.equal(await page.evaluate(() => document.querySelector('h1').dataset.build), '2');
  const kept = await cachedFiles(page, second);
  const listed = [...fs.readFileSync(path.join(copy.dir, 'sw.js'), 'utf8')
    .match(/const kFiles = (\[.*\]);/)[1].matchAll(/\["([^"]+)"/g)].map(found => found[1]);
  for (const file of listed.filter(f => f !== './')) {
    const onDisk = fs.readFileSync(path.join(copy.dir, file)).toString('base64');
    assert.equal(kept[`/${file}`], onDisk, `${file} is not the new build's`);
  }
  // Every file of the build is listed; the worker's version is of them all.
  const everyFile = fs.readdirSync(copy.dir, {recursive: true})
    .filter(f => fs.statSync(path.join(copy.dir, f)).isFile() && f !== 'sw.js').sort();
  assert.deepEqual(listed.filter(f => f !== './').sort(), everyFile);
  assert.notEqual(second, first);
  await page.setOfflineMode(false);
  assert.deepEqual(page.noughtsComplaints, []);
  await page.close();
  fs.rmSync(copy.dir, {recursive: true, force: true});
});

test('scripts/web\'s server: types, validators and cache headers as a static host sends them', async () => {
  const server = spawn('python3', [path.join(repository, 'scripts', 'lib', 'web-server'),
                                   path.resolve(webDir), '0'], {stdio: ['ignore', 'pipe', 'ignore']});
  try {
    const url = await new Promise((resolve, reject) => {
      server.stdout.on('data', data => {
        const found = String(data).match(/(http:\/\/\S+)/);
        if (found) resolve(found[1]);
      });
      server.on('exit', () => reject(new Error('the server ended')));
    });
    // File, type, sent compressed to a client that takes gzip (as fetch does).
    const named = ext => fs.readdirSync(webDir).find(f => f.startsWith('noughts.') && f.endsWith(ext));
    const rows = [
      [named('.wasm'), 'application/wasm', true],
      ['', 'text/html; charset=utf-8', true],
      [named('.js'), 'text/javascript; charset=utf-8', true],
      [named('.data'), 'application/octet-stream', true],
      ['manifest.webmanifest', 'application/manifest+json', true],
      ['sw.js', 'text/javascript; charset=utf-8', true],
      ['icons/noughts-192.png', 'image/png', false],
    ];
    for (const [file, type, compressed] of rows) {
      const response = await fetch(url + file);
      assert.equal(response.status, 200, file);
      assert.equal(response.headers.get('content-type'), type, file);
      assert.equal(response.headers.get('cache-control'), 'no-cache', file);
      assert.equal(response.headers.get('content-encoding'), compressed ? 'gzip' : null, file);
      const tag = response.headers.get('etag');
      const modified = response.headers.get('last-modified');
      assert.ok(tag && modified, `${file}: no validators`);
      const body = Buffer.from(await response.arrayBuffer());
      assert.ok(body.equals(fs.readFileSync(path.join(webDir, file || 'index.html'))),
                `${file}: not the file's bytes`);
      for (const [header, value] of [['If-None-Match', tag], ['If-Modified-Since', modified]]) {
        const again = await fetch(url + file, {headers: {[header]: value}});
        assert.equal(again.status, 304, `${file}: ${header} did not give 304`);
      }
    }
    assert.equal((await fetch(url + 'missing.js')).status, 404);
  } finally {
    server.kill();
  }
});
