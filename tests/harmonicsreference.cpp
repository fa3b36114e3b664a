/*
 * Computes nearest steps, offsets and consistency limits in quadruple precision, trying every pair
 * of odd harmonics. The functions that take a harmonic read its logarithm from one shared table,
 * while referenceratioof takes the logarithms of its own arguments. The consistency limit is found
 * first and bounds the loop for the distinct one.
 */
#include "harmonicsreference.h"

#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "quad.h"

namespace {

// log2 h for odd h, from quadmath's own logarithm.
const std::vector<__float128> &logs() {
  // Filled on the first call; even entries stay zero, so h must be odd and below 1000.
  static const std::vector<__float128> table = [] {
    std::vector<__float128> t(1000);
    for (int h = 1; h < 1000; h += 2) t[h] = log2q(static_cast<__float128>(h));
    return t;
  }();
  return table;
}

int64_t nearest(__float128 x) {
  return static_cast<int64_t>(floorq(x + static_cast<__float128>(0.5)));
}

}  // namespace

int64_t referenceharmonic(int64_t n, int h) {
  return nearest(static_cast<__float128>(n) * logs()[h]);
}

long double referenceoffset(int64_t n, int h) {
  const __float128 x = static_cast<__float128>(n) * logs()[h];
  return static_cast<long double>(x - static_cast<__float128>(nearest(x)));
}

referenceratio referenceratioof(int64_t n, int64_t a, int64_t b) {
  const __float128 size =
      log2q(static_cast<__float128>(a)) - log2q(static_cast<__float128>(b));
  const __float128 x = static_cast<__float128>(n) * size;
  const int64_t steps = nearest(x);
  return {steps, static_cast<long double>(x - static_cast<__float128>(steps)),
          static_cast<long double>(1200 * size)};
}

referencelimits referenceconsistency(int64_t n, int largest) {
  const std::vector<__float128> &l = logs();
  const __float128 steps = static_cast<__float128>(n);
  int consistent = 1;
  for (int q = 3; q <= largest; q += 2) {
    bool holds = true;
    for (int other = 1; other <= q && holds; other += 2) {
      for (const auto &[a, b] : {std::pair{q, other}, std::pair{other, q}}) {
        const int64_t direct = nearest(steps * (l[a] - l[b]));
        if (direct != nearest(steps * l[a]) - nearest(steps * l[b]))
          holds = false;
      }
    }
    // A larger limit holds every pair of this one, so the first failure ends the loop.
    if (!holds) break;
    consistent = q;
  }
  int distinct = 1;
  for (int q = 3; q <= consistent; q += 2) {
    std::map<int64_t, std::pair<int, int>> onstep;
    bool holds = true;
    for (int a = 1; a <= q && holds; a += 2) {
      for (int b = 1; b <= q && holds; b += 2) {
        const int g = std::gcd(a, b);
        const std::pair<int, int> ratio = {a / g, b / g};
        // The remainder keeps the sign of the dividend: at N = 12, 1/3 gives -19, then -7, then 5.
        int64_t step = nearest(steps * (l[a] - l[b])) % n;
        if (step < 0) step += n;
        // A ratio may return, as 3/9 after 1/3, without a clash; at N = 31, 5/9 and 9/1 both land
        // on step 5, so 9 fails.
        const auto [at, added] = onstep.emplace(step, ratio);
        if (!added && at->second != ratio) holds = false;
      }
    }
    if (!holds) break;
    distinct = q;
  }
  return {consistent, distinct};
}
