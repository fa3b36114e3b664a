// The consistency limits of N straight from their definitions: every pair
// of odd harmonics in quadruple precision, and every reduced ratio between
// them for the distinct limit. Slow and plain; the tests trust it over the
// tool's fixed point.
#ifndef EDORATIOS_HARMONICSREFERENCE_H_
#define EDORATIOS_HARMONICSREFERENCE_H_

#include <cstdint>

struct referencelimits {
  int consistent;
  int distinct;
};

// The largest odd q up to `largest` in whose q-odd-limit N is consistent:
// round(N log2(a/b)) = round(N log2 a) - round(N log2 b) for all odd a and
// b up to q; and the largest in which, too, no two different ratios a/b,
// in lowest terms, land on the same step modulo N.
referencelimits referenceconsistency(int64_t n, int largest = 999);

// round(N log2 h) in quadruple precision.
int64_t referenceharmonic(int64_t n, int h);

// N log2 h less round(N log2 h), in steps.
long double referenceoffset(int64_t n, int h);

// A ratio a/b in N steps, in quadruple precision: round(N log2(a/b)), N
// log2(a/b) less that, and the ratio's size in cents, 1200 log2(a/b).
struct referenceratio {
  int64_t nearest;
  long double offset;
  long double cents;
};
referenceratio referenceratioof(int64_t n, int64_t a, int64_t b);

#endif  // EDORATIOS_HARMONICSREFERENCE_H_
