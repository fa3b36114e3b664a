#include "equavesteps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "columns.h"
#include "equave.h"

equavetables tablesoflimits(const searchscope &scope, const equave &e,
                            bool given) {
  const bool twelfth =
      e.kind == ratioequave && e.numerator == 3 && e.denominator == 1;
  const int32_t twelfthlimits[] = {7, 13};
  equavetables tables = {};
  const int count = twelfth && !given ? 2 : scope.limitcount;
  for (int i = 0; i < count; ++i) {
    const int32_t limit =
        twelfth && !given ? twelfthlimits[i] : scope.limits[i];
    unsigned mask = 0;
    for (int p = twelfth ? 1 : 0; p <= primeindex(limit); ++p) mask |= 1u << p;
    tables.primes[tables.count++] = mask;
  }
  return tables;
}

namespace {

// A ratio found: the step it goes on, its terms, the tables it belongs
// to, and its error in steps, the step less N log_E of it.
struct placed {
  int64_t step;
  int64_t cost;
  int32_t numerator;
  int32_t denominator;
  unsigned tables;
  long double error;
};

bool simpler(const placed &a, const placed &b) {
  if (a.step != b.step) return a.step < b.step;
  if (a.cost != b.cost) return a.cost < b.cost;
  const long double x = a.error < 0 ? -a.error : a.error;
  const long double y = b.error < 0 ? -b.error : b.error;
  if (x != y) return x < y;
  return a.numerator < b.numerator;
}

// The whole numbers up to `largest` of the primes of `mask` alone whose
// odd parts are at most `odd`, with their exponents.
struct smooth {
  int32_t value;
  int exponents[maxprimes];
};

void smoothupto(unsigned mask, int32_t largest, int32_t odd,
                std::vector<smooth> &out) {
  out.assign(1, smooth{1, {}});
  for (int p = 0; p < maxprimes; ++p) {
    if ((mask >> p & 1) == 0) continue;
    const size_t before = out.size();
    for (size_t i = 0; i < before; ++i) {
      smooth s = out[i];
      while (static_cast<int64_t>(s.value) * primes[p] <= largest) {
        s.value *= primes[p];
        ++s.exponents[p];
        out.push_back(s);
      }
    }
  }
  std::vector<smooth> kept;
  for (const smooth &s : out) {
    int32_t rest = s.value;
    while (rest % 2 == 0) rest /= 2;
    if (rest <= odd) kept.push_back(s);
  }
  std::sort(kept.begin(), kept.end(),
            [](const smooth &a, const smooth &b) { return a.value < b.value; });
  out.swap(kept);
}

char *addsubgroup(char *at, unsigned mask) {
  bool first = true;
  for (int p = 0; p < maxprimes; ++p) {
    if ((mask >> p & 1) == 0) continue;
    if (!first) at = addtext(at, ".");
    at = addinteger(at, primes[p]);
    first = false;
  }
  return at;
}

// How the ratios of the tables go on the steps: the closest counts of the
// primes, and whether they send E to N, so that the ratios go where they
// send them, else on their nearest steps.
struct placement {
  unsigned all;
  int64_t val[maxprimes];
  bool ofprimes;
  int64_t ofsteps;
  bool byval;
};

// The ratios of the tables' primes within the terms and the equave that go
// on the steps from `first` to `last` (on step 0 only with `unison`), into
// `found`, rising by step, the simplest of each first; false where the
// bounds of the logarithms cannot tell. Every ratio is tried: the smooth
// numbers of 99999 are a few thousand, and those of their ratios that lie
// within the equave some hundred thousand at most, so that the octave's
// walk of odd parts and its tables of windows buy nothing here.
bool placeratios(const tablesettings &table, const equavetables &tables,
                 const equavelogs &logs, int64_t first, int64_t last,
                 bool unison, placement &how, std::vector<placed> &found) {
  const int64_t n = edoof(table);
  const searchscope &scope = table.scope;
  const equave &e = table.equave;
  unsigned &all = how.all;
  all = 0;
  for (int t = 0; t < tables.count; ++t) all |= tables.primes[t];
  // The closest counts of the primes, and the steps they give E.
  int64_t *val = how.val;
  if (!closestcounts(logs, n, val)) return false;
  int of[maxprimes] = {};
  bool &ofprimes = how.ofprimes;
  ofprimes = e.kind == ratioequave;
  for (int sign = 1; ofprimes && sign >= -1; sign -= 2) {
    int64_t rest = sign == 1 ? e.numerator : e.denominator;
    for (int p = 0; p < maxprimes; ++p)
      for (; rest % primes[p] == 0; rest /= primes[p]) of[p] += sign;
    ofprimes = rest == 1;
  }
  int64_t &ofsteps = how.ofsteps;
  ofsteps = 0;
  for (int p = 0; p < maxprimes; ++p) ofsteps += of[p] * val[p];
  how.byval = !scope.direct && ofprimes && ofsteps == n;
  const bool byval = how.byval;
  std::vector<smooth> terms;
  smoothupto(all, scope.largestterm, scope.oddlimit, terms);
  for (const smooth &d : terms)
    for (const smooth &u : terms) {
      if (u.value <= d.value) continue;
      if (std::gcd(u.value, d.value) != 1) continue;
      int exponents[maxprimes];
      unsigned used = 0;
      for (int p = 0; p < maxprimes; ++p) {
        exponents[p] = u.exponents[p] - d.exponents[p];
        if (exponents[p] != 0) used |= 1u << p;
      }
      bool within = false;
      if (!withinequave(logs, exponents, within)) return false;
      if (!within) break;
      placed r = {
          0, static_cast<int64_t>(u.value) * d.value, u.value, d.value, 0, 0};
      for (int t = 0; t < tables.count; ++t)
        if ((used & ~tables.primes[t]) == 0) r.tables |= 1u << t;
      if (r.tables == 0) continue;
      equavestep nearest;
      long double size = 0;
      if (!ratioinequave(logs, n, exponents, nearest, size)) return false;
      r.step = nearest.steps;
      if (byval) {
        r.step = 0;
        for (int p = 0; p < maxprimes; ++p) r.step += exponents[p] * val[p];
      }
      r.error = static_cast<long double>(r.step) - size;
      if (r.step < first || r.step > last || (r.step == 0 && !unison)) continue;
      found.push_back(r);
    }
  std::sort(found.begin(), found.end(), simpler);
  return true;
}

}  // namespace

bool writeequavesteps(const tablesettings &table, const equavetables &tables,
                      sink to, char *problem, int problemsize) {
  const int64_t n = edoof(table);
  const searchscope &scope = table.scope;
  const equave &e = table.equave;
  if (n < 1) {
    std::snprintf(problem, static_cast<size_t>(problemsize),
                  "the step table of %s needs an N of 1 or more", e.text);
    return false;
  }
  equavelogs *logs = newlogs(e);
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  if (logs == nullptr || writer == nullptr) {
    std::free(logs);
    std::free(writer);
    std::snprintf(problem, static_cast<size_t>(problemsize), "out of memory");
    return false;
  }
  const auto cannot = [&]() {
    std::snprintf(problem, static_cast<size_t>(problemsize),
                  "the steps of %lld divisions of %s pass 2^62 or lie too "
                  "near a half step for the logarithms to tell",
                  static_cast<long long>(n), e.text);
    std::free(logs);
    std::free(writer);
    return false;
  };
  placement how = {};
  std::vector<placed> found;
  const int64_t first = firststepof(scope);
  const int64_t last = std::min(scope.tostep, n);
  if (!placeratios(table, tables, *logs, first, last, scope.unison, how, found))
    return cannot();
  const unsigned all = how.all;
  const int64_t *val = how.val;
  const bool byval = how.byval;
  const bool ofprimes = how.ofprimes;
  const int64_t ofsteps = how.ofsteps;
  // The head: the equave and its step, and how the ratios are placed.
  char caption[1024];
  char *at = addequavehead(addtext(caption, "Ratios of "), table, *logs);
  char mappingtext[256];
  char *m = addtext(mappingtext, "⟨");
  for (int p = 0, shown = 0; p < maxprimes; ++p)
    if (all >> p & 1) {
      if (shown++ > 0) m = addtext(m, " ");
      m = addinteger(m, val[p]);
    }
  m = addsubgroup(addtext(m, "] of "), all);
  if (scope.direct) {
    at = addtext(at, ": each ratio on its nearest step");
  } else if (byval) {
    at = addtext(addtext(at, ": by the closest counts "), mappingtext);
  } else if (!ofprimes) {
    at = addtext(addtext(addtext(at, ": "), e.text),
                 " is no ratio of the primes up to 23, so each ratio goes "
                 "on its nearest step");
  } else {
    at = addtext(addtext(at, ": the closest counts of the primes send "),
                 e.text);
    at = addtext(addinteger(addtext(at, " to "), ofsteps), " steps, not ");
    addtext(addinteger(at, n), ", so each ratio goes on its nearest step");
  }
  // The columns: the step, its cents, and a table each, with its errors in
  // columns of their own where the format has no cells of several values.
  const format &f = *table.form;
  const bool apart = f.kind == separatedformat || f.kind == jsonformat;
  column columns[maxcolumns];
  char names[maxcolumns][64];
  int count = 0;
  columns[count++] = {"Step", "step", true, 0};
  if (table.cents) columns[count++] = {"Cents", "cents", true, 0};
  for (int t = 0; t < tables.count; ++t) {
    char *name = names[count];
    addsubgroup(name, tables.primes[t]);
    columns[count++] = {name, name, false, 0};
    if (apart && table.cents) {
      addsubgroup(addtext(names[count], "error"), tables.primes[t]);
      columns[count] = {names[count], names[count], false, 0};
      ++count;
    }
    if (apart && table.relative) {
      addsubgroup(addtext(names[count], "relerror"), tables.primes[t]);
      columns[count] = {names[count], names[count], false, 0};
      ++count;
    }
  }
  // JSON carries the head's words too, which a reader shows as they are.
  char fields[1400];
  at = addnfields(fields, n, e);
  at = addtext(
      addtext(addtext(at, ",\"placed\":\""), byval ? "mapping" : "nearest"),
      "\"");
  at = addtext(at, ",\"caption\":\"");
  for (const char *c = caption; *c != '\0'; ++c) {
    if (*c == '\\') *at++ = '\\';
    *at++ = *c;
  }
  addtext(at, "\",");
  const long double stepcents = 1200 * log2ofequave(e) / n;
  const bool plus = f.errors.plus;
  const bool json = f.kind == jsonformat;
  if (json)
    for (int c = 0; c < count; ++c) columns[c].number = true;
  const auto quote = [](char *cell) {
    const size_t length = std::min(std::strlen(cell), size_t{cellbytes - 3});
    std::memmove(cell + 1, cell, length);
    cell[0] = cell[length + 1] = '"';
    cell[length + 2] = '\0';
  };
  char cells[maxcolumns][cellbytes];
  size_t next = 0;
  bool ok = true;
  const auto fill = [&](int64_t step) {
    while (next < found.size() && found[next].step < step) ++next;
    int c = 0;
    integercell(cells[c++], step);
    if (table.cents)
      decimalcell(cells[c++], static_cast<long double>(step) * stepcents,
                  table.decimals, false);
    bool any = false;
    for (int t = 0; t < tables.count; ++t) {
      char *ratios = cells[c++];
      char *errors = apart && table.cents ? cells[c++] : nullptr;
      char *relative = apart && table.relative ? cells[c++] : nullptr;
      *ratios = '\0';
      if (errors) *errors = '\0';
      if (relative) *relative = '\0';
      char *r = ratios;
      char *er = errors;
      char *rel = relative;
      int shown = 0;
      for (size_t i = next;
           i < found.size() && found[i].step == step && shown < scope.places;
           ++i) {
        const placed &p = found[i];
        if ((p.tables >> t & 1) == 0) continue;
        const char *between = shown == 0 ? "" : apart ? " " : ", ";
        r = addinteger(
            addtext(addinteger(addtext(r, between), p.numerator), "/"),
            p.denominator);
        char number[64];
        if (table.cents || table.relative) {
          if (!apart) r = addtext(r, " (");
          if (table.cents) {
            decimalcell(number, p.error * stepcents, table.decimals, plus);
            if (apart)
              er = addtext(addtext(er, between), number);
            else
              r = addtext(r, number);
          }
          if (table.relative) {
            decimalcell(number, 100 * p.error, 1, plus);
            if (apart) {
              rel = addtext(addtext(rel, between), number);
            } else {
              if (table.cents) r = addtext(r, ", ");
              r = addtext(addtext(r, number), "%");
            }
          }
          if (!apart) r = addtext(r, ")");
        }
        ++shown;
        any = true;
      }
      // A table without a ratio on the step says so as the octave's does:
      // `?`, an empty cell, or JSON's null, whose cells are quoted here.
      if (shown == 0) {
        addtext(ratios, f.cell.none);
        if (json && errors) addtext(errors, "null");
        if (json && relative) addtext(relative, "null");
      } else if (json) {
        for (char *cell : {ratios, errors, relative})
          if (cell) quote(cell);
      }
    }
    return any;
  };
  // Text measures its rows first: those that hold ratios, and the last,
  // whose step and cents are the widest of the rows without any; so the
  // first row comes at once for any N.
  for (size_t i = 0; f.kind == textformat && i < found.size(); ++i)
    if (i == 0 || found[i].step != found[i - 1].step)
      if (fill(found[i].step)) widencolumns(columns, count, cells);
  if (f.kind == textformat && first <= last && !table.skipempty) {
    fill(last);
    widencolumns(columns, count, cells);
  }
  next = 0;
  startcolumns(*writer, f, to, caption, columns, count, fields, "steps");
  for (int64_t step = first; ok && step <= last; ++step)
    if (fill(step) || !table.skipempty) ok = putcolumns(*writer, cells);
  ok = ok && finishcolumns(*writer);
  std::free(writer);
  std::free(logs);
  return ok;
}

bool startequaveratios(const tablesettings &table, const equavetables &tables,
                       int64_t last, equaveratios &r) {
  r = equaveratios{};
  equavelogs *logs = newlogs(table.equave);
  if (logs == nullptr) return false;
  placement how = {};
  std::vector<placed> found;
  const bool told =
      placeratios(table, tables, *logs, 1, last, false, how, found);
  std::free(logs);
  if (!told) return false;
  r.steps =
      static_cast<int64_t *>(std::malloc(sizeof(int64_t) * (found.size() + 1)));
  r.ratios =
      static_cast<ratio *>(std::malloc(sizeof(ratio) * (found.size() + 1)));
  if (r.steps == nullptr || r.ratios == nullptr) {
    freeequaveratios(r);
    return false;
  }
  for (size_t i = 0; i < found.size(); ++i) {
    if (r.count > 0 && r.steps[r.count - 1] == found[i].step) continue;
    r.steps[r.count] = found[i].step;
    r.ratios[r.count++] = {found[i].numerator, found[i].denominator};
  }
  return true;
}

ratio equaveratioon(const equaveratios &r, int64_t step) {
  const int64_t *at = std::lower_bound(r.steps, r.steps + r.count, step);
  if (at == r.steps + r.count || *at != step) return {0, 0};
  return r.ratios[at - r.steps];
}

void freeequaveratios(equaveratios &r) {
  std::free(r.steps);
  std::free(r.ratios);
  r = equaveratios{};
}
