#include "temperament.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "columns.h"

namespace {

// A row as it is worked out: the mapping, the commas (as exponents of the
// elements and of the primes, and as a ratio where both terms are below
// 2^32), the stretch and the error in cents.
struct temperamentrow {
  int64_t map[maxelements];
  latticebasis commas;
  int64_t primeexponents[maxelements - 1][maxprimes];
  bool asratio[maxelements - 1];
  uint64_t numerator[maxelements - 1];
  uint64_t denominator[maxelements - 1];
  long double stretch;
  long double error;
};

long double log2ofprime(int p) {
  return std::log2(static_cast<long double>(primes[p]));
}

// A term of a comma, or 0 where it reaches 2^32.
uint64_t termof(const int64_t *y, int sign) {
  uint64_t term = 1;
  for (int p = 0; p < maxprimes; ++p)
    for (int64_t e = 0; e < y[p] * sign; ++e) {
      term *= static_cast<uint64_t>(primes[p]);
      if (term >= uint64_t{1} << 32) return 0;
    }
  return term;
}

// The inner product of two tuning maps of the subgroup in the norm that the
// weighted primes induce on it, u G^-1 v for the Gram matrix G of the
// elements, through its Cholesky factor.
struct dualnorm {
  int k;
  long double factor[maxelements][maxelements];
};

dualnorm dualnormof(const gram &g, int k) {
  dualnorm d = {k, {}};
  for (int i = 0; i < k; ++i)
    for (int j = 0; j <= i; ++j) {
      long double sum = g.entries[i][j];
      for (int l = 0; l < j; ++l) sum -= d.factor[i][l] * d.factor[j][l];
      d.factor[i][j] = i == j ? std::sqrt(sum) : sum / d.factor[j][j];
    }
  return d;
}

long double dualproduct(const dualnorm &d, const long double *u,
                        const long double *v) {
  long double a[maxelements];
  long double b[maxelements];
  long double sum = 0;
  for (int i = 0; i < d.k; ++i) {
    long double x = u[i];
    long double y = v[i];
    for (int l = 0; l < i; ++l) {
      x -= d.factor[i][l] * a[l];
      y -= d.factor[i][l] * b[l];
    }
    a[i] = x / d.factor[i][i];
    b[i] = y / d.factor[i][i];
    sum += a[i] * b[i];
  }
  return sum;
}

void problemof(char *problem, int size, const subgroup &s, int64_t n,
               const char *what) {
  char text[cellbytes];
  subgrouptext(text, s);
  std::snprintf(problem, size, "the subgroup %s of %lld: %s", text,
                static_cast<long long>(n), what);
}

// The row of a subgroup. The tuning is worked out from each element's
// error, r = its count less N log2 of it, which the exact nearest step
// gives without the loss of N log2 b taken from its count: with the step c
// = (1 + x) / N, the error of the tuning is x (J + r/N) + r/N, J the
// elements' sizes in octaves, and x is its projection.
bool temperamentrowof(const tablesettings &table, const subgroup &s, bool byval,
                      temperamentrow &row, char *problem, int problemsize) {
  const int64_t n = edoof(table);
  const int k = s.count;
  gram g = {};
  long double sizes[maxelements];
  long double errors[maxelements];
  for (int i = 0; i < k; ++i) {
    const givenratio &e = s.elements[i];
    const ratiostep nearest = neareststepof(n, e);
    row.map[i] = nearest.nearest;
    if (byval) {
      row.map[i] = 0;
      for (int p = 0; p < maxprimes; ++p)
        row.map[i] += e.exponents[p] * table.val.steps[p];
    }
    errors[i] = (static_cast<long double>(row.map[i] - nearest.nearest) -
                 nearest.offset) /
                static_cast<long double>(n);
    sizes[i] = 0;
    for (int p = 0; p < maxprimes; ++p) {
      sizes[i] += e.exponents[p] * log2ofprime(p);
      for (int j = 0; j < k; ++j)
        g.entries[i][j] += static_cast<long double>(e.exponents[p]) *
                           s.elements[j].exponents[p] * log2ofprime(p) *
                           log2ofprime(p);
    }
  }
  const dualnorm d = dualnormof(g, k);
  long double tuned[maxelements];
  for (int i = 0; i < k; ++i) tuned[i] = sizes[i] + errors[i];
  const long double x =
      -dualproduct(d, errors, tuned) / dualproduct(d, tuned, tuned);
  long double left[maxelements];
  for (int i = 0; i < k; ++i) left[i] = x * tuned[i] + errors[i];
  row.stretch = 1200 * x;
  row.error = 1200 * std::sqrt(dualproduct(d, left, left) / k);

  const latticestatus status = kernelbasis(row.map, k, g, row.commas);
  if (status != latticeok) {
    problemof(problem, problemsize, s, n,
              status == latticeoverflow
                  ? "its commas have exponents past 64 bits"
              : status == latticeunreduced
                  ? "the reduction of its commas did not end"
                  : "its commas do not generate every interval it tempers");
    return false;
  }
  long double heights[maxelements - 1];
  for (int c = 0; c < row.commas.count; ++c) {
    int64_t *x2 = row.commas.vectors[c];
    int64_t *y = row.primeexponents[c];
    for (int p = 0; p < maxprimes; ++p) {
      y[p] = 0;
      for (int i = 0; i < k; ++i) {
        int64_t product = 0;
        if (__builtin_mul_overflow(x2[i], int64_t{s.elements[i].exponents[p]},
                                   &product) ||
            __builtin_add_overflow(y[p], product, &y[p]) ||
            std::llabs(y[p]) >= int64_t{1} << 50) {
          problemof(problem, problemsize, s, n,
                    "its commas have exponents past 2^50");
          return false;
        }
      }
    }
    const int sign = signofsize(y);
    if (sign == 0) {
      problemof(problem, problemsize, s, n,
                "a comma is too near 1/1 to tell which side it is on");
      return false;
    }
    if (sign < 0) {
      for (int i = 0; i < k; ++i) x2[i] = -x2[i];
      for (int p = 0; p < maxprimes; ++p) y[p] = -y[p];
    }
    heights[c] = 0;
    for (int p = 0; p < maxprimes; ++p)
      heights[c] += static_cast<long double>(std::llabs(y[p])) * log2ofprime(p);
    row.numerator[c] = termof(y, 1);
    row.denominator[c] = termof(y, -1);
    row.asratio[c] = row.numerator[c] != 0 && row.denominator[c] != 0;
  }
  // By Tenney height, rising; a sort of at most eight.
  for (int c = 1; c < row.commas.count; ++c)
    for (int b = c; b > 0 && heights[b] < heights[b - 1]; --b) {
      std::swap(heights[b], heights[b - 1]);
      std::swap(row.commas.vectors[b], row.commas.vectors[b - 1]);
      std::swap(row.primeexponents[b], row.primeexponents[b - 1]);
      std::swap(row.asratio[b], row.asratio[b - 1]);
      std::swap(row.numerator[b], row.numerator[b - 1]);
      std::swap(row.denominator[b], row.denominator[b - 1]);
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
const int temperamentcolumncount =
    sizeof temperamentcolumns / sizeof temperamentcolumns[0];

// JSON has the commas as ratios, or null, and as exponents, in columns of
// their own, and the mapping as an array.
const column jsoncolumns[] = {{"Subgroup", "subgroup", false, 0},
                              {"", "commas", true, 0},
                              {"", "monzos", true, 0},
                              {"", "mapping", true, 0},
                              {"", "stretch", true, 0},
                              {"", "error", true, 0},
                              {"", "relerror", true, 0}};
const int jsoncolumncount = sizeof jsoncolumns / sizeof jsoncolumns[0];

const char *const errornames[] = {"Absolute (¢)", "Relative (%)"};
const columngroup errorgroup = {4, 2, "Tuning error", errornames};

// Adds the exponents of a comma as the pages write them, [-4 4 -1⟩, or
// in JSON as an array.
char *addexponents(char *at, const int64_t *x, int k, bool json) {
  at = addtext(at, "[");
  for (int i = 0; i < k; ++i)
    at = addinteger(addtext(at, i == 0 ? "" : json ? "," : " "), x[i]);
  return addtext(at, json ? "]" : "⟩");
}

void fillcells(const tablesettings &table, const subgroup &s,
               const temperamentrow &row, char (*cells)[cellbytes]) {
  const bool json = table.form->kind == jsonformat;
  const int k = s.count;
  const int64_t n = edoof(table);
  subgrouptext(cells[0], s);
  char *commas = addtext(cells[1], json ? "[" : "");
  for (int c = 0; c < row.commas.count; ++c) {
    commas = addtext(commas, c == 0 ? "" : table.form->cell.listsep);
    if (json) {
      if (!row.asratio[c]) {
        commas = addtext(commas, "null");
        continue;
      }
      commas = addtext(commas, "\"");
    }
    if (row.asratio[c])
      commas = addinteger(
          addtext(addinteger(commas, static_cast<int64_t>(row.numerator[c])),
                  "/"),
          static_cast<int64_t>(row.denominator[c]));
    else
      commas = addexponents(commas, row.commas.vectors[c], k, false);
    if (json) commas = addtext(commas, "\"");
  }
  if (json) {
    addtext(commas, "]");
    char *monzos = addtext(cells[2], "[");
    for (int c = 0; c < row.commas.count; ++c)
      monzos = addexponents(addtext(monzos, c == 0 ? "" : ","),
                            row.commas.vectors[c], k, true);
    addtext(monzos, "]");
  }
  char(*rest)[cellbytes] = json ? cells + 3 : cells + 2;
  char *mapping = addtext(rest[0], json ? "[" : "⟨");
  for (int i = 0; i < k; ++i)
    mapping = addinteger(addtext(mapping, i == 0 ? ""
                                          : json ? ","
                                                 : " "),
                         row.map[i]);
  addtext(mapping, "]");
  const bool plus = table.form->errors.plus;
  decimalcell(rest[1], row.stretch, table.decimals, plus);
  decimalcell(rest[2], row.error, table.decimals, false);
  decimalcell(rest[3], row.error * static_cast<long double>(n) / 12, 2, false);
}

}  // namespace

subgroupstatus readsubgroup(const char *text, const char *end, subgroup &s,
                            const char *&bad, const char *&badend,
                            int64_t &prime) {
  s = subgroup{};
  // The elements' exponents are at most 31 over nine primes, so every minor
  // of them is below 93^9 < 2^59 (Hadamard), and the rank is exact.
  int64_t rows[maxelements][maxelements] = {};
  for (const char *at = text;;) {
    const char *dot = at;
    while (dot != end && *dot != '.') ++dot;
    bad = at;
    badend = dot;
    if (s.count == maxelements) return toomanyelements;
    givenratio &e = s.elements[s.count];
    switch (readratio(at, dot, e, prime)) {
      case ratiook:
        break;
      case primepast:
        return elementprimepast;
      case termpast:
        return elementtermpast;
      default:
        return notanelement;
    }
    if (s.count == 0 && (e.numerator != 2 || e.denominator != 1))
      return twonotfirst;
    for (int p = 0; p < maxprimes; ++p) rows[s.count][p] = e.exponents[p];
    if (rankof(rows, s.count + 1, maxprimes) != s.count + 1)
      return dependentelement;
    ++s.count;
    if (dot == end) break;
    at = dot + 1;
  }
  return s.count < 2 ? toofewelements : subgroupok;
}

bool samesubgroup(const subgroup &a, const subgroup &b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i)
    if (a.elements[i].numerator != b.elements[i].numerator ||
        a.elements[i].denominator != b.elements[i].denominator)
      return false;
  return true;
}

subgroup primesubgroup(int count) {
  subgroup s = {};
  s.count = count;
  for (int p = 0; p < count; ++p) {
    s.elements[p].numerator = primes[p];
    s.elements[p].denominator = 1;
    s.elements[p].exponents[p] = 1;
  }
  return s;
}

void subgrouptext(char *cell, const subgroup &s) {
  char *at = cell;
  *at = '\0';
  for (int i = 0; i < s.count; ++i) {
    at = addinteger(addtext(at, i == 0 ? "" : "."), s.elements[i].numerator);
    if (s.elements[i].denominator != 1)
      at = addinteger(addtext(at, "/"), s.elements[i].denominator);
  }
}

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
  char cells[maxcolumns][cellbytes];
  for (int r = 0; ok && r < rows.count; ++r) {
    ok = temperamentrowof(table, rows.subgroups[r], rows.byval, worked[r],
                          problem, problemsize);
    if (ok && f.kind == textformat) {
      fillcells(table, rows.subgroups[r], worked[r], cells);
      widencolumns(columns, count, cells);
    }
  }
  if (ok) {
    const int64_t n = edoof(table);
    char caption[cellbytes];
    char *at = addtext(addinteger(addtext(caption, "What "), n),
                       n == 1 ? " equal step tempers" : " equal steps temper");
    if (rows.byval) at = addtext(addtext(at, " under the val "), table.valtext);
    addtext(at, ", by subgroup");
    char fields[64];
    addtext(addinteger(addtext(fields, "\"n\":"), n), ",");
    startcolumns(*writer, f, to, caption, columns, count, fields,
                 "temperaments", &errorgroup);
    for (int r = 0; ok && r < rows.count; ++r) {
      fillcells(table, rows.subgroups[r], worked[r], cells);
      ok = putcolumns(*writer, cells);
    }
    ok = ok && finishcolumns(*writer);
  }
  std::free(worked);
  std::free(writer);
  return ok;
}
