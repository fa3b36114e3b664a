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
let current = null;  // the run in progress: its handlers and how it ends
let shownn = 0;   // N of the table shown, for the progress of a download

// A fresh worker, and the promise of the options it describes.
function startworker() {
  worker = new Worker('worker.js');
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

function onworker({ data }) {
  if (!current) return;
  if (data.kind === 'block') current.onblock(data.block);
  else if (data.kind === 'progress') current.onprogress(data.step);
  else if (data.kind === 'message') current.messages.push(data.text);
  else if (data.kind === 'done') {
    const run = current;
    current = null;
    run.resolve({ status: data.status, messages: run.messages, ms: data.ms,
                  file: data.file });
  }
}

// Runs the tool; resolves with its status and messages, or with
// `cancelled` once cancel() has stopped it.
async function runtool(args, handlers, file = false) {
  await ready;
  return new Promise((resolve) => {
    current = { onblock: () => {}, onprogress: () => {}, ...handlers,
                messages: [], resolve };
    worker.postMessage({ args, input: '', file });
  });
}

// Stops the run at once: the worker goes, and a new one takes its place.
// With `run`, only if that run is still the one in progress.
function cancel(only) {
  if (!current || (only !== undefined && current !== only)) return;
  const run = current;
  current = null;
  worker.terminate();
  startworker();
  run.resolve({ cancelled: true, messages: run.messages });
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
function cellof(step, t, settings) {
  const many = settings.values.count !== undefined &&
               settings.values.count !== '1';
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

function rendertable(head, steps, settings) {
  const names = head.limits.map((limit) => `${limit}-limit`);
  const cents = steps.length > 0 && steps[0].cents !== undefined;
  const rows = steps.map((step) =>
      `<tr><td class="number">${step.step}</td>` +
      (cents ? `<td class="number">${step.cents.toFixed(3)}</td>` : '') +
      head.limits.map((_, t) => `<td>${escape(cellof(step, t, settings))}</td>`)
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

// Shows the table of the settings: its first rows as an HTML table, from a
// run in JSON, and the chosen format's text, from a second run.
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
  let head = null;
  const steps = [];
  const progress = progressfor('Working out the table', Number(settings.n));
  const json = await runtool(argsof(settings, 'json'), {
    onblock: jsonreader((h) => { head = h; }, (step) => {
      if (steps.length === shownrows) return;
      steps.push(step);
      if (steps.length === shownrows) {
        const run = current;
        setTimeout(() => cancel(run));
      }
    }),
    onprogress: progress.onprogress,
  });
  if (mine !== showing) return;
  if (!json.cancelled && json.status !== 0) {
    progress.stop();
    showmessages(json.messages);
    $('tablebox').innerHTML = '';
    $('text').textContent = '';
    $('tablenote').textContent = $('textnote').textContent = '';
    setstate('error');
    return;
  }
  if (json.cancelled && steps.length < shownrows) {
    progress.stop();
    setstate('cancelled');
    return;
  }
  shownn = head ? head.n : 0;
  rendertable(head ?? { limits: [] }, steps, settings);
  $('tablenote').textContent = steps.length >= shownrows && head.n >= shownrows
      ? `The first ${shownrows.toLocaleString('en')} of ` +
        `${head.n.toLocaleString('en')} rows; Download gives them all.`
      : '';
  let text = '';
  const decoder = new TextDecoder();
  let bytes = 0;
  const result = await runtool(argsof(settings), {
    onblock: (block) => {
      if (bytes >= shownbytes) return;
      bytes += block.length;
      text += decoder.decode(block, { stream: true });
      if (bytes >= shownbytes) {
        const run = current;
        setTimeout(() => cancel(run));
      }
    },
  });
  progress.stop();
  if (mine !== showing) return;
  if (result.cancelled && bytes < shownbytes) {
    setstate('cancelled');
    return;
  }
  text += decoder.decode();
  $('text').textContent = text;
  $('textnote').textContent = bytes >= shownbytes
      ? `The first ${(shownbytes >> 20)} MiB; Download gives the whole table.`
      : '';
  setstate('done');
}


async function download() {
  const settings = readform();
  const format = settings.values.format ?? 'code';
  const progress = progressfor('Writing the file', shownn);
  document.body.dataset.download = 'running';
  const started = performance.now();
  // The worker makes the file itself, a blob of a blob for each block.
  const result = await runtool(argsof(settings),
                               { onprogress: progress.onprogress }, true);
  progress.stop();
  if (result.cancelled) {
    document.body.dataset.download = 'cancelled';
    $('status').textContent = 'Download cancelled.';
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
