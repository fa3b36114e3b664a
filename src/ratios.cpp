#include "ratios.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "columns.h"
#include "numbers.h"

const column ratiocolumns[ratiocolumncount] = {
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

void intervalcell(char *cell, const interval &x) {
  if (x.hasterms) {
    addinteger(addtext(addinteger(cell, x.numerator), "/"), x.denominator);
    return;
  }
  char *at = addtext(cell, "[");
  int last = maxprimes - 1;
  while (last > 0 && x.exponents[last] == 0) --last;
  for (int p = 0; p <= last; ++p)
    at = addinteger(addtext(at, p == 0 ? "" : " "), x.exponents[p]);
  addtext(at, "⟩");
}

int64_t oddlimitof(const interval &x) {
  if (!x.hasterms) return 0;
  int64_t a = x.numerator;
  int64_t b = x.denominator;
  while (a % 2 == 0) a /= 2;
  while (b % 2 == 0) b /= 2;
  return std::max(a, b);
}

namespace {

// A term: decimal digits, none past maxratioterm. Past it the number stops
// growing, so that nothing overflows.
ratiostatus readterm(const char *text, const char *end, int64_t &term) {
  if (text == end) return notaratio;
  term = 0;
  bool past = false;
  for (; text != end; ++text) {
    if (*text < '0' || *text > '9') return notaratio;
    const int digit = *text - '0';
    if (past || term > (maxratioterm - digit) / 10)
      past = true;
    else
      term = term * 10 + digit;
  }
  return past ? termpast : ratiook;
}

// Takes the primes up to 23 out of `term`, adding `sign` times their
// exponents; what is left has only larger primes.
int64_t factor(int64_t term, int sign, givenratio &r) {
  for (int p = 0; p < maxprimes; ++p)
    for (; term % primes[p] == 0; term /= primes[p]) r.exponents[p] += sign;
  return term;
}

// The smallest prime of a term of no prime up to 23, or minus the term
// where it has none below 2^20: a term of 63 bits is not factored here.
int64_t smallestfactor(int64_t term) {
  for (int64_t d = 29; d * d <= term && d < (int64_t{1} << 20); d += 2)
    if (term % d == 0) return d;
  return static_cast<uint64_t>(term) < (uint64_t{1} << 40) ? term : -term;
}

// What a row shows of a ratio, from the exact size.
struct ratiorow {
  signedwide valstep;
  signedwide nearest;
  limbs size;  // N log2 of it, in units of 2^-128 of a step
  int32_t primelimit;
  int64_t oddlimit;  // 0 where the terms are past 2^63
};

bool ratiorowof(const tablesettings &table, const interval &x, ratiorow &row) {
  intervalstep nearest;
  const bool told = neareststepof(edoof(table), x.exponents, nearest);
  row = {};
  for (int p = 0; p < maxprimes; ++p) {
    row.valstep += signedwide{x.exponents[p]} * table.val.steps[p];
    if (x.exponents[p] != 0) row.primelimit = primes[p];
  }
  row.nearest = nearest.nearest;
  row.size = sizeinsteps(edoof(table), x.exponents).value;
  row.oddlimit = oddlimitof(x);
  return told;
}

void widecell(char *cell, signedwide value) { *putwide(cell, value) = '\0'; }

// A size in units of 2^-128 of a step, times `times` and over `over`,
// rounded to `decimals` places, halves away from zero, with its sign as
// decimalcell writes it. The product keeps every bit, so the rounding is
// of the size itself: a rest r of the division by `over` moves the
// quotient by r / over < 1 unit, which cannot carry it past a half.
void sizecell(char *cell, const limbs &size, uint64_t times, uint64_t over,
              int decimals, bool plus) {
  const bool negative = isnegative(size);
  const limbs scaled =
      dividelimb(timeslimb(negative ? negatelimbs(size) : size, times), over);
  const limbs whole = {{scaled.limb[2], scaled.limb[3], scaled.limb[4], 0, 0}};
  const bool up = restof(scaled) >> 127 != 0;
  char digits[limbcount * 20 + 20];
  const ptrdiff_t length =
      putlimbs(digits, addlimbs(whole, limbsof(up ? 1 : 0)), decimals + 1) -
      digits;
  bool zero = true;
  for (ptrdiff_t i = 0; i < length; ++i) zero = zero && digits[i] == '0';
  char *at = cell;
  if (!zero && (negative || plus)) *at++ = negative ? '-' : '+';
  for (ptrdiff_t i = 0; i < length; ++i) {
    if (i == length - decimals) *at++ = '.';
    *at++ = digits[i];
  }
  *at = '\0';
}

// A whole number of steps in units of 2^-128 of one.
limbs stepsof(signedwide steps) {
  const limbs s = limbsof(steps);
  return {{0, 0, s.limb[0], s.limb[1], s.limb[4]}};
}

void fillcells(const tablesettings &table, const interval &x,
               const ratiorow &row, char (*cells)[cellbytes]) {
  const int d = table.decimals;
  const bool plus = table.form->errors.plus;
  const bool json = table.form->kind == jsonformat;
  intervalcell(cells[0], x);
  // Cents are 1200 / N of a step, and percents 100 of one, to a decimal.
  const uint64_t n = static_cast<uint64_t>(edoof(table));
  const uint64_t cents = 1200 * static_cast<uint64_t>(decimalscale(d));
  const limbs valerror = subtractlimbs(stepsof(row.valstep), row.size);
  const limbs nearesterror = subtractlimbs(stepsof(row.nearest), row.size);
  sizecell(cells[1], row.size, cents, n, d, false);
  widecell(cells[2], row.valstep);
  sizecell(cells[3], valerror, cents, n, d, plus);
  sizecell(cells[4], valerror, 1000, 1, 1, plus);
  widecell(cells[5], row.nearest);
  sizecell(cells[6], nearesterror, cents, n, d, plus);
  sizecell(cells[7], nearesterror, 1000, 1, 1, plus);
  integercell(cells[8], row.primelimit);
  if (row.oddlimit > 0)
    integercell(cells[9], row.oddlimit);
  else
    addtext(cells[9], json ? "null" : "");
}

// With --names, the names and notes of a ratio's val step and nearest
// step: in JSON arrays, in separated values quoted where they hold a comma.
void namecells(const tablesettings &table, const notation &naming,
               const ratiorow &row, char (*cells)[cellbytes]) {
  const format &f = *table.form;
  const bool json = f.kind == jsonformat;
  const signedwide steps[2] = {row.valstep, row.nearest};
  for (int k = 0; k < 2; ++k) {
    const bool fits = steps[k] >= INT64_MIN / 2 && steps[k] <= INT64_MAX / 2;
    const int64_t step = fits ? static_cast<int64_t>(steps[k]) : 0;
    stepname names[maxnames];
    notename notes[maxnotes];
    const int namecount = fits ? namesof(naming, step, names) : 0;
    const int notecount = fits ? notesof(naming, step, notes) : 0;
    for (int c = 0; c < 2; ++c) {
      const int count = c == 0 ? namecount : notecount;
      char *at = cells[2 * k + c];
      const bool quoted = count > 1 && quotescommas(f);
      if (json || quoted) *at++ = json ? '[' : '"';
      for (int i = 0; i < count; ++i) {
        if (i > 0) at = addtext(at, json ? "," : ", ");
        if (json) *at++ = '"';
        at =
            c == 0 ? putname(at, names[i], table.names) : putnote(at, notes[i]);
        if (json) *at++ = '"';
      }
      if (json || quoted) *at++ = json ? ']' : '"';
      *at = '\0';
    }
  }
}

const column namecolumns[] = {{"Names", "names", false, 0},
                              {"Notes", "notes", false, 0},
                              {"Nearest names", "nearestnames", false, 0},
                              {"Nearest notes", "nearestnotes", false, 0}};

// The columns of the table, and the cells of a row in their order: the
// names after the val's step and after the nearest step.
int columnorder(const tablesettings &table, int *order) {
  int count = 0;
  for (int c = 0; c < ratiocolumncount; ++c) {
    order[count++] = c;
    if (table.names != nonames && (c == 2 || c == 5)) {
      order[count++] = ratiocolumncount + (c == 2 ? 0 : 2);
      order[count++] = ratiocolumncount + (c == 2 ? 1 : 3);
    }
  }
  return count;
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
  // A prime named is told before a part that may not be one.
  prime = 0;
  for (const int64_t rest : {restup, restdown}) {
    if (rest == 1) continue;
    const int64_t f = smallestfactor(rest);
    if (prime == 0 || (f > 0 && (prime < 0 || f < prime))) prime = f;
  }
  return primepast;
}

ratiostatus readexponents(const char *text, const char *end, int64_t *exponents,
                          const char *&bad, const char *&badend) {
  for (int p = 0; p < maxprimes; ++p) exponents[p] = 0;
  static const char ket[] = "⟩";
  const size_t ketlength = sizeof ket - 1;
  if (!isexponents(text, end)) return notaratio;
  const char *close = end;
  if (end - text >= 2 && end[-1] == '>')
    close = end - 1;
  else if (static_cast<size_t>(end - text) > ketlength &&
           std::memcmp(end - ketlength, ket, ketlength) == 0)
    close = end - ketlength;
  if (close == end) return notaratio;
  int count = 0;
  bool past = false;
  for (const char *at = text + 1;;) {
    while (at != close && (*at == ' ' || *at == ',')) ++at;
    if (at == close) break;
    const char *start = at;
    while (at != close && *at != ' ' && *at != ',') ++at;
    const char *digits = start + (*start == '-' || *start == '+' ? 1 : 0);
    if (digits == at) return notaratio;
    // Down to -2^63, one further than up.
    const uint64_t largest =
        static_cast<uint64_t>(INT64_MAX) + (*start == '-' ? 1 : 0);
    uint64_t value = 0;
    bool over = false;
    for (const char *d = digits; d != at; ++d) {
      if (*d < '0' || *d > '9') return notaratio;
      const uint64_t digit = static_cast<uint64_t>(*d - '0');
      if (value > (largest - digit) / 10) over = true;
      value = over ? value : value * 10 + digit;
    }
    if (over && !past) {
      past = true;
      bad = start;
      badend = at;
    }
    if (count >= maxprimes && value != 0 && !past) return primepast;
    if (count < maxprimes)
      exponents[count] =
          static_cast<int64_t>(*start == '-' ? 0 - value : value);
    ++count;
  }
  if (count == 0) return notaratio;
  if (past) return termpast;
  for (int p = 0; p < maxprimes; ++p)
    if (exponents[p] != 0) return ratiook;
  return notabove1;
}

ratiostatus readinterval(const char *text, const char *end, interval &x,
                         int64_t &prime, const char *&bad,
                         const char *&badend) {
  x = interval{};
  if (!isexponents(text, end)) {
    givenratio r;
    const ratiostatus status = readratio(text, end, r, prime);
    if (status != ratiook) return status;
    for (int p = 0; p < maxprimes; ++p) x.exponents[p] = r.exponents[p];
    x.hasterms = true;
    x.numerator = r.numerator;
    x.denominator = r.denominator;
    return ratiook;
  }
  const ratiostatus status = readexponents(text, end, x.exponents, bad, badend);
  if (status != ratiook) return status;
  const int sign = signofinterval(x.exponents);
  if (sign <= 0) return sign < 0 ? notabove1 : nearunison;
  // The terms, where both stay below 2^63.
  uint64_t terms[2] = {1, 1};
  x.hasterms = true;
  for (int p = 0; p < maxprimes && x.hasterms; ++p) {
    const int64_t e = x.exponents[p];
    uint64_t &term = terms[e > 0 ? 0 : 1];
    const uint64_t prime64 = static_cast<uint64_t>(primes[p]);
    const uint64_t count =
        e < 0 ? 0 - static_cast<uint64_t>(e) : static_cast<uint64_t>(e);
    for (uint64_t i = 0; i < count && x.hasterms; ++i)
      if (term > static_cast<uint64_t>(INT64_MAX) / prime64)
        x.hasterms = false;
      else
        term *= prime64;
  }
  x.numerator = static_cast<int64_t>(terms[0]);
  x.denominator = static_cast<int64_t>(terms[1]);
  return ratiook;
}

bool nextitem(const char *&at, const char *&begin, const char *&end) {
  if (at == nullptr) return false;
  const char *stop = at;
  for (bool inside = false; *stop != '\0' && (inside || *stop != ','); ++stop)
    if (*stop == '[' || *stop == '|')
      inside = true;
    else if (*stop == '>' || std::strncmp(stop, "⟩", 3) == 0)
      inside = false;
  begin = at;
  end = stop;
  while (begin != end && *begin == ' ') ++begin;
  while (end != begin && end[-1] == ' ') --end;
  at = *stop == ',' ? stop + 1 : nullptr;
  return true;
}

bool writeratios(const tablesettings &table, const char *list, sink to,
                 char *problem, int problemsize) {
  const format &f = *table.form;
  column every[ratiocolumncount + 4];
  std::memcpy(every, ratiocolumns, sizeof ratiocolumns);
  std::memcpy(every + ratiocolumncount, namecolumns, sizeof namecolumns);
  // In JSON the names are arrays, written as they stand.
  for (int c = ratiocolumncount; c < ratiocolumncount + 4; ++c)
    every[c].number = f.kind == jsonformat;
  int order[maxcolumns];
  const int count = columnorder(table, order);
  column columns[maxcolumns];
  for (int c = 0; c < count; ++c) columns[c] = every[order[c]];
  notation naming;
  startnotation(naming, edoof(table), fifthof(table), table.tonic);
  // The cells of a row as they are filled, and in the order of the columns.
  typedef char cellrow[maxcolumns][cellbytes];
  cellrow *rows = static_cast<cellrow *>(std::malloc(2 * sizeof(cellrow)));
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  if (rows == nullptr || writer == nullptr) {
    std::free(rows);
    std::free(writer);
    return false;
  }
  char(*cells)[cellbytes] = rows[0];
  char(*ordered)[cellbytes] = rows[1];
  interval x;
  ratiorow row;
  const auto fillrow = [&] {
    fillcells(table, x, row, cells);
    if (table.names != nonames)
      namecells(table, naming, row, cells + ratiocolumncount);
    for (int c = 0; c < count; ++c)
      std::memcpy(ordered[c], cells[order[c]], cellbytes);
  };
  int64_t prime = 0;
  const char *bad = nullptr;
  const char *badend = nullptr;
  const char *begin = nullptr;
  const char *end = nullptr;
  const int64_t n = edoof(table);
  // The ratios are few and quickly read, so every row is worked out first:
  // one whose nearest step cannot be told leaves no table, and text
  // measures them.
  bool ok = true;
  for (const char *at = list; ok && nextitem(at, begin, end);) {
    readinterval(begin, end, x, prime, bad, badend);
    if (!ratiorowof(table, x, row)) {
      std::snprintf(problem, problemsize,
                    "the ratio '%.*s' lies too near a half step of %lld to "
                    "tell its nearest step",
                    static_cast<int>(std::min<ptrdiff_t>(end - begin, 64)),
                    begin, static_cast<long long>(n));
      ok = false;
    } else if (f.kind == textformat) {
      fillrow();
      widencolumns(columns, count, ordered);
    }
  }
  if (ok) {
    char caption[cellbytes];
    char *captionend = addtext(addinteger(addtext(caption, "Ratios in "), n),
                               n == 1 ? " equal step" : " equal steps");
    if (table.valtext)
      captionend =
          addtext(addtext(captionend, " under the val "), table.valtext);
    if (table.names != nonames)
      putnamingsummary(addtext(captionend, "; names "), naming);
    char fields[512];
    char *field =
        addtext(addinteger(addtext(fields, "\"n\":"), n), ",\"val\":[");
    const int primecount = primecountof(table.scope);
    for (int p = 0; p < maxprimes && (p < primecount || table.val.steps[p]);
         ++p)
      field = addinteger(addtext(field, p == 0 ? "" : ","), table.val.steps[p]);
    field = addtext(field, "],");
    if (table.names != nonames) addtext(putnamingfields(field, naming), ",");
    startcolumns(*writer, f, to, caption, columns, count, fields, "ratios");
  }
  for (const char *at = list; ok && nextitem(at, begin, end);) {
    readinterval(begin, end, x, prime, bad, badend);
    ratiorowof(table, x, row);
    fillrow();
    ok = putcolumns(*writer, ordered);
  }
  ok = ok && finishcolumns(*writer);
  std::free(rows);
  std::free(writer);
  return ok;
}
