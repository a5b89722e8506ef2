// The web tests' start-up: each file skipped when what it needs is missing, and one browser and server shared by its tests.
//
// NOUGHTS_WEB_DIR: the built page (scripts/web --build); NOUGHTS_REPLAY: the
// web_replay program. Imports nothing from npm itself, so that a file can be
// skipped before puppeteer-core is loaded.
import fs from 'node:fs';
import path from 'node:path';
import {after, before} from 'node:test';

const here = path.dirname(new URL(import.meta.url).pathname);
export const webDir = path.resolve(process.env.NOUGHTS_WEB_DIR || '');
export const replayTool = process.env.NOUGHTS_REPLAY || '';

// Exits 77 (ctest's skip) unless the built page, puppeteer-core, the replay
// program (with replay) and each of packages are there.
export function skipUnlessReady(name, {replay = true, packages = []} = {}) {
  const missing = [];
  if (!fs.existsSync(path.join(webDir, 'index.html'))) missing.push('no page');
  if (replay && !fs.existsSync(replayTool)) missing.push('no replay program');
  for (const module of ['puppeteer-core', ...packages])
    if (!fs.existsSync(path.join(here, 'node_modules', module))) missing.push(`no ${module}`);
  if (missing.length === 0) return;
  console.log(`${name}: ${missing.join(', ')}; skipped`);
  process.exit(77);
}

// Debian's Chromium for the file's tests, and (unless serve is false) a
// server of the built page: shared.chromium and shared.server are set before
// the first test and closed after the last.
export function shareBrowser({serve: serving = true} = {}) {
  const shared = {chromium: null, server: null};
  before(async () => {
    const {launch, serve} = await import('./browser.mjs');
    if (serving) shared.server = await serve(webDir);
    shared.chromium = await launch();
  });
  after(async () => {
    await shared.chromium.close();
    if (shared.server) await shared.server.close();
  });
  return shared;
}
