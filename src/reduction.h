// The reduction of a lattice's basis by LLL in an inner product, and the
// Gram-Schmidt coefficients of a basis that it and the nearest vectors of a
// lattice are worked out from.
#ifndef EDORATIOS_REDUCTION_H_
#define EDORATIOS_REDUCTION_H_

#include "lattice.h"

// The Gram-Schmidt coefficients of the basis and the squared lengths of
// its orthogonal parts, worked out afresh: the basis is at most eight
// vectors, and a fresh start keeps the rounding of earlier steps out.
struct orthogonal {
  long double mu[maxelements][maxelements];
  long double length[maxelements];
};

void orthogonalize(const latticebasis &b, const gram &g, int k, orthogonal &o);

// Reduces the basis in place by LLL with the usual constants, 0.99 for the
// exchange and 0.51 for the size reduction. The coefficients are floating
// point, so a size reduction is made again until it holds, and the whole is
// bounded in steps; every change to the vectors is an exact integer one, so
// whatever the rounding, they stay a basis of the same lattice.
latticestatus reducebasis(latticebasis &b, const gram &g, int k);

#endif  // EDORATIOS_REDUCTION_H_
