#include "ratios.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "columns.h"

namespace {

// A term: decimal digits, none past maxratioterm. Past it the number stops
// growing, where one more digit cannot overflow.
ratiostatus readterm(const char *text, const char *end, int64_t &term) {
  if (text == end) return notaratio;
  term = 0;
  for (; text != end; ++text) {
    if (*text < '0' || *text > '9') return notaratio;
    if (term <= maxratioterm) term = term * 10 + (*text - '0');
  }
  return term > maxratioterm ? termpast : ratiook;
}

// Takes the primes up to 23 out of `term`, adding `sign` times their
// exponents; what is left has only larger primes.
int64_t factor(int64_t term, int sign, givenratio &r) {
  for (int p = 0; p < maxprimes; ++p)
    for (; term % primes[p] == 0; term /= primes[p]) r.exponents[p] += sign;
  return term;
}

int64_t smallestfactor(int64_t term) {
  for (int64_t d = 2; d * d <= term; ++d)
    if (term % d == 0) return d;
  return term;
}

// What a row shows of a ratio, from the exact size.
struct ratiorow {
  int64_t valstep;
  int64_t nearest;
  long double size;      // in steps
  long double valerror;  // steps: the val's step less the size
  long double nearesterror;
  int32_t primelimit;
  int64_t oddlimit;
};

ratiorow ratiorowof(const tablesettings &table, const givenratio &r) {
  const ratiostep nearest = neareststepof(edoof(table), r);
  ratiorow row = {};
  for (int p = 0; p < maxprimes; ++p) {
    row.valstep += r.exponents[p] * table.val.steps[p];
    if (r.exponents[p] != 0) row.primelimit = primes[p];
  }
  // Each is the exact value rounded once, as from the fraction itself.
  row.nearest = nearest.nearest;
  row.size = static_cast<long double>(nearest.nearest) + nearest.offset;
  row.valerror =
      static_cast<long double>(row.valstep - nearest.nearest) - nearest.offset;
  row.nearesterror = -nearest.offset;
  int64_t a = r.numerator;
  int64_t b = r.denominator;
  while (a % 2 == 0) a /= 2;
  while (b % 2 == 0) b /= 2;
  row.oddlimit = std::max(a, b);
  return row;
}

const column ratiocolumns[] = {
    {"Ratio", "ratio", false, 0},
    {"Cents", "cents", true, 0},
    {"Val's step", "steps", true, 0},
    {"Error (¢)", "error", true, 0},
    {"Error (%)", "relerror", true, 0},
    {"Nearest step", "nearest", true, 0},
    {"Nearest error (¢)", "nearesterror", true, 0},
    {"Nearest error (%)", "nearestrelerror", true, 0},
    {"Prime limit", "primelimit", true, 0},
    {"Odd limit", "oddlimit", true, 0}};
const int ratiocolumncount = sizeof ratiocolumns / sizeof ratiocolumns[0];

void fillcells(const tablesettings &table, const givenratio &r,
               char (*cells)[cellbytes]) {
  const ratiorow row = ratiorowof(table, r);
  const long double cents = 1200.0L / edoof(table);
  const int d = table.decimals;
  const bool plus = table.form->errors.plus;
  addinteger(addtext(addinteger(cells[0], r.numerator), "/"), r.denominator);
  decimalcell(cells[1], cents * row.size, d, false);
  integercell(cells[2], row.valstep);
  decimalcell(cells[3], cents * row.valerror, d, plus);
  decimalcell(cells[4], 100 * row.valerror, 1, plus);
  integercell(cells[5], row.nearest);
  decimalcell(cells[6], cents * row.nearesterror, d, plus);
  decimalcell(cells[7], 100 * row.nearesterror, 1, plus);
  integercell(cells[8], row.primelimit);
  integercell(cells[9], row.oddlimit);
}

}  // namespace

ratiostatus readratio(const char *text, const char *end, givenratio &r,
                      int64_t &prime) {
  r = givenratio{};
  const char *bar = text;
  while (bar != end && *bar != '/' && *bar != ':') ++bar;
  int64_t a = 0;
  int64_t b = 1;
  const ratiostatus first = readterm(text, bar, a);
  const ratiostatus second = bar == end ? ratiook : readterm(bar + 1, end, b);
  if (first == notaratio || second == notaratio) return notaratio;
  if (a == 0 || b == 0) return zeroterm;
  if (first == termpast || second == termpast) return termpast;
  const int64_t common = std::gcd(a, b);
  r.numerator = a / common;
  r.denominator = b / common;
  if (r.numerator <= r.denominator) return notabove1;
  const int64_t restup = factor(r.numerator, 1, r);
  const int64_t restdown = factor(r.denominator, -1, r);
  if (restup == 1 && restdown == 1) return ratiook;
  prime = std::min(restup == 1 ? maxratioterm : smallestfactor(restup),
                   restdown == 1 ? maxratioterm : smallestfactor(restdown));
  return primepast;
}

bool nextratio(const char *&at, const char *&begin, const char *&end) {
  if (at == nullptr) return false;
  const char *comma = std::strchr(at, ',');
  begin = at;
  end = comma ? comma : at + std::strlen(at);
  while (begin != end && *begin == ' ') ++begin;
  while (end != begin && end[-1] == ' ') --end;
  at = comma ? comma + 1 : nullptr;
  return true;
}

bool writeratios(const tablesettings &table, const char *list, sink to) {
  const format &f = *table.form;
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  if (writer == nullptr) return false;
  column columns[ratiocolumncount];
  std::memcpy(columns, ratiocolumns, sizeof ratiocolumns);
  char cells[maxcolumns][cellbytes];
  givenratio r;
  int64_t prime = 0;
  const char *begin = nullptr;
  const char *end = nullptr;
  // The ratios are few and quickly read, so text measures them first.
  for (const char *at = list;
       f.kind == textformat && nextratio(at, begin, end);) {
    readratio(begin, end, r, prime);
    fillcells(table, r, cells);
    widencolumns(columns, ratiocolumncount, cells);
  }
  const int64_t n = edoof(table);
  char caption[cellbytes];
  char *captionend = addtext(addinteger(addtext(caption, "Ratios in "), n),
                             n == 1 ? " equal step" : " equal steps");
  if (table.valtext)
    addtext(addtext(captionend, " under the val "), table.valtext);
  char fields[512];
  char *field = addtext(addinteger(addtext(fields, "\"n\":"), n), ",\"val\":[");
  const int primecount = primecountof(table.scope);
  for (int p = 0; p < maxprimes && (p < primecount || table.val.steps[p]); ++p)
    field = addinteger(addtext(field, p == 0 ? "" : ","), table.val.steps[p]);
  addtext(field, "],");
  startcolumns(*writer, f, to, caption, columns, ratiocolumncount, fields,
               "ratios");
  bool ok = true;
  for (const char *at = list; ok && nextratio(at, begin, end);) {
    readratio(begin, end, r, prime);
    fillcells(table, r, cells);
    ok = putcolumns(*writer, cells);
  }
  ok = ok && finishcolumns(*writer);
  std::free(writer);
  return ok;
}
