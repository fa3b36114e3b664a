// What the search over N shares with the harmonics: the fixed-point
// logarithms of the odd harmonics, and their residuals fast and exact.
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

// The largest odd q up to `consistent`, an odd limit in which N is
// consistent, in whose q-odd-limit no two different ratios land on the same
// step modulo N. `table` is as consistencyof has it.
int32_t distinctlimit(int64_t n, int32_t consistent, uint64_t *table);

// N log2 h less its nearest step in units of 2^-64, from N times the high
// word of the fraction alone, which wraps to the signed residual.
inline int64_t quickresidual(uint64_t n, uint64_t fraction) {
  return static_cast<int64_t>(n * fraction);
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

#endif  // EDORATIOS_HARMONICSINTERNAL_H_
