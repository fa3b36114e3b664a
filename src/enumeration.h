// The simplest vectors of a lattice by Tenney height: the simplest basis of
// a lattice and the simplest vector of a coset of it, found by enumerating
// the lattice's points within a bound.
#ifndef EDORATIOS_ENUMERATION_H_
#define EDORATIOS_ENUMERATION_H_

#include <cstdint>

#include "lattice.h"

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

#endif  // EDORATIOS_ENUMERATION_H_
