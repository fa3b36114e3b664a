/*
 * Turns vals of a subgroup into the commas they temper out, and a generator of the mapping into a
 * ratio. Both paths work on exponents of the subgroup's elements, let the lattice code reduce and
 * search them, then convert the result to exponents of primes and, where they fit, to two terms.
 * The first failing step ends the work with its status, and the basis the first path makes is what
 * the second takes as its commas.
 */
#include "commas.h"

#include <cmath>
#include <cstdio>

#include "normalform.h"

namespace {

// A term of a comma, or 0 where it reaches 2^63.
uint64_t termof(const int64_t *y, int sign) {
  // A sign of 1 gathers the positive exponents and -1 the negative ones: exponents -4, 4, -1 of 2,
  // 3, 5 give 81 and 80.
  uint64_t term = 1;
  for (int p = 0; p < maxprimes; ++p)
    for (int64_t e = 0; e < y[p] * sign; ++e) {
      // Tested before multiplying, so the product cannot wrap: for the prime 2, a term of 2^62
      // already returns 0. As each factor at least doubles the term, a huge exponent ends the loop
      // early too.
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
  // A term too large for 64 bits is no failure: the comma keeps its exponents and is only marked
  // as not writable as a ratio.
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
  // Checked after the simplification, so that it holds for the very vectors returned.
  status = generateskernel(rows, count, k, basis);
  if (status != latticeok) return statusof(status);
  // Set before the commas are converted, so a failure below leaves the count set with the commas
  // only partly filled: use both only on temperamentok.
  commacount = basis.count;
  for (int c = 0; c < basis.count; ++c) {
    if (!commaof(basis.vectors[c], h, commas[c])) return temperamentoverflow;
    if (signofsize(commas[c].primes) <= 0) return temperamentunsized;
  }
  return temperamentok;
}

temperamentstatus generatorratioof(const subgroup &s,
                                   const latticerow *preimages,
                                   const comma *commas, int commacount,
                                   int64_t periods, int sign, comma &ratio) {
  // The intervals the rows send to (periods, sign) are that combination of
  // the generators' preimages plus any comma.
  const int k = s.count;
  int64_t offset[maxelements];
  for (int i = 0; i < k; ++i) {
    // Summed in the wide type and compared after narrowing, so an overflow is reported rather than
    // wrapped.
    const signedwide x = signedwide{periods} * preimages[0][i] +
                         signedwide{sign} * preimages[1][i];
    offset[i] = static_cast<int64_t>(x);
    if (offset[i] != x) return temperamentoverflow;
  }
  latticebasis kernel = {commacount, {}};
  // The commas' exponents of the elements, not of the primes, as the offset is in the same
  // coordinates.
  for (int c = 0; c < commacount; ++c)
    for (int i = 0; i < k; ++i) kernel.vectors[c][i] = commas[c].elements[i];
  const primeheights h = heightsof(s);
  int64_t best[maxelements];
  const latticestatus status = simplestof(kernel, offset, h, best);
  if (status != latticeok) return statusof(status);
  if (!commaof(best, h, ratio)) return temperamentoverflow;
  return temperamentok;
}

void temperamentproblemof(char *problem, int size, const subgroup &s,
                          const char *of, temperamentstatus status) {
  // A subgroup's text: at most nine elements, each two terms of 19 digits.
  char text[512];
  // Nine elements take at most 9 * 2 * 19 = 342 digits, which leaves 170 bytes for what separates
  // them.
  subgrouptext(text, s);
  std::snprintf(problem, size, "the subgroup %s of %s: %s", text, of,
                temperamentproblem(status));
}
