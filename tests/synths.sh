#!/usr/bin/env bash
# The tool's MIDI file played by real synthesizers: the .mid of 31 steps,
# and of 13 steps of the twelfth, 3/1, rendered to WAV by FluidSynth at 44,100 Hz and by TiMidity++ at 11,025
# Hz, and each note's pitch measured by FFT. A soundfont's samples are
# detuned by a few cents that change with the pitch sounded, so a plain
# 12-step file of the keys around the scale is rendered too, and each
# note's pitch is taken less the detuning of the untuned keys on either
# side of it, weighed by how near it is to each; every note must then be
# within 2 cents of its exact pitch.
# Then Yoshimi, on its command line without sound, imports the .scl and
# .kbm of 12, of 31, of a moment-of-symmetry scale of 31 and of 13 steps of
# the twelfth, each with a
# base of its own; it must take every file, and hold as many degrees and
# map entries as the scale has, each degree as the .scl writes it, and the
# base's note and frequency.
# Usage: tests/synths.sh TOOL. Without one of the players, the soundfont
# numpy or Yoshimi it says so and ends with status 77, which ctest counts as
# skipped.
set -euo pipefail
soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2
timidityconfig=/etc/timidity/timgm6mb.cfg
skip() {
  echo "skipped: tests/synths.sh ($1 is not installed)"
  exit 77
}
command -v fluidsynth >/dev/null || skip FluidSynth
command -v timidity >/dev/null || skip TiMidity++
[[ -e $soundfont && -e $timidityconfig ]] || skip "the soundfont TimGM6mb"
command -v yoshimi >/dev/null || skip Yoshimi
python=
for p in python3 /usr/bin/python3; do
  if command -v "$p" >/dev/null && "$p" -c 'import numpy' 2>/dev/null; then
    python=$p
    break
  fi
done
[[ -n $python ]] || skip "Python 3 with numpy"
tool=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$tool" -f mid 31 >31.mid
"$tool" -f mid 13edt >13edt.mid
scales=("12" "--base=69:440 31" "--base=62:293.66 --mos --generator=18 --notes=7 31"
  "--base=57:220 13edt")
for i in "${!scales[@]}"; do
  read -ra args <<<"${scales[i]}"
  plain=()
  for a in "${args[@]}"; do [[ $a == --base=* ]] || plain+=("$a"); done
  "$tool" -f scl "${plain[@]}" >"scale$i.scl"
  "$tool" -f kbm "${args[@]}" >"scale$i.kbm"
done
# The untuned keys 58 to 81, a quarter note each at 500,000 us a quarter.
"$python" - <<'PY'
import struct
events = b'\x00\xff\x51\x03\x07\xa1\x20'
for key in range(58, 82):
    events += bytes([0, 0x90, key, 80, 0x83, 0x60, 0x80, key, 0])
events += b'\x00\xff\x2f\x00'
with open('plain.mid', 'wb') as f:
    f.write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480) + b'MTrk' +
            struct.pack('>I', len(events)) + events)
PY
for file in 31 13edt plain; do
  fluidsynth -ni -q -F "fluidsynth-$file.wav" -r 44100 "$soundfont" \
    "$file.mid" >/dev/null 2>>players.log
  timidity -c "$timidityconfig" -Ow -s 11025 -o "timidity-$file.wav" \
    "$file.mid" >/dev/null 2>>players.log
done

"$python" - <<'PY'
import math, sys, wave
import numpy as np

def read(path):
    w = wave.open(path)
    kind = {1: np.uint8, 2: np.int16, 4: np.int32}[w.getsampwidth()]
    data = np.frombuffer(w.readframes(w.getnframes()), dtype=kind)
    return w.getframerate(), data.reshape(-1, w.getnchannels()).mean(axis=1)

# The pitch in semitones (69 the A of 440 Hz) of the note sounding from
# `start` seconds, for half a second: the highest peak of the spectrum
# within 60 cents of `near`, placed between its bins by a parabola
# through the logarithms of the three about it.
def pitchof(samples, rate, start, near):
    part = samples[int((start + 0.03) * rate):int((start + 0.45) * rate)]
    size = 1 << 20
    spectrum = np.abs(np.fft.rfft(part * np.hanning(len(part)), size))
    hz = 440 * 2 ** ((near - 69) / 12)
    low, high = (int(hz * 2 ** (c / 1200) * size / rate) for c in (-60, 60))
    i = low + int(np.argmax(spectrum[low:high]))
    a, b, c = np.log(spectrum[i - 1:i + 2])
    peak = (i + (a - c) / (2 * (a - 2 * b + c))) * rate / size
    return 69 + 12 * math.log2(peak / 440)

base = 69 + 12 * math.log2(261.6256 / 440)
failed = False
for player in ('fluidsynth', 'timidity'):
    rate, plain = read(f'{player}-plain.wav')
    detuning = {k: pitchof(plain, rate, 0.5 * (k - 58), k) - k
                for k in range(58, 82)}
    # Each file plays the steps of one period up from the base, the last
    # the period itself: 31 steps of the octave, 13 of the twelfth.
    for name, n, period in (('31', 31, 12), ('13edt', 13, 12 * math.log2(3))):
        rate, tuned = read(f'{player}-{name}.wav')
        worst = 0
        for step in range(n + 1):
            exact = base + period * step / n
            below = math.floor(exact)
            weight = exact - below
            off = (1 - weight) * detuning[below] + weight * detuning[below + 1]
            error = 100 * (pitchof(tuned, rate, 0.5 * step, exact) - off - exact)
            worst = max(worst, abs(error))
            if abs(error) > 2:
                print(f'{player}: step {step} of {name} is {error:+.2f} cents off')
                failed = True
        print(f'{player}: the {n + 1} notes of {name} within {worst:.2f} cents')
sys.exit(1 if failed else 0)
PY

# Yoshimi keeps its settings under $HOME, which is the work directory here.
HOME=$work "$python" - "${scales[@]}" <<'PY'
import os, subprocess, sys

def lines(path):
    return [l.strip() for l in open(path) if not l.startswith('!')]

failed = False
for i, args in enumerate(sys.argv[1:]):
    # What the command line asks for: the degrees of 12, 31 and the seven
    # notes of the scale, and the base.
    count = (int(args.split()[-1].removesuffix('edt')) if '--mos' not in args
             else 7)
    base = next((a[7:] for a in args.split() if a.startswith('--base=')),
                '60:261.6256')
    note, hz = int(base.split(':')[0]), float(base.split(':')[1])
    degrees = lines(f'scale{i}.scl')[2:]
    size = count
    commands = (f'set scale\nset tuning import {os.getcwd()}/scale{i}.scl\n'
                f'set keymap import {os.getcwd()}/scale{i}.kbm\n'
                'list tuning\nlist keymap\nread frequency\nread note\n'
                'exit force\n')
    # It ends by a fault of its own after a forced exit: its status says
    # nothing.
    run = subprocess.run(['yoshimi', '-i', '-C', '--null'], input=commands,
                         capture_output=True, text=True, timeout=30)
    said = [l.strip() for l in run.stdout.splitlines()]
    # A list runs from its head to the next prompt.
    def listed(head):
        if head not in said:
            return None
        at = said.index(head) + 1
        end = next((j for j in range(at, len(said))
                    if said[j].startswith('yoshimi>')), len(said))
        return said[at:end]
    problems = []
    for kind in ('Tuning', 'Keymap'):
        if f'Scales {kind} Import' not in said:  # with nothing after
            problems.append(f'it did not take the {kind.lower()}: ' +
                            next((l for l in said if l.startswith(f'Scales {kind} Import')), 'no answer'))
    tuning, keymap = listed('Tuning:'), listed('Keymap:')
    if tuning is None or len(tuning) != count or any(
            (a != b) if '/' in b else abs(float(a) - float(b)) > 5e-7
            for a, b in zip(tuning, degrees)):
        problems.append(f'its degrees are {tuning}, not {degrees}')
    if keymap is None or len(keymap) != size:
        problems.append(f'its map is {keymap}, not of {size} keys')
    frequency = next((l for l in said if 'Frequency Value' in l), '')
    # It holds the frequency in single precision.
    if not frequency or abs(float(frequency.split()[-1]) - hz) > 5e-5:
        problems.append(f'its frequency is {frequency!r}, not {hz}')
    if not any(l.startswith(f'Scales Ref note {note} ') for l in said):
        problems.append(f'its reference note is not {note}')
    print(f'yoshimi: {args}: ' + ('; '.join(problems) if problems else
          f'{len(degrees)} degrees, {size} keys mapped, note {note} at {hz} Hz'))
    failed = failed or bool(problems)
sys.exit(1 if failed else 0)
PY
