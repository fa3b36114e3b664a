import { spawn } from 'node:child_process';
import puppeteer from 'puppeteer-core';
const [webdir, ...queries] = process.argv.slice(2);
const port = 8800 + Math.floor(Math.random() * 100);
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', webdir], { stdio: 'ignore' });
await new Promise((r) => setTimeout(r, 700));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args: ['--headless=new', '--no-sandbox', '--disable-gpu'], headless: true });
const page = await browser.newPage();
page.on('console', (m) => console.log('console:', m.type(), m.text()));
page.on('pageerror', (e) => console.log('pageerror:', String(e)));
await page.setViewport({ width: 1200, height: 900 });
await page.evaluateOnNewDocument(() => {
  window.longtasks = [];
  new PerformanceObserver((list) => { for (const e of list.getEntries()) window.longtasks.push(e.duration); }).observe({ type: 'longtask', buffered: true });
});
for (const [i, q] of queries.entries()) {
  const t = Date.now();
  await page.goto(`http://127.0.0.1:${port}/${q}`);
  await page.waitForFunction(() => ['done', 'error'].includes(document.body.dataset.state), { timeout: 60000 });
  const info = await page.evaluate(() => ({ state: document.body.dataset.state, rows: document.querySelectorAll('#tablebox tbody tr').length, messages: document.getElementById('messages').textContent, text: document.getElementById('text').textContent.slice(0, 100), invalid: [...document.querySelectorAll('[aria-invalid]')].map((e) => e.id), long: window.longtasks.map((d) => Math.round(d)), n: document.getElementById('n').value, select: document.getElementById('option-format').value }));
  console.log(q, Date.now() - t, 'ms', JSON.stringify(info));
  await page.screenshot({ path: `/tmp/try/shot${i}.png`, fullPage: false });
}
await browser.close(); server.kill();
