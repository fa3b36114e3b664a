/*
 * Tabulates a list of ratios against N equal steps of an equave, setting the step that the closest
 * counts of the primes give beside the nearest step. The list is read twice. The first pass works
 * out each row, stops at one that cannot be told, finds the highest prime the head must show and,
 * for text, measures the columns. Only then is the head written, and the second pass works out the
 * rows again and puts them. Both passes share one set of cells, one interval and one row.
 */
#include "equaveratios.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "columns.h"
#include "equave.h"
#include "ratios.h"

namespace {

// A ratio's row: its steps by the counts and nearest, N log_E of it, its
// cents, its prime limit and odd limit (0 where its terms pass 2^63).
struct equaveratio {
  int64_t valstep;
  int64_t nearest;
  long double size;
  long double cents;
  int32_t primelimit;
  int64_t oddlimit;
};

// The bound itself is refused on either side, so an accepted exponent fits the int it is narrowed
// to.
const int32_t exponentbound = 1 << 20;

// False where an exponent passes 2^20, or the steps cannot be told.
bool rowof(const equavelogs &logs, int64_t n, const int64_t *val,
           const interval &x, equaveratio &row) {
  int exponents[maxprimes];
  // The caller uses one row for the whole list, and the sums below add to what it holds, so it
  // must start from zero.
  row = {};
  for (int p = 0; p < maxprimes; ++p) {
    if (x.exponents[p] <= -exponentbound || x.exponents[p] >= exponentbound)
      return false;
    exponents[p] = static_cast<int>(x.exponents[p]);
    // At 13 steps to 3/1 the count of 2 is 8, so 8/1 gets 3 * 8 = 24 here, though its size is
    // about 24.61 steps and its nearest step is 25.
    row.valstep += exponents[p] * val[p];
    row.cents +=
        1200 * exponents[p] * std::log2(static_cast<long double>(primes[p]));
    // The primes rise, so the last one with an exponent stays; 1/1 has none and keeps 0.
    if (exponents[p] != 0) row.primelimit = primes[p];
  }
  equavestep nearest;
  if (!ratioinequave(logs, n, exponents, nearest, row.size)) return false;
  row.nearest = nearest.steps;
  row.oddlimit = oddlimitof(x);
  return true;
}

}  // namespace

bool writeequaveratios(const tablesettings &table, const char *list, sink to,
                       char *problem, int problemsize) {
  const format &f = *table.form;
  const int64_t n = edoof(table);
  const equave &e = table.equave;
  equavelogs *logs = newlogs(e);
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  char(*cells)[cellbytes] = static_cast<char(*)[cellbytes]>(
      std::malloc(sizeof(char[cellbytes]) * ratiocolumncount));
  if (logs == nullptr || writer == nullptr || cells == nullptr) {
    std::free(logs);
    std::free(writer);
    std::free(cells);
    std::snprintf(problem, static_cast<size_t>(problemsize), "out of memory");
    return false;
  }
  int64_t val[maxprimes] = {};
  bool ok = closestcounts(*logs, n, val);
  column columns[ratiocolumncount];
  // Works on a copy, because measuring text widens the columns.
  std::memcpy(columns, ratiocolumns, sizeof columns);
  // The cents of one step, which turn errors in steps into cents: 3/1 in 13 steps gives about
  // 1901.96 / 13 = 146.3.
  const long double stepcents = 1200 * log2ofequave(e) / n;
  const bool plus = f.errors.plus;
  const auto fill = [&](const interval &x, const equaveratio &row) {
    intervalcell(cells[0], x);
    // Both errors are the step less the exact size, so a positive one means the step is wider than
    // the ratio. For 8/1 in 13 steps of 3/1 they are written as -60.6 and 39.4 hundredths of a
    // step.
    const long double valerror = row.valstep - row.size;
    const long double nearesterror = row.nearest - row.size;
    decimalcell(cells[1], row.cents, table.decimals, false);
    integercell(cells[2], row.valstep);
    decimalcell(cells[3], valerror * stepcents, table.decimals, plus);
    decimalcell(cells[4], 100 * valerror, 1, plus);
    integercell(cells[5], row.nearest);
    decimalcell(cells[6], nearesterror * stepcents, table.decimals, plus);
    decimalcell(cells[7], 100 * nearesterror, 1, plus);
    integercell(cells[8], row.primelimit);
    if (row.oddlimit > 0)
      integercell(cells[9], row.oddlimit);
    else
      addtext(cells[9], f.kind == jsonformat ? "null" : "");
  };
  // Every row is worked out first: one whose steps cannot be told leaves
  // no table, and text measures them.
  const char *begin = nullptr;
  const char *end = nullptr;
  interval x;
  int64_t prime = 0;
  const char *bad = nullptr;
  const char *badend = nullptr;
  equaveratio row;
  // The head gives the counts of the limits' primes and of every prime a
  // ratio holds besides.
  int highest = primecountof(table.scope) - 1;
  // Nothing is put in this pass, so a failure here leaves the output untouched.
  for (const char *at = list; ok && nextitem(at, begin, end);) {
    readinterval(begin, end, x, prime, bad, badend);
    for (int p = highest + 1; p < maxprimes; ++p)
      if (x.exponents[p] != 0) highest = p;
    ok = rowof(*logs, n, val, x, row);
    if (!ok)
      std::snprintf(problem, static_cast<size_t>(problemsize),
                    "the steps of the ratio '%.*s' in %lld divisions of %s "
                    "cannot be told: an exponent passes 2^20, or it lies too "
                    "near a half step",
                    static_cast<int>(std::min<ptrdiff_t>(end - begin, 64)),
                    begin, static_cast<long long>(n), e.text);
    else if (f.kind == textformat) {
      fill(x, row);
      widencolumns(columns, ratiocolumncount, cells);
    }
  }
  // The counts are written only now that the first pass has settled the highest prime. With 5 the
  // highest, 13 steps of 3/1 read ⟨8 13 19] of 2.3.5.
  if (ok) {
    char caption[1024];
    char *at = addequavehead(addtext(caption, "Ratios in "), table, *logs);
    char *m = addtext(at, ": by the closest counts ⟨");
    for (int p = 0; p <= highest; ++p)
      m = addinteger(addtext(m, p == 0 ? "" : " "), val[p]);
    m = addtext(m, "] of ");
    for (int p = 0; p <= highest; ++p)
      m = addinteger(addtext(m, p == 0 ? "" : "."), primes[p]);
    char fields[512];
    char *field = addnfields(fields, n, e);
    field = addtext(field, ",\"val\":[");
    for (int p = 0; p <= highest; ++p)
      field = addinteger(addtext(field, p == 0 ? "" : ","), val[p]);
    addtext(field, "],");
    startcolumns(*writer, f, to, caption, columns, ratiocolumncount, fields,
                 "ratios");
  }
  for (const char *at = list; ok && nextitem(at, begin, end);) {
    readinterval(begin, end, x, prime, bad, badend);
    // The result needs no check: the same ratio with the same counts passed in the first pass.
    // Working it out again spares keeping a row for each ratio of the list.
    rowof(*logs, n, val, x, row);
    fill(x, row);
    ok = putcolumns(*writer, cells);
  }
  // A failure skips the closing of the table, but the buffers are freed either way.
  ok = ok && finishcolumns(*writer);
  std::free(logs);
  std::free(writer);
  std::free(cells);
  return ok;
}
