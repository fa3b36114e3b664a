// The page in headless Chromium, driven by puppeteer-core, against the
// command line's own bytes. Usage: node web/test.mjs WEB-DIRECTORY TOOL
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync,
         statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

const [webdir, toolpath] = process.argv.slice(2).map((p) => resolve(p));
const port = 8000 + Math.floor(Math.random() * 1000);
const origin = `http://127.0.0.1:${port}/`;
let failures = 0;

function check(ok, what, detail = '') {
  if (ok) {
    console.log(`ok     ${what}`);
  } else {
    failures += 1;
    console.log(`FAILED ${what}${detail ? `\n       ${detail}` : ''}`);
  }
}

function tool(args) {
  const result = spawnSync(toolpath, args, { input: '', maxBuffer: 1 << 30 });
  return { out: result.stdout, err: result.stderr.toString(),
           status: result.status };
}

// The tool's messages as the page shows them: without the pointer to
// --help, which the page has no use for.
function pageerr(err) {
  return err.trimEnd().split('\n')
      .filter((line) => !line.startsWith("Try 'edoratios --help'")).join('\n');
}

function sha256(bytes) { return createHash('sha256').update(bytes).digest('hex'); }

function chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`]);
    if (found.status === 0) return found.stdout.toString().trim();
  }
  throw new Error('no chromium on PATH; set CHROMIUM');
}

const server = spawn('python3', ['-m', 'http.server', String(port), '--bind',
                                 '127.0.0.1', '--directory', webdir],
                     { stdio: 'ignore' });
const profile = mkdtempSync(join(tmpdir(), 'edoratios-chromium-'));
const downloads = mkdtempSync(join(tmpdir(), 'edoratios-downloads-'));
const args = ['--headless=new', '--disable-gpu', '--disable-quic',
              '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync',
              `--user-data-dir=${profile}`];
// Chromium will not start as root without this, which turns off its sandbox.
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium(), args,
                                         headless: true });

try {
  for (let tries = 0; tries < 50; ++tries) {
    try { await fetch(origin); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
  }
  await browser.defaultBrowserContext().overridePermissions(
      origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  // A download of more than 1 GB asks first, in the page: the tests say
  // yes, and keep what it asked.
  const asked = [];
  const sayyes = async () => {
    await page.waitForFunction(() => !document.getElementById('big').hidden,
                               { timeout: 10000 });
    asked.push(await page.$eval('#bigsize', (p) => p.textContent));
    await page.click('#writebig');
  };
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
                 { behavior: 'allow', downloadPath: downloads });
  await page.setViewport({ width: 1200, height: 900 });

  const settled = (state) => page.waitForFunction(
      (wanted) => wanted.includes(document.body.dataset.state),
      { timeout: 60000 }, state);

  // Most parts work the options, which are folded under Options: they are
  // unfolded, as a user would.
  async function open(query, unfold = true) {
    await page.goto(origin + query);
    await settled(['done', 'error']);
    if (unfold) await page.$eval('#more', (more) => { more.open = true; });
  }

  // The file the page downloaded, once it is whole on disk; `at` is when
  // it was (its status last changed as the browser renamed it into
  // place), so that the polling here is not counted.
  async function downloaded(at = {}) {
    await page.waitForFunction(() => document.body.dataset.download === 'done',
                               { timeout: 300000 });
    for (let tries = 0; tries < 6000; ++tries) {
      const files = readdirSync(downloads).filter((f) => !f.endsWith('.crdownload'));
      if (files.length === 1 && !readdirSync(downloads).some((f) => f.endsWith('.crdownload'))) {
        const path = join(downloads, files[0]);
        at.ms = statSync(path).ctimeMs;
        const bytes = readFileSync(path);
        rmSync(path);
        return bytes;
      }
      await new Promise((r) => setTimeout(r, 10));
    }
    throw new Error(`no download: ${readdirSync(downloads).join(', ')}`);
  }

  // Each part of the test stands alone: one that throws is one failure,
  // and the parts after it still run.
  async function part(name, body) {
    // PARTS=regex runs only the parts it matches, while working on them.
    if (process.env.PARTS && !new RegExp(process.env.PARTS).test(name)) return;
    try {
      await body();
    } catch (error) {
      check(false, `${name} ran to its end`, String(error).split('\n')[0]);
    }
  }

  const rowcount = () => page.$eval('#tablebox', (box) => Number(box.dataset.rows));
  const progresshidden = () => page.evaluate(() =>
    document.getElementById('progressbox').hidden &&
    document.getElementById('fileprogressbox').hidden);

  // Two clicks `ms` apart, each after setting N or the format if given,
  // all inside the page, so that no round trip stretches the gap.
  const clickstwice = (first, ms, second) => page.evaluate(
      (first, ms, second) => new Promise((resolve) => {
        const click = ({ n, format, button }) => {
          if (n !== undefined) document.getElementById('n').value = n;
          if (format !== undefined)
            document.getElementById('option-format').value = format;
          document.getElementById(button).click();
        };
        click(first);
        setTimeout(() => { click(second); resolve(); }, ms);
      }), first, ms, second);

  const emptydownloads = () => {
    for (const file of readdirSync(downloads)) rmSync(join(downloads, file));
  };

  // The page's text and the command line's bytes, for a table of cases; the
  // largest by the hash of the download.
  await part('the text of each case', async () => {
    const cases = [
      // The page shows the table of 12 with its cents by default; the
      // command line's own default is without.
      ['', ['-c', '12']],
      ['?n=12', ['12']],
      ['?n=-3', ['--', '-3']],
      ['?n=12&count=1', ['-n', '1', '12']],
      ['?n=6&count=2&f=json', ['-n', '2', '-f', 'json', '6']],
      ['?n=0', ['0']],
      ['?n=1', ['1']],
      ['?n=12&f=wikitable', ['-f', 'wikitable', '12']],
      ['?n=12&f=markdown&c', ['-f', 'markdown', '-c', '12']],
      ['?n=31&f=csv&c&l=5,7', ['-f', 'csv', '-c', '-l', '5,7', '31']],
      ['?n=12&f=tsv', ['-f', 'tsv', '12']],
      ['?n=12&f=text&c&r', ['-f', 'text', '-c', '-r', '12']],
      ['?val=17c', ['--val=17c']],
      ['?n=12&count=01', ['-n', '01', '12']],
      ['?n=12&count=%2B1', ['-n', '+1', '12']],
      ['?n=12&c=0', ['12']],
      ['?n=12&c=no', ['12']],
      ['?n=31&ratio=5/4,7/4,11/8&f=text', ['-f', 'text', '--ratio=5/4,7/4,11/8', '31']],
      ['?n=72&f=json&c&l=3,5,7,11,13,17,19,23', ['-f', 'json', '-c', '-l', '3,5,7,11,13,17,19,23', '72']],
      ['?n=&val=17c', ['--val=17c']],
      ['?n=&val=12,19,28,34,41,45&f=markdown', ['-f', 'markdown', '--val=12,19,28,34,41,45']],
      ['?n=4097', ['4097']],
      ['?n=4097&max-term=1000', ['--max-term=1000', '4097']],
      ['?n=12&d&count=3&odd-limit=15&u&r&f=markdown', ['-f', 'markdown', '-d', '-n', '3', '--odd-limit=15', '-u', '-r', '12']],
      ['?n=92&skip-empty&c&f=json', ['-f', 'json', '-c', '--skip-empty', '92']],
      ['?n=2147483647&steps=2147483640..2147483647&f=csv', ['-f', 'csv', '--steps=2147483640..2147483647', '2147483647']],
      ['?n=12&harmonics', ['--harmonics', '12']],
      ['?n=31&harmonics&odd-limit=15&f=markdown', ['-f', 'markdown', '--odd-limit=15', '--harmonics', '31']],
      ['?edos=1..100&records', ['--edos=1..100', '--records']],
      ['?edos=1..300&records=distinct&f=csv', ['-f', 'csv', '--edos=1..300', '--records=distinct']],
      ['?edos=1..50&consistent=9&f=json', ['-f', 'json', '--edos=1..50', '--consistent=9']],
      ['?n=31&temperament', ['--temperament', '31']],
      ['?n=12&harmonics&f=code', ['-f', 'code', '--harmonics', '12']],
      ['?n=22&temperament&subgroups=2.3,2.9.7/5&f=text', ['-f', 'text', '--temperament', '--subgroups=2.3,2.9.7/5', '22']],
      ['?edos=1..200&tempers=81/80,126/125&f=csv', ['-f', 'csv', '--edos=1..200', '--tempers=81/80,126/125']],
    ];
    for (const [query, argv] of cases) {
      await open(query);
      const text = await page.evaluate(() => window.edoratiostext);
      const expected = tool(argv);
      check(text === expected.out.toString(), `text of ${query} is edoratios ${argv.join(' ')}`,
            `${text.slice(0, 80)} / ${expected.out.toString().slice(0, 80)}`);
      const line = await page.$eval('#commandline', (c) => c.textContent);
      check(line.startsWith('edoratios'), `${query} shows its command line: ${line}`);
    }
    // The charts: a bar for each harmonic, a point for each division.
    await open('?n=12&harmonics');
    check(await page.$$eval('#chartbox svg rect', (bars) => bars.length) === 5 &&
          await rowcount() === 5,
          'the harmonics of 12 come with a bar each');
    await open('?edos=1..100&records');
    check(await page.$$eval('#chartbox svg circle', (points) => points.length) === 15,
          'the records to 100 come with a point each');
    // What 22 tempers: a row a subgroup, the ratios as buttons, a monzo where
    // a comma has no ratio.
    await open('?n=22&temperament&subgroups=2.3,2.3.5.7,2.9.7/5');
    const cells = await page.$$eval('#tablebox tbody tr', (rows) =>
        rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
    check(cells.length === 3 && cells[0][1] === '34359738368/31381059609' &&
          cells[1][1] === '50/49, 64/63, 245/243' && cells[1][2] === '⟨22 35 51 62]' &&
          cells[1][3] === '-1.803' && cells[2][1] === '50/49, 34359738368/31381059609',
          'what 22 tempers shows its commas, mappings and tuning',
          JSON.stringify(cells));
    await open('?n=12');
    check(await page.$$eval('#chartbox svg', (charts) => charts.length) === 0,
          'the table of steps has no chart');
    // The HTML table shows the decimals asked for, as the text does.
    await open('?n=12&c&precision=5');
    check(await page.$eval('#tablebox tbody td:nth-child(2)', (td) => td.textContent) === '100.00000' &&
          (await page.$eval('#tablebox tbody td:nth-child(3)', (td) => td.textContent)).includes('(-11.73129)'),
          'the table of ?n=12&c&precision=5 has five decimals');
    await open('?n=12&harmonics&precision=5');
    check(await page.$eval('#tablebox tbody td:nth-child(4)', (td) => td.textContent) === '700.00000',
          'the harmonics of ?n=12&precision=5 have five decimals');

    await open('?n=100000');
    check((await page.$eval('#tablenote', (p) => p.textContent)).includes('10,000'),
          'N = 100000 shows 10,000 rows and says so');
    check(await rowcount() === 10000, 'the HTML table has 10,000 rows');
    check((await page.$eval('#tablenote', (p) => p.textContent)).includes('--skip-empty'),
          'N = 100000 suggests --skip-empty and --steps');
    await page.click('#download');
    const big = await downloaded();
    check(sha256(big) === sha256(tool(['100000']).out), 'Download of N = 100000 is the command line\'s');
  });

  // Other equaves: the Equave field of the form, from the tool's table of
  // options, and the address that carries it, each table the command
  // line's; N as the pages name it, and N and the field that disagree.
  await part('other equaves', async () => {
    for (const [query, argv] of [
        ['?n=13&equave=3', ['--equave=3', '13']],
        ['?n=13edt&c', ['-c', '13edt']],
        ['?n=97&equave=9&harmonics', ['--equave=9', '--harmonics', '97']],
        ['?n=13&equave=3&temperament', ['--equave=3', '--temperament', '13']],
        ['?n=13&equave=3&mos', ['--equave=3', '--mos', '13']],
        ['?n=7&equave=3/2&ratio=5/4,7/4', ['--equave=3/2', '--ratio=5/4,7/4', '7']]]) {
      await open(query);
      const text = await page.evaluate(() => window.edoratiostext);
      const expected = tool(argv);
      check(expected.status === 0 && text === expected.out.toString(),
            `text of ${query} is edoratios ${argv.join(' ')}`,
            `${text.slice(0, 80)} / ${expected.out.toString().slice(0, 80)}`);
    }
    await open('?n=13&equave=3&temperament');
    const cells = await page.$$eval('#tablebox tbody tr', (rows) =>
        rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
    check(cells.some((row) => row[0] === '3.5.7' && row[2] === '⟨13 19 23]' &&
                              row[3] === '+1.393'),
          '13edt tempers 3.5.7 by ⟨13 19 23], +1.393 ¢ an octave',
          JSON.stringify(cells));
    // The words follow the equave: N's label, the temperament's stretch as
    // the tool names it, and what - and = move the keys by; the octave's
    // as they were.
    const words = () => page.evaluate(() => [
        document.querySelector('label[for="n"]').textContent,
        [...document.querySelectorAll('#tablebox th')].map((th) => th.textContent)
            .find((name) => name.includes('stretch')) ?? '',
        document.getElementById('keysat').textContent]);
    const [tritave, tritavestretch] = await words();
    await open('?n=13&equave=3');
    const tritavekeys = (await words())[2];
    check(tritave === 'Steps in the equave, 3/1 (N)' &&
          tritavestretch === 'Optimal stretch per octave (¢)' &&
          tritavekeys.includes('- and = an equave, 3/1.'),
          'the page names the equave 3/1 where the octave was',
          JSON.stringify([tritave, tritavestretch, tritavekeys]));
    await open('?n=12&temperament');
    const [octave, octavestretch] = await words();
    await open('?n=12');
    const octavekeys = (await words())[2];
    check(octave === 'Steps in the octave (N)' &&
          octavestretch === 'Optimal octave stretch (¢)' &&
          octavekeys.includes('- and = an octave.'),
          'and the octave as before', JSON.stringify([octave, octavestretch, octavekeys]));
    // The step table of another equave says its head as the tool does: the
    // step's size and why each ratio is on its nearest step.
    await open('?n=9&equave=9/4');
    const head = tool(['-f', 'text', '--equave=9/4', '9']).out.toString().split('\n')[0];
    const note = await page.$eval('#tablenote', (p) => p.textContent);
    check(head.includes('155.990 ¢ a step') &&
          head.includes('each ratio goes on its nearest step') && note.startsWith(head),
          'the step table of 9ed9/4 shows the tool\'s head', note);
    // Its cells are the tool's, errors signed as the text formats sign them.
    await open('?n=13&equave=3&c&r');
    const signed = await page.$$eval('#tablebox tbody tr', (rows) =>
        rows.map((row) => [...row.cells].map((c) => c.textContent).join(',')));
    const csv = tool(['-f', 'csv', '-c', '-r', '--equave=3', '13']).out.toString()
        .trim().split('\n').slice(1);
    check(JSON.stringify(signed) === JSON.stringify(csv),
          'the cells of 13edt with -c -r are those of its CSV, + and all',
          JSON.stringify(signed.slice(0, 2)) + ' ' + JSON.stringify(csv.slice(0, 2)));
    // A step without a ratio is ?, as in the octave's table, not null.
    await open('?n=100&equave=3&steps=1..3');
    const marks = await page.$$eval('#tablebox tbody tr', (rows) =>
        rows.map((row) => row.cells[1].textContent));
    check(JSON.stringify(marks) === '["?","?","?"]',
          'steps 1 to 3 of 100edt in 3.5.7 hold no ratio and say ?', JSON.stringify(marks));
    // The field: a label that names it, under every kind of table, and
    // what is typed in it goes into the address.
    await open('?n=12');
    const label = await page.$eval('label[for="option-equave"]',
                                   (l) => l.textContent);
    check(label.startsWith('Equave'), `the form has an Equave field (${label})`);
    await page.$eval('#n', (n) => { n.value = '13'; });
    await page.$eval('#option-equave', (e) => { e.value = '3'; });
    await page.click('#show');
    await settled(['done']);
    const address = await page.evaluate(() => location.search);
    check(address === '?n=13&equave=3' &&
          await page.evaluate(() => window.edoratiostext) ===
              tool(['--equave=3', '13']).out.toString(),
          `the Equave field shows 13 steps of 3/1 at ${address}`);
    // Steps sound as parts of the equave: 3 of 13edt is 3^(3/13) over the
    // base, and the harmonic 2, as it is, against its 8 steps of 13edt.
    const heard = () => page.evaluate(() => [...window.edoratiossound.nodes]
        .map((o) => Math.round(o.frequency.value * 100) / 100));
    const base = 261.6256;
    const near = (a, b) => Math.abs(a - Math.round(b * 100) / 100) < 0.011;
    await open('?n=13edt&mos');
    await page.click('#tablebox button.step[data-step="3"]');
    const third = await heard();
    check(near(third[1], base * 3 ** (3 / 13)),
          `step 3 of 13edt plays 3^(3/13) over the base (${third})`);
    await page.keyboard.press('Escape');
    await open('?n=13edt&harmonics');
    await page.click('#tablebox button.ratio[data-ratio="2/1"]');
    const two = await heard();
    check(two.length === 4 && near(two[1], base * 3 ** (8 / 13)) &&
          near(two[3], 2 * base),
          `the harmonic 2 of 13edt plays its step 8 and then 2/1 (${two})`);
    await page.keyboard.press('Escape');
    await open('?edos=1..20&equave=3');
    check(await page.$$eval('#tablebox a[href="?n=13&equave=3%2F1"]', (links) => links.length) === 1,
          'a row of the search over divisions of 3/1 links the table of its N in 3/1');
    await open('?n=13edt&equave=3/2');
    const shown = await page.$eval('#messages', (m) => m.textContent);
    const refused = tool(['--equave=3/2', '13edt']);
    check(refused.status === 2 && shown === pageerr(refused.err) &&
          await page.$eval('#option-equave', (e) => e.getAttribute('aria-invalid')) === 'true',
          'N and the Equave field that disagree are said beside the field', shown);
  });

  // The parser's own messages.
  await part('the parser\'s messages', async () => {
    for (const [query, argv] of [['?n=12&val=17x', ['--val=17x', '12']],
                                 ['?n=12&l=7,5', ['-l', '7,5', '12']],
                                 ['?n=2147483648', ['2147483648']],
                                 ['?n=12&count=17', ['-n', '17', '12']]]) {
      await open(query);
      const shown = await page.$eval('#messages', (m) => m.textContent);
      const expected = tool(argv);
      check(expected.status === 2 && shown === pageerr(expected.err),
            `${query} says what the command line says`, `${shown} / ${expected.err}`);
    }
  });

  // Requests kept apart: a second submit soon after a first shows the
  // second's table alone, and soon.
  // A long search is running, so the first submit starts a new worker,
  // and both submits wait for it.
  await part('two quick submits', async () => {
    await open('?n=12');
    await page.evaluate(() => {
      document.getElementById('option-edos').value = '1..1000000000000';
      document.getElementById('option-records').value = 'consistency';
      document.getElementById('show').click();
      document.getElementById('option-edos').value = '';
      document.getElementById('option-records').value = '';
    });
    await new Promise((r) => setTimeout(r, 300));
    const second = performance.now();
    await clickstwice({ n: '2000000', button: 'show' }, 20,
                      { n: '31', format: 'csv', button: 'show' });
    await settled(['done']);
    const secondms = performance.now() - second;
    check((await page.evaluate(() => window.edoratiostext)) ===
          tool(['-f', 'csv', '31']).out.toString() &&
          await rowcount() === 31,
          `two quick submits show the second's table alone (${secondms.toFixed(0)} ms)`);
    check(secondms < 5000, 'the second of two quick submits is not kept waiting');
    check(await progresshidden(), 'no progress bar over the finished table');
  });

  // A table that ends in a message takes the progress bar down too.
  await part('the progress bar after a message', async () => {
    await page.$eval('#n', (n) => { n.value = '2147483648'; });
    await page.click('#show');
    await settled(['error']);
    check(await progresshidden(), 'no progress bar over a message');
  });

  // Two quick downloads save the second's file, named for its settings.
  // The second comes while the first still runs: one download of these
  // 119 MB takes some 240 ms here, so at 200 ms the first could be done.
  await part('two quick downloads', async () => {
    emptydownloads();
    await open('?n=10000000&f=csv');
    await page.evaluate(() => { document.body.dataset.download = ''; });
    await clickstwice({ button: 'download' }, 50, { button: 'download' });
    const twice = await downloaded();
    const name = await page.evaluate(() => window.edoratiosdownloadname);
    check(sha256(twice) === sha256(tool(["-f", "csv", "10000000"]).out) &&
          name === 'edoratios-10000000.csv',
          `two quick downloads save one table as ${name}`);
    await new Promise((r) => setTimeout(r, 500));
    check(readdirSync(downloads).length === 0, 'and no other file');
    check(await progresshidden(), 'no progress bar after the downloads');
  });

  // Download writes the table shown. With the form changed since, it asks:
  // the new table first, which here the tool rejects, so that nothing is
  // saved; or the table shown, byte for byte.
  await part('download of the table shown', async () => {
    emptydownloads();
    await open('?n=12&c');
    await page.$eval('#n', (n) => { n.value = 'abc'; });
    await page.evaluate(() => { document.body.dataset.download = ''; });
    await page.click('#download');
    check(!(await page.$eval('#changed', (box) => box.hidden)),
          'Download after the form changed says so');
    await page.click('#showfirst');
    await settled(['error']);
    const refused = tool(['-c', 'abc']);
    check((await page.$eval('#messages', (m) => m.textContent)) ===
          pageerr(refused.err) && readdirSync(downloads).length === 0,
          'showing N = abc first shows the message and saves nothing');
    check(await page.$eval('#n', (n) => n.getAttribute('aria-invalid')) === 'true',
          'and marks N');
    check(await progresshidden(), 'no progress bar after a refused table');
    await open('?n=31&f=csv');
    await page.$eval('#n', (n) => { n.value = '41'; });
    await page.click('#option-cents');
    await page.click('#download');
    await page.click('#downloadshown');
    check(sha256(await downloaded()) === sha256(tool(['-f', 'csv', '31']).out),
          'Download the table shown writes 31, not the form\'s 41 with -c');
  });

  // The address round trip: a setting goes into the address, and back and
  // forward bring the tables back.
  await part('the address round trip', async () => {
    await open('?n=12');
    await page.$eval('#n', (n) => { n.value = '31'; });
    await page.click('#option-cents');
    await page.click('#show');
    await settled(['done']);
    check(page.url().endsWith('?n=31&c'), `the address says the settings: ${page.url()}`);
    await page.goBack();
    await settled(['done']);
    check(await page.$eval('#n', (n) => n.value) === '12' &&
          !(await page.$eval('#option-cents', (c) => c.checked)), 'back shows 12 again');
    await page.goForward();
    await settled(['done']);
    check(await page.$eval('#n', (n) => n.value) === '31', 'forward shows 31 again');
  });

  // A download of a million steps as CSV, by hash, and its time against
  // the tool's, the median of three runs of each, taken by turns.
  await part('a million steps as CSV', async () => {
    await open('?n=1000000&f=csv');
    const nativetimes = [];
    const pagetimes = [];
    let native = null;
    let million = null;
    // The tool writes its file to disk, as the browser does the download.
    const completetimes = [];
    const nativefile = join(downloads, '..', `edoratios-native-${process.pid}.csv`);
    for (let run = 0; run < 3; ++run) {
      const nativestart = performance.now();
      execFileSync('sh', ['-c', `"$0" -f csv 1000000 >"$1"`, toolpath, nativefile]);
      nativetimes.push(performance.now() - nativestart);
      await page.evaluate(() => { document.body.dataset.download = ''; });
      const clicked = Date.now();
      await page.click('#download');
      const complete = {};
      million = await downloaded(complete);
      completetimes.push(complete.ms - clicked);
      pagetimes.push(await page.evaluate(() => window.edoratiosdownloadms));
    }
    native = { out: readFileSync(nativefile) };
    rmSync(nativefile);
    const median = (list) => [...list].sort((a, b) => a - b)[1];
    const nativems = median(nativetimes);
    const pagems = median(pagetimes);
    const completems = median(completetimes);
    check(sha256(million) === sha256(native.out),
          `Download of N = 1000000 as csv is the command line's (${million.length} bytes)`);
    check(pagems < 3 * nativems,
          `ready to download in ${pagems.toFixed(0)} ms, the tool ${nativems.toFixed(0)} ms: ` +
          `${(pagems / nativems).toFixed(2)}x (medians of 3)`);
    check(completems < 6 * nativems,
          `complete on disk in ${completems.toFixed(0)} ms: ` +
          `${(completems / nativems).toFixed(2)}x the tool's (medians of 3)`);
  });

  // Ten million steps: the whole table, streamed into the file.
  await part('ten million steps', async () => {
    await open('?n=10000000&f=csv');
    await page.evaluate(() => { document.body.dataset.download = ''; });
    await page.click('#download');
    const tenmillion = await downloaded();
    check(sha256(tenmillion) === sha256(tool(['-f', 'csv', '10000000']).out),
          `Download of N = 10000000 as csv is the command line's ` +
          `(${tenmillion.length} bytes)`);
  });

  // A step table of 100,000 steps or more is written by two workers, each
  // a part of its steps: the file is the command line's in every format,
  // with cents and lists, with the unison, with --steps, with --skip-empty
  // (which is not split) and at an odd number of steps.
  await part('a download in parts', async () => {
    const cases = [];
    for (const format of ['code', 'wikitable', 'markdown', 'json', 'text', 'csv', 'tsv'])
      cases.push([`?n=100001&f=${format}`, ['-f', format, '100001']]);
    cases.push(['?n=100000&f=json&c&r&count=3', ['-f', 'json', '-c', '-r', '-n', '3', '100000']]);
    cases.push(['?n=100000&f=text&c&u', ['-f', 'text', '-c', '-u', '100000']]);
    cases.push(['?n=200000&f=json&steps=150000..150003', ['-f', 'json', '--steps=150000..150003', '200000']]);
    cases.push(['?n=100000&f=json&skip-empty', ['-f', 'json', '--skip-empty', '100000']]);
    for (const [query, argv] of cases) {
      emptydownloads();
      await open(query);
      await page.evaluate(() => { document.body.dataset.download = ''; });
      await page.click('#download');
      const file = await downloaded();
      const expected = tool(argv).out;
      check(sha256(file) === sha256(expected),
            `the download of ${query} in parts is the command line's (${file.length} bytes)`);
    }
  });

  // A download goes on while another table is shown, and the table shown
  // is the new one.
  // It must take long enough to show its progress, after 150 ms: ten
  // million steps are written in less.
  await part('show during a download', async () => {
    emptydownloads();
    await open('?n=20000000&f=csv');
    await page.evaluate(() => { document.body.dataset.download = ''; });
    await page.click('#download');
    await page.waitForFunction(() => !document.getElementById('fileprogressbox').hidden,
                               { timeout: 10000 });
    await page.$eval('#n', (n) => { n.value = '31'; });
    await page.click('#show');
    await settled(['done']);
    check((await page.evaluate(() => window.edoratiostext)) ===
          tool(['-f', 'csv', '31']).out.toString(),
          'Show during a download shows the new table');
    const file = await downloaded();
    check(sha256(file) === sha256(tool(['-f', 'csv', '20000000']).out),
          `and the download goes on to its end (${file.length} bytes)`);
  });

  // Cancel stops the download of the largest N at once, and the page goes
  // on working.
  await part('cancel', async () => {
    await open('?n=2147483647');
    check(await rowcount() === 10000, 'N = 2147483647 shows its first 10,000 rows');
    await page.click('#download');
    await sayyes();
    await page.waitForFunction(() => !document.getElementById('fileprogressbox').hidden,
                               { timeout: 10000 });
    await new Promise((r) => setTimeout(r, 500));
    await page.click('#cancelfile');
    await page.waitForFunction(() => document.body.dataset.download === 'cancelled',
                               { timeout: 10000 });
    check(await progresshidden(), 'no progress bar after a cancelled download');
    check(/^The file will take about \d+\.\d GB\. Write it\?$/.test(asked.at(-1) ?? ''),
          `a download past 1 GB asks first: ${asked.at(-1)}`);
    const cancelms = await page.evaluate(() => window.edoratioscancelms);
    check(cancelms < 100, `Cancel stops the download of N = 2147483647 at once ` +
          `(${cancelms.toFixed(1)} ms from the click)`);
    await page.$eval('#n', (n) => { n.value = '12'; });
    await page.click('#show');
    await settled(['done']);
    check((await page.evaluate(() => window.edoratiostext)) === tool(['12']).out.toString(),
          'after Cancel the page still works');
  });

  // The kind of table is chosen first, and each shows only its options: a
  // box ticked for another table is neither shown nor sent.
  await part('the kinds of table', async () => {
    await open('?n=12&c');
    const hidden = (name) => page.$eval(`#option-${name}-field`, (f) => f.hidden);
    check(!(await hidden('cents')) && await hidden('subgroups') &&
          await hidden('tempers') && await hidden('harmonics'),
          'the step table shows its own options alone');
    await page.click('input[name="kind"][value="1"]');
    check(await hidden('cents') && !(await hidden('odd-limit')) &&
          !(await hidden('val')), 'the harmonics tab hides -c and shows --odd-limit');
    await page.click('#show');
    await page.waitForFunction(() => document.getElementById('commandline')
        .textContent.includes('--harmonics'), { timeout: 20000 });
    await settled(['done']);
    const line = await page.$eval('#commandline', (c) => c.textContent);
    check(line === 'edoratios --harmonics 12', `-c of the step table is not sent: ${line}`);
    check((await page.evaluate(() => window.edoratiostext)) ===
          tool(['--harmonics', '12']).out.toString(), 'and the harmonics of 12 are shown');
    await page.click('input[name="kind"][value="2"]');
    check(await page.$eval('#n', (n) => n.closest('.field').hidden) &&
          !(await hidden('edos')) && !(await hidden('tempers')) && await hidden('val'),
          'the search over N has its range and filters, and no N');
    await page.click('input[name="kind"][value="4"]');
    check(!(await hidden('subgroups')) && await hidden('odd-limit'),
          'what N tempers has its subgroups');
  });

  // The ratio table's columns have the command line's names; a download is
  // named for its table and N; Copy says it copied the whole table only
  // when it did.
  await part('names and honest counts', async () => {
    await open('?n=31&ratio=5/4');
    const heads = await page.$$eval('#tablebox thead th', (ths) => ths.map((t) => t.textContent));
    check(heads.includes("Val's step"), `the ratio table says Val's step: ${heads.join(', ')}`);
    await open('?n=31&harmonics&f=csv');
    await page.evaluate(() => { document.body.dataset.download = ''; });
    await page.click('#download');
    const harmonics = await downloaded();
    check(sha256(harmonics) === sha256(tool(['-f', 'csv', '--harmonics', '31']).out) &&
          (await page.evaluate(() => window.edoratiosdownloadname)) === 'edoratios-31-harmonics.csv',
          'the harmonics of 31 download as edoratios-31-harmonics.csv');
    await open('?edos=1..300&f=csv');
    await page.evaluate(() => { document.body.dataset.download = ''; });
    await page.click('#download');
    await downloaded();
    check((await page.evaluate(() => window.edoratiosdownloadname)) === 'edoratios-1-300-edos.csv',
          'the search from 1 to 300 downloads as edoratios-1-300-edos.csv');
    for (const [query, name] of [
      ['?n=31&ratio=5/4&f=csv', 'edoratios-31-ratios.csv'],
      ['?n=12&temperament&f=csv', 'edoratios-12-temperament.csv'],
      ['?n=12&mos&f=csv', 'edoratios-12-scales.csv'],
      ['?n=12&join=19&f=csv', 'edoratios-12-join.csv'],
      ['?edos=1..100&joins=5&subgroups=2.3.5&f=csv', 'edoratios-1-100-joins.csv']]) {
      await open(query);
      await page.evaluate(() => { document.body.dataset.download = ''; });
      await page.click('#download');
      await downloaded();
      const file = await page.evaluate(() => window.edoratiosdownloadname);
      check(file === name, `${query} downloads as ${name}`, file);
    }
    await open('?n=100000&f=csv');
    await page.$eval('#status', (p) => { p.textContent = ''; });
    await page.click('#copy');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    const said = await page.$eval('#status', (p) => p.textContent);
    const whole = tool(['-f', 'csv', '100000']).out.length;
    check(whole > 1 << 20 && said.startsWith('Copied the first'),
          `Copy of ${whole} bytes says how much it copied: ${said}`);
  });

  // The table comes first: at 1366x768, once the explanation has been seen
  // and folds, the table of 12 begins on the first screen; on a phone,
  // 390x844, on the second. Each table's rarer options wait folded.
  await part('the table first', async () => {
    // The first row of the step table on the first screen, at 1366x768 and
    // on a phone, 390x844, on a first visit and a later one; and no tab
    // wider than the screen.
    const firstrow = () => page.$eval('#tablebox tbody tr',
        (row) => Math.round(row.getBoundingClientRect().bottom + window.scrollY));
    for (const [width, height] of [[1366, 768], [390, 844]]) {
      await page.setViewport({ width, height });
      for (const visit of ['first', 'later']) {
        if (visit === 'first') await page.evaluate(() => localStorage.clear());
        await open('', false);
        const bottom = await firstrow();
        check(bottom <= height,
              `the first row of 12 is on the first screen at ${width}x${height}, ` +
              `${visit} visit (it ends at ${bottom} px)`);
        console.log(`figure: the first row ends at ${bottom} px at ` +
                    `${width}x${height}, ${visit} visit`);
      }
      const kinds = await page.$$eval('input[name="kind"]', (radios) => radios.length);
      let widest = 0;
      for (let k = 0; k < kinds; ++k) {
        await page.click(`input[name="kind"][value="${k}"]`);
        const wide = await page.evaluate(() => document.documentElement.scrollWidth);
        check(wide <= width, `tab ${k} is no wider than ${width} px (${wide})`);
        widest = Math.max(widest, wide);
      }
      console.log(`figure: the widest tab is ${widest} px wide at ${width}x${height}`);
    }
    await page.setViewport({ width: 1366, height: 768 });
    await open('?n=12&count=3', false);
    check(!(await page.$eval('#more', (d) => d.open)) &&
          await page.$eval('#option-count', (c) => c.closest('#moreoptions') !== null) &&
          (await page.$eval('#more summary', (s) => s.textContent)) === 'Options: -n',
          '-n waits under Options, whose name says it is set');
    await page.setViewport({ width: 390, height: 844 });
    // The step column stays in view as a wide table scrolls sideways, and
    // every step and ratio is a target of 24 px at least.
    await open('?n=12&c&r&l=3,5,7,11,13,17,19,23');
    await page.$eval('#tablebox', (box) => { box.scrollLeft = 400; });
    const stuck = await page.$eval('#tablebox', (box) => {
      const cell = box.querySelector('tbody td');
      return Math.round(cell.getBoundingClientRect().left - box.getBoundingClientRect().left);
    });
    check(stuck <= 2, `the step column stays in view (${stuck} px from the edge)`);
    const smallest = await page.$$eval('#tablebox button', (buttons) =>
        Math.min(...buttons.map((b) => Math.min(b.getBoundingClientRect().width,
                                                 b.getBoundingClientRect().height))));
    check(smallest >= 24, `every step and ratio is a 24 px target (${smallest})`);
    // The command line wraps between its arguments, never within one, and
    // its text is still the one line.
    for (const [query, argv] of [
        ['?n=13&equave=3', ['--equave=3', '13']],
        ['?n=13&equave=3&c&r', ['-c', '-r', '--equave=3', '13']]]) {
      await open(query);
      const lines = await page.$eval('#commandline', (code) => {
        const text = code.textContent;
        const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
        const at = [];
        for (let node; (node = walker.nextNode());)
          for (let i = 0; i < node.data.length; ++i) at.push([node, i]);
        let start = 0;
        return text.split(' ').map((arg) => {
          const range = document.createRange();
          range.setStart(...at[start]);
          range.setEnd(at[start + arg.length - 1][0], at[start + arg.length - 1][1] + 1);
          start += arg.length + 1;
          return [arg, new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size];
        });
      });
      const command = await page.$eval('#commandline', (code) => code.textContent);
      check(lines.every(([, tops]) => tops === 1) &&
            command === ['edoratios', ...argv].join(' '),
            `on a phone ${command} wraps only between its arguments`, JSON.stringify(lines));
    }
    // A chart's labels keep 11 CSS px on a phone, and within the screen.
    const labels = async () => page.$$eval('#chartbox text', (texts) => texts.map((t) => {
      const box = t.getBoundingClientRect();
      const svg = t.ownerSVGElement;
      const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
      return { px: parseFloat(getComputedStyle(t).fontSize) * scale,
               right: box.right, left: box.left, top: Math.round(box.top) };
    }));
    for (const query of ['?n=31&harmonics&odd-limit=99', '?edos=1..100']) {
      await open(query);
      const found = await labels();
      const smallest = Math.min(...found.map((l) => l.px));
      const overlaps = found.filter((l, i) => i > 0 && l.top === found[i - 1].top &&
                                    l.left < found[i - 1].right).length;
      check(found.length > 2 && smallest >= 11 && found.every((l) => l.right <= 390),
            `on a phone the chart of ${query} labels at ${smallest.toFixed(1)} px, within the screen`);
      if (query.includes('harmonics'))
        check(overlaps === 0, `and its labels of harmonics do not overlap (${found.length} labels)`);
    }
    await page.setViewport({ width: 1200, height: 900 });
    await open('?n=31&harmonics&odd-limit=99');
    check(await page.$eval('#chartbox svg', (svg) => svg.getBoundingClientRect().width) > 600,
          'on a laptop the chart is drawn wide again');
  });

  // The table is one stop for Tab, whose arrows move among the cells; a long
  // table lets Tab go on to Copy and Download.
  await part('the keyboard in the table', async () => {
    for (const n of ['12', '1000']) {
      await open(`?n=${n}`);
      const stops = await page.$$eval('#tablebox tbody button', (bs) =>
          bs.filter((b) => b.tabIndex === 0).length);
      check(stops === 1, `the table of ${n} is one Tab stop (${stops})`);
      await page.focus('#tablebox tbody button[tabindex="0"]');
      const where = () => page.evaluate(() => {
        const b = document.activeElement;
        const td = b.closest('td');
        return td ? `${td.parentElement.getAttribute('aria-rowindex')}:` +
            `${[...td.parentElement.children].indexOf(td)}:${b.textContent}` : b.id;
      });
      await page.keyboard.press('ArrowRight');
      const right = await where();
      await page.keyboard.press('ArrowDown');
      const down = await where();
      const [rrow, rcolumn] = right.split(':');
      const [drow] = down.split(':');
      check(n === '12' ? right === '2:1:16/15' && down === '3:1:9/8'
                       : rrow === '2' && Number(rcolumn) >= 1 && drow === '3',
            `the arrows move right and down in the table of ${n} (${right}, ${down})`);
      await page.keyboard.press('Tab');
      check(await page.evaluate(() => !document.getElementById('tablebox')
          .contains(document.activeElement)), `Tab leaves the table of ${n}`);
    }
    // Each ratio of a cell of several is reached, as each comma of a basis.
    await open('?n=31&temperament');
    await page.evaluate(() => [...document.querySelectorAll('#tablebox tbody button')]
        .find((b) => b.textContent === '81/80').focus());
    await page.keyboard.press('ArrowRight');
    check(await page.evaluate(() => document.activeElement.textContent) === '393216/390625',
          'right goes to the second comma of 2.3.5 in 31');
  });

  // Every table plays: the ratio table's steps as steps, a harmonic within
  // the octave against N's step for it, and a row of the search over N opens
  // that N's steps.
  await part('every table plays', async () => {
    const heard = () => page.evaluate(() => [...window.edoratiossound.nodes]
        .map((o) => Math.round(o.frequency.value * 100) / 100));
    await open('?n=31&ratio=81/80');
    await page.select('#playmode', 'step');
    await page.click('#tablebox .ratio');
    const unison = await heard();
    check(unison.length === 2 && unison[0] === 261.63 && unison[1] === 261.63,
          `81/80 as its step in 31 plays step 0, the unison (${unison})`);
    await page.keyboard.press('Escape');
    await page.select('#playmode', 'ratio');
    await open('?n=12&harmonics');
    await page.click('#tablebox button.ratio[data-ratio="3/2"]');
    const fifth = await heard();
    // N's step for the harmonic, and then the harmonic, over the base.
    check(fifth.length === 4 && fifth[0] === 261.63 && fifth[1] === 392 &&
          fifth[2] === 261.63 && fifth[3] === 392.44,
          `the harmonic 3 plays 12's step 7 and then 3/2 over the base (${fifth})`);
    await page.keyboard.press('Escape');
    await page.click('#tablebox button.step[data-step="7"]');
    const seven = await heard();
    check(seven[1] === 392, `its step, 7 of 12, plays 2^(7/12) (${seven})`);
    await page.keyboard.press('Escape');
    await open('?edos=1..20');
    check(await page.$$eval('#tablebox a[href="?n=12"]', (links) => links.length) === 1,
          'a row of the search over N links the table of its N');
  });

  // A long run brings its progress bar and Cancel into view.
  await part('the progress of a long run', async () => {
    // On a phone, where the form alone is longer than the screen.
    await page.setViewport({ width: 390, height: 844 });
    await open('?n=12');
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.click('input[name="kind"][value="2"]');
    await page.$eval('#option-edos', (e) => { e.value = '1..100000000000'; });
    await page.$eval('#option-records', (r) => { r.value = 'consistency'; });
    // Clicked where the page is scrolled, which page.click would move.
    await page.$eval('#show', (b) => b.click());
    await page.waitForFunction(() => !document.getElementById('progressbox').hidden,
                               { timeout: 20000 });
    await new Promise((r) => setTimeout(r, 100));
    const inview = await page.$eval('#progressbox', (box) => {
      const r = box.getBoundingClientRect();
      return !box.hidden && r.height > 0 && r.top >= 0 && r.bottom <= window.innerHeight + 1;
    });
    check(inview, 'the progress bar and Cancel of a long run are in view');
    await page.$eval('#cancel', (b) => b.click());
    await settled(['cancelled', 'done', 'error']);
    await page.setViewport({ width: 1200, height: 900 });
  });

  // Cancelling a search over N keeps the rows found so far and says how far
  // it came; the command line shown is the search's, and no older table.
  await part('a cancelled search keeps its rows', async () => {
    await open('?n=12');
    await page.click('input[name="kind"][value="2"]');
    await page.$eval('#option-edos', (e) => { e.value = '1..100000000000'; });
    await page.$eval('#option-records', (r) => { r.value = 'consistency'; });
    await page.$eval('#show', (b) => b.click());
    await page.waitForFunction(() => Number(document.getElementById('progress').value) > 0.00002,
                               { timeout: 30000 });
    await page.$eval('#cancel', (b) => b.click());
    await settled(['cancelled']);
    const note = await page.$eval('#tablenote', (p) => p.textContent);
    const rows = await page.$$eval('#tablebox tbody tr:not(.spacer)', (trs) => trs.length);
    const first = await page.$eval('#tablebox tbody td', (td) => td.textContent);
    check(/^Cancelled at N = [0-9,]+: the [0-9,]+ rows found so far\.$/.test(note) &&
          rows >= 15 && first === '1',
          `a cancelled search keeps its ${rows} rows and says so: ${note}`);
    check((await page.$eval('#commandline', (c) => c.textContent)).includes('--edos=1..100000000000'),
          'and its command line is the search\'s');
  });

  await part('a table with no rows', async () => {
    await open('?n=0');
    check((await page.$eval('#tablenote', (p) => p.textContent)).includes('no rows') &&
          await page.$$eval('#tablebox thead th', (ths) => ths.length) === 5,
          'N = 0 shows the head and says the table has no rows');
  });

  // A val in the form gives N, whatever the N field says.
  await part('a val in the form', async () => {
    await open('?n=12');
    await page.$eval('#n', (n) => { n.value = ''; });
    await page.$eval('#option-val', (v) => { v.value = '17c'; });
    await page.click('#show');
    await settled(['done', 'error']);
    check((await page.evaluate(() => window.edoratiostext)) ===
          tool(['--val=17c']).out.toString() &&
          await page.$eval('#n', (n) => n.value === '' && n.placeholder === "17, the val's"),
          'a val typed in the form shows its own N\'s table');
    // N typed beside a val for another N is the command line's fault too,
    // said beside the val's field, which takes the focus.
    await open('?n=31');
    await page.$eval('#option-val', (v) => { v.value = '17c'; });
    await page.click('#show');
    await settled(['error']);
    const said = await page.$eval('#messages', (m) => m.textContent);
    check(said === pageerr(tool(['--val=17c', '31']).err) &&
          said === "edoratios: N is 31, but the val '17c' is for 17" &&
          await page.$eval('#option-val', (f) => f.getAttribute('aria-invalid') === 'true' &&
              f.getAttribute('aria-describedby').split(' ').includes('messages') &&
              document.activeElement === f &&
              f.closest('.field').contains(document.getElementById('messages'))),
          `N 31 with the val 17c says so beside the val: ${said}`);
    // Shown again, the field names its message once.
    await page.evaluate(() => { document.body.dataset.state = ''; });
    await page.click('#show');
    await settled(['error']);
    const described = await page.$eval('#option-val',
        (f) => f.getAttribute('aria-describedby').split(' '));
    check(described.filter((id) => id === 'messages').length === 1 &&
          new Set(described).size === described.length,
          `the same fault shown again names its message once: ${described.join(' ')}`);
  });

  // What the page says for itself, and the manual beside it.
  await part('the explanations and the manual', async () => {
    await open('?n=12');
    const about = await page.$eval('#about', (a) => a.textContent);
    check(['step', 'ratio', 'prime limit', 'val', 'wart', 'stands for',
           'nearest', '?'].every((word) => about.includes(word)),
          'the page explains step, ratio, limit, val, wart, stands for, nearest and ?');
    const manual = await fetch(origin + 'manual.html');
    const manualtext = await manual.text();
    check(manual.status === 200 && manualtext.includes('HARMONICS AND CONSISTENCY') &&
          await page.$('a[href="manual.html"]') !== null,
          'the manual is there as HTML, and the page links to it');
    check((await page.$eval('label[for="option-cents"]', (l) => l.textContent))
              .startsWith('Sizes and errors in cents -c, --cents'),
          'an option has a plain label with its flag beside it');
    await page.select('#option-format', 'csv');
    check((await page.$eval('#formatpurpose', (p) => p.textContent)).includes('spreadsheet'),
          'the line under the format says what it is for');
    // Enter on the select shows the table in that format.
    await page.focus('#option-format');
    await page.keyboard.press('Enter');
    await settled(['done']);
    check((await page.evaluate(() => window.edoratiostext)) ===
          tool(['-f', 'csv', '12']).out.toString(), 'Enter on the select shows the table');
    // The same settings again make no second entry in the history.
    const entries = await page.evaluate(() => history.length);
    await page.click('#show');
    await settled(['done']);
    check(await page.evaluate(() => history.length) === entries,
          'Show with the same settings adds nothing to the history');
    check((await page.$$eval('#tablebox th', (ths) => ths.map((th) => th.textContent)))
              .join('|') === 'Step|Five limit|Seven limit|Eleven limit|Thirteen limit',
          'the headers are named as the text names them');
    // The sticky header is drawn on a background of its own, whose contrast
    // with its text can be worked out.
    const contrast = await page.$eval('#tablebox th', (th) => {
      const style = getComputedStyle(th);
      const rgb = (text) => text.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
      const luminance = ([r, g, b]) => [r, g, b].map((c) => {
        const v = c / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      }).reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
      const [a, b] = [luminance(rgb(style.color)),
                      luminance(rgb(style.backgroundColor))].sort((x, y) => y - x);
      return { ratio: (a + 0.05) / (b + 0.05), background: style.backgroundColor };
    });
    check(contrast.ratio >= 4.5 && !contrast.background.includes('rgba(0, 0, 0, 0)'),
          `the sticky header's contrast is ${contrast.ratio.toFixed(1)}:1 on ${contrast.background}`);
  });

  // Inputs the command line rejects show its message and mark the field;
  // those it accepts show their table.
  await part('marked fields', async () => {
    for (const [query, field, argv] of [
        ['?n=12&f=xml', 'option-format', ['-f', 'xml', '12']],
        ['?n=12&f=JSON', 'option-format', ['-f', 'JSON', '12']],
        ['?n=12&f=', 'option-format', ['-f', '', '12']],
        ['?n=12&count=0', 'option-count', ['-n', '0', '12']],
        ['?n=12&ratio=4/5', 'option-ratio', ['--ratio=4/5', '12']],
        ['?n=12&val=12,19', 'option-val', ['--val=12,19', '12']],
        ['?n=12&temperament&subgroups=2.3.9', 'option-subgroups',
         ['--temperament', '--subgroups=2.3.9', '12']],
        ['?edos=1..9&tempers=81/x', 'option-tempers', ['--edos=1..9', '--tempers=81/x']]]) {
      await open(query);
      const expected = tool(argv);
      check(expected.status === 2 &&
            (await page.$eval('#messages', (m) => m.textContent)) === pageerr(expected.err) &&
            await page.$eval(`#${field}`, (f) => f.getAttribute('aria-invalid')) === 'true',
            `${query} says the tool's words and marks ${field}`);
    }
    await open('?n=12&f=xml');
    check(await page.$eval('#option-format', (s) => s.value) === 'xml',
          'the select keeps the unknown format to show what was asked');
    await open('?n=');
    check((await page.$eval('#messages', (m) => m.textContent)) === 'edoratios: give N or a val' &&
          await page.$eval('#n', (n) => n.getAttribute('aria-invalid')) === 'true',
          'an empty N says give N or a val');
    await open('?n=12');
    await page.$eval('#option-count', (c) => { c.value = '01'; });
    await page.click('#show');
    await settled(['done', 'error']);
    check((await page.evaluate(() => window.edoratiostext)) ===
          tool(['-n', '01', '12']).out.toString(), '01 typed as the count shows its table');
  });

  // Sound: a click on a ratio starts oscillators in the page's own audio
  // context, and Escape stops them.
  await part('sound', async () => {
    await open('?n=12');
    await page.click('#tablebox .ratio');
    const sound = await page.evaluate(() => ({
      started: window.edoratiossound?.started ?? 0,
      playing: window.edoratiossound?.nodes.size ?? 0,
      state: window.edoratiossound?.context.state }));
    check(sound.started === 2 && sound.playing === 2,
          `a click on a ratio plays two tones (${JSON.stringify(sound)})`);
    await page.keyboard.press('Escape');
    check(await page.evaluate(() => window.edoratiossound.nodes.size) === 0,
          'Escape stops the sound');
    await page.select('#playmode', 'both');
    await page.click('#tablebox td.step');
    await page.click('#tablebox .ratio');
    check(await page.evaluate(() => window.edoratiossound.started) === 8,
          'a step plays two tones, and a ratio with its step four');
    // From the keyboard: a ratio is a button, and Enter on it plays it.
    await page.focus('#tablebox .ratio');
    await page.keyboard.press('Enter');
    check(await page.evaluate(() => window.edoratiossound.started) === 12,
          'Enter on a ratio plays it');
    // A base pitch the ear does not hear plays nothing and says so beside
    // its field; the volume acts on a tone already sounding.
    await page.select('#playmode', 'ratio');
    for (const pitch of ['abc', '0', '-5', '25000', '']) {
      await page.$eval('#basepitch', (f, v) => { f.value = v; }, pitch);
      await page.click('#tablebox .ratio');
      check(await page.evaluate(() => window.edoratiossound.started) === 12 &&
            await page.$eval('#basepitch', (f) => f.getAttribute('aria-invalid')) === 'true' &&
            (await page.$eval('#basepitchmessage', (m) => m.textContent)).includes('not a base pitch'),
            `the base pitch '${pitch}' plays nothing and is marked`);
    }
    await page.$eval('#basepitch', (f) => { f.value = '440'; });
    await page.click('#tablebox .ratio');
    check(await page.evaluate(() => window.edoratiossound.started) === 14 &&
          await page.$eval('#basepitchmessage', (m) => m.textContent) === '',
          'a base pitch of 440 plays');
    await page.$eval('#volume', (v) => { v.value = '0.8'; v.dispatchEvent(new Event('input')); });
    check(await page.evaluate(() => window.edoratiossound.master.gain.value) > 0.79,
          'the volume acts on the tone sounding');
    await page.keyboard.press('Escape');
  });

  // The scale, a tone at a time; a chord of the cells chosen, by click or
  // by Shift+Enter; the drone, which follows the base pitch; Escape stops
  // all of them.
  await part('the scale, the chord and the drone', async () => {
    const tones = () => page.evaluate(() => window.edoratiossound.tones
        .slice(window.edoratiosmark).map((t) => ({
          hz: Math.round(t.frequency * 100) / 100, at: Math.round(t.at * 10) / 10 })));
    const mark = () => page.evaluate(() => {
      window.edoratiosmark = window.edoratiossound?.tones.length ?? 0; });
    await open('?n=12');
    await page.$eval('#basepitch', (f) => { f.value = '261.63'; });
    await mark();
    await page.click('#playscale');
    const scale = await tones();
    const twelve = Array.from({ length: 13 }, (_, i) =>
        Math.round(261.63 * 2 ** (i / 12) * 100) / 100);
    check(scale.length === 13 && scale.every((t, i) => t.hz === twelve[i]) &&
          scale.every((t, i) => i === 0 || t.at > scale[i - 1].at),
          `the scale of 12 plays the unison to the octave in turn (${scale.map((t) => t.hz)})`);
    await page.keyboard.press('Escape');
    check(await page.evaluate(() => window.edoratiossound.nodes.size) === 0,
          'Escape stops the scale');
    await open('?n=31&steps=29..31');
    await mark();
    await page.click('#playscale');
    const some = await tones();
    check(some.length === 3 && some[0].hz === Math.round(261.6256 * 2 ** (29 / 31) * 100) / 100 &&
          some[2].hz === 523.25,
          `with --steps=29..31 of 31 the scale plays steps 29 to 31 (${some.map((t) => t.hz)})`);
    await page.keyboard.press('Escape');
    await open('?n=1000');
    await mark();
    // Scheduling the 200 tones, or stopping them for the next 200, is no
    // long task.
    await page.evaluate(() => {
      window.scaletasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.scaletasks.push(entry.duration);
      }).observe({ type: 'longtask' });
    });
    await page.click('#playscale');
    await page.click('#playscale');
    await mark();
    await page.click('#playscale');
    await new Promise((r) => setTimeout(r, 100));
    const scaletasks = await page.evaluate(() => window.scaletasks);
    check(scaletasks.length === 0, `Play the scale of 1000, three times, holds the page for no 50 ms (${scaletasks})`);
    check((await tones()).length === 200 &&
          (await page.$eval('#status', (p) => p.textContent)).includes('first 200 steps'),
          'the scale of 1000 plays its first 200 steps and says so');
    await page.keyboard.press('Escape');

    await open('?n=12');
    await page.click('#buildchord');
    await page.click('#tablebox button.ratio[data-ratio="5/4"]');
    await page.click('#tablebox button.ratio[data-ratio="3/2"]');
    const pressed = await page.$$eval('#tablebox [aria-pressed="true"]',
                                      (b) => b.map((x) => x.dataset.ratio));
    check(pressed.length === 2 && pressed.includes('5/4') && pressed.includes('3/2') &&
          await page.evaluate(() => window.edoratiossound?.nodes.size ?? 0) === 0,
          `a click while building the chord chooses the cell and plays nothing (${pressed})`);
    await page.click('#buildchord');
    await page.focus('#tablebox button.step[data-step="10"]');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Shift');
    await mark();
    await page.click('#playchord');
    const triad = await tones();
    // In 12's steps, and then just, with no root but its own notes: 5/4,
    // 3/2 and step 10, whose row's simplest ratio is 9/5.
    const ofstep = (k) => Math.round(261.6256 * 2 ** (k / 12) * 100) / 100;
    const tempered = [ofstep(4), ofstep(7), ofstep(10)];
    const just = [327.03, 392.44, 470.93];
    const first = triad.filter((t) => t.at === triad[0].at);
    const then = triad.filter((t) => t.at !== triad[0].at);
    check(triad.length === 6 && first.length === 3 &&
          then.every((t) => Math.abs(t.at - then[0].at) < 1e-9) &&
          then[0].at - first[0].at > 1.5 &&
          tempered.every((hz) => first.some((t) => t.hz === hz)) &&
          just.every((hz) => then.some((t) => t.hz === hz)),
          `the chord of 5/4, 3/2 and step 10 of 12 plays in 12's steps, then just (${triad.map((t) => `${t.hz}@${t.at.toFixed(2)}`)})`);
    await page.keyboard.down('Shift');
    await page.click('#tablebox button.ratio[data-ratio="3/2"]');
    await page.keyboard.up('Shift');
    check((await page.$eval('#playchord', (b) => b.textContent)) === 'Play the chord of 2',
          'Shift+click takes a cell out of the chord');
    await page.click('#clearchord');
    check(await page.$$eval('#tablebox [aria-pressed="true"]', (b) => b.length) === 0 &&
          await page.$eval('#playchord', (b) => b.disabled),
          'Clear empties the chord');
    // A chosen cell stays chosen as a long table is drawn again.
    await open('?n=2000');
    await page.keyboard.down('Shift');
    await page.click('#tablebox button.step[data-step="2"]');
    await page.keyboard.up('Shift');
    await page.$eval('#tablebox', (box) => { box.scrollTop = box.scrollHeight / 2; });
    await new Promise((r) => setTimeout(r, 200));
    await page.$eval('#tablebox', (box) => { box.scrollTop = 0; });
    await new Promise((r) => setTimeout(r, 200));
    check(await page.$eval('#tablebox button.step[data-step="2"]',
                           (b) => b.getAttribute('aria-pressed')) === 'true',
          'a chosen cell is still chosen after the table scrolls away and back');

    await page.click('#drone');
    const drone = () => page.evaluate(() => ({
      on: window.edoratiossound.drone !== null,
      hz: window.edoratiossound.drone?.frequency.value,
      pressed: document.getElementById('drone').getAttribute('aria-pressed') }));
    const on = await drone();
    check(on.on && Math.abs(on.hz - 261.63) < 0.01 && on.pressed === 'true',
          `the drone sounds the base pitch (${JSON.stringify(on)})`);
    await page.click('#tablebox button.step[data-step="7"]');
    await page.$eval('#basepitch', (f) => { f.value = '220'; f.dispatchEvent(new Event('input')); });
    const moved = await drone();
    check(moved.on && moved.hz === 220,
          `a tone played over it leaves it, and it follows the base pitch (${JSON.stringify(moved)})`);
    await page.keyboard.press('Escape');
    const off = await drone();
    check(!off.on && off.pressed === 'false' &&
          await page.evaluate(() => window.edoratiossound.nodes.size) === 0,
          'Escape stops the drone and every tone');
    await page.click('#drone');
    await page.click('#drone');
    check(!(await drone()).on, 'the drone pressed again stops');
    await page.$eval('#basepitch', (f) => { f.value = '261.63'; f.dispatchEvent(new Event('input')); });
  });

  // Every cell of the step table shown is the text format's own, so that a
  // sign of an error of zero, or any other figure, cannot differ.
  await part('the cells are the text formats own', async () => {
    for (const [query, args] of [['?n=12&c&l=3,5,7', ['-c', '-l', '3,5,7', '12']],
                                 ['?n=31&c&precision=5&l=5', ['-c', '--precision=5', '-l', '5', '31']]]) {
      await open(query);
      const cells = await page.$$eval('#tablebox tbody tr', (rows) =>
          rows.map((row) => [...row.children].map((td) => td.textContent.trim())));
      const text = tool(['-f', 'text', ...args]).out.toString().split('\n').slice(3)
          .filter((line) => line.trim() !== '')
          .map((line) => line.trim().split(/ {2,}/));
      check(JSON.stringify(cells) === JSON.stringify(text),
            `every cell of ${query} is the text format's`,
            `${JSON.stringify(cells.at(-1))} / ${JSON.stringify(text.at(-1))}`);
    }
  });

  // The rank-2 tables and the tuning files: each tab's table, a scale that
  // plays at N's steps, a temperament's in its TE tuning, a row of the best
  // that opens its join, and the three files of what is shown.
  await part('the scales, the joins and the tuning files', async () => {
    const heard = () => page.evaluate(() => window.edoratiossound.tones
        .slice(window.edoratiosmark).map((t) => ({ hz: Math.round(t.frequency * 100) / 100,
                                                   at: t.at })));
    const mark = () => page.evaluate(() => {
      window.edoratiosmark = window.edoratiossound?.tones.length ?? 0; });
    await open('?n=12&mos');
    const rows = await page.$$eval('#tablebox tbody tr', (r) => r.length);
    check(rows === 6, `the scales of 12 have a row for each generator of each period (${rows})`);
    await page.select('#scaledirection', 'both');
    await mark();
    await page.click('#tablebox button.scale[data-mos="5"][data-notes="7"]');
    const diatonic = (await heard()).map((t) => t.hz);
    const steps = [0, 1, 3, 5, 6, 8, 10, 12];
    const up = steps.map((k) => Math.round(261.6256 * 2 ** (k / 12) * 100) / 100);
    const want = [...up, ...up.slice(0, -1).reverse()];
    check(JSON.stringify(diatonic) === JSON.stringify(want),
          `5L 2s of 12 by 5 plays up and down at 12's steps (${diatonic})`);
    await page.keyboard.press('Escape');
    await open('?n=12&join=19&subgroups=2.3.5');
    await page.select('#scaledirection', 'both');
    const joined = await page.$$eval('#tablebox tbody td', (tds) => tds.map((td) => td.textContent));
    check(joined.includes('[⟨1 0 -4], ⟨0 1 4]]') && joined.includes('1201.397') &&
          joined.includes('504.348'),
          'the join of 12 and 19 shows its mapping and TE tuning', joined.join(' | '));
    await mark();
    await page.click('#tablebox button.scale[data-notes="5"]');
    const pentatonic = (await heard()).map((t) => t.hz);
    check(pentatonic.length === 11 && Math.abs(pentatonic[5] / 261.63 - 2 ** (1201.397 / 1200)) < 1e-4,
          `its 5 notes play up and down in its TE tuning, the period 1201.397 cents (${pentatonic})`);
    await page.keyboard.press('Escape');
    await open('?edos=1..30&joins=5&subgroups=2.3.5');
    const link = await page.$eval('#tablebox tbody a', (a) => a.getAttribute('href'));
    await page.click('#tablebox tbody a');
    await settled(['done']);
    const opened = await page.evaluate(() => location.search);
    check(link.includes('join=') && opened.includes('join=') &&
          (await page.$$eval('#tablebox tbody tr', (r) => r.length)) === 1,
          `a row of the best temperaments opens its join (${link})`);
    // The tuning files of what is shown, byte for byte the command line's;
    // the real-time changes a .syx named as such, which begins as they do.
    const filenames = { scl: '.scl', kbm: '.kbm', syx: '.syx', mts: '-realtime.syx', mid: '.mid' };
    await open('?n=31');
    for (const [name, ending] of Object.entries(filenames)) {
      emptydownloads();
      await page.click(`#download${name}`);
      const bytes = await downloaded();
      const file = await page.evaluate(() => window.edoratiosdownloadname);
      check(file === `edoratios-31${ending}` &&
            sha256(bytes) === sha256(tool(['-f', name, '31']).out) &&
            (name !== 'mts' || (bytes[0] === 0xf0 && bytes[1] === 0x7f)),
            `Download ${ending} of 31 writes the command line's -f ${name}, ${file}`);
    }
    // A scale of the Scales tab gives its files from its row, in one click,
    // and a link that names a scale opens its row.
    await open('?n=31&mos&generator=13&notes=12');
    const openedrow = await page.evaluate(() => {
      const row = document.querySelector('#tablebox tbody tr.opened');
      const box = document.getElementById('tablebox').getBoundingClientRect();
      const r = row?.getBoundingClientRect();
      return { state: document.body.dataset.state,
               line: document.getElementById('commandline').textContent,
               steps: row?.querySelector('button.step')?.textContent,
               scale: row?.querySelector('button.scale.opened')?.textContent,
               inview: r ? r.top >= box.top && r.bottom <= box.bottom : false };
    });
    check(openedrow.state === 'done' && openedrow.line === 'edoratios --mos 31' &&
          openedrow.steps === '13' && openedrow.scale?.startsWith('7L 5s') && openedrow.inview,
          `?n=31&mos&generator=13&notes=12 opens the row of 13 steps, its 7L 5s marked and in view (${JSON.stringify(openedrow)})`);
    const offered = await page.$$eval('#tablebox tbody tr.opened button.scale.opened ~ button.file',
        (files) => files.slice(0, 4).map((f) => f.textContent));
    check(JSON.stringify(offered) === '[".scl",".kbm",".syx",".mid"]',
          `the scale's row offers its .scl, .kbm, .syx and .mid (${offered})`);
    for (const [query, generator, notes, periods, name] of [
      ['?n=31&mos', '13', '12', null, 'scl'], ['?n=31&mos', '13', '7', null, 'kbm'],
      ['?n=12&mos', '1', '4', '2', 'syx'], ['?n=31&mos', '13', '12', null, 'mid']]) {
      await open(query);
      emptydownloads();
      await page.click(`#tablebox tbody tr:has(button.step[data-step="${generator}"]) ` +
                       `button.file[data-file="${name}"][data-notes="${notes}"]` +
                       `[data-periods="${periods ?? 1}"]`);
      const bytes = await downloaded();
      const argv = ['-f', name, '--mos', ...(periods ? [`--periods=${periods}`] : []),
                    `--generator=${generator}`, `--notes=${notes}`, query.slice(3, 5)];
      const file = await page.evaluate(() => window.edoratiosdownloadname);
      check(sha256(bytes) === sha256(tool(argv).out) &&
            file === `edoratios-${argv.at(-1)}-mos-${notes}-by-${generator}` +
                     `${periods ? `-${periods}-periods` : ''}.${name}`,
            `the .${name} beside the scale of ${notes} by ${generator} of ${argv.at(-1)} is edoratios ${argv.join(' ')} (${file})`);
    }
    // Download .scl of the table of scales itself names no scale, and says so.
    await page.evaluate(() => { document.body.dataset.download = ''; });
    await page.click('#downloadscl');
    await page.waitForFunction(() => document.body.dataset.download === 'error');
    check((await page.$eval('#status', (p) => p.textContent)).includes('needs --generator and --notes'),
          'Download .scl of the table of scales downloads nothing and says why');
    // A link to a tuning format that the page has no button for writes
    // its text with the scale's options and the base.
    await open('?n=12&mos&generator=5&notes=7&f=mts&base=69:440');
    check((await page.evaluate(() => window.edoratiostext)) ===
          tool(['-f', 'mts', '--mos', '--generator=5', '--notes=7', '--base=69:440', '12']).out.toString(),
          '?n=12&mos&generator=5&notes=7&f=mts&base=69:440 shows its dump');
    await open('?n=31');
    // The base note and pitch set under Sound are the --base of each file,
    // of the command lines beside them and of the address; a MIDI key
    // sounds its step from that note.
    await page.$eval('#basenote', (f) => { f.value = '69'; f.dispatchEvent(new Event('input')); });
    await page.$eval('#basepitch', (f) => { f.value = '440'; f.dispatchEvent(new Event('input')); });
    for (const name of Object.keys(filenames)) {
      emptydownloads();
      await page.click(`#download${name}`);
      const bytes = await downloaded();
      const argv = ['-f', name, '--base=69:440', '31'];
      const line = await page.$eval(`#tuning${name}`, (c) => c.textContent);
      check(sha256(bytes) === sha256(tool(argv).out) && line === `edoratios ${argv.join(' ')}` &&
            (await page.$eval('#status', (p) => p.textContent)).includes(line),
            `with the base at note 69, 440 Hz, Download .${name} is ${line}`);
    }
    check((await page.evaluate(() => location.search)) === '?n=31&base=69:440',
          'the base set goes into the address');
    await page.evaluate(() => window.edoratiosmidi({ data: [0x90, 69, 100] }));
    const a440 = await page.evaluate(() => [...window.edoratiossound.held.values()]
        .map((o) => o.frequency.value));
    await page.evaluate(() => window.edoratiosmidi({ data: [0x80, 69, 0] }));
    check(JSON.stringify(a440) === '[440]', `MIDI note 69 sounds the base then (${a440})`);
    await open('?n=12&base=62:300');
    emptydownloads();
    await page.click('#downloadkbm');
    check(sha256(await downloaded()) === sha256(tool(['-f', 'kbm', '--base=62:300', '12']).out),
          'a link\'s base=62:300 is the base of its .kbm');
    // A scale's files carry the base too, from its row and from the
    // buttons under the table, and so do the command lines beside them.
    const mosbase = ['--mos', '--generator=13', '--notes=12', '--base=69:440', '31'];
    await open('?n=31&mos&generator=13&notes=12&base=69:440');
    for (const name of ['mts', 'mid']) {
      emptydownloads();
      await page.click(`#download${name}`);
      const bytes = await downloaded();
      const line = await page.$eval(`#tuning${name}`, (c) => c.textContent);
      const file = await page.evaluate(() => window.edoratiosdownloadname);
      check(sha256(bytes) === sha256(tool(['-f', name, ...mosbase]).out) &&
            line === `edoratios -f ${name} ${mosbase.join(' ')}` &&
            file === `edoratios-31-mos-12-by-13${filenames[name]}`,
            `the link's scale of 12 by 13 at 69:440 downloads ${file}, ${line}`);
    }
    emptydownloads();
    await page.click('#tablebox tbody tr.opened button.file[data-file="mid"][data-notes="12"]');
    check(sha256(await downloaded()) === sha256(tool(['-f', 'mid', ...mosbase]).out),
          'and its row\'s .mid is edoratios -f mid ' + mosbase.join(' '));
    await page.$eval('#basenote', (f) => { f.value = '200'; f.dispatchEvent(new Event('input')); });
    await page.evaluate(() => { document.body.dataset.download = ''; });
    await page.click('#downloadsyx');
    await page.waitForFunction(() => document.body.dataset.download === 'error');
    check((await page.$eval('#status', (p) => p.textContent)).includes("'200' is not a MIDI note"),
          'a base note out of range downloads nothing and says why');
    await page.$eval('#basenote', (f) => { f.value = '60'; f.dispatchEvent(new Event('input')); });
    await page.$eval('#basepitch', (f) => { f.value = '261.6256'; f.dispatchEvent(new Event('input')); });
    // The just scale of each limit where every step has a ratio in it; where
    // one has none, the page says which, in the tool's words.
    await open('?n=31&l=3,5,7');
    const offer = await page.evaluate(() => ({
      shown: !document.getElementById('tuningof').hidden,
      choices: [...document.getElementById('tuningscale').options].map((o) => o.value),
      note: document.getElementById('justnote').textContent }));
    const without = pageerr(tool(['-f', 'scl', '-l', '3', '--just', '31']).err).replace(/^edoratios: /, '');
    check(offer.shown && JSON.stringify(offer.choices) === '["","5","7"]' &&
          offer.note.includes(without) && without.startsWith('step 1 of 31 has no ratio'),
          `31 offers the just scales of the 5- and 7-limit, and says why not the 3-limit's (${JSON.stringify(offer)})`);
    await open('?n=31&mos&l=5');
    check(!(await page.$eval('#tuningof', (p) => p.checkVisibility())),
          'the table of scales offers no just scale, whose files its rows give');
    await open('?n=31&l=3,5,7');
    await page.select('#tuningscale', '7');
    for (const name of ['scl', 'kbm']) {
      emptydownloads();
      await page.click(`#download${name}`);
      const bytes = await downloaded();
      const argv = ['-f', name, '-l', '7', '--just', '31'];
      const line = await page.$eval(`#tuning${name}`, (c) => c.textContent);
      const file = await page.evaluate(() => window.edoratiosdownloadname);
      check(sha256(bytes) === sha256(tool(argv).out) && line === `edoratios ${argv.join(' ')}` &&
            file === `edoratios-31-just-7-limit.${name}`,
            `the 7-limit just scale chosen, Download .${name} is ${line} (${file})`);
    }
  });

  // The Join tab with M left empty opens with N's best join: the M of the
  // row of the lowest logflat badness of the join table, against the command
  // line's tables of every M from 1 to 2N (to 400 above N = 200), and says
  // which M it chose and why.
  await part('the join of an M left empty', async () => {
    const bestof = (n) => {
      let best = null;
      for (let m = 1; m <= Math.min(2 * n, 400); ++m) {
        if (m === n) continue;
        const run = tool(['--join=' + m, '-f', 'json', String(n)]);
        if (run.status !== 0) continue;
        for (const line of run.out.toString().split('\n').slice(1)) {
          const row = line.startsWith('{') ? JSON.parse(line.replace(/,$/, '')) : null;
          if (row && typeof row.logflat === 'number' && (best === null || row.logflat < best.logflat))
            best = { m, logflat: row.logflat };
        }
      }
      return best.m;
    };
    for (const n of [12, 31, 250]) {
      const m = bestof(n);
      await open(`?n=${n}&join`);
      const got = await page.evaluate(() => ({
        state: document.body.dataset.state, m: document.getElementById('option-join').value,
        address: location.search, note: document.getElementById('tablenote').textContent,
        rows: document.querySelectorAll('#tablebox tbody tr').length }));
      check(got.state === 'done' && got.m === String(m) && got.address === `?n=${n}&join=${m}` &&
            got.note.startsWith(`M = ${m}, chosen by the page`) && got.rows > 0 &&
            (await page.evaluate(() => window.edoratiostext)) === tool([`--join=${m}`, String(n)]).out.toString(),
            `the Join tab of ${n} with M empty shows ${n} & ${m}, the lowest badness of M to ${Math.min(2 * n, 400)} ` +
            `(${JSON.stringify(got)})`);
    }
    // An N that no join takes gets the tool's message about N.
    await open('?n=abc&join');
    check((await page.$eval('#messages', (m) => m.textContent)) ===
          pageerr(tool(['--join=1', 'abc']).err) &&
          await page.$eval('#n', (n) => n.getAttribute('aria-invalid')) === 'true',
          'the Join tab of N = abc with M empty says what is wrong with N');
    // The tab chosen from another table, M left empty, and Show.
    await open('?n=12&c');
    await page.click(`input[name="kind"][value="6"]`);
    await page.click('#show');
    await page.waitForFunction(() => document.getElementById('option-join').value !== '', { timeout: 20000 });
    await settled(['done']);
    check((await page.$eval('#messages', (m) => m.textContent)) === '' &&
          (await page.$eval('#commandline', (c) => c.textContent)) === 'edoratios --join=17 12',
          'the Join tab chosen with M empty shows 12 & 17 at once, no message');
  });

  // The page as an instrument: the computer's keys and a MIDI keyboard play
  // N's steps, held while pressed, never from a field or the grid; the
  // limiter holds the sum within full scale; the scale's controls; Stop in
  // view; a tone out of hearing said.
  await part('the page as an instrument', async () => {
    const sounding = () => page.evaluate(() => [...window.edoratiossound.held.values()]
        .map((o) => Math.round(o.frequency.value * 100) / 100));
    await open('?n=12');
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.down('z');
    await page.keyboard.down('x');
    const two = await sounding();
    check(JSON.stringify(two) === JSON.stringify([261.63, 277.18]),
          `Z and X held sound steps 0 and 1 of 12 (${two})`);
    await page.keyboard.up('z');
    await page.keyboard.up('x');
    check((await sounding()).length === 0, 'and stop as they are let go');
    await page.keyboard.press('=');
    await page.keyboard.down('a');
    const shifted = await sounding();
    await page.keyboard.up('a');
    check(shifted[0] === Math.round(261.6256 * 2 ** (22 / 12) * 100) / 100,
          `= moves the rows an octave: A is then step 22 (${shifted})`);
    await page.keyboard.press('-');
    await page.focus('#n');
    await page.keyboard.down('z');
    const typing = await sounding();
    await page.keyboard.up('z');
    check(typing.length === 0, 'a key typed into a field plays nothing');
    // Escape leaves the field, and the keys play again.
    await page.keyboard.press('Escape');
    await page.keyboard.down('z');
    const left = await sounding();
    await page.keyboard.up('z');
    check(left.length === 1 && await page.evaluate(() => document.activeElement === document.body),
          `Escape leaves the field, and Z plays again (${left})`);
    // After a click on a cell, the grid, a button, a slider, a box, a
    // select or a tab, the keys still play.
    const clicked = [];
    for (const target of ['#tablebox button.step', '#tablebox tbody td:nth-child(3)',
                          '#copy', '#volume', '#scaleloop', '#playmode', '#more > summary',
                          'input[name="kind"][value="0"]']) {
      await page.click(target);
      if (target === '#playmode') await page.keyboard.press('Escape');
      await page.keyboard.down('x');
      const heard = await sounding();
      await page.keyboard.up('x');
      await page.keyboard.press('Escape');
      if (heard.length !== 1) clicked.push(`${target}: ${heard.length}`);
    }
    await page.$eval('#scaleloop', (b) => { b.checked = false; });
    check(clicked.length === 0, `after a click on a cell, the grid, a button, a slider, a box, ` +
          `a select or a tab, X plays (${clicked.join(', ') || 'each'})`);
    await page.evaluate(() => {
      window.edoratiosmidi({ data: [0x90, 67, 100] });
    });
    const midi = await sounding();
    await page.evaluate(() => window.edoratiosmidi({ data: [0x80, 67, 0] }));
    check(midi[0] === 392 && (await sounding()).length === 0,
          `MIDI note 67 sounds step 7 from middle C and stops (${midi})`);
    // The sum of any number of tones stays within full scale, at the
    // loudest: a chord of eleven cells and the drone.
    await page.$eval('#volume', (v) => { v.value = '1'; v.dispatchEvent(new Event('input')); });
    await page.click('#buildchord');
    const cells = await page.$$('#tablebox tbody button.ratio');
    for (const cell of cells.slice(0, 11)) await cell.click();
    await page.click('#buildchord');
    await page.click('#drone');
    await page.click('#playchord');
    // And six keys held: each tone alone would pass full scale together.
    await page.evaluate(() => document.activeElement.blur());
    for (const key of 'zxcvbn') await page.keyboard.down(key);
    const peak = await page.evaluate(async () => {
      const analyser = window.edoratiossound.analyser;
      const data = new Float32Array(analyser.fftSize);
      let most = 0;
      const until = performance.now() + 1500;
      while (performance.now() < until) {
        analyser.getFloatTimeDomainData(data);
        for (const x of data) most = Math.max(most, Math.abs(x));
        await new Promise((r) => setTimeout(r, 20));
      }
      return most;
    });
    for (const key of 'zxcvbn') await page.keyboard.up(key);
    check(peak > 0.2 && peak <= 1,
          `eleven tones, six keys and the drone at the loudest peak at ${peak.toFixed(3)}, within full scale`);
    await page.click('#stop');
    await page.click('#clearchord');
    // The scale's tempo and direction.
    await page.$eval('#scaletempo', (v) => { v.value = '4'; });
    await page.select('#scaledirection', 'down');
    await page.evaluate(() => { window.edoratiosmark = window.edoratiossound.tones.length; });
    await page.click('#playscale');
    const scale = await page.evaluate(() => window.edoratiossound.tones.slice(window.edoratiosmark));
    check(scale.length === 13 && scale[0].frequency > scale[12].frequency &&
          Math.abs(scale[1].at - scale[0].at - 0.25) < 1e-6,
          'the scale goes down at four tones a second');
    await page.select('#scaledirection', 'up');
    await page.click('#stop');
    // A tone out of hearing is said, not moved.
    await page.$eval('#basepitch', (b) => { b.value = '15000'; b.dispatchEvent(new Event('input')); });
    await page.evaluate(() => { window.edoratiosmark = window.edoratiossound.tones.length; });
    await page.click('#playscale');
    const high = await page.evaluate(() => window.edoratiossound.tones.slice(window.edoratiosmark)
        .map((t) => t.frequency));
    check(high.every((hz) => hz <= 20000) &&
          (await page.$eval('#status', (s) => s.textContent)).includes('past what can be heard'),
          `a scale from 15,000 Hz plays none of its tones past hearing, and says so (${high.length} played)`);
    await page.$eval('#basepitch', (b) => { b.value = '261.63'; b.dispatchEvent(new Event('input')); });
    await page.click('#stop');
  });

  // The keys play the degrees of the scale in view: three rows of letters,
  // 33 keys, and the keys on the screen, two octaves and the one above, a
  // finger each, held while it is down; N's steps, or a scale of the table
  // once it is clicked or a link names it, until another table is shown.
  // --names adds the names and notes of the steps after their sizes, and
  // the keys on the screen say the notes; --ratio names its two steps.
  await part('ups-and-downs names', async () => {
    const heads = () => page.$$eval('#tablebox thead th', (ths) => ths.map((t) => t.textContent));
    const row = (step) => page.$$eval(
        `#tablebox tbody tr:has(button.step[data-step="${step}"]) td`,
        (tds) => tds.map((td) => td.textContent));
    const keys = () => page.$$eval('#keyboard button', (ks) => ks.map((k) => k.textContent));
    await open('?n=41&names');
    check((await heads()).slice(0, 3).join(',') === 'Step,Names,Notes',
          `the names and notes follow the step: ${(await heads()).join(',')}`);
    const two = await row(2);
    check(two[1] === '^^1, vm2' && two[2] === '^^D, vEb',
          `step 2 of 41 is ^^1, vm2 on ^^D, vEb: ${two.join(' | ')}`);
    const labels = await keys();
    check(labels.slice(0, 6).join(' ') === 'D ^D ^^D vD# D# ^D#' && labels[41] === 'D',
          `the keys of 41 say the notes from D: ${labels.slice(0, 6).join(' ')}`);
    await open('?n=22&names=long&tonic=C');
    check((await row(7))[1] === 'downmajor 3rd' && (await keys())[7] === 'D#',
          `step 7 of 22 from C is a downmajor 3rd on D#: ${(await row(7)).join(' | ')}`);
    await open('?n=13&names');
    const note = await page.$eval('#tablenote', (p) => p.textContent);
    check(note.includes('names run backwards') && note.includes('--val=13b'),
          `13 says its names run backwards, and which val the pages use: ${note}`);
    // The tuning files of a table shown with names and cents are of its
    // steps: the options of its cells mean nothing to them.
    await open('?n=31&c&names=long&tonic=C');
    emptydownloads();
    await page.evaluate(() => { document.body.dataset.download = ''; });
    await page.click('#downloadscl');
    const scl = await downloaded();
    const line = await page.$eval('#tuningscl', (c) => c.textContent);
    check(sha256(scl) === sha256(tool(['-f', 'scl', '31']).out) &&
          line === 'edoratios -f scl 31',
          `the .scl of ?n=31&c&names=long&tonic=C is edoratios -f scl 31: ${line}`);
    await open('?n=41');
    check(!(await heads()).includes('Names') && (await keys())[1] === '1',
          'without --names, no names and the keys say their degrees');
    await open('?n=41&ratio=16/15&names');
    const ratio = await heads();
    const cells = await page.$$eval('#tablebox tbody td', (tds) => tds.map((td) => td.textContent));
    check(ratio.includes('Names') && ratio.includes('Nearest notes') &&
          cells.includes('A1, ^m2') && cells.includes('D#, ^Eb'),
          `--ratio names its val's step and nearest step: ${cells.join(' | ')}`);
  });

  await part('the keys of the scale in view', async () => {
    const sounding = () => page.evaluate(() => [...window.edoratiossound.held.values()]
        .map((o) => Math.round(o.frequency.value * 100) / 100));
    const hz = (cents) => Math.round(261.6256 * 2 ** (cents / 1200) * 100) / 100;
    const letters = "zxcvbnm,./asdfghjkl;'qwertyuiop[]";
    const played = async () => {
      const heard = [];
      for (const key of letters) {
        await page.keyboard.down(key);
        heard.push(...await sounding());
        await page.keyboard.up(key);
      }
      return heard;
    };
    const steps31 = Array.from({ length: 33 }, (_, k) => hz(k * 1200 / 31));
    await open('?n=31');
    await page.evaluate(() => document.activeElement.blur());
    const rows = await played();
    check(JSON.stringify(rows) === JSON.stringify(steps31),
          `the 33 keys Z to /, A to ' and Q to ] play steps 0 to 32 of 31 (${rows.slice(-3)})`);
    // 0 moves them a period, here the octave, and 9 back; = an octave.
    const moved = [];
    for (const shift of ['0', '9', '=', '-']) {
      await page.keyboard.press(shift);
      await page.keyboard.down('x');
      moved.push(...await sounding());
      await page.keyboard.up('x');
    }
    check(JSON.stringify(moved) === JSON.stringify([hz(32 * 1200 / 31), hz(1200 / 31),
                                                     hz(32 * 1200 / 31), hz(1200 / 31)]),
          `0 and 9, = and - move the keys a period and an octave (${moved})`);
    // The chain of 12 generators of 13 steps of 31, laid out in the octave.
    const chain = Array.from({ length: 12 }, (_, i) => (13 * i) % 31).sort((a, b) => a - b);
    const mos = Array.from({ length: 33 }, (_, i) =>
        hz((chain[i % 12] + 31 * Math.floor(i / 12)) * 1200 / 31));
    await open('?n=31&mos');
    await page.click('#tablebox tbody tr:has(button.step[data-step="13"]) button.scale[data-notes="12"]');
    await page.keyboard.press('Escape');
    const picked = await played();
    check(JSON.stringify(picked) === JSON.stringify(mos),
          `after a click on 7L 5s by 13 of 31, the keys play its 12 notes an octave (${picked.slice(0, 4)})`);
    const named = (await open('?n=31&mos&generator=13&notes=12'), await played());
    const screen = await page.$$eval('#keyboard button', (keys) => keys.length);
    check(JSON.stringify(named) === JSON.stringify(mos) && screen === 25,
          `a link that names it picks it too, with 25 keys on the screen (${screen})`);
    // A temperament's scale plays in its own tuning from the keys, as it
    // does when it is clicked.
    await open('?n=12&join=19&subgroups=2.3.5');
    await page.evaluate(() => { window.edoratiosmark = window.edoratiossound?.tones.length ?? 0; });
    await page.click('#tablebox button.scale[data-notes="5"]');
    const clickedscale = await page.evaluate(() => window.edoratiossound.tones
        .slice(window.edoratiosmark).map((t) => Math.round(t.frequency * 100) / 100));
    await page.keyboard.press('Escape');
    const pentatonic = [];
    for (const key of 'zxcvbn') {
      await page.keyboard.down(key);
      pentatonic.push(...await sounding());
      await page.keyboard.up(key);
    }
    check(JSON.stringify(pentatonic) === JSON.stringify(clickedscale),
          `the keys play the 5 notes of 12 & 19 in its TE tuning, as its click does (${pentatonic})`);
    // A scale of two periods an octave: 9 and 0 move by half its notes.
    await open('?n=12&mos');
    await page.click('#tablebox tbody tr:has(button.step[data-step="1"]) ' +
                     'button.scale[data-periods="2"][data-notes="4"]');
    await page.keyboard.press('Escape');
    await page.keyboard.press('0');
    await page.keyboard.down('z');
    const half = await sounding();
    await page.keyboard.up('z');
    check(JSON.stringify(half) === JSON.stringify([hz(600)]),
          `of 2L 2s of 12, a period of two periods an octave up is 600 cents (${half})`);
    await open('?n=31');
    await page.evaluate(() => document.activeElement.blur());
    check(JSON.stringify(await played()) === JSON.stringify(steps31),
          'a new table gives the keys its steps again');
    // The keys on the screen: two octaves and the one above, a target a
    // finger can hit, each finger its own tone, let go as it is lifted or
    // the browser takes the touch back; the mouse plays them as well.
    await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
    await open('?n=31', false);
    await page.$eval('#keyboard', (k) => k.scrollIntoView());
    const keys = await page.$$eval('#keyboard button', (buttons) => buttons.map((b) => {
      const r = b.getBoundingClientRect();
      return { degree: Number(b.dataset.degree), x: r.x + r.width / 2, y: r.y + r.height / 2,
               size: Math.min(r.width, r.height) };
    }));
    check(keys.length === 63 && keys.every((k, i) => k.degree === i) &&
          Math.min(...keys.map((k) => k.size)) >= 44,
          `the keys on the screen of 31 are steps 0 to 62, each ${Math.min(...keys.map((k) => k.size))} px at least`);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([key, id]) => ({ x: keys[key].x, y: keys[key].y, id })) });
    await touch('touchStart', [[0, 1]]);
    await touch('touchStart', [[0, 1], [18, 2]]);
    await touch('touchStart', [[0, 1], [18, 2], [31, 3]]);
    const three = await sounding();
    // Chromium's end of a touch names the fingers lifted: the second.
    await touch('touchEnd', [[18, 2]]);
    const lifted = await sounding();
    await touch('touchCancel', []);
    const cancelled = await sounding();
    await touch('touchStart', [[10, 4]]);
    await touch('touchEnd', []);
    const ended = await sounding();
    check(JSON.stringify(three) === JSON.stringify([steps31[0], hz(18 * 1200 / 31), hz(1200)]) &&
          JSON.stringify(lifted) === JSON.stringify([steps31[0], hz(1200)]),
          `three fingers down hold steps 0, 18 and 31, and the one lifted stops (${three}; ${lifted})`);
    check(cancelled.length === 0 && ended.length === 0 &&
          await page.$$eval('#keyboard [data-sounding]', (k) => k.length) === 0,
          `a touch the browser cancels and a finger lifted let their keys go (${cancelled}; ${ended})`);
    await page.mouse.move(keys[7].x, keys[7].y);
    await page.mouse.down();
    const clicked = await sounding();
    await page.mouse.up();
    check(JSON.stringify(clicked) === JSON.stringify([hz(7 * 1200 / 31)]) &&
          (await sounding()).length === 0,
          `the mouse holds a key on the screen while it is down (${clicked})`);
    // The keys' labels are their degrees, or names given for the degrees
    // of the octave, until another table is shown.
    await open('?n=12');
    const names = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
    const labels = () => page.$$eval('#keyboard button', (keys) => keys.map((k) => k.textContent));
    const numbers = await labels();
    await page.evaluate(async (given) => (await import('./sound.js')).setkeynames(given), names);
    const given = await labels();
    await page.click('#show');
    await settled(['done']);
    check(numbers.join(' ') === Array.from({ length: 25 }, (_, k) => k).join(' ') &&
          given.join(' ') === [...names, ...names, 'C'].join(' ') &&
          (await labels()).join(' ') === numbers.join(' '),
          `the keys of 12 are labelled 0 to 24, or by the names given, until the next table (${given.slice(0, 3)})`);
    await page.setViewport({ width: 1200, height: 900 });
  });

  // Stop stays in view as the table scrolls, and covers nothing: at
  // 1366x768 and on a phone, in every tab, as the page opens, with the
  // table scrolled down, to its end and sideways, and with the page
  // scrolled to bring the whole table in view, Stop is in view wherever the
  // table's top is, and no cell, control or label in view lies under it.
  await part('Stop covers nothing', async () => {
    const under = () => page.evaluate(() => {
      const stop = document.getElementById('stop').getBoundingClientRect();
      const box = document.getElementById('tablebox');
      const boxrect = box.getBoundingClientRect();
      // Where the table's top is in view, Stop is.
      const inview = !(boxrect.top >= 0 && boxrect.top < innerHeight) ||
          (stop.top >= 0 && stop.bottom <= innerHeight && stop.left >= 0 &&
           stop.right <= innerWidth);
      const found = [];
      for (const e of document.querySelectorAll(
          'td, th, button, input, select, textarea, label, a, summary, legend, progress')) {
        // Nor is a field folded away under Options.
        if (e.id === 'stop' || !e.checkVisibility({ visibilityProperty: true })) continue;
        let r = e.getBoundingClientRect();
        if (r.width === 0 || r.height === 0) continue;
        // A cell scrolled out of the table's box is not in view.
        if (box.contains(e)) {
          r = { left: Math.max(r.left, boxrect.left), right: Math.min(r.right, boxrect.right),
                top: Math.max(r.top, boxrect.top), bottom: Math.min(r.bottom, boxrect.bottom) };
        }
        const w = Math.min(r.right, stop.right) - Math.max(r.left, stop.left);
        const h = Math.min(r.bottom, stop.bottom) - Math.max(r.top, stop.top);
        if (w > 0.5 && h > 0.5) found.push(`${e.tagName.toLowerCase()}${e.id ? '#' + e.id : ''} "${e.textContent.trim().slice(0, 20)}"`);
      }
      return { inview, found };
    });
    const faults = [];
    for (const [width, height] of [[1366, 768], [390, 844]]) {
      await page.setViewport({ width, height });
      for (const query of ['?n=12&c', '?n=1000', '?n=31&harmonics&odd-limit=15', '?edos=1..100',
                           '?n=31&ratio=5/4,81/80', '?n=12&temperament', '?n=31&mos',
                           '?n=12&join=19', '?edos=1..30&joins=5&subgroups=2.3.5']) {
        await open(query, false);
        const views = {
          'as it opens': () => {},
          'the table scrolled down': (box) => { box.scrollTop = box.scrollHeight / 2; box.scrollLeft = box.scrollWidth / 2; },
          'the table at its end': (box) => { box.scrollTop = box.scrollHeight; box.scrollLeft = box.scrollWidth; },
          'the whole table in view': (box) => { box.scrollTop = 0; box.scrollIntoView({ block: 'nearest' }); },
        };
        for (const [view, act] of Object.entries(views)) {
          await page.$eval('#tablebox', act);
          await new Promise((r) => setTimeout(r, 60));
          const { inview, found } = await under();
          if (!inview || found.length > 0)
            faults.push(`${width}x${height} ${query} ${view}: ${inview ? '' : 'Stop out of view; '}${found.join(', ')}`);
        }
      }
    }
    await page.setViewport({ width: 1200, height: 900 });
    check(faults.length === 0, `Stop is in view as the table scrolls and covers nothing, at 1366x768 ` +
          `and 390x844, in every tab`, faults.slice(0, 6).join('\n       '));
  });

  // Headroom without distortion: the page's own chain rendered offline at
  // full volume. With 1 to 21 keys held and the drone, the peak stays
  // within full scale and hardly a sample passes 0.9; a sine alone comes
  // out with its harmonics below 1 % of it.
  await part('headroom', async () => {
    await open('?n=12');
    const held = await page.evaluate(async () => {
      const figures = [];
      for (let keys = 1; keys <= 21; ++keys) {
        const samples = await window.edoratiosrender({ keys, drone: true });
        let peak = 0;
        let over = 0;
        for (const x of samples) {
          peak = Math.max(peak, Math.abs(x));
          if (Math.abs(x) > 0.9) ++over;
        }
        figures.push({ keys, peak, over: over / samples.length, count: over,
                       samples: samples.length });
      }
      return figures;
    });
    const most = held.reduce((a, b) => (b.over > a.over ? b : a));
    const all = held.at(-1);
    check(all.peak <= 1 && most.over <= 0.001,
          `with 21 keys and the drone at full volume the peak is ${all.peak.toFixed(3)}; of 1 to 21 ` +
          `keys, at most ${(most.over * 100).toFixed(3)} % of samples above 0.9 (${most.keys} keys)`);
    // The harmonics of a sine of 441 Hz over a second of whole cycles, by
    // Goertzel's sums, after its attack.
    const thd = await page.evaluate(async () => {
      const rate = 48000;
      const samples = (await window.edoratiosrender({ sine: 441, seconds: 1.5, rate }))
          .subarray(rate / 4, rate / 4 + rate);
      const size = (hz) => {
        let re = 0;
        let im = 0;
        for (let i = 0; i < samples.length; ++i) {
          const angle = 2 * Math.PI * hz * i / rate;
          re += samples[i] * Math.cos(angle);
          im += samples[i] * Math.sin(angle);
        }
        return Math.hypot(re, im);
      };
      const fundamental = size(441);
      let harmonics = 0;
      for (let k = 2; k <= 20; ++k) harmonics += size(441 * k) ** 2;
      return { thd: Math.sqrt(harmonics) / fundamental, level: 2 * fundamental / samples.length };
    });
    check(thd.thd <= 0.01, `a sine alone through the chain at full volume: harmonic distortion ` +
          `${(thd.thd * 100).toPrecision(2)} %, at ${thd.level.toFixed(3)} of full scale`);
    console.log(`figure: 21 keys and the drone peak at ${all.peak.toFixed(3)}; of 1 to 21 ` +
                `keys and the drone, at most ${most.count} of ${most.samples.toLocaleString('en')} ` +
                `samples above 0.9 (${(most.over * 100).toFixed(3)} %); harmonic distortion of a ` +
                `sine ${(thd.thd * 100).toPrecision(2)} %`);
  });

  // The defects a review found, each as a person meets it.
  await part('links, the grid and messages', async () => {
    for (const [query, args] of [['?n=31&temperament&d', ['--temperament', '31']],
                                 ['?edos=1..99&c', ['--edos=1..99']],
                                 ['?n=22&ratio=7/4&c', ['--ratio=7/4', '22']]]) {
      await open(query);
      const line = await page.$eval('#commandline', (c) => c.textContent);
      check(line === ['edoratios', ...args].join(' ') &&
            await page.evaluate(() => document.body.dataset.state) === 'done',
            `a link of ${query} drops the option of another table (${line})`);
    }
    // Down and up pass over a ? to the next cell with a ratio.
    await open('?n=6&l=5');
    await page.focus('#tablebox tbody tr[aria-rowindex="5"] button.ratio');
    const from = await page.evaluate(() => document.activeElement.textContent);
    await page.keyboard.press('ArrowDown');
    const below = await page.evaluate(() => [document.activeElement.textContent,
        document.activeElement.closest('tr')?.getAttribute('aria-rowindex')]);
    await page.keyboard.press('ArrowUp');
    const back = await page.evaluate(() => document.activeElement.textContent);
    check(below[1] !== null && below[1] !== '5' && back === from,
          `in ?n=6&l=5, down from ${from} passes the ? to ${below[0]}, and up comes back`);
    // The table is one stop of Tab.
    await page.focus('#commandline');
    await page.focus('#show');
    await page.keyboard.press('Tab');
    let stops = 0;
    for (let i = 0; i < 8; ++i) {
      const inside = await page.evaluate(() =>
          document.getElementById('tablebox').contains(document.activeElement));
      if (inside) ++stops;
      else if (stops > 0) break;
      await page.keyboard.press('Tab');
    }
    check(stops === 1, `the table is one stop of Tab (${stops})`);
    // A val of the address: its message at its field, which is shown.
    await open('?n=31&val=17c', false);
    check(await page.$eval('#messages', (m) => m.closest('.field')?.querySelector('#option-val') !== null) &&
          await page.$eval('#more', (d) => d.open),
          'a val of the address that does not fit N gets its message at the val, shown');
    // A val typed on a fresh page gives the default N way.
    await page.evaluate(() => localStorage.clear());
    await open('', false);
    await page.$eval('#more', (d) => { d.open = true; });
    await page.type('#option-val', '31');
    await page.click('#show');
    await settled(['done', 'error']);
    check(await page.evaluate(() => document.body.dataset.state) === 'done' &&
          (await page.$eval('#commandline', (c) => c.textContent)) === 'edoratios -c --val=31',
          'a val typed beside the untouched default N shows its own table');
    // An N out of range names the table and its range.
    await open('?n=3000000000');
    check((await page.$eval('#messages', (m) => m.textContent))
              .includes('out of range for the step table'),
          'an N out of range says the step table\'s range');
    // The chart of the search over N: its axes named, marks to see, the width.
    await open('?edos=1..100');
    const chart = await page.evaluate(() => {
      const svg = document.querySelector('#chartbox svg');
      return { titles: [...svg.querySelectorAll('text.title')].map((t) => t.textContent),
               r: Number(svg.querySelector('circle').getAttribute('r')),
               share: svg.getBoundingClientRect().width /
                   document.getElementById('chartbox').getBoundingClientRect().width };
    });
    check(chart.titles.includes('N, the steps in the octave') &&
          chart.titles.includes('Consistency limit') && chart.r >= 3 && chart.share > 0.95,
          `the chart of the search names its axes, with marks of ${chart.r} px, ` +
          `${Math.round(chart.share * 100)}% of the width`);
  });

  // axe-core finds nothing to fault in any kind of table, with its options
  // unfolded, nor in a message beside its field.
  await part('axe-core', async () => {
    const source = readFileSync(new URL('./node_modules/axe-core/axe.min.js', import.meta.url));
    for (const query of ['?n=12&c&r', '?n=31&harmonics&odd-limit=15', '?edos=1..100',
                         '?n=31&ratio=5/4,81/80', '?n=12&temperament', '?n=12&mos',
                         '?n=12&join=19', '?edos=1..30&joins=5&subgroups=2.3.5',
                         '?n=abc', '?n=31&mos&generator=13&notes=12', '?n=12&join',
                         '?n=12&base=200:abc', '?n=13&equave=3&temperament',
                         '?n=13edt&equave=3/2']) {
      await page.goto(origin + query);
      await settled(['done', 'error']);
      await page.evaluate(() => {
        for (const d of document.querySelectorAll('details')) d.open = true;
      });
      // A chord chosen and the drone on, so that their marks are seen too.
      if (query === '?n=12&c&r') {
        await page.click('#buildchord');
        await page.click('#tablebox button.ratio');
        await page.click('#drone');
      }
      // A key on the screen held down, as it is marked.
      if (query === '?n=12&mos') {
        await page.$eval('#keyboard', (k) => k.scrollIntoView());
        const key = await (await page.$('#keyboard button[data-degree="3"]')).boundingBox();
        await page.mouse.move(key.x + key.width / 2, key.y + key.height / 2);
        await page.mouse.down();
      }
      await page.addScriptTag({ content: source.toString() });
      const { found, passed } = await page.evaluate(async () => {
        const result = await window.axe.run(document);
        return { passed: result.passes.length,
                 found: result.violations.map((v) =>
                     `${v.id}: ${v.nodes.length} (${v.nodes[0].target})`) };
      });
      const held = await page.$$eval('#keyboard [data-sounding]', (keys) => keys.length);
      if (query === '?n=12&mos') await page.mouse.up();
      if (query === '?n=12&mos') check(held === 1, `a key on the screen is marked while it is held (${held})`);
      check(found.length === 0 && passed > 20,
            `axe-core finds no violation in ${query} (${passed} rules pass)`, found.join('; '));
      await page.keyboard.press('Escape');
    }
  });

  // No task on the page's thread takes 50 ms while 10,000 rows are shown.
  await part('long tasks', async () => {
    await open('?n=12');
    await page.evaluate(() => {
      window.longtasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longtasks.push(entry.duration);
      }).observe({ type: 'longtask' });
    });
    await page.$eval('#n', (n) => { n.value = '100000'; });
    await page.click('#show');
    await settled(['done']);
    // By the wheel, forty turns down and ten up, then by jumps of the
    // scroll bar to ten places and to the middle.
    // The longest gap between frames, for the figure beside the count.
    await page.evaluate(() => {
      window.longestframe = 0;
      let last = performance.now();
      const frame = (now) => {
        window.longestframe = Math.max(window.longestframe, now - last);
        last = now;
        if (!window.stopframes) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    const box = await page.$('#tablebox');
    const middle = await box.boundingBox();
    await page.mouse.move(middle.x + middle.width / 2, middle.y + middle.height / 2);
    for (let turn = 0; turn < 50; ++turn) {
      await page.mouse.wheel({ deltaY: turn < 40 ? 600 : -600 });
      await new Promise((r) => setTimeout(r, 16));
    }
    // After each jump, a row is drawn where the view landed, the rows of
    // that share of the table, and at the foot the last row.
    let wrongjump = null;
    for (let jump = 0; jump <= 10; ++jump) {
      await page.$eval('#tablebox', (b, f) => { b.scrollTop = b.scrollHeight * f; }, jump / 10);
      await new Promise((r) => setTimeout(r, 50));
      const landed = await page.$eval('#tablebox', (b) => {
        const line = b.getBoundingClientRect().top + b.clientHeight / 2;
        const row = [...b.querySelectorAll('tbody tr[aria-rowindex]')].find((tr) => {
          const r = tr.getBoundingClientRect();
          return r.top <= line && r.bottom > line;
        });
        return { at: row ? Number(row.getAttribute('aria-rowindex')) : null,
                 share: (b.scrollTop + b.clientHeight / 2) / b.scrollHeight };
      });
      const want = 2 + 10000 * landed.share;
      if (landed.at === null || Math.abs(landed.at - want) > 150)
        wrongjump = { jump, ...landed, want: Math.round(want) };
    }
    check(wrongjump === null,
          `every jump of the scroll bar draws the rows it lands on (${JSON.stringify(wrongjump)})`);
    await page.$eval('#tablebox', (box) => { box.scrollTop = box.scrollHeight / 2; });
    await new Promise((r) => setTimeout(r, 300));
    const longest = await page.evaluate(() => Math.max(0, ...window.longtasks));
    const count = await page.evaluate(() => window.longtasks.length);
    const frame = await page.evaluate(() => { window.stopframes = true; return window.longestframe; });
    check(longest < 50 && await rowcount() === 10000,
          `10,000 rows shown and scrolled by wheel and by jumps with no task over 50 ms ` +
          `(longest ${longest.toFixed(0)} ms, ${count} tasks over 50 ms; ` +
          `longest gap between frames ${frame.toFixed(0)} ms)`);
    check((await page.$eval('#tablebox tbody', (b) => b.textContent)).includes('5000'),
          'scrolled halfway, the table shows the rows there');
    // The text laid out is short, and Copy says how much it copied.
    check((await page.$eval('#text', (pre) => pre.textContent.length)) <= 1 << 17 &&
          (await page.evaluate(() => window.edoratiostext.length)) >= 1 << 20,
          'of the first MiB of text, the page lays out 128 KiB at most');
    await open('?n=1000000');
    await page.$eval('#status', (p) => { p.textContent = ''; });
    await page.click('#copy');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    check((await page.$eval('#status', (p) => p.textContent)).startsWith('Copied the first'),
          'Copy of a table cut short says how much it copied');
  });

  // The look of it, for the README.
  await part('the screenshot', async () => {
    await open('?n=12&c');
    await page.screenshot({ path: join(webdir, 'screenshot.png'), fullPage: false });
    check(existsSync(join(webdir, 'screenshot.png')), 'a screenshot of N = 12');
    check(errors.length === 0, 'no errors in the console', errors.join('\n'));
  });

} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
  rmSync(downloads, { recursive: true, force: true });
}
// The page is its HTML, its style, its scripts and its wasm; the manual
// beside it is a page of its own.
const size = readdirSync(webdir)
    .filter((f) => /\.(html|css|js|wasm)$/.test(f) && f !== 'manual.html')
    .reduce((sum, f) => sum + statSync(join(webdir, f)).size, 0);
// The lattice and the temperament table brought the page from 384 to 420 kB,
// the tabs of the tables and the messages beside their fields to 441 kB,
// and the walk's innermost level and the plain fields of the writer, written
// out for speed, to 464 kB; the runs of rows and the sizes moved on in
// place, to 502 kB, and the page built for size rather than speed brought
// it to 429 kB, its download of a million steps as quick as before them.
// The simplest commas, the rank-2 tables and their tunings brought it to
// 477 kB, and the tuning files and the page as an instrument to 517 kB;
// the base of the files and each scale's files in its row to 540 kB, and
// the real-time changes, the MIDI file and the keys on the screen to 562 kB,
// the equave of N to 577 kB, the ups-and-downs names of the steps to
// 590 kB, the rank-2 tables' sequences of divisions to 604 kB, and the
// other equaves' tables, their sounds, links and scales' ratios to 619 kB;
// the equave's words on the page, the head of its step table and the mark
// of a step without ratio to 620 kB.
check(size < 621000, `the page with its wasm takes ${size} bytes`);
console.log(`the page with its wasm: ${size.toLocaleString('en')} bytes`);
console.log(failures === 0 ? 'all passed' : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
