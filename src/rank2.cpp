#include "rank2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "columns.h"
#include "search.h"
#include "sternbrocot.h"

namespace {

// Cents to four significant digits and at least three decimals, as the
// tables of temperaments write them, unless --precision says how many.
void centscell(char *cell, const tablesettings &table, long double value,
               bool plus) {
  if (table.form->kind == jsonformat) {
    realcell(cell, value);
    return;
  }
  decimalcell(cell, value,
              table.decimalsgiven ? table.decimals
                                  : decimalsfor(value, 4, defaultdecimals),
              plus);
}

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

// ---------------------------------------------------------------------------
// The temperament two vals join.

struct joinrow {
  bool dependent;
  subgroupval vals[2];
  latticebasis mapping;
  latticerow preimages[2];
  comma commas[maxelements];
  int commacount;
  int64_t periods;
  comma generator;
  tunings tuning;
  long double period;  // TE, in cents
  long double te;      // the reduced generator in each tuning
  long double pote;
  long double cte;
  int64_t supporting[16];
  int supportingcount;
  char name[48];
};

// The generator reduced by whole periods into the first half of the period:
// gen - j P, or where that is past half the period, (j + 1) P - gen; `sign`
// says which, the same for every tuning.
long double reduced(long double gen, long double period, int64_t j, int sign) {
  return sign > 0 ? gen - static_cast<long double>(j) * period
                  : static_cast<long double>(j + 1) * period - gen;
}

// The nearest counts of the elements for each N from 1 to a bound, the
// vals that the ET sequences of a subgroup are looked for among.
struct patentvals {
  int64_t bound;
  latticerow *counts;  // counts[n - 1]
};

bool startpatents(patentvals &p, const subgroup &s, int64_t bound) {
  p.bound = bound;
  p.counts = static_cast<latticerow *>(
      std::malloc(sizeof(latticerow) * static_cast<size_t>(bound)));
  if (p.counts == nullptr) return false;
  for (int i = 0; i < s.count; ++i) {
    const givenratio &e = s.elements[i];
    const int prime =
        e.denominator == 1 ? primeindex(static_cast<int32_t>(e.numerator)) : -1;
    for (int64_t n = 1; n <= bound; ++n)
      p.counts[n - 1][i] = prime == 0  ? n
                           : prime > 0 ? nearestharmonic(n, primes[prime]).steps
                                       : neareststepof(n, e).nearest;
  }
  return true;
}

// The N whose nearest counts temper out every comma, and of them those
// whose own TE error in the subgroup is below that of every smaller one:
// the ET sequence, looked for up to the patents' bound, at most `want`.
int etsequence(const subgroup &s, const subgroupnorm &norm, const joinrow &row,
               const patentvals &patents, int64_t *ets, int want) {
  int count = 0;
  long double best = INFINITY;
  for (int64_t n = 1; n <= patents.bound && count < want; ++n) {
    const int64_t *counts = patents.counts[n - 1];
    bool tempers = true;
    for (int c = 0; c < row.commacount && tempers; ++c) {
      signedwide sum = 0;
      for (int i = 0; i < s.count; ++i)
        sum += signedwide{counts[i]} * row.commas[c].elements[i];
      tempers = sum == 0;
    }
    if (!tempers) continue;
    // A contorted val has the error of the val it is a multiple of, which
    // rounding may put a hair either side: lower means lower than that.
    const dualval v = dualof(norm, valof(s, n, nullptr));
    const long double error = errorof(norm, &v, 1);
    if (error < best * (1 - 1e-12L)) {
      best = error;
      ets[count++] = n;
    }
  }
  return count;
}

temperamentstatus joinrowof(const subgroup &s, const subgroupnorm &norm,
                            const subgroupval &a, const subgroupval &b,
                            joinrow &row) {
  const int k = s.count;
  row.dependent = false;
  row.vals[0] = a;
  row.vals[1] = b;
  temperamentstatus status =
      commabasisof(s, row.vals, 2, row.commas, row.commacount);
  if (status == temperamentdependent) {
    row.dependent = true;
    return temperamentok;
  }
  if (status != temperamentok) return status;
  latticebasis commas = {row.commacount, {}};
  for (int c = 0; c < row.commacount; ++c)
    for (int i = 0; i < k; ++i)
      commas.vectors[c][i] = row.commas[c].elements[i];
  latticestatus lattice = saturatedmapping(commas, k, row.mapping);
  if (lattice == latticeok)
    lattice = preimagesof(row.mapping.vectors, 2, k, row.preimages);
  if (lattice != latticeok)
    return lattice == latticeoverflow ? temperamentoverflow
                                      : temperamentnotfull;
  row.periods = row.mapping.vectors[0][0];
  row.tuning = tuningsof(norm, row.vals, 2, row.mapping, row.preimages);
  const long double period = row.tuning.te[0];
  const long double gen = row.tuning.te[1];
  const int64_t j = static_cast<int64_t>(std::floor(gen / period));
  const long double once = gen - static_cast<long double>(j) * period;
  const int sign = once > period / 2 ? -1 : 1;
  row.period = period;
  row.te = reduced(gen, period, j, sign);
  row.pote = reduced(row.tuning.pote[1], row.tuning.pote[0], j, sign);
  row.cte = reduced(row.tuning.cte[1], row.tuning.cte[0], j, sign);
  status = generatorratioof(s, row.mapping, sign, row.generator);
  if (status != temperamentok) return status;
  return temperamentok;
}

const column joincolumns[] = {{"Temperament", "temperament", false, 0},
                              {"Subgroup", "subgroup", false, 0},
                              {"Comma basis", "commas", false, 0},
                              {"Mapping", "mapping", false, 0},
                              {"Periods", "periods", true, 0},
                              {"Generator", "generator", false, 0},
                              {"TE period (¢)", "period", true, 0},
                              {"TE generator (¢)", "te", true, 0},
                              {"POTE generator (¢)", "pote", true, 0},
                              {"CTE generator (¢)", "cte", true, 0},
                              {"TE error (¢)", "error", true, 0},
                              {"Complexity", "complexity", true, 0},
                              {"Badness", "badness", true, 0},
                              {"MOS sizes", "mos", false, 0},
                              {"ET sequence", "ets", false, 0}};
const int joincolumncount = sizeof joincolumns / sizeof joincolumns[0];

const char *const generatornames[] = {"TE", "POTE", "CTE"};

// JSON has the commas as ratios and as exponents, and lists as arrays.
const column jsonjoincolumns[] = {
    {"", "temperament", false, 0}, {"", "subgroup", false, 0},
    {"", "commas", true, 0},       {"", "monzos", true, 0},
    {"", "mapping", true, 0},      {"", "periods", true, 0},
    {"", "generator", true, 0},    {"", "period", true, 0},
    {"", "te", true, 0},           {"", "pote", true, 0},
    {"", "cte", true, 0},          {"", "error", true, 0},
    {"", "complexity", true, 0},   {"", "badness", true, 0},
    {"", "mos", true, 0},          {"", "ets", true, 0}};
const int jsonjoincolumncount =
    sizeof jsonjoincolumns / sizeof jsonjoincolumns[0];

// The columns of a join table: with `named`, the first, the temperament's
// name, as the best of a range has it.
int joincolumnsof(const format &f, bool named, column *columns) {
  const bool json = f.kind == jsonformat;
  const column *from = json ? jsonjoincolumns : joincolumns;
  const int count = json ? jsonjoincolumncount : joincolumncount;
  const int skip = named ? 0 : 1;
  std::memcpy(columns, from + skip, sizeof(column) * (count - skip));
  return count - skip;
}

void fillmos(char *cell, const format &f, const joinrow &row, int maxnotes) {
  const bool json = f.kind == jsonformat;
  char *at = addtext(cell, json ? "[" : "");
  sternbrocot walk = sternbrocotstart();
  mosscale s;
  long double large = 0;
  long double small = 0;
  const long double x = row.te / row.period;
  for (bool first = true; nextscale(walk, x, s, large, small); first = false) {
    if (s.notes * row.periods > maxnotes) break;
    at = addinteger(addtext(at, first  ? ""
                                : json ? ","
                                       : f.cell.listsep),
                    s.notes * row.periods);
  }
  addtext(at, json ? "]" : "");
}

void filljoin(const tablesettings &table, const subgroup &s, const joinrow &row,
              const joinsettings &join, bool named, char (*cells)[cellbytes]) {
  const format &f = *table.form;
  const bool json = f.kind == jsonformat;
  const int k = s.count;
  char(*at)[cellbytes] = cells;
  if (named) {
    addtext(*at, row.name);
    ++at;
  }
  subgrouptext(*at++, s);
  if (row.dependent) {
    addtext(*at++, json ? "null" : "none: the vals are dependent here");
    if (json) addtext(*at++, "null");
    const int rest = (json ? jsonjoincolumncount : joincolumncount) -
                     (named ? 0 : 1) - static_cast<int>(at - cells);
    for (int i = 0; i < rest; ++i) addtext(*at++, json ? "null" : "");
    return;
  }
  char *commas = addtext(*at, json ? "[" : "");
  for (int c = 0; c < row.commacount; ++c)
    commas = addcomma(addtext(commas, c == 0 ? ""
                                      : json ? ","
                                             : f.cell.listsep),
                      row.commas[c], k, json, false);
  addtext(commas, json ? "]" : "");
  ++at;
  if (json) {
    char *monzos = addtext(*at, "[");
    for (int c = 0; c < row.commacount; ++c)
      monzos = addcomma(addtext(monzos, c == 0 ? "" : ","), row.commas[c], k,
                        true, true);
    addtext(monzos, "]");
    ++at;
  }
  char *mapping = addtext(*at, "[");
  for (int r = 0; r < 2; ++r)
    mapping = addcounts(addtext(mapping, r == 0 ? ""
                                         : json ? ","
                                                : f.cell.listsep),
                        row.mapping.vectors[r], k, json);
  addtext(mapping, "]");
  ++at;
  integercell(*at++, row.periods);
  if (json && !row.generator.asratio) {
    addcomma(*at, row.generator, k, true, true);
  } else {
    addcomma(addtext(*at, json || !row.generator.asratio ? "" : "~"),
             row.generator, k, json, false);
  }
  ++at;
  centscell(*at++, table, row.period, false);
  centscell(*at++, table, row.te, false);
  centscell(*at++, table, row.pote, false);
  centscell(*at++, table, row.cte, false);
  centscell(*at++, table, row.tuning.error, false);
  centscell(*at++, table, row.tuning.complexity, false);
  centscell(*at++, table, row.tuning.badness, false);
  fillmos(*at++, f, row, join.maxnotes);
  char *ets = addtext(*at, json ? "[" : "");
  for (int e = 0; e < row.supportingcount; ++e)
    ets = addinteger(addtext(ets, e == 0 ? ""
                                  : json ? ","
                                         : f.cell.listsep),
                     row.supporting[e]);
  addtext(ets, json ? "]" : "");
}

// The second val of a subgroup: M's counts where they are given, else each
// element's nearest.
subgroupval secondval(const subgroup &s, const joinsettings &join) {
  return valof(s, join.m, join.mapped ? &join.second : nullptr);
}

const int etwanted = 8;

int64_t etbound(int64_t a, int64_t b) {
  return std::clamp<int64_t>(2 * std::max(a, b), 1000, 10000);
}

void problemof(char *problem, int size, const subgroup &s, const char *name,
               temperamentstatus status) {
  char text[cellbytes];
  subgrouptext(text, s);
  std::snprintf(problem, size, "the subgroup %s of %s: %s", text, name,
                temperamentproblem(status));
}

// The two rows of names of a join table, with the generators' three
// tunings under one.
const columngroup generatorgroup = {6, 3, "Generator (¢)", generatornames};

columngroup groupof(bool named) {
  columngroup g = generatorgroup;
  g.first = named ? 7 : 6;
  return g;
}

// The text of the join's caption: N & M and their vals where given.
char *addjoinname(char *at, const tablesettings &table,
                  const joinsettings &join) {
  at = addinteger(at, edoof(table));
  if (table.valtext != nullptr) at = addtext(addtext(at, " ("), table.valtext);
  if (table.valtext != nullptr) at = addtext(at, ")");
  at = addinteger(addtext(at, " & "), join.m);
  if (join.mapped)
    at = addtext(addtext(addtext(at, " ("), join.secondtext), ")");
  return at;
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
                             " equal steps: each generator's moment-of-"
                             "symmetry scales of up to "),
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

bool writejoin(const tablesettings &table, const temperamentsettings &rows,
               const joinsettings &join, sink to, char *problem,
               int problemsize) {
  *problem = '\0';
  const format &f = *table.form;
  joinrow *worked =
      static_cast<joinrow *>(std::malloc(sizeof(joinrow) * maxsubgroups));
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  bool ok = worked != nullptr && writer != nullptr;
  char name[cellbytes];
  addjoinname(name, table, join);
  column columns[maxcolumns];
  const int count = joincolumnsof(f, false, columns);
  char cells[maxcolumns][cellbytes];
  // Every row is worked out before any is written, so that a row that
  // cannot be made exactly leaves no table behind; text measures them.
  for (int r = 0; ok && r < rows.count; ++r) {
    const subgroup &s = rows.subgroups[r];
    const subgroupnorm norm = normof(s);
    joinrow &row = worked[r];
    const temperamentstatus status = joinrowof(
        s, norm, valof(s, edoof(table), rows.byval ? &table.val : nullptr),
        secondval(s, join), row);
    if (status != temperamentok) {
      problemof(problem, problemsize, s, name, status);
      ok = false;
      break;
    }
    row.supportingcount = 0;
    patentvals patents = {0, nullptr};
    if (!row.dependent) {
      if (!startpatents(patents, s, etbound(edoof(table), join.m))) {
        std::snprintf(problem, problemsize, "out of memory");
        ok = false;
        break;
      }
      row.supportingcount =
          etsequence(s, norm, row, patents, row.supporting, etwanted);
      std::free(patents.counts);
    }
    if (f.kind == textformat) {
      filljoin(table, s, row, join, false, cells);
      widencolumns(columns, count, cells);
    }
  }
  if (ok) {
    char caption[cellbytes];
    addtext(addjoinname(addtext(caption, "The temperament "), table, join),
            ", by subgroup");
    char fields[128];
    addtext(
        addinteger(addtext(addinteger(addtext(fields, "\"n\":"), edoof(table)),
                           ",\"m\":"),
                   join.m),
        ",");
    const columngroup group = groupof(false);
    startcolumns(*writer, f, to, caption, columns, count, fields,
                 "temperaments", &group);
    for (int r = 0; ok && r < rows.count; ++r) {
      filljoin(table, rows.subgroups[r], worked[r], join, false, cells);
      ok = putcolumns(*writer, cells);
    }
    ok = ok && finishcolumns(*writer);
  }
  std::free(worked);
  std::free(writer);
  return ok;
}

namespace {

// The N of a search, gathered for --joins.
struct gathered {
  int64_t n[maxjoined];
  int count;
  bool full;
};

bool gather(void *context, const edorow &row) {
  gathered &g = *static_cast<gathered *>(context);
  if (g.count == maxjoined) {
    g.full = true;
    return false;
  }
  g.n[g.count++] = row.n;
  return true;
}

// A temperament kept among the best: its wedgie, which names it whatever
// pair joins it, the pair of the smallest sum, and its badness.
struct kept {
  signedwide wedgie[36];
  int a;
  int b;
  long double badness;
};

// The wedgie of two vals, saturated: their minors over their greatest
// common divisor, the first that is not 0 made positive; false where they
// are dependent.
bool wedgieof(const subgroupval &a, const subgroupval &b, int k,
              signedwide *wedgie, int &count) {
  latticebasis rows = {2, {}};
  for (int i = 0; i < k; ++i) {
    rows.vectors[0][i] = a.counts[i];
    rows.vectors[1][i] = b.counts[i];
  }
  count = minorsof(rows, k, wedgie);
  signedwide divisor = 0;
  for (int i = 0; i < count; ++i) divisor = widegcd(divisor, wedgie[i]);
  if (divisor == 0) return false;
  int sign = 0;
  for (int i = 0; i < count; ++i) {
    if (sign == 0 && wedgie[i] != 0) sign = wedgie[i] < 0 ? -1 : 1;
    wedgie[i] = sign * wedgie[i] / divisor;
  }
  return true;
}

}  // namespace

bool writejoins(const tablesettings &table, const temperamentsettings &rows,
                const edosettings &search, const joinsettings &join, sink to,
                char *problem, int problemsize) {
  *problem = '\0';
  const format &f = *table.form;
  const subgroup &s = rows.subgroups[0];
  const int k = s.count;
  gathered *found = static_cast<gathered *>(std::malloc(sizeof(gathered)));
  subgroupval *vals =
      static_cast<subgroupval *>(std::malloc(sizeof(subgroupval) * maxjoined));
  kept *best = static_cast<kept *>(std::malloc(sizeof(kept) * (join.best + 1)));
  joinrow *row = static_cast<joinrow *>(std::malloc(sizeof(joinrow)));
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  bool ok = found != nullptr && vals != nullptr && best != nullptr &&
            row != nullptr && writer != nullptr;
  if (!ok) std::snprintf(problem, problemsize, "out of memory");
  if (ok) {
    found->count = 0;
    found->full = false;
    searchedos(search, gather, found,
               to.progress == nullptr ? nullptr : to.progress);
    if (found->full) {
      std::snprintf(problem, problemsize,
                    "--joins joins at most %d N, and more than that of %lld.."
                    "%lld pass; narrow the range or its filters",
                    maxjoined, static_cast<long long>(search.first),
                    static_cast<long long>(search.last));
      ok = false;
    }
  }
  int keptcount = 0;
  const subgroupnorm norm = normof(s);
  const compoundnorm compound = compoundof(norm, 2);
  dualval *duals =
      ok ? static_cast<dualval *>(std::malloc(sizeof(dualval) * maxjoined))
         : nullptr;
  if (ok && duals == nullptr) {
    std::snprintf(problem, problemsize, "out of memory");
    ok = false;
  }
  if (ok) {
    for (int i = 0; i < found->count; ++i) {
      vals[i] = valof(s, found->n[i], nullptr);
      duals[i] = dualof(norm, vals[i]);
    }
    // Every pair, each kept while it is among the best: the same
    // temperament from another pair has the same badness, so once it has
    // left the best it never comes back, and its name is the smallest sum
    // of the pairs that came while it was kept.
    for (int a = 0; a < found->count; ++a)
      for (int b = a + 1; b < found->count; ++b) {
        kept candidate;
        int count = 0;
        if (!wedgieof(vals[a], vals[b], k, candidate.wedgie, count)) continue;
        const dualval pair[2] = {duals[a], duals[b]};
        candidate.badness = errorof(norm, pair, 2) *
                            complexityof(norm, compound, candidate.wedgie);
        candidate.a = a;
        candidate.b = b;
        int same = -1;
        for (int i = 0; i < keptcount && same < 0; ++i)
          if (std::equal(candidate.wedgie, candidate.wedgie + count,
                         best[i].wedgie))
            same = i;
        if (same >= 0) {
          const int64_t sum = found->n[a] + found->n[b];
          const int64_t was = found->n[best[same].a] + found->n[best[same].b];
          if (sum < was) {
            best[same].a = a;
            best[same].b = b;
          }
          continue;
        }
        if (keptcount == join.best &&
            !(candidate.badness < best[keptcount - 1].badness))
          continue;
        int at = keptcount < join.best ? keptcount++ : keptcount - 1;
        while (at > 0 && candidate.badness < best[at - 1].badness) {
          best[at] = best[at - 1];
          --at;
        }
        best[at] = candidate;
      }
  }
  if (ok) {
    column columns[maxcolumns];
    const int count = joincolumnsof(f, true, columns);
    char cells[maxcolumns][cellbytes];
    // A subgroup's text is at most nine elements of 21 characters.
    char subgroupname[256];
    subgrouptext(subgroupname, s);
    char caption[cellbytes];
    std::snprintf(caption, sizeof caption,
                  "The %d best rank-2 temperaments of %s by badness, joined "
                  "from the equal divisions of %lld..%lld",
                  keptcount, subgroupname, static_cast<long long>(search.first),
                  static_cast<long long>(search.last));
    char fields[128];
    std::snprintf(fields, sizeof fields, "\"first\":%lld,\"last\":%lld,",
                  static_cast<long long>(search.first),
                  static_cast<long long>(search.last));
    const columngroup group = groupof(true);
    // The ET sequences are looked for among the nearest counts of the N up
    // to the bound of the largest pair.
    int64_t largest = 1;
    for (int i = 0; i < keptcount; ++i)
      largest = std::max(largest, found->n[best[i].b]);
    patentvals patents = {0, nullptr};
    if (!startpatents(patents, s, etbound(largest, largest))) {
      std::snprintf(problem, problemsize, "out of memory");
      ok = false;
    }
    // The rows are few: text measures them first.
    for (int pass = f.kind == textformat ? 0 : 1; ok && pass < 2; ++pass) {
      if (pass == 1)
        startcolumns(*writer, f, to, caption, columns, count, fields,
                     "temperaments", &group);
      for (int i = 0; ok && i < keptcount; ++i) {
        const int64_t a = found->n[best[i].a];
        const int64_t b = found->n[best[i].b];
        const temperamentstatus status =
            joinrowof(s, norm, vals[best[i].a], vals[best[i].b], *row);
        std::snprintf(row->name, sizeof row->name, "%lld&%lld",
                      static_cast<long long>(a), static_cast<long long>(b));
        if (status != temperamentok) {
          problemof(problem, problemsize, s, row->name, status);
          ok = false;
          break;
        }
        row->supportingcount =
            row->dependent
                ? 0
                : etsequence(s, norm, *row, patents, row->supporting, etwanted);
        filljoin(table, s, *row, join, true, cells);
        if (pass == 0)
          widencolumns(columns, count, cells);
        else
          ok = putcolumns(*writer, cells);
      }
    }
    ok = ok && finishcolumns(*writer);
    std::free(patents.counts);
  }
  std::free(found);
  std::free(duals);
  std::free(vals);
  std::free(best);
  std::free(row);
  std::free(writer);
  return ok;
}

namespace {

// The join of the one subgroup, its row worked out.
bool onejoin(const tablesettings &table, const temperamentsettings &rows,
             const joinsettings &join, joinrow &row) {
  const subgroup &s = rows.subgroups[0];
  const subgroupnorm norm = normof(s);
  return joinrowof(s, norm,
                   valof(s, edoof(table), rows.byval ? &table.val : nullptr),
                   secondval(s, join), row) == temperamentok &&
         !row.dependent;
}

// The POTE scale of a join: the chain of its generator laid out in the
// period, cents of real sizes; the octave 2/1.
struct joinnotes {
  int64_t count;
  int64_t periods;
  long double *cents;  // count + 1, the last the period
};

void joinpitch(void *context, int64_t degree, pitch &p) {
  const joinnotes &j = *static_cast<joinnotes *>(context);
  if (degree == j.count && j.periods == 1) {
    p = ratiopitch(2, 1);
    return;
  }
  p = {false, 0, 0, false, 0, 0, j.cents[degree]};
}

}  // namespace

int joinscales(const tablesettings &table, const temperamentsettings &rows,
               const joinsettings &join, int64_t bound, int64_t *sizes,
               int room) {
  joinrow *row = static_cast<joinrow *>(std::malloc(sizeof(joinrow)));
  int count = -1;
  if (row != nullptr && onejoin(table, rows, join, *row)) {
    count = 0;
    sternbrocot walk = sternbrocotstart();
    mosscale s;
    long double large = 0;
    long double small = 0;
    while (count < room &&
           nextscale(walk, row->te / row->period, s, large, small) &&
           s.notes * row->periods <= bound)
      sizes[count++] = s.notes * row->periods;
  }
  std::free(row);
  return count;
}

bool writejointuning(const tablesettings &table,
                     const temperamentsettings &rows, const joinsettings &join,
                     int64_t notes, sink to, char *problem, int problemsize) {
  joinrow *row = static_cast<joinrow *>(std::malloc(sizeof(joinrow)));
  if (row == nullptr || !onejoin(table, rows, join, *row)) {
    std::free(row);
    std::snprintf(problem, problemsize, "out of memory");
    return false;
  }
  joinnotes j = {notes / row->periods, row->periods, nullptr};
  j.cents = static_cast<long double *>(
      std::malloc(sizeof(long double) * static_cast<size_t>(j.count + 1)));
  bool ok = j.cents != nullptr;
  if (ok) {
    const long double period = 1200.0L / static_cast<long double>(row->periods);
    for (int64_t i = 0; i < j.count; ++i) {
      const long double c = static_cast<long double>(i) * row->pote;
      j.cents[i] = c - std::floor(c / period) * period;
    }
    std::sort(j.cents, j.cents + j.count);
    j.cents[j.count] = period;
    char name[cellbytes];
    addjoinname(name, table, join);
    char subgroupname[256];
    subgrouptext(subgroupname, rows.subgroups[0]);
    char description[cellbytes + 320];
    std::snprintf(description, sizeof description,
                  "%s in %s: its %lld-note moment-of-symmetry scale in POTE",
                  name, subgroupname, static_cast<long long>(notes));
    const scale s = {j.count, description, joinpitch, &j};
    ok = writescale(table, s, to, problem, problemsize);
  }
  std::free(j.cents);
  std::free(row);
  return ok;
}
