// The form, made from the tool's own table of options, and the settings it
// holds: read from it, written to it, kept in the address and turned into
// an argument vector for the tool's own parser.

export const $ = (id) => document.getElementById(id);

const defaultlimits = '5,7,11,13';

// What the tool says of itself: its options, tables, formats and limits.
export let description = null;
export function setdescription(described) { description = described; }

// The name an option has in the address: its letter, but for -n, which
// would be taken for N.
function keyof(option) {
  return option.letter && option.letter !== 'n' ? option.letter : option.name;
}

function idof(option) { return 'option-' + option.name; }

// The base of the tuning files is set under Sound, with the base pitch
// that the page plays from, and so has no field of the form.
function inform(option) { return option.field && option.name !== 'base'; }

// The options that only a tuning file takes: sent with -f scl, kbm or syx
// alone, so that a link that sets them shows its table, and the files of
// the table shown carry them.
const tuningonly = ['generator', 'notes', 'periods', 'just', 'base'];

// The options of the step table's cells, which mean nothing to a tuning
// file: the files of a table shown with them, as the page shows its steps
// with -c, leave them out.
const cellsonly = ['cents', 'relative', 'count', 'unison', 'skip-empty',
                   'steps', 'precision', 'max-notes', 'names', 'tonic'];

// The tool's own base, NOTE:HZ, which a tuning file has without --base.
export const defaultbase = '60:261.6256';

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
    if (!inform(option)) continue;
    const wrapper = $(idof(option) + '-field');
    const asks = description.tables.some((t) => t.option === option.name);
    wrapper.hidden = !option.tables.includes(kind) ||
        (asks && option.field === 'flag');
  }
  // A search over N takes its N from its range.
  $('n').closest('.field').hidden = !description.tables[kind].ofn;
}

// The options that ask for a table stand beside N; the rest wait under
// Options, so that the table comes on the first screen.
const commonoptions = ['ratio', 'edos', 'join', 'joins'];

export function buildform() {
  const box = $('options');
  const more = document.createElement('details');
  more.id = 'more';
  more.innerHTML = '<summary>Options</summary><div id="moreoptions"></div>';
  box.after(more);
  // N is the first of the options, in the same rows.
  box.appendChild($('n').closest('.field'));
  buildkinds();
  for (const option of description.options) {
    if (!inform(option)) continue;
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
export function showpurpose() {
  const format = $('option-format').value;
  const index = description.formats.indexOf(format);
  $('formatpurpose').textContent =
      index >= 0 ? description.purposes[index] : 'not a format the tool knows';
}

// The form's settings: N, and the value of every option that differs from
// its default (true for a ticked box).
export function readform() {
  const settings = { n: $('n').value.trim(), values: {},
                     typed: $('n').dataset.typed === 'true',
                     base: `${$('basenote').value.trim()}:` +
                           `${$('basepitch').value.trim()}` };
  const kind = currentkind();
  // With a val, N is the val's; an N typed beside it goes to the tool too,
  // which says so where they differ.
  for (const option of description.options) {
    if (!inform(option)) continue;
    // An option of another table is not read: it cannot be chosen.
    if (!option.tables.includes(kind)) continue;
    let value = null;
    const asks = description.tables[kind].option === option.name;
    if (asks && option.field === 'flag') {
      value = true;
    } else if (asks && !$(idof(option)).value.trim()) {
      // The tab's own option, left empty: with no value where it may have
      // none, else empty, for the tool to say what it needs.
      value = option.optional ? true : '';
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
  if (settings.values.val && !settings.typed && settings.n === defaultn)
    settings.n = '';
  return settings;
}

// The kind of table that settings ask for: the last whose option they give,
// as the best temperaments of a range are of the range of --edos.
export function kindof(values) {
  let kind = 0;
  description.tables.forEach((t, k) => {
    if (t.option && values[t.option] !== undefined) kind = k;
  });
  return kind;
}

// The format of the table asked for when none is given: each kind of table
// has its own, as the tool's table of them says.
export function defaultformat(values) {
  return description.tables[kindof(values)].format;
}

export function writeform(settings) {
  $('n').value = settings.n;
  const [note, hz] = (settings.base ?? defaultbase).split(':');
  $('basenote').value = note ?? '';
  $('basepitch').value = hz ?? '';
  // An N from the address, or typed, is the user's; the default of a fresh
  // page gives way to a val's.
  $('n').dataset.typed = settings.typed ? 'true' : '';
  document.querySelector(
      `input[name="kind"][value="${kindof(settings.values)}"]`).checked = true;
  showkind();
  // The options folded away say under their name which are set.
  const set = description.options.filter((o) => inform(o) &&
      !commonoptions.includes(o.name) &&
      !description.tables.some((t) => t.option === o.name) &&
      settings.values[o.name] !== undefined);
  $('more').querySelector('summary').textContent = set.length === 0
      ? 'Options'
      : `Options: ${set.map((o) => o.letter ? `-${o.letter}` : `--${o.name}`)
          .join(' ')}`;
  for (const option of description.options) {
    if (!inform(option)) continue;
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
export function argsof(settings, format) {
  const args = [];
  const written = format ?? settings.values.format ?? defaultformat(settings.values);
  const tuning = description.tunings.includes(written);
  const values = { ...settings.values };
  // Every tuning file has the base set, which is left out where it is the
  // tool's own: a scale says it in a comment.
  if (settings.base && settings.base !== defaultbase) values.base = settings.base;
  for (const option of description.options) {
    let value = values[option.name];
    if (option.field === 'format' && format !== undefined) value = format;
    if (value === undefined || value === null) continue;
    if (!tuning && tuningonly.includes(option.name)) continue;
    if (tuning && cellsonly.includes(option.name)) continue;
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
export function rangeof(text) {
  const range = /^(\d+)\.\.(\d+)$/.exec(text ?? '');
  return range ? [Number(range[1]), Number(range[2])] : null;
}

export function shellquote(word) {
  return /^[A-Za-z0-9_.,:=\/+-]+$/.test(word) ? word
      : `'${word.replace(/'/g, `'\\''`)}'`;
}

export function toquery(settings) {
  const encode = (text) => encodeURIComponent(text).replace(/%2C/g, ',')
      .replace(/%3A/g, ':');
  const parts = [`n=${encode(settings.n)}`];
  for (const option of description.options) {
    const value = settings.values[option.name];
    if (value === undefined) continue;
    parts.push(value === true ? keyof(option)
                              : `${keyof(option)}=${encode(value)}`);
  }
  if (settings.base && settings.base !== defaultbase)
    parts.push(`base=${encode(settings.base)}`);
  return '?' + parts.join('&');
}

// The page's own defaults, where the address has none: the table of 12 with
// its cents, which the command line writes only with -c.
export const defaultn = '12';

export function fromquery(search) {
  const query = new URLSearchParams(search);
  if (search === '' || search === '?')
    return { n: defaultn, values: { cents: true }, typed: false,
             base: defaultbase };
  // With a val and no N, N is the val's; a table of equal divisions has
  // none; an N the address gives goes to the tool, which holds it to a
  // val's.
  const settings = {
    n: query.get('n') ?? (query.has('val') || query.has('edos') ? '' : defaultn),
    values: {}, typed: query.has('n'), base: query.get('base') ?? defaultbase };
  for (const option of description.options) {
    if (!inform(option) || !query.has(keyof(option))) continue;
    const value = query.get(keyof(option));
    // A box is ticked by its bare name, or any word but 0, off or false.
    if (option.field === 'flag' && /^(0|off|false|no)$/i.test(value))
      continue;
    settings.values[option.name] = option.field === 'flag' ? true
        : option.choices && value === '' ? option.choices.split(',')[0]
        : value;
  }
  // As in the form, the format the table has without -f is left out, so
  // that ?f=code is the table of ?n=12 and Download knows it; and an option
  // of another table than the one asked for is dropped, as the form would.
  if (settings.values.format === defaultformat(settings.values))
    delete settings.values.format;
  const kind = kindof(settings.values);
  for (const option of description.options)
    if (settings.values[option.name] !== undefined &&
        !option.tables.includes(kind))
      delete settings.values[option.name];
  return settings;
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
export function showmessages(messages) {
  const box = $('messages');
  const shownmessages = messages.filter((m) => !/^Try 'edoratios --help'/.test(m));
  box.textContent = shownmessages.join('\n');
  const marked = fieldsat(messages);
  for (const field of document.querySelectorAll('[aria-invalid]')) {
    if (['basepitch', 'basenote'].includes(field.id) || marked.has(field.id))
      continue;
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
  // A field folded away under Options is shown with its message.
  const folded = home?.closest('details');
  if (folded && shownmessages.length) folded.open = true;
  if (home && shownmessages.length) {
    home.appendChild(box);
    $(first).focus({ preventScroll: true });
    box.scrollIntoView({ block: 'nearest' });
  } else if (box.parentElement !== $('settings')) {
    $('settings').appendChild(box);
  }
}

