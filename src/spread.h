// The verdict on a spread: whether the residuals of the odd harmonics of N,
// N log2 h less its nearest step, spread by 1/2 of a step or more, which is
// where N stops being consistent. It is judged from the high 64 bits of the
// residuals and decided in 128 bits only where those cannot tell.
#ifndef EDORATIOS_SPREAD_H_
#define EDORATIOS_SPREAD_H_

#include <cstdint>

#include "harmonics.h"

enum spreadverdict { spreadbelow, spreadabove, spreadundecided };

// A 64-bit residual, N times the high word of the fraction of log2 h read
// as signed, lies at most `margin` (N) units of 2^-64 below its value. A
// search of the harmonics may go on while the spread of those it has seen
// is at most this: the verdict would be below.
inline uint64_t surelybelow(uint64_t margin) {
  return (static_cast<uint64_t>(1) << 63) - margin;
}

// The verdict on 64-bit residuals from `lowest` to `highest`, 0 among
// them, each at most `margin` units below its value.
spreadverdict verdictof(int64_t lowest, int64_t highest, uint64_t margin);

// The first odd harmonic up to q at which those of 1 to it spread by 1/2
// or more, or q + 2, in 128-bit fixed point: where a verdict is undecided.
int32_t firstspreadexactly(int64_t n, int32_t q);

// The same, judged first in 64 bits: where that harmonic is, N is
// consistent in the odd limits below it and in none from it on.
int32_t firstspread(int64_t n, int32_t q);

// A consistency limit of h^k or more needs |e(h)| < 1/(2k): e(h^j) is j
// e(h), less a whole step once that passes 1/2, and at the first j where it
// does, e(h^j) and e(h^(j-1)) lie more than 1/2 apart. So once the record
// is 9, half of all N fail at once on their residual of 3, and more on 5
// and 7 as it rises, each residual counted up from N to N with one
// addition. A filter passes a 64-bit residual from `bias` below 0 to `top`
// less that: it is taken a little wide below, by the most a residual is
// below its value, and passes every residual below k = 2.
struct powerfilter {
  uint64_t bias;
  uint64_t top;
};

inline bool passes(uint64_t residual, const powerfilter &f) {
  return residual + f.bias <= f.top;
}

// A search for records takes its N a word of 64 at a time. Whether N + k
// passes a filter depends only on the residual at N, moved by k steps; so
// the circle of residuals is cut into equal arcs, and for each arc one
// word has the bits of the k that may pass from some residual in it. The
// words of the three filters ANDed leave about one N in twelve to be
// filtered exactly, for a few instructions a word: stepping from each N
// that passes the filter of 3 to the next, a third of all N, cost several.
const int arcbits = 8;
const int arcs = 1 << arcbits;
const int arcshift = 64 - arcbits;

inline int arcof(uint64_t residual) {
  return static_cast<int>(residual >> arcshift);
}

using maybemasks = uint64_t[arcs];

// The words of a filter whose residual moves by `step` from N to N.
void maybemasksfor(const powerfilter &filter, uint64_t step, maybemasks &masks);

// The harmonics that the filters take, whose residuals a search over N
// counts up itself.
const int32_t filtered[3] = {3, 5, 7};

// What an N must pass to be consistent in an odd limit: the filters of the
// powers of 3, 5 and 7, then the verdict on the spread of the residuals of
// every odd harmonic up to it, the primes first.
struct spreadplan {
  powerfilter filters[3];
  // What each N adds to the residuals of 3, 5 and 7, or 0 for those above
  // the limit, whose residual of 0 then leaves the spread as it is.
  uint64_t steps[3];
  int32_t limit;
  uint64_t margin;
  int count;
  uint64_t fractions[(maxharmonic - 1) / 2];
};

// The plan of the odd limit for N up to `largest`.
spreadplan planfor(int32_t limit, int64_t largest);

// Whether N, which has passed the plan's filters with the 64-bit residuals
// of 3, 5 and 7 given (N times the plan's steps), is consistent in its odd
// limit.
bool survives(int64_t n, const spreadplan &plan, uint64_t early3,
              uint64_t early5, uint64_t early7);

#endif  // EDORATIOS_SPREAD_H_
