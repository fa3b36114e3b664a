// Exact sizes in steps: the fixed-point logarithms of the primes and the odd
// harmonics, N times them, the nearest step of a harmonic or of a ratio, and
// the one verdict on a spread of residuals, with the consistency limits that
// it gives. Each is decided from 64 bits where they can tell, and settled in
// 128 where they cannot; the size of an interval of any 64-bit exponents is
// summed whole in limbs, with the bounds that the logarithms put on it.
#ifndef EDORATIOS_EXACT_H_
#define EDORATIOS_EXACT_H_

#include <cstddef>
#include <cstdint>

#include "limbs.h"

// The primes of the basis, 2 first.
const int maxprimes = 9;
extern const int32_t primes[maxprimes];

// Index of the prime p in `primes`, or -1.
int primeindex(int32_t p);

// The odd harmonics are held to this one: a consistency limit that reaches
// it is at least this.
const int32_t maxharmonic = 999;

// The largest N that the exact sizes hold to their bounds, which the
// tables of one N take; and the largest of a search over N, to which the
// nearest steps of the harmonics and the verdicts on spreads hold.
const int64_t maxedo = 1000000000000;
const int64_t maxsearch = 10000000000000;

// log2 h: its whole part and its fraction, rounded down to 128 bits.
struct harmoniclog {
  int32_t whole;
  uint64_t high;
  uint64_t low;
};

// Those of the odd harmonics from 1 to maxharmonic, in turn.
extern const harmoniclog harmoniclogs[(maxharmonic + 1) / 2];

inline const harmoniclog &logof(int32_t h) { return harmoniclogs[(h - 1) / 2]; }

// N log2 h less its nearest step, in units of 2^-128: the fraction of N
// times that of log2 h, read as signed. It lies less than N units below its
// value.
signedwide exactresidual(int64_t n, int32_t h);

// N log2 h less its nearest step in units of 2^-64, from N times the high
// word of the fraction alone, which wraps to the signed residual. It lies
// less than N units below its value.
inline int64_t quickresidual(uint64_t n, uint64_t fraction) {
  return static_cast<int64_t>(n * fraction);
}

// The nearest step of a harmonic, round(N log2 h), exactly, and N log2 h
// less that step, in steps, from -1/2 to 1/2; for odd h up to maxharmonic
// and N up to maxsearch.
struct harmonicstep {
  int64_t steps;
  long double offset;
};
harmonicstep nearestharmonic(int64_t n, int32_t h);

// The (wart + 1)-th closest whole number of steps to N log2 p for the prime
// at `index`, exactly, for |N| up to maxedo: N itself for 2 with no wart. A
// val in wart notation maps each prime so.
int64_t wartedsteps(int64_t n, int index, int wart);

// A ratio in lowest terms and the exponents of its primes, 2 first.
struct givenratio {
  int64_t numerator;
  int64_t denominator;
  int exponents[maxprimes];
};

// The nearest step of N log2 r, halves rounded up, and N log2 r less it, in
// steps, from -1/2 up to 1/2, for terms up to 2^31.
struct ratiostep {
  int64_t nearest;
  long double offset;
};
ratiostep neareststepof(int64_t n, const givenratio &r);

// N log2 of an interval given by any exponents of the primes that 64 bits
// hold, for N from 1 to maxedo, in units of 2^-128 of a step, from the
// 128-bit logarithms: where it has an odd prime, the true size lies above
// value - below and below value + above; where it has none, it is value.
struct intervalsize {
  limbs value;
  unsignedwide below;
  unsignedwide above;
};
intervalsize sizeinsteps(int64_t n, const int64_t *exponents);

// The nearest step of such an interval, which may pass 64 bits, and N log2
// of it less that step, as neareststepof gives them of a ratio; false where
// the bounds of its size lie on both sides of a half step, so that the
// 128-bit logarithms cannot tell which side it is on.
struct intervalstep {
  signedwide nearest;
  long double offset;
};
bool neareststepof(int64_t n, const int64_t *exponents, intervalstep &step);

// The sign of the size of an interval from the exponents of its primes, each
// below 2^50 in magnitude, or 0 where it lies too near 1/1 to tell.
int signofsize(const int64_t *exponents);

// The same for any exponents that 64 bits hold, from the bounds of its size:
// 0 where they lie on both sides of 1/1.
int signofinterval(const int64_t *exponents);

// Puts a key, not 0, into an open-addressed table of `mask` + 1 entries, 0
// being an empty one; false if it was there already. The consistency limits
// tell the steps of ratios apart with it.
inline bool insertkey(uint64_t *table, uint64_t mask, uint64_t key) {
  for (uint64_t at = (key * 0x9e3779b97f4a7c15u) >> 20 & mask;;
       at = (at + 1) & mask) {
    if (table[at] == key) return false;
    if (table[at] == 0) {
      table[at] = key;
      return true;
    }
  }
}

// The extremes of 64-bit residuals taken so far, with the residual of 1,
// which is 0, among them: each lies at most `margin` units below its value.
// While their spread is at most `below`, the verdict on it would be that it
// is surely below 1/2 of a step.
struct spreadwatch {
  int64_t lowest;
  int64_t highest;
  uint64_t below;
  uint64_t margin;
};

inline spreadwatch watchfor(uint64_t margin) {
  return {0, 0, (static_cast<uint64_t>(1) << 63) - margin, margin};
}

// Takes a residual; true once the spread may be 1/2 or more.
inline bool widens(spreadwatch &w, int64_t t) {
  w.lowest = t < w.lowest ? t : w.lowest;
  w.highest = t > w.highest ? t : w.highest;
  return static_cast<uint64_t>(w.highest) - static_cast<uint64_t>(w.lowest) >
         w.below;
}

enum spreadverdict { spreadbelow, spreadabove, spreadundecided };

// Whether the true residuals spread by less than 1/2, by more, or cannot be
// told apart from it by their 64-bit words. The true residuals lie within
// [t, t + margin) of their 64-bit ones t, so the true spread lies within
// margin of the 64-bit one either way, and is decided unless that is within
// margin of 1/2. Only the top can wrap: a residual t near 1/2 may truly be
// past it, and so near -1/2. At the bottom the true value is above t, and
// the residual of 1 is exactly 0.
inline spreadverdict verdictof(const spreadwatch &w) {
  if (w.highest > INT64_MAX - static_cast<int64_t>(w.margin))
    return spreadundecided;
  const uint64_t spread =
      static_cast<uint64_t>(w.highest) - static_cast<uint64_t>(w.lowest);
  const uint64_t half = static_cast<uint64_t>(1) << 63;
  if (spread <= half - w.margin) return spreadbelow;
  if (spread >= half + w.margin) return spreadabove;
  return spreadundecided;
}

// The first odd harmonic up to q at which those of 1 to it spread by 1/2 or
// more, or q + 2, in 128 bits: where N is consistent in the odd limits below
// it and in none from it on.
int32_t firstspreadexactly(int64_t n, int32_t q);

// The consistency limit of N, up to maxharmonic, if it is at least q, where
// `w` holds the 64-bit residuals of N at every odd harmonic up to q, in any
// order, or at those up to where it widened past `below`; -1 where N is not
// consistent in the q-odd-limit. Most N that a search looks at fail at
// once, which costs no call.
int32_t limitpast(int64_t n, spreadwatch w, int32_t q, spreadverdict v);

inline int32_t limitatleast(int64_t n, const spreadwatch &w, int32_t q) {
  const spreadverdict v = verdictof(w);
  return v == spreadabove ? -1 : limitpast(n, w, q, v);
}

// The odd harmonics from 3 to maxharmonic, the primes first, each part
// rising, and the number of the primes: most N fail on a prime, whose
// residual is new, while a composite's is, where N is consistent, the sum of
// its factors'.
struct harmonicorder {
  int32_t harmonics[(maxharmonic - 1) / 2];
  int primes;
};

constexpr harmonicorder primesfirst() {
  harmonicorder order = {};
  int count = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t h = 3; h <= maxharmonic; h += 2) {
      bool prime = true;
      for (int32_t d = 3; d * d <= h; d += 2)
        if (h % d == 0) prime = false;
      if (prime == (pass == 0)) order.harmonics[count++] = h;
    }
    if (pass == 0) order.primes = count;
  }
  return order;
}

inline constexpr harmonicorder harmonicsbyprimes = primesfirst();

// The watch of N's residuals at every odd harmonic up to q, the primes
// first, as far as it has not widened.
spreadwatch watchupto(int64_t n, int32_t q);

// Whether N is consistent in the q-odd-limit, for odd q up to maxharmonic.
bool consistentin(int64_t n, int32_t q);

// The largest odd q, up to maxharmonic, in whose q-odd-limit N is
// consistent: the nearest steps of the odd harmonics up to q give the
// nearest step of every ratio between two of them. Distinctly consistent,
// too, when no two different ratios land on the same step modulo N.
struct consistencylimits {
  int32_t consistent;
  int32_t distinct;
};

// Room for the distinct consistency limit's look at the ratios between the
// odd harmonics: a table of this many step counts.
const size_t ratiotablesize = 1 << 19;

// `table` has ratiotablesize entries; it is left as it was found.
consistencylimits consistencyof(int64_t n, uint64_t *table);

// The largest odd q up to `consistent`, an odd limit in which N is
// consistent, in whose q-odd-limit no two different ratios land on the same
// step modulo N.
int32_t distinctlimit(int64_t n, int32_t consistent, uint64_t *table);

#endif  // EDORATIOS_EXACT_H_
