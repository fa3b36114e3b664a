// Sound: a step or a ratio heard over the base pitch, as two tones
// together; the scale, a tone at a time; a chord of the cells chosen; and a
// drone of the base pitch, all from oscillators of the page's own audio
// context, through one gain, the volume.

import { $, rangeof } from './form.js';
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
export function basepitch() {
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
export function stopsound(all = false) {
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
export function ondrone() {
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
  const key = cellkey(button);
  if (chord.has(key)) chord.delete(key);
  else chord.set(key, playedby(button).at(-1));
  markchord($('tablebox'));
}

export function clearchord() {
  chord.clear();
  markchord($('tablebox'));
}

export function onchord() {
  if (chord.size === 0) return;
  const s = soundcontext();
  stopsound();
  tones(s, [1, ...chord.values()], s.context.currentTime + 0.02, 2);
}

// The scale: the pitches of a chord in turn from the lowest, where cells
// are chosen; else each step of N from the unison to the octave, or the
// steps that `steps`, the value of --steps, asks for, the first
// `scaletones` of them.
const scaletones = 200;

export function onscale(steps) {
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
    const [first, last] = rangeof(steps) ?? [0, n];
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
export function onplay(event) {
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
  if (sound) sound.master.gain.value = Number($('volume').value);
}

