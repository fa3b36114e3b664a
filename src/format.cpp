#include "format.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

// Each entry, a line of it to each part of the format: the name; the head
// (start, first name, between names, end, short names); the delimiter row
// (start, number column, ratio column, end); the preamble; a row (first
// start, start, cents, first ratio, between ratios, around a ratio, no
// ratio); the errors (apart, first, between, around one, none, plus sign,
// own columns); the row end and the foot.
// clang-format off
constexpr format formats[] = {
    {"code",
     "<code><nowiki>{| class=\"wikitable\"</nowiki><br>|-<br>", "| | ",
         "<br>| | ", "<br>", false,
     "", "", "", "",
     false,
     "|-<br>| | ", "|-<br>| | ", "<br>| | ", "<br>| | ", "<br>| | ", "", "",
         "?",
     false, "", "", " (", ")", "", true, false,
     "<br>", "|}</code>"},
    {"wikitable",
     "{| class=\"wikitable\"\n|-\n", "! ", " !! ", "\n", false,
     "", "", "", "",
     false,
     "|-\n| ", "|-\n| ", " || ", " || ", " || ", "", "", "?",
     false, "", "", " (", ")", "", true, false,
     "\n", "|}\n"},
    {"markdown",
     "", "| ", " | ", " |\n", false,
     "|", "---:|", "---|", "\n",
     false,
     "| ", "| ", " | ", " | ", " | ", "", "", "?",
     false, "", "", " (", ")", "", true, false,
     " |\n", ""},
    {"csv",
     "", "", ",", "\n", true,
     "", "", "", "",
     false,
     "", "", ",", ",", ",", "", "", "",
     false, ",", ",", "", "", "", true, true,
     "\n", ""},
    {"tsv",
     "", "", "\t", "\n", true,
     "", "", "", "",
     false,
     "", "", "\t", "\t", "\t", "", "", "",
     false, "\t", "\t", "", "", "", true, true,
     "\n", ""},
    {"json",
     "", "", "", "", true,
     "", "", "", "",
     true,
     "\n{\"step\":", ",\n{\"step\":", ",\"cents\":", ",\"ratios\":[", ",",
         "\"", "\"", "null",
     true, "],\"errors\":[", ",", "", "", "null", false, false,
     "]}", "\n]}\n"},
};
// clang-format on
const int formatcount = sizeof(formats) / sizeof(formats[0]);

namespace {

constexpr size_t length(const char *text) {
  return std::char_traits<char>::length(text);
}

// The row loop copies each piece of a row as a fixed 16 bytes, and a field
// with no ratio as its start and its mark together.
constexpr bool piecesfit() {
  for (const format &f : formats) {
    for (const char *text :
         {f.firstrowstart, f.rowstart, f.centsstart, f.ratioopen, f.ratioclose,
          f.erroropen, f.errorclose, f.rowend})
      if (length(text) > 16) return false;
    for (const char *start : {f.firstratio, f.ratiosep})
      if (length(start) + length(f.noratio) > 16) return false;
    for (const char *start : {f.firsterror, f.errorsep})
      if (length(start) + length(f.noerror) > 16) return false;
  }
  return true;
}
static_assert(piecesfit(), "every piece of a row fits 16 bytes");

const char *const longnames[maxprimes] = {"",
                                          "Three limit",
                                          "Five limit",
                                          "Seven limit",
                                          "Eleven limit",
                                          "Thirteen limit",
                                          "Seventeen limit",
                                          "Nineteen limit",
                                          "Twenty-three limit"};

// A row's head is copied as 32 bytes: a piece and the most digits an int
// takes.
const size_t headcopy = 32;
static_assert(sizeof(piece::text) + std::numeric_limits<int32_t>::digits10 +
                      1 <=
                  headcopy,
              "a row's head fits its copy");
// An empty row is copied as 64 bytes, then 64 more, then 16 at a time.
const int rowcopy = 64;

// The most a row can take, with what its fixed-size copies may write past
// it: the head, the cents, for every field its start, the text around it
// and its numbers, the row end, and the longest copy past the end. The row
// loop keeps this much free.
const ptrdiff_t maxrow = headcopy + 2 * sizeof(piece::text) +
                         2 * maxlimits * (4 * sizeof(piece::text) + 16) +
                         sizeof(piece::text) + 2 * rowcopy;
static_assert(maxrow < static_cast<ptrdiff_t>(outputsize) / 4 &&
                  sizeof(output::row) + 2 * rowcopy <= maxrow,
              "a block holds many rows, and room for an empty one");
static_assert(sizeof(output::row) >= headcopy + sizeof(output::emptytail) &&
                  sizeof(output::emptytail) % 16 == 0 &&
                  2 * rowcopy <= sizeof(output::emptytail),
              "the copies of an empty row stay within it");

piece pieceof(const char *text) {
  piece p = {};
  p.length = static_cast<int>(std::strlen(text));
  std::memcpy(p.text, text, std::min<size_t>(p.length, sizeof p.text));
  return p;
}

char *put(char *at, const piece &p) {
  std::memcpy(at, p.text, sizeof p.text);
  return at + p.length;
}

char *puttext(char *at, const char *text) {
  const size_t length = std::strlen(text);
  std::memcpy(at, text, length);
  return at + length;
}

char *putnumber(char *at, int64_t value) {
  return std::to_chars(at, at + 20, value).ptr;
}

// The four digits of every number below 10000, leading zeros and all.
struct digittable {
  char digits[4 * 10000];
};

constexpr digittable fourdigits() {
  digittable table = {};
  for (int i = 0; i < 10000; ++i) {
    table.digits[4 * i] = static_cast<char>('0' + i / 1000);
    table.digits[4 * i + 1] = static_cast<char>('0' + i / 100 % 10);
    table.digits[4 * i + 2] = static_cast<char>('0' + i / 10 % 10);
    table.digits[4 * i + 3] = static_cast<char>('0' + i % 10);
  }
  return table;
}

constexpr digittable quads = fourdigits();

// A term of a ratio, from 1 to maxterm, or the whole cents of a size: far
// more of them are written than anything else, and a number known to be so
// small is a copy from a table. The copy may write past the number.
char *putterm(char *at, int32_t value) {
  static_assert(maxterm < 100000, "a term has at most five digits");
  if (value >= 10000) {
    at[0] = static_cast<char>('0' + value / 10000);
    std::memcpy(at + 1, quads.digits + 4 * (value % 10000), 4);
    return at + 5;
  }
  const int length = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : 4;
  std::memcpy(at, quads.digits + 4 * value + 4 - length, 4);
  return at + length;
}

// Thousandths, from 0 to 99999999, as a number with three decimals: 100000
// is 100.000.
char *putthousandths(char *at, int32_t value) {
  const int32_t whole = value / 1000;
  const int32_t fraction = value - whole * 1000;
  at = putterm(at, whole);
  at[0] = '.';
  std::memcpy(at + 1, quads.digits + 4 * fraction + 1, 3);
  return at + 4;
}

// The step's size minus the ratio's, in cents, rounded to the nearest
// thousandth and written with its sign; a value that rounds to zero is
// 0.000, with no sign.
char *puterror(char *at, const output &out, const ratio &r) {
  const double size = 1200.0 * static_cast<double>(out.step) /
                      static_cast<double>(out.settings->n);
  const double error =
      size - 1200.0 * std::log2(static_cast<double>(r.numerator) /
                                static_cast<double>(r.denominator));
  const int32_t thousandths =
      static_cast<int32_t>(std::llround(std::fabs(error) * 1000.0));
  if (thousandths != 0 && error < 0)
    *at++ = '-';
  else if (thousandths != 0 && out.settings->form->errorplus)
    *at++ = '+';
  return putthousandths(at, thousandths);
}

char *putfield(char *at, const output &out, const field &f,
               const tableentry &entry) {
  if (isempty(entry)) return put(at, f.empty);
  at = put(at, f.start);
  if (f.error) {
    at = put(at, out.erroropen);
    at = puterror(at, out, entry.value);
    return put(at, out.errorclose);
  }
  at = put(at, out.ratioopen);
  at = putterm(at, entry.value.numerator);
  *at++ = '/';
  at = putterm(at, entry.value.denominator);
  return put(at, out.ratioclose);
}

// Copies the bytes of an empty row, or of its tail, 64 at once, then 64
// more, then 16 at a time: the source has room for the bytes so copied past
// its end.
char *copyrow(char *at, const char *row, int length) {
  std::memcpy(at, row, rowcopy);
  if (length > rowcopy) {
    std::memcpy(at + rowcopy, row + rowcopy, rowcopy);
    for (int done = 2 * rowcopy; done < length; done += 16)
      std::memcpy(at + done, row + done, 16);
  }
  return at + length;
}

// The cells of a row that holds a ratio, kept out of the row loop, which is
// left with few enough values to keep them all in registers. A table that
// holds a ratio passes it to every higher one, so the tables with none come
// first, and their fields are copied whole. Most rows have few tables with a
// ratio, so the lowest is looked for from the top.
[[gnu::noinline]] char *putcells(char *at, const output &out,
                                 const searchcursor &w, int i) {
  int lowest = w.limitcount - 1;
  while (lowest > 0 && !isempty(w.tables[lowest - 1].entries[i])) --lowest;
  assert(!isempty(w.tables[lowest].entries[i]) &&
         "the tables that hold a ratio are the highest ones");
  const emptyfields &skipped = out.skipped[lowest];
  at = copyrow(at, out.emptytail, skipped.length);
  for (int j = skipped.fields; j < out.fieldcount; ++j) {
    const field &f = out.fields[j];
    at = putfield(at, out, f, w.tables[f.table].entries[i]);
  }
  return put(at, out.rowend);
}

void addfield(output &out, const char *start, int table, bool error) {
  const piece &mark = error ? out.noerror : out.noratio;
  field f = {pieceof(start), pieceof(start), table, error};
  std::memcpy(f.empty.text + f.empty.length, mark.text, mark.length);
  f.empty.length += mark.length;
  out.fields[out.fieldcount++] = f;
}

// The fields of a row, each ratio followed by its error, or all the errors
// after all the ratios.
void layfields(output &out) {
  const tablesettings &s = *out.settings;
  const format &f = *s.form;
  out.fieldcount = 0;
  for (int t = 0; t < s.scope.limitcount; ++t) {
    addfield(out, t == 0 ? f.firstratio : f.ratiosep, t, false);
    if (s.cents && !f.errorsapart) addfield(out, f.errorsep, t, true);
  }
  if (s.cents && f.errorsapart)
    for (int t = 0; t < s.scope.limitcount; ++t)
      addfield(out, t == 0 ? f.firsterror : f.errorsep, t, true);
  char *at = out.emptytail;
  for (int i = 0; i < out.fieldcount; ++i) at = put(at, out.fields[i].empty);
  at = put(at, out.rowend);
  out.emptytaillength = static_cast<int>(at - out.emptytail);
  // The fields of the tables below t come first, so their empty bytes begin
  // the empty tail.
  for (int t = 0; t < s.scope.limitcount; ++t) {
    emptyfields &skipped = out.skipped[t];
    skipped = {0, 0};
    while (skipped.fields < out.fieldcount &&
           out.fields[skipped.fields].table < t)
      skipped.length += out.fields[skipped.fields++].empty.length;
  }
}

char *putname(char *at, const format &f, const char *name, bool first) {
  return puttext(puttext(at, first ? f.firstname : f.namesep), name);
}

char *putlimitname(char *at, const format &f, const char *kind, int32_t limit) {
  at = puttext(at, f.namesep);
  if (!f.shortnames) return puttext(at, longnames[primeindex(limit)]);
  return putnumber(puttext(at, kind), limit);
}

char *puthead(char *at, const tablesettings &s) {
  const format &f = *s.form;
  at = puttext(at, f.headstart);
  if (f.preamble) {
    at = putnumber(puttext(at, "{\"n\":"), s.n);
    at = puttext(at, ",\"val\":[");
    for (int p = 0; p < s.scope.primecount; ++p)
      at = putnumber(puttext(at, p == 0 ? "" : ","), s.val.steps[p]);
    at = puttext(at, "],\"limits\":[");
    for (int t = 0; t < s.scope.limitcount; ++t)
      at = putnumber(puttext(at, t == 0 ? "" : ","), s.scope.limits[t]);
    return puttext(at, "],\"steps\":[");
  }
  at = putname(at, f, f.shortnames ? "step" : "Step", true);
  if (s.cents) at = putname(at, f, f.shortnames ? "cents" : "Cents", false);
  for (int t = 0; t < s.scope.limitcount; ++t) {
    at = putlimitname(at, f, "limit", s.scope.limits[t]);
    if (s.cents && f.errorcolumns)
      at = putlimitname(at, f, "error", s.scope.limits[t]);
  }
  at = puttext(at, f.headend);
  if (*f.delimstart == '\0') return at;
  at = puttext(at, f.delimstart);
  at = puttext(at, f.numberdelim);
  if (s.cents) at = puttext(at, f.numberdelim);
  for (int t = 0; t < s.scope.limitcount; ++t) at = puttext(at, f.ratiodelim);
  return puttext(at, f.delimend);
}

// Writes the step's size and moves it on to the next step's.
char *putcents(output &out, char *at) {
  at = putthousandths(put(at, out.centsstart),
                      static_cast<int32_t>(out.centsquotient));
  out.centsquotient += out.centsstep;
  out.centsremainder += out.centsstepremainder;
  if (out.centsremainder >= out.twon) {
    out.centsremainder -= out.twon;
    ++out.centsquotient;
  }
  return at;
}

// Lays out the row of the current step, whose digits are `digits`.
void layrow(output &out, const char *digits, int count) {
  char *at = put(out.row, out.firstrow ? out.firstrowstart : out.rowstart);
  std::memcpy(at, digits, count);
  at += count;
  out.digitcount = count;
  out.headlength = static_cast<int>(at - out.row);
  for (int done = 0; done < out.emptytaillength; done += 16)
    std::memcpy(at + done, out.emptytail + done, 16);
  out.rowlength = out.headlength + out.emptytaillength;
  out.left = out.firstrow && out.firstdiffers ? 1 : '9' - digits[count - 1] + 1;
}

// Moves the row on to the next step when the last digit carries over, or
// when the first row is done. Only a step with a digit more, or a row start
// of its own, needs the row laid out anew.
void nextrow(output &out) {
  char *digits = out.row + out.headlength - out.digitcount;
  int i = out.digitcount - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i >= 0) ++digits[i];
  if (i >= 0 && !out.firstrow) {
    out.left = '9' - digits[out.digitcount - 1] + 1;
    return;
  }
  char next[16];
  const int grown = i < 0 ? 1 : 0;
  next[0] = '1';
  std::memcpy(next + grown, digits, out.digitcount);
  out.firstrow = false;
  layrow(out, next, out.digitcount + grown);
}

bool writeout(output &out) {
  const bool written = out.to.write(out.to.context, out.data,
                                    static_cast<size_t>(out.at - out.data));
  out.at = out.data;
  return written;
}

bool tostandardoutput(void *, const char *data, size_t size) {
  if (size == 0) return static_cast<bool>(std::cout.flush());
  std::cout.write(data, static_cast<std::streamsize>(size));
  return static_cast<bool>(std::cout);
}

}  // namespace

int formatindex(const char *name) {
  for (int i = 0; i < formatcount; ++i)
    if (std::strcmp(formats[i].name, name) == 0) return i;
  return -1;
}

void startoutput(output &out, const tablesettings &settings, char *buffer,
                 sink to) {
  const format &f = *settings.form;
  out.settings = &settings;
  out.to = to;
  out.data = buffer;
  out.end = buffer + outputsize;
  out.firstrowstart = pieceof(f.firstrowstart);
  out.rowstart = pieceof(f.rowstart);
  out.centsstart = pieceof(f.centsstart);
  out.ratioopen = pieceof(f.ratioopen);
  out.ratioclose = pieceof(f.ratioclose);
  out.noratio = pieceof(f.noratio);
  out.erroropen = pieceof(f.erroropen);
  out.errorclose = pieceof(f.errorclose);
  out.noerror = pieceof(f.noerror);
  out.rowend = pieceof(f.rowend);
  layfields(out);
  out.firstrow = true;
  out.firstdiffers = std::strcmp(f.firstrowstart, f.rowstart) != 0;
  layrow(out, "1", 1);
  out.twon = 2 * static_cast<int64_t>(settings.n);
  if (out.twon > 0) {
    out.centsquotient = (2400000 + out.twon / 2) / out.twon;
    out.centsremainder = (2400000 + out.twon / 2) % out.twon;
    out.centsstep = 2400000 / out.twon;
    out.centsstepremainder = 2400000 % out.twon;
  }
  out.at = puthead(buffer, settings);
}

// Every candidate is offered to the highest table, so a step whose entry is
// empty there is empty in all of them. At a large N most rows are such: the
// row of the current step is kept laid out for that case, so that such a row
// is one copy, and the step is counted up in decimal in place, which is far
// cheaper than converting it anew. The loop keeps what it changes in locals,
// where the bytes it writes cannot alias them.
template <bool cents>
bool putrowsof(output &out, const searchcursor &w) {
  const tableentry *const first = w.tables[w.limitcount - 1].entries;
  const tableentry *const last = first + w.count;
  char *const blockend = out.end - maxrow;
  char *at = out.at;
  char *lastdigit = out.row + out.headlength - 1;
  int rowlength = out.rowlength;
  int headlength = out.headlength;
  const int taillength = out.emptytaillength;
  int left = out.left;
  for (const tableentry *entry = first; entry != last; ++entry) {
    if (at > blockend) {
      out.at = at;
      if (!writeout(out)) return false;
      at = out.at;
    }
    if (!cents && isempty(*entry)) {
      at = copyrow(at, out.row, rowlength);
    } else {
      std::memcpy(at, out.row, headcopy);
      at += headlength;
      if (cents) at = putcents(out, at);
      if (isempty(*entry)) {
        at = copyrow(at, out.emptytail, taillength);
      } else {
        out.step = w.firststep + (entry - first);
        at = putcells(at, out, w, static_cast<int>(entry - first));
      }
    }
    if (--left != 0) {
      ++*lastdigit;
    } else {
      nextrow(out);
      lastdigit = out.row + out.headlength - 1;
      rowlength = out.rowlength;
      headlength = out.headlength;
      left = out.left;
    }
  }
  out.at = at;
  out.left = left;
  return true;
}

bool putrows(output &out, const searchcursor &w) {
  return out.settings->cents ? putrowsof<true>(out, w)
                             : putrowsof<false>(out, w);
}

bool finishoutput(output &out) {
  out.at = puttext(out.at, out.settings->form->foot);
  return writeout(out) && out.to.write(out.to.context, out.data, 0);
}

sink standardoutput() { return sink{tostandardoutput, nullptr}; }

bool writetable(const tablesettings &settings, candidate *candidates,
                limittable *tables, char *buffer, sink to) {
  searchcursor w;
  startsearch(w, settings.scope, settings.val, settings.n, tables, candidates);
  output out;
  startoutput(out, settings, buffer, to);
  while (nextwindow(w))
    if (!putrows(out, w)) return false;
  return finishoutput(out);
}
