// The page: a form made from the tool's own table of options, turned into
// an argument vector for the tool's own parser, which runs in a worker.
// The settings live in the address, so that a link shows the same table.
'use strict';

const shownrows = 10000;
const shownbytes = 1 << 20;
const defaultlimits = '5,7,11,13';
const extensions = { code: 'txt', wikitable: 'txt', markdown: 'md',
                     csv: 'csv', tsv: 'tsv', json: 'json' };
const $ = (id) => document.getElementById(id);

let description = null;
let worker = null;
let ready = null;
// The runs the worker has been asked for and has not finished, by their
// ids: a message of any other id belongs to a run that has ended, and is
// dropped.
const runs = new Map();
let lastid = 0;
let shownn = 0;   // N of the table shown, for the progress of a download

// A fresh worker, and the promise of the options it describes.
function startworker() {
  worker = new Worker('worker.js');
  worker.onerror = onworkererror;
  ready = new Promise((resolve) => {
    worker.onmessage = ({ data }) => {
      if (data.kind === 'ready') {
        worker.onmessage = onworker;
        resolve(data.description);
      }
    };
  });
  return ready;
}

function finish(run, result) {
  runs.delete(run.id);
  run.resolve({ messages: run.messages, ...result });
}

function onworker({ data }) {
  const run = runs.get(data.id);
  if (!run) return;
  run.heard = true;
  if (data.kind === 'block') run.onblock(data.block);
  else if (data.kind === 'progress') run.onprogress(data.step);
  else if (data.kind === 'message') run.messages.push(data.text);
  else if (data.kind === 'done')
    finish(run, { status: data.status, ms: data.ms, file: data.file });
}

// The worker itself failed: every run it had ends with the reason, and a
// new worker takes its place.
function onworkererror(event) {
  event.preventDefault();
  const reason = `edoratios: the page's worker failed: ${event.message}`;
  worker.terminate();
  const ended = [...runs.values()];
  startworker();
  for (const run of ended) {
    run.messages.push(reason);
    finish(run, { status: 1 });
  }
}

// Runs the tool; resolves with its status and messages, or with
// `cancelled` once cancel() has stopped it. `handlers` may say where the
// run is kept, so that it can be cancelled.
async function runtool(args, handlers, file = false) {
  await ready;
  return new Promise((resolve) => {
    const run = { onblock: () => {}, onprogress: () => {}, ...handlers,
                  id: ++lastid, args, file, messages: [], heard: false,
                  resolve };
    runs.set(run.id, run);
    if (handlers.started) handlers.started(run);
    worker.postMessage({ id: run.id, args, input: '', file });
  });
}

// Stops runs at once: the worker goes, and a new one takes its place. With
// `only`, that run alone, if it has not ended: the runs that the worker had
// not yet begun go to the new worker.
function cancel(only) {
  if (only !== undefined && !runs.has(only.id)) return;
  if (runs.size === 0) return;
  worker.terminate();
  const live = [...runs.values()];
  startworker();
  for (const run of live) {
    if (only === undefined || run === only || run.heard) {
      finish(run, { cancelled: true });
    } else {
      ready.then(() => worker.postMessage(
          { id: run.id, args: run.args, input: '', file: run.file }));
    }
  }
}

// The name an option has in the address: its letter, but for -n, which
// would be taken for N.
function keyof(option) {
  return option.letter && option.letter !== 'n' ? option.letter : option.name;
}

function idof(option) { return 'option-' + option.name; }

function helptext(option) {
  return option.help.split('\n').map((line) => line.trim()).join(' ');
}

function buildform() {
  const box = $('options');
  for (const option of description.options) {
    if (!option.field) continue;
    const wrapper = document.createElement('div');
    wrapper.className = 'field';
    const flag = option.letter ? `-${option.letter}, ` : '';
    const title = `${flag}--${option.name}`;
    if (option.field === 'flag') {
      wrapper.classList.add('check');
      wrapper.innerHTML = `<input type="checkbox" id="${idof(option)}">` +
          `<label for="${idof(option)}"><code>${title}</code> ` +
          `<small>${helptext(option)}</small></label>`;
    } else if (option.field === 'primes') {
      const boxes = description.primes.map((p) =>
          `<label><input type="checkbox" name="${idof(option)}" value="${p}"` +
          `${defaultlimits.split(',').includes(String(p)) ? ' checked' : ''}>` +
          ` ${p}</label>`).join(' ');
      wrapper.innerHTML = `<fieldset id="${idof(option)}"><legend><code>` +
          `${title}</code> <small>the prime limits</small></legend>${boxes}` +
          `</fieldset>`;
    } else if (option.field === 'format') {
      const choices = description.formats.map((f) =>
          `<option value="${f}">${f}</option>`).join('');
      wrapper.innerHTML = `<label for="${idof(option)}"><code>${title}` +
          `</code></label><select id="${idof(option)}">${choices}</select>`;
    } else if (option.choices) {
      // An option whose word may be left out: off, on, or on with a word.
      const words = option.choices.split(',');
      const choices = ['<option value="">off</option>',
          `<option value="${words[0]}">on</option>`,
          ...words.slice(1).map((w) => `<option value="${w}">${w}</option>`)]
          .join('');
      wrapper.innerHTML = `<label for="${idof(option)}"><code>${flag}--` +
          `${option.name}[=${option.argument}]</code> ` +
          `<small>${helptext(option)}</small></label>` +
          `<select id="${idof(option)}">${choices}</select>`;
    } else {
      const numeric = option.field === 'number' ? ' inputmode="numeric"' : '';
      wrapper.innerHTML = `<label for="${idof(option)}"><code>${title}=` +
          `${option.argument}</code> <small>${helptext(option)}</small>` +
          `</label><input type="text" id="${idof(option)}"${numeric} ` +
          `autocomplete="off" spellcheck="false">`;
    }
    box.appendChild(wrapper);
  }
}

// The form's settings: N, and the value of every option that differs from
// its default (true for a ticked box).
function readform() {
  const settings = { n: $('n').value.trim(), values: {} };
  for (const option of description.options) {
    if (!option.field) continue;
    let value = null;
    if (option.field === 'flag') {
      value = $(idof(option)).checked ? true : null;
    } else if (option.field === 'primes') {
      const ticked = [...document.querySelectorAll(
          `input[name="${idof(option)}"]:checked`)].map((box) => box.value);
      value = ticked.join(',') === defaultlimits ? null : ticked.join(',');
    } else if (option.field === 'format') {
      value = $(idof(option)).value === 'code' ? null : $(idof(option)).value;
    } else if (option.choices) {
      value = $(idof(option)).value || null;
    } else {
      value = $(idof(option)).value.trim() || null;
    }
    if (value !== null) settings.values[option.name] = value;
  }
  return settings;
}

function writeform(settings) {
  $('n').value = settings.n;
  for (const option of description.options) {
    if (!option.field) continue;
    const value = settings.values[option.name];
    if (option.field === 'flag') {
      $(idof(option)).checked = value === true;
    } else if (option.field === 'primes') {
      const list = (value ?? defaultlimits).split(',');
      for (const box of document.querySelectorAll(
          `input[name="${idof(option)}"]`))
        box.checked = list.includes(box.value);
    } else if (option.field === 'format') {
      $(idof(option)).value = value ?? 'code';
    } else if (option.choices) {
      const words = option.choices.split(',');
      $(idof(option)).value = value === true ? words[0]
          : words.includes(value) ? value : '';
    } else {
      $(idof(option)).value = value ?? '';
    }
  }
}

// The argument vector of the settings, with another format if asked.
function argsof(settings, format) {
  const args = [];
  for (const option of description.options) {
    let value = settings.values[option.name];
    if (option.field === 'format' && format !== undefined) value = format;
    if (value === undefined || value === null) continue;
    if (value === true || (option.choices &&
                           value === option.choices.split(',')[0]))
      args.push(option.letter ? `-${option.letter}` : `--${option.name}`);
    else if (option.letter) args.push(`-${option.letter}`, value);
    else args.push(`--${option.name}=${value}`);
  }
  // A table of equal divisions takes its N from its range.
  if (settings.n !== '' && !settings.values.edos) {
    if (settings.n.startsWith('-')) args.push('--');
    args.push(settings.n);
  }
  return args;
}

function shellquote(word) {
  return /^[A-Za-z0-9_.,:=\/+-]+$/.test(word) ? word
      : `'${word.replace(/'/g, `'\\''`)}'`;
}

function toquery(settings) {
  const encode = (text) => encodeURIComponent(text).replace(/%2C/g, ',');
  const parts = [`n=${encode(settings.n)}`];
  for (const option of description.options) {
    const value = settings.values[option.name];
    if (value === undefined) continue;
    parts.push(value === true ? keyof(option)
                              : `${keyof(option)}=${encode(value)}`);
  }
  return '?' + parts.join('&');
}

function fromquery(search) {
  const query = new URLSearchParams(search);
  const settings = {
    n: query.get('n') ?? (query.has('edos') ? '' : '12'), values: {} };
  for (const option of description.options) {
    if (!option.field || !query.has(keyof(option))) continue;
    const value = query.get(keyof(option));
    settings.values[option.name] = option.field === 'flag' ? true
        : option.choices && value === '' ? option.choices.split(',')[0]
        : value;
  }
  return settings;
}

// Copy and Download have something to work on once a table is shown.
function setstate(state) {
  document.body.dataset.state = state;
  $('copy').disabled = $('download').disabled = state !== 'done';
}

// The progress bar, for any run that takes more than a moment.
function progressfor(label, n, before = 0) {
  let shown = false;
  const timer = setTimeout(() => {
    shown = true;
    $('progresslabel').textContent = label;
    $('progress').value = 0;
    $('progressbox').hidden = false;
  }, 150);
  return {
    onprogress: (step) => {
      if (n > before)
        $('progress').value = Math.min(1, (step - before) / (n - before));
    },
    stop: () => {
      clearTimeout(timer);
      if (shown) $('progressbox').hidden = true;
    },
  };
}

function escape(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;');
}

// A cell of the HTML table from a step of the JSON table.
function cellof(step, t, decimals) {
  // Several places a cell make each cell a list.
  const many = Array.isArray(step.ratios[t]);
  const ratios = many ? step.ratios[t] : [step.ratios[t]];
  const errors = step.errors ? (many ? step.errors[t] : [step.errors[t]]) : [];
  const relerrors =
      step.relerrors ? (many ? step.relerrors[t] : [step.relerrors[t]]) : [];
  if (!ratios || ratios.length === 0 || ratios[0] === null) return '?';
  // As the text formats write them: a plus for a positive error, no sign
  // for one that rounds to zero.
  const signed = (value, digits) => {
    const text = Math.abs(value).toFixed(digits);
    return /[1-9]/.test(text) ? (value < 0 ? '-' : '+') + text : text;
  };
  return ratios.map((ratio, i) => {
    const notes = [];
    if (step.errors) notes.push(signed(errors[i], decimals));
    if (step.relerrors) notes.push(signed(relerrors[i], 1) + '%');
    return notes.length ? `${ratio} (${notes.join(', ')})` : ratio;
  }).join(', ');
}

function rendertable(head, steps, decimals) {
  const names = head.limits.map((limit) => `${limit}-limit`);
  const cents = steps.length > 0 && steps[0].cents !== undefined;
  const rows = steps.map((step) =>
      `<tr><td class="number">${step.step}</td>` +
      (cents ? `<td class="number">${step.cents.toFixed(decimals)}</td>` : '') +
      head.limits.map((_, t) => `<td>${escape(cellof(step, t, decimals))}</td>`)
          .join('') + '</tr>').join('');
  $('tablebox').innerHTML = `<table><thead><tr><th class="number">Step</th>` +
      (cents ? '<th class="number">Cents</th>' : '') +
      names.map((name) => `<th>${name}</th>`).join('') +
      `</tr></thead><tbody>${rows}</tbody></table>`;
}

// The tables of plain columns: a row of JSON a row of the table, each cell
// as the text formats write it, and a chart beside.
const columnnames = {
  harmonic: 'Harmonic', steps: 'Steps', reduced: 'Reduced', cents: 'Cents',
  error: 'Error (¢)', relerror: 'Error (%)', n: 'N',
  consistency: 'Consistency limit', distinct: 'Distinct consistency limit',
};

function columnname(key) {
  const prime = /^relerror(\d+)$/.exec(key);
  return prime ? `Error of ${prime[1]} (%)` : columnnames[key] ?? key;
}

function signedtext(value, digits) {
  const text = Math.abs(value).toFixed(digits);
  return /[1-9]/.test(text) ? (value < 0 ? '-' : '+') + text : text;
}

function celltext(key, value, head, decimals) {
  if (key === 'cents') return value.toFixed(decimals);
  if (key === 'error') return signedtext(value, decimals);
  if (key.startsWith('relerror')) return signedtext(value, 1);
  if ((key === 'consistency' || key === 'distinct') && value >= head.lookedto)
    return `at least ${value}`;
  return String(value);
}

function rendercolumns(head, rows, decimals) {
  const keys = rows.length > 0 ? Object.keys(rows[0]) : [];
  $('tablebox').innerHTML = `<table><thead><tr>` +
      keys.map((k) => `<th class="number">${escape(columnname(k))}</th>`)
          .join('') + `</tr></thead><tbody>` +
      rows.map((row) => '<tr>' + keys.map((k) =>
          `<td class="number">${escape(celltext(k, row[k], head, decimals))}</td>`)
          .join('') + '</tr>').join('') + '</tbody></table>';
}

// Inline SVG, no library: a bar for each harmonic's relative error.
function harmonicschart(head, rows) {
  const width = 640;
  const height = 220;
  const middle = height / 2;
  const slot = (width - 40) / Math.max(1, rows.length);
  const bars = rows.map((row, i) => {
    const size = Math.min(1, Math.abs(row.relerror) / 50) * (middle - 24);
    const x = 30 + i * slot + slot * 0.15;
    const y = row.relerror < 0 ? middle : middle - size;
    const label = rows.length <= 60
        ? `<text x="${x + slot * 0.35}" y="${height - 4}" ` +
          `text-anchor="middle">${row.harmonic}</text>` : '';
    return `<rect x="${x.toFixed(1)}" y="${y.toFixed(1)}" ` +
        `width="${(slot * 0.7).toFixed(1)}" height="${size.toFixed(1)}" ` +
        `class="${row.relerror < 0 ? 'flat' : 'sharp'}"><title>` +
        `${row.harmonic}: ${signedtext(row.relerror, 1)}%</title></rect>` +
        label;
  }).join('');
  return `<svg viewBox="0 0 ${width} ${height}" role="img" ` +
      `aria-label="The relative error of each harmonic of ${head.n} steps">` +
      `<text x="4" y="14">+50%</text><text x="4" y="${height - 18}">-50%` +
      `</text><line x1="28" x2="${width}" y1="${middle}" y2="${middle}"/>` +
      `${bars}</svg>`;
}

// The consistency limit against N, a point for each row.
function edoschart(rows) {
  const width = 640;
  const height = 220;
  if (rows.length === 0) return '';
  const first = rows[0].n;
  const last = rows[rows.length - 1].n;
  const top = Math.max(...rows.map((row) => row.consistency), 1);
  const x = (n) => 40 + (last > first ? (n - first) / (last - first) : 0.5) *
      (width - 50);
  const y = (q) => height - 20 - (q / top) * (height - 40);
  const points = rows.map((row) =>
      `<circle cx="${x(row.n).toFixed(1)}" cy="${y(row.consistency).toFixed(1)}"` +
      ` r="2"><title>${row.n}: ${row.consistency}</title></circle>`).join('');
  return `<svg viewBox="0 0 ${width} ${height}" role="img" ` +
      `aria-label="The consistency limit against N">` +
      `<text x="2" y="${y(top) + 4}">${top}</text>` +
      `<text x="2" y="${height - 16}">0</text>` +
      `<text x="40" y="${height - 2}">${first}</text>` +
      `<text x="${width - 4}" y="${height - 2}" text-anchor="end">${last}` +
      `</text><line x1="38" x2="${width}" y1="${height - 20}" ` +
      `y2="${height - 20}"/>${points}</svg>`;
}

// `decimals` of cents, as --precision asks; the JSON's numbers do not keep
// their trailing zeros.
function renderany(head, rows, decimals) {
  if (head && head.harmonics) {
    rendercolumns(head, rows, decimals);
    const limit = (q) => (q >= head.lookedto ? `at least ${q}` : q);
    $('tablenote').textContent = `${head.n} steps: consistency limit ` +
        `${limit(head.consistency)}, distinct consistency limit ` +
        `${limit(head.distinct)}.`;
    $('chartbox').innerHTML = harmonicschart(head, rows);
  } else if (head && head.edos) {
    rendercolumns(head, rows, decimals);
    $('chartbox').innerHTML = edoschart(rows);
  } else {
    rendertable(head ?? { limits: [] }, rows, decimals);
    $('chartbox').innerHTML = '';
  }
}

// Reads the JSON table's lines as they come: the head, then a step a line.
function jsonreader(onhead, onstep) {
  const decoder = new TextDecoder();
  let pending = '';
  let head = null;
  return (block) => {
    pending += decoder.decode(block, { stream: true });
    let end;
    while ((end = pending.indexOf('\n')) >= 0) {
      let line = pending.slice(0, end);
      pending = pending.slice(end + 1);
      if (head === null) {
        head = JSON.parse(line + ']}');
        onhead(head);
      } else if (line.startsWith('{"')) {
        if (line.endsWith(',')) line = line.slice(0, -1);
        onstep(JSON.parse(line));
      }
    }
  };
}

function showmessages(messages) {
  $('messages').textContent = messages.join('\n');
}

let showing = 0;  // counts the tables asked for, so that a late one is dropped

function showerror(messages) {
  showmessages(messages);
  $('tablebox').innerHTML = '';
  $('chartbox').innerHTML = '';
  $('text').textContent = '';
  $('tablenote').textContent = $('textnote').textContent = '';
  setstate('error');
}

// Shows the table of the settings: its first rows as an HTML table, from a
// run in JSON, and the chosen format's text, from a second run. The
// progress bar goes on every way out.
async function show(settings) {
  const mine = ++showing;
  cancel();
  setstate('running');
  showmessages([]);
  $('status').textContent = '';
  const format = settings.values.format ?? 'code';
  $('formatname').textContent = format;
  $('commandline').textContent =
      ['edoratios', ...argsof(settings)].map(shellquote).join(' ');
  const range = /^(\d+)\.\.(\d+)$/.exec(settings.values.edos ?? '');
  const progress = range
      ? progressfor('Searching the equal divisions', Number(range[2]),
                    Number(range[1]) - 1)
      : progressfor('Working out the table', Number(settings.n));
  try {
    await showruns(settings, mine, progress);
  } finally {
    progress.stop();
  }
}

async function showruns(settings, mine, progress) {
  let head = null;
  const steps = [];
  let jsonrun = null;
  const json = await runtool(argsof(settings, 'json'), {
    started: (run) => { jsonrun = run; },
    onblock: jsonreader((h) => { head = h; }, (step) => {
      if (steps.length === shownrows) return;
      steps.push(step);
      if (steps.length === shownrows) setTimeout(() => cancel(jsonrun));
    }),
    onprogress: progress.onprogress,
  });
  if (mine !== showing) return;
  if (!json.cancelled && json.status !== 0) {
    showerror(json.messages);
    return;
  }
  if (json.cancelled && steps.length < shownrows) {
    setstate('cancelled');
    return;
  }
  shownn = head ? head.n : 0;
  // At a large N most steps hold no ratio: say how to see fewer rows.
  const large = head && head.steps && head.n >= shownrows &&
      !settings.values['skip-empty'] && !settings.values.steps;
  $('tablenote').textContent = (steps.length >= shownrows
      ? `The first ${shownrows.toLocaleString('en')} rows; Download gives ` +
        `them all.`
      : '') + (large
      ? ' At this N most steps hold no ratio: --skip-empty leaves those out, ' +
        'and --steps=FIRST..LAST shows only the steps you want.'
      : '');
  renderany(head, steps, Number(settings.values.precision ?? 3));
  let text = '';
  const decoder = new TextDecoder();
  let bytes = 0;
  let textrun = null;
  const result = await runtool(argsof(settings), {
    started: (run) => { textrun = run; },
    onblock: (block) => {
      if (bytes >= shownbytes) return;
      bytes += block.length;
      text += decoder.decode(block, { stream: true });
      if (bytes >= shownbytes) setTimeout(() => cancel(textrun));
    },
  });
  if (mine !== showing) return;
  if (result.cancelled && bytes < shownbytes) {
    setstate('cancelled');
    return;
  }
  if (!result.cancelled && result.status !== 0) {
    showerror(result.messages);
    return;
  }
  text += decoder.decode();
  $('text').textContent = text;
  $('textnote').textContent = bytes >= shownbytes
      ? `The first ${(shownbytes >> 20)} MiB; Download gives the whole table.`
      : '';
  setstate('done');
}

let downloading = 0;  // counts the downloads asked for, as `showing` does
let downloadrun = null;  // the run of the latest download

// Writes the whole table of the form's settings into a file, or says why
// it cannot. The progress bar goes on every way out.
async function download() {
  const mine = ++downloading;
  const settings = readform();
  const format = settings.values.format ?? 'code';
  const progress = progressfor('Writing the file', shownn);
  document.body.dataset.download = 'running';
  const started = performance.now();
  let result = null;
  // A new download takes the place of one still running.
  if (downloadrun) cancel(downloadrun);
  try {
    // The worker makes the file itself, a blob of a blob for each block.
    result = await runtool(argsof(settings), {
      started: (run) => { downloadrun = run; },
      onprogress: progress.onprogress,
    }, true);
  } finally {
    progress.stop();
  }
  if (mine !== downloading) return;
  if (result.cancelled) {
    document.body.dataset.download = 'cancelled';
    $('status').textContent = 'Download cancelled.';
    return;
  }
  if (result.status !== 0) {
    showmessages(result.messages);
    $('status').textContent = 'Nothing was downloaded.';
    document.body.dataset.download = 'error';
    return;
  }
  const file = result.file;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(file);
  link.download = `edoratios-${settings.n || 'val'}.${extensions[format]}`;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  window.edoratiosdownloadms = performance.now() - started;
  window.edoratiosrunms = result.ms;
  window.edoratiosdownloadname = link.download;
  $('status').textContent = `Downloaded ${file.size.toLocaleString('en')} ` +
      `bytes in ${(window.edoratiosdownloadms / 1000).toFixed(2)} s.`;
  document.body.dataset.download = 'done';
}

async function main() {
  description = await startworker();
  $('version').textContent = `Version ${description.version}.`;
  buildform();
  const settings = fromquery(location.search);
  writeform(settings);
  history.replaceState(settings, '', toquery(settings));
  $('settings').addEventListener('submit', (event) => {
    event.preventDefault();
    const next = readform();
    history.pushState(next, '', toquery(next));
    show(next);
  });
  window.addEventListener('popstate', () => {
    const back = fromquery(location.search);
    writeform(back);
    show(back);
  });
  $('cancel').addEventListener('click', (event) => {
    cancel();
    $('status').textContent = 'Cancelled.';
    // From the click to the run stopped, for the tests.
    window.edoratioscancelms = performance.now() - event.timeStamp;
  });
  $('copy').addEventListener('click', async () => {
    await navigator.clipboard.writeText($('text').textContent);
    $('status').textContent = 'Copied.';
  });
  $('download').addEventListener('click', download);
  show(settings);
}

main();
