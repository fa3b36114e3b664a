#include "badness.h"

#include <cmath>

namespace {

long double choose(int n, int r) {
  long double c = 1;
  for (int i = 1; i <= r; ++i) c = c * (n - r + i) / i;
  return c;
}

}  // namespace

// G([J; M]) is G(M) times the square of the distance from J to the rows of
// M, which the error is the root mean square of: the small error, found
// from the vals' own errors, keeps its digits where the determinant of
// [J; M] would be a difference of large terms.
badness badnessof(int k, int rank, long double error, long double complexity) {
  badness b = {};
  if (rank >= k) return b;
  const long double gm = complexity * complexity * std::pow(k, rank);
  const long double distance = error / 1200 * std::sqrt(k);
  b.defined = true;
  b.simple = std::sqrt(gm / choose(k, rank + 1)) * distance;
  b.complexity = std::sqrt(gm / choose(k, rank));
  b.logflat = b.simple * std::pow(b.complexity,
                                  static_cast<long double>(rank) / (k - rank));
  return b;
}
