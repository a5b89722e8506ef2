// The page in Debian's headless Chromium: a private server for build/web/, the browser, input and pixels.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import {Connection} from 'puppeteer-core/internal/cdp/Connection.js';

// A command puppeteer sends to a target that has just gone (a service worker
// that stopped as puppeteer attached to it) gets Chromium's "Session with
// given id not found" without the session's id, and puppeteer 23, whose
// sessions number their commands each from 1, takes it for the answer to the
// browser's own command of that number (Target.createBrowserContext or
// Target.createTarget, then failing). That error only ever answers a command
// sent to a session, so it is dropped here; the session's own commands end
// with its detachment.
const onMessage = Connection.prototype.onMessage;
Connection.prototype.onMessage = function (message) {
  if (message.includes('"Session with given id not found."')) {
    const object = JSON.parse(message);
    if (!object.sessionId && object.id && object.error?.code === -32001) return Promise.resolve();
  }
  return onMessage.call(this, message);
};

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.woff': 'font/woff', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json', '.json': 'application/json'};

// Serves dir on 127.0.0.1 at a free port, as a plain static host does (each
// file's type, nothing else), under the path base; resolves to {url, close}.
export function serve(dir, {base = '/'} = {}) {
  const server = http.createServer((request, response) => {
    const whole = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const name = whole.startsWith(base) ? '/' + whole.slice(base.length) : null;
    const file = name === null ? '' : path.join(dir, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    // A file that goes between the look and the read (a test breaking or
    // removing the site's files, or closing the site while the browser still
    // fetches) is not found, or the answer cut short, as a host would have it.
    const stream = fs.createReadStream(file);
    stream.on('open', () => {
      response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
      stream.pipe(response);
    });
    stream.on('error', () => {
      if (response.headersSent) response.destroy();
      else response.writeHead(404).end();
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}${base}`,
    close: () => new Promise(done => { server.closeAllConnections(); server.close(done); }),
  })));
}

// Debian's Chromium, headless, with a fresh profile and nothing of its own
// fetched; the sandbox is left out only when running as root, where it cannot start.
// With scale, the screen's own device pixel ratio is that (not emulated),
// and its pages' viewport is the window's: view, {width, height} CSS pixels.
export async function launch({scale = null, view = null} = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-chromium-'));
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', `--user-data-dir=${profile}`];
  // Headless Chromium's window keeps 87 CSS pixels of its height for itself.
  if (scale !== null) args.push(`--force-device-scale-factor=${scale}`, `--window-size=${view.width},${view.height + 87}`);
  else args.push('--window-size=800,600');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args,
                                          ...(scale !== null ? {defaultViewport: null} : {})});
  return {
    browser,
    close: async () => { await browser.close(); fs.rmSync(profile, {recursive: true, force: true}); },
  };
}

export const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Collects what the page reports as going wrong: uncaught errors, and console
// errors and warnings (page.noughtsComplaints), from the page's first load on.
export function watchComplaints(page) {
  const complaints = page.noughtsComplaints = [];
  page.on('pageerror', error => complaints.push(`uncaught: ${error}`));
  page.on('console', message => {
    if (['error', 'warn', 'warning', 'assert'].includes(message.type()))
      complaints.push(`${message.type()}: ${message.text()}`);
  });
  return complaints;
}

// Opens the page and waits until the game has opened its window. With
// clockMs, the page's clock (Date) stands still at that time, so the game
// seeds its random numbers with it. viewport: puppeteer's, 800 x 600 at
// ratio 1 unless given, or 'window' for the browser window's own.
export async function openGame(browser, url, clockMs = null, viewport = null) {
  const page = await browser.newPage();
  if (clockMs !== null) await page.evaluateOnNewDocument(ms => { Date.now = () => ms; }, clockMs);
  if (viewport !== 'window') await page.setViewport(viewport || {width: 800, height: 600, deviceScaleFactor: 1});
  watchComplaints(page);
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('noughts-window-open').length > 0);
  return page;
}

// Gives an open page a viewport of another size and resolves once the page
// has handled the resize. window.innerWidth reads the new size at once, but
// the browser fires 'resize' only at its next frame, and until then the page
// still lays the game out for the old size (its own listener, added at load,
// runs before the one added here).
export async function resizeView(page, viewport) {
  await page.evaluate(() => {
    window.noughtsResized = new Promise(resolve => window.addEventListener('resize', () => resolve(), {once: true}));
  });
  await page.setViewport(viewport);
  await page.evaluate(() => window.noughtsResized);
}

// Where canvas pixel (x, y)'s centre is shown, in page pixels, at whatever
// size the page shows the canvas.
export async function pagePoint(page, x, y) {
  return page.evaluate((x, y) => {
    const canvas = document.getElementById('noughts');
    const box = canvas.getBoundingClientRect();
    return {x: box.left + (x + 0.5) * box.width / canvas.width,
            y: box.top + (y + 0.5) * box.height / canvas.height};
  }, x, y);
}

// Moves the pointer to canvas pixel (x, y), as one motion event.
export async function move(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.mouse.move(p.x, p.y);
}

// Touches canvas pixel (x, y) with one finger and lifts it.
export async function tap(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

export async function click(page, x, y) {
  await move(page, x, y);
  await page.mouse.down();
  await page.mouse.up();
}

// Resolves once the game waits for input with nothing queued and nothing
// waiting to be shown: every message so far has been handled and presented.
export async function settle(page) {
  await page.waitForFunction(() => {
    const web = Module.noughtsWeb;
    return !web || web.closed ||
           (web.waiter !== null && !web.checkQueued && web.timer === 0);
  }, {polling: 5});
}

// The canvas as 0x00BBGGRR values, row by row (as the game's canvas holds them).
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    // Read through a copy made for reading, so that the page's own canvas
    // stays as the page uses it (Chromium warns of repeated reads from it).
    const canvas = document.getElementById('noughts');
    const copy = window.noughtsReadCopy = window.noughtsReadCopy || document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d', {willReadFrequently: true});
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 4)
      text += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
    return {width: canvas.width, height: canvas.height, rgb: btoa(text)};
  });
  const rgb = Buffer.from(data.rgb, 'base64');
  const pixels = new Uint32Array(data.width * data.height);
  for (let i = 0; i < pixels.length; ++i)
    pixels[i] = rgb[3 * i] | rgb[3 * i + 1] << 8 | rgb[3 * i + 2] << 16;
  return {width: data.width, height: data.height, pixels};
}

// A PNG of 8-bit RGB or RGBA (as Chromium's screenshots are) as
// {width, height, pixels} of 0x00BBGGRR values.
export function decodePng(png) {
  const bytes = Buffer.from(png);
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0)
        throw new Error('decodePng: only 8-bit RGB or RGBA without interlacing');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const from = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = (from[i] + predicted) & 255;
    }
  }
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < pixels.length; ++i)
    pixels[i] = rows[i * channels] | rows[i * channels + 1] << 8 | rows[i * channels + 2] << 16;
  return {width, height, pixels};
}
