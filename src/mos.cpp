#include "mos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "columns.h"
#include "search.h"
#include "sternbrocot.h"

namespace {

bool separated(const format &f) { return f.kind == separatedformat; }

// A scale as the pages write it, 5L 2s (2, 1): its counts of large and
// small steps over the octave and their sizes; in separated values with no
// comma, 5L 2s (2 1); in JSON an object.
char *addscale(char *at, const format &f, int64_t periods, const mosscale &s,
               const char *large, const char *small) {
  if (f.kind == jsonformat) {
    at = addinteger(addtext(at, "{\"large\":"), s.large * periods);
    at = addinteger(addtext(at, ",\"small\":"), s.small * periods);
    at = addtext(addtext(at, ",\"L\":"), large);
    return addtext(addtext(addtext(at, ",\"s\":"), small), "}");
  }
  at = addinteger(at, s.large * periods);
  at = addinteger(addtext(at, "L "), s.small * periods);
  at = addtext(addtext(at, "s ("), large);
  return addtext(addtext(addtext(at, separated(f) ? " " : ", "), small), ")");
}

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

// Most cells are short, but that of a generator's scales has one for each
// mediant up to the bound of notes.
const int scalebytes = 64 * (maxmaxnotes + 1);

// The cells of the scales of a generator: `cells` has room for all of a
// row but the last, which `scales` holds.
struct moswriting {
  columnwriter writer;
  char cells[moscolumncount - 1][cellbytes];
  char scales[scalebytes];
};

// The decimals of the generators' cents: enough for four significant
// digits of a step, at least three, unless --precision says how many; the
// same for every row, whose columns keep their widths.
int mosdecimals(const tablesettings &table) {
  return table.decimalsgiven
             ? table.decimals
             : decimalsfor(1200.0L / static_cast<long double>(edoof(table)), 4,
                           defaultdecimals);
}

int digitsof(int64_t n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

void mosrow(moswriting &w, const tablesettings &table, const joinsettings &join,
            int64_t periods, int64_t g, ratio r) {
  const format &f = *table.form;
  const bool json = f.kind == jsonformat;
  const int64_t n = edoof(table);
  const int64_t period = n / periods;
  integercell(w.cells[0], periods);
  integercell(w.cells[1], g);
  const long double cents =
      1200.0L * static_cast<long double>(g) / static_cast<long double>(n);
  if (json)
    realcell(w.cells[2], cents);
  else
    decimalcell(w.cells[2], cents, mosdecimals(table), false);
  char *at = w.cells[3];
  if (json && r.denominator == 0)
    addtext(at, "null");
  else if (r.denominator != 0)
    addtext(addinteger(
                addtext(addinteger(addtext(at, json ? "\"" : ""), r.numerator),
                        "/"),
                r.denominator),
            json ? "\"" : "");
  else
    *at = '\0';
  char *scales = addtext(w.scales, json ? "[" : "");
  sternbrocot walk = sternbrocotstart();
  mosscale s;
  int64_t large = 0;
  int64_t small = 0;
  for (bool first = true; nextscale(walk, g, period, s, large, small);
       first = false) {
    if (s.notes * periods > join.maxnotes) break;
    char largetext[24];
    char smalltext[24];
    addinteger(largetext, large);
    addinteger(smalltext, small);
    scales = addscale(addtext(scales, first  ? ""
                                      : json ? ","
                                             : f.cell.listsep),
                      f, periods, s, largetext, smalltext);
  }
  addtext(scales, json ? "]" : "");
}

bool putmosrow(moswriting &w) {
  const char *row[moscolumncount];
  for (int i = 0; i + 1 < moscolumncount; ++i) row[i] = w.cells[i];
  row[moscolumncount - 1] = w.scales;
  return putcells(w.writer, row);
}

}  // namespace

bool writemos(const tablesettings &table, const joinsettings &join, sink to,
              char *problem, int problemsize) {
  const int64_t n = edoof(table);
  moswriting *w = static_cast<moswriting *>(std::malloc(sizeof(moswriting)));
  stepratios ratios = {};
  if (w == nullptr ||
      !startratios(ratios, table.scope, table.val, nof(table), n / 2)) {
    std::free(w);
    freeratios(ratios);
    std::snprintf(problem, problemsize, "out of memory");
    return false;
  }
  char caption[cellbytes];
  addtext(addinteger(addtext(addinteger(addtext(caption, "The scales of "), n),
                             n == 1 ? " equal step: each generator's moment-"
                                      "of-symmetry scales of up to "
                                    : " equal steps: each generator's moment-"
                                      "of-symmetry scales of up to "),
                     join.maxnotes),
          " notes");
  char fields[64];
  addtext(addinteger(addtext(fields, "\"n\":"), n), ",");
  column columns[moscolumncount];
  std::memcpy(columns,
              table.form->kind == jsonformat ? jsonmoscolumns : moscolumns,
              sizeof moscolumns);
  // The widths of text, known before the first row: of N's digits, of a
  // size to the decimals of the table, and of the largest ratio.
  columns[0].width = columns[1].width = digitsof(n);
  columns[2].width = 4 + 1 + mosdecimals(table);
  columns[3].width = 11;
  startcolumns(w->writer, *table.form, to, caption, columns, moscolumncount,
               fields, "scales", &mosgroup);
  bool ok = true;
  // The rows of each number of periods in turn, the generators rising.
  for (int64_t periods = 1; ok && periods < n; ++periods) {
    if (n % periods != 0) continue;
    const int64_t period = n / periods;
    ratios.at = ratios.cursor.next;
    for (int64_t g = 1; ok && 2 * g <= period; ++g) {
      if (std::gcd(g, period) != 1) continue;
      mosrow(*w, table, join, periods, g, ratioon(ratios, g));
      ok = putmosrow(*w);
      if (ok && table.form->kind != jsonformat && (g & 0xffff) == 0)
        ok = flushcolumns(w->writer);
    }
  }
  ok = ok && finishcolumns(w->writer);
  freeratios(ratios);
  std::free(w);
  return ok;
}
