#include "commas.h"

#include <cmath>
#include <cstdio>

#include "normalform.h"

namespace {

// A term of a comma, or 0 where it reaches 2^63.
uint64_t termof(const int64_t *y, int sign) {
  uint64_t term = 1;
  for (int p = 0; p < maxprimes; ++p)
    for (int64_t e = 0; e < y[p] * sign; ++e) {
      if (term >= (uint64_t{1} << 63) / static_cast<uint64_t>(primes[p]))
        return 0;
      term *= static_cast<uint64_t>(primes[p]);
    }
  return term;
}

temperamentstatus statusof(latticestatus status) {
  switch (status) {
    case latticeok:
      return temperamentok;
    case latticeoverflow:
      return temperamentoverflow;
    case latticenotfull:
      return temperamentnotfull;
    case latticeunreduced:
      return temperamentunreduced;
    case latticedependent:
      return temperamentdependent;
    case latticeunsearched:
      return temperamentunsearched;
  }
  return temperamentoverflow;
}

// A comma of its exponents of the elements: of the primes, and its terms.
bool commaof(const int64_t *x, const primeheights &h, comma &c) {
  for (int i = 0; i < maxelements; ++i) c.elements[i] = i < h.k ? x[i] : 0;
  if (!primesof(x, h, c.primes)) return false;
  c.numerator = termof(c.primes, 1);
  c.denominator = termof(c.primes, -1);
  c.asratio = c.numerator != 0 && c.denominator != 0;
  return true;
}

}  // namespace

const char *temperamentproblem(temperamentstatus status) {
  switch (status) {
    case temperamentoverflow:
      return "its commas have exponents past 64 bits";
    case temperamentunreduced:
      return "the reduction of its commas did not end";
    case temperamentnotfull:
      return "its commas do not generate every interval it tempers";
    case temperamentunsearched:
      return "the search for its simplest commas did not end";
    case temperamentunsized:
      return "a comma is too near 1/1 to tell which side it is on";
    case temperamentok:
    case temperamentdependent:
      break;
  }
  return "";
}

temperamentstatus commabasisof(const subgroup &s, const subgroupval *vals,
                               int count, comma *commas, int &commacount) {
  const int k = s.count;
  latticerow rows[maxelements];
  for (int r = 0; r < count; ++r)
    for (int i = 0; i < k; ++i) rows[r][i] = vals[r].counts[i];
  latticebasis basis;
  latticestatus status = kernelbasis(rows, count, k, gramof(s), basis);
  if (status != latticeok) return statusof(status);
  const primeheights h = heightsof(s);
  status = simplestbasis(basis, h);
  if (status != latticeok) return statusof(status);
  status = generateskernel(rows, count, k, basis);
  if (status != latticeok) return statusof(status);
  commacount = basis.count;
  for (int c = 0; c < basis.count; ++c) {
    if (!commaof(basis.vectors[c], h, commas[c])) return temperamentoverflow;
    if (signofsize(commas[c].primes) <= 0) return temperamentunsized;
  }
  return temperamentok;
}

temperamentstatus generatorratioof(const subgroup &s,
                                   const latticebasis &mapping, int sign,
                                   comma &ratio) {
  // Past 2, whose count goes to the periods alone, the intervals the last
  // row sends to `sign` are a coset of its kernel there.
  const int k = s.count;
  primeheights odd = {};
  odd.k = k - 1;
  for (int i = 1; i < k; ++i)
    for (int p = 0; p < maxprimes; ++p)
      odd.exponents[i - 1][p] = s.elements[i].exponents[p];
  for (int p = 1; p < maxprimes; ++p) odd.counted[p] = true;
  latticerow row = {};
  for (int i = 1; i < k; ++i)
    row[i - 1] = mapping.vectors[mapping.count - 1][i];
  latticerow offset;
  latticestatus status = preimagesof(&row, 1, k - 1, &offset);
  if (status != latticeok) return statusof(status);
  for (int i = 0; i < k - 1; ++i) offset[i] *= sign;
  latticebasis kernel;
  status = kernelbasis(&row, 1, k - 1, gramof(odd), kernel);
  if (status != latticeok) return statusof(status);
  int64_t best[maxelements];
  status = simplestof(kernel, offset, odd, best);
  if (status != latticeok) return statusof(status);
  int64_t x[maxelements] = {};
  for (int i = 1; i < k; ++i) x[i] = best[i - 1];
  const primeheights h = heightsof(s);
  int64_t y[maxprimes];
  if (!primesof(x, h, y)) return temperamentoverflow;
  long double size = 0;
  for (int p = 0; p < maxprimes; ++p) size += y[p] * log2ofprime(p);
  x[0] = -static_cast<int64_t>(std::floor(size));
  // Between 1/1 and 2/1 exactly, whatever the rounding of the size.
  for (int tries = 0; tries < 4; ++tries) {
    if (!primesof(x, h, y)) return temperamentoverflow;
    const int above = signofsize(y);
    y[0] -= 1;
    const int belowtwo = -signofsize(y);
    if (above == 0 || belowtwo == 0) return temperamentunsized;
    if (above < 0)
      ++x[0];
    else if (belowtwo < 0)
      --x[0];
    else
      break;
  }
  if (!commaof(x, h, ratio)) return temperamentoverflow;
  return temperamentok;
}

void temperamentproblemof(char *problem, int size, const subgroup &s,
                          const char *of, temperamentstatus status) {
  // A subgroup's text: at most nine elements, each two terms of 19 digits.
  char text[512];
  subgrouptext(text, s);
  std::snprintf(problem, size, "the subgroup %s of %s: %s", text, of,
                temperamentproblem(status));
}
