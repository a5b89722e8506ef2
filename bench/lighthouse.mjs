// Audits the game's page with Lighthouse (bench/package.json pins it) in Debian's Chromium, on its mobile and desktop presets, and prints the scores as KEY=VALUE lines.
//
// Usage: node bench/lighthouse.mjs WEB_DIR. The page is served by
// scripts/lib/web-server, as ./scripts/web serves it. Lighthouse runs the
// browser at /usr/bin/chromium (CHROME_PATH) and fetches none of its own.
// Prints lighthouse_PRESET_CATEGORY (0 to 100, category ids with - as _) and
// lighthouse_PRESET_lcp_ms, _tbt_ms and _cls for both presets.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const here = path.dirname(new URL(import.meta.url).pathname);
const webDir = path.resolve(process.argv[2]);
const say = text => process.stderr.write(`${text}\n`);

const server = spawn('python3', [path.join(here, '..', 'scripts', 'lib', 'web-server'), webDir, '0'],
                     {stdio: ['ignore', 'pipe', 'ignore']});
const url = await new Promise((resolve, reject) => {
  server.stdout.on('data', data => {
    const found = String(data).match(/(http:\/\/\S+)/);
    if (found) resolve(found[1]);
  });
  server.on('exit', () => reject(new Error('the page\'s server ended')));
});

const flags = ['--headless=new', '--disable-background-networking', '--disable-component-update',
               '--disable-sync', '--no-first-run'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const out = fs.mkdtempSync(path.join(os.tmpdir(), 'noughts-lighthouse-'));
try {
  for (const preset of ['mobile', 'desktop']) {
    say(`Lighthouse on the ${preset} preset...`);
    const report = path.join(out, `${preset}.json`);
    execFileSync(path.join(here, 'node_modules', '.bin', 'lighthouse'),
                 [url, ...(preset === 'desktop' ? ['--preset=desktop'] : []),
                  `--chrome-flags=${flags.join(' ')}`, '--output=json', `--output-path=${report}`,
                  '--quiet'],
                 {env: {...process.env, CHROME_PATH: '/usr/bin/chromium'}, stdio: ['ignore', 'ignore', 'inherit']});
    const result = JSON.parse(fs.readFileSync(report, 'utf8'));
    for (const category of Object.values(result.categories))
      console.log(`lighthouse_${preset}_${category.id.replace(/-/g, '_')}=${Math.round(category.score * 100)}`);
    const audit = id => result.audits[id].numericValue;
    console.log(`lighthouse_${preset}_lcp_ms=${audit('largest-contentful-paint').toFixed(0)}`);
    console.log(`lighthouse_${preset}_tbt_ms=${audit('total-blocking-time').toFixed(0)}`);
    console.log(`lighthouse_${preset}_cls=${audit('cumulative-layout-shift').toFixed(3)}`);
    console.log(`lighthouse_version=${result.lighthouseVersion}`);
  }
} finally {
  server.kill();
  fs.rmSync(out, {recursive: true, force: true});
}
