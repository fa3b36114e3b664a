// The Tenney-Euclidean norm of a subgroup and what it gives a temperament
// of any rank: its TE, POTE and CTE tunings, its TE error and its
// complexity.
#ifndef EDORATIOS_TENORM_H_
#define EDORATIOS_TENORM_H_

#include "lattice.h"
#include "subgroup.h"

// The Tenney-Euclidean norm of a subgroup, worked out once for all its
// temperaments: the sizes of its elements in octaves, their Gram matrix, its
// Cholesky factor and its inverse.
struct subgroupnorm {
  int k;
  long double sizes[maxelements];
  gram g;
  long double factor[maxelements][maxelements];
  long double inverse[maxelements][maxelements];
};
subgroupnorm normof(const subgroup &s);

// The same norm of another Gram matrix of the elements.
subgroupnorm normofgram(const subgroup &s, const gram &g);

// The size of an element in octaves, as the norm holds it.
long double octavesof(const givenratio &e);

// z such that L z = u for the Cholesky factor L of the Gram matrix: the
// coordinates in which u G^-1 v is the plain dot product.
void dualcoordinates(const subgroupnorm &norm, const long double *u,
                     long double *z);

// The tunings of a temperament of the rows of `mapping`, joined from as
// many vals: the sizes of its generators in cents, those of the intervals
// `preimages` stand for (none for one val, whose generator is its step), in
// the Tenney-Euclidean tuning (TE), that scaled to a just octave (POTE), and
// the one with a just octave that is closest in the same norm (CTE); the TE
// stretch of the octave and the TE error in cents; and the complexity.
struct tunings {
  long double te[maxelements];
  long double pote[maxelements];
  long double cte[maxelements];
  long double stretch;
  long double error;
  long double complexity;
};
tunings tuningsof(const subgroupnorm &norm, const subgroupval *vals, int rank,
                  const latticebasis &mapping, const latticerow *preimages);

// A val in the coordinates of the norm, worked out once for the many
// temperaments it joins in: the tuning map of its steps, J + e, and its
// errors e, in octaves.
struct dualval {
  long double anchor[maxelements];
  long double errors[maxelements];
};
dualval dualof(const subgroupnorm &norm, const subgroupval &v);

// The TE error in cents of the temperament that `rank` vals span.
long double errorof(const subgroupnorm &norm, const dualval *vals, int rank);

// The minors of the rows, one or two of them, on each set of as many
// columns in the order of their bit masks: the wedgie, which is the same,
// up to its sign, for every basis of the same saturated rows. Their count.
int minorsof(const latticebasis &rows, int k, signedwide *minors);

// The products of the minors of G^-1 on each two sets of `rank` rows and
// columns, worked out once for the complexity of many temperaments.
struct compoundnorm {
  int rank;
  int count;
  long double entries[36][36];
};
compoundnorm compoundof(const subgroupnorm &norm, int rank);

// The complexity of the temperament of those minors, of rows of `rank`.
long double complexityof(const subgroupnorm &norm, const compoundnorm &c,
                         const signedwide *minors);

#endif  // EDORATIOS_TENORM_H_
