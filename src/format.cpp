#include "format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

// name, head: start, first name, between names, end, short names; delimiter
// row: start, number column, ratio column, end; preamble; row: first start,
// start, cents, first ratio, between ratios, around a ratio, no ratio;
// errors: apart, first, between, around one, none, plus sign, own columns;
// row end, foot.
const format formats[] = {
    {"code",       "<code><nowiki>{| class=\"wikitable\"</nowiki><br>|-<br>",
     "| | ",       "<br>| | ",
     "<br>",       false,
     "",           "",
     "",           "",
     false,        "|-<br>| | ",
     "|-<br>| | ", "<br>| | ",
     "<br>| | ",   "<br>| | ",
     "",           "",
     "?",          false,
     "",           "",
     " (",         ")",
     "",           true,
     false,        "<br>",
     "|}</code>"},
    {"wikitable", "{| class=\"wikitable\"\n|-\n",
     "! ",        " !! ",
     "\n",        false,
     "",          "",
     "",          "",
     false,       "|-\n| ",
     "|-\n| ",    " || ",
     " || ",      " || ",
     "",          "",
     "?",         false,
     "",          "",
     " (",        ")",
     "",          true,
     false,       "\n",
     "|}\n"},
    {"markdown", "",   "| ",  " | ",  " |\n", false, "|",   "---:|",
     "---|",     "\n", false, "| ",   "| ",   " | ", " | ", " | ",
     "",         "",   "?",   false,  "",     "",    " (",  ")",
     "",         true, false, " |\n", ""},
    {"csv", "",  "", ",", "\n", true, "",   "",   "", "",
     false, "",  "", ",", ",",  ",",  "",   "",   "", false,
     ",",   ",", "", "",  "",   true, true, "\n", ""},
    {"tsv", "",   "", "\t", "\n", true, "",   "",   "", "",
     false, "",   "", "\t", "\t", "\t", "",   "",   "", false,
     "\t",  "\t", "", "",   "",   true, true, "\n", ""},
    {"json",
     "",
     "",
     "",
     "",
     true,
     "",
     "",
     "",
     "",
     true,
     "\n{\"step\":",
     ",\n{\"step\":",
     ",\"cents\":",
     ",\"ratios\":[",
     ",",
     "\"",
     "\"",
     "null",
     true,
     "],\"errors\":[",
     ",",
     "",
     "",
     "null",
     false,
     false,
     "]}",
     "\n]}\n"},
};
const int formatcount = sizeof(formats) / sizeof(formats[0]);

namespace {

const char *const longnames[maxprimes] = {"",
                                          "Three limit",
                                          "Five limit",
                                          "Seven limit",
                                          "Eleven limit",
                                          "Thirteen limit",
                                          "Seventeen limit",
                                          "Nineteen limit",
                                          "Twenty-three limit"};

// The most a row can take: the row start, the step and the cents, then for
// every field its start, the text around it and its numbers, or the tail of
// an empty row, and the end. The row loop keeps this much free, so that its
// fixed-size copies may run past what they keep.
const ptrdiff_t maxrow = 4 * sizeof(piece) + 24 +
                         2 * maxlimits * (3 * sizeof(piece) + 24) +
                         sizeof(output::emptytail) + sizeof(piece);
static_assert(maxrow < static_cast<ptrdiff_t>(outputsize) / 4,
              "a block holds many rows");
// A row's head is copied as 32 bytes: a piece and the most digits an int
// takes.
const size_t headcopy = 32;
static_assert(sizeof(piece::text) + std::numeric_limits<int32_t>::digits10 +
                      1 <=
                  headcopy,
              "a row's head fits its copy");
// An empty row is copied as 64 bytes, then 16 at a time.
const int rowcopy = 64;
static_assert(sizeof(output::row) >= headcopy + sizeof(output::emptytail) &&
                  rowcopy <= headcopy + 2 * sizeof(piece),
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

char *putterm(char *at, int32_t value) {
  return std::to_chars(at, at + 11, value).ptr;
}

// Thousandths as a number with three decimals: 100000 is 100.000.
char *putthousandths(char *at, int64_t value) {
  at = putnumber(at, value / 1000);
  const int64_t fraction = value % 1000;
  at[0] = '.';
  at[1] = static_cast<char>('0' + fraction / 100);
  at[2] = static_cast<char>('0' + fraction / 10 % 10);
  at[3] = static_cast<char>('0' + fraction % 10);
  return at + 4;
}

// The step's size minus the ratio's, in cents, with three decimals and
// its sign; a value that rounds to zero is 0.000, with no sign.
char *puterror(char *at, const output &out, const ratio &r) {
  const double size = 1200.0 * static_cast<double>(out.step) /
                      static_cast<double>(out.settings->n);
  const double error =
      size - 1200.0 * std::log2(static_cast<double>(r.numerator) /
                                static_cast<double>(r.denominator));
  char digits[32];
  const char *end = std::to_chars(digits, digits + sizeof digits,
                                  std::fabs(error), std::chars_format::fixed, 3)
                        .ptr;
  const bool zero = std::strncmp(digits, "0.000", end - digits) == 0;
  if (!zero && error < 0)
    *at++ = '-';
  else if (!zero && out.settings->form->errorplus)
    *at++ = '+';
  std::memcpy(at, digits, end - digits);
  return at + (end - digits);
}

char *putfield(char *at, const output &out, const field &f,
               const tableentry &entry) {
  at = put(at, f.start);
  if (entry.cost == emptycomplexity)
    return put(at, f.error ? out.noerror : out.noratio);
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

// The cells of a row that holds a ratio, kept out of the row loop, which is
// left with few enough values to keep them all in registers.
[[gnu::noinline]] char *putcells(char *at, output &out, const windows &w,
                                 int i) {
  if (w.tables[w.limitcount - 1].entries[i].value.denominator == 0) {
    for (int done = 0; done < out.emptytaillength; done += 16)
      std::memcpy(at + done, out.emptytail + done, 16);
    return at + out.emptytaillength;
  }
  for (int j = 0; j < out.fieldcount; ++j) {
    const field &f = out.fields[j];
    at = putfield(at, out, f, w.tables[f.table].entries[i]);
  }
  return put(at, out.rowend);
}

void addfield(output &out, const char *start, int table, bool error) {
  out.fields[out.fieldcount++] = field{pieceof(start), table, error};
}

// The fields of a row, each ratio followed by its error, or all the errors
// after all the ratios.
void layfields(output &out) {
  const tablesettings &s = *out.settings;
  const format &f = *s.form;
  out.fieldcount = 0;
  for (int t = 0; t < s.b.limitcount; ++t) {
    addfield(out, t == 0 ? f.firstratio : f.ratiosep, t, false);
    if (s.cents && !f.errorsapart) addfield(out, f.errorsep, t, true);
  }
  if (s.cents && f.errorsapart)
    for (int t = 0; t < s.b.limitcount; ++t)
      addfield(out, t == 0 ? f.firsterror : f.errorsep, t, true);
  char *at = out.emptytail;
  for (int i = 0; i < out.fieldcount; ++i) {
    const field &fl = out.fields[i];
    at = put(at, fl.start);
    at = put(at, fl.error ? out.noerror : out.noratio);
  }
  at = put(at, out.rowend);
  out.emptytaillength = static_cast<int>(at - out.emptytail);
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
    for (int p = 0; p < s.b.primecount; ++p)
      at = putnumber(puttext(at, p == 0 ? "" : ","), s.val.steps[p]);
    at = puttext(at, "],\"limits\":[");
    for (int t = 0; t < s.b.limitcount; ++t)
      at = putnumber(puttext(at, t == 0 ? "" : ","), s.b.limits[t]);
    return puttext(at, "],\"steps\":[");
  }
  at = putname(at, f, f.shortnames ? "step" : "Step", true);
  if (s.cents) at = putname(at, f, f.shortnames ? "cents" : "Cents", false);
  for (int t = 0; t < s.b.limitcount; ++t) {
    at = putlimitname(at, f, "limit", s.b.limits[t]);
    if (s.cents && f.errorcolumns)
      at = putlimitname(at, f, "error", s.b.limits[t]);
  }
  at = puttext(at, f.headend);
  if (*f.delimstart == '\0') return at;
  at = puttext(at, f.delimstart);
  at = puttext(at, f.numberdelim);
  if (s.cents) at = puttext(at, f.numberdelim);
  for (int t = 0; t < s.b.limitcount; ++t) at = puttext(at, f.ratiodelim);
  return puttext(at, f.delimend);
}

// Writes the step's size and moves it on to the next step's.
char *putcents(output &out, char *at) {
  at = putthousandths(put(at, out.centsstart), out.centsquotient);
  const int64_t twon = 2 * static_cast<int64_t>(out.settings->n);
  out.centsquotient += 2400000 / twon;
  out.centsremainder += 2400000 % twon;
  if (out.centsremainder >= twon) {
    out.centsremainder -= twon;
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
  std::cout.write(out.data, out.at - out.data);
  out.at = out.data;
  return static_cast<bool>(std::cout);
}

}  // namespace

int formatindex(const char *name) {
  for (int i = 0; i < formatcount; ++i)
    if (std::strcmp(formats[i].name, name) == 0) return i;
  return -1;
}

void startoutput(output &out, const tablesettings &settings, char *buffer) {
  const format &f = *settings.form;
  out.settings = &settings;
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
  const int64_t twon = 2 * static_cast<int64_t>(settings.n);
  if (twon > 0) {
    out.centsquotient = (2400000 + settings.n) / twon;
    out.centsremainder = (2400000 + settings.n) % twon;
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
bool putrowsof(output &out, const windows &w) {
  const tableentry *const first = w.tables[w.limitcount - 1].entries;
  const tableentry *const last = first + w.count;
  char *const blockend = out.end - maxrow;
  char *at = out.at;
  char *lastdigit = out.row + out.headlength - 1;
  int rowlength = out.rowlength;
  int left = out.left;
  for (const tableentry *entry = first; entry != last; ++entry) {
    if (at > blockend) {
      out.at = at;
      if (!writeout(out)) return false;
      at = out.at;
    }
    if (!cents && entry->value.denominator == 0) {
      std::memcpy(at, out.row, rowcopy);
      for (int done = rowcopy; done < rowlength; done += 16)
        std::memcpy(at + done, out.row + done, 16);
      at += rowlength;
    } else {
      std::memcpy(at, out.row, headcopy);
      at += out.headlength;
      out.step = w.first + (entry - first);
      if (cents) at = putcents(out, at);
      at = putcells(at, out, w, static_cast<int>(entry - first));
    }
    if (--left != 0) {
      ++*lastdigit;
    } else {
      nextrow(out);
      lastdigit = out.row + out.headlength - 1;
      rowlength = out.rowlength;
      left = out.left;
    }
  }
  out.at = at;
  out.left = left;
  return true;
}

bool putrows(output &out, const windows &w) {
  return out.settings->cents ? putrowsof<true>(out, w)
                             : putrowsof<false>(out, w);
}

bool finishoutput(output &out) {
  out.at = puttext(out.at, out.settings->form->foot);
  return writeout(out) && std::cout.flush();
}
