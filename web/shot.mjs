// Screenshots of the page at a desktop's size and a phone's, with where
// the first row of the table lands and whether the page is wider than the
// screen: node web/shot.mjs build-web out-dir.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

const webdir = resolve(process.argv[2] ?? 'build-web');
const out = resolve(process.argv[3] ?? webdir);
const port = 9000 + Math.floor(Math.random() * 1000);
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind',
  '127.0.0.1', '--directory', webdir], { stdio: 'ignore' });
await new Promise((r) => setTimeout(r, 800));
const profile = mkdtempSync(join(tmpdir(), 'edoratios-shot-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: 'new',
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required',
         `--user-data-dir=${profile}`] });
try {
  for (const [name, width, height, mobile] of [
      ['page', 1366, 768, false], ['page-phone', 390, 844, true]]) {
    for (const visit of ['first', 'later']) {
      const page = await browser.newPage();
      await page.setViewport({ width, height, isMobile: mobile, hasTouch: mobile,
                               deviceScaleFactor: 1 });
      if (visit === 'first')
        await page.evaluateOnNewDocument(() => localStorage.clear());
      await page.goto(`http://127.0.0.1:${port}/` + (visit === 'later' ? '?n=31&c' : ''));
      await page.waitForFunction(() => document.body.dataset.state === 'done',
                                 { timeout: 20000 });
      const facts = await page.evaluate(() => ({
        row: Math.round(document.querySelector('#tablebox tbody tr')
            .getBoundingClientRect().bottom + window.scrollY),
        wide: document.documentElement.scrollWidth }));
      console.log(`${name} ${width}x${height} ${visit} visit: first row ends at ` +
                  `${facts.row} px, page ${facts.wide} px wide`);
      if (visit === 'later')
        await page.screenshot({ path: join(out, `${name}.png`) });
      await page.close();
    }
  }
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
