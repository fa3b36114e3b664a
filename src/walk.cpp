/*
 * Turns ratios into exact logarithms by trial division, and prepares the odd primes over which
 * walkoddparts nests its loops.
 */
#include "walk.h"

fixed fixedlogof(ratio r) {
  fixed sum = 0;
  for (int p = 0; p < maxprimes; ++p) {
    // A term must not be zero, which would divide forever.
    for (int32_t t = r.numerator; t % primes[p] == 0; t /= primes[p])
      sum += fixedlogs[p];
    for (int32_t t = r.denominator; t % primes[p] == 0; t /= primes[p])
      sum -= fixedlogs[p];
  }
  return sum;
}

// For index 1 and k = 100, 81 fits and 243 does not, giving 4.
int boundwithin(int index, int32_t k) {
  int e = 0;
  while (e < exponentbounds[index] && powers[index][e + 1] <= k) ++e;
  return e;
}

int oddprimesof(const searchscope &scope, const mapping &map,
                int32_t largestodd, oddprime *odd) {
  int count = 0;
  for (int p = primecountof(scope) - 1; p >= 1; --p) {
    // Relies on some limit reaching the prime: with limits 5 and 7, 3 gets table 0 and 7 table 1.
    int32_t table = 0;
    while (scope.limits[table] < primes[p]) ++table;
    odd[count++] = {map.steps[p], fixedlogs[p], boundwithin(p, largestodd),
                    powers[p], table};
  }
  return count;
}
