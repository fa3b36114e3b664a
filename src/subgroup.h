// A subgroup of the primes up to 23 and the regular temperaments of it: its
// elements, a val of it with the exact errors of its counts, the comma
// basis and the mapping of a temperament, the ratio of a generator, and
// the tunings that the Tenney-Euclidean norm gives, of any rank.
#ifndef EDORATIOS_SUBGROUP_H_
#define EDORATIOS_SUBGROUP_H_

#include <cstdint>

#include "exact.h"
#include "lattice.h"
#include "search.h"

// A subgroup: its elements, each a ratio above 1 of primes up to 23, none a
// product of powers of the others, 2 first.
struct subgroup {
  int count;
  givenratio elements[maxelements];
};

enum subgroupstatus {
  subgroupok,
  notanelement,  // not a whole number or a ratio above 1
  elementtermpast,
  elementprimepast,
  twonotfirst,
  dependentelement,
  toomanyelements,
  toofewelements
};

// Reads a subgroup from `text` to `end`, elements separated by dots. Where
// an element is at fault, `bad` and `badend` hold it, and `prime` the
// smallest prime above 23 that it has.
subgroupstatus readsubgroup(const char *text, const char *end, subgroup &s,
                            const char *&bad, const char *&badend,
                            int64_t &prime);

// Whether two subgroups have the same elements, in the same order.
bool samesubgroup(const subgroup &a, const subgroup &b);

// The subgroup of 2 and the odd primes up to the `count`-th prime.
subgroup primesubgroup(int count);

const int maxsubgroups = 16;

// The subgroups of a table, a row each; with `byval`, the elements map by
// the val's counts of their primes, else each to its own nearest step.
struct temperamentsettings {
  int count;
  subgroup subgroups[maxsubgroups];
  bool byval;
};

// The number of primes, from 2, that the elements of a subgroup use.
int primesused(const subgroup &s);

// Writes the subgroup as it is written on the command line, 2.3.7/5, into
// `cell`, which has room for it.
void subgrouptext(char *cell, const subgroup &s);

// A val of the subgroup: N, the count of each element, and how far each
// count lies from N log2 of its element, count - N log2 e, in steps, from
// the exact nearest steps. With no val given, each element's nearest count.
struct subgroupval {
  int64_t n;
  int64_t counts[maxelements];
  long double errors[maxelements];
};
subgroupval valof(const subgroup &s, int64_t n, const mapping *val);

// The greatest common divisor of a val's counts: above 1 where the val is
// contorted, a multiple of a val of fewer steps.
int64_t contorsionof(const subgroupval &v, int k);

// A comma of a temperament: its exponents of the elements and of the
// primes, and its terms where both are below 2^63.
struct comma {
  int64_t elements[maxelements];
  int64_t primes[maxprimes];
  bool asratio;
  uint64_t numerator;
  uint64_t denominator;
};

// Adds a comma as the pages write it, a ratio, or its exponents of the
// elements as [-4 4 -1⟩ where a term reaches 2^63; in JSON, the ratio in
// quotes or null, or with `exponents`, the exponents as an array. Each
// returns where the text ends, at its NUL.
char *addcomma(char *at, const comma &c, int k, bool json, bool exponents);

// Adds the counts of a val, ⟨12 19 28] or in JSON [12,19,28].
char *addcounts(char *at, const int64_t *counts, int k, bool json);

// The Tenney heights of the subgroup's elements.
primeheights heightsof(const subgroup &s);

// The inner product of intervals of the subgroup in which their weighted
// prime exponents are Euclidean, the Gram matrix of its elements.
gram gramof(const subgroup &s);

// Why a temperament could not be made exactly, or temperamentok.
enum temperamentstatus {
  temperamentok,
  temperamentoverflow,    // a number would leave 64 bits
  temperamentunreduced,   // the reduction did not end
  temperamentnotfull,     // a basis did not generate the whole lattice
  temperamentdependent,   // the vals are dependent in the subgroup
  temperamentunsearched,  // the search for the simplest did not end
  temperamentunsized      // a comma lies too near 1/1 to tell its side
};

// The message of a status but temperamentok and temperamentdependent.
const char *temperamentproblem(temperamentstatus status);

// The simplest comma basis of the intervals that every one of `count` vals
// sends to 0, checked to generate all of them, each comma above 1.
temperamentstatus commabasisof(const subgroup &s, const subgroupval *vals,
                               int count, comma *commas, int &commacount);

// The interval that a temperament's mapping sends to `sign` times its last
// generator plus any whole number of periods and of anything else, the
// simplest by the odd primes' Tenney height, put by octaves between 1/1
// and 2/1: the ratio the pages write for a generator, ~4/3.
temperamentstatus generatorratioof(const subgroup &s,
                                   const latticebasis &mapping, int sign,
                                   comma &ratio);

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

// The tunings of a temperament of the rows of `mapping`, joined from as
// many vals: the sizes of its generators in cents, those of the intervals
// `preimages` stand for (none for one val, whose generator is its step), in
// the Tenney-Euclidean tuning (TE), that scaled to a just octave (POTE), and
// the one with a just octave that is closest in the same norm (CTE); the TE
// stretch of the octave and the TE error in cents; and the complexity and
// the badness.
struct tunings {
  long double te[maxelements];
  long double pote[maxelements];
  long double cte[maxelements];
  long double stretch;
  long double error;
  long double complexity;
  long double badness;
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

#endif  // EDORATIOS_SUBGROUP_H_
