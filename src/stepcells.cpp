#include "stepcells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "aligned.h"

namespace {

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

}  // namespace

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
      static_cast<int32_t>(roundhalfup(std::fabs(error) * 1000.0));
  return putthousandths(putsign(at, out, error, thousandths), thousandths);
}

namespace {

// The error in percent of a step, the error in cents times N / 12, rounded
// to a tenth, halves away from zero, with its sign; 0.0 where it rounds to
// zero.
char *putrelerror(char *at, const output &out, const ratio &r) {
  const double relative =
      errorof(out, r) * static_cast<double>(nof(*out.settings)) / 12.0;
  const int64_t tenths = roundhalfup(std::fabs(relative) * 10.0);
  at = putnumber(putsign(at, out, relative, tenths), tenths / 10);
  at[0] = '.';
  at[1] = static_cast<char>('0' + tenths % 10);
  return at + 2;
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

// The fields of a row from the field `first` on, then its end, where they
// are more than ratios: kept out of the plain fields' way, which has fewer
// values to keep.
template <bool single, bool text>
char *putfields(char *at, const output &out, const tableentry *row,
                ptrdiff_t stride, int first) {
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
}  // namespace

const candidate *shownalone(const candidate *begin, const candidate *end) {
  const candidate *lowest = begin;
  for (const candidate *c = begin + 1; c != end; ++c)
    if (tableof(*c) < tableof(*lowest) ||
        (tableof(*c) == tableof(*lowest) && costof(*c) < costof(*lowest)))
      lowest = c;
  for (const candidate *c = begin; c != end; ++c)
    if (costof(*c) < costof(*lowest)) return nullptr;
  return lowest;
}

namespace {

// The cells of a row whose step has the candidates from `begin` to `end`,
// kept out of the row loop, which is left with few enough values to keep
// them all in registers. A table that holds a ratio passes it to every
// higher one, so the tables with none come first, and their fields are
// copied whole.
template <bool single, bool text>
char *putcellsof(char *at, output &out, const candidate *begin,
                 const candidate *end) {
  const int limitcount = out.settings->scope.limitcount;
  if (single && (out.layout.plain || out.layout.cellerrors)) {
    // Each field is a table's ratio, the simplest of the candidates up to
    // its table, and mostly the one below: a ratio is written once, with
    // its error where the cell holds it, and then copied. The simplest of
    // each table's own come first.
    const bool errors = out.layout.cellerrors;
    const auto puterrorof = [&](char *to, const ratio &r) {
      to = puterror(put(to, out.pieces.erroropen), out, r);
      return put(to, out.pieces.errorclose);
    };
    const candidate *own[maxlimits] = {};
    int lowest = limitcount;
    for (const candidate *c = begin; c != end; ++c) {
      const candidate *&simplest = own[tableof(*c)];
      if (!simplest || costof(*c) < costof(*simplest)) simplest = c;
      lowest = std::min(lowest, tableof(*c));
    }
    const char *item;
    at = putlead(at, out, lowest, valueof(*own[lowest]), item);
    if (errors) at = puterrorof(at, valueof(*own[lowest]));
    complexity bestcost = costof(*own[lowest]);
    ptrdiff_t length = at - item;
    for (int t = lowest + 1; t < limitcount; ++t) {
      at = put(at, out.layout.fields[t].start);
      if (own[t] && costof(*own[t]) < bestcost) {
        bestcost = costof(*own[t]);
        item = at;
        at = putratio(at, out, valueof(*own[t]));
        if (errors) at = puterrorof(at, valueof(*own[t]));
        length = at - item;
      } else {
        at = copywritten(at, item, length);
      }
    }
    return put(at, out.pieces.rowend);
  }
  const rowplaces row = placerow(*out.cursor, begin, end, out.rowplaces);
  at = copyrun(at, out.layout.emptytail, out.layout.skipped[row.lowest].length);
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
}  // namespace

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
  // Text pads each field but the last to its column, a gap apart:
  // the bytes of a field with no ratio come with their padding.
  int lengths[maxfields];
  char *at = out.layout.emptytail;
  for (int i = 0; i < out.layout.fieldcount; ++i) {
    field &d = out.layout.fields[i];
    char *const start = at;
    if (!out.layout.aligned) {
      at = put(at, d.empty);
    } else {
      const char *gap =
          textgap(out.layout, i + 1 + (out.settings->cents ? 1 : 0) +
                                  namecolumns(*out.settings));
      d.start = pieceof(gap);
      d.empty = pieceof<fieldbytes>(gap);
      d.width = out.layout.fieldwidths[i];
      d.pad = i + 1 < out.layout.fieldcount;
      const char *mark = out.layout.lists ? f.cell.nolist : f.cell.none;
      at = puttext(puttext(at, gap), mark);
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
  const int erroritem = out.pieces.ratioopen.length + 2 * termchars + 1 +
                        out.pieces.ratioclose.length +
                        out.pieces.erroropen.length + errorchars - maxdecimals +
                        s.decimals + out.pieces.errorclose.length;
  out.layout.cellerrors = out.layout.places == 1 && out.layout.annotated &&
                          s.cents && !s.relative && !out.layout.aligned &&
                          out.layout.fieldcount == limitcount &&
                          erroritem <= fieldcopy;
  out.layout.onecopy = out.layout.cellerrors &&
                       pieceof(f.cell.later).length + erroritem <= fieldcopy;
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
    if (!out.layout.plain && !out.layout.cellerrors) continue;
    char *lead = out.layout.leads[t];
    std::memcpy(lead, out.layout.emptytail, skipped.length);
    lead = put(put(lead + skipped.length, out.layout.fields[t].start),
               out.pieces.ratioopen);
    out.layout.leadlengths[t] = static_cast<int>(lead - out.layout.leads[t]);
  }
}

namespace {

// What the names are named by, for the caption.
char *putnamingcaption(char *at, const output &out) {
  return putnamingsummary(puttext(at, "Names "), out.naming);
}

char *putname(char *at, const format &f, const char *name, bool first) {
  return puttext(puttext(at, first ? f.head.firstname : f.head.namesep), name);
}

char *putlimitname(char *at, const format &f, const char *kind, int32_t limit) {
  at = puttext(at, f.head.namesep);
  if (!f.head.shortnames) return puttext(at, limitname(limit));
  return putnumber(puttext(at, kind), limit);
}

}  // namespace

char *puthead(char *at, const output &out) {
  const tablesettings &s = *out.settings;
  const format &f = *s.form;
  const searchscope &scope = s.scope;
  if (f.head.preamble) {
    at = puttext(at, f.head.start);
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
    at = puttext(at, "]");
    if (s.names != nonames) at = putnamingfields(puttext(at, ","), out.naming);
    return puttext(at, ",\"steps\":[");
  }
  // The names come with what they are named by, in a caption where the
  // format has one.
  const size_t open = std::strlen(f.table.open);
  const bool caption = s.names != nonames && f.table.captionopen != nullptr &&
                       std::strncmp(f.head.start, f.table.open, open) == 0;
  if (caption) {
    at = puttext(puttext(at, f.table.open), f.table.captionopen);
    at = puttext(putnamingcaption(at, out), f.table.captionclose);
    at = puttext(at, f.head.start + open);
  } else {
    at = puttext(at, f.head.start);
  }
  at = putname(at, f, f.head.shortnames ? "step" : "Step", true);
  if (s.cents)
    at = putname(at, f, f.head.shortnames ? "cents" : "Cents", false);
  if (s.names != nonames) {
    at = putname(at, f, f.head.shortnames ? "names" : "Names", false);
    at = putname(at, f, f.head.shortnames ? "notes" : "Notes", false);
  }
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
  for (int c = 0; c < namecolumns(s); ++c) at = puttext(at, f.delimiter.ratio);
  for (int t = 0; t < scope.limitcount; ++t)
    at = puttext(at, f.delimiter.ratio);
  return puttext(at, f.delimiter.end);
}

namespace {

// The head of the table in text: each name padded to its column, the
// step's and the cents' before it, the tables' after it but the last's.
}  // namespace

char *puttexthead(char *at, const output &out) {
  const tablesettings &s = *out.settings;
  // A caption names the val, as the other tables' do, and says where it is
  // not the closest counts.
  at = putnumber(puttext(at, "Steps of "), nof(s));
  if (s.scope.direct) {
    at = puttext(at, ", each ratio on its nearest step\n");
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
    at = puttext(at, closest ? "], the closest counts\n" : "]\n");
  }
  if (s.names != nonames) at = puttext(putnamingcaption(at, out), "\n");
  at = puttext(at, "\n");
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
    at = puttext(at, textgap(out.layout, 1));
    padded("Cents", out.layout.centswidth, true, true);
  }
  if (s.names != nonames) {
    const int column = 1 + (s.cents ? 1 : 0);
    at = puttext(at, textgap(out.layout, column));
    padded("Names", out.namewidth, false, true);
    at = puttext(at, textgap(out.layout, column + 1));
    padded("Notes", out.notewidth, false, true);
  }
  for (int t = 0; t < s.scope.limitcount; ++t) {
    at = puttext(
        at, textgap(out.layout, t + 1 + (s.cents ? 1 : 0) + namecolumns(s)));
    padded(limitname(s.scope.limits[t]), out.layout.fieldwidths[t], false,
           t + 1 < s.scope.limitcount);
  }
  return puttext(at, "\n");
}

namespace {

// A text table of this many rows or fewer is measured before it is written,
// so that each column is as wide as its widest cell: it fits a terminal.
// A longer one streams, its widths known from the settings. A table written
// in parts side by side is never measured, as each part would measure only
// its own rows.
const int64_t measuredrows = windowsteps;

}  // namespace

bool measured(const tablesettings &s) {
  const int64_t first = firststepof(s.scope);
  const int64_t last = std::min<int64_t>(s.scope.tostep, nof(s));
  return !s.laterpart && !s.earlierpart && last - first + 1 <= measuredrows;
}

namespace {

// The widths of the columns from the rows themselves: the step's digits to
// the last, the sizes' to the largest, and each table's widest cell.
}  // namespace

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

namespace {}  // namespace

char *putcells(char *at, output &out, const candidate *begin,
               const candidate *end) {
  const bool single = out.layout.places == 1;
  if (out.layout.aligned)
    return single ? putcellsof<true, true>(at, out, begin, end)
                  : putcellsof<false, true>(at, out, begin, end);
  return single ? putcellsof<true, false>(at, out, begin, end)
                : putcellsof<false, false>(at, out, begin, end);
}

char *putnamecells(char *at, const output &out, int64_t step) {
  const tablesettings &s = *out.settings;
  const format &f = *s.form;
  stepname names[maxnames];
  notename notes[maxnotes];
  const int namecount = namesof(out.naming, step, names);
  const int notecount = notesof(out.naming, step, notes);
  const bool json = f.kind == jsonformat;
  for (int c = 0; c < 2; ++c) {
    const int count = c == 0 ? namecount : notecount;
    if (json)
      at = puttext(at, c == 0 ? ",\"names\":[" : "],\"notes\":[");
    else if (out.layout.aligned)
      at = puttext(at, textgap(out.layout, 1 + (s.cents ? 1 : 0) + c));
    else
      at = puttext(at, f.cell.later);
    // A cell of separated values that holds the separator is quoted.
    const bool quoted = count > 1 && quotescommas(f);
    if (quoted) *at++ = '"';
    char *const begin = at;
    for (int i = 0; i < count; ++i) {
      if (i > 0) at = puttext(at, json ? "," : ", ");
      if (json) *at++ = '"';
      at = c == 0 ? putname(at, names[i], s.names) : putnote(at, notes[i]);
      if (json) *at++ = '"';
    }
    if (quoted) *at++ = '"';
    const ptrdiff_t pad =
        (c == 0 ? out.namewidth : out.notewidth) - (at - begin);
    if (out.layout.aligned && pad > 0) {
      std::memset(at, ' ', static_cast<size_t>(pad));
      at += pad;
    }
  }
  return json ? puttext(at, "]") : at;
}
