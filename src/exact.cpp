#include "exact.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

const int32_t primes[maxprimes] = {2, 3, 5, 7, 11, 13, 17, 19, 23};

int primeindex(int32_t p) {
  for (int i = 0; i < maxprimes; ++i)
    if (primes[i] == p) return i;
  return -1;
}

const harmoniclog harmoniclogs[(maxharmonic + 1) / 2] = {
#include "harmoniclogs.inc"
};

namespace {

// N times the fraction of log2 h: the whole steps it makes, and what is left,
// in units of 2^-128.
struct product {
  uint64_t whole;
  unsignedwide fraction;
};

product timesfraction(uint64_t n, const harmoniclog &log) {
  const unsignedwide low = static_cast<unsignedwide>(n) * log.low;
  const unsignedwide high = static_cast<unsignedwide>(n) * log.high;
  const unsignedwide middle =
      (high & UINT64_MAX) + static_cast<uint64_t>(low >> 64);
  return {
      static_cast<uint64_t>(high >> 64) + static_cast<uint64_t>(middle >> 64),
      middle << 64 | static_cast<uint64_t>(low)};
}

}  // namespace

signedwide exactresidual(int64_t n, int32_t h) {
  return static_cast<signedwide>(timesfraction(n, logof(h)).fraction);
}

harmonicstep nearestharmonic(int64_t n, int32_t h) {
  const product p = timesfraction(static_cast<uint64_t>(n), logof(h));
  const signedwide residual = static_cast<signedwide>(p.fraction);
  const int64_t steps = n * logof(h).whole + static_cast<int64_t>(p.whole) +
                        (residual < 0 ? 1 : 0);
  return {steps, std::ldexp(static_cast<long double>(residual), -128)};
}

// Further out than the closest, the counts lie by turns on the far side of
// N log2 p from it and beyond it. N log2 p is never a whole number, and
// lies much further from one than its residual's error, so the residual's
// sign says on which side of the closest it is.
// Below 0 the counts are those of -N turned round.
int64_t wartedsteps(int64_t n, int index, int wart) {
  if (n < 0) return -wartedsteps(-n, index, wart);
  if (index == 0) return n + (wart + 1) / 2 * (wart % 2 == 1 ? 1 : -1);
  const int64_t closest = nearestharmonic(n, primes[index]).steps;
  if (wart == 0) return closest;
  const int64_t away = exactresidual(n, primes[index]) < 0 ? -1 : 1;
  const int64_t distance = (wart + 1) / 2;
  return wart % 2 == 1 ? closest + away * distance : closest - away * distance;
}

namespace {

// N log2 of an interval: a whole number of steps and a fraction of one,
// from 0 up to, not at, one step. The nearest step of a prime and N log2 p
// less it, in 2^-128 of a step, are exact to less than N units. The residuals
// are shifted down so that the sum of nine of them, each times its exponent,
// stays within 128 bits: by 10 bits for exponents of at most 63, the terms of a
// ratio below 2^63, whose odd exponents add up to at most 78, so the sum is off
// by less than 78 (N + 2^10) units of 2^-128: 2^-81.6 of a step up to 10^12.
// That settles the nearest step wherever N log2 of the ratio is further than
// that from a half. Terms that large are past what the continued fractions
// of tests/harmoniclogs.py cover, so nearer ones are not ruled out by
// proof; such a ratio is rounded on this sum, and so is any interval that
// its own bound of error cannot settle, which the caller is told of.
struct intervalsize {
  signedwide steps;
  signedwide fraction;  // from 0 up to one step, in units of 2^-(128 - shift)
  int shift;
  unsignedwide error;  // units of the fraction it may be off by
};

intervalsize exactsize(int64_t n, const int64_t *exponents) {
  int bits = 0;
  for (int p = 1; p < maxprimes; ++p) {
    const uint64_t e = exponents[p] < 0
                           ? 0 - static_cast<uint64_t>(exponents[p])
                           : static_cast<uint64_t>(exponents[p]);
    if (e != 0) bits = std::max(bits, 64 - __builtin_clzll(e));
  }
  intervalsize x = {signedwide{exponents[0]} * n, 0, std::max(10, bits + 4), 0};
  for (int p = 1; p < maxprimes; ++p) {
    if (exponents[p] == 0) continue;
    const harmonicstep nearest = nearestharmonic(n, primes[p]);
    x.steps += signedwide{exponents[p]} * nearest.steps;
    x.fraction += exponents[p] * (exactresidual(n, primes[p]) >> x.shift);
    const uint64_t e = exponents[p] < 0
                           ? 0 - static_cast<uint64_t>(exponents[p])
                           : static_cast<uint64_t>(exponents[p]);
    x.error += static_cast<unsignedwide>(e) *
               ((static_cast<uint64_t>(n) >> x.shift) + 2);
  }
  const int bitsof = 128 - x.shift;
  const signedwide whole = x.fraction >> bitsof;
  x.steps += whole;
  x.fraction -= whole << bitsof;
  return x;
}

}  // namespace

ratiostep neareststepof(int64_t n, const givenratio &r) {
  int64_t exponents[maxprimes];
  for (int p = 0; p < maxprimes; ++p) exponents[p] = r.exponents[p];
  intervalstep step;
  neareststepof(n, exponents, step);
  return {static_cast<int64_t>(step.nearest), step.offset};
}

bool neareststepof(int64_t n, const int64_t *exponents, intervalstep &step) {
  const intervalsize x = exactsize(n, exponents);
  const int bitsof = 128 - x.shift;
  const signedwide half = signedwide{1} << (bitsof - 1);
  const bool up = x.fraction >= half;
  const long double fraction =
      std::ldexp(static_cast<long double>(x.fraction), -bitsof);
  step = {x.steps + (up ? 1 : 0), fraction - (up ? 1 : 0)};
  const signedwide distance = x.fraction - half;
  return static_cast<unsignedwide>(distance < 0 ? -distance : distance) >
         x.error;
}

// The exponents, below 2^50, times the 128-bit logarithms of the primes,
// summed in units of 2^-64 of an octave, which keeps nine products of 2^50
// by 5 * 2^64 within 128 bits. Each logarithm is below its value by less
// than 2^-128 and the low words' sum is cut to a unit, so the sum is off by
// less than two units.
int signofsize(const int64_t *y) {
  signedwide high = 0;
  signedwide low = 0;
  for (int p = 0; p < maxprimes; ++p) {
    if (y[p] == 0) continue;
    if (p == 0) {
      high += static_cast<signedwide>(y[p]) << 64;
      continue;
    }
    const harmoniclog &l = logof(primes[p]);
    const signedwide whole = (static_cast<signedwide>(l.whole) << 64) +
                             static_cast<signedwide>(l.high);
    high += y[p] * whole;
    low += y[p] * static_cast<signedwide>(l.low);
  }
  const signedwide sum = high + (low >> 64);
  if (sum > 4) return 1;
  if (sum < -4) return -1;
  return 0;
}

// Past 2^50, as the size of one step of a division of one step: the
// whole part and fraction of log2 of the interval with their bound of
// error, from which the sign is plain unless it lies within that of 0.
int signofinterval(const int64_t *exponents) {
  bool small = true;
  for (int p = 0; p < maxprimes; ++p)
    small = small && exponents[p] < (int64_t{1} << 49) &&
            exponents[p] > -(int64_t{1} << 49);
  if (small) return signofsize(exponents);
  const intervalsize x = exactsize(1, exponents);
  const signedwide one = signedwide{1} << (128 - x.shift);
  const unsignedwide error = x.error;
  if (x.steps >= 1) return 1;
  if (x.steps == 0)
    return static_cast<unsignedwide>(x.fraction) > error ? 1 : 0;
  if (x.steps <= -2) return -1;
  return static_cast<unsignedwide>(one - x.fraction) > error ? -1 : 0;
}

// 128 bits decide what 64 cannot: there a residual is off by less than N
// units of 2^-128, a spread by 5.9e-26 of a step for N up to 10^13, while
// N log2(a/b) for odd a and b up to 999 keeps more than 6.1e-20 of a step
// from every half, which is where a nearest step or a spread of 1/2 would be
// decided (tests/harmoniclogs.py works it out from the continued fractions of
// the logarithms, and CI checks that it holds). Kept out of line: the callers
// that fall back to it are hot, and it is rare.
[[gnu::noinline]] int32_t firstspreadexactly(int64_t n, int32_t q) {
  signedwide lowest = 0;
  signedwide highest = 0;
  const unsignedwide half = static_cast<unsignedwide>(1) << 127;
  for (int32_t h = 3; h <= q; h += 2) {
    const signedwide t = exactresidual(n, h);
    lowest = std::min(lowest, t);
    highest = std::max(highest, t);
    if (static_cast<unsignedwide>(highest) -
            static_cast<unsignedwide>(lowest) >=
        half)
      return h;
  }
  return q + 2;
}

// Where N is consistent up to q, the spread goes on from q + 2 in rising
// order, the first harmonic that widens it being where N stops.
int32_t limitpast(int64_t n, spreadwatch w, int32_t q, spreadverdict v) {
  switch (v) {
    case spreadabove:
      return -1;
    case spreadundecided: {
      const int32_t limit = firstspreadexactly(n, maxharmonic) - 2;
      return limit >= q ? limit : -1;
    }
    case spreadbelow:
      break;
  }
  const uint64_t un = static_cast<uint64_t>(n);
  for (int32_t h = q + 2; h <= maxharmonic; h += 2) {
    if (!widens(w, quickresidual(un, logof(h).high))) continue;
    return verdictof(w) == spreadabove ? h - 2
                                       : firstspreadexactly(n, maxharmonic) - 2;
  }
  return maxharmonic;
}

namespace {

// Takes the residuals of the harmonics from `at` on, rising, up to `end` or
// past q; true once they widen the watch.
bool widensover(spreadwatch &w, uint64_t n, const int32_t *at,
                const int32_t *end, int32_t q) {
  for (; at != end && *at <= q; ++at)
    if (widens(w, quickresidual(n, logof(*at).high))) return true;
  return false;
}

}  // namespace

spreadwatch watchupto(int64_t n, int32_t q) {
  const uint64_t un = static_cast<uint64_t>(n);
  spreadwatch w = watchfor(un);
  const int32_t *const order = harmonicsbyprimes.harmonics;
  const int32_t *const composites = order + harmonicsbyprimes.primes;
  const int32_t *const end = order + (maxharmonic - 1) / 2;
  if (!widensover(w, un, order, composites, q))
    widensover(w, un, composites, end, q);
  return w;
}

bool consistentin(int64_t n, int32_t q) {
  switch (verdictof(watchupto(n, q))) {
    case spreadbelow:
      return true;
    case spreadabove:
      return false;
    case spreadundecided:
      break;
  }
  return firstspreadexactly(n, q) > q;
}

namespace {

// The steps of an octave-reduced ratio modulo N, as a key of the table: 0
// is an empty entry.
uint64_t keyof(int64_t steps, int64_t n) {
  const int64_t reduced = steps % n;
  return static_cast<uint64_t>(reduced < 0 ? reduced + n : reduced) + 1;
}

// Puts the key into the open-addressed table of `mask` + 1 entries; false
// if it was there already.
bool insertkey(uint64_t *table, uint64_t mask, uint64_t key) {
  for (uint64_t at = (key * 0x9e3779b97f4a7c15u) >> 20 & mask;;
       at = (at + 1) & mask) {
    if (table[at] == key) return false;
    if (table[at] == 0) {
      table[at] = key;
      return true;
    }
  }
}

}  // namespace

// With consistency in an odd limit, a/b lands on the nearest step of a less
// that of b; a new harmonic h brings the ratios h/b and b/h for the odd b
// below it that share no factor with it, as the others reduce to ratios
// already there.
int32_t distinctlimit(int64_t n, int32_t consistent, uint64_t *table) {
  int64_t steps[(maxharmonic + 1) / 2];
  for (int32_t h = 1; h <= consistent; h += 2)
    steps[(h - 1) / 2] = nearestharmonic(n, h).steps;
  // At most 1 + (q + 1)(q - 1) / 4 ratios, kept at most half full.
  const uint64_t ratios =
      1 + static_cast<uint64_t>(consistent + 1) * (consistent - 1) / 4;
  uint64_t size = 16;
  while (size < 2 * ratios) size *= 2;
  const uint64_t mask = size - 1;
  insertkey(table, mask, keyof(0, n));
  int32_t distinct = consistent;
  for (int32_t h = 3; h <= consistent && distinct == consistent; h += 2) {
    for (int32_t b = 1; b < h; b += 2) {
      if (std::gcd(h, b) != 1) continue;
      const int64_t up = steps[(h - 1) / 2] - steps[(b - 1) / 2];
      if (!insertkey(table, mask, keyof(up, n)) ||
          !insertkey(table, mask, keyof(-up, n))) {
        distinct = h - 2;
        break;
      }
    }
  }
  std::memset(table, 0, size * sizeof table[0]);
  return distinct;
}

consistencylimits consistencyof(int64_t n, uint64_t *table) {
  const int32_t consistent =
      limitatleast(n, watchfor(static_cast<uint64_t>(n)), 1);
  return {consistent, distinctlimit(n, consistent, table)};
}
