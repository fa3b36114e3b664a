#include "columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numbers.h"

namespace {

// The result may be ignored, as add does: failed stays set until startcolumns clears it, so the
// end of the row still reports it.
bool sendcolumns(columnwriter &w) {
  if (!sendblock(w.out)) w.failed = true;
  return !w.failed;
}

// Adds the text, sending the buffer out first when it would not fit; a
// cell longer than the buffer goes out from where it is.
void add(columnwriter &w, const char *text, size_t length) {
  if (w.out.at + length > w.buffer + sizeof w.buffer) sendcolumns(w);
  if (length > sizeof w.buffer) {
    if (!w.failed && !w.out.to.write(w.out.to.context, text, length))
      w.failed = true;
    return;
  }
  std::memcpy(w.out.at, text, length);
  w.out.at += length;
}

// Most pieces are a few bytes: copied a byte at a time while they fit, with
// no call to measure them first and another to copy them. The rows take it
// inline; the head and the notes call it.
[[gnu::always_inline]] inline void addpiece(columnwriter &w, const char *text) {
  char *at = w.out.at;
  char *const end = w.buffer + sizeof w.buffer;
  while (*text != '\0' && at < end) *at++ = *text++;
  w.out.at = at;
  if (*text != '\0') add(w, text, std::strlen(text));
}

[[gnu::noinline]] void add(columnwriter &w, const char *text) {
  addpiece(w, text);
}

// Goes in runs of at most 32: 40 spaces are 32 and then 8. A count of zero or less adds nothing,
// so a cell wider than its column pushes the line out and is not cut.
void addspaces(columnwriter &w, int count) {
  static const char spaces[] = "                                ";
  for (; count > 0; count -= 32) add(w, spaces, count < 32 ? count : 32);
}

// A line of text: each cell padded to its column, numbers before their
// digits and words after, two spaces apart, and none after the last.
void addtextline(columnwriter &w, const char *const *cells) {
  // Nothing follows the last cell that is not empty.
  int count = w.count;
  while (count > 1 && *cells[count - 1] == '\0') --count;
  for (int i = 0; i < count; ++i) {
    const size_t length = std::strlen(cells[i]);
    const int pad = w.columns[i].width - textwidth(cells[i], length);
    const bool last = i + 1 == count;
    if (i > 0) add(w, "  ");
    if (w.columns[i].number) addspaces(w, pad);
    add(w, cells[i], length);
    if (!w.columns[i].number && !last) addspaces(w, pad);
  }
  add(w, "\n");
}

bool isjson(const columnwriter &w) { return w.form->kind == jsonformat; }

}  // namespace

// The columns are copied but their names are not, and the format is kept by address: both must
// outlive the writer, as JSON rows use the short names again.
void startcolumns(columnwriter &w, const format &f, sink to,
                  const char *caption, const column *columns, int count,
                  const char *jsonfields, const char *jsonrows,
                  const columngroup *group) {
  w.form = &f;
  w.count = count < maxcolumns ? count : maxcolumns;
  std::memcpy(w.columns, columns, sizeof(column) * w.count);
  // The block's end is a mark at half the buffer, 32768 of 65536 bytes, which leaves the other
  // half for the row that crosses it.
  w.out = {to, w.buffer, w.buffer, w.buffer + sizeof w.buffer / 2};
  // In text, a column is as wide as its name, too.
  for (int i = 0; f.kind == textformat && i < w.count; ++i)
    w.columns[i].width = std::max(
        w.columns[i].width,
        textwidth(w.columns[i].longname, std::strlen(w.columns[i].longname)));
  w.firstrow = true;
  w.failed = false;
  add(w, f.table.open);
  // JSON has no row of names, as each row carries its own. The array and the object opened here
  // are closed by finishcolumns.
  if (isjson(w)) {
    add(w, jsonfields);
    add(w, f.cell.open);
    add(w, jsonrows);
    add(w, f.cell.close);
    add(w, ":[");
    return;
  }
  if (caption != nullptr && f.table.captionopen != nullptr) {
    add(w, f.table.captionopen);
    add(w, caption);
    add(w, f.table.captionclose);
  }
  add(w, f.table.names);
  if (f.kind == textformat) {
    const char *names[maxcolumns];
    for (int i = 0; i < w.count; ++i) names[i] = w.columns[i].longname;
    addtextline(w, names);
    return;
  }
  // With six columns and a group of two from column 3, the first row has columns 0 to 2 and 5 with
  // rowspan 2 and the title with colspan 2; the second has just the group's two names.
  if (group != nullptr && f.table.spanfirst != nullptr) {
    for (int i = 0; i < w.count; ++i) {
      const bool grouped = i >= group->first && i < group->first + group->count;
      if (grouped && i != group->first) continue;
      add(w, i == 0 ? f.table.spanfirst : f.table.spansep);
      char attributes[32];
      std::snprintf(attributes, sizeof attributes, "%s=\"%d\" | ",
                    grouped ? "colspan" : "rowspan",
                    grouped ? group->count : 2);
      add(w, attributes);
      add(w, grouped ? group->title : w.columns[i].longname);
    }
    add(w, f.head.end);
    add(w, f.table.names);
    for (int i = 0; i < group->count; ++i) {
      add(w, i == 0 ? f.head.firstname : f.head.namesep);
      add(w, group->names[i]);
    }
    add(w, f.head.end);
    return;
  }
  for (int i = 0; i < w.count; ++i) {
    add(w, i == 0 ? f.head.firstname : f.head.namesep);
    add(w, f.head.shortnames ? w.columns[i].shortname : w.columns[i].longname);
  }
  add(w, f.head.end);
  if (*f.delimiter.start == '\0') return;
  add(w, f.delimiter.start);
  for (int i = 0; i < w.count; ++i)
    add(w, w.columns[i].number ? f.delimiter.number : f.delimiter.ratio);
  add(w, f.delimiter.end);
}

// Takes one row of cells and never narrows a column. It has to run before startcolumns, which
// copies the widths.
void widencolumns(column *columns, int count, const char (*cells)[cellbytes]) {
  for (int c = 0; c < count; ++c)
    columns[c].width =
        std::max(columns[c].width, textwidth(cells[c], std::strlen(cells[c])));
}

bool putcolumns(columnwriter &w, const char (*cells)[cellbytes]) {
  const char *row[maxcolumns];
  for (int i = 0; i < w.count; ++i) row[i] = cells[i];
  return putcells(w, row);
}

bool putcells(columnwriter &w, const char *const *cells) {
  const format &f = *w.form;
  if (isjson(w)) {
    addpiece(w, w.firstrow ? "\n{" : ",\n{");
    for (int i = 0; i < w.count; ++i) {
      addpiece(w, i == 0 ? "" : ",");
      addpiece(w, f.cell.open);
      addpiece(w, w.columns[i].shortname);
      addpiece(w, f.cell.close);
      addpiece(w, ":");
      if (!w.columns[i].number) addpiece(w, f.cell.open);
      addpiece(w, cells[i]);
      if (!w.columns[i].number) addpiece(w, f.cell.close);
    }
    addpiece(w, "}");
  } else if (f.kind == textformat) {
    addtextline(w, cells);
  } else {
    addpiece(w, w.firstrow ? f.row.first : f.row.later);
    for (int i = 0; i < w.count; ++i) {
      if (i > 0) addpiece(w, f.cell.later);
      addpiece(w, cells[i]);
    }
    addpiece(w, f.row.end);
  }
  w.firstrow = false;
  return w.out.at < w.out.end ? !w.failed : sendcolumns(w);
}

// Stands in place of rows: it leaves firstrow as it is and opens its row in Markdown as the first
// one.
bool putnote(columnwriter &w, const char *text) {
  const format &f = *w.form;
  char span[32];
  switch (f.kind) {
    case textformat:
      add(w, text);
      add(w, "\n");
      break;
    case markdownformat:
      add(w, f.row.first);
      add(w, text);
      // The cells after the note are left empty, so that the row has as many as the head: with
      // three columns, two separators follow the text.
      for (int i = 1; i < w.count; ++i) add(w, f.cell.later);
      add(w, f.row.end);
      break;
    case mediawikiformat:
      std::snprintf(span, sizeof span, "| colspan=\"%d\" | ", w.count);
      add(w, f.table.names);
      add(w, span);
      add(w, text);
      add(w, f.row.end);
      break;
    case separatedformat:
    case jsonformat:
      break;
  }
  return !w.failed;
}

// Rows may follow a flush, since firstrow is kept and the next still gets its separator. After a
// failure nothing more is sent.
bool flushcolumns(columnwriter &w) {
  if (w.failed || !flushblocks(w.out)) w.failed = true;
  return !w.failed;
}

bool finishcolumns(columnwriter &w) {
  add(w, isjson(w) ? "\n]}\n" : w.form->foot);
  return flushcolumns(w);
}

void integercell(char *cell, int64_t value) { *putnumber(cell, value) = '\0'; }

// Past 2^63 units, every digit of the value as printf writes it.
void decimalcell(char *cell, long double value, int decimals, bool plus) {
  const long double scaled =
      std::fabs(value) * static_cast<long double>(decimalscale(decimals));
  if (std::isfinite(value) && scaled >= 0x1p63L) {
    std::snprintf(cell, cellbytes, plus ? "%+.*Lf" : "%.*Lf", decimals, value);
    return;
  }
  const int64_t units = std::llround(scaled);
  char *at = cell;
  if (units != 0 && value < 0) *at++ = '-';
  if (units != 0 && value >= 0 && plus) *at++ = '+';
  decimalscell(at, units, decimals);
}

// From decimalcell the units come as a size of zero or more, the sign already written before them.
void decimalscell(char *cell, int64_t units, int decimals) {
  *putdecimals(cell, units, decimalscale(decimals)) = '\0';
}

int decimalsfor(long double value, int digits, int least) {
  if (value == 0 || !std::isfinite(value)) return least;
  const int wanted =
      digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(value))));
  return std::min(std::max(wanted, least), maxfigures);
}

void realcell(char *cell, long double value) {
  if (!std::isfinite(value)) {
    addtext(cell, "null");
    return;
  }
  // The fewest digits, from 15 to 17, that read back as the same double:
  // printf's, which every library has for floating point.
  const double x = static_cast<double>(value);
  char text[32];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, x);
    if (std::strtod(text, nullptr) == x) break;
  }
  addtext(cell, text);
}

// The head of a table in an equave other than the octave: N steps of it
// and how the pages name them, the cents of a step and the octave's
// equivalent, and the steps of the octave and the twelfth with their cents.
char *addequavehead(char *at, const tablesettings &table,
                    const equavelogs &logs) {
  const int64_t n = edoof(table);
  const equave &e = table.equave;
  const long double step = 1200 * log2ofequave(e) / n;
  char number[64];
  at = addtext(addinteger(at, n), n == 1 ? " step of " : " steps of ");
  at = addtext(addtext(at, e.text), " (");
  at = addtext(addedname(at, n, e), "), ");
  decimalcell(number, step, table.decimals, false);
  at = addtext(addtext(at, number), " ¢ a step, about ");
  decimalcell(number, static_cast<long double>(n) / log2ofequave(e), 3, false);
  at = addtext(addtext(at, number), "edo");
  for (int32_t h = 2; h <= 3; ++h) {
    equavestep s;
    if (!nearestinequave(logs, n, h, s)) continue;
    at = addtext(at, h == 2 ? "; the octave " : ", the twelfth ");
    at = addedname(addtext(addinteger(at, s.steps), "\\"), n, e);
    decimalcell(number, static_cast<long double>(s.steps) * step, 2, false);
    at = addtext(addtext(addtext(at, " ("), number), " ¢)");
  }
  return at;
}
