// The table shown, as a grid of cells that play what they hold, and the
// chart beside it, from the rows of the tool's JSON.

import { $, description } from './form.js';
import { choose, clearchord, markchord } from './sound.js';

// A table of more rows than this has only those in view drawn.
const virtualabove = 500;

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
      (step.names ? `<td>${escape(step.names.join(', '))}</td>` +
                    `<td>${escape(step.notes.join(', '))}</td>` : '') +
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
  // The box scrolls from its buttons; with none, it is the stop itself.
  if (stop) box.removeAttribute('tabindex');
  else box.tabIndex = 0;
  markchord(box);
  markopened(box);
  return at;
}

function cellbutton(box, row, column) {
  const tr = box.querySelector(`tbody tr[aria-rowindex="${row}"]`);
  return tr?.children[column]?.querySelector('button') ?? null;
}

export function ongridkey(event) {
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
  // A cell with no button, as ? is, is passed over in the way of the move:
  // along the row, or up or down the column.
  const step = moves[event.key]?.[1] ?? (event.key === 'Home' ? 1 : -1);
  const rise = Math.sign(moves[event.key]?.[0] ?? 0);
  for (let tries = 0; tries < Math.max(tr.children.length, rowcount); ++tries) {
    const found = cellbutton(box, row, column);
    if (found || !box.querySelector(`tbody tr[aria-rowindex="${row}"]`)) break;
    if (step === 0 && rise === 0) break;
    if (step !== 0) {
      column += step;
      if (column < 0 || column >= tr.children.length) break;
    } else {
      if (row + rise < 2 || row + rise > rowcount) break;
      row += rise;
    }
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
  delete box.dataset.openrow;
  delete box.dataset.opennotes;
  clearchord();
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
      (steps.length > 0 && steps[0].names ? '<th>Names</th><th>Notes</th>' : '') +
      names.map((name) => `<th>${name}</th>`).join('') +
      `</tr></thead></table>`;
  $('tablebox').dataset.n = head.n ?? '';
  putrows($('tablebox').firstChild, steps,
          (step) => steprow(head, step, cents, decimals));
}

// The step table of an equave other than the octave: a column for each
// subgroup, and its errors where -c or -r ask, each cell as the tool
// gives it.
function equavestepname(key) {
  const error = /^(rel)?error(.+)$/.exec(key);
  if (error) return `Error of ${error[2]} (${error[1] ? '%' : '¢'})`;
  return key === 'step' ? 'Step' : key === 'cents' ? 'Cents' : key;
}

function renderequavesteps(head, steps, decimals) {
  const keys = steps.length > 0 ? Object.keys(steps[0]) : [];
  $('tablebox').innerHTML = '<table><thead><tr>' +
      keys.map((k) => `<th${k === 'step' || k === 'cents' ? ' class="number"' : ''}>` +
                      `${escape(equavestepname(k))}</th>`).join('') +
      '</tr></thead></table>';
  $('tablebox').dataset.n = head.n ?? '';
  // A step without a ratio of a subgroup is ?, as in the octave's table.
  const none = (k) => (/error/.test(k) ? '' : '?');
  // Its errors are signed as the text formats write them, as the octave's.
  const text = (k, value) => value === null ? none(k)
      : k.startsWith('relerror') ? signedtext(value, 1)
      : k.startsWith('error') ? signedtext(value, decimals)
      : String(value);
  const cell = (k, value) => k === 'cents'
      ? `<td class="number">${value.toFixed(decimals)}</td>`
      : `<td${k === 'step' ? ' class="number"' : ''}>` +
        `${escape(text(k, value))}</td>`;
  putrows($('tablebox').firstChild, steps,
          (step) => '<tr>' + keys.map((k) => cell(k, step[k])).join('') + '</tr>');
}

// The size of the equave a head names, in octaves: 3/1, φ or 1901.955c;
// 1 where it names none, the octave's.
function octavesof(equave) {
  if (!equave) return 1;
  if (equave === 'φ') return Math.log2((1 + Math.sqrt(5)) / 2);
  if (equave.endsWith('c')) return Number(equave.slice(0, -1)) / 1200;
  const [a, b] = equave.split('/').map(Number);
  return Math.log2(a / (b ?? 1));
}

// The tables of plain columns: a row of JSON a row of the table, each cell
// as the text formats write it, and a chart beside.
const columnnames = {
  harmonic: 'Harmonic', steps: 'Steps', reduced: 'Reduced', cents: 'Cents',
  error: 'Error (¢)', relerror: 'Error (%)', n: 'N',
  consistency: 'Consistency limit', distinct: 'Distinct consistency limit',
  ratio: 'Ratio', nearest: 'Nearest step', nearesterror: 'Nearest error (¢)',
  nearestrelerror: 'Nearest error (%)', primelimit: 'Prime limit',
  oddlimit: 'Odd limit', names: 'Names', notes: 'Notes',
  nearestnames: 'Nearest names', nearestnotes: 'Nearest notes',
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
  if (Array.isArray(value)) return value.join(', ');
  if (key === 'cents') return value.toFixed(decimals);
  if (key === 'error' || key === 'nearesterror')
    return signedtext(value, decimals);
  if (key.startsWith('relerror') || key === 'nearestrelerror')
    return signedtext(value, 1);
  if ((key === 'consistency' || key === 'distinct') && value >= head.lookedto)
    return `at least ${value}`;
  return value === null ? '' : String(value);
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
  // A division of another equave opens in it.
  const equave = head.equave ? `&equave=${encodeURIComponent(head.equave)}` : '';
  const cell = (k, row) => {
    const text = celltext(k, row[k], head, decimals);
    if (k === 'ratio')
      return `<td><button type="button" class="ratio" data-ratio="${row[k]}">` +
          `${row[k]}</button></td>`;
    if (head.ratios && (k === 'steps' || k === 'nearest'))
      return button('step', row[k], text);
    if (head.harmonics && k === 'reduced') return button('step', row[k], text);
    // In another equave, which may be no ratio, the harmonic is played
    // as it is, against N's own steps for it.
    if (head.harmonics && k === 'harmonic') {
      let below = 1;
      while (!head.equave && below * 2 <= row[k]) below *= 2;
      return `<td class="number"><button type="button" class="ratio" ` +
          `data-ratio="${row[k]}/${below}" ` +
          `data-harmonic="${head.equave ? row.steps : row.reduced}">` +
          `${escape(text)}</button></td>`;
    }
    if (head.edos && k === 'n')
      return `<td class="number"><a href="?n=${row[k]}${equave}">` +
          `${escape(text)}</a></td>`;
    if (Array.isArray(row[k])) return `<td>${escape(text)}</td>`;
    return `<td class="number">${escape(text)}</td>`;
  };
  putrows($('tablebox').firstChild, rows,
          (row) => '<tr>' + keys.map((k) => cell(k, row)).join('') + '</tr>');
}

// The figures of the tables of temperaments, as their text is written:
// cents to four significant digits, at least three decimals, and a
// relative error to three, unless --precision gives the decimals.
function figure(value, digits, least, given) {
  if (value === null || value === undefined) return '';
  const decimals = given !== null ? given
      : value === 0 ? least
      : Math.min(18, Math.max(least, digits - 1 -
                              Math.floor(Math.log10(Math.abs(value)))));
  return Math.abs(value).toFixed(decimals);
}

function signedfigure(value, digits, least, given) {
  const text = figure(value, digits, least, given);
  return /[1-9]/.test(text) ? (value < 0 ? '-' : '+') + text : text;
}

// A comma as the text formats write it, a ratio or, where it has none, its
// exponents; a ratio is a button to hear it.
function commahtml(text, monzo) {
  return text !== null
      ? `<button type="button" class="ratio" data-ratio="${text}">${text}` +
        '</button>'
      : escape(`[${monzo.join(' ')}⟩`);
}

// What N tempers, or the temperament two vals join, a row a subgroup; of
// the best of a range, a row a temperament, whose name opens its join.
function rendertemperaments(head, rows, given) {
  const join = rows.length > 0 && 'periods' in rows[0];
  const named = rows.length > 0 && 'temperament' in rows[0];
  const names = join
      ? [...(named ? ['Temperament'] : []), 'Subgroup', 'Comma basis',
         'Mapping', '#Periods', 'Generator', '#TE period (¢)',
         '#TE generator (¢)', '#POTE generator (¢)', '#CTE generator (¢)',
         '#CWE generator (¢)',
         '#TE error (¢)', '#Complexity', '#Simple badness',
         '#Logflat badness', 'Pergen', 'MOS sizes', 'ET sequence']
      : ['Subgroup', 'Comma basis', 'Mapping',
         head.equave ? '#Optimal stretch per octave (¢)'
             : '#Optimal octave stretch (¢)', '#Tuning error (¢)',
         '#Tuning error (%)'];
  $('tablebox').innerHTML = '<table><thead><tr>' +
      names.map((name) => name.startsWith('#')
          ? `<th class="number">${escape(name.slice(1))}</th>`
          : `<th>${escape(name)}</th>`).join('') + '</tr></thead></table>';
  $('tablebox').dataset.n = head.n ?? '';
  const number = (text) => `<td class="number">${text}</td>`;
  const cents = (value) => number(figure(value, 4, 3, given));
  const badness = (value) =>
      number(value === null ? 'none: no comma' : figure(value, 5, 3, given));
  const rank1 = (row) => '<tr>' +
      `<td>${escape(row.subgroup)}</td>` +
      `<td>${row.commas.map((c, i) => commahtml(c, row.monzos[i])).join(', ')}` +
      `</td><td>${escape(`⟨${row.mapping.join(' ')}]`)}` +
      (row.contorsion > 1
          ? escape(` (contorted: ${row.contorsion} × ⟨` +
                   `${row.mapping.map((x) => x / row.contorsion).join(' ')}])`)
          : '') + '</td>' +
      number(signedfigure(row.stretch, 4, 3, given)) + cents(row.error) +
      number(figure(row.relerror, 3, 0, given)) + '</tr>';
  // A size of the scales plays its scale in the TE tuning.
  const scales = (row) => row.mos.map((size) =>
      `<button type="button" class="scale" data-notes="${size}" ` +
      `data-periods="${row.periods}" data-period="${row.period}" ` +
      `data-generator="${row.te}">${size}</button>`).join(', ');
  const rank2 = (row) => {
    const name = named
        ? `<td><a href="?n=${row.temperament.split('&')[0]}&join=` +
          `${row.temperament.split('&')[1]}&subgroups=` +
          `${encodeURIComponent(row.subgroup)}">${escape(row.temperament)}</a>` +
          '</td>'
        : '';
    if (row.mapping === null)
      return `<tr>${name}<td>${escape(row.subgroup)}</td>` +
          `<td colspan="${names.length - (named ? 2 : 1)}">none: the vals ` +
          'are dependent here</td></tr>';
    const generator = row.generator === null ? ''
        : Array.isArray(row.generator) ? escape(`[${row.generator.join(' ')}⟩`)
        : `~${commahtml(row.generator, null)}`;
    return `<tr>${name}<td>${escape(row.subgroup)}</td>` +
        `<td>${row.commas.map((c, i) => commahtml(c, row.monzos[i])).join(', ')}` +
        `</td><td>${escape(`[${row.mapping.map((r) => `⟨${r.join(' ')}]`)
            .join(', ')}]`)}</td>` +
        number(row.periods) + `<td>${generator}</td>` + cents(row.period) +
        cents(row.te) + cents(row.pote) + cents(row.cte) + cents(row.cwe) +
        cents(row.error) +
        cents(row.complexity) + badness(row.simple) + badness(row.logflat) +
        `<td>${escape(row.pergen ?? '')}</td>` +
        `<td>${scales(row)}</td><td>${row.ets.join(', ')}</td></tr>`;
  };
  putrows($('tablebox').firstChild, rows, join ? rank2 : rank1);
}

// The tuning files beside each scale of the table of scales.
const rowtunings = ['scl', 'kbm', 'syx', 'mid'];

// The scales of N: a row a generator, its ratio a button, and each scale
// a button that plays it at N's steps.
function renderscales(head, rows, given) {
  $('tablebox').innerHTML = '<table><thead><tr>' +
      '<th class="number">Periods</th><th class="number">Steps</th>' +
      '<th class="number">Cents</th><th>Ratio</th><th>Scales</th>' +
      '</tr></thead></table>';
  $('tablebox').dataset.n = head.n ?? '';
  const decimals = given !== null ? given
      : Math.max(3, 3 - Math.floor(Math.log10(1200 / head.n)));
  putrows($('tablebox').firstChild, rows, (row) => '<tr>' +
      `<td class="number">${row.periods}</td>` +
      `<td class="number step"><button type="button" class="step" ` +
      `data-step="${row.steps}">${row.steps}</button></td>` +
      `<td class="number">${row.cents.toFixed(decimals)}</td>` +
      `<td>${row.ratio === null ? '' : commahtml(row.ratio, null)}</td><td>` +
      row.scales.map((s) => {
        const name = `${s.large}L ${s.small}s`;
        const notes = s.large + s.small;
        return `<button type="button" class="scale" ` +
            `data-mos="${row.steps}" data-periods="${row.periods}" ` +
            `data-notes="${notes}">${name} (${s.L}, ${s.s})</button>` +
            rowtunings.map((f) => ` <button type="button" ` +
                `class="file" data-file="${f}" data-generator="${row.steps}" ` +
                `data-periods="${row.periods}" data-notes="${notes}" ` +
                `aria-label="${name} by ${row.steps}, download .${f}">.${f}` +
                '</button>').join('');
      }).join(', ') + '</td></tr>');
}

// The row of a scale that a link names, kept in view and marked as the
// table is drawn again, with the grid's cursor on its cell of scales.
export function openrow(index, notes) {
  const box = $('tablebox');
  box.dataset.openrow = String(index + 2);
  box.dataset.opennotes = String(notes ?? '');
  box.dataset.cursorrow = String(index + 2);
  box.dataset.cursorcolumn = '4';
  const first = box.querySelector('tbody tr[aria-rowindex]');
  const height = first?.getBoundingClientRect().height || 24;
  box.scrollTop = Math.max(0, index * height - box.clientHeight / 3);
  rove(box);
}

function markopened(box) {
  for (const old of box.querySelectorAll('tbody .opened'))
    old.classList.remove('opened');
  const tr = box.dataset.openrow &&
      box.querySelector(`tbody tr[aria-rowindex="${box.dataset.openrow}"]`);
  if (!tr) return;
  tr.classList.add('opened');
  const scale = box.dataset.opennotes &&
      tr.querySelector(`button.scale[data-notes="${box.dataset.opennotes}"]`);
  if (scale) scale.classList.add('opened');
}

// The row opened and its scale brought in view, on a phone too and across
// a wide row, once the page below the table is laid out.
export function showopened() {
  const box = $('tablebox');
  const at = box.querySelector('tbody button.scale.opened') ??
      box.querySelector('tbody tr.opened');
  if (at) at.scrollIntoView({ block: 'nearest', inline: 'center' });
}

// Inline SVG, no library: a bar for each harmonic's relative error.
// A chart is drawn at the width it takes on the screen, one unit of it a
// CSS pixel, so that its labels keep their size (11 px) on a phone; it is
// drawn again when that width changes.
function chartwidth() {
  const box = Math.floor($('chartbox').getBoundingClientRect().width);
  return Math.max(240, box || 640);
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

// The consistency limit against N, a point for each row, with the titles
// of its axes and marks a finger and an eye can find.
function edoschart(rows, equave) {
  const width = chartwidth();
  const height = 260;
  if (rows.length === 0) return '';
  const first = rows[0].n;
  const last = rows[rows.length - 1].n;
  const top = Math.max(...rows.map((row) => row.consistency), 1);
  const left = 52;
  const bottom = height - 40;
  const x = (n) => left + (last > first ? (n - first) / (last - first) : 0.5) *
      (width - left - 12);
  const y = (q) => bottom - (q / top) * (bottom - 16);
  const points = rows.map((row) =>
      `<circle cx="${x(row.n).toFixed(1)}" cy="${y(row.consistency).toFixed(1)}"` +
      ` r="4"><title>${row.n}: ${row.consistency}</title></circle>`).join('');
  return svgof(width, height, 'The consistency limit against N',
      `<text x="${left - 6}" y="${y(top) + 4}" text-anchor="end">${top}</text>` +
      `<text x="${left - 6}" y="${bottom + 4}" text-anchor="end">0</text>` +
      `<text x="${left}" y="${bottom + 16}">${first}</text>` +
      `<text x="${width - 12}" y="${bottom + 16}" text-anchor="end">${last}` +
      `</text><line x1="${left - 2}" x2="${width - 12}" y1="${bottom}" ` +
      `y2="${bottom}"/><line x1="${left - 2}" x2="${left - 2}" y1="16" ` +
      `y2="${bottom}"/>` +
      `<text class="title" x="${(left + width) / 2}" y="${height - 4}" ` +
      `text-anchor="middle">N, the steps in ${equave ? `the equave, ${equave}` : 'the octave'}</text>` +
      `<text class="title" x="14" y="${bottom / 2}" text-anchor="middle" ` +
      `transform="rotate(-90 14 ${bottom / 2})">Consistency limit</text>` +
      points);
}

let chart = () => '';
function drawchart(draw) {
  chart = draw;
  $('chartbox').innerHTML = draw();
  $('chartbox').dataset.width = String(chartwidth());
}

// `decimals` of cents, as --precision asks, or where it gives none
// (`given` null) the tables of temperaments' own; the JSON's numbers do not
// keep their trailing zeros.
export function renderany(head, rows, decimals, given = null) {
  // The sounds of the steps are parts of the equave.
  $('tablebox').dataset.octaves = String(octavesof(head?.equave));
  $('tablebox').dataset.equave = head?.equave ?? '';
  $('nlabel').textContent = head?.equave
      ? `Steps in the equave, ${head.equave} (N)` : 'Steps in the octave (N)';
  if (head && head.harmonics) {
    const limit = (q) => (q >= head.lookedto ? `at least ${q}` : q);
    $('tablenote').textContent = `${head.n} steps` +
        (head.equave ? ` of ${head.equave}: whole-number ` : ': ') +
        `consistency limit ${limit(head.consistency)}, distinct consistency ` +
        `limit ${limit(head.distinct)}.`;
    drawchart(() => harmonicschart(head, rows));
    return rendercolumns(head, rows, decimals);
  }
  if (head && head.edos) {
    drawchart(() => edoschart(rows, head.equave));
    return rendercolumns(head, rows, decimals);
  }
  drawchart(() => '');
  if (head && head.ratios) return rendercolumns(head, rows, decimals);
  if (head && head.temperaments)
    return rendertemperaments(head, rows, given);
  if (head && head.scales) return renderscales(head, rows, given);
  if (head && head.equave) {
    // The tool's head: the step's size, and why each ratio goes where it does.
    const note = $('tablenote').textContent;
    $('tablenote').textContent = `${head.caption}.${note ? ` ${note}` : ''}`;
    return renderequavesteps(head, rows, decimals);
  }
  return rendertable(head ?? { limits: [] }, rows, decimals);
}

// Reads the JSON table's lines as they come: the head, then a step a line.
export function jsonreader(onhead, onstep) {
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


// A chart whose width on the screen has changed is drawn again.
export function onresize() {
  if (String(chartwidth()) !== $('chartbox').dataset.width) drawchart(chart);
}
