// The page: a form made from the tool's own table of options, turned into
// an argument vector for the tool's own parser, which runs in a worker.
// The settings live in the address, so that a link shows the same table.
// This module shows the table and writes its file; the form, the runs, the
// grid and the sound have modules of their own.

import { $, argsof, buildform, defaultformat, description, fromquery, kindof,
         rangeof, readform, setdescription, shellquote, showmessages,
         showpurpose, toquery, writeform } from './form.js';
import { cancel, filelanes, fileparts, running, runtool, startworker }
    from './runs.js';
import { jsonreader, ongridkey, onresize, openrow, renderany, showopened }
    from './grid.js';
import { baseof, basenote, basepitch, clearchord, followtable, onchord, ondrone,
         onkeydown, onkeyup, onplay, onpointerdown, onpointerup, onscale,
         pickscale, setkeynames, setvolume, shiftkeys, stopsound, typesin,
         usemidi }
    from './sound.js';

const shownrows = 10000;
const shownbytes = 1 << 20;
// Of that text, the page lays out no more than this: a megabyte in a <pre>
// holds the page's thread for more than 100 ms. Copy takes all of it.
const laidbytes = 1 << 17;
const extensions = { code: 'txt', wikitable: 'txt', markdown: 'md',
                     csv: 'csv', tsv: 'tsv', json: 'json', text: 'txt',
                     scl: 'scl', kbm: 'kbm', syx: 'syx', mts: 'syx', mid: 'mid' };
// The real-time changes are a .syx as the bulk dump is, and say so in
// their name: edoratios-31-realtime.syx.
const namedas = { mts: '-realtime' };
// Above this many bytes a download asks first.
const askabove = 1e9;

let shownn = 0;   // N of the table shown, for the progress of a download

// Copy and Download have something to work on once a table is shown.
function setstate(state) {
  document.body.dataset.state = state;
  $('copy').disabled = $('download').disabled = state !== 'done';
  for (const name of description.tunings)
    $(`download${name}`).disabled = state !== 'done';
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


function kindnamed(option) {
  return description.tables.findIndex((t) => t.option === option);
}

// The command line of the settings, with another format if asked.
function commandof(settings, format) {
  return ['edoratios', ...argsof(settings, format)].map(shellquote).join(' ');
}

// Shows a command line in `code`, each argument a box of its own that a
// narrow screen wraps between arguments, not within one; copied, it is one
// line, the spaces between the boxes kept.
function showcommand(code, settings, format) {
  code.replaceChildren();
  if (!settings) return;
  ['edoratios', ...argsof(settings, format)].map(shellquote).forEach((arg, i) => {
    if (i > 0) code.append(' ');
    const box = document.createElement('span');
    box.className = 'arg';
    box.textContent = arg;
    code.append(box);
  });
}

// The settings of the table shown with the base set under Sound now: the
// base of every tuning file, as it is heard.
function withbase(settings) {
  return { ...settings, base: baseof().base ?? settings.base };
}

// The settings of the tuning files of the table shown: with the base set
// now, and of the just scale of a limit where one is chosen.
function tuningsettings() {
  const settings = withbase(shown.settings);
  const limit = $('tuningscale').value;
  return limit === '' ? settings
      : { ...settings, values: { ...settings.values, limits: limit, just: true } };
}

// Beside the tuning files, the command lines that write them.
function showtuningcommands() {
  for (const name of description.tunings)
    showcommand($(`tuning${name}`), shown ? tuningsettings() : null, name);
  // A file of the scales is of one scale, which its row gives.
  const v = shown?.settings.values ?? {};
  const one = kindof(v) === kindnamed('mos') && (!v.generator || !v.notes);
  $('tuningcommand').hidden = !shown || one;
  $('tuningbyrow').hidden = !shown || !one;
}

// A base set under Sound goes into the address and the files' command
// lines at once.
function onbase() {
  basenote();
  basepitch();
  const { base } = baseof();
  if (base === null || !history.state) return;
  const state = { ...history.state, base };
  history.replaceState(state, '', toquery(state));
  showtuningcommands();
}

let showing = 0;  // counts the tables asked for, so that a late one is dropped
// The table shown: its settings, and whether its text is cut short.
let shown = null;

// Names of a limma below 0 run backwards, which the tool's note says with
// the val the pages use instead; a run cut short has no note, only the head.
function backwards(head, run) {
  if (!head || head.limma === undefined || head.limma >= 0) return '';
  const said = run.messages.find((m) => m.includes('run backwards'));
  return ' ' + (said ? said.replace(/^edoratios: t/, 'T') + '.'
                     : 'The limma is below 0, so the names run backwards.');
}

// A step table with --names labels the keys with its notes: the tonic on
// the unison, each step's first spelling on its key; none where there are
// no names.
function keynamesof(head, steps) {
  if (!head || !head.steps || head.tonic === undefined) return null;
  const names = [head.tonic];
  for (const step of steps)
    if (step.step > 0 && step.step < head.n) names[step.step] = step.notes[0];
  return names;
}

function showerror(messages) {
  showmessages(messages);
  $('tablebox').innerHTML = '';
  // No table, no steps for the keys.
  $('tablebox').dataset.n = '';
  followtable();
  $('chartbox').innerHTML = '';
  $('text').textContent = '';
  shown = null;
  $('tablenote').textContent = $('textnote').textContent = '';
  setstate('error');
  showtuningcommands();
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
  showcommand($('commandline'), settings);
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

// The Join tab with M left empty: N's partner by the table's own
// logflat badness, the M from 1 to 2N (N itself joins nothing) whose join
// has the row of the lowest, the smallest M on a tie. Each M is a run of
// the join table; `progress` follows them. Resolves with the M and what
// to say of it, or null where the search was cancelled, or a message.
async function bestpartner(settings, mine, progress) {
  const n = Number(settings.n);
  // An N that no join takes: the tool's own words for it, from a join of 1.
  if (!/^[0-9]+$/.test(settings.n) || n < 1) {
    const values = { ...settings.values, join: '1' };
    const result = await runtool(argsof({ ...settings, values }, 'json'), {});
    if (mine !== showing || result.cancelled) return null;
    return { messages: result.status === 0 ? [] : result.messages };
  }
  const last = Math.min(2 * n, partnerslimit);
  let best = null;
  for (let m = 1; m <= last; ++m) {
    if (m === n) continue;
    const rows = [];
    const values = { ...settings.values, join: String(m) };
    const result = await runtool(argsof({ ...settings, values }, 'json'), {
      onblock: jsonreader(() => {}, (row) => rows.push(row)),
    });
    if (mine !== showing || result.cancelled) return null;
    // A command line the tool refuses is refused for every M: say so. An M
    // whose join has a row that cannot be made exactly is passed over.
    if (result.status === 2) return { messages: result.messages };
    if (result.status !== 0) continue;
    for (const row of rows)
      if (typeof row.logflat === 'number' &&
          (best === null || row.logflat < best.logflat))
        best = { m, logflat: row.logflat, subgroup: row.subgroup };
    progress.onprogress(m * n / last);
  }
  if (best === null)
    return { messages: [`edoratios: no M from 1 to ${last} joins ${n}`] };
  const range = last < 2 * n
      ? `1 to ${last} (above N = ${partnerslimit / 2}, the first ` +
        `${partnerslimit}, not all to 2N)`
      : `1 to ${last}`;
  return { m: best.m, note: `M = ${best.m}, chosen by the page: of every M from ` +
      `${range}, ${n} & ${best.m} has the row of the lowest logflat ` +
      `badness, ${best.logflat.toPrecision(4)} in ${best.subgroup}.` };
}

// The most partners that the Join tab tries for an M left empty: the M
// from 1 to 2N up to N = 200, then the M from 1 to 400, as each costs a
// run of the join table, some 2.5 ms at N = 1000 and 6 ms at 100,000.
const partnerslimit = 400;

async function showruns(settings, mine, progress) {
  const refused = await refusal(settings);
  if (mine !== showing) return;
  if (refused) {
    showerror(refused);
    return;
  }
  let chosen = '';
  if (kindof(settings.values) === kindnamed('join') && settings.values.join === '') {
    const partner = await bestpartner(settings, mine, progress);
    if (mine !== showing) return;
    if (partner === null) {
      $('tablenote').textContent = 'Cancelled: no M was chosen.';
      setstate('cancelled');
      return;
    }
    if (partner.messages) {
      // With no N to search from, the tool says what it needs.
      if (partner.messages.length) {
        showerror(partner.messages);
        return;
      }
    } else {
      settings = { ...settings, values: { ...settings.values, join: String(partner.m) } };
      chosen = partner.note;
      $('option-join').value = String(partner.m);
      showcommand($('commandline'), settings);
      history.replaceState(settings, '', toquery(settings));
    }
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
      renderany(head, steps, Number(settings.values.precision ?? 3),
                precisiongiven(settings));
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
      : '') + chosen + backwards(head, json);
  renderany(head, steps, Number(settings.values.precision ?? 3),
            precisiongiven(settings));
  followtable();
  setkeynames(keynamesof(head, steps));
  if (head && head.scales) openscale(settings.values, steps);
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
  if (!(await offerjust(settings, head, mine))) return;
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
  showtuningcommands();
  showopened();
}

// The just scales of a step table, one of each of its limits, offered for
// its tuning files where every step has a ratio of the limit; where some
// step has none, the tool's own words say which. False where a later
// table or a cancel has taken its place.
async function offerjust(settings, head, mine) {
  const select = $('tuningscale');
  select.length = 1;
  $('justnote').textContent = '';
  $('tuningof').hidden = true;
  const v = settings.values;
  if (kindof(v) !== 0 || v.just || !head?.limits || !(head.n > 0)) return true;
  select.options[0].textContent = `${head.n}'s equal steps`;
  const none = [];
  for (const limit of head.limits) {
    const values = { ...v, limits: String(limit), just: true };
    const result = await runtool(argsof({ ...settings, values }, 'scl'), {});
    if (mine !== showing || result.cancelled) return false;
    if (result.status === 0)
      select.add(new Option(`the ${limit}-limit just ratios`, String(limit)));
    else
      none.push(result.messages[0].replace(/^edoratios: /, ''));
  }
  $('tuningof').hidden = false;
  $('justnote').textContent = none.length === 0 ? ''
      : `No just scale where a step has no ratio: ${none.join('; ')}.`;
  return true;
}

// The scale that a link's --generator, --notes and --periods name opens
// its row in the table of scales, and the note under it says which, or
// that there is none.
function openscale(values, rows) {
  if (values.generator === undefined) return;
  const periods = Number(values.periods ?? 1);
  const generator = Number(values.generator);
  const notes = values.notes === undefined ? null : Number(values.notes);
  const index = rows.findIndex((row) => row.periods === periods &&
                                        row.steps === generator);
  const of = `${generator} steps${periods > 1 ? `, ${periods} periods an octave,` : ''}`;
  if (index < 0) {
    $('tablenote').textContent = `No row of the table is of ${of}: --generator ` +
        `and --periods name a row by its Periods and Steps.`;
    return;
  }
  const scale = rows[index].scales.find((s) => s.large + s.small === notes);
  openrow(index, scale ? notes : null);
  if (scale)
    pickscale({ mos: String(generator), periods: String(periods), notes: String(notes) },
              `${scale.large}L ${scale.small}s`);
  $('tablenote').textContent = scale
      ? `The row of ${of}, with its scale of ${notes} notes, ${scale.large}L ` +
        `${scale.small}s, and its files beside it.`
      : `The row of ${of}` + (notes === null ? '.'
          : `: it makes no scale of ${notes} notes within the table's ` +
            `${rows[index].scales.map((s) => s.large + s.small).join(', ')}.`);
}

// A scale's file, from its row: the settings shown with its generator,
// notes and periods.
function downloadscale(button) {
  if (!shown) return;
  const values = { ...shown.settings.values, generator: button.dataset.generator,
                   notes: button.dataset.notes };
  if (button.dataset.periods !== '1') values.periods = button.dataset.periods;
  else delete values.periods;
  download({ ...shown.settings, values }, button.dataset.file);
}

// The decimals --precision gives, or null where the tables choose them.
function precisiongiven(settings) {
  const p = settings.values.precision;
  return p === undefined ? null : Number(p);
}

// A download's name says N, or the range of a search over N, and the
// table: edoratios-31-harmonics.csv, edoratios-1-100000-edos.csv.
function downloadname(settings, format) {
  const kind = description.tables[kindof(settings.values)].option;
  const range = rangeof(settings.values.edos);
  const n = range ? `${range[0]}-${range[1]}`
      : settings.n || (settings.values.val ?? 'val').replace(/[^0-9A-Za-z]+/g, '-');
  const suffix = { harmonics: '-harmonics', edos: '-edos', ratio: '-ratios',
                   temperament: '-temperament', mos: '-scales', join: '-join',
                   joins: '-joins' }[kind] ?? '';
  // A scale's file says its notes and generator: edoratios-31-mos-12-by-13.
  const v = settings.values;
  const scale = kind === 'mos' && description.tunings.includes(format) &&
      v.generator !== undefined && v.notes !== undefined
      ? `-mos-${v.notes}-by-${v.generator}` +
        (v.periods && v.periods !== '1' ? `-${v.periods}-periods` : '')
      : null;
  // The just scale of a limit says so: edoratios-12-just-5-limit.scl.
  const just = kind === '' && v.just && description.tunings.includes(format)
      ? `-just-${v.limits}-limit` : '';
  return `edoratios-${n}${scale ?? suffix}${just}${namedas[format] ?? ''}.` +
      extensions[format];
}

let downloading = 0;  // counts the downloads asked for, as `showing` does
// A step table of as many steps as this is written in parts side by side.
const splitabove = 100000;

// The size of the whole table, worked out as its file is written from the
// bytes written so far, once they are enough to go by (a block of the
// writer may still be held back); null until then. Only a table of steps
// 1 to N is worked out.
const sizesample = 1 << 19;
function sizefor(settings, n, tuning) {
  const v = settings.values;
  if (tuning || kindof(v) !== 0 || v.steps) return () => null;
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
  // The base is the one set now, whatever it was when the table was shown.
  const now = { ...readform(), base: shown.settings.base };
  if (toquery(now) === toquery(shown.settings)) {
    download(shown.settings);
    return;
  }
  $('changed').hidden = false;
  $('showfirst').focus();
}

// Writes the whole table of the settings into a file, or with `tuning`
// the tuning file of its scale, or says why it cannot. A file that will
// pass 1 GB is stopped as soon as that is seen, and written again from the
// start if the answer is yes. The progress bar goes on every way out.
async function download(shownsettings, tuning = null) {
  $('changed').hidden = true;
  const mine = ++downloading;
  const settings = withbase(shownsettings);
  const format = tuning ?? settings.values.format ?? defaultformat(settings.values);
  const { problem } = baseof();
  if (description.tunings.includes(format) && problem) {
    $('status').textContent = `Nothing was downloaded: ${problem}.`;
    document.body.dataset.download = 'error';
    return;
  }
  document.body.dataset.download = 'running';
  const started = performance.now();
  const n = Number(settings.n || shownn);
  const sizeat = sizefor(settings, n, tuning);
  let confirmed = false;
  let toolarge = 0;
  let result = null;
  // A new download takes the place of one still running.
  cancel('file');
  // Each worker writes a part of a step table's steps, which the tool
  // splits where it can and else writes whole in the first.
  const parts = kindof(settings.values) === 0 && n >= splitabove && !tuning
      ? fileparts : 1;
  for (;;) {
    const progress = progressfor('Writing the file', parts, 0, 'fileprogress');
    const done = new Array(parts).fill(0);
    try {
      // The workers make the file themselves, a blob of a blob for each
      // block, and it is their blobs one after another.
      const results = await Promise.all(filelanes.slice(0, parts).map(
          (lane, part) => runtool(argsof(settings, tuning ?? undefined), {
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
    const said = result.messages.filter((m) => !/^Try 'edoratios --help'/.test(m))
        .map((m) => m.replace(/^edoratios: /, '')).join(' ');
    $('status').textContent = `Nothing was downloaded: ${said || 'the tool ' +
        `failed with status ${result.status}`} (${commandof(settings, format)}).`;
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
      `bytes in ${(window.edoratiosdownloadms / 1000).toFixed(2)} s: ` +
      `${commandof(settings, format)}.`;
  window.edoratiosdownloadcommand = commandof(settings, format);
  document.body.dataset.download = 'done';
}

async function main() {
  setdescription(await startworker('show'));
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
  $('basepitch').addEventListener('input', onbase);
  $('basenote').addEventListener('input', onbase);
  // N typed by the user is theirs; the default of a fresh page is not.
  $('n').addEventListener('input', () => { $('n').dataset.typed = 'true'; });
  // The computer's keys and a MIDI keyboard play N's steps.
  document.addEventListener('keydown', onkeydown);
  document.addEventListener('keyup', onkeyup);
  $('midi').addEventListener('change', usemidi);
  // The keys on the screen, each held while a finger is down on it.
  $('keyboard').addEventListener('pointerdown', onpointerdown);
  for (const type of ['pointerup', 'pointercancel'])
    document.addEventListener(type, onpointerup);
  $('keyboard').addEventListener('lostpointercapture', onpointerup);
  $('keyboard').addEventListener('contextmenu', (event) => event.preventDefault());
  $('keysdown').addEventListener('click', () => shiftkeys(-1));
  $('keysup').addEventListener('click', () => shiftkeys(1));
  for (const id of ['stop', 'stopscale'])
    $(id).addEventListener('click', () => {
      stopsound(true);
      $('status').textContent = 'Stopped.';
    });
  for (const name of description.tunings)
    $(`download${name}`).addEventListener('click', () => {
      if (shown) download(tuningsettings(), name);
    });
  $('tuningscale').addEventListener('change', showtuningcommands);
  const settings = fromquery(location.search);
  writeform(settings);
  basenote();
  basepitch();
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
    // It leaves a text field too, so that the keys play again.
    if (typesin(document.activeElement)) document.activeElement.blur();
    stopsound(true);
    if (running()) {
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
  $('tablebox').addEventListener('click', (event) => {
    const file = event.target.closest('button[data-file]');
    if (file) downloadscale(file);
  });
  window.addEventListener('resize', onresize);
  $('playscale').addEventListener('click',
                                 () => onscale(shown?.settings.values.steps));
  $('playchord').addEventListener('click', onchord);
  $('clearchord').addEventListener('click', clearchord);
  $('drone').addEventListener('click', ondrone);
  window.addEventListener('popstate', () => {
    const back = fromquery(location.search);
    writeform(back);
    basenote();
    basepitch();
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
