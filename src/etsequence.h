// The optimal ET sequence of a rank-2 temperament: for each number of
// steps, the val of the least TE error that supports it, kept where it
// improves on every one kept before, and named in wart notation.
#ifndef EDORATIOS_ETSEQUENCE_H_
#define EDORATIOS_ETSEQUENCE_H_

#include <cstdint>

#include "lattice.h"
#include "subgroup.h"
#include "tenorm.h"

// The most vals a sequence lists.
const int etwanted = 8;

// A val of the sequence: N and its counts of the elements.
struct etval {
  int64_t n;
  latticerow counts;
};

struct etsequence {
  etval vals[etwanted];
  int count;
};

// Where the sequence of the join of N and M begins, the smaller of them,
// and the last N it looks at: twice the larger, at least 1000 and at most
// 10,000, past the first.
int64_t etstart(int64_t a, int64_t b);
int64_t etend(int64_t a, int64_t b);

// The sequence of the temperament of the Hermite rows `mapping`, whose TE
// generator is `ratio` periods, from `start` to `end`: each multiple N of
// the periods, the val a r1 + b r2 of N = a d that supports it with the
// least TE error in `norm`, leaving out those that send the generator to
// whole periods (b a multiple of a); N is kept where its error is below
// every one kept before. The error rises on either side of the b of the
// TE generator, a times `ratio`, so the least is that of the nearest b
// allowed on one side or the other.
void etsequenceof(const subgroup &s, const subgroupnorm &norm,
                  const latticebasis &mapping, long double ratio, int64_t start,
                  int64_t end, etsequence &out);

// Adds N and its warts: for each element whose count v is not its nearest
// r, with j = |v - r|, its letter 2j - 1 times where v lies on the side of
// r that N log2 e does, else 2j times. The letters are those of the primes,
// a for 2 to i for 23, where every element is a prime, else a, b, c, ...
// for the elements in order. Past maxwarts letters, the val in full,
// ⟨N c1 c2 ...]. Null where `end` leaves too little room for either.
const int maxwarts = 64;
char *addwarts(char *at, const char *end, const subgroup &s, const etval &v);

#endif  // EDORATIOS_ETSEQUENCE_H_
