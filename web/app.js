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
    if (value === true) args.push(option.letter ? `-${option.letter}`
                                                : `--${option.name}`);
    else if (option.letter) args.push(`-${option.letter}`, value);
    else args.push(`--${option.name}=${value}`);
  }
  if (settings.n !== '') {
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
  const settings = { n: query.get('n') ?? '12', values: {} };
  for (const option of description.options) {
    if (!option.field || !query.has(keyof(option))) continue;
    settings.values[option.name] =
        option.field === 'flag' ? true : query.get(keyof(option));
  }
  return settings;
}

// Copy and Download have something to work on once a table is shown.
function setstate(state) {
  document.body.dataset.state = state;
  $('copy').disabled = $('download').disabled = state !== 'done';
}

// The progress bar, for any run that takes more than a moment.
function progressfor(label, n) {
  let shown = false;
  const timer = setTimeout(() => {
    shown = true;
    $('progresslabel').textContent = label;
    $('progress').value = 0;
    $('progressbox').hidden = false;
  }, 150);
  return {
    onprogress: (step) => {
      if (n > 0) $('progress').value = Math.min(1, step / n);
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
function cellof(step, t) {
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
    if (step.errors) notes.push(signed(errors[i], 3));
    if (step.relerrors) notes.push(signed(relerrors[i], 1) + '%');
    return notes.length ? `${ratio} (${notes.join(', ')})` : ratio;
  }).join(', ');
}

function rendertable(head, steps) {
  const names = head.limits.map((limit) => `${limit}-limit`);
  const cents = steps.length > 0 && steps[0].cents !== undefined;
  const rows = steps.map((step) =>
      `<tr><td class="number">${step.step}</td>` +
      (cents ? `<td class="number">${step.cents.toFixed(3)}</td>` : '') +
      head.limits.map((_, t) => `<td>${escape(cellof(step, t))}</td>`)
          .join('') + '</tr>').join('');
  $('tablebox').innerHTML = `<table><thead><tr><th class="number">Step</th>` +
      (cents ? '<th class="number">Cents</th>' : '') +
      names.map((name) => `<th>${name}</th>`).join('') +
      `</tr></thead><tbody>${rows}</tbody></table>`;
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
      } else if (line.startsWith('{"step":')) {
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
  const progress = progressfor('Working out the table', Number(settings.n));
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
  rendertable(head ?? { limits: [] }, steps);
  $('tablenote').textContent = steps.length >= shownrows && head.n >= shownrows
      ? `The first ${shownrows.toLocaleString('en')} of ` +
        `${head.n.toLocaleString('en')} rows; Download gives them all.`
      : '';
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
