// What the search over N shares with the harmonics: the fixed-point
// logarithms of the odd harmonics and the test of a spread, fast and exact.
#ifndef EDORATIOS_HARMONICSINTERNAL_H_
#define EDORATIOS_HARMONICSINTERNAL_H_

#include <algorithm>
#include <cstdint>

#include "harmonics.h"

__extension__ typedef unsigned __int128 unsignedwide;
__extension__ typedef __int128 signedwide;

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
// times that of log2 h, read as signed.
signedwide exactresidual(int64_t n, int32_t h);

// The first odd harmonic up to q at which those of 1 to it spread by 1/2
// or more, or q + 2, in 128-bit fixed point.
int32_t firstspreadexactly(int64_t n, int32_t q);

// The largest odd q up to `consistent`, an odd limit in which N is
// consistent, in whose q-odd-limit no two different ratios land on the same
// step modulo N. `table` is as consistencyof has it.
int32_t distinctlimit(int64_t n, int32_t consistent, uint64_t *table);

// N log2 h less its nearest step in units of 2^-64, from N times the high
// word of the fraction alone, which wraps to the signed residual.
inline int64_t quickresidual(uint64_t n, uint64_t fraction) {
  return static_cast<int64_t>(n * fraction);
}

// Whether a residual as high as `highest`, or as low as `lowest`, might
// have wrapped round from the other end, being as much as `margin` units
// below its value.
inline bool nearwrap(int64_t highest, int64_t lowest, uint64_t margin) {
  return highest > INT64_MAX - static_cast<int64_t>(margin) ||
         lowest < INT64_MIN + static_cast<int64_t>(margin);
}

// The first odd harmonic up to q at which the residuals of 1 to it spread
// by 1/2 or more, or q + 2: where that harmonic is, N is consistent in the
// odd limits below it and in none from it on.
//
// A residual from the high word alone is at most N units of 2^-64 below
// its value, as each word of a fraction is rounded down. So a spread
// within 2N units of 1/2, or a residual within N units of -1/2 or 1/2,
// where it might wrap, could be misjudged, and then the same test is made
// in 128 bits, which is exact: there a residual is off by less than N
// units of 2^-128, 5.9e-27 of a step for N up to 10^12, while N log2(a/b)
// for odd a and b up to 999 keeps more than 8e-19 of a step from every
// half, which is where a nearest step or a spread of 1/2 would be decided
// (tests/harmoniclogs.py works it out from the continued fractions of the
// logarithms, and CI checks that it holds).
inline int32_t firstspread(int64_t n, int32_t q) {
  const uint64_t half = static_cast<uint64_t>(1) << 63;
  const uint64_t margin = static_cast<uint64_t>(n);
  int64_t lowest = 0;
  int64_t highest = 0;
  uint64_t before = 0;
  int32_t h = 3;
  for (; h <= q; h += 2) {
    const int64_t t = quickresidual(static_cast<uint64_t>(n), logof(h).high);
    lowest = std::min(lowest, t);
    highest = std::max(highest, t);
    const uint64_t spread =
        static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest);
    if (spread >= half) {
      if (spread - half < 2 * margin) return firstspreadexactly(n, q);
      break;
    }
    before = spread;
  }
  if (half - before <= 2 * margin || nearwrap(highest, lowest, margin))
    return firstspreadexactly(n, q);
  return h;
}

// The odd harmonics from 3 to maxharmonic, the primes first, each part
// rising, and the number of the primes.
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

// Whether N is consistent in the q-odd-limit: whether the residuals of the
// odd harmonics up to q spread by less than 1/2. The order does not change
// the spread, so the primes come first: a prime's residual is new, while a
// composite's is, where N is consistent, the sum of its factors', and most
// N fail on a prime. Exact as firstspread is.
inline bool consistentquickly(int64_t n, int32_t q) {
  const uint64_t half = static_cast<uint64_t>(1) << 63;
  const uint64_t margin = static_cast<uint64_t>(n);
  int64_t lowest = 0;
  int64_t highest = 0;
  const int32_t *const order = harmonicsbyprimes.harmonics;
  const int parts[2][2] = {{0, harmonicsbyprimes.primes},
                           {harmonicsbyprimes.primes, (maxharmonic - 1) / 2}};
  for (const auto &part : parts) {
    for (int i = part[0]; i < part[1] && order[i] <= q; ++i) {
      const int64_t t =
          quickresidual(static_cast<uint64_t>(n), logof(order[i]).high);
      lowest = std::min(lowest, t);
      highest = std::max(highest, t);
      const uint64_t spread =
          static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest);
      if (spread < half) continue;
      if (spread - half < 2 * margin || nearwrap(highest, lowest, margin))
        return firstspreadexactly(n, q) > q;
      return false;
    }
  }
  const uint64_t spread =
      static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest);
  if (half - spread <= 2 * margin || nearwrap(highest, lowest, margin))
    return firstspreadexactly(n, q) > q;
  return true;
}

#endif  // EDORATIOS_HARMONICSINTERNAL_H_
