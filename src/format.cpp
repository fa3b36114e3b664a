#include "format.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#include "aligned.h"
#include "numbers.h"

namespace {

template <int bytes>
struct textpiece {
  char text[bytes];
  int length;
};
typedef textpiece<piecebytes> piece;

typedef textpiece<fieldbytes> fieldpiece;

// What a field of a row shows of its table: the ratios, their errors in
// cents, or their errors relative to a step.
enum fieldkind { ratiofield, errorfield, relerrorfield };
const int fieldkinds = relerrorfield + 1;

// One field of a row: the text before it, the whole field where the table
// holds no ratio, the table and what of it the field shows.
// In text, a field is padded to `width` after its ratios where `pad`, as
// every field but the last is.
// A field repeats the field of the same kind of the table below, `repeats`
// fields before it, when the two show the same for the same ratio but for
// their padding; it is 0 for one that repeats none.
struct field {
  piece start;
  fieldpiece empty;
  int table;
  fieldkind kind;
  int width;
  bool pad;
  int repeats;
};

// The most fields a row has: ratios, errors and relative errors of every
// table.
const int maxfields = fieldkinds * maxlimits;

// The most a plain row's lead takes: its empty fields and the start of the
// first with a ratio, with room for the copy of its bytes.
const int leadbytes = (maxlimits + 1) * fieldbytes + 2 * 64;

// The leading fields of a row that are empty when its lowest tables are:
// their number, and the length of their bytes, which begin the empty tail.
struct emptyfields {
  int fields;
  int length;
};

// A row's start and its step's digits are copied as this many bytes.
const int headcopy = 32;

// The pieces of a row, each ready to be copied whole.
struct copiedpieces {
  piece firstrowstart;
  piece rowstart;
  piece centsstart;
  piece ratioopen;
  piece ratioclose;
  piece listsep;
  piece listopen;
  piece listclose;
  piece erroropen;
  piece errorsep;
  piece percent;
  piece errorclose;
  piece rowend;
};

// How the fields of a row lie: the places a cell, whether its errors are in
// the cell and whether a cell is a list; the fields; and the bytes of the
// fields when they hold no ratio, the empty tail of a row.
struct fieldlayout {
  int places;
  bool annotated;
  bool lists;
  // Whether each field is a table's ratio alone, one place a table, which
  // copies as fieldcopy bytes with the start of a later field, and not
  // padded, as text pads it.
  bool plain;
  int fieldcount;
  field fields[maxfields];
  // Indexed by the lowest table that holds a ratio.
  emptyfields skipped[maxlimits];
  char emptytail[8192];
  int emptytaillength;
  // In plain fields, what comes before the first ratio of a row whose
  // lowest table with a ratio is t: the empty fields below it, and the
  // start of its field and of its ratio.
  char leads[maxlimits][leadbytes];
  int leadlengths[maxlimits];
  // In text, the widths of the step's column and of the cents', which are
  // padded before their digits.
  bool aligned;
  int stepwidth;
  int centswidth;
  int fieldwidths[maxfields];
};

// The current step's row as it stands when no table holds a ratio: its
// start and its digits (its head), then the empty tail. `left` counts the
// rows until it must be laid out anew: when the step's last digit carries
// over, and after the first row where that starts differently.
struct emptyrow {
  char text[headcopy + sizeof fieldlayout::emptytail];
  int digitcount;
  int headlength;
  int length;
  int left;
  bool firstrow;
  bool firstdiffers;
};

// The current step's size in thousandths of a cent, 1200000 * step / N
// rounded, as quotient and remainder of (2400000 * step + N) / 2N, and what
// a step adds to them.
struct centscounter {
  int decimals;
  int64_t scale;  // 10 to the decimals
  int64_t twon;
  int64_t quotient;
  int64_t remainder;
  int64_t step;
  int64_t stepremainder;
};

// The table being written: its settings, the step of the row being
// written, and the parts above; and the block of output, which keeps
// `maxrow` free past its end for the longest row and its copies.
struct output {
  const tablesettings *settings;
  int64_t step;
  copiedpieces pieces;
  fieldlayout layout;
  emptyrow row;
  centscounter cents;
  outputblock buffer;
  ptrdiff_t maxrow;
  const searchcursor *cursor;
  // The places of the row being written, a table after another.
  tableentry rowplaces[maxlimits * maxplaces];
};

static_assert(piecebytes + std::numeric_limits<int32_t>::digits10 + 1 <=
                  headcopy,
              "a row's start and the digits of any step fit their copy");

// An empty row is copied as rowcopy bytes, then half as much twice, then
// piecebytes at a time: its source must have room for that much.
const int rowcopy = 64;
static_assert(sizeof(fieldlayout::emptytail) % piecebytes == 0 &&
                  2 * rowcopy <= sizeof(fieldlayout::emptytail) &&
                  sizeof(emptyrow::text) >=
                      headcopy + sizeof(fieldlayout::emptytail),
              "the copies of an empty row stay within it");

// The most characters that a number of each kind takes: a term; an error in
// cents, whose size is below 99999 cents as both terms are within maxterm;
// a relative error, which N can make as large as that times 2^31 / 12.
const int termchars = 5;
const int errorchars = 1 + 5 + 1 + maxdecimals;
const int relerrorchars = 1 + 19 + 1 + 1;
static_assert(maxterm < 100000, "a term has at most five digits");

// The most a ratio of a cell takes with its errors and what goes between,
// each piece counted at its full copy.
const int maxitem = piecebytes + piecebytes + 2 * termchars + 1 + piecebytes +
                    piecebytes + errorchars + piecebytes + relerrorchars +
                    piecebytes + piecebytes;

// The most a row of these settings can take, with what its fixed-size
// copies may write past it: the head, the cents, every field with its
// ratios, the row end, and the longest copy past the end; and never less
// than the copy of a row with no ratio. The row loop keeps this much free.
ptrdiff_t maxrowof(int fields, int places) {
  const int maxfield = fieldbytes + 2 * piecebytes + places * maxitem;
  const ptrdiff_t most = headcopy + piecebytes + errorchars +
                         fields * maxfield + piecebytes + 2 * rowcopy;
  return std::max<ptrdiff_t>(most, sizeof(emptyrow::text));
}

// A block of output holds many rows.
const size_t minoutputsize = 1 << 16;
const int rowsablock = 4;

template <int bytes = piecebytes>
textpiece<bytes> pieceof(const char *text) {
  textpiece<bytes> p = {};
  p.length = static_cast<int>(std::strlen(text));
  std::memcpy(p.text, text, std::min<size_t>(p.length, sizeof p.text));
  return p;
}

template <int bytes>
char *put(char *at, const textpiece<bytes> &p) {
  std::memcpy(at, p.text, sizeof p.text);
  return at + p.length;
}

char *puttext(char *at, const char *text) {
  const size_t length = std::strlen(text);
  std::memcpy(at, text, length);
  return at + length;
}

// The step's size minus the ratio's, in cents.
double errorof(const output &out, const ratio &r) {
  const double size = 1200.0 * static_cast<double>(out.step) /
                      static_cast<double>(nof(*out.settings));
  return size - 1200.0 * std::log2(static_cast<double>(r.numerator) /
                                   static_cast<double>(r.denominator));
}

// The sign of a value whose rounded magnitude is `rounded`: none for zero,
// and a plus only where the format writes one.
char *putsign(char *at, const output &out, double value, int64_t rounded) {
  if (rounded != 0 && value < 0)
    *at++ = '-';
  else if (rounded != 0 && out.settings->form->errors.plus)
    *at++ = '+';
  return at;
}

// The error rounded to the nearest thousandth and written with its sign; a
// value that rounds to zero is 0.000, with no sign.
char *puterror(char *at, const output &out, const ratio &r) {
  if (out.cents.decimals != defaultdecimals) {
    // More decimals than a double holds of an error: in long double, whose
    // 64 bits hold nine decimals of any error within 99999 cents.
    const long double size = 1200.0L * static_cast<long double>(out.step) /
                             static_cast<long double>(nof(*out.settings));
    const long double error =
        size - 1200.0L * std::log2(static_cast<long double>(r.numerator) /
                                   static_cast<long double>(r.denominator));
    const int64_t units = std::llround(
        std::fabs(error) * static_cast<long double>(out.cents.scale));
    return putdecimals(putsign(at, out, static_cast<double>(error), units),
                       units, out.cents.scale);
  }
  const double error = errorof(out, r);
  const int32_t thousandths =
      static_cast<int32_t>(std::llround(std::fabs(error) * 1000.0));
  return putthousandths(putsign(at, out, error, thousandths), thousandths);
}

// The error in percent of a step, the error in cents times N / 12, rounded
// to a tenth, halves away from zero, with its sign; 0.0 where it rounds to
// zero.
char *putrelerror(char *at, const output &out, const ratio &r) {
  const double relative =
      errorof(out, r) * static_cast<double>(nof(*out.settings)) / 12.0;
  const int64_t tenths = std::llround(std::fabs(relative) * 10.0);
  at = putnumber(putsign(at, out, relative, tenths), tenths / 10);
  at[0] = '.';
  at[1] = static_cast<char>('0' + tenths % 10);
  return at + 2;
}

[[gnu::always_inline]] inline char *putratio(char *at, const output &out,
                                             const ratio &r) {
  at = put(at, out.pieces.ratioopen);
  at = putterm(at, r.numerator);
  *at++ = '/';
  at = putterm(at, r.denominator);
  return put(at, out.pieces.ratioclose);
}

// One ratio of a field, as the field shows it: in a cell, with its errors
// after it when there are any.
[[gnu::always_inline]] inline char *putitem(char *at, const output &out,
                                            fieldkind kind, const ratio &r) {
  if (kind == errorfield) return puterror(at, out, r);
  if (kind == relerrorfield) return putrelerror(at, out, r);
  at = putratio(at, out, r);
  if (!out.layout.annotated) return at;
  const tablesettings &s = *out.settings;
  at = put(at, out.pieces.erroropen);
  if (s.cents) at = puterror(at, out, r);
  if (s.cents && s.relative) at = put(at, out.pieces.errorsep);
  if (s.relative) at = put(putrelerror(at, out, r), out.pieces.percent);
  return put(at, out.pieces.errorclose);
}

bool sameratio(const ratio &a, const ratio &b) {
  return a.numerator == b.numerator && a.denominator == b.denominator;
}

// A field that repeats another, or a ratio of plain fields, is copied as
// this many bytes; a longer one is written anew.
const int fieldcopy = 32;

// Copies `length` bytes, at most fieldcopy, written before `at`. They may
// lie closer before than they are long: they are read whole before they
// are written.
char *copywritten(char *at, const char *from, ptrdiff_t length) {
  char bytes[fieldcopy];
  std::memcpy(bytes, from, fieldcopy);
  std::memcpy(at, bytes, fieldcopy);
  return at + length;
}

// Where a field of the row begins, and where its ratios end, before any
// padding.
struct writtenfield {
  const char *begin;
  const char *end;
};

// With `single`, every step has one place, and the compiler knows it, and
// a field that shows the same as the field `repeats` before it, of the
// table below, copies that one's bytes when the two tables hold the same
// ratio: a ratio passes to every higher table, so most do. `written` is
// where this field's bytes are noted, after those of the fields before it.
// With `text`, a field is padded to its column where it says so.
template <bool single, bool text>
char *putfield(char *at, const output &out, const field &f,
               const tableentry *places, ptrdiff_t stride,
               writtenfield *written) {
  written->begin = at;
  if (isempty(places[0])) return put(at, f.empty);
  const writtenfield &before = written[-f.repeats];
  if (single && f.repeats != 0 &&
      sameratio(places[0].value, places[-stride].value) &&
      before.end - before.begin <= fieldcopy) {
    at = copywritten(at, before.begin, before.end - before.begin);
  } else {
    at = put(at, f.start);
    if (single) {
      at = putitem(at, out, f.kind, places[0].value);
    } else {
      if (out.layout.lists) at = put(at, out.pieces.listopen);
      at = putitem(at, out, f.kind, places[0].value);
      for (int j = 1; j < out.layout.places && !isempty(places[j]); ++j)
        at = putitem(put(at, out.pieces.listsep), out, f.kind, places[j].value);
      if (out.layout.lists) at = put(at, out.pieces.listclose);
    }
  }
  written->end = at;
  const ptrdiff_t length = at - written->begin - f.start.length;
  if (!text || !f.pad || length >= f.width) return at;
  const ptrdiff_t pad = f.width - length;
  std::memset(at, ' ', static_cast<size_t>(pad));
  return at + pad;
}

// Copies the bytes of an empty row, or of its tail, rowcopy at once, then
// half as much twice, then piecebytes at a time: the source has room for
// the bytes so copied past its end.
char *copyrow(char *at, const char *row, int length) {
  std::memcpy(at, row, rowcopy);
  if (length > rowcopy) {
    std::memcpy(at + rowcopy, row + rowcopy, rowcopy / 2);
    if (length > rowcopy + rowcopy / 2) {
      std::memcpy(at + rowcopy + rowcopy / 2, row + rowcopy + rowcopy / 2,
                  rowcopy / 2);
      for (int done = 2 * rowcopy; done < length; done += piecebytes)
        std::memcpy(at + done, row + done, piecebytes);
    }
  }
  return at + length;
}

// The fields of a row from the field `first` on, then its end, where they
// are more than ratios: kept out of the plain fields' way, which has fewer
// values to keep.
template <bool single, bool text>
[[gnu::noinline]] char *putfields(char *at, const output &out,
                                  const tableentry *row, ptrdiff_t stride,
                                  int first) {
  writtenfield written[maxfields];
  for (int j = first; j < out.layout.fieldcount; ++j) {
    const field &f = out.layout.fields[j];
    at = putfield<single, text>(at, out, f, row + f.table * stride, stride,
                                written + j);
  }
  return put(at, out.pieces.rowend);
}

// Of the candidates of a step, one place a table, the one that every table
// from the lowest holds, if there is one: the simplest of the lowest
// table's, where none is simpler.
const candidate *shownalone(const candidate *begin, const candidate *end) {
  const candidate *lowest = begin;
  for (const candidate *c = begin + 1; c != end; ++c)
    if (c->table < lowest->table ||
        (c->table == lowest->table && costof(*c) < costof(*lowest)))
      lowest = c;
  for (const candidate *c = begin; c != end; ++c)
    if (costof(*c) < costof(*lowest)) return nullptr;
  return lowest;
}

// The start of a plain row from its lowest table with a ratio on, up to
// and with that ratio, `value`; `item` is where the ratio begins.
[[gnu::always_inline]] inline char *putlead(char *at, const output &out,
                                            int lowest, const ratio &value,
                                            const char *&item) {
  at = copyrow(at, out.layout.leads[lowest], out.layout.leadlengths[lowest]);
  item = at - out.pieces.ratioopen.length;
  at = putterm(at, value.numerator);
  *at++ = '/';
  return put(putterm(at, value.denominator), out.pieces.ratioclose);
}

// The cells of a row whose step shows the single candidate `c`, in plain
// fields: its ratio is every table's from its own up, written once and
// copied. Most rows that hold a ratio are such, and they are written in the
// row loop itself. Plain fields have no errors, and so no cents.
[[gnu::always_inline]] inline char *putonecandidate(char *at, const output &out,
                                                    int limitcount,
                                                    const candidate &c) {
  const int lowest = c.table;
  const char *item;
  at = putlead(at, out, lowest, c.value, item);
  if (lowest + 1 < limitcount) {
    // The fields past the first have the same start, so that each is a
    // copy of the one before, start and all.
    char *const field = at;
    at = copywritten(put(at, out.layout.fields[lowest + 1].start), item,
                     at - item);
    const ptrdiff_t length = at - field;
    for (int t = lowest + 2; t < limitcount; ++t)
      at = copywritten(at, field, length);
  }
  return put(at, out.pieces.rowend);
}

// The cells of a row whose step has the candidates from `begin` to `end`,
// kept out of the row loop, which is left with few enough values to keep
// them all in registers. A table that holds a ratio passes it to every
// higher one, so the tables with none come first, and their fields are
// copied whole.
template <bool single, bool text>
[[gnu::noinline]] char *putcells(char *at, output &out, const candidate *begin,
                                 const candidate *end) {
  const int limitcount = out.settings->scope.limitcount;
  if (single && out.layout.plain) {
    // Each field is a table's ratio, the simplest of the candidates up to
    // its table, and mostly the one below: a ratio is written once and then
    // copied. The simplest of each table's own come first.
    const candidate *own[maxlimits] = {};
    int lowest = limitcount;
    for (const candidate *c = begin; c != end; ++c) {
      const candidate *&simplest = own[c->table];
      if (!simplest || costof(*c) < costof(*simplest)) simplest = c;
      lowest = std::min(lowest, c->table);
    }
    const char *item;
    at = putlead(at, out, lowest, own[lowest]->value, item);
    complexity bestcost = costof(*own[lowest]);
    ptrdiff_t length = at - item;
    for (int t = lowest + 1; t < limitcount; ++t) {
      at = put(at, out.layout.fields[t].start);
      if (own[t] && costof(*own[t]) < bestcost) {
        bestcost = costof(*own[t]);
        item = at;
        at = putratio(at, out, own[t]->value);
        length = at - item;
      } else {
        at = copywritten(at, item, length);
      }
    }
    return put(at, out.pieces.rowend);
  }
  const rowplaces row = placerow(*out.cursor, begin, end, out.rowplaces);
  at = copyrow(at, out.layout.emptytail, out.layout.skipped[row.lowest].length);
  return putfields<single, text>(at, out, row.first, row.stride,
                                 out.layout.skipped[row.lowest].fields);
}

void addfield(output &out, const char *start, int table, fieldkind kind) {
  const format &f = *out.settings->form;
  const char *mark = out.layout.lists ? f.cell.nolist : f.cell.none;
  field added = {
      pieceof(start), pieceof<fieldbytes>(start), table, kind, 0, false, 0};
  const piece empty = pieceof(mark);
  std::memcpy(added.empty.text + added.empty.length, empty.text, empty.length);
  added.empty.length += empty.length;
  out.layout.fields[out.layout.fieldcount++] = added;
}

// The fields of a row: each table's ratios with their errors in the cell,
// or followed by fields of their own, or all the ratios followed by all the
// errors and then all the relative ones.
void layfields(output &out) {
  const tablesettings &s = *out.settings;
  const format &f = *s.form;
  const int limitcount = s.scope.limitcount;
  out.layout.fieldcount = 0;
  for (int t = 0; t < limitcount; ++t) {
    addfield(out, t == 0 ? f.cell.first : f.cell.later, t, ratiofield);
    if (f.errors.place != errorfields) continue;
    if (s.cents) addfield(out, f.cell.later, t, errorfield);
    if (s.relative) addfield(out, f.cell.later, t, relerrorfield);
  }
  if (f.errors.place == errorgroups) {
    for (int t = 0; s.cents && t < limitcount; ++t)
      addfield(out, t == 0 ? f.errors.group : f.cell.later, t, errorfield);
    for (int t = 0; s.relative && t < limitcount; ++t)
      addfield(out, t == 0 ? f.errors.relgroup : f.cell.later, t,
               relerrorfield);
  }
  // Text pads each field but the last to its column, two spaces apart:
  // the bytes of a field with no ratio come with their padding.
  int lengths[maxfields];
  char *at = out.layout.emptytail;
  for (int i = 0; i < out.layout.fieldcount; ++i) {
    field &d = out.layout.fields[i];
    char *const start = at;
    if (!out.layout.aligned) {
      at = put(at, d.empty);
    } else {
      d.start = pieceof("  ");
      d.empty = pieceof<fieldbytes>("  ");
      d.width = out.layout.fieldwidths[i];
      d.pad = i + 1 < out.layout.fieldcount;
      const char *mark = out.layout.lists ? f.cell.nolist : f.cell.none;
      at = puttext(puttext(at, "  "), mark);
      if (d.pad && d.width > static_cast<int>(std::strlen(mark))) {
        const size_t pad = d.width - std::strlen(mark);
        std::memset(at, ' ', pad);
        at += pad;
      }
    }
    lengths[i] = static_cast<int>(at - start);
  }
  at = put(at, out.pieces.rowend);
  out.layout.emptytaillength = static_cast<int>(at - out.layout.emptytail);
  // A plain field past the first is copied whole, its start with it.
  out.layout.plain =
      out.layout.places == 1 && !out.layout.annotated && !out.layout.aligned &&
      out.layout.fieldcount == limitcount &&
      pieceof(f.cell.later).length + out.pieces.ratioopen.length +
              2 * termchars + 1 + out.pieces.ratioclose.length <=
          fieldcopy;
  for (int i = 0; i < out.layout.fieldcount; ++i) {
    field &d = out.layout.fields[i];
    for (int j = i - 1; j >= 0; --j) {
      const field &e = out.layout.fields[j];
      if (e.table != d.table - 1 || e.kind != d.kind) continue;
      if (e.start.length == d.start.length &&
          std::memcmp(e.start.text, d.start.text, sizeof e.start.text) == 0)
        d.repeats = i - j;
      break;
    }
  }
  // The fields of the tables below t come first, so their empty bytes begin
  // the empty tail.
  for (int t = 0; t < limitcount; ++t) {
    emptyfields &skipped = out.layout.skipped[t];
    skipped = {0, 0};
    while (skipped.fields < out.layout.fieldcount &&
           out.layout.fields[skipped.fields].table < t)
      skipped.length += lengths[skipped.fields++];
    if (!out.layout.plain) continue;
    char *lead = out.layout.leads[t];
    std::memcpy(lead, out.layout.emptytail, skipped.length);
    lead = put(put(lead + skipped.length, out.layout.fields[t].start),
               out.pieces.ratioopen);
    out.layout.leadlengths[t] = static_cast<int>(lead - out.layout.leads[t]);
  }
}

char *putname(char *at, const format &f, const char *name, bool first) {
  return puttext(puttext(at, first ? f.head.firstname : f.head.namesep), name);
}

char *putlimitname(char *at, const format &f, const char *kind, int32_t limit) {
  at = puttext(at, f.head.namesep);
  if (!f.head.shortnames) return puttext(at, limitname(limit));
  return putnumber(puttext(at, kind), limit);
}

char *puthead(char *at, const tablesettings &s) {
  const format &f = *s.form;
  const searchscope &scope = s.scope;
  at = puttext(at, f.head.start);
  if (f.head.preamble) {
    at = putnumber(puttext(at, "{\"n\":"), nof(s));
    at = puttext(at, ",\"val\":[");
    for (int p = 0; p < primecountof(scope); ++p)
      at = putnumber(puttext(at, p == 0 ? "" : ","), s.val.steps[p]);
    char name[64];
    const bool named =
        valname(nof(s), s.val, primecountof(scope), name, sizeof name);
    at = puttext(at, named ? "],\"valname\":\"" : "],\"valname\":null");
    if (named) at = puttext(puttext(at, name), "\"");
    at = puttext(at, ",\"limits\":[");
    for (int t = 0; t < scope.limitcount; ++t)
      at = putnumber(puttext(at, t == 0 ? "" : ","), scope.limits[t]);
    return puttext(at, "],\"steps\":[");
  }
  at = putname(at, f, f.head.shortnames ? "step" : "Step", true);
  if (s.cents)
    at = putname(at, f, f.head.shortnames ? "cents" : "Cents", false);
  for (int t = 0; t < scope.limitcount; ++t) {
    at = putlimitname(at, f, "limit", scope.limits[t]);
    if (f.errors.place != errorfields) continue;
    if (s.cents) at = putlimitname(at, f, "error", scope.limits[t]);
    if (s.relative) at = putlimitname(at, f, "relerror", scope.limits[t]);
  }
  at = puttext(at, f.head.end);
  if (*f.delimiter.start == '\0') return at;
  at = puttext(at, f.delimiter.start);
  at = puttext(at, f.delimiter.number);
  if (s.cents) at = puttext(at, f.delimiter.number);
  for (int t = 0; t < scope.limitcount; ++t)
    at = puttext(at, f.delimiter.ratio);
  return puttext(at, f.delimiter.end);
}

// The head of the table in text: each name padded to its column, the
// step's and the cents' before it, the tables' after it but the last's.
char *puttexthead(char *at, const output &out) {
  const tablesettings &s = *out.settings;
  // A caption names the val, as the other tables' do, and says where it is
  // not the closest counts.
  at = putnumber(puttext(at, "Steps of "), nof(s));
  if (s.scope.direct) {
    at = puttext(at, ", each ratio on its nearest step\n\n");
  } else {
    char name[64];
    const bool named =
        valname(nof(s), s.val, primecountof(s.scope), name, sizeof name);
    const bool closest = named && name[std::strspn(name, "0123456789")] == 0;
    at = puttext(at, " by the val ");
    if (named && !closest) at = puttext(puttext(at, name), " ");
    at = puttext(at, "⟨");
    for (int p = 0; p < primecountof(s.scope); ++p)
      at = putnumber(puttext(at, p == 0 ? "" : " "), s.val.steps[p]);
    at = puttext(at, closest ? "], the closest counts\n\n" : "]\n\n");
  }
  const auto padded = [&at](const char *name, int width, bool before,
                            bool pad) {
    const int length = static_cast<int>(std::strlen(name));
    const int spaces = width > length ? width - length : 0;
    if (before) at = static_cast<char *>(std::memset(at, ' ', spaces)) + spaces;
    at = puttext(at, name);
    if (!before && pad)
      at = static_cast<char *>(std::memset(at, ' ', spaces)) + spaces;
  };
  padded("Step", out.layout.stepwidth, true, true);
  if (s.cents) {
    at = puttext(at, "  ");
    padded("Cents", out.layout.centswidth, true, true);
  }
  for (int t = 0; t < s.scope.limitcount; ++t) {
    at = puttext(at, "  ");
    padded(limitname(s.scope.limits[t]), out.layout.fieldwidths[t], false,
           t + 1 < s.scope.limitcount);
  }
  return puttext(at, "\n");
}

// Moves the step's size on to the next step's.
[[gnu::always_inline]] inline void nextcents(output &out) {
  out.cents.quotient += out.cents.step;
  out.cents.remainder += out.cents.stepremainder;
  if (out.cents.remainder >= out.cents.twon) {
    out.cents.remainder -= out.cents.twon;
    ++out.cents.quotient;
  }
}

// Writes the step's size and moves it on to the next step's: in
// thousandths, the default, or with the decimals asked for.
// In text (`cents` is alignedcents), padded before its digits to its
// column.
const int alignedcents = -2;

template <int cents>
[[gnu::always_inline]] inline char *putcents(output &out, char *at) {
  at = put(at, out.pieces.centsstart);
  if (cents == alignedcents) {
    const int64_t whole = out.cents.quotient / out.cents.scale;
    const int length = (whole < 10     ? 1
                        : whole < 100  ? 2
                        : whole < 1000 ? 3
                                       : 4) +
                       1 + out.cents.decimals;
    const int pad = out.layout.centswidth - length;
    std::memcpy(at, "                ", 16);
    at += pad > 0 ? pad : 0;
  }
  if (cents == defaultdecimals ||
      (cents == alignedcents && out.cents.decimals == defaultdecimals))
    at = putthousandths(at, static_cast<int32_t>(out.cents.quotient));
  else
    at = putdecimals(at, out.cents.quotient, out.cents.scale);
  nextcents(out);
  return at;
}

// The rows from a step whose last digit is `digit` to the one where that
// digit carries over.
int rowsbeforecarry(char digit) { return '9' - digit + 1; }

// Lays out the row of the current step, whose digits are `digits`.
void layrow(output &out, const char *digits, int count) {
  char *at = put(out.row.text, out.row.firstrow ? out.pieces.firstrowstart
                                                : out.pieces.rowstart);
  if (out.layout.aligned && out.layout.stepwidth > count) {
    std::memset(at, ' ', out.layout.stepwidth - count);
    at += out.layout.stepwidth - count;
  }
  std::memcpy(at, digits, count);
  at += count;
  out.row.digitcount = count;
  out.row.headlength = static_cast<int>(at - out.row.text);
  for (int done = 0; done < out.layout.emptytaillength; done += piecebytes)
    std::memcpy(at + done, out.layout.emptytail + done, piecebytes);
  out.row.length = out.row.headlength + out.layout.emptytaillength;
  out.row.left = out.row.firstrow && out.row.firstdiffers
                     ? 1
                     : rowsbeforecarry(digits[count - 1]);
}

// Lays the row out anew for the next step: one with a digit more, `digits`
// having carried over all the way, or the first row done.
[[gnu::noinline]] void relayrow(output &out, const char *digits, bool grown) {
  char next[16];
  next[0] = '1';
  std::memcpy(next + (grown ? 1 : 0), digits, out.row.digitcount);
  out.row.firstrow = false;
  layrow(out, next, out.row.digitcount + (grown ? 1 : 0));
}

// Moves the row on to the next step while no row has been written and the
// first starts apart from the rest, so that the first row written still
// starts as a first row.
[[gnu::noinline]] void skipfirstrow(output &out) {
  char digits[16];
  std::memcpy(digits, out.row.text + out.row.headlength - out.row.digitcount,
              out.row.digitcount);
  int i = out.row.digitcount - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i >= 0) {
    ++digits[i];
    layrow(out, digits, out.row.digitcount);
    return;
  }
  char grown[16];
  grown[0] = '1';
  std::memcpy(grown + 1, digits, out.row.digitcount);
  layrow(out, grown, out.row.digitcount + 1);
}

// Moves the row on to the next step when the last digit carries over, or
// when the first row is done. Only a step with a digit more, or a row start
// of its own, needs the row laid out anew, which is left to a call of its
// own so that this one is cheap.
void nextrow(output &out) {
  char *digits = out.row.text + out.row.headlength - out.row.digitcount;
  int i = out.row.digitcount - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i >= 0) {
    ++digits[i];
    if (!out.row.firstrow) {
      out.row.left = rowsbeforecarry(digits[out.row.digitcount - 1]);
      return;
    }
  }
  relayrow(out, digits, i < 0);
}

size_t outputsizeof(ptrdiff_t maxrow) {
  return std::max(minoutputsize, static_cast<size_t>(rowsablock * maxrow));
}

int fieldsof(const tablesettings &settings) {
  const int kinds = 1 + (settings.cents ? 1 : 0) + (settings.relative ? 1 : 0);
  return kinds * settings.scope.limitcount;
}

// The size of the buffer that the table is formatted into before it goes
// out: room for many of its longest rows.
// Text pads a field to its column, at most the longest table name past its
// cell's bound, and the step and the cents before their digits.
ptrdiff_t maxrowin(const tablesettings &settings) {
  const int fields = fieldsof(settings);
  return maxrowof(fields, settings.scope.places) +
         (settings.form->kind == textformat ? 24 * fields + 48 : 0);
}

size_t outputsize(const tablesettings &settings) {
  return outputsizeof(maxrowin(settings));
}

// A text table of this many rows or fewer is measured before it is written,
// so that each column is as wide as its widest cell: it fits a terminal.
// A longer one streams, its widths known from the settings. A table written
// in parts side by side is never measured, as each part would measure only
// its own rows.
const int64_t measuredrows = windowsteps;

bool measured(const tablesettings &s) {
  const int64_t first = firststepof(s.scope);
  const int64_t last = std::min<int64_t>(s.scope.tostep, nof(s));
  return !s.laterpart && !s.earlierpart && last - first + 1 <= measuredrows;
}

// The widths of the columns from the rows themselves: the step's digits to
// the last, the sizes' to the largest, and each table's widest cell.
void measurefields(output &out) {
  const tablesettings &s = *out.settings;
  const searchcursor &cursor = *out.cursor;
  const int64_t last = std::min<int64_t>(s.scope.tostep, nof(s));
  char digits[24];
  const int stepdigits =
      static_cast<int>(std::to_chars(digits, digits + 24, last).ptr - digits);
  out.layout.stepwidth = std::max(stepdigits, 4);
  if (s.cents) {
    const int64_t whole = 1200 * last / std::max(nof(s), 1);
    const int wholedigits = whole < 10     ? 1
                            : whole < 100  ? 2
                            : whole < 1000 ? 3
                                           : 4;
    out.layout.centswidth = std::max(wholedigits + 1 + s.decimals, 5);
  }
  const char *mark = out.layout.lists ? s.form->cell.nolist : s.form->cell.none;
  for (int t = 0; t < s.scope.limitcount; ++t)
    out.layout.fieldwidths[t] =
        std::max(static_cast<int>(std::strlen(limitname(s.scope.limits[t]))),
                 textwidth(mark, std::strlen(mark)));
  const auto measure = [&](const candidate *begin) {
    while (begin->step != nostep) {
      const candidate *end = stepend(begin);
      const rowplaces row = placerow(cursor, begin, end, out.rowplaces);
      out.step = begin->step;
      for (int t = row.lowest; t < s.scope.limitcount; ++t) {
        const tableentry *places = row.first + t * row.stride;
        char cell[maxplaces * (maxitem + piecebytes)];
        char *at = cell;
        for (int j = 0; j < out.layout.places && !isempty(places[j]); ++j)
          at = putitem(j == 0 ? at : put(at, out.pieces.listsep), out,
                       ratiofield, places[j].value);
        int &width = out.layout.fieldwidths[t];
        width =
            std::max(width, textwidth(cell, static_cast<size_t>(at - cell)));
      }
      begin = end;
    }
  };
  if (nof(s) < 1) return;  // no rows
  if (s.scope.unison && s.scope.fromstep == 0) {
    candidate unison[unisonspace];
    unisoncandidates(cursor, unison);
    measure(unison);
  }
  measure(cursor.next);
}

// Lays out the table and writes its head into `buffer`, of
// outputsize(settings) bytes, which go to `to`.
void startoutput(output &out, const tablesettings &settings, char *buffer,
                 sink to) {
  const format &f = *settings.form;
  out.settings = &settings;
  out.buffer.to = to;
  out.buffer.data = buffer;
  const ptrdiff_t maxrow = maxrowin(settings);
  out.maxrow = maxrow;
  out.buffer.end = buffer + outputsizeof(maxrow) - maxrow;
  out.layout.places = settings.scope.places;
  out.layout.annotated =
      f.errors.place == errorsincell && (settings.cents || settings.relative);
  out.layout.lists = out.layout.places > 1;
  out.pieces.firstrowstart = pieceof(f.row.first);
  out.pieces.rowstart = pieceof(f.row.later);
  out.pieces.centsstart = pieceof(f.row.cents);
  out.pieces.ratioopen = pieceof(f.cell.open);
  out.pieces.ratioclose = pieceof(f.cell.close);
  out.pieces.listsep = pieceof(f.cell.listsep);
  out.pieces.listopen = pieceof(f.cell.listopen);
  out.pieces.listclose = pieceof(f.cell.listclose);
  out.pieces.erroropen = pieceof(f.errors.open);
  out.pieces.errorsep = pieceof(f.errors.sep);
  out.pieces.percent = pieceof(f.errors.percent);
  out.pieces.errorclose = pieceof(f.errors.close);
  out.pieces.rowend = pieceof(f.row.end);
  out.layout.aligned = f.kind == textformat;
  if (f.kind == textformat) {
    // Each column as wide as the most its cells can take, from the
    // settings, or its name; two spaces between columns.
    aligncolumn columns[maxaligned];
    steptextcolumns(settings.scope, settings.val, nof(settings),
                    {settings.cents, settings.relative, settings.decimals},
                    columns);
    int column = 0;
    out.layout.stepwidth = std::max(columns[column++].width, 4);
    if (settings.cents)
      out.layout.centswidth = std::max(columns[column++].width, 5);
    for (int t = 0; t < settings.scope.limitcount; ++t)
      out.layout.fieldwidths[t] = std::max(
          columns[column + t].width,
          static_cast<int>(std::strlen(limitname(settings.scope.limits[t]))));
    out.pieces.centsstart = pieceof("  ");
  }
  const int64_t firststep = firststepof(settings.scope);
  out.cents.decimals = settings.decimals;
  out.cents.scale = decimalscale(settings.decimals);
  out.cents.twon = 2 * static_cast<int64_t>(nof(settings));
  if (out.cents.twon > 0) {
    // Twice 1200 cents in units of the decimals, 2.4e12 at the most: a
    // size's quotient and remainder stay within 64 bits for any step.
    const int64_t octaves = 2400 * out.cents.scale;
    __extension__ const __int128 start =
        static_cast<__int128>(octaves) * firststep + out.cents.twon / 2;
    out.cents.quotient = static_cast<int64_t>(start / out.cents.twon);
    out.cents.remainder = static_cast<int64_t>(start % out.cents.twon);
    out.cents.step = octaves / out.cents.twon;
    out.cents.stepremainder = octaves % out.cents.twon;
  }
  if (f.kind == textformat && measured(settings)) measurefields(out);
  layfields(out);
  out.row.firstrow = !settings.laterpart;
  out.row.firstdiffers = std::strcmp(f.row.first, f.row.later) != 0;
  char digits[24];
  const int count = static_cast<int>(
      std::to_chars(digits, digits + 24, firststep).ptr - digits);
  layrow(out, digits, count);
  out.buffer.at = settings.laterpart     ? buffer
                  : f.kind == textformat ? puttexthead(buffer, out)
                                         : puthead(buffer, settings);
}

// At a large N most steps have no candidate: the row of the current step
// is kept laid out for that case, so that such a row is one copy, and the
// step is counted up in decimal in place, which is far cheaper than
// converting it anew. The loop keeps what it changes in locals, where the
// bytes it writes cannot alias them. It writes the steps `first` to `last`
// from the candidates from `next` on, in order of step, and moves `next`
// past those it used.
// With `single`, the steps have one place each, and the compiler knows it.
// With `skip`, a step with no candidate is passed over: its size and its
// digits move on, and nothing is written.
// `cents` is 0 for none, defaultdecimals for thousandths, or -1 for the
// decimals of the settings.
template <int cents, bool single, bool skip>
[[gnu::noinline]] bool putrowsof(output &out, const candidate *&next,
                                 int64_t first, int64_t last) {
  char *const blockend = out.buffer.end;
  char *at = out.buffer.at;
  char *lastdigit = out.row.text + out.row.headlength - 1;
  int rowlength = out.row.length;
  int headlength = out.row.headlength;
  const int taillength = out.layout.emptytaillength;
  const bool plain = out.layout.plain;
  const int limitcount = out.settings->scope.limitcount;
  int left = out.row.left;
  const candidate *c = next;
  int64_t nextstep = c->step;
  for (int64_t step = first; step <= last; ++step) {
    if (at > blockend) {
      out.buffer.at = at;
      if (!sendblock(out.buffer)) return false;
      at = out.buffer.at;
    }
    if (skip && step != nextstep) {
      if (cents) nextcents(out);
      if (out.row.firstrow && out.row.firstdiffers) {
        skipfirstrow(out);
        lastdigit = out.row.text + out.row.headlength - 1;
        rowlength = out.row.length;
        headlength = out.row.headlength;
        left = out.row.left;
        continue;
      }
    } else {
      [[maybe_unused]] const char *const rowstart = at;
      if (!cents && step != nextstep) {
        at = copyrow(at, out.row.text, rowlength);
      } else {
        std::memcpy(at, out.row.text, headcopy);
        at += headlength;
        if (cents) at = putcents<cents>(out, at);
        if (step != nextstep) {
          at = copyrow(at, out.layout.emptytail, taillength);
        } else {
          const candidate *shown = c;
          const candidate *stepends = c + 1;
          if (c[1].step == step) {
            stepends = stepend(c);
            shown = single ? shownalone(c, stepends) : nullptr;
          }
          if (single && cents == 0 && plain && shown) {
            at = putonecandidate(at, out, limitcount, *shown);
          } else {
            out.step = step;
            at = out.layout.aligned
                     ? putcells<single, true>(at, out, c, stepends)
                     : putcells<single, false>(at, out, c, stepends);
          }
          c = stepends;
          nextstep = c->step;
        }
      }
      // The copies of a row write at most 2 * rowcopy bytes past its end.
      assert(at + 2 * rowcopy - rowstart <= out.maxrow &&
             "a row stays within the room kept for it");
    }
    if (--left != 0) {
      ++*lastdigit;
    } else {
      nextrow(out);
      lastdigit = out.row.text + out.row.headlength - 1;
      rowlength = out.row.length;
      headlength = out.row.headlength;
      left = out.row.left;
    }
  }
  out.buffer.at = at;
  out.row.left = left;
  next = c;
  return true;
}

template <bool single>
bool putrowsof(output &out, const candidate *&next, int64_t first,
               int64_t last) {
  // The cents loop is made for each, so that thousandths keep their speed.
  const tablesettings &s = *out.settings;
  const int cents = !s.cents             ? 0
                    : out.layout.aligned ? alignedcents
                                         : s.decimals;
  if (s.skipempty) {
    if (cents == alignedcents)
      return putrowsof<alignedcents, single, true>(out, next, first, last);
    if (cents == 0) return putrowsof<0, single, true>(out, next, first, last);
    if (cents == defaultdecimals)
      return putrowsof<defaultdecimals, single, true>(out, next, first, last);
    return putrowsof<-1, single, true>(out, next, first, last);
  }
  if (cents == alignedcents)
    return putrowsof<alignedcents, single, false>(out, next, first, last);
  if (cents == 0) return putrowsof<0, single, false>(out, next, first, last);
  if (cents == defaultdecimals)
    return putrowsof<defaultdecimals, single, false>(out, next, first, last);
  return putrowsof<-1, single, false>(out, next, first, last);
}

bool putrows(output &out, const candidate *&next, int64_t first, int64_t last) {
  return out.layout.places == 1 ? putrowsof<true>(out, next, first, last)
                                : putrowsof<false>(out, next, first, last);
}

// The row of the unison, from the places the search has filled.
bool putunison(output &out, const searchcursor &cursor) {
  candidate unison[unisonspace];
  unisoncandidates(cursor, unison);
  const candidate *next = unison;
  return putrows(out, next, 0, 0);
}

// Writes the foot and sends out what is left; false if writing failed.
bool finishoutput(output &out) {
  if (!out.settings->earlierpart)
    out.buffer.at = puttext(out.buffer.at, out.settings->form->foot);
  return flushblocks(out.buffer);
}

}  // namespace

tablespace spacefor(const tablesettings &settings) {
  return {
      1 + static_cast<size_t>(candidatespace(settings.scope, nof(settings))),
      static_cast<size_t>(tableentries(settings.scope, nof(settings))),
      outputsize(settings)};
}

// The rows go out a window of steps at a time, from the first that holds
// a step wanted, and the sink hears of each.
bool writetable(const tablesettings &settings, candidate *candidates,
                tableentry *tables, char *buffer, sink to) {
  searchcursor cursor;
  startsearch(cursor, settings.scope, settings.val, nof(settings), tables,
              candidates);
  output out;
  out.cursor = &cursor;
  startoutput(out, settings, buffer, to);
  if (settings.scope.unison && settings.scope.fromstep == 0 &&
      nof(settings) > 0 && !putunison(out, cursor))
    return false;
  const candidate *next = cursor.next;
  for (int64_t first = (cursor.fromstep - 1) / windowsteps * windowsteps + 1;
       cursor.fromstep <= cursor.tostep && first <= cursor.tostep;
       first += windowsteps) {
    const int64_t last = std::min<int64_t>(first + windowsteps - 1, cursor.n);
    if (!putrows(out, next, std::max(first, cursor.fromstep),
                 std::min(last, cursor.tostep)))
      return false;
    if (to.progress) to.progress(to.context, last);
  }
  return finishoutput(out);
}
