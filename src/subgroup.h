// A subgroup of the primes up to 23: reading it and writing it, its
// elements' heights and Gram matrix, a val of it with the exact errors of
// its counts, and a comma of it, and how each of them is written.
#ifndef EDORATIOS_SUBGROUP_H_
#define EDORATIOS_SUBGROUP_H_

#include <cstdint>

#include "enumeration.h"
#include "exact.h"
#include "lattice.h"
#include "search.h"

// A subgroup: its elements, each a ratio above 1 of primes up to 23, none a
// product of powers of the others, 2 first where it has 2.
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

// Reads a subgroup from `text` to `end`, elements separated by dots, 2
// first unless `anyfirst`, as an equave other than the octave allows. Where
// an element is at fault, `bad` and `badend` hold it, and `prime` the
// smallest prime above 23 that it has.
subgroupstatus readsubgroup(const char *text, const char *end, subgroup &s,
                            const char *&bad, const char *&badend,
                            int64_t &prime, bool anyfirst = false);

// Whether two subgroups have the same elements, in the same order.
bool samesubgroup(const subgroup &a, const subgroup &b);

// The subgroup of 2 and the odd primes up to the `count`-th prime.
subgroup primesubgroup(int count);

// The same without 2, as the pages take a limit of the twelfth.
subgroup oddprimesubgroup(int count);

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
// prime exponents are Euclidean, the Gram matrix of its elements; and the
// same of any elements, by their heights.
gram gramof(const subgroup &s);
gram gramof(const primeheights &h);

#endif  // EDORATIOS_SUBGROUP_H_
