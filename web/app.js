// The page: a form made from the tool's own table of options, turned into
// an argument vector for the tool's own parser, which runs in a worker.
// The settings live in the address, so that a link shows the same table.
'use strict';

const shownrows = 10000;
const shownbytes = 1 << 20;
// Of that text, the page lays out no more than this: a megabyte in a <pre>
// holds the page's thread for more than 100 ms. Copy takes all of it.
const laidbytes = 1 << 17;
const defaultlimits = '5,7,11,13';
const extensions = { code: 'txt', wikitable: 'txt', markdown: 'md',
                     csv: 'csv', tsv: 'tsv', json: 'json', text: 'txt' };
// A table of more rows than this has only those in view drawn.
const virtualabove = 500;
// Above this many bytes a download asks first.
const askabove = 1e9;
const $ = (id) => document.getElementById(id);

let description = null;
// Workers, each a lane of runs in turn: the table shown, and the file of a
// download in as many parts as `fileparts`, each part a lane of its own,
// so that showing a table never stops a download and a large step table is
// written by several workers at once.
const fileparts = Math.max(1, Math.min(2, navigator.hardwareConcurrency || 1));
const filelanes = Array.from({ length: fileparts }, (_, i) => `file${i}`);
const lanes = {};
// The runs the workers have been asked for and have not finished, by their
// ids: a message of any other id belongs to a run that has ended, and is
// dropped.
const runs = new Map();
let lastid = 0;
let shownn = 0;   // N of the table shown, for the progress of a download

// A fresh worker for the lane, and the promise of the options it describes.
function startworker(name) {
  const worker = new Worker('worker.js');
  const lane = { name, worker, ready: null };
  worker.onerror = (event) => onworkererror(lane, event);
  lane.ready = new Promise((resolve) => {
    worker.onmessage = ({ data }) => {
      if (data.kind === 'ready') {
        worker.onmessage = onworker;
        resolve(data.description);
      }
    };
  });
  lanes[name] = lane;
  return lane.ready;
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
  else if (data.kind === 'progress') run.onprogress(data.step, data.bytes);
  else if (data.kind === 'message') run.messages.push(data.text);
  else if (data.kind === 'done')
    finish(run, { status: data.status, ms: data.ms, file: data.file });
}

// A worker itself failed: every run it had ends with the reason, and a
// new worker takes its place.
function onworkererror(lane, event) {
  event.preventDefault();
  const reason = `edoratios: the page's worker failed: ${event.message}`;
  lane.worker.terminate();
  const ended = [...runs.values()].filter((run) => run.lane === lane.name);
  startworker(lane.name);
  for (const run of ended) {
    run.messages.push(reason);
    finish(run, { status: 1 });
  }
}

// Runs the tool in a lane; resolves with its status and messages, or with
// `cancelled` once cancel() has stopped it. `handlers` may say where the
// run is kept, so that it can be cancelled. With `file`, the worker makes a
// file of the table, or of the part `part` of `parts` of its steps.
async function runtool(args, handlers, lane = 'show', file = false, part = 0,
                       parts = 1) {
  await (lanes[lane] ?? { ready: startworker(lane) }).ready;
  return new Promise((resolve) => {
    const run = { onblock: () => {}, onprogress: () => {}, ...handlers,
                  id: ++lastid, args, lane, file, part, parts,
                  messages: [], heard: false, resolve };
    runs.set(run.id, run);
    if (handlers.started) handlers.started(run);
    post(run);
  });
}

function post(run) {
  lanes[run.lane].worker.postMessage({ id: run.id, args: run.args, input: '',
                                       file: run.file, part: run.part,
                                       parts: run.parts });
}

// Stops the runs of a lane at once: its worker goes, and a new one takes
// its place. With a run for `only`, that run alone, if it has not ended:
// the runs of its lane that the worker had not yet begun go to the new
// worker. With no lane, the runs of every lane; with 'file', those of a
// download.
function cancel(only) {
  if (only === undefined || only === 'file') {
    for (const name of only === 'file' ? filelanes : Object.keys(lanes))
      cancel(name);
    return;
  }
  const name = typeof only === 'string' ? only : only.lane;
  if (typeof only !== 'string' && !runs.has(only.id)) return;
  const live = [...runs.values()].filter((run) => run.lane === name);
  if (live.length === 0) return;
  lanes[name].worker.terminate();
  const ready = startworker(name);
  for (const run of live) {
    if (typeof only === 'string' || run === only || run.heard) {
      finish(run, { cancelled: true });
    } else {
      ready.then(() => post(run));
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

// The kind of table, chosen first: each shows only the options it takes,
// as the tool's table of options says.
function buildkinds() {
  $('kinds').insertAdjacentHTML('beforeend', description.tables.map((t, k) =>
      `<label><input type="radio" name="kind" value="${k}"` +
      `${k === 0 ? ' checked' : ''}> ${t.label}</label>`).join(''));
  for (const radio of document.querySelectorAll('input[name="kind"]'))
    radio.addEventListener('change', changekind);
}

// A format left at one table's default moves to the next table's.
let shownkind = 0;
function changekind() {
  const format = $('option-format');
  if (format.value === description.tables[shownkind].format) {
    format.value = description.tables[currentkind()].format;
    showpurpose();
  }
  showkind();
}

function currentkind() {
  return Number(document.querySelector('input[name="kind"]:checked').value);
}

// An option that asks for a table is the tab itself when it takes no value,
// and the table's own first field when it does.
function showkind() {
  const kind = currentkind();
  shownkind = kind;
  for (const option of description.options) {
    if (!option.field) continue;
    const wrapper = $(idof(option) + '-field');
    const asks = description.tables.some((t) => t.option === option.name);
    wrapper.hidden = !option.tables.includes(kind) ||
        (asks && option.field === 'flag');
  }
  // A search over N takes its N from its range.
  $('n').closest('.field').hidden = description.tables[kind].option === 'edos';
}

// The options most tables are read with come first; the rest wait under
// More options.
const commonoptions = ['format', 'limits', 'cents', 'ratio', 'edos', 'records'];

function buildform() {
  const box = $('options');
  const more = document.createElement('details');
  more.id = 'more';
  more.innerHTML = '<summary>More options</summary><div id="moreoptions"></div>';
  box.after(more);
  // N is the first of the options, in the same rows.
  box.appendChild($('n').closest('.field'));
  buildkinds();
  for (const option of description.options) {
    if (!option.field) continue;
    const wrapper = document.createElement('div');
    wrapper.className = 'field';
    wrapper.id = idof(option) + '-field';
    const flag = option.letter ? `-${option.letter}, ` : '';
    const title = `${flag}--${option.name}`;
    // A plain label, the flag beside it, and the help under both.
    const label = (flag) => `<span class="label">${option.label}</span> ` +
        `<code>${flag}</code>`;
    const help = `<small id="${idof(option)}-help">${helptext(option)}</small>`;
    const described = `aria-describedby="${idof(option)}-help"`;
    if (option.field === 'flag') {
      wrapper.classList.add('check');
      wrapper.innerHTML = `<input type="checkbox" id="${idof(option)}" ` +
          `${described}><label for="${idof(option)}">${label(title)}` +
          `</label>${help}`;
    } else if (option.field === 'primes') {
      const boxes = description.primes.map((p) =>
          `<label><input type="checkbox" name="${idof(option)}" value="${p}"` +
          `${defaultlimits.split(',').includes(String(p)) ? ' checked' : ''}>` +
          ` ${p}</label>`).join(' ');
      wrapper.innerHTML = `<fieldset id="${idof(option)}" ${described}>` +
          `<legend>${label(title + '=' + option.argument)}</legend>${boxes}` +
          `</fieldset>${help}`;
    } else if (option.field === 'format') {
      const choices = description.formats.map((f) =>
          `<option value="${f}">${f}</option>`).join('');
      wrapper.innerHTML = `<label for="${idof(option)}">` +
          `${label(title + '=' + option.argument)}</label>` +
          `<select id="${idof(option)}" aria-describedby="formatpurpose">` +
          `${choices}</select><small id="formatpurpose"></small>`;
    } else if (option.choices) {
      // An option whose word may be left out: off, on, or on with a word.
      const words = option.choices.split(',');
      const choices = ['<option value="">off</option>',
          `<option value="${words[0]}">on</option>`,
          ...words.slice(1).map((w) => `<option value="${w}">${w}</option>`)]
          .join('');
      wrapper.innerHTML = `<label for="${idof(option)}">` +
          `${label(`${flag}--${option.name}[=${option.argument}]`)}</label>` +
          `<select id="${idof(option)}" ${described}>${choices}</select>` +
          help;
    } else {
      const numeric = option.field === 'number' ? ' inputmode="numeric"' : '';
      wrapper.innerHTML = `<label for="${idof(option)}">` +
          `${label(title + '=' + option.argument)}</label>` +
          `<input type="text" id="${idof(option)}"${numeric} ` +
          `autocomplete="off" spellcheck="false" ${described}>${help}`;
    }
    (commonoptions.includes(option.name) ? box : $('moreoptions'))
        .appendChild(wrapper);
  }
}

// The line under the format that says what it is for.
function showpurpose() {
  const format = $('option-format').value;
  const index = description.formats.indexOf(format);
  $('formatpurpose').textContent =
      index >= 0 ? description.purposes[index] : 'not a format the tool knows';
}

// The form's settings: N, and the value of every option that differs from
// its default (true for a ticked box).
function readform() {
  const settings = { n: $('n').value.trim(), values: {} };
  const kind = currentkind();
  // With a val, N is the val's; an N typed beside it goes to the tool too,
  // which says so where they differ.
  for (const option of description.options) {
    if (!option.field) continue;
    // An option of another table is not read: it cannot be chosen.
    if (!option.tables.includes(kind)) continue;
    let value = null;
    if (description.tables[kind].option === option.name &&
        option.field === 'flag') {
      value = true;
    } else if (option.field === 'flag') {
      value = $(idof(option)).checked ? true : null;
    } else if (option.field === 'primes') {
      const ticked = [...document.querySelectorAll(
          `input[name="${idof(option)}"]:checked`)].map((box) => box.value);
      value = ticked.join(',') === defaultlimits ? null : ticked.join(',');
    } else if (option.field === 'format') {
      value = $(idof(option)).value;
    } else if (option.choices) {
      value = $(idof(option)).value || null;
    } else {
      value = $(idof(option)).value.trim() || null;
    }
    if (value !== null) settings.values[option.name] = value;
  }
  // The format the table has without -f is left out of its command line.
  if (settings.values.format === defaultformat(settings.values))
    delete settings.values.format;
  return settings;
}

// The kind of table that settings ask for: the first whose option they give.
function kindof(values) {
  const kind = description.tables.findIndex((t) => t.option && values[t.option]);
  return kind < 0 ? 0 : kind;
}

// The format of the table asked for when none is given: each kind of table
// has its own, as the tool's table of them says.
function defaultformat(values) {
  return description.tables[kindof(values)].format;
}

function writeform(settings) {
  $('n').value = settings.n;
  // Settings of the options further down show them.
  if (Object.keys(settings.values).some((name) => !commonoptions.includes(name) &&
      !description.tables.some((t) => t.option === name)))
    $('more').open = true;
  document.querySelector(
      `input[name="kind"][value="${kindof(settings.values)}"]`).checked = true;
  showkind();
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
      // A format the tool does not know stays in the select, to be marked.
      const select = $(idof(option));
      for (const stray of select.querySelectorAll('option.stray'))
        stray.remove();
      if (value !== undefined && !description.formats.includes(value)) {
        const stray = document.createElement('option');
        stray.className = 'stray';
        stray.value = value;
        stray.textContent = value === '' ? '(none)' : value;
        select.appendChild(stray);
      }
      select.value = value ?? defaultformat(settings.values);
      showpurpose();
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
  // A table of equal divisions takes its N from its range; an N beside a
  // val goes too, for the tool to hold it to the val's.
  if (settings.n !== '' && !settings.values.edos) {
    if (settings.n.startsWith('-')) args.push('--');
    args.push(settings.n);
  }
  return args;
}

// FIRST..LAST as two numbers, or null.
function rangeof(text) {
  const range = /^(\d+)\.\.(\d+)$/.exec(text ?? '');
  return range ? [Number(range[1]), Number(range[2])] : null;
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
  // With a val, N is the val's; a table of equal divisions has none.
  const settings = {
    n: query.has('val') ? '' : query.get('n') ?? (query.has('edos') ? '' : '12'),
    values: {} };
  for (const option of description.options) {
    if (!option.field || !query.has(keyof(option))) continue;
    const value = query.get(keyof(option));
    // A box is ticked by its bare name, or any word but 0, off or false.
    if (option.field === 'flag' && /^(0|off|false|no)$/i.test(value))
      continue;
    settings.values[option.name] = option.field === 'flag' ? true
        : option.choices && value === '' ? option.choices.split(',')[0]
        : value;
  }
  // As in the form, the format the table has without -f is left out, so
  // that ?f=code is the table of ?n=12 and Download knows it.
  if (settings.values.format === defaultformat(settings.values))
    delete settings.values.format;
  return settings;
}

// Copy and Download have something to work on once a table is shown.
function setstate(state) {
  document.body.dataset.state = state;
  $('copy').disabled = $('download').disabled = state !== 'done';
}

// The progress bar, for any run that takes more than a moment: the table's
// under the form, a download's beside Download (`box` 'fileprogress').
function progressfor(label, n, before = 0, box = 'progress') {
  let shown = false;
  const timer = setTimeout(() => {
    shown = true;
    $(`${box}label`).textContent = label;
    $(box).value = 0;
    $(`${box}box`).hidden = false;
    // A long run shows its progress and its Cancel where they can be seen.
    $(`${box}box`).scrollIntoView({ block: 'nearest' });
  }, 150);
  return {
    onprogress: (step) => {
      if (n > before)
        $(box).value = Math.min(1, (step - before) / (n - before));
    },
    stop: () => {
      clearTimeout(timer);
      if (shown) $(`${box}box`).hidden = true;
    },
  };
}

function escape(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;');
}

// A cell of the HTML table from a step of the JSON table, as the text
// formats write it, each ratio a button to hear it.
function cellhtml(step, t, decimals) {
  // Several places a cell make each cell a list.
  const many = Array.isArray(step.ratios[t]);
  const ratios = many ? step.ratios[t] : [step.ratios[t]];
  const errors = step.errors ? (many ? step.errors[t] : [step.errors[t]]) : [];
  const relerrors =
      step.relerrors ? (many ? step.relerrors[t] : [step.relerrors[t]]) : [];
  if (ratios.length === 0 || ratios[0] === null) return '?';
  return ratios.map((ratio, i) => {
    const notes = [];
    if (step.errors) notes.push(signedtext(errors[i], decimals));
    if (step.relerrors) notes.push(signedtext(relerrors[i], 1) + '%');
    return `<button type="button" class="ratio" data-ratio="${ratio}">` +
        `${ratio}</button>${notes.length ? ` (${notes.join(', ')})` : ''}`;
  }).join(', ');
}

function steprow(head, step, cents, decimals) {
  return `<tr><td class="number step"><button type="button" class="step" ` +
      `data-step="${step.step}">${step.step}</button></td>` +
      (cents ? `<td class="number">${step.cents.toFixed(decimals)}</td>` : '') +
      head.limits.map((_, t) => `<td>${cellhtml(step, t, decimals)}</td>`)
          .join('') + '</tr>';
}

// Puts the rows into the table. A long table has in it only the rows in
// view and a margin around them, drawn again as it scrolls, with a spacer
// above and below for the rest: drawing thousands of rows at once would
// hold the page for seconds. Its rows are kept to one line each, so that
// every row is as high as the first.
// The table is one stop for Tab, as the grid pattern has it: one button,
// at the cell of the cursor or else in the first row drawn, takes the
// focus from Tab, and the arrow keys move among the cells.
function rove(box) {
  const buttons = box.querySelectorAll('tbody button');
  for (const button of buttons) button.tabIndex = -1;
  const at = cellbutton(box, Number(box.dataset.cursorrow),
                        Number(box.dataset.cursorcolumn));
  const stop = at ?? buttons[0];
  if (stop) stop.tabIndex = 0;
  markchord(box);
  return at;
}

function cellbutton(box, row, column) {
  const tr = box.querySelector(`tbody tr[aria-rowindex="${row}"]`);
  return tr?.children[column]?.querySelector('button') ?? null;
}

function ongridkey(event) {
  const box = $('tablebox');
  const button = event.target.closest('tbody button');
  if (!button) return;
  if (event.shiftKey && (event.key === 'Enter' || event.key === ' ')) {
    event.preventDefault();
    choose(button);
    return;
  }
  const td = button.closest('td');
  const tr = td.parentElement;
  const rowcount = Number(box.dataset.rows) + 1;
  let row = Number(tr.getAttribute('aria-rowindex'));
  let column = [...tr.children].indexOf(td);
  // Left and right go from button to button of the row, so that each of a
  // cell's ratios, a list or the commas of a subgroup, can be reached.
  if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
    event.preventDefault();
    const buttons = [...tr.querySelectorAll('button')];
    const next = buttons[buttons.indexOf(button) + (event.key === 'ArrowRight' ? 1 : -1)];
    if (!next) return;
    box.dataset.cursorrow = String(row);
    box.dataset.cursorcolumn = String([...tr.children].indexOf(next.closest('td')));
    rove(box);
    for (const b of box.querySelectorAll('tbody button')) b.tabIndex = b === next ? 0 : -1;
    next.focus();
    next.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    return;
  }
  const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1],
                  ArrowRight: [0, 1], PageUp: [-10, 0], PageDown: [10, 0] };
  if (event.key === 'Home') column = 0;
  else if (event.key === 'End') column = tr.children.length - 1;
  else if (moves[event.key]) {
    row += moves[event.key][0];
    column += moves[event.key][1];
  } else {
    return;
  }
  event.preventDefault();
  row = Math.min(Math.max(row, 2), rowcount);
  column = Math.min(Math.max(column, 0), tr.children.length - 1);
  // A cell with no button, as ? is, is passed over in the way of the move.
  const step = moves[event.key]?.[1] ?? (event.key === 'Home' ? 1 : -1);
  for (let tries = 0; tries < tr.children.length; ++tries) {
    const found = cellbutton(box, row, column);
    if (found || !box.querySelector(`tbody tr[aria-rowindex="${row}"]`)) break;
    if (step === 0) break;
    column += step;
    if (column < 0 || column >= tr.children.length) break;
  }
  box.dataset.cursorrow = String(row);
  box.dataset.cursorcolumn = String(column);
  const target = rove(box);
  if (target) {
    target.focus();
    target.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    return;
  }
  // A row not drawn yet: scroll to it, and focus it once it is.
  const height = tr.getBoundingClientRect().height || 24;
  box.scrollTop = Math.max(0, (row - 2) * height - box.clientHeight / 2);
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const later = rove(box);
    if (later) later.focus();
  }));
}

function putrows(table, rows, rowhtml) {
  const box = $('tablebox');
  const body = document.createElement('tbody');
  table.appendChild(body);
  table.setAttribute('aria-rowcount', String(rows.length + 1));
  box.dataset.rows = String(rows.length);
  box.onscroll = null;
  const row = (i) => rowhtml(rows[i]).replace('<tr',
      `<tr aria-rowindex="${i + 2}"${i % 2 ? ' class="even"' : ''}`);
  table.setAttribute('role', 'grid');
  box.dataset.cursorrow = '2';
  box.dataset.cursorcolumn = '0';
  chord.clear();
  if (rows.length <= virtualabove) {
    body.innerHTML = rows.map((_, i) => row(i)).join('');
    rove(box);
    return;
  }
  table.classList.add('virtual');
  body.innerHTML = row(0);
  const height = body.firstChild.getBoundingClientRect().height || 24;
  const spacer = (rowcount) => rowcount > 0
      ? `<tr class="spacer" aria-hidden="true" style="height:` +
        `${rowcount * height}px"></tr>` : '';
  let drawnfrom = -1;
  const draw = () => {
    const inview = Math.ceil(Math.max(box.clientHeight, window.innerHeight) /
                             height);
    const from = Math.max(0, Math.floor(box.scrollTop / height) - inview);
    if (from === drawnfrom) return;
    drawnfrom = from;
    const to = Math.min(rows.length, from + 3 * inview);
    let html = spacer(from);
    for (let i = from; i < to; ++i) html += row(i);
    body.innerHTML = html + spacer(rows.length - to);
    rove(box);
  };
  let pending = false;
  box.onscroll = () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; draw(); });
  };
  draw();
}

function rendertable(head, steps, decimals) {
  const names = head.limits.map((limit) =>
      description.limitnames[description.primes.indexOf(limit)]);
  const cents = steps.length > 0 && steps[0].cents !== undefined;
  $('tablebox').innerHTML = `<table><thead><tr><th class="number">Step</th>` +
      (cents ? '<th class="number">Cents</th>' : '') +
      names.map((name) => `<th>${name}</th>`).join('') +
      `</tr></thead></table>`;
  $('tablebox').dataset.n = head.n ?? '';
  putrows($('tablebox').firstChild, steps,
          (step) => steprow(head, step, cents, decimals));
}

// The tables of plain columns: a row of JSON a row of the table, each cell
// as the text formats write it, and a chart beside.
const columnnames = {
  harmonic: 'Harmonic', steps: 'Steps', reduced: 'Reduced', cents: 'Cents',
  error: 'Error (¢)', relerror: 'Error (%)', n: 'N',
  consistency: 'Consistency limit', distinct: 'Distinct consistency limit',
  ratio: 'Ratio', nearest: 'Nearest step', nearesterror: 'Nearest error (¢)',
  nearestrelerror: 'Nearest error (%)', primelimit: 'Prime limit',
  oddlimit: 'Odd limit',
};

// The command line's own names: the ratio table's steps are the val's.
function columnname(key, head) {
  const prime = /^relerror(\d+)$/.exec(key);
  if (head && head.ratios && key === 'steps') return "Val's step";
  return prime ? `Error of ${prime[1]} (%)` : columnnames[key] ?? key;
}

// As the text formats write a value: a plus for a positive one, no sign
// for one that rounds to zero.
function signedtext(value, digits) {
  const text = Math.abs(value).toFixed(digits);
  return /[1-9]/.test(text) ? (value < 0 ? '-' : '+') + text : text;
}

function celltext(key, value, head, decimals) {
  if (key === 'cents') return value.toFixed(decimals);
  if (key === 'error' || key === 'nearesterror')
    return signedtext(value, decimals);
  if (key.startsWith('relerror') || key === 'nearestrelerror')
    return signedtext(value, 1);
  if ((key === 'consistency' || key === 'distinct') && value >= head.lookedto)
    return `at least ${value}`;
  return String(value);
}

function rendercolumns(head, rows, decimals) {
  const keys = rows.length > 0 ? Object.keys(rows[0]) : [];
  $('tablebox').innerHTML = `<table><thead><tr>` +
      keys.map((k) => `<th class="number">${escape(columnname(k, head))}</th>`)
          .join('') + `</tr></thead></table>`;
  $('tablebox').dataset.n = head.n ?? '';
  // Each table plays: a ratio as itself; the steps of the ratio table and
  // the reduced step of a harmonic as steps, a harmonic within the octave
  // as its ratio; and a row of the search over N opens that N's steps.
  const button = (kind, data, text) =>
      `<td class="number"><button type="button" class="${kind}" ` +
      `data-${kind}="${data}">${escape(text)}</button></td>`;
  const cell = (k, row) => {
    const text = celltext(k, row[k], head, decimals);
    if (k === 'ratio')
      return `<td><button type="button" class="ratio" data-ratio="${row[k]}">` +
          `${row[k]}</button></td>`;
    if (head.ratios && (k === 'steps' || k === 'nearest'))
      return button('step', row[k], text);
    if (head.harmonics && k === 'reduced') return button('step', row[k], text);
    if (head.harmonics && k === 'harmonic') {
      let below = 1;
      while (below * 2 <= row[k]) below *= 2;
      return button('ratio', `${row[k]}/${below}`, text);
    }
    if (head.edos && k === 'n')
      return `<td class="number"><a href="?n=${row[k]}">${escape(text)}</a></td>`;
    return `<td class="number">${escape(text)}</td>`;
  };
  putrows($('tablebox').firstChild, rows,
          (row) => '<tr>' + keys.map((k) => cell(k, row)).join('') + '</tr>');
}

// What N tempers: a row a subgroup, each comma as the text formats write
// it, a ratio or, where it has none, its exponents.
function rendertemperaments(head, rows, decimals) {
  $('tablebox').innerHTML = '<table><thead><tr><th>Subgroup</th>' +
      '<th>Comma basis</th><th>Mapping</th>' +
      '<th class="number">Optimal octave stretch (¢)</th>' +
      '<th class="number">Tuning error (¢)</th>' +
      '<th class="number">Tuning error (%)</th></tr></thead></table>';
  $('tablebox').dataset.n = head.n ?? '';
  const comma = (text, monzo) => text !== null
      ? `<button type="button" class="ratio" data-ratio="${text}">${text}` +
        '</button>'
      : escape(`[${monzo.join(' ')}⟩`);
  putrows($('tablebox').firstChild, rows, (row) => '<tr>' +
      `<td>${escape(row.subgroup)}</td>` +
      `<td>${row.commas.map((c, i) => comma(c, row.monzos[i])).join(', ')}` +
      `</td><td>${escape(`⟨${row.mapping.join(' ')}]`)}</td>` +
      `<td class="number">${signedtext(row.stretch, decimals)}</td>` +
      `<td class="number">${row.error.toFixed(decimals)}</td>` +
      `<td class="number">${row.relerror.toFixed(2)}</td></tr>`);
}

// Inline SVG, no library: a bar for each harmonic's relative error.
// A chart is drawn at the width it takes on the screen, one unit of it a
// CSS pixel, so that its labels keep their size (11 px) on a phone; it is
// drawn again when that width changes.
function chartwidth() {
  const box = Math.floor($('chartbox').getBoundingClientRect().width);
  return Math.max(240, Math.min(640, box || 640));
}

function svgof(width, height, label, body) {
  return `<svg width="${width}" height="${height}" ` +
      `viewBox="0 0 ${width} ${height}" role="img" aria-label="${label}">` +
      `${body}</svg>`;
}

function harmonicschart(head, rows) {
  const width = chartwidth();
  const height = 220;
  const middle = height / 2;
  const slot = (width - 40) / Math.max(1, rows.length);
  // Every harmonic's label where they fit, else every second, third...
  const widest = Math.max(1, ...rows.map((row) => String(row.harmonic).length));
  const every = Math.ceil((widest * 7 + 4) / slot);
  const bars = rows.map((row, i) => {
    const size = Math.min(1, Math.abs(row.relerror) / 50) * (middle - 24);
    const x = 30 + i * slot + slot * 0.15;
    const y = row.relerror < 0 ? middle : middle - size;
    const label = i % every === 0
        ? `<text x="${(x + slot * 0.35).toFixed(1)}" y="${height - 4}" ` +
          `text-anchor="middle">${row.harmonic}</text>` : '';
    return `<rect x="${x.toFixed(1)}" y="${y.toFixed(1)}" ` +
        `width="${(slot * 0.7).toFixed(1)}" height="${size.toFixed(1)}" ` +
        `class="${row.relerror < 0 ? 'flat' : 'sharp'}"><title>` +
        `${row.harmonic}: ${signedtext(row.relerror, 1)}%</title></rect>` +
        label;
  }).join('');
  return svgof(width, height,
      `The relative error of each harmonic of ${head.n} steps`,
      `<text x="4" y="14">+50%</text><text x="4" y="${height - 18}">-50%` +
      `</text><line x1="28" x2="${width}" y1="${middle}" y2="${middle}"/>` +
      bars);
}

// The consistency limit against N, a point for each row.
function edoschart(rows) {
  const width = chartwidth();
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
  return svgof(width, height, 'The consistency limit against N',
      `<text x="2" y="${y(top) + 4}">${top}</text>` +
      `<text x="2" y="${height - 16}">0</text>` +
      `<text x="40" y="${height - 2}">${first}</text>` +
      `<text x="${width - 4}" y="${height - 2}" text-anchor="end">${last}` +
      `</text><line x1="38" x2="${width}" y1="${height - 20}" ` +
      `y2="${height - 20}"/>${points}`);
}

let chart = () => '';
function drawchart(draw) {
  chart = draw;
  $('chartbox').innerHTML = draw();
  $('chartbox').dataset.width = String(chartwidth());
}

// `decimals` of cents, as --precision asks; the JSON's numbers do not keep
// their trailing zeros.
function renderany(head, rows, decimals) {
  if (head && head.harmonics) {
    const limit = (q) => (q >= head.lookedto ? `at least ${q}` : q);
    $('tablenote').textContent = `${head.n} steps: consistency limit ` +
        `${limit(head.consistency)}, distinct consistency limit ` +
        `${limit(head.distinct)}.`;
    drawchart(() => harmonicschart(head, rows));
    return rendercolumns(head, rows, decimals);
  }
  if (head && head.edos) {
    drawchart(() => edoschart(rows));
    return rendercolumns(head, rows, decimals);
  }
  drawchart(() => '');
  if (head && head.ratios) return rendercolumns(head, rows, decimals);
  if (head && head.temperaments)
    return rendertemperaments(head, rows, decimals);
  return rendertable(head ?? { limits: [] }, rows, decimals);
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

// The field each message is about, by the words the tool uses for it: an
// option by its name, N by the words of its faults.
function fieldsat(messages) {
  const fields = new Set();
  for (const message of messages) {
    if (/^Try /.test(message)) continue;
    if (/invalid format/.test(message)) fields.add('option-format');
    for (const [, name] of message.matchAll(/--([a-z][a-z-]*)/g))
      if ($(`option-${name}`)) fields.add(`option-${name}`);
    if (/the val /.test(message)) fields.add('option-val');
    if (/the ratio /.test(message)) fields.add('option-ratio');
    if (/subgroup '/.test(message)) fields.add('option-subgroups');
    if (/comma '/.test(message)) fields.add('option-tempers');
    if (/the step count|needs an N|is not a whole number|is out of range \(-|extra operand|give N|N is -?\d+, but|standard input/
        .test(message))
      fields.add(/the val /.test(message) ? 'option-val' : 'n');
    // getopt's own words name the letter or the option as typed.
    const letter = /option requires an argument -- '?(.)'?|invalid option -- '?(.)'?/
        .exec(message);
    const byletter = letter &&
        description.options.find((o) => o.letter === (letter[1] ?? letter[2]));
    if (byletter && $(idof(byletter))) fields.add(idof(byletter));
  }
  return fields;
}

// The tool's messages, but its pointer to --help, stand beside the first
// field they name, which they describe and which takes the focus; with no
// field named, under the form.
function showmessages(messages) {
  const box = $('messages');
  const shownmessages = messages.filter((m) => !/^Try 'edoratios --help'/.test(m));
  box.textContent = shownmessages.join('\n');
  const marked = fieldsat(messages);
  for (const field of document.querySelectorAll('[aria-invalid]')) {
    if (field.id === 'basepitch' || marked.has(field.id)) continue;
    field.removeAttribute('aria-invalid');
    const described = (field.getAttribute('aria-describedby') ?? '')
        .split(' ').filter((id) => id && id !== 'messages');
    if (described.length) field.setAttribute('aria-describedby', described.join(' '));
    else field.removeAttribute('aria-describedby');
  }
  for (const id of marked) {
    const field = $(id);
    field.setAttribute('aria-invalid', 'true');
    const described = (field.getAttribute('aria-describedby') ?? '').split(' ')
        .filter((d) => d && d !== 'messages');
    field.setAttribute('aria-describedby', [...described, 'messages'].join(' '));
  }
  const first = [...marked][0];
  const home = first ? $(first).closest('.field') : null;
  if (home && shownmessages.length) {
    home.appendChild(box);
    $(first).focus({ preventScroll: true });
    box.scrollIntoView({ block: 'nearest' });
  } else if (box.parentElement !== $('settings')) {
    $('settings').appendChild(box);
  }
}

let showing = 0;  // counts the tables asked for, so that a late one is dropped
// The table shown: its settings, and whether its text is cut short.
let shown = null;

function showerror(messages) {
  showmessages(messages);
  $('tablebox').innerHTML = '';
  $('chartbox').innerHTML = '';
  $('text').textContent = '';
  shown = null;
  $('tablenote').textContent = $('textnote').textContent = '';
  setstate('error');
}

// Shows the table of the settings: its first rows as an HTML table, from a
// run in JSON, and the chosen format's text, from a second run. The
// progress bar goes on every way out.
async function show(settings) {
  const mine = ++showing;
  cancel('show');
  setstate('running');
  showmessages([]);
  $('status').textContent = '';
  const format = settings.values.format ?? defaultformat(settings.values);
  $('formatname').textContent = format;
  $('commandline').textContent =
      ['edoratios', ...argsof(settings)].map(shellquote).join(' ');
  const range = rangeof(settings.values.edos);
  const progress = range
      ? progressfor('Searching the equal divisions', range[1], range[0] - 1)
      : progressfor('Working out the table', Number(settings.n));
  try {
    await showruns(settings, mine, progress);
  } finally {
    progress.stop();
  }
}

// What the page says for itself before the tool runs: no N and nothing
// else to take it from; or a format that the JSON run would hide.
async function refusal(settings) {
  const v = settings.values;
  if (settings.n === '' && !v.val && !v.edos)
    return ['edoratios: give N or a val'];
  if (v.format !== undefined && !description.formats.includes(v.format)) {
    const result = await runtool(argsof(settings), {});
    return result.status === 0 ? null : result.messages;
  }
  return null;
}

async function showruns(settings, mine, progress) {
  const refused = await refusal(settings);
  if (mine !== showing) return;
  if (refused) {
    showerror(refused);
    return;
  }
  let head = null;
  const steps = [];
  let jsonrun = null;
  let reached = null;  // the N or step the run has reached
  const json = await runtool(argsof(settings, 'json'), {
    started: (run) => { jsonrun = run; },
    onblock: jsonreader((h) => { head = h; }, (step) => {
      if (steps.length === shownrows) return;
      steps.push(step);
      if (steps.length === shownrows) setTimeout(() => cancel(jsonrun));
    }),
    onprogress: (step) => {
      reached = step;
      progress.onprogress(step);
    },
  });
  if (mine !== showing) return;
  if (!json.cancelled && json.status !== 0) {
    showerror(json.messages);
    return;
  }
  // A cancelled run leaves no older table under its command line; a search
  // over N keeps the rows it had found, and says how far it came.
  if (json.cancelled && steps.length < shownrows) {
    $('text').textContent = '';
    $('textnote').textContent = '';
    shown = null;
    if (head && head.edos) {
      renderany(head, steps, Number(settings.values.precision ?? 3));
      $('tablenote').textContent = `Cancelled` +
          (reached !== null ? ` at N = ${reached.toLocaleString('en')}` : '') +
          `: the ${steps.length.toLocaleString('en')} rows found so far.`;
    } else {
      $('tablebox').innerHTML = '';
      $('chartbox').innerHTML = '';
      $('tablenote').textContent = 'Cancelled: no table.';
    }
    setstate('cancelled');
    return;
  }
  shownn = head ? head.n : 0;
  $('n').placeholder = settings.values.val && head ? `${head.n}, the val's` : '';
  // At a large N most steps hold no ratio: say how to see fewer rows.
  const large = head && head.steps && head.n >= shownrows &&
      !settings.values['skip-empty'] && !settings.values.steps;
  // A step table of N 0 or less is its head alone, and says why.
  const norows = head && head.steps && head.n <= 0
      ? `N is ${head.n}: the table has no rows, only its head. ` : '';
  $('tablenote').textContent = norows + (steps.length >= shownrows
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
  // Whether any of the table's bytes were left out of the text.
  let dropped = false;
  const result = await runtool(argsof(settings), {
    started: (run) => { textrun = run; },
    onblock: (block) => {
      if (bytes >= shownbytes) {
        dropped = true;
        return;
      }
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
  // Cut at a line's end, where the format has lines.
  const end = text.length <= laidbytes ? text.length
      : Math.max(text.lastIndexOf('\n', laidbytes) + 1, 0) || laidbytes;
  $('text').textContent = text.slice(0, end);
  shown = { settings, text, cut: result.cancelled === true || dropped };
  window.edoratiostext = text;
  const kib = (bytes) => `${Math.round(bytes / 1024).toLocaleString('en')} KiB`;
  $('textnote').textContent = shown.cut
      ? `The first ${kib(end)} of the text shown; Copy takes the first ` +
        `${(shownbytes >> 20)} MiB and Download the whole table.`
      : end < text.length
      ? `The first ${kib(end)} of the text shown; Copy and Download take ` +
        `all ${kib(text.length)}.`
      : '';
  setstate('done');
}

// A download's name says N, or the range of a search over N, and the
// table: edoratios-31-harmonics.csv, edoratios-1-100000-edos.csv.
function downloadname(settings, format) {
  const kind = description.tables[kindof(settings.values)].option;
  const range = rangeof(settings.values.edos);
  const n = range ? `${range[0]}-${range[1]}`
      : settings.n || (settings.values.val ?? 'val').replace(/[^0-9A-Za-z]+/g, '-');
  const suffix = { harmonics: '-harmonics', edos: '-edos', ratio: '-ratios',
                   temperament: '-temperament' }[kind] ?? '';
  return `edoratios-${n}${suffix}.${extensions[format]}`;
}

let downloading = 0;  // counts the downloads asked for, as `showing` does
// A step table of as many steps as this is written in parts side by side.
const splitabove = 100000;

// The size of the whole table, worked out as its file is written from the
// bytes written so far, once they are enough to go by (a block of the
// writer may still be held back); null until then. Only a table of steps
// 1 to N is worked out.
const sizesample = 1 << 19;
function sizefor(settings, n) {
  const v = settings.values;
  if (v.harmonics || v.ratio || v.edos || v.steps || v.temperament)
    return () => null;
  return (step, bytes) =>
      bytes >= sizesample && step > 0 ? bytes / step * n : null;
}

// Asks, in the page, whether to write a file of `size` bytes: true if the
// answer is yes and no later download has been asked for since.
function confirmsize(size, mine) {
  $('bigsize').textContent =
      `The file will take about ${(size / 1e9).toFixed(1)} GB. Write it?`;
  $('big').hidden = false;
  $('writebig').focus();
  return new Promise((resolve) => {
    const answer = (yes) => {
      $('big').hidden = true;
      $('writebig').onclick = $('keepbig').onclick = null;
      resolve(yes && mine === downloading);
    };
    $('writebig').onclick = () => answer(true);
    $('keepbig').onclick = () => answer(false);
  });
}

// Download writes the table shown. When the form says otherwise, it asks
// first which is meant.
function askdownload() {
  if (!shown) return;
  const now = readform();
  if (toquery(now) === toquery(shown.settings)) {
    download(shown.settings);
    return;
  }
  $('changed').hidden = false;
  $('showfirst').focus();
}

// Writes the whole table of the settings into a file, or says why it
// cannot. A file that will pass 1 GB is stopped as soon as that is seen,
// and written again from the start if the answer is yes. The progress bar
// goes on every way out.
async function download(settings) {
  $('changed').hidden = true;
  const mine = ++downloading;
  const format = settings.values.format ?? defaultformat(settings.values);
  document.body.dataset.download = 'running';
  const started = performance.now();
  const n = Number(settings.n || shownn);
  const sizeat = sizefor(settings, n);
  let confirmed = false;
  let toolarge = 0;
  let result = null;
  // A new download takes the place of one still running.
  cancel('file');
  // Each worker writes a part of a step table's steps, which the tool
  // splits where it can and else writes whole in the first.
  const parts = kindof(settings.values) === 0 && n >= splitabove ? fileparts : 1;
  for (;;) {
    const progress = progressfor('Writing the file', parts, 0, 'fileprogress');
    const done = new Array(parts).fill(0);
    try {
      // The workers make the file themselves, a blob of a blob for each
      // block, and it is their blobs one after another.
      const results = await Promise.all(filelanes.slice(0, parts).map(
          (lane, part) => runtool(argsof(settings), {
            onprogress: (step, bytes) => {
              const share = n / parts;
              done[part] = share > 0
                  ? Math.min(1, Math.max(0, (step - part * share) / share)) : 0;
              progress.onprogress(done.reduce((a, b) => a + b, 0));
              const size = part === 0 ? sizeat(step, bytes) : null;
              if (!confirmed && size !== null && size > askabove) {
                toolarge = size;
                cancel('file');
              }
            },
          }, lane, true, part, parts)));
      result = {
        ...results[0],
        cancelled: results.some((r) => r.cancelled),
        status: results.find((r) => r.status !== 0)?.status ?? 0,
        file: results.every((r) => r.file)
            ? new Blob(results.map((r) => r.file),
                       { type: 'application/octet-stream' }) : null,
      };
    } finally {
      progress.stop();
    }
    if (mine !== downloading) return;
    if (!result.cancelled || toolarge === 0 || confirmed) break;
    if (!(await confirmsize(toolarge, mine))) {
      if (mine !== downloading) return;
      $('status').textContent = 'Nothing was downloaded.';
      document.body.dataset.download = 'declined';
      return;
    }
    confirmed = true;
  }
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
  link.download = downloadname(settings, format);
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

// Sound: a step or a ratio heard over the base pitch, as two tones
// together; the scale, a tone at a time; a chord of the cells chosen; and a
// drone of the base pitch, all from oscillators of the page's own audio
// context, through one gain, the volume.
let sound = null;

function soundcontext() {
  if (!sound) {
    const context = new AudioContext();
    const master = context.createGain();
    master.connect(context.destination);
    // `tones` keeps the latest tones asked for, frequency and start, for
    // the tests.
    sound = { context, master, nodes: new Set(), started: 0, tones: [],
              drone: null };
    window.edoratiossound = sound;
  }
  sound.master.gain.value = Number($('volume').value);
  if (sound.context.state === 'suspended') sound.context.resume();
  return sound;
}

// The base pitch in hertz, or null where the field holds none that the ear
// hears, which it then says beside the field.
function basepitch() {
  const field = $('basepitch');
  const text = field.value.trim();
  const value = /^[0-9]*\.?[0-9]+$/.test(text) ? Number(text) : NaN;
  const ok = value > 0 && value <= 20000;
  field.setAttribute('aria-invalid', ok ? 'false' : 'true');
  $('basepitchmessage').textContent = ok ? ''
      : `'${text}' is not a base pitch: a number of hertz above 0 and at ` +
        'most 20,000, as in 261.63';
  if (ok && sound?.drone)
    sound.drone.frequency.value = Math.min(value, sound.context.sampleRate / 2);
  return ok ? value : null;
}

// A tone of `frequency` for `length` seconds from `at`, faded in and out so
// that it does not click; with no length, until it is stopped.
function tone(s, frequency, at, length = null) {
  const oscillator = s.context.createOscillator();
  const envelope = s.context.createGain();
  oscillator.type = 'triangle';
  oscillator.frequency.value = Math.min(frequency, s.context.sampleRate / 2);
  envelope.gain.setValueAtTime(0, at);
  envelope.gain.linearRampToValueAtTime(0.4, at + 0.02);
  if (length !== null) {
    envelope.gain.setValueAtTime(0.4, at + length - 0.15);
    envelope.gain.linearRampToValueAtTime(0, at + length);
  }
  oscillator.connect(envelope).connect(s.master);
  oscillator.start(at);
  if (length !== null) oscillator.stop(at + length);
  s.started += 1;
  s.tones.push({ frequency: oscillator.frequency.value,
                 at: at - s.context.currentTime });
  if (s.tones.length > 1000) s.tones.splice(0, s.tones.length - 1000);
  return oscillator;
}

// Tones over the base pitch, `ratios` of it, from `at`; each is stopped
// with the rest.
function tones(s, ratios, at, length) {
  const base = basepitch();
  if (base === null) return;
  for (const ratio of ratios) {
    const oscillator = tone(s, base * ratio, at, length);
    s.nodes.add(oscillator);
    oscillator.onended = () => s.nodes.delete(oscillator);
  }
}

// Stops what plays; with `all`, the drone as well.
function stopsound(all = false) {
  if (!sound) return;
  for (const node of sound.nodes) node.stop();
  sound.nodes.clear();
  if (all && sound.drone) {
    sound.drone.stop();
    sound.drone = null;
  }
  if (all) $('drone').setAttribute('aria-pressed', 'false');
}

// The drone: the base pitch, held until it is pressed again, or Escape.
function ondrone() {
  const s = soundcontext();
  if (s.drone) {
    stopsound(true);
    return;
  }
  const base = basepitch();
  if (base === null) return;
  s.drone = tone(s, base, s.context.currentTime + 0.02);
  $('drone').setAttribute('aria-pressed', 'true');
}

// What a cell plays, as ratios over the base pitch in turn, each a list of
// tones together: a step, a ratio, its row's step, or the step and then
// the ratio, as the form says.
function playedby(target) {
  const n = Number($('tablebox').dataset.n);
  const ofstep = (step) => 2 ** (step / n);
  if (target.dataset.step !== undefined)
    return [ofstep(Number(target.dataset.step))];
  const [a, b] = target.dataset.ratio.split('/').map(Number);
  const cell = target.closest('tr')?.querySelector('[data-step]');
  const step = cell && n > 0 ? Number(cell.dataset.step) : null;
  const mode = $('playmode').value;
  if (mode === 'step' && step !== null) return [ofstep(step)];
  if (mode === 'both' && step !== null) return [ofstep(step), a / b];
  return [a / b];
}

// The cells chosen for a chord, by their row and their place in it, so
// that a row drawn again as the table scrolls shows them still chosen:
// each with the pitch it plays, the last if it plays two.
const chord = new Map();

function cellkey(button) {
  const tr = button.closest('tr');
  return `${tr.getAttribute('aria-rowindex')}:` +
      [...tr.querySelectorAll('button')].indexOf(button);
}

function markchord(box) {
  for (const button of box.querySelectorAll('tbody button')) {
    if (chord.has(cellkey(button))) button.setAttribute('aria-pressed', 'true');
    else button.removeAttribute('aria-pressed');
  }
  $('playchord').disabled = chord.size === 0;
  $('clearchord').disabled = chord.size === 0;
  $('playchord').textContent = chord.size === 0 ? 'Play the chord'
      : `Play the chord of ${chord.size}`;
}

function choose(button) {
  const key = cellkey(button);
  if (chord.has(key)) chord.delete(key);
  else chord.set(key, playedby(button).at(-1));
  markchord($('tablebox'));
}

function clearchord() {
  chord.clear();
  markchord($('tablebox'));
}

function onchord() {
  if (chord.size === 0) return;
  const s = soundcontext();
  stopsound();
  tones(s, [1, ...chord.values()], s.context.currentTime + 0.02, 2);
}

// The scale: the pitches of a chord in turn from the lowest, where cells
// are chosen; else each step of N from the unison to the octave, or the
// steps that --steps asks for, the first `scaletones` of them.
const scaletones = 200;

function onscale() {
  const box = $('tablebox');
  const n = Number(box.dataset.n);
  let pitches = [...chord.values()].sort((a, b) => a - b);
  let note = '';
  if (pitches.length === 0) {
    if (!(n > 0)) {
      $('status').textContent = 'The scale is of a table of one N above 0.';
      return;
    }
    // The tool has held --steps within N.
    const [first, last] = rangeof(shown?.settings.values.steps) ?? [0, n];
    const count = Math.min(last - first + 1, scaletones);
    pitches = Array.from({ length: count }, (_, i) => 2 ** ((first + i) / n));
    if (last - first + 1 > scaletones)
      note = `The scale plays the first ${scaletones} steps, ${first} to ` +
          `${first + scaletones - 1}; --steps=FIRST..LAST plays others.`;
  }
  const s = soundcontext();
  stopsound();
  const at = s.context.currentTime + 0.02;
  pitches.forEach((ratio, i) => tones(s, [ratio], at + 0.4 * i, 0.45));
  $('status').textContent = note;
}

// A click on a cell plays it; with Shift, or while the chord is being
// built, it chooses the cell for the chord instead.
function onplay(event) {
  // The whole cell of a step plays it, a larger mark for a finger.
  const hit = event.target.closest('[data-step], [data-ratio], td.step');
  const target = hit && hit.matches('td.step')
      ? hit.querySelector('[data-step]') : hit;
  if (!target) return;
  if (event.shiftKey || $('buildchord').checked) {
    choose(target);
    return;
  }
  const s = soundcontext();
  stopsound();
  const at = s.context.currentTime + 0.02;
  const played = playedby(target);
  if (played.length === 1) {
    tones(s, [1, played[0]], at, 1.2);
  } else {
    tones(s, [1, played[0]], at, 1.0);
    tones(s, [1, played[1]], at + 1.1, 1.0);
  }
}

// The volume acts on a tone already sounding.
function setvolume() {
  if (sound) sound.master.gain.value = Number($('volume').value);
}

async function main() {
  description = await startworker('show');
  // The worker of downloads starts now, so that the first is as quick.
  for (const name of filelanes) startworker(name);
  $('version').textContent = `Version ${description.version}.`;
  buildform();
  $('tablebox').addEventListener('keydown', ongridkey);
  // The explanation is open on a first visit, and folded after.
  try {
    $('about').open = localStorage.getItem('edoratios-seen') === null;
    localStorage.setItem('edoratios-seen', '1');
  } catch {
    $('about').open = true;
  }
  $('volume').addEventListener('input', setvolume);
  $('basepitch').addEventListener('input', basepitch);
  const settings = fromquery(location.search);
  writeform(settings);
  history.replaceState(settings, '', toquery(settings));
  $('settings').addEventListener('submit', (event) => {
    event.preventDefault();
    const next = readform();
    writeform(next);
    // The same settings again make no second entry in the history.
    if (toquery(next) === location.search)
      history.replaceState(next, '', toquery(next));
    else
      history.pushState(next, '', toquery(next));
    show(next);
  });
  $('option-format').addEventListener('change', showpurpose);
  // Enter on a select shows the table, as it does in a text field.
  $('settings').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && event.target.tagName === 'SELECT') {
      event.preventDefault();
      $('settings').requestSubmit();
    }
  });
  // Escape stops what runs and every sound.
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    stopsound(true);
    if (runs.size > 0) {
      cancel();
      $('status').textContent = 'Cancelled.';
    }
  });
  $('showfirst').addEventListener('click', () => {
    $('changed').hidden = true;
    $('settings').requestSubmit();
  });
  $('downloadshown').addEventListener('click', () => download(shown.settings));
  $('tablebox').addEventListener('click', onplay);
  window.addEventListener('resize', () => {
    if (String(chartwidth()) !== $('chartbox').dataset.width) drawchart(chart);
  });
  $('playscale').addEventListener('click', onscale);
  $('playchord').addEventListener('click', onchord);
  $('clearchord').addEventListener('click', clearchord);
  $('drone').addEventListener('click', ondrone);
  window.addEventListener('popstate', () => {
    const back = fromquery(location.search);
    writeform(back);
    show(back);
  });
  $('cancel').addEventListener('click', (event) => {
    cancel('show');
    $('status').textContent = 'Cancelled.';
    // From the click to the run stopped, for the tests.
    window.edoratioscancelms = performance.now() - event.timeStamp;
  });
  $('cancelfile').addEventListener('click', (event) => {
    cancel('file');
    window.edoratioscancelms = performance.now() - event.timeStamp;
  });
  $('copy').addEventListener('click', async () => {
    const text = shown ? shown.text : '';
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      // Where the clipboard's own interface is refused, the older way.
      const area = document.createElement('textarea');
      area.value = text;
      document.body.appendChild(area);
      area.select();
      const copied = document.execCommand('copy');
      area.remove();
      if (!copied) {
        $('status').textContent = 'The browser would not copy; select the ' +
            'text and copy it by hand.';
        return;
      }
    }
    const bytes = new TextEncoder().encode(text).length;
    $('status').textContent = shown && shown.cut
        ? `Copied the first ${bytes.toLocaleString('en')} bytes, the text ` +
          `shown; Download gives the whole table.`
        : `Copied the whole table, ${bytes.toLocaleString('en')} bytes.`;
  });
  $('download').addEventListener('click', askdownload);
  show(settings);
}

main();
