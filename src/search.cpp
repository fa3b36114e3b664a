#include "search.h"

#include <algorithm>
#include <cassert>
#include <cmath>

const int32_t primes[maxprimes] = {2, 3, 5, 7, 11, 13, 17, 19, 23};

// Taken as written rather than computed with a logarithm, so that every
// build maps every N alike: those of 3 to 13 as the tool has always had them,
// those of 17, 19 and 23 the doubles nearest to their logarithms.
const double mapconstants[maxprimes] = {1.0,
                                        1.584962500721156,
                                        2.321928094887361,
                                        2.807354922057603,
                                        3.459431618637297,
                                        3.700439718141091,
                                        4.087462841250339,
                                        4.247927513443585,
                                        4.523561956057013};

namespace {

// Each prime's powers up to the largest that is at most maxterm.
constexpr int32_t powersof2[] = {1,    2,    4,     8,     16,   32,
                                 64,   128,  256,   512,   1024, 2048,
                                 4096, 8192, 16384, 32768, 65536};
constexpr int32_t powersof3[] = {1,   3,    9,    27,    81,   243,
                                 729, 2187, 6561, 19683, 59049};
constexpr int32_t powersof5[] = {1, 5, 25, 125, 625, 3125, 15625, 78125};
constexpr int32_t powersof7[] = {1, 7, 49, 343, 2401, 16807};
constexpr int32_t powersof11[] = {1, 11, 121, 1331, 14641};
constexpr int32_t powersof13[] = {1, 13, 169, 2197, 28561};
constexpr int32_t powersof17[] = {1, 17, 289, 4913, 83521};
constexpr int32_t powersof19[] = {1, 19, 361, 6859};
constexpr int32_t powersof23[] = {1, 23, 529, 12167};

template <size_t size>
constexpr int boundof(const int32_t (&)[size]) {
  return static_cast<int>(size) - 1;
}

constexpr const int32_t *powers[maxprimes] = {
    powersof2,  powersof3,  powersof5,  powersof7, powersof11,
    powersof13, powersof17, powersof19, powersof23};
constexpr int exponentbounds[maxprimes] = {
    boundof(powersof2),  boundof(powersof3),  boundof(powersof5),
    boundof(powersof7),  boundof(powersof11), boundof(powersof13),
    boundof(powersof17), boundof(powersof19), boundof(powersof23)};

// The largest exponent of the prime at `index` whose power is at most k.
int boundwithin(int index, int32_t k) {
  int e = 0;
  while (e < exponentbounds[index] && powers[index][e + 1] <= k) ++e;
  return e;
}

// An odd prime as the walk sees it: its step count, its exponent bound, its
// powers, and the lowest table that a ratio with it belongs to.
struct oddprime {
  int64_t steps;
  int bound;
  const int32_t *powers;
  int32_t limit;
};

// The odd primes of a scope, highest first, as the walk nests them.
int oddprimesof(const searchscope &b, const mapping &map, oddprime *odd) {
  int count = 0;
  for (int p = b.primecount - 1; p >= 1; --p) {
    int32_t limit = 0;
    while (b.limits[limit] < primes[p]) ++limit;
    odd[count++] = {map.steps[p], boundwithin(p, b.maxterm), powers[p], limit};
  }
  return count;
}

// The odd primes' share of a ratio: its odd numerator and denominator, the
// steps they add up to and the lowest table it belongs to.
struct oddpart {
  int64_t numerator;
  int64_t denominator;
  int64_t step;
  int32_t limit;
};

oddpart withexponent(oddpart part, const oddprime &prime, int exponent) {
  if (exponent > 0)
    part.numerator *= prime.powers[exponent];
  else
    part.denominator *= prime.powers[-exponent];
  part.step += exponent * prime.steps;
  if (exponent != 0 && prime.limit > part.limit) part.limit = prime.limit;
  return part;
}

// Visits every odd part whose numerator and denominator are both at most k
// and whose own complexity is below the bound of its table. A loop ends as
// soon as its power passes either, since a larger exponent only makes the
// part larger and its table no lower. Of the 280,665 odd parts of 3 to 13
// whose exponents are each within their bounds, 21,079 have both terms
// within 99999.
// The depth is a constant of each instance, so that the loops nest as if
// written out.
template <int levels, typename visit>
void walklevels(const oddprime *prime, int32_t k, const complexity *bounds,
                const oddpart &part, visit &f) {
  // False once the part passes a bound, which ends the loop: the exponent
  // rises from 0, then falls from -1.
  const auto descend = [&](int e) {
    const oddpart next = withexponent(part, *prime, e);
    if (next.numerator > k || next.denominator > k ||
        next.numerator * next.denominator >= bounds[next.limit])
      return false;
    if constexpr (levels == 1)
      f(next);
    else
      walklevels<levels - 1>(prime + 1, k, bounds, next, f);
    return true;
  };
  for (int e = 0; e <= prime->bound && descend(e); ++e) {
  }
  for (int e = -1; e >= -prime->bound && descend(e); --e) {
  }
}

// Walks the `count` odd primes from `odd` on, with an instance of that
// depth.
template <typename visit, int levels = 1>
void walkoddparts(const oddprime *odd, int count, int32_t k,
                  const complexity *bounds, visit &f) {
  if constexpr (levels < maxprimes) {
    if (count != levels)
      return walkoddparts<visit, levels + 1>(odd, count, k, bounds, f);
    walklevels<levels>(odd, k, bounds, oddpart{1, 1, 0, 0}, f);
  }
}

// Floor of a / b for b > 0; C++ division truncates towards zero instead.
int64_t floordiv(int64_t a, int64_t b) {
  const int64_t quotient = a / b;
  return (a % b < 0) ? quotient - 1 : quotient;
}

const tableentry emptyentry = {ratio{0, 0}, emptycomplexity};

// A window's tables as they fill. When the window holds every step of N,
// it also bounds each table by its most complex entry once none is empty:
// nothing at least that complex can improve the table or any higher one, so
// the walk may skip it. The bound is kept exact by counting the empty entries
// and looking again whenever the most complex is replaced.
struct filling {
  limittable *tables;
  int limitcount;
  int count;
  bool bounded;
  int empty[maxlimits];
  complexity bounds[maxlimits];
};

filling startfilling(limittable *tables, int limitcount, int count,
                     bool bounded) {
  filling f = {tables, limitcount, count, bounded, {}, {}};
  for (int t = 0; t < limitcount; ++t) {
    std::fill(tables[t].entries, tables[t].entries + count, emptyentry);
    f.empty[t] = count;
  }
  std::fill(f.bounds, f.bounds + maxlimits, emptycomplexity);
  return f;
}

complexity mostcomplex(const limittable &table, int count) {
  complexity most = 0;
  for (int i = 0; i < count; ++i) most = std::max(most, table.entries[i].cost);
  return most;
}

// A candidate goes to its own limit's table and every higher one, so a
// higher table's entry is never more complex than a lower one's: once a
// table keeps its entry, the tables above keep theirs too. Only the first
// window may be bounded.
template <bool firstwindow>
void keep(filling &f, int64_t index, const candidate &c, complexity cost) {
  for (int t = c.limit; t < f.limitcount; ++t) {
    tableentry &entry = f.tables[t].entries[index];
    if (cost >= entry.cost) break;
    const complexity replaced = entry.cost;
    entry = tableentry{c.value, cost};
    if (!firstwindow || !f.bounded) continue;
    const bool boundmoves = replaced == emptycomplexity
                                ? --f.empty[t] == 0
                                : replaced == f.bounds[t];
    if (boundmoves) f.bounds[t] = mostcomplex(f.tables[t], f.count);
  }
}

// Most candidates are no simpler than their own table's entry: that test is
// kept apart from the rest so that it costs no call.
template <bool firstwindow>
inline void offer(filling &f, int64_t index, const candidate &c) {
  const complexity cost =
      static_cast<complexity>(c.value.numerator) * c.value.denominator;
  if (cost < f.tables[c.limit].entries[index].cost)
    keep<firstwindow>(f, index, c, cost);
}

}  // namespace

searchscope defaultscope() {
  return searchscope{4, {5, 7, 11, 13}, 6, maxterm};
}

int primeindex(int32_t p) {
  for (int i = 0; i < maxprimes; ++i)
    if (primes[i] == p) return i;
  return -1;
}

int64_t stepsof(int32_t n, int index, int wart) {
  const double product = static_cast<double>(n) * mapconstants[index];
  const int64_t closest = static_cast<int64_t>(std::floor(product + 0.5));
  if (wart == 0) return closest;
  // Further out, the counts lie by turns on the far side of the product
  // from the closest and beyond the closest.
  const int64_t away = closest > product ? -1 : 1;
  const int64_t distance = (wart + 1) / 2;
  return wart % 2 == 1 ? closest + away * distance : closest - away * distance;
}

mapping mappingof(int32_t n) {
  mapping map = {};
  for (int p = 0; p < maxprimes; ++p) map.steps[p] = stepsof(n, p, 0);
  return map;
}

// The odd parts within maxterm of the odd primes up to each prime, 2 first:
// a search keeps at most one candidate from each.
const int oddparts[maxprimes] = {1,     21,    235,    1487,  6303,
                                 21079, 56759, 131677, 264085};

int candidatespace(const searchscope &b, int32_t n) {
  return n <= windowsteps ? 0 : oddparts[b.primecount - 1];
}

// Orders the candidates by window, in place. A comparison sort of a quarter
// million candidates costs more than the walk that found them; a radix sort
// on the window's index, ten bits at a time from the highest, moves each
// candidate a few times, and the order within a window does not matter.
void sortbywindow(candidate *begin, candidate *end, int shift) {
  if (end - begin < 2) return;
  const int buckets = 1 << 10;
  const auto bucketof = [shift](const candidate &c) {
    return static_cast<int>((c.step - 1) / windowsteps >> shift) &
           (buckets - 1);
  };
  int next[buckets] = {};
  for (const candidate *c = begin; c != end; ++c) ++next[bucketof(*c)];
  int ends[buckets];
  for (int b = 0, sum = 0; b < buckets; ++b) {
    sum += next[b];
    ends[b] = sum;
    next[b] = sum - next[b];
  }
  for (int b = 0; b < buckets; ++b) {
    const int start = b == 0 ? 0 : ends[b - 1];
    while (next[b] < ends[b]) {
      const int d = bucketof(begin[next[b]]);
      if (d == b)
        ++next[b];
      else
        std::swap(begin[next[b]], begin[next[d]++]);
    }
    if (shift > 0) sortbywindow(begin + start, begin + ends[b], shift - 10);
  }
}

// Instead of walking every exponent of 2 inside every odd part, as the plain
// search of the whole box does, take the one exponent that can put the step
// in 1..N: each unit of it moves the step by exactly N. A candidate that the
// box holds but the walk skips has a numerator or denominator above the
// largest term and could never be kept. The order of visiting cannot change
// the tables: two ratios of equal complexity on one step differ only in the
// signs of some exponents, so dropping that part, which lands on step 0,
// gives a strictly simpler ratio on the same step in the same limit. Each
// entry's simplest ratio is therefore unique.
void startsearch(searchcursor &w, const searchscope &b, const mapping &map,
                 int32_t n, limittable *tables, candidate *candidates) {
  w = searchcursor{
      n, b.limitcount, tables, candidates, candidates, candidates, 1, 0, 0};
  if (n <= 0) return;
  filling firstwindow = startfilling(
      tables, b.limitcount, std::min(n, windowsteps), n <= windowsteps);
  const int bound2 = boundwithin(0, b.maxterm);
  const int32_t k = b.maxterm;
  int found = 0;
  int visited = 0;
  auto visit = [n, k, bound2, candidates, &found, &firstwindow,
                &visited](const oddpart &part) {
    ++visited;
    const int64_t exponent2 = -floordiv(part.step - 1, n);
    if (exponent2 > bound2 || exponent2 < -bound2) return;
    int64_t numerator = part.numerator;
    int64_t denominator = part.denominator;
    if (exponent2 > 0)
      numerator *= powersof2[exponent2];
    else
      denominator *= powersof2[-exponent2];
    if (numerator > k || denominator > k) return;
    const candidate c = {static_cast<int32_t>(part.step + exponent2 * n),
                         ratio{static_cast<int32_t>(numerator),
                               static_cast<int32_t>(denominator)},
                         part.limit};
    if (c.step > windowsteps)
      candidates[found++] = c;
    else
      offer<true>(firstwindow, c.step - 1, c);
  };
  oddprime odd[maxprimes];
  const int oddcount = oddprimesof(b, map, odd);
  walkoddparts(odd, oddcount, k, firstwindow.bounds, visit);
  w.visited = visited;
  static_assert(INT32_MAX / windowsteps < 1 << 20,
                "two digits of ten bits hold the index of every window");
  sortbywindow(candidates, candidates + found,
               (n - 1) / windowsteps < 1 << 10 ? 0 : 10);
  w.end = candidates + found;
}

// The tables are empty between windows. Rather than clear a whole window
// each time, a later window clears just the entries its candidates wrote;
// the last window is not cleared at all.
bool nextwindow(searchcursor &w) {
  if (w.n <= 0) return false;
  if (w.count == 0) {
    w.count = std::min(w.n, windowsteps);
    return true;
  }
  if (w.n - w.firststep < windowsteps) return false;
  limittable *const tables = w.tables;
  if (w.firststep == 1) {
    for (int t = 0; t < w.limitcount; ++t)
      std::fill(tables[t].entries, tables[t].entries + w.count, emptyentry);
  } else {
    const int64_t first = w.firststep;
    const candidate *const end = w.next;
    for (const candidate *c = w.touched; c != end; ++c)
      for (int t = c->limit; t < w.limitcount; ++t)
        tables[t].entries[c->step - first] = emptyentry;
  }
  const int64_t first = w.firststep + windowsteps;
  w.firststep = first;
  w.count = static_cast<int>(std::min<int64_t>(windowsteps, w.n - first + 1));
  w.touched = w.next;
  filling f = {tables, w.limitcount, w.count, false, {}, {}};
  const int64_t last = first + w.count - 1;
  const candidate *next = w.next;
  for (; next != w.end && next->step <= last; ++next) {
    assert(next->step >= first && "the candidates come in window order");
    offer<false>(f, next->step - first, *next);
  }
  w.next = next;
  return true;
}
