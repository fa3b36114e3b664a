// The norms in which the pages weigh a subgroup's elements, each by 1/log2
// of itself as if it were a prime: plain, for the simple and logflat
// badness, and with the Weil skew, for the CWE tuning.
#ifndef EDORATIOS_WEILNORM_H_
#define EDORATIOS_WEILNORM_H_

#include "subgroup.h"
#include "tenorm.h"

// The norm of the elements' sizes alone: the Gram matrix diag(log2 e)^2.
subgroupnorm plainnormof(const subgroup &s);

// Whether the plain norm is the Tenney-Euclidean one of the primes: where
// each element is a power of one prime, no two of the same.
bool plainisprimes(const subgroup &s);

// The skew of the Weil norm, c = (1 - 1/sqrt(k + 1)) / k, for k elements.
long double weilskew(int k);

// The Weil norm: a tuning map t is measured by |t W X|, W = diag(1/log2 e)
// and X = I - c 11^T, so that the Gram matrix of the intervals is
// (W X X^T W)^-1.
subgroupnorm weilnormof(const subgroup &s);

#endif  // EDORATIOS_WEILNORM_H_
