#include "search.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t powersof2[] = {1,    2,    4,     8,     16,   32,
                                 64,   128,  256,   512,   1024, 2048,
                                 4096, 8192, 16384, 32768, 65536};
constexpr int32_t powersof3[] = {1,   3,    9,    27,    81,   243,
                                 729, 2187, 6561, 19683, 59049};
constexpr int32_t powersof5[] = {1, 5, 25, 125, 625, 3125, 15625, 78125};
constexpr int32_t powersof7[] = {1, 7, 49, 343, 2401, 16807};
constexpr int32_t powersof11[] = {1, 11, 121, 1331, 14641};
constexpr int32_t powersof13[] = {1, 13, 169, 2197, 28561};

const int bound2 = 16;

// The odd primes, in the order the search nests them, outermost first. Each
// bound is the largest exponent whose power is at most maxterm; a prime's
// limit is the index of the smallest limit its ratios belong to.
struct oddprime {
  int mapindex;
  int bound;
  const int32_t *powers;
  int32_t limit;
};

constexpr oddprime oddprimes[] = {{5, 4, powersof13, 3},
                                  {4, 4, powersof11, 2},
                                  {3, 5, powersof7, 1},
                                  {2, 7, powersof5, 0},
                                  {1, 10, powersof3, 0}};
const int oddprimecount = sizeof(oddprimes) / sizeof(oddprimes[0]);

// The mapping constants of 3, 5, 7, 11 and 13, close to their base-2
// logarithms (2 maps to N itself). They are taken as written rather than
// computed with a logarithm, so that every build maps every N alike.
const double mapconstants[primecount] = {0.0,
                                         1.584962500721156,
                                         2.321928094887361,
                                         2.807354922057603,
                                         3.459431618637297,
                                         3.700439718141091};

// The odd primes' share of a ratio: its odd numerator and denominator, the
// steps they add up to and the limit they put it in.
struct oddpart {
  int64_t numerator;
  int64_t denominator;
  int64_t step;
  int32_t limit;
};

constexpr oddpart withexponent(oddpart part, const oddprime &prime,
                               int64_t count, int exponent) {
  if (exponent > 0)
    part.numerator *= prime.powers[exponent];
  else
    part.denominator *= prime.powers[-exponent];
  part.step += exponent * count;
  if (exponent != 0 && prime.limit > part.limit) part.limit = prime.limit;
  return part;
}

// Visits every odd part whose numerator and denominator are both at most
// maxterm and whose own complexity is below the bound of its limit. A loop
// ends as soon as its power passes either, since a larger exponent only makes
// the part larger and its limit no lower; of the 280,665 odd parts of the box
// 21,079 are within maxterm.
template <int level, typename visit>
constexpr void walkoddparts(const int64_t *steps, const complexity *bounds,
                            const oddpart &part, visit &f) {
  if constexpr (level == oddprimecount) {
    f(part);
  } else {
    const oddprime &prime = oddprimes[level];
    const int64_t count = steps[prime.mapindex];
    for (int e = 0; e <= prime.bound; ++e) {
      const oddpart next = withexponent(part, prime, count, e);
      if (next.numerator > maxterm ||
          next.numerator * next.denominator >= bounds[next.limit])
        break;
      walkoddparts<level + 1>(steps, bounds, next, f);
    }
    for (int e = -1; e >= -prime.bound; --e) {
      const oddpart next = withexponent(part, prime, count, e);
      if (next.denominator > maxterm ||
          next.numerator * next.denominator >= bounds[next.limit])
        break;
      walkoddparts<level + 1>(steps, bounds, next, f);
    }
  }
}

constexpr int countoddparts() {
  const int64_t nosteps[primecount] = {};
  const complexity nobounds[limitcount] = {emptycomplexity, emptycomplexity,
                                           emptycomplexity, emptycomplexity};
  int count = 0;
  auto tally = [&count](const oddpart &) { ++count; };
  walkoddparts<0>(nosteps, nobounds, oddpart{1, 1, 0, 0}, tally);
  return count;
}

// Floor of a / b for b > 0; C++ division truncates towards zero instead.
int64_t floordiv(int64_t a, int64_t b) {
  const int64_t quotient = a / b;
  return (a % b < 0) ? quotient - 1 : quotient;
}

// A window's tables as they fill. When the window holds every step of N,
// it also bounds each table by its most complex entry once none is empty:
// nothing at least that complex can improve the table or any higher one, so
// the walk may skip it. The bound is kept exact by counting the empty entries
// and looking again whenever the most complex is replaced.
struct window {
  limittable *tables;
  int count;
  bool bounded;
  int empty[limitcount];
  complexity bounds[limitcount];
};

window startwindow(limittable *tables, int count, bool bounded) {
  window w = {tables, count, bounded, {}, {}};
  const tableentry empty = {ratio{0, 0}, emptycomplexity};
  for (int t = 0; t < limitcount; ++t) {
    std::fill(tables[t].entries, tables[t].entries + count, empty);
    w.empty[t] = count;
    w.bounds[t] = emptycomplexity;
  }
  return w;
}

complexity mostcomplex(const limittable &table, int count) {
  complexity most = 0;
  for (int i = 0; i < count; ++i) most = std::max(most, table.entries[i].cost);
  return most;
}

// A candidate goes to its own limit's table and every higher one, so a
// higher table's entry is never more complex than a lower one's: once a
// table keeps its entry, the tables above keep theirs too.
void keep(window &w, int64_t index, const candidate &c) {
  for (int t = c.limit; t < limitcount; ++t) {
    tableentry &entry = w.tables[t].entries[index];
    if (c.cost >= entry.cost) break;
    const complexity replaced = entry.cost;
    entry = tableentry{c.value, c.cost};
    if (!w.bounded) continue;
    const bool boundmoves = replaced == emptycomplexity
                                ? --w.empty[t] == 0
                                : replaced == w.bounds[t];
    if (boundmoves) w.bounds[t] = mostcomplex(w.tables[t], w.count);
  }
}

// Most candidates are no simpler than their own table's entry: that test is
// kept apart from the rest so that it costs no call.
inline void offer(window &w, int64_t index, const candidate &c) {
  if (c.cost < w.tables[c.limit].entries[index].cost) keep(w, index, c);
}

}  // namespace

const int maxcandidates = countoddparts();

mapping mappingof(int32_t n) {
  const double x = n;
  mapping map = {};
  map.steps[0] = static_cast<int64_t>(std::floor(x + 0.5));
  for (int p = 1; p < primecount; ++p)
    map.steps[p] = static_cast<int64_t>(std::floor(x * mapconstants[p] + 0.5));
  return map;
}

// Instead of walking the 33 exponents of 2 inside every odd part, as the
// plain search of the whole box does, take the one exponent that can put the
// step in 1..N: each unit of it moves the step by exactly N. A candidate that
// the box holds but the walk skips has a numerator or denominator above
// maxterm and could never be kept. The order of visiting cannot change the
// tables: two ratios of equal complexity on one step differ only in the signs
// of some exponents, so dropping that part, which lands on step 0, gives a
// strictly simpler ratio on the same step in the same limit. Each entry's
// simplest ratio is therefore unique.
int search(int32_t n, const mapping &map, limittable *tables,
           candidate *later) {
  if (n <= 0) return 0;
  window first =
      startwindow(tables, std::min(n, windowsteps), n <= windowsteps);
  int found = 0;
  auto visit = [n, later, &found, &first](const oddpart &part) {
    const int64_t exponent2 = -floordiv(part.step - 1, n);
    if (exponent2 > bound2 || exponent2 < -bound2) return;
    int64_t numerator = part.numerator;
    int64_t denominator = part.denominator;
    if (exponent2 > 0)
      numerator *= powersof2[exponent2];
    else
      denominator *= powersof2[-exponent2];
    if (numerator > maxterm || denominator > maxterm) return;
    const candidate c = {part.step + exponent2 * n,
                         ratio{static_cast<int32_t>(numerator),
                               static_cast<int32_t>(denominator)},
                         numerator * denominator, part.limit};
    if (c.step > windowsteps)
      later[found++] = c;
    else
      offer(first, c.step - 1, c);
  };
  walkoddparts<0>(map.steps, first.bounds, oddpart{1, 1, 0, 0}, visit);
  std::sort(later, later + found, [](const candidate &a, const candidate &b) {
    return a.step < b.step;
  });
  return found;
}

const candidate *filltables(const candidate *next, const candidate *end,
                            int64_t first, int count, limittable *tables) {
  window w = startwindow(tables, count, false);
  for (; next != end && next->step < first + count; ++next)
    offer(w, next->step - first, *next);
  return next;
}
