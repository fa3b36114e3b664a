// Integer lattices of a subgroup's intervals and of its vals: the vectors
// and bases they are held in, how a piece of work on them came out, and the
// exact arithmetic on their entries that their reduction, normal forms and
// enumeration share.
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

// a * b, false where it leaves 128 bits.
inline bool checkedproduct(signedwide a, signedwide b, signedwide &product) {
  return !__builtin_mul_overflow(a, b, &product);
}

// a -= q b over k entries, false where a number would leave its type.
template <typename whole>
bool subtractmultiple(whole *a, const whole *b, whole q, int k) {
  for (int i = 0; i < k; ++i) {
    whole product = 0;
    if (__builtin_mul_overflow(q, b[i], &product) ||
        __builtin_sub_overflow(a[i], product, &a[i]))
      return false;
  }
  return true;
}

// The greatest common divisor of |a| and |b|, 0 for two zeros.
inline signedwide widegcd(signedwide a, signedwide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    const signedwide t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// The plain dot product of the elements' exponents.
const gram &identitygram();

// log2 of the p-th prime, from 2.
extern const long double log2ofprimes[maxprimes];
inline long double log2ofprime(int p) { return log2ofprimes[p]; }

#endif  // EDORATIOS_LATTICE_H_
