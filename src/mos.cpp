#include "mos.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "columns.h"
#include "equave.h"
#include "numbers.h"
#include "search.h"
#include "sternbrocot.h"

namespace {

// The generator's steps, cents and ratio stand under its name, where the
// format has two rows of names.
const column moscolumns[] = {{"Periods", "periods", true, 0},
                             {"Steps", "steps", true, 0},
                             {"Cents", "cents", true, 0},
                             {"Ratio", "ratio", false, 0},
                             {"Scales", "scales", false, 0}};
// In JSON the ratio is a string or null, and the scales an array.
const column jsonmoscolumns[] = {{"", "periods", true, 0},
                                 {"", "steps", true, 0},
                                 {"", "cents", true, 0},
                                 {"", "ratio", true, 0},
                                 {"", "scales", true, 0}};
const int moscolumncount = sizeof moscolumns / sizeof moscolumns[0];
const char *const generatorparts[] = {"Steps", "Cents", "Ratio"};
const columngroup mosgroup = {1, 3, "Generator", generatorparts};

// The cents of the equave, the period of N's steps: 1200 exactly for the
// octave, whose logarithm is exactly 1.
long double equavecents(const tablesettings &table) {
  return 1200 * log2ofequave(table.equave);
}

// The decimals of the generators' cents: enough for four significant
// digits of a step, at least three, unless --precision says how many; the
// same for every row, whose columns keep their widths.
int mosdecimals(const tablesettings &table) {
  return table.decimalsgiven
             ? table.decimals
             : decimalsfor(
                   equavecents(table) / static_cast<long double>(edoof(table)),
                   4, defaultdecimals);
}

int digitsof(int64_t n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// The rows are written straight into the block of output, most of their
// pieces a few bytes that are copied where they go, and numbers from a
// table of digits, with no text measured: every width of text is known.
// The block is sent once it passes half its buffer, which leaves room for
// a row's head, or a scale, past that.
struct moswriting {
  columnwriter writer;
};

// Sends the block where it has passed half its buffer.
inline char *room(moswriting &w, char *at) {
  if (at <= w.writer.out.end) return at;
  w.writer.out.at = at;
  if (!sendblock(w.writer.out)) w.writer.failed = true;
  return w.writer.out.at;
}

// Copies a piece of at most piecebytes, as many bytes as it has.
inline char *put(char *at, const char *text) {
  while (*text != '\0') *at++ = *text++;
  return at;
}

// Copies a piece whose length is known where it is written.
template <size_t size>
inline char *putliteral(char *at, const char (&text)[size]) {
  std::memcpy(at, text, size - 1);
  return at + size - 1;
}

// A piece of a format, padded so that it copies as piecebytes.
struct piece {
  char text[piecebytes];
  int length;
};

piece pieceof(const char *text) {
  piece p = {};
  p.length = static_cast<int>(std::strlen(text));
  std::memcpy(p.text, text, static_cast<size_t>(p.length));
  return p;
}

inline char *putpiece(char *at, const piece &p) {
  std::memcpy(at, p.text, piecebytes);
  return at + p.length;
}

// A scale's steps, mostly small: a copy from the table of digits, or the
// whole count.
inline char *putsize(char *at, int64_t value) {
  return value < 100000 ? putterm(at, static_cast<int32_t>(value))
                        : putcount(at, static_cast<uint64_t>(value));
}

// The pieces of a row in the table's format: before the first row's cells
// and a later one's, between two cells, after the last; between two scales
// and between a scale's two sizes of step. In text, the cells are padded
// to the columns' widths instead, two spaces apart.
struct mospieces {
  piece first;
  piece later;
  piece between;
  piece end;
  piece listsep;
  piece stepsep;
  bool json;
  bool text;
  int widths[4];
  int decimals;
  int64_t scale;
  long double equave;  // its cents
};

inline char *putspaces(char *at, int count) {
  for (; count > 0; --count) *at++ = ' ';
  return at;
}

// A number as text pads it: the spaces before it to its width, then it.
inline char *putpadded(char *at, uint64_t value, int width) {
  char digits[40];
  const int length = static_cast<int>(putcount(digits, value) - digits);
  at = putspaces(at, width - length);
  std::memcpy(at, digits, 24);
  return at + length;
}

// The cents as a program reads them, as realcell writes them: the fewest
// digits that read back as the double. The library's shortest conversion
// gives the same text, but for a single digit four places after the point,
// which it writes as de-04 and printf's as 0.000d; those are realcell's.
// A library without it, as the page's is, writes them with realcell.
char *putjsoncents(char *at, long double cents) {
  char text[64];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char *const end =
      std::to_chars(text, text + sizeof text, static_cast<double>(cents)).ptr;
  if (end - text < 4 || std::memcmp(end - 4, "e-04", 4) != 0) {
    std::memcpy(at, text, 32);
    return at + (end - text);
  }
#endif
  realcell(text, cents);
  return put(at, text);
}

// The first scales of the walk up to the bound of notes, each written as
// the pages write it: 5L 2s (2, 1), its counts of large and small steps
// over the octave and their sizes, or in JSON an object.
char *putscales(moswriting &w, char *at, const mospieces &p, int64_t periods,
                int64_t g, int64_t period, int64_t maxnotes, bool &any) {
  sternbrocot walk = sternbrocotstart();
  mosscale s;
  int64_t large = 0;
  int64_t small = 0;
  any = false;
  while (nextscale(walk, g, period, s, large, small) &&
         s.notes * periods <= maxnotes) {
    at = room(w, at);
    if (any) at = putpiece(at, p.listsep);
    any = true;
    // The counts are at most the bound of notes.
    const int32_t largecount = static_cast<int32_t>(s.large * periods);
    const int32_t smallcount = static_cast<int32_t>(s.small * periods);
    if (p.json) {
      at = putterm(putliteral(at, "{\"large\":"), largecount);
      at = putterm(putliteral(at, ",\"small\":"), smallcount);
      at = putsize(putliteral(at, ",\"L\":"), large);
      at = putliteral(putsize(putliteral(at, ",\"s\":"), small), "}");
    } else {
      at = putterm(at, largecount);
      at = putterm(putliteral(at, "L "), smallcount);
      at = putsize(putliteral(at, "s ("), large);
      at = putliteral(putsize(putpiece(at, p.stepsep), small), ")");
    }
  }
  return at;
}

// A row: the number of periods, the generator's steps, its cents and the
// ratio on its step, and its scales.
bool putmosrow(moswriting &w, const mospieces &p, int64_t n, int64_t periods,
               int64_t g, ratio r, int64_t maxnotes) {
  char *at = room(w, w.writer.out.at);
  bool any = false;
  const long double cents =
      p.equave * static_cast<long double>(g) / static_cast<long double>(n);
  const bool first = w.writer.firstrow;
  w.writer.firstrow = false;
  if (p.json) {
    at = putcount(put(at, first ? "\n{\"periods\":" : ",\n{\"periods\":"),
                  periods);
    at = putcount(put(at, ",\"steps\":"), g);
    at = putjsoncents(putliteral(at, ",\"cents\":"), cents);
    at = put(at, ",\"ratio\":");
    if (r.denominator == 0) {
      at = put(at, "null");
    } else {
      at = putcount(put(at, "\""), r.numerator);
      at = put(putcount(put(at, "/"), r.denominator), "\"");
    }
    at = put(putscales(w, put(at, ",\"scales\":["), p, periods, g, n / periods,
                       maxnotes, any),
             "]}");
    w.writer.out.at = at;
    return !w.writer.failed;
  }
  const int64_t units = std::llround(cents * static_cast<long double>(p.scale));
  char centstext[48];
  const int centslength =
      static_cast<int>(putdecimals(centstext, units, p.scale) - centstext);
  if (p.text) {
    at = put(putpadded(at, periods, p.widths[0]), "  ");
    at = put(putpadded(at, g, p.widths[1]), "  ");
    at = putspaces(at, p.widths[2] - centslength);
    std::memcpy(at, centstext, 48);
    at += centslength;
    // Nothing follows the last cell that is not empty.
    char *const ratioat = at + 2;
    char *end = ratioat;
    if (r.denominator != 0)
      end = putcount(put(putcount(end, r.numerator), "/"), r.denominator);
    char *const scalesat =
        putspaces(end, p.widths[3] - static_cast<int>(end - ratioat)) + 2;
    std::memcpy(at, "  ", 2);
    std::memcpy(scalesat - 2, "  ", 2);
    // The scales may send the block, with the row's head in it, but only
    // once there is one to write.
    char *const last =
        putscales(w, scalesat, p, periods, g, n / periods, maxnotes, any);
    at = any ? last : end != ratioat ? end : ratioat - 2;
    *at++ = '\n';
    w.writer.out.at = at;
    return !w.writer.failed;
  }
  at = putcount(putpiece(at, first ? p.first : p.later), periods);
  at = putcount(putpiece(at, p.between), g);
  at = putpiece(at, p.between);
  std::memcpy(at, centstext, 48);
  at += centslength;
  at = putpiece(at, p.between);
  if (r.denominator != 0)
    at = putcount(putliteral(putcount(at, r.numerator), "/"), r.denominator);
  at = putscales(w, putpiece(at, p.between), p, periods, g, n / periods,
                 maxnotes, any);
  w.writer.out.at = putpiece(at, p.end);
  return !w.writer.failed;
}

}  // namespace

bool writemos(const tablesettings &table, const joinsettings &join,
              const equavetables &tables, sink to, char *problem,
              int problemsize) {
  const int64_t n = edoof(table);
  moswriting *w = static_cast<moswriting *>(std::malloc(sizeof(moswriting)));
  stepratios ratios = {};
  // In another equave the generators' ratios are those of its step table.
  const bool octave = table.equave.octave;
  equaveratios inequave = {};
  if (w == nullptr ||
      (octave &&
       !startratios(ratios, table.scope, table.val, nof(table), n / 2)) ||
      (!octave && !startequaveratios(table, tables, n / 2, inequave))) {
    std::free(w);
    freeratios(ratios);
    freeequaveratios(inequave);
    if (octave)
      std::snprintf(problem, problemsize, "out of memory");
    else
      std::snprintf(problem, problemsize,
                    "the ratios of %lld divisions of %s: out of memory, or "
                    "their steps lie too near a half step for the "
                    "logarithms to tell",
                    static_cast<long long>(n), table.equave.text);
    return false;
  }
  char caption[cellbytes];
  char *at = addequalsteps(addtext(caption, "The scales of "), n, table.equave);
  if (!octave)
    at = addtext(addtext(at, ", whose periods divide "), table.equave.text);
  addtext(addinteger(addtext(at,
                             ": each generator's moment-of-symmetry "
                             "scales of up to "),
                     join.maxnotes),
          " notes");
  char fields[128];
  addtext(addnfields(fields, n, table.equave), ",");
  column columns[moscolumncount];
  std::memcpy(columns,
              table.form->kind == jsonformat ? jsonmoscolumns : moscolumns,
              sizeof moscolumns);
  // The widths of text, known before the first row: of N's digits, of a
  // size to the decimals of the table, and of the largest ratio.
  columns[0].width = columns[1].width = digitsof(n);
  // A generator is at most half the equave, of up to 18600 cents.
  const long double half = equavecents(table) / 2;
  columns[2].width = (half < 10000 ? 4 : 5) + 1 + mosdecimals(table);
  columns[3].width = 11;
  const format &f = *table.form;
  startcolumns(w->writer, f, to, caption, columns, moscolumncount, fields,
               "scales", &mosgroup);
  mospieces p = {pieceof(f.row.first),
                 pieceof(f.row.later),
                 pieceof(f.cell.later),
                 pieceof(f.row.end),
                 pieceof(f.kind == jsonformat ? "," : f.cell.listsep),
                 pieceof(f.kind == separatedformat ? " " : ", "),
                 f.kind == jsonformat,
                 f.kind == textformat,
                 {},
                 mosdecimals(table),
                 0,
                 equavecents(table)};
  p.scale = decimalscale(p.decimals);
  for (int i = 0; i < 4; ++i) p.widths[i] = w->writer.columns[i].width;
  bool ok = true;
  // The rows of each number of periods in turn, the generators rising.
  for (int64_t periods = 1; ok && periods < n; ++periods) {
    if (n % periods != 0) continue;
    const int64_t period = n / periods;
    ratios.at = ratios.cursor.next;
    for (int64_t g = 1; ok && 2 * g <= period; ++g) {
      if (std::gcd(g, period) != 1) continue;
      ok = putmosrow(*w, p, n, periods, g,
                     octave ? ratioon(ratios, g) : equaveratioon(inequave, g),
                     join.maxnotes);
      if (ok && !p.json && (g & 0xffff) == 0) ok = flushcolumns(w->writer);
    }
  }
  ok = ok && finishcolumns(w->writer);
  freeratios(ratios);
  freeequaveratios(inequave);
  std::free(w);
  return ok;
}
