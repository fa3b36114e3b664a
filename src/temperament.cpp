#include "temperament.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "columns.h"
#include "commas.h"
#include "equave.h"
#include "tenorm.h"

namespace {

// A row as it is worked out: the val, its commas, and its tuning.
struct temperamentrow {
  subgroupval val;
  int64_t contorsion;
  comma commas[maxelements];
  int commacount;
  tunings tuning;
};

// The val of N steps of an equave other than the octave: each element on
// its own nearest step in it, round(N log_E g), and count - N log_E g in
// steps of it, scaled by log2 E so that, over N, it is in octaves as an
// octave's are; false where a nearest step cannot be told.
bool valinequave(const subgroup &s, const equavelogs &logs, int64_t n,
                 subgroupval &v) {
  v = subgroupval{};
  v.n = n;
  const long double octaves = log2ofequave(logs.of);
  for (int i = 0; i < s.count; ++i) {
    equavestep step;
    long double size = 0;
    if (!ratioinequave(logs, n, s.elements[i].exponents, step, size))
      return false;
    v.counts[i] = step.steps;
    v.errors[i] = -step.offset * octaves;
  }
  return true;
}

bool temperamentrowof(const tablesettings &table, const equavelogs *logs,
                      const subgroup &s, bool byval, temperamentrow &row,
                      char *problem, int problemsize) {
  const int64_t n = edoof(table);
  if (logs == nullptr) {
    row.val = valof(s, n, byval ? &table.val : nullptr);
  } else if (!valinequave(s, *logs, n, row.val)) {
    char text[512];
    subgrouptext(text, s);
    std::snprintf(problem, static_cast<size_t>(problemsize),
                  "the subgroup %s of %lld divisions of %s: an element's "
                  "step passes 2^62 or lies too near a half step for the "
                  "logarithms to tell",
                  text, static_cast<long long>(n), table.equave.text);
    return false;
  }
  row.contorsion = contorsionof(row.val, s.count);
  // Few steps of a wide equave can send every element to step 0.
  if (row.contorsion == 0) {
    char text[512];
    subgrouptext(text, s);
    std::snprintf(problem, static_cast<size_t>(problemsize),
                  "the subgroup %s of %lld divisions of %s: every element "
                  "is nearest to step 0, and no tuning is left to fit",
                  text, static_cast<long long>(n), table.equave.text);
    return false;
  }
  latticebasis mapping = {1, {}};
  for (int i = 0; i < s.count; ++i) mapping.vectors[0][i] = row.val.counts[i];
  row.tuning = tuningsof(normof(s), &row.val, 1, mapping, nullptr);
  const temperamentstatus status =
      commabasisof(s, &row.val, 1, row.commas, row.commacount);
  if (status != temperamentok) {
    char name[24];
    std::snprintf(name, sizeof name, "%lld", static_cast<long long>(n));
    temperamentproblemof(problem, problemsize, s, name, status);
    return false;
  }
  return true;
}

const column temperamentcolumns[] = {
    {"Subgroup", "subgroup", false, 0},
    {"Comma basis", "commas", false, 0},
    {"Mapping", "mapping", false, 0},
    {"Optimal octave stretch (¢)", "stretch", true, 0},
    {"Tuning error (¢)", "error", true, 0},
    {"Tuning error (%)", "relerror", true, 0}};
// Where the equave is not the octave, the stretch is still an octave's, as
// the pages give it.
const char *const equavestretch = "Optimal stretch per octave (¢)";
const int temperamentcolumncount =
    sizeof temperamentcolumns / sizeof temperamentcolumns[0];

// JSON has the commas as ratios, or null, and as exponents, in columns of
// their own, the mapping as an array, and its contorsion.
const column jsoncolumns[] = {{"Subgroup", "subgroup", false, 0},
                              {"", "commas", true, 0},
                              {"", "monzos", true, 0},
                              {"", "mapping", true, 0},
                              {"", "contorsion", true, 0},
                              {"", "stretch", true, 0},
                              {"", "error", true, 0},
                              {"", "relerror", true, 0}};
const int jsoncolumncount = sizeof jsoncolumns / sizeof jsoncolumns[0];

const char *const errornames[] = {"Absolute (¢)", "Relative (%)"};
const columngroup errorgroup = {4, 2, "Tuning error", errornames};

// A contorted val as the multiple of the val it is of, (contorted: 2 × 12)
// for 24d in 2.3.5, by its name where the elements are primes and it has one.
char *addcontorsion(char *at, const subgroup &s, const temperamentrow &row) {
  at = addinteger(addtext(at, " (contorted: "), row.contorsion);
  at = addtext(at, " × ");
  const int k = s.count;
  int64_t reduced[maxelements];
  for (int i = 0; i < k; ++i) reduced[i] = row.val.counts[i] / row.contorsion;
  if (samesubgroup(s, primesubgroup(k))) {
    mapping m = {};
    for (int i = 0; i < k; ++i) m.steps[i] = reduced[i];
    char name[64];
    if (valname(reduced[0], m, k, name, sizeof name))
      return addtext(addtext(at, name), ")");
  }
  return addtext(addcounts(at, reduced, k, false), ")");
}

void fillcells(const tablesettings &table, const subgroup &s,
               const temperamentrow &row, char (*cells)[cellbytes]) {
  const format &f = *table.form;
  const bool json = f.kind == jsonformat;
  const int k = s.count;
  const int64_t n = edoof(table);
  subgrouptext(cells[0], s);
  char *commas = addtext(cells[1], json ? "[" : "");
  for (int c = 0; c < row.commacount; ++c)
    commas = addcomma(addtext(commas, c == 0 ? "" : f.cell.listsep),
                      row.commas[c], k, json, false);
  if (json) {
    addtext(commas, "]");
    char *monzos = addtext(cells[2], "[");
    for (int c = 0; c < row.commacount; ++c)
      monzos = addcomma(addtext(monzos, c == 0 ? "" : ","), row.commas[c], k,
                        true, true);
    addtext(monzos, "]");
  }
  char(*rest)[cellbytes] = json ? cells + 3 : cells + 2;
  const bool wiki = f.kind == mediawikiformat;
  char *mapping = addtext(rest[0], wiki ? "[" : "");
  mapping = addcounts(mapping, row.val.counts, k, json);
  mapping = addtext(mapping, wiki ? "]" : "");
  if (json) {
    integercell(rest[1], row.contorsion);
    ++rest;
  } else if (row.contorsion > 1) {
    addcontorsion(mapping, s, row);
  }
  // The error in hundredths of a step, of 1200 log2 E / N cents.
  const long double relative = row.tuning.error * static_cast<long double>(n) /
                               12 / log2ofequave(table.equave);
  if (json) {
    realcell(rest[1], row.tuning.stretch);
    realcell(rest[2], row.tuning.error);
    realcell(rest[3], relative);
    return;
  }
  // Enough decimals for four significant digits of cents and three of the
  // relative error, unless --precision says how many.
  const auto cents = [&table](long double value) {
    return table.decimalsgiven ? table.decimals
                               : decimalsfor(value, 4, defaultdecimals);
  };
  const int percent =
      table.decimalsgiven ? table.decimals : decimalsfor(relative, 3, 0);
  decimalcell(rest[1], row.tuning.stretch, cents(row.tuning.stretch),
              f.errors.plus);
  decimalcell(rest[2], row.tuning.error, cents(row.tuning.error), false);
  decimalcell(rest[3], relative, percent, false);
}

// The caption's val: its name in warts, where it has warts, and its counts.
char *addvaltext(char *at, const tablesettings &table) {
  const int count = primecountof(table.scope);
  char name[64];
  const bool named = valname(edoof(table), table.val, count, name, sizeof name);
  const bool closest = named && name[std::strspn(name, "0123456789")] == 0;
  at = addtext(at, " under the val ");
  if (named && !closest) at = addtext(addtext(at, name), " ");
  at = addcounts(at, table.val.steps, count, false);
  return addtext(at, closest ? ", the closest counts" : "");
}

}  // namespace

bool writetemperament(const tablesettings &table,
                      const temperamentsettings &rows, sink to, char *problem,
                      int problemsize) {
  *problem = '\0';
  const format &f = *table.form;
  const bool json = f.kind == jsonformat;
  temperamentrow *worked = static_cast<temperamentrow *>(
      std::malloc(sizeof(temperamentrow) * maxsubgroups));
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  bool ok = worked != nullptr && writer != nullptr;
  // Every row is worked out before any is written, so that a row that
  // cannot be made exactly leaves no table behind; text measures them.
  column columns[jsoncolumncount];
  const int count = json ? jsoncolumncount : temperamentcolumncount;
  std::memcpy(columns, json ? jsoncolumns : temperamentcolumns,
              sizeof(column) * count);
  const bool octave = table.equave.octave;
  if (!octave && !json) columns[3].longname = equavestretch;
  equavelogs *logs = octave ? nullptr : newlogs(table.equave);
  if (!octave && logs == nullptr) ok = false;
  char cells[maxcolumns][cellbytes];
  for (int r = 0; ok && r < rows.count; ++r) {
    ok = temperamentrowof(table, logs, rows.subgroups[r], rows.byval, worked[r],
                          problem, problemsize);
    if (ok && f.kind == textformat) {
      fillcells(table, rows.subgroups[r], worked[r], cells);
      widencolumns(columns, count, cells);
    }
  }
  if (ok) {
    const int64_t n = edoof(table);
    char caption[cellbytes];
    char *at = addequalsteps(addtext(caption, "What "), n, table.equave);
    at = addtext(at, n == 1 ? " tempers" : " temper");
    if (rows.byval) at = addvaltext(at, table);
    addtext(at, ", by subgroup");
    char fields[128];
    addtext(addnfields(fields, n, table.equave), ",");
    startcolumns(*writer, f, to, caption, columns, count, fields,
                 "temperaments", &errorgroup);
    for (int r = 0; ok && r < rows.count; ++r) {
      fillcells(table, rows.subgroups[r], worked[r], cells);
      ok = putcolumns(*writer, cells);
    }
    ok = ok && finishcolumns(*writer);
  }
  std::free(logs);
  std::free(worked);
  std::free(writer);
  return ok;
}
