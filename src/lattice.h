// Integer lattices of a subgroup's intervals and of its vals: the kernel of
// a mapping reduced so that its vectors are short, the exact check that a
// basis generates all of it, the saturated mapping of a set of commas in
// Hermite normal form, and the simplest vectors of a lattice or of a coset
// of it by Tenney height.
#ifndef EDORATIOS_LATTICE_H_
#define EDORATIOS_LATTICE_H_

#include <cstdint>

#include "exact.h"

// The most elements of a subgroup: every prime up to 23.
const int maxelements = 9;

typedef int64_t latticerow[maxelements];

// Vectors of a lattice, each the exponents of the elements of a subgroup,
// or the counts of a val.
struct latticebasis {
  int count;
  latticerow vectors[maxelements];
};

// The inner product in which a basis is reduced: a symmetric positive
// definite matrix over the elements.
struct gram {
  long double entries[maxelements][maxelements];
};

// How a lattice came out: exact, or not made because a number would leave
// 64 bits, because it does not generate the whole lattice, because its
// reduction did not end within its bound of steps, because the rows it
// was made from are dependent, or because the search for its simplest
// vectors did not end within its bound.
enum latticestatus {
  latticeok,
  latticeoverflow,
  latticenotfull,
  latticeunreduced,
  latticedependent,
  latticeunsearched
};

// A basis of the kernel in Z^k of `count` independent rows of k entries:
// k - count vectors, each mapped to 0 by every row, that generate every
// vector so mapped, reduced with LLL in the inner product `g`. All its
// arithmetic is exact integer arithmetic checked for overflow, but for the
// choice of what to reduce by, which may be rounded; so where a number would
// not fit, it says so rather than give a wrong basis. With no rows, the
// unit vectors.
latticestatus kernelbasis(const latticerow *rows, int count, int k,
                          const gram &g, latticebasis &basis);
latticestatus kernelbasis(const int64_t *map, int k, const gram &g,
                          latticebasis &basis);

// The rank of `count` integer rows of `k` entries, exactly, or -1 where a
// number of the elimination would leave 128 bits.
int rankof(const latticerow *rows, int count, int k);

// The determinant of the columns in the bit mask `mask` of `count` rows of
// k entries, exactly; false where a number would leave 128 bits.
bool minorof(const latticerow *rows, int count, int k, int mask,
             signedwide &det);

// Whether `basis` is a basis of the kernel of the `count` rows: each vector
// maps to 0, there are k - count of them, and their (k - count)-minors are,
// up to one sign, the complementary count-minors of the rows over their
// greatest common divisor, as those of the whole kernel are and those of a
// lattice of index d are d times.
latticestatus generateskernel(const latticerow *rows, int count, int k,
                              const latticebasis &basis);
latticestatus generateskernel(const int64_t *map, int k,
                              const latticebasis &basis);

// The mapping of a temperament whose commas are `commas`: every integer val
// that sends them all to 0, a basis of k - commas.count rows in Hermite
// normal form (each row's first entry positive, the entries above it
// reduced below it, zeros below), which is saturated, as the vals of a
// kernel are: no common factor can be taken out of any of their
// combinations.
latticestatus saturatedmapping(const latticebasis &commas, int k,
                               latticebasis &mapping);

// The Hermite normal form of `count` independent rows, in place.
latticestatus hermiteform(latticerow *rows, int count, int k);

// For a saturated mapping of `count` rows, a vector for each row that the
// mapping sends to 1 in that row and 0 in the others: the intervals that
// the generators stand for.
latticestatus preimagesof(const latticerow *rows, int count, int k,
                          latticerow *preimages);

// How high the vectors of the elements are: each element's exponents of
// the primes, and which primes count; the Tenney height of a vector is the
// sum of |exponent| log2 p over the primes that count of its product.
struct primeheights {
  int k;
  int exponents[maxelements][maxprimes];
  bool counted[maxprimes];
};

// The simplest basis of the lattice `basis` generates: its vectors, taken by
// rising Tenney height and then by the smaller numerator, are each the
// simplest that leaves the list completable to a basis of the whole
// lattice; each turned so that it is above 1. It replaces `basis`.
latticestatus simplestbasis(latticebasis &basis, const primeheights &h);

// The simplest vector, by Tenney height and then the smaller numerator, of
// `offset` plus the lattice `basis` generates, into `best`.
latticestatus simplestof(const latticebasis &basis, const int64_t *offset,
                         const primeheights &h, int64_t *best);

// The exponents of the primes of a vector of the elements, false where one
// would leave 2^50, beyond which no size is told exactly.
bool primesof(const int64_t *x, const primeheights &h, int64_t *y);

#endif  // EDORATIOS_LATTICE_H_
