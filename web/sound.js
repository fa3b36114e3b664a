// Sound: a step or a ratio heard over the base pitch; a scale, a tone at a
// time, up, down or both, at a tempo; a chord of the cells chosen, in N's
// steps and then just; a drone of the base pitch; and the degrees of the
// scale in view played from the computer's keys, the keys on the screen
// and a MIDI keyboard. Every tone comes from an oscillator
// of the page's own audio context, through the volume, a gain that makes
// room for as many as sound, and a limiter.

import { $, rangeof } from './form.js';

let sound = null;

// Headroom: a gain that follows the tones sounding, so that their peaks
// added up stay within `headroomlevel` of full scale, set anew as each
// starts and ends; a gain rather than a curve that bends the wave, which
// distorts every loud chord. A compressor after it, as a limiter, catches
// what a tone's attack brings before the gain has moved.
const headroomlevel = 0.7;

// The chain of a context: the volume, the headroom and the limiter, and an
// analyser that hears the sum, for the tests. `spans` holds each tone's
// level and the times it sounds from and to.
function makesound(context, volume) {
  const master = context.createGain();
  master.gain.value = volume;
  const headroom = context.createGain();
  const limiter = context.createDynamicsCompressor();
  limiter.threshold.value = -3;
  limiter.knee.value = 0;
  limiter.ratio.value = 20;
  limiter.attack.value = 0.001;
  limiter.release.value = 0.05;
  const analyser = context.createAnalyser();
  analyser.fftSize = 2048;
  master.connect(headroom).connect(limiter).connect(analyser)
      .connect(context.destination);
  return { context, master, headroom, analyser, nodes: new Set(),
           spans: new Map(), started: 0, tones: [], drone: null,
           held: new Map(), loop: null };
}

// Sets the headroom's gain from now on: at each time a tone starts or
// ends, the gain that keeps the sum of the levels then sounding, at the
// volume, within the headroom.
function follow(s) {
  const now = s.context.currentTime;
  for (const [node, span] of s.spans) if (span.to <= now) s.spans.delete(node);
  const spans = [...s.spans.values()];
  const times = [...new Set([now, ...spans.flatMap((span) => [span.from, span.to])
      .filter((t) => t > now && t !== Infinity)])].sort((a, b) => a - b);
  const volume = s.master.gain.value;
  const gain = s.headroom.gain;
  gain.cancelScheduledValues(now);
  gain.setValueAtTime(gain.value, now);
  for (const t of times) {
    let sum = 0;
    for (const span of spans)
      if (span.from <= t + 1e-6 && span.to > t + 1e-6) sum += span.level;
    gain.setTargetAtTime(Math.min(1, headroomlevel / Math.max(sum * volume, 1e-9)),
                         t, 0.005);
  }
}

// Stops a tone at `when`, and the headroom follows.
function halt(s, node, when = s.context.currentTime) {
  node.stop(when);
  const span = s.spans.get(node);
  if (span) span.to = Math.min(span.to, when);
  if (!s.deferred) follow(s);
}

function soundcontext() {
  if (!sound) {
    sound = makesound(new AudioContext(), Number($('volume').value));
    // `tones` keeps the latest tones asked for, frequency and start, and
    // `analyser` hears the sum, for the tests.
    window.edoratiossound = sound;
  }
  if (sound.master.gain.value !== Number($('volume').value)) {
    sound.master.gain.value = Number($('volume').value);
    follow(sound);
  }
  if (sound.context.state === 'suspended') sound.context.resume();
  return sound;
}

// The same chain rendered offline, for the tests: `keys` held keys of N =
// 12 and the drone, or with `sine` a sine of that frequency alone, as a
// tone sounds, at full volume; the samples.
export async function renderchain({ keys = 0, drone = false, sine = null,
                                    seconds = 1.5, rate = 48000 }) {
  const s = makesound(new OfflineAudioContext(1, seconds * rate, rate), 1);
  const base = 261.6256;
  if (sine !== null) tone(s, sine, 0.01, null, 0.4, 'sine');
  for (let k = 0; k < keys; ++k) tone(s, base * 2 ** (k / 12), 0.01, null, 0.3);
  if (drone) tone(s, base, 0.02, null, 0.3);
  return (await s.context.startRendering()).getChannelData(0);
}
window.edoratiosrender = renderchain;

// The highest a tone is heard and a context plays: at most 20,000 Hz, and
// below half the sampling rate.
function audible(s, frequency) {
  return frequency >= 20 && frequency <= Math.min(20000, s.context.sampleRate / 2);
}

function saytoohigh(frequency) {
  $('status').textContent =
      `A tone of ${Math.round(frequency).toLocaleString('en')} Hz is past what ` +
      'can be heard (20 to 20,000 Hz), and is left out; a lower base pitch ' +
      'brings it in.';
}

// The base pitch in hertz, or null where the field holds none that the ear
// hears, which it then says beside the field.
export function basepitch() {
  const field = $('basepitch');
  const text = field.value.trim();
  const value = /^[0-9]*\.?[0-9]+$/.test(text) ? Number(text) : NaN;
  const ok = value >= 20 && value <= 20000;
  field.setAttribute('aria-invalid', ok ? 'false' : 'true');
  $('basepitchmessage').textContent = ok ? ''
      : `'${text}' is not a base pitch: a number of hertz from 20 to ` +
        '20,000, as in 261.63';
  if (ok && sound?.drone) sound.drone.frequency.value = value;
  return ok ? value : null;
}

// The MIDI note that the base pitch sounds on, 0 to 127, or null where the
// field holds none, which it then says beside the field.
export function basenote() {
  const field = $('basenote');
  const text = field.value.trim();
  const ok = /^[0-9]{1,3}$/.test(text) && Number(text) <= 127;
  field.setAttribute('aria-invalid', ok ? 'false' : 'true');
  $('basenotemessage').textContent = ok ? ''
      : `'${text}' is not a MIDI note: a whole number from 0 to 127, as in 60`;
  return ok ? Number(text) : null;
}

// The base of the tuning files, NOTE:HZ as --base takes it, from the note
// and the pitch set here; `problem` says why there is none.
export function baseof() {
  const note = basenote();
  const hz = basepitch();
  if (note === null || hz === null)
    return { base: null,
             problem: note === null ? $('basenotemessage').textContent
                                    : $('basepitchmessage').textContent };
  return { base: `${note}:${$('basepitch').value.trim()}`, problem: '' };
}


// A tone of `frequency` for `length` seconds from `at`, at `level` of full
// scale, faded in and out so that it does not click; with no length, until
// it is stopped.
function tone(s, frequency, at, length = null, level = 0.4, type = 'triangle') {
  const oscillator = s.context.createOscillator();
  const envelope = s.context.createGain();
  oscillator.type = type;
  oscillator.frequency.value = frequency;
  envelope.gain.setValueAtTime(0, at);
  envelope.gain.linearRampToValueAtTime(level, at + 0.02);
  if (length !== null) {
    const fade = Math.min(0.15, length / 3);
    envelope.gain.setValueAtTime(level, at + length - fade);
    envelope.gain.linearRampToValueAtTime(0, at + length);
  }
  oscillator.connect(envelope).connect(s.master);
  oscillator.start(at);
  if (length !== null) oscillator.stop(at + length);
  s.started += 1;
  s.tones.push({ frequency, at: at - s.context.currentTime });
  if (s.tones.length > 1000) s.tones.splice(0, s.tones.length - 1000);
  s.nodes.add(oscillator);
  s.spans.set(oscillator, { from: at, to: length === null ? Infinity : at + length,
                            level });
  oscillator.onended = () => {
    s.nodes.delete(oscillator);
    s.spans.delete(oscillator);
  };
  // A sequence of tones asks the headroom to follow once, after them all.
  if (!s.deferred) follow(s);
  return oscillator;
}

// Tones together over the base pitch, `ratios` of it, from `at`: each at a
// share of the level, so that a chord sounds as loud as a pair. A tone out
// of hearing is left out and said.
function tones(s, ratios, at, length) {
  const base = basepitch();
  if (base === null) return;
  const level = 0.8 / Math.max(2, ratios.length);
  for (const ratio of ratios) {
    if (!audible(s, base * ratio)) {
      saytoohigh(base * ratio);
      continue;
    }
    tone(s, base * ratio, at, length, level);
  }
}

// Stops what plays; with `all`, the drone and the held keys as well.
export function stopsound(all = false) {
  if (!sound) return;
  if (sound.loop) {
    clearTimeout(sound.loop);
    sound.loop = null;
  }
  sound.deferred = true;
  const held = new Set(sound.held.values());
  for (const node of sound.nodes) {
    if (node === sound.drone || held.has(node)) continue;
    halt(sound, node);
    sound.nodes.delete(node);
  }
  if (all) {
    releasepointers();
    for (const node of sound.nodes) halt(sound, node);
    sound.nodes.clear();
    sound.held.clear();
    sound.drone = null;
    $('drone').setAttribute('aria-pressed', 'false');
  }
  sound.deferred = false;
  follow(sound);
}

// The drone: the base pitch, held until it is pressed again, or Escape.
export function ondrone() {
  const s = soundcontext();
  if (s.drone) {
    halt(s, s.drone);
    s.nodes.delete(s.drone);
    s.drone = null;
    $('drone').setAttribute('aria-pressed', 'false');
    return;
  }
  const base = basepitch();
  if (base === null) return;
  s.drone = tone(s, base, s.context.currentTime + 0.02, null, 0.3);
  $('drone').setAttribute('aria-pressed', 'true');
}

function nofshown() {
  const n = Number($('tablebox').dataset.n);
  return n > 0 ? n : 0;
}

// `steps` of N's steps as a ratio: a part of the equave, the octave unless
// the table is of another.
function ofsteps(steps, n) {
  return 2 ** (steps * Number($('tablebox').dataset.octaves || 1) / n);
}

// What a cell plays, as ratios over the base pitch in turn: a step, a
// ratio, its row's step, or the step and then the ratio, as the form says;
// a harmonic, N's step for it and then the harmonic itself, so that their
// difference is heard.
function playedby(target) {
  const n = nofshown();
  const ofstep = (step) => ofsteps(step, n);
  if (target.dataset.step !== undefined)
    return [ofstep(Number(target.dataset.step))];
  const [a, b] = target.dataset.ratio.split('/').map(Number);
  if (target.dataset.harmonic !== undefined && n > 0)
    return [ofstep(Number(target.dataset.harmonic)), a / b];
  const cell = target.closest('tr')?.querySelector('[data-step]');
  const step = cell && n > 0 ? Number(cell.dataset.step) : null;
  const mode = $('playmode').value;
  if (mode === 'step' && step !== null) return [ofstep(step)];
  if (mode === 'both' && step !== null) return [ofstep(step), a / b];
  return [a / b];
}

// What a cell is in N's steps and just: a ratio on its row's step; a step,
// the simplest ratio of its row, where it has one.
function bothof(target) {
  const n = nofshown();
  const row = target.closest('tr');
  const stepcell = row?.querySelector('[data-step]');
  const step = stepcell && n > 0 ? ofsteps(Number(stepcell.dataset.step), n) : null;
  if (target.dataset.ratio !== undefined) {
    const [a, b] = target.dataset.ratio.split('/').map(Number);
    return { tempered: step ?? a / b, just: a / b };
  }
  const ratio = row?.querySelector('[data-ratio]');
  const [a, b] = ratio ? ratio.dataset.ratio.split('/').map(Number) : [0, 0];
  return { tempered: step, just: ratio ? a / b : step };
}

// The cells chosen for a chord, by their row and their place in it, so
// that a row drawn again as the table scrolls shows them still chosen:
// each with what it is in N's steps and just.
const chord = new Map();

function cellkey(button) {
  const tr = button.closest('tr');
  return `${tr.getAttribute('aria-rowindex')}:` +
      [...tr.querySelectorAll('button')].indexOf(button);
}

export function markchord(box) {
  for (const button of box.querySelectorAll('tbody button')) {
    if (chord.has(cellkey(button))) button.setAttribute('aria-pressed', 'true');
    else button.removeAttribute('aria-pressed');
  }
  $('playchord').disabled = chord.size === 0;
  $('clearchord').disabled = chord.size === 0;
  $('playchord').textContent = chord.size === 0 ? 'Play the chord'
      : `Play the chord of ${chord.size}`;
}

export function choose(button) {
  if (button.dataset.ratio === undefined && button.dataset.step === undefined)
    return;
  const key = cellkey(button);
  if (chord.has(key)) chord.delete(key);
  else chord.set(key, bothof(button));
  markchord($('tablebox'));
}

export function clearchord() {
  chord.clear();
  markchord($('tablebox'));
}

// The chord in N's steps, and then just, back to back: the tempering
// heard. It has no root but its own notes.
export function onchord() {
  if (chord.size === 0) return;
  const s = soundcontext();
  stopsound();
  const at = s.context.currentTime + 0.02;
  const cells = [...chord.values()];
  tones(s, cells.map((c) => c.tempered), at, 1.5);
  tones(s, cells.map((c) => c.just), at + 1.7, 1.5);
  $('status').textContent = `The chord of ${cells.length} in ${nofshown()} ` +
      'steps, then just.';
}

// A sequence of pitches, a tone at a time, at the tempo and the length of
// the scale's controls: up, down, or up and back; again and again with
// Loop, until Stop.
function playsequence(pitches, note = '') {
  if (pitches.length === 0) return;
  const s = soundcontext();
  stopsound();
  const direction = $('scaledirection').value;
  const down = [...pitches].reverse();
  const order = direction === 'down' ? down
      : direction === 'both' ? [...pitches, ...down.slice(1)] : pitches;
  const beat = 1 / Number($('scaletempo').value);
  const length = beat * Number($('scalelength').value);
  const base = basepitch();
  if (base === null) return;
  const heard = order.filter((ratio) => audible(s, base * ratio));
  $('status').textContent = note;
  if (heard.length < order.length) {
    const out = order.find((ratio) => !audible(s, base * ratio));
    saytoohigh(base * out);
  }
  const once = () => {
    const at = s.context.currentTime + 0.05;
    s.deferred = true;
    heard.forEach((ratio, i) => tone(s, base * ratio, at + beat * i, length,
                                     0.4));
    s.deferred = false;
    follow(s);
    if ($('scaleloop').checked && heard.length > 0)
      s.loop = setTimeout(once, beat * heard.length * 1000);
  };
  once();
}

// The scale: the pitches of a chord in turn from the lowest, where cells
// are chosen; else each step of N from the unison to the octave, or the
// steps that `steps`, the value of --steps, asks for, the first
// `scaletones` of them.
const scaletones = 200;

export function onscale(steps) {
  const n = nofshown();
  let pitches = [...chord.values()].map((c) => c.tempered).sort((a, b) => a - b);
  let note = '';
  if (pitches.length === 0) {
    if (!(n > 0)) {
      $('status').textContent = 'The scale is of a table of one N above 0.';
      return;
    }
    // The tool has held --steps within N.
    const [first, last] = rangeof(steps) ?? [0, n];
    const count = Math.min(last - first + 1, scaletones);
    pitches = Array.from({ length: count }, (_, i) => ofsteps(first + i, n));
    if (last - first + 1 > scaletones)
      note = `The scale plays the first ${scaletones} steps, ${first} to ` +
          `${first + scaletones - 1}; --steps=FIRST..LAST plays others.`;
  }
  playsequence(pitches, note);
}

// The chain of `count` generators laid out in its period, each period
// repeated up to the octave, which ends it: the degrees of a
// moment-of-symmetry scale, in the generator's own units.
function chaindegrees(generator, period, count, periods) {
  const chain = [];
  for (let i = 0; i < count; ++i) {
    const c = (i * generator) % period;
    chain.push(c < 0 ? c + period : c);
  }
  chain.sort((a, b) => a - b);
  const degrees = [];
  for (let p = 0; p < periods; ++p) for (const c of chain) degrees.push(p * period + c);
  degrees.push(periods * period);
  return degrees;
}

// A moment-of-symmetry scale of a cell: of N's steps, the chain of g steps
// in a period of N / periods; of a temperament, the chain of its TE
// generator in its TE period, in cents.
function mospitches(target) {
  const data = target.dataset;
  const periods = Number(data.periods);
  const count = Number(data.notes) / periods;
  if (data.mos !== undefined) {
    const n = nofshown();
    return chaindegrees(Number(data.mos), n / periods, count, periods)
        .map((step) => ofsteps(step, n));
  }
  return chaindegrees(Number(data.generator), Number(data.period), count, periods)
      .map((c) => 2 ** (c / 1200));
}

// A click on a cell plays it; with Shift, or while the chord is being
// built, it chooses the cell for the chord instead. A scale plays as one.
export function onplay(event) {
  // A scale's tuning file is written, not heard.
  if (event.target.closest('[data-file]')) return;
  const scale = event.target.closest('[data-notes]');
  if (scale) {
    playsequence(mospitches(scale), `The scale ${scale.textContent}.`);
    pickscale(scale.dataset, scale.textContent);
    return;
  }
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
export function setvolume() {
  if (!sound) return;
  sound.master.gain.value = Number($('volume').value);
  follow(sound);
}

// The scale the keys play: `count` degrees an octave, `period` of them a
// period, and `ratio(i)`, degree i over the base for any whole i, the
// octave above degree `count`; N's steps, or the scale of the table last
// picked, until another table is shown.
let keyscale = null;
let keyshift = 0;
let keynames = null;

function stepscale() {
  const n = nofshown();
  return n > 0 ? { count: n, period: periodshown(), name: `${n}'s steps`,
                   unit: 'step', ratio: (i) => ofsteps(i, n) } : null;
}

function playedscale() { return keyscale ?? stepscale(); }

// A scale of the table as the keys play it: its pitches from the unison
// to the octave, which ends them, `periods` periods an octave.
function scaleofpitches(pitches, periods, name) {
  const count = pitches.length - 1;
  const top = pitches[count];
  return { count, period: count / periods, name, unit: 'degree', ratio: (i) => {
    const octave = Math.floor(i / count);
    return pitches[i - octave * count] * top ** octave;
  } };
}

// The keys play the scale of a cell of scales from now on, `data` its
// dataset, as a click on it or a link that names it picks it.
export function pickscale(data, name) {
  keyscale = scaleofpitches(mospitches({ dataset: data }), Number(data.periods),
                            `the scale ${name}`);
  keyshift = 0;
  keynames = null;
  drawkeys();
}

// A new table: the keys play its N's steps from the base again.
export function followtable() {
  keyscale = null;
  keyshift = 0;
  keynames = null;
  drawkeys();
}

// The labels of the keys: each degree's number in the scale, or with
// `keynames`, the name of its degree in the octave, which a table that
// names its notes gives once it is shown; a new table or scale picked
// goes back to the numbers.

export function setkeynames(names) {
  keynames = names;
  drawkeys();
}

function keylabel(degree, scale) {
  const inoctave = ((degree % scale.count) + scale.count) % scale.count;
  return keynames?.[inoctave] ?? String(degree);
}

// The keys on the screen: two octaves of degrees from the keys' shift and
// the octave above, no more than `screenkeys`, each played by a finger or
// the mouse and held while it is down. The degree that begins a period is
// marked.
const screenkeys = 256;

export function drawkeys() {
  const box = $('keyboard');
  if (!box) return;
  releasepointers();
  const scale = playedscale();
  const rows = "Z to /, A to ' and Q to ]";
  if (!scale) {
    box.innerHTML = '';
    $('keysat').textContent = `The keys ${rows} play the steps of a table of ` +
        'one N above 0.';
    return;
  }
  const count = Math.min(2 * scale.count + 1, screenkeys);
  box.innerHTML = Array.from({ length: count }, (_, i) => {
    const degree = keyshift + i;
    const start = ((degree % scale.period) + scale.period) % scale.period === 0;
    return `<button type="button" class="key${start ? ' period' : ''}" ` +
        `tabindex="-1" data-degree="${degree}">${keylabel(degree, scale)}</button>`;
  }).join('');
  $('keysat').textContent = `These keys, and ${rows} on a keyboard, play ` +
      `${scale.name} from ${scale.unit} ${keyshift}; 9 and 0 move them a ` +
      `period, - and = ${equavewords()}.` +
      (count < 2 * scale.count + 1 ? ` Here are the first ${count}.` : '');
}

// The interval - and = move the keys by: the equave of the table shown.
function equavewords() {
  const equave = $('tablebox').dataset.equave;
  return equave ? `an equave, ${equave}` : 'an octave';
}

// Moves the keys by `periods` periods, or with `octaves` by octaves.
export function shiftkeys(by, octaves = false) {
  const scale = playedscale();
  if (!scale) return;
  keyshift += by * (octaves ? scale.count : scale.period);
  drawkeys();
}

// The computer's keys: three rows of consecutive degrees from the keys'
// shift, a key held sounding until it is let go; 9 and 0 move the rows by
// a period of the scale, - and = by an octave. None is taken from a text
// or number field that has the focus, nor with Ctrl, Alt or Meta; a cell,
// a button, a slider, a box, a select or a tab leaves them to play.
const keyrows = ['zxcvbnm,./', "asdfghjkl;'", 'qwertyuiop[]'];
const shifts = { 9: [-1, false], 0: [1, false], '-': [-1, true], '=': [1, true] };

// Whether an element is a field that takes typed keys, which Escape leaves.
const untyped = ['range', 'checkbox', 'radio', 'button', 'submit', 'reset',
                 'color', 'file', 'image'];
export function typesin(element) {
  if (!element?.matches) return false;
  if (element.isContentEditable || element.matches('textarea')) return true;
  return element.matches('input') && !untyped.includes(element.type);
}

function playsfromkeys(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  return !typesin(event.target);
}

function keystep(key) {
  let before = 0;
  for (const row of keyrows) {
    const at = row.indexOf(key);
    if (at >= 0) return before + at;
    before += row.length;
  }
  return null;
}

function periodshown() {
  const n = nofshown();
  const periods = Number($('tablebox').dataset.periods ?? 1);
  return periods > 1 && n % periods === 0 ? n / periods : n;
}

export function onkeydown(event) {
  if (!playsfromkeys(event)) return;
  if (event.key in shifts) {
    shiftkeys(...shifts[event.key]);
    event.preventDefault();
    return;
  }
  const step = keystep(event.key.toLowerCase());
  if (step === null || !playedscale()) return;
  event.preventDefault();
  if (event.repeat || sound?.held.has(event.code)) return;
  startheld(event.code, keyshift + step);
}

export function onkeyup(event) {
  stopheld(event.code);
}

// Sounds degree `degree` of the scale the keys play, held under `key`
// until it is let go.
function startheld(key, degree) {
  const scale = playedscale();
  const base = basepitch();
  if (base === null || !scale) return;
  const s = soundcontext();
  const frequency = base * scale.ratio(degree);
  if (!audible(s, frequency)) {
    saytoohigh(frequency);
    return;
  }
  s.held.set(key, tone(s, frequency, s.context.currentTime + 0.01, null, 0.3));
}

function stopheld(key) {
  const oscillator = sound?.held.get(key);
  if (!oscillator) return;
  sound.held.delete(key);
  halt(sound, oscillator, sound.context.currentTime + 0.02);
}

// The keys on the screen, a tone for each finger or mouse button down on
// one, each let go as its pointer is lifted or the browser takes it back:
// the key keeps its pointer, so that a finger that slides off it still
// lets it go.
const pointers = new Map();

export function onpointerdown(event) {
  const key = event.target.closest?.('button[data-degree]');
  if (!key || (event.pointerType === 'mouse' && event.button !== 0)) return;
  event.preventDefault();
  if (pointers.has(event.pointerId)) return;
  key.setPointerCapture?.(event.pointerId);
  pointers.set(event.pointerId, key);
  key.dataset.sounding = 'true';
  startheld(`pointer${event.pointerId}`, Number(key.dataset.degree));
}

export function onpointerup(event) {
  const key = pointers.get(event.pointerId);
  if (!key) return;
  pointers.delete(event.pointerId);
  if (![...pointers.values()].includes(key)) delete key.dataset.sounding;
  stopheld(`pointer${event.pointerId}`);
}

function releasepointers() {
  for (const id of [...pointers.keys()]) onpointerup({ pointerId: id });
}

// A MIDI keyboard: note k sounds degree k - B of the scale the keys play,
// B the base note, as the keyboard mapping of the downloads has it; a note
// off, or on at velocity 0, lets it go.
export function onmidi(message) {
  const [status, note, velocity] = message.data;
  const kind = status & 0xf0;
  const key = `midi${note}`;
  if (kind === 0x90 && velocity > 0) {
    if (!sound?.held.has(key)) startheld(key, note - (basenote() ?? 60));
  } else if (kind === 0x80 || kind === 0x90) {
    stopheld(key);
  }
}

export async function usemidi() {
  const box = $('midi');
  if (!box.checked) return;
  if (!navigator.requestMIDIAccess) {
    $('status').textContent = 'This browser offers no MIDI.';
    box.checked = false;
    return;
  }
  try {
    const access = await navigator.requestMIDIAccess();
    const listen = () => {
      for (const input of access.inputs.values()) input.onmidimessage = onmidi;
    };
    listen();
    access.onstatechange = listen;
    $('status').textContent = `MIDI: ${access.inputs.size} input` +
        `${access.inputs.size === 1 ? '' : 's'}; a note plays the degree of the scale ` +
        'of the keys from the base note.';
  } catch {
    $('status').textContent = 'MIDI was not allowed.';
    box.checked = false;
  }
}

// The tests play the MIDI keyboard through this.
window.edoratiosmidi = onmidi;
