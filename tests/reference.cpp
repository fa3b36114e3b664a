/*
 * Finds by brute force the tables that the tool's output is compared with. referencesearch works
 * out how far each prime's exponent may go, walk tries every combination of exponents and files
 * each ratio that passes under its step and prime limits, and each list is then sorted and cut to
 * length. referencerows and referencetable turn the first entry of each list into the tool's text.
 * The mappings from primes to steps that feed the search come from referencemapping, in double
 * precision up to 13 and quadruple precision above.
 */
#include "reference.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// The reference keeps its own copy of the primes and the constants, so that
// the tests do not take them from the code they check.
const int primes[9] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
// The base 2 logarithms of the primes 2 to 13, in the order of `primes`. Larger primes have no
// entry, so referencemapping must branch off before it indexes this.
const double constants[6] = {1.0,
                             1.584962500721156,
                             2.321928094887361,
                             2.807354922057603,
                             3.459431618637297,
                             3.700439718141091};

int64_t power(int64_t base, int exponent) {
  int64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

// The prime must be in the list: any other number gives 9, one past the last index.
int indexof(int prime) {
  return static_cast<int>(std::find(primes, primes + 9, prime) - primes);
}

// Quadruple precision, from GCC's libquadmath, whose header clang does not
// find: its 113-bit logarithms put N log2 r within 1e-23 of its value for
// every N an int holds, far nearer than any value comes to a half.
extern "C" __float128 log2q(__float128);
extern "C" __float128 floorq(__float128);
extern "C" __float128 fabsq(__float128);

__float128 log2of(int64_t numerator, int64_t denominator) {
  return log2q(static_cast<__float128>(numerator)) -
         log2q(static_cast<__float128>(denominator));
}

template <typename sum>
struct box {
  const referencebasis *basis;
  referencetables *tables;
  int64_t first;
  int64_t last;
  int64_t n;
  int count;  // primes, 2 first
  sum steps[9];
  int bounds[9];
  // Indexed by prime and by the size of the exponent, 0 to 16. The largest term must therefore
  // stay below 2^17: with 99999 the exponent of 2 reaches exactly 16, as 2^16 is 65536.
  int64_t powers[9][17];
  int exponents[9];
};

int64_t oddpartof(int64_t term) {
  while (term % 2 == 0) term /= 2;
  return term;
}

// The ratio of the exponents, or false if a term passes the largest.
template <typename sum>
bool ratioof(const box<sum> &b, int64_t &numerator, int64_t &denominator,
             int &limit) {
  numerator = 1;
  denominator = 1;
  // Starting from 3 puts ratios made of 2 alone, such as 2/1, under the lowest limits too.
  limit = 3;
  for (int p = 0; p < b.count; ++p) {
    const int e = b.exponents[p];
    if (e > 0)
      numerator *= b.powers[p][e];
    else
      denominator *= b.powers[p][-e];
    // Checked after each prime, before the next multiplication, so that a product never grows
    // beyond the largest term times one power.
    if (numerator > b.basis->maxterm || denominator > b.basis->maxterm)
      return false;
    if (e != 0 && p > 0) limit = primes[p];
  }
  return true;
}

// One loop a prime, the highest outermost and 2 innermost; each level adds
// its own exponent's share to the sum handed down.
template <typename sum>
void walk(box<sum> &b, int level, sum start) {
  if (level > 0) {
    for (int e = -b.bounds[level]; e <= b.bounds[level]; ++e) {
      b.exponents[level] = e;
      // `start` already holds each prime at its lowest exponent, so only the distance from there
      // is added. For 3 at 19 steps with a bound of 10, the start includes -190; exponent -1 adds
      // 9 * 19 = 171 and leaves -19.
      walk(b, level - 1, start + (e + b.bounds[level]) * b.steps[level]);
    }
    return;
  }
  const referencebasis &basis = *b.basis;
  for (int e2 = -b.bounds[0]; e2 <= b.bounds[0]; ++e2) {
    b.exponents[0] = e2;
    int64_t s = 0;
    int64_t numerator = 0;
    int64_t denominator = 0;
    int limit = 0;
    // In direct mode the step is rounded from the ratio's own size, so the ratio has to be built
    // first. Otherwise the step is a plain sum, and testing it first spares building most ratios
    // outside the range.
    if (basis.direct) {
      if (!ratioof(b, numerator, denominator, limit)) continue;
      s = referencenearest(b.n, numerator, denominator);
      if (s < b.first || s > b.last) continue;
    } else {
      s = start + (e2 + b.bounds[0]) * b.steps[0];
      if (s < b.first || s > b.last) continue;
      if (!ratioof(b, numerator, denominator, limit)) continue;
    }
    if (oddpartof(numerator) > basis.oddlimit ||
        oddpartof(denominator) > basis.oddlimit)
      continue;
    // On step 0 a ratio and its inverse both land, so only those above 1/1 are kept; 1/1 itself
    // goes too.
    if (s == 0 && numerator <= denominator) continue;
    for (size_t t = 0; t < basis.limits.size(); ++t) {
      // A ratio is filed under every limit that reaches its highest prime: 7/6 goes under 7, 11
      // and 13 but not under 5.
      if (basis.limits[t] < limit) continue;
      b.tables->places[t][s - b.first].push_back(
          {numerator, denominator, numerator * denominator});
    }
  }
}

}  // namespace

referenceentry firstof(const std::vector<referenceentry> &places) {
  // The 0/0 entry marks a step without a ratio, which referencerows writes as "?".
  return places.empty() ? referenceentry{0, 0, INT64_MAX} : places[0];
}

int64_t referencenearest(int64_t n, int64_t numerator, int64_t denominator) {
  const __float128 x =
      static_cast<__float128>(n) * log2of(numerator, denominator);
  return static_cast<int64_t>(floorq(x + static_cast<__float128>(0.5)));
}

std::vector<int64_t> referencemapping(int32_t n, int upto) {
  std::vector<int64_t> steps;
  const double x = n;
  for (int p = 0; p <= indexof(upto); ++p) {
    if (primes[p] > 13) {
      steps.push_back(referencewarted(n, primes[p], 0));
      continue;
    }
    // Rounds to the nearest step: for N = 12 the prime 3 gives 19.02, so 19.
    const double product = x * constants[p];
    steps.push_back(static_cast<int64_t>(std::floor(product + 0.5)));
  }
  return steps;
}

int64_t referencewarted(int32_t n, int prime, int wart) {
  const __float128 x =
      static_cast<__float128>(n) * log2q(static_cast<__float128>(prime));
  const int64_t below = static_cast<int64_t>(floorq(x));
  std::vector<int64_t> near;
  // The window reaches far enough on both sides to hold the wart + 1 nearest counts. For N = 17
  // and the prime 5, x is about 39.47: wart 0 picks 39 and wart 1 picks 40.
  for (int64_t i = below - wart - 1; i <= below + wart + 2; ++i)
    near.push_back(i);
  // Nearest first: no two are equally near, N log2 p being irrational.
  std::sort(near.begin(), near.end(), [x](int64_t a, int64_t b) {
    const __float128 da = fabsq(static_cast<__float128>(a) - x);
    const __float128 db = fabsq(static_cast<__float128>(b) - x);
    return da < db;
  });
  return near[wart];
}

referencebasis defaultreference(int32_t n) {
  return referencebasis{{5, 7, 11, 13}, referencemapping(n), 99999};
}

template <typename sum>
referencetables referencesearch(const referencebasis &basis, int64_t first,
                                int64_t last) {
  referencetables tables;
  tables.first = first;
  tables.places.resize(basis.limits.size());
  // An empty range still has one empty list for each limit, so referencerows can read places[0]
  // and writes nothing.
  if (last < first) return tables;
  for (auto &limit : tables.places) limit.resize(last - first + 1);

  box<sum> b = {};
  b.basis = &basis;
  b.tables = &tables;
  b.first = first;
  b.last = last;
  b.n = basis.val.empty() ? 0 : basis.val[0];
  // The last limit decides how many primes take part, so the limits must be in rising order and
  // not empty.
  b.count = indexof(basis.limits.back()) + 1;
  sum start = 0;
  for (int p = 0; p < b.count; ++p) {
    b.steps[p] = basis.direct ? 0 : static_cast<sum>(basis.val[p]);
    while (power(primes[p], b.bounds[p] + 1) <= basis.maxterm) ++b.bounds[p];
    for (int e = 0; e <= b.bounds[p]; ++e) b.powers[p][e] = power(primes[p], e);
    // Adds up the sum with every prime at its lowest exponent, the point from which walk counts
    // upwards.
    start -= b.bounds[p] * b.steps[p];
  }
  walk(b, b.count - 1, start);
  // Simplest first; of two as simple, the nearer to the step's size.
  for (auto &limit : tables.places)
    for (size_t i = 0; i < limit.size(); ++i) {
      const __float128 step = static_cast<__float128>(first) + i;
      const auto distance = [&](const referenceentry &e) {
        const __float128 d =
            static_cast<__float128>(b.n) * log2of(e.numerator, e.denominator) -
            step;
        return d < 0 ? -d : d;
      };
      std::vector<referenceentry> &places = limit[i];
      // Distances this close are equal: their ratios' product is a power
      // of 2, and the lower ratio comes first.
      std::sort(places.begin(), places.end(),
                [&](const referenceentry &x, const referenceentry &y) {
                  if (x.cost != y.cost) return x.cost < y.cost;
                  const __float128 dx = distance(x);
                  const __float128 dy = distance(y);
                  const __float128 gap = dx - dy;
                  if (gap > 1e-20 || gap < -1e-20) return dx < dy;
                  // Compares the two ratios by cross-multiplying, which stays exact in integers.
                  return x.numerator * y.denominator <
                         y.numerator * x.denominator;
                });
      if (places.size() > static_cast<size_t>(basis.places))
        places.resize(basis.places);
    }
  return tables;
}

// The template's body is in this file alone, so other files can link only the two sums
// instantiated here. The 64-bit one serves N near 2^31, where a few octaves already pass 32 bits.
template referencetables referencesearch<int32_t>(const referencebasis &,
                                                  int64_t, int64_t);
template referencetables referencesearch<int64_t>(const referencebasis &,
                                                  int64_t, int64_t);

const char referencehead[] =
    "<code><nowiki>{| class=\"wikitable\"</nowiki><br>|-<br>| | Step<br>"
    "| | Five limit<br>| | Seven limit<br>| | Eleven limit<br>"
    "| | Thirteen limit<br>";
const char referencefoot[] = "|}</code>";

std::string referencerows(const referencetables &tables) {
  std::ostringstream out;
  // Every limit has the same number of rows, so the first one's count serves them all.
  for (size_t i = 0; i < tables.places[0].size(); ++i) {
    out << "|-<br>| | " << tables.first + static_cast<int64_t>(i) << "<br>";
    for (const auto &limit : tables.places) {
      const referenceentry entry = firstof(limit[i]);
      out << "| | ";
      if (entry.numerator == 0 && entry.denominator == 0)
        out << "?";
      else
        out << entry.numerator << "/" << entry.denominator;
      out << "<br>";
    }
  }
  return out.str();
}

std::string referencetable(int32_t n) {
  return std::string(referencehead) +
         referencerows(referencesearch<int32_t>(n, 1, n)) + referencefoot;
}
