#include "tuningfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "numbers.h"
#include "sternbrocot.h"

const char *const tuningnames[6] = {"", "scl", "kbm", "syx", "mts", "mid"};

namespace {

__extension__ typedef __int128 wide;

// The bytes of a file, a block at a time.
struct filewriter {
  outputblock out;
  bool failed;
  char buffer[1 << 14];
};

void startfile(filewriter &w, sink to) {
  w.out = {to, w.buffer, w.buffer, w.buffer + sizeof w.buffer - 256};
  w.failed = false;
}

void put(filewriter &w, const char *text, size_t length) {
  if (w.out.at + length > w.out.end && !sendblock(w.out)) w.failed = true;
  std::memcpy(w.out.at, text, length);
  w.out.at += length;
}

void put(filewriter &w, const char *text) { put(w, text, std::strlen(text)); }

void putbyte(filewriter &w, unsigned byte) {
  const char c = static_cast<char>(byte);
  put(w, &c, 1);
}

bool finishfile(filewriter &w) { return !w.failed && flushblocks(w.out); }

// 10000 to the powers 0 to 3.
constexpr uint64_t powersof10000[4] = {1, 10000, 100000000, 1000000000000};

// How a fraction of 1 to 16 decimals is written from the table of four
// digits: its highest `top` digits, 1 to 4, first, copied as four bytes of
// which the next group's copy overwrites what is past them; then `groups`
// of four.
struct fractionlayout {
  int top;
  int groups;
};

fractionlayout layoutof(int decimals) {
  const int groups = (decimals - 1) / 4;
  return {decimals - 4 * groups, groups};
}

char *putfraction(char *at, uint64_t fraction, fractionlayout layout) {
  const uint64_t power = powersof10000[layout.groups];
  const uint64_t high = fraction / power;
  std::memcpy(at, quads.digits + 4 * high + 4 - layout.top, 4);
  at += layout.top;
  fraction -= high * power;
  for (int g = layout.groups - 1; g >= 0; --g, at += 4) {
    const uint64_t group = fraction / powersof10000[g];
    std::memcpy(at, quads.digits + 4 * group, 4);
    fraction -= group * powersof10000[g];
  }
  return at;
}

// A pitch as Scala reads it: a ratio a/b, or cents with a decimal point.
void putpitch(filewriter &w, const pitch &p) {
  char text[96];
  char *at = text;
  *at++ = ' ';
  if (p.isratio) {
    at = putnumber(at, p.numerator);
    *at++ = '/';
    at = putnumber(at, p.denominator);
  } else if (p.exact) {
    uint64_t scale = 1;
    for (int i = 0; i < p.decimals; ++i) scale *= 10;
    const uint64_t units =
        static_cast<uint64_t>(p.units < 0 ? -p.units : p.units);
    if (p.units < 0) *at++ = '-';
    at = putnumber(at, static_cast<int64_t>(units / scale));
    *at++ = '.';
    at = putfraction(at, units % scale, layoutof(p.decimals));
  } else {
    at += std::snprintf(at, 64, "%.6Lf", p.cents);
  }
  *at++ = '\n';
  put(w, text, static_cast<size_t>(at - text));
}

long double centsof(const pitch &p) {
  if (p.isratio)
    return 1200 * std::log2(static_cast<long double>(p.numerator) /
                            static_cast<long double>(p.denominator));
  if (!p.exact) return p.cents;
  long double scale = 1;
  for (int i = 0; i < p.decimals; ++i) scale *= 10;
  return static_cast<long double>(p.units) / scale;
}

// N's equal steps: exact cents to enough decimals, at least six, that each
// step is told from the next; the octave 2/1.
struct equalsteps {
  int64_t n;
  int decimals;
};

int decimalsofstep(int64_t n) {
  int decimals = 6;
  // 1200 / N below 10^-(decimals - 1): one more.
  long double step = 1200.0L / static_cast<long double>(n);
  while (decimals < 12 && step < std::pow(10.0L, -(decimals - 1))) ++decimals;
  return decimals;
}

// The pitch of k / N of 1200 cents, rounded half up to `decimals`.
pitch stepspitch(int64_t k, int64_t n, int decimals) {
  wide scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const wide numerator = wide{k} * 1200 * scale;
  const wide units = (2 * numerator + n) / (2 * wide{n});
  return {false, 0, 0, true, static_cast<int64_t>(units), decimals, 0};
}

void equalpitch(void *context, int64_t degree, pitch &p) {
  const equalsteps &e = *static_cast<equalsteps *>(context);
  if (degree == e.n) {
    p = ratiopitch(2, 1);
    return;
  }
  p = stepspitch(degree, e.n, e.decimals);
}

// N's equal steps of another equave: k / N of its cents, as near as a long
// double holds them, and last the equave itself, a ratio where it is one,
// else its cents as given.
struct equaveequalsteps {
  int64_t n;
  const equave *of;
  long double cents;
};

void equaveequalpitch(void *context, int64_t degree, pitch &p) {
  const equaveequalsteps &e = *static_cast<equaveequalsteps *>(context);
  const equave &of = *e.of;
  p = {false, 0, 0, false, 0, 0, e.cents * degree / e.n};
  if (degree != e.n) return;
  if (of.kind == ratioequave)
    p = ratiopitch(of.numerator, of.denominator);
  else if (of.kind == centsequave)
    p = {false,
         0,
         0,
         true,
         of.places > 0 ? of.units : 10 * of.units,
         of.places > 0 ? of.places : 1,
         0};
}

// The equave's name in a Scala file's description, which is read as bytes
// of ASCII: phi is spelt out.
const char *asciinameof(const equave &e) {
  return e.kind == phiequave ? "phi" : e.text;
}

// Steps 1 to N - 1 of N's equal steps as the Scala file writes them. With
// P = 1200 10^decimals, step k is (2kP + N) / 2N units: its quotient and
// remainder move on by those of 2P / 2N at each step, in 64 bits, where
// working each step out anew divides 128 bits. The whole cents, which
// change once in many steps for a large N, are written out when they do.
bool putequalsteps(filewriter &w, const equalsteps &e) {
  uint64_t scale = 1;
  for (int i = 0; i < e.decimals; ++i) scale *= 10;
  const fractionlayout layout = layoutof(e.decimals);
  const int64_t n = e.n;
  const uint64_t divisor = 2 * static_cast<uint64_t>(n);
  const uint64_t twice = 2 * 1200 * scale;
  const uint64_t quotientstep = twice / divisor;
  const uint64_t remainderstep = twice % divisor;
  uint64_t units = 0;
  uint64_t remainder = static_cast<uint64_t>(n);
  // The line's start, a space, the whole cents and the point, as 8 bytes.
  char start[16] = {};
  int startlength = 0;
  uint64_t whole = UINT64_MAX;
  char *at = w.out.at;
  char *const last = w.out.end;
  for (int64_t k = 1; k < n; ++k) {
    units += quotientstep;
    remainder += remainderstep;
    if (remainder >= divisor) {
      remainder -= divisor;
      ++units;
    }
    const uint64_t cents = units / scale;
    if (cents != whole) {
      whole = cents;
      start[0] = ' ';
      char *end = putterm(start + 1, static_cast<int32_t>(cents));
      *end++ = '.';
      startlength = static_cast<int>(end - start);
    }
    if (at > last) {
      w.out.at = at;
      if (!sendblock(w.out)) return false;
      at = w.out.at;
    }
    std::memcpy(at, start, 8);
    at = putfraction(at + startlength, units - cents * scale, layout);
    *at++ = '\n';
  }
  w.out.at = at;
  return true;
}

// The Scala scale file: comments after !, the description, the number of
// notes, then each degree's pitch up to and including the period. The
// first comment says the base where --base gave one, as the MIDI file's
// text does.
bool writescala(const tablesettings &table, const scale &s, sink to) {
  filewriter *w = static_cast<filewriter *>(std::malloc(sizeof(filewriter)));
  if (w == nullptr) return false;
  startfile(*w, to);
  put(*w, "! A scale written by edoratios");
  if (table.basegiven) {
    char base[96];
    std::snprintf(base, sizeof base, "; 1/1 on MIDI note %d at %.6Lf Hz",
                  table.basenote, table.basehz);
    put(*w, base);
  }
  put(*w, "\n!\n");
  put(*w, s.description);
  put(*w, "\n ");
  char count[24];
  *putnumber(count, s.degrees) = '\0';
  put(*w, count);
  put(*w, "\n!\n");
  int64_t d = 1;
  if (s.pitchof == equalpitch) {
    if (!putequalsteps(*w, *static_cast<const equalsteps *>(s.context)))
      w->failed = true;
    d = s.degrees;
  }
  for (; d <= s.degrees && !w->failed; ++d) {
    pitch p = {};
    s.pitchof(s.context, d, p);
    putpitch(*w, p);
  }
  const bool ok = finishfile(*w);
  std::free(w);
  return ok;
}

// The Scala keyboard mapping: each key from the middle note up is the next
// degree, and the base note at its frequency, the formal octave the
// scale's period. It maps the scale's degrees 0 to D - 1 in turn, a map of
// size D, where D is at most 128, the keys MIDI has; past that, the linear
// mapping of size 0, which `linear` says.
bool writekeyboard(const tablesettings &table, const scale &s, sink to,
                   bool &linear) {
  filewriter *w = static_cast<filewriter *>(std::malloc(sizeof(filewriter)));
  if (w == nullptr) return false;
  linear = s.degrees > 128;
  const int64_t size = linear ? 0 : s.degrees;
  startfile(*w, to);
  char text[1024];
  std::snprintf(text, sizeof text,
                "! A %skeyboard mapping written by edoratios for: %s\n"
                "! Size of map:\n%lld\n"
                "! First MIDI note number to retune:\n0\n"
                "! Last MIDI note number to retune:\n127\n"
                "! Middle note where the first entry of the mapping is "
                "mapped to:\n%d\n"
                "! Reference note for which frequency is given:\n%d\n"
                "! Frequency to tune the above note to:\n%.6Lf\n"
                "! Scale degree to consider as formal octave:\n%lld\n"
                "! Mapping.\n",
                linear ? "linear " : "", s.description,
                static_cast<long long>(size), table.basenote, table.basenote,
                table.basehz, static_cast<long long>(s.degrees));
  put(*w, text);
  for (int64_t d = 0; d < size; ++d) {
    char entry[24];
    char *end = putnumber(entry, d);
    *end++ = '\n';
    put(*w, entry, static_cast<size_t>(end - entry));
  }
  const bool ok = finishfile(*w);
  std::free(w);
  return ok;
}

// The MIDI Tuning Standard's tuning of each of the 128 keys: its semitone
// and a 14-bit fraction of one, to the nearest 1/16384, three 7-bit bytes.
// Key k is degree k less the base note; a key past MIDI's notes, or at 127
// and 16383/16384, gets 7F 7F 7F, the code of no change; `unplaced` counts
// them.
void keytunings(const tablesettings &table, const scale &s,
                unsigned char (&keys)[128][3], int &unplaced) {
  // The degrees the keys need, each asked for once and in rising order.
  int64_t needed[129];
  int count = 0;
  for (int key = 0; key < 128; ++key) {
    const int64_t d = key - table.basenote;
    const int64_t r = ((d % s.degrees) + s.degrees) % s.degrees;
    needed[count++] = r == 0 ? s.degrees : r;
  }
  std::sort(needed, needed + count);
  count = static_cast<int>(std::unique(needed, needed + count) - needed);
  if (needed[count - 1] != s.degrees) needed[count++] = s.degrees;
  long double cents[129];
  for (int i = 0; i < count; ++i) {
    pitch p = {};
    s.pitchof(s.context, needed[i], p);
    cents[i] = centsof(p);
  }
  const auto centsat = [&](int64_t r) {
    return cents[std::lower_bound(needed, needed + count, r) - needed];
  };
  const long double period = centsat(s.degrees);
  unplaced = 0;
  const long double basesemitones = 69 + 12 * std::log2(table.basehz / 440.0L);
  for (int key = 0; key < 128; ++key) {
    const int64_t d = key - table.basenote;
    int64_t q = d / s.degrees;
    int64_t r = d % s.degrees;
    if (r < 0) {
      r += s.degrees;
      --q;
    }
    const long double c =
        static_cast<long double>(q) * period + (r == 0 ? 0 : centsat(r));
    const long double semitones = basesemitones + c / 100;
    long double whole = std::floor(semitones);
    long double fraction = std::nearbyint((semitones - whole) * 16384);
    if (fraction >= 16384) {
      whole += 1;
      fraction = 0;
    }
    unsigned char *bytes = keys[key];
    if (whole >= 0 && whole <= 127 && !(whole == 127 && fraction == 16383)) {
      const unsigned f = static_cast<unsigned>(fraction);
      bytes[0] = static_cast<unsigned char>(whole);
      bytes[1] = static_cast<unsigned char>(f >> 7);
      bytes[2] = static_cast<unsigned char>(f & 0x7F);
    } else {
      bytes[0] = bytes[1] = bytes[2] = 0x7F;
      ++unplaced;
    }
  }
}

// The bulk tuning dump: F0 7E, the device (7F, all), 08 01, the program, a
// name of 16 characters, the 128 keys' tunings, and the checksum, the XOR
// of the bytes from 7E on in 7 bits, and F7.
bool writemidi(const tablesettings &table, const scale &s, sink to,
               int &unplaced) {
  filewriter *w = static_cast<filewriter *>(std::malloc(sizeof(filewriter)));
  if (w == nullptr) return false;
  unsigned char keys[128][3];
  keytunings(table, s, keys, unplaced);
  startfile(*w, to);
  unsigned char head[6] = {0xF0, 0x7E, 0x7F, 0x08, 0x01, 0x00};
  unsigned checksum = 0;
  for (int i = 0; i < 6; ++i) {
    putbyte(*w, head[i]);
    if (i > 0) checksum ^= head[i];
  }
  char name[16];
  std::memset(name, ' ', sizeof name);
  for (int i = 0; i < 16 && s.description[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(s.description[i]);
    name[i] = c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  for (char c : name) {
    putbyte(*w, static_cast<unsigned char>(c));
    checksum ^= static_cast<unsigned char>(c);
  }
  for (const unsigned char(&bytes)[3] : keys)
    for (unsigned char b : bytes) {
      putbyte(*w, b);
      checksum ^= b;
    }
  putbyte(*w, checksum & 0x7F);
  putbyte(*w, 0xF7);
  const bool ok = finishfile(*w);
  std::free(w);
  return ok;
}

// The real-time single-note tuning changes of the 128 keys, in two
// messages of 64: each F0 7F, the device (7F, all), 08 02, the program, the
// count, then each key's number and tuning, and F7; no checksum.
constexpr int changesbytes = 2 * (7 + 64 * 4 + 1);

void putchanges(const unsigned char (&keys)[128][3],
                unsigned char (&bytes)[changesbytes]) {
  unsigned char *at = bytes;
  for (int first = 0; first < 128; first += 64) {
    const unsigned char head[7] = {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 64};
    at = std::copy(head, head + 7, at);
    for (int key = first; key < first + 64; ++key) {
      *at++ = static_cast<unsigned char>(key);
      at = std::copy(keys[key], keys[key] + 3, at);
    }
    *at++ = 0xF7;
  }
}

bool writechanges(const tablesettings &table, const scale &s, sink to,
                  int &unplaced) {
  filewriter *w = static_cast<filewriter *>(std::malloc(sizeof(filewriter)));
  if (w == nullptr) return false;
  unsigned char keys[128][3];
  keytunings(table, s, keys, unplaced);
  unsigned char bytes[changesbytes];
  putchanges(keys, bytes);
  startfile(*w, to);
  put(*w, reinterpret_cast<const char *>(bytes), sizeof bytes);
  const bool ok = finishfile(*w);
  std::free(w);
  return ok;
}

// The events of a MIDI file's track, each after its delta time in ticks.
struct track {
  unsigned char bytes[8192];
  size_t length;
};

// A variable-length quantity: 7 bits a byte, the highest first, each but
// the last with its top bit set.
void putquantity(track &t, uint32_t value) {
  unsigned char groups[5];
  int count = 0;
  do {
    groups[count++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) t.bytes[t.length++] = groups[--count] | 0x80;
  t.bytes[t.length++] = groups[0];
}

void putbytes(track &t, const void *bytes, size_t length) {
  std::memcpy(t.bytes + t.length, bytes, length);
  t.length += length;
}

void putevent(track &t, uint32_t delta, const unsigned char *event,
              size_t length) {
  putquantity(t, delta);
  putbytes(t, event, length);
}

// The bytes of an event whose length goes before them, a text's or a
// SysEx message's.
void putsized(track &t, const void *bytes, size_t length) {
  putquantity(t, static_cast<uint32_t>(length));
  putbytes(t, bytes, length);
}

// A Standard MIDI File of one track (type 0), 480 ticks a quarter note,
// that tunes the keys and plays the scale. At tick 0: the tempo, 500000 us
// a quarter; a text event naming the scale and its base; the real-time
// changes as SysEx events, F0, the length, the rest of the message; and
// on channel 1 tuning bank 0 and tuning program 0 chosen by registered
// parameters 4 and 3, then none chosen. Then a quarter note each, velocity
// 80, from the base key up a period, as far as key 127; and the track's
// end. `lastkey` is the last key played.
bool writesmf(const tablesettings &table, const scale &s, sink to,
              int &unplaced, int64_t &lastkey) {
  track *t = static_cast<track *>(std::malloc(sizeof(track)));
  filewriter *w = static_cast<filewriter *>(std::malloc(sizeof(filewriter)));
  if (t == nullptr || w == nullptr) {
    std::free(t);
    std::free(w);
    return false;
  }
  t->length = 0;
  unsigned char keys[128][3];
  keytunings(table, s, keys, unplaced);
  const unsigned char tempo[6] = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  putevent(*t, 0, tempo, sizeof tempo);
  // Room for the longest name a scale has, a join's of vals in full; a
  // longer one is cut, never read past.
  char text[4096];
  const int written =
      std::snprintf(text, sizeof text, "%s; 1/1 on MIDI note %d at %.6Lf Hz",
                    s.description, table.basenote, table.basehz);
  const int textlength =
      std::clamp(written, 0, static_cast<int>(sizeof text) - 1);
  const unsigned char textevent[2] = {0xFF, 0x01};
  putevent(*t, 0, textevent, 2);
  putsized(*t, text, static_cast<size_t>(textlength));
  unsigned char changes[changesbytes];
  putchanges(keys, changes);
  for (int m = 0; m < 2; ++m) {
    const unsigned char *message = changes + m * changesbytes / 2;
    putevent(*t, 0, message, 1);
    putsized(*t, message + 1, changesbytes / 2 - 1);
  }
  const unsigned char parameters[8][2] = {{101, 0},   {100, 4},  {6, 0},
                                          {101, 0},   {100, 3},  {6, 0},
                                          {101, 127}, {100, 127}};
  for (const unsigned char(&p)[2] : parameters) {
    const unsigned char controller[3] = {0xB0, p[0], p[1]};
    putevent(*t, 0, controller, 3);
  }
  lastkey = std::min<int64_t>(table.basenote + s.degrees, 127);
  for (int64_t key = table.basenote; key <= lastkey; ++key) {
    const unsigned char on[3] = {0x90, static_cast<unsigned char>(key), 80};
    const unsigned char off[3] = {0x80, static_cast<unsigned char>(key), 0};
    putevent(*t, 0, on, 3);
    putevent(*t, 480, off, 3);
  }
  const unsigned char end[3] = {0xFF, 0x2F, 0x00};
  putevent(*t, 0, end, 3);
  const uint32_t length = static_cast<uint32_t>(t->length);
  const unsigned char head[22] = {'M',
                                  'T',
                                  'h',
                                  'd',
                                  0,
                                  0,
                                  0,
                                  6,
                                  0,
                                  0,
                                  0,
                                  1,
                                  480 >> 8,
                                  480 & 0xFF,
                                  'M',
                                  'T',
                                  'r',
                                  'k',
                                  static_cast<unsigned char>(length >> 24),
                                  static_cast<unsigned char>(length >> 16),
                                  static_cast<unsigned char>(length >> 8),
                                  static_cast<unsigned char>(length)};
  startfile(*w, to);
  put(*w, reinterpret_cast<const char *>(head), sizeof head);
  put(*w, reinterpret_cast<const char *>(t->bytes), t->length);
  const bool ok = finishfile(*w);
  std::free(t);
  std::free(w);
  return ok;
}

// A moment-of-symmetry scale of N: its notes in steps, sorted, one period.
struct mosnotes {
  int64_t n;
  int64_t period;
  int64_t periods;
  int64_t count;
  int64_t *notes;  // count + 1 of them, the last the period
  int decimals;
  const equaveequalsteps *steps;  // of an equave other than the octave
};

void mospitch(void *context, int64_t degree, pitch &p) {
  const mosnotes &m = *static_cast<mosnotes *>(context);
  if (m.steps != nullptr) {
    equaveequalpitch(const_cast<equaveequalsteps *>(m.steps), m.notes[degree],
                     p);
    return;
  }
  if (degree == m.count && m.periods == 1) {
    p = ratiopitch(2, 1);
    return;
  }
  p = stepspitch(m.notes[degree], m.n, m.decimals);
}

// The just ratios of N's steps, each its one limit's simplest, in turn.
struct justratios {
  stepratios ratios;
  int64_t n;
};

void justpitch(void *context, int64_t degree, pitch &p) {
  justratios &j = *static_cast<justratios *>(context);
  if (degree == j.n) {
    p = ratiopitch(2, 1);
    return;
  }
  const ratio r = ratioon(j.ratios, degree);
  p = ratiopitch(r.numerator, r.denominator);
}

// The just scale's degrees follow N's steps and need not rise. Where they
// do not, a note in `note` names the first that is not above the one
// before it, the period 2/1 the last of them; false where memory failed.
bool notefall(const tablesettings &table, int64_t n, char *note, int size) {
  stepratios r = {};
  const bool ok = startratios(r, table.scope, table.val, nof(table), n);
  ratio before = {1, 1};
  for (int64_t d = 1; ok && d <= n; ++d) {
    const ratio at = d == n ? ratio{2, 1} : ratioon(r, d);
    if (int64_t{at.numerator} * before.denominator <=
        int64_t{before.numerator} * at.denominator) {
      std::snprintf(note, static_cast<size_t>(size),
                    "the just scale's degrees follow N's steps and do not "
                    "rise: degree %lld, %d/%d, is below degree %lld, %d/%d",
                    static_cast<long long>(d), at.numerator, at.denominator,
                    static_cast<long long>(d - 1), before.numerator,
                    before.denominator);
      break;
    }
    before = at;
  }
  freeratios(r);
  return ok;
}

}  // namespace

pitch ratiopitch(int64_t numerator, int64_t denominator) {
  return {true, numerator, denominator, false, 0, 0, 0};
}

bool writescale(const tablesettings &table, const scale &s, sink to,
                char *problem, int problemsize) {
  int unplaced = 0;
  bool linear = false;
  int64_t lastkey = table.basenote + s.degrees;
  bool ok = false;
  switch (table.tuning) {
    case scalafile:
      ok = writescala(table, s, to);
      break;
    case keyboardfile:
      ok = writekeyboard(table, s, to, linear);
      break;
    case midifile:
      ok = writemidi(table, s, to, unplaced);
      break;
    case realtimefile:
      ok = writechanges(table, s, to, unplaced);
      break;
    case standardmidifile:
      ok = writesmf(table, s, to, unplaced, lastkey);
      break;
    case notuning:
      break;
  }
  if (ok && unplaced > 0)
    std::snprintf(problem, problemsize,
                  "%d of the 128 keys fall outside MIDI's notes, and the %s "
                  "their tuning as it is",
                  unplaced,
                  table.tuning == midifile ? "dump leaves" : "changes leave");
  if (ok && lastkey < table.basenote + s.degrees) {
    const size_t used = std::strlen(problem);
    std::snprintf(problem + used, static_cast<size_t>(problemsize) - used,
                  "%sthe scale's period is past MIDI's last key, so the file "
                  "plays its degrees 0 to %lld alone",
                  used > 0 ? "; " : "",
                  static_cast<long long>(lastkey - table.basenote));
  }
  if (ok && linear)
    std::snprintf(problem, problemsize,
                  "the scale has %lld degrees, more than MIDI's 128 keys, so "
                  "the keyboard mapping is the linear one, of size 0, which "
                  "some readers refuse",
                  static_cast<long long>(s.degrees));
  return ok;
}

bool ismos(int64_t n, int64_t periods, int64_t generator, int64_t notes,
           int64_t *sizes, int room, int &count) {
  const int64_t period = n / periods;
  count = 0;
  bool found = false;
  sternbrocot walk = sternbrocotstart();
  mosscale s;
  int64_t large = 0;
  int64_t small = 0;
  const int64_t g = generator % period;
  while (nextscale(walk, g, period, s, large, small)) {
    if (s.notes * periods == notes) found = true;
    if (count < room) sizes[count++] = s.notes * periods;
    if (s.notes * periods > notes && count >= room) break;
  }
  return found;
}

int64_t firststepwithout(const tablesettings &table) {
  const int32_t n = nof(table);
  stepratios r = {};
  int64_t missing = -1;
  if (startratios(r, table.scope, table.val, n, n)) {
    missing = 0;
    for (int64_t step = 1; step <= n && missing == 0; ++step)
      if (ratioon(r, step).denominator == 0) missing = step;
  }
  freeratios(r);
  return missing;
}

bool writetuning(const tablesettings &table, const scalesettings &settings,
                 sink to, char *problem, int problemsize) {
  const int64_t n = edoof(table);
  char description[256];
  bool ok = false;
  if (settings.just) {
    justratios *j =
        static_cast<justratios *>(std::calloc(1, sizeof(justratios)));
    if (j != nullptr &&
        startratios(j->ratios, table.scope, table.val, nof(table), n)) {
      j->n = n;
      std::snprintf(description, sizeof description,
                    "The %d-limit just ratios of %lld equal steps",
                    table.scope.limits[0], static_cast<long long>(n));
      char fall[160] = "";
      const scale s = {n, description, justpitch, j};
      if (table.tuning != keyboardfile &&
          !notefall(table, n, fall, sizeof fall))
        std::snprintf(problem, problemsize, "out of memory");
      else
        ok = writescale(table, s, to, problem, problemsize);
      if (ok && fall[0] != '\0') {
        const size_t used = std::strlen(problem);
        std::snprintf(problem + used, static_cast<size_t>(problemsize) - used,
                      "%s%s", used > 0 ? "; " : "", fall);
      }
    } else {
      std::snprintf(problem, problemsize, "out of memory");
    }
    if (j != nullptr) freeratios(j->ratios);
    std::free(j);
  } else if (settings.notes > 0) {
    mosnotes m = {n,
                  n / settings.periods,
                  settings.periods,
                  settings.notes / settings.periods,
                  nullptr,
                  decimalsofstep(n),
                  nullptr};
    const equave &of = table.equave;
    equaveequalsteps steps = {n, &of, 1200 * log2ofequave(of)};
    if (!of.octave) m.steps = &steps;
    m.notes = static_cast<int64_t *>(
        std::malloc(sizeof(int64_t) * static_cast<size_t>(m.count + 1)));
    if (m.notes == nullptr) {
      std::snprintf(problem, problemsize, "out of memory");
      return false;
    }
    chaininperiod(settings.generator % m.period, m.period, m.count, m.notes);
    char ofequave[64] = " an octave";
    if (!of.octave)
      std::snprintf(ofequave, sizeof ofequave, " in %s", asciinameof(of));
    std::snprintf(description, sizeof description,
                  "The %lld-note moment-of-symmetry scale of %lld equal steps "
                  "by %lld step%s, %lld period%s%s",
                  static_cast<long long>(settings.notes),
                  static_cast<long long>(n),
                  static_cast<long long>(settings.generator),
                  settings.generator == 1 ? "" : "s",
                  static_cast<long long>(settings.periods),
                  settings.periods == 1 ? "" : "s", ofequave);
    const scale s = {m.count, description, mospitch, &m};
    ok = writescale(table, s, to, problem, problemsize);
    std::free(m.notes);
  } else if (!table.equave.octave) {
    equaveequalsteps e = {n, &table.equave, 1200 * log2ofequave(table.equave)};
    std::snprintf(description, sizeof description, "%lld equal step%s of %s",
                  static_cast<long long>(n), n == 1 ? "" : "s",
                  asciinameof(table.equave));
    const scale s = {n, description, equaveequalpitch, &e};
    ok = writescale(table, s, to, problem, problemsize);
  } else {
    equalsteps e = {n, decimalsofstep(n)};
    std::snprintf(description, sizeof description, "%lld equal step%s of 2/1",
                  static_cast<long long>(n), n == 1 ? "" : "s");
    const scale s = {n, description, equalpitch, &e};
    ok = writescale(table, s, to, problem, problemsize);
  }
  return ok;
}
