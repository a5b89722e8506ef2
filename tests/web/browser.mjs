// The page in Debian's headless Chromium: a private server for build/web/, the browser, input and pixels.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.woff': 'font/woff'};

// Serves dir on 127.0.0.1 at a free port; resolves to {url, close}.
export function serve(dir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise(done => { server.closeAllConnections(); server.close(done); }),
  })));
}

// Debian's Chromium, headless, with a fresh profile and nothing of its own
// fetched; the sandbox is left out only when running as root, where it cannot start.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-chromium-'));
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', `--user-data-dir=${profile}`, '--window-size=800,600'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args});
  return {
    browser,
    close: async () => { await browser.close(); fs.rmSync(profile, {recursive: true, force: true}); },
  };
}

export const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Opens the page and waits until the game has opened its window. With
// clockMs, the page's clock (Date) stands still at that time, so the game
// seeds its random numbers with it.
export async function openGame(browser, url, clockMs = null) {
  const page = await browser.newPage();
  if (clockMs !== null) await page.evaluateOnNewDocument(ms => { Date.now = () => ms; }, clockMs);
  await page.setViewport({width: 800, height: 600, deviceScaleFactor: 1});
  const errors = [];
  page.on('pageerror', error => errors.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('noughts-window-open').length > 0);
  page.noughtsErrors = errors;
  return page;
}

// The canvas's top-left corner in page pixels.
async function canvasOrigin(page) {
  return page.evaluate(() => {
    const box = document.getElementById('noughts').getBoundingClientRect();
    return {x: box.left, y: box.top};
  });
}

// Moves the pointer to canvas pixel (x, y), as one motion event.
export async function move(page, x, y) {
  const o = await canvasOrigin(page);
  await page.mouse.move(o.x + x + 0.5, o.y + y + 0.5);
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
    const canvas = document.getElementById('noughts');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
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
