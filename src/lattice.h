// The integer lattice of the intervals that a mapping sends to step 0: a
// basis of it, reduced so that its vectors are short, and the exact check
// that a basis generates all of it.
#ifndef EDORATIOS_LATTICE_H_
#define EDORATIOS_LATTICE_H_

#include <cstdint>

// The most elements of a subgroup: every prime up to 23.
const int maxelements = 9;

// Vectors of the lattice, each the exponents of the elements of a subgroup.
struct latticebasis {
  int count;
  int64_t vectors[maxelements - 1][maxelements];
};

// The inner product in which the basis is reduced: a symmetric positive
// definite matrix over the elements.
struct gram {
  long double entries[maxelements][maxelements];
};

// How a lattice came out: exact, or not made because a number would leave
// 64 bits, because it does not generate the whole kernel, or because its
// reduction did not end within its bound of steps.
enum latticestatus {
  latticeok,
  latticeoverflow,
  latticenotfull,
  latticeunreduced
};

// A basis of the kernel of `map` (k counts, k >= 2, not all 0) in Z^k,
// reduced with LLL in the inner product `g`: k - 1 vectors, each mapped to
// 0, that generate every vector mapped to 0. All its arithmetic is exact
// integer arithmetic checked for overflow, but for the choice of what to
// reduce by, which may be rounded; so where a number would not fit, it
// says so rather than give a wrong basis.
latticestatus kernelbasis(const int64_t *map, int k, const gram &g,
                          latticebasis &basis);

// The rank of `count` integer rows of `k` entries, exactly, or -1 where a
// number of the elimination would leave 128 bits.
int rankof(const int64_t (*rows)[maxelements], int count, int k);

// Whether `basis` is a basis of the kernel of `map`: each vector maps to 0,
// there are k - 1 of them, and their (k - 1)-minors are, up to one sign,
// the counts of the map over their greatest common divisor, as the minors
// of the whole kernel are and those of a lattice of index d are d times.
latticestatus generateskernel(const int64_t *map, int k,
                              const latticebasis &basis);

#endif  // EDORATIOS_LATTICE_H_
