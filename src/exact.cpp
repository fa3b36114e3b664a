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

uint64_t magnitude(int64_t e) {
  return e < 0 ? 0 - static_cast<uint64_t>(e) : static_cast<uint64_t>(e);
}

const limbs halfstep = {{0, uint64_t{1} << 63, 0, 0, 0}};

// A bound, below 2^107, or one less than 0, which is -1.
limbs widelimbs(unsignedwide bound) {
  return limbsof(static_cast<signedwide>(bound));
}

}  // namespace

// Each product of N log2 p, 192 bits, by an exponent of 64 is kept whole,
// so that the sum is off only by what the logarithms are: below by less
// than N |e| units for each prime of exponent e above 0, above by as much
// for each below 0.
intervalsize sizeinsteps(int64_t n, const int64_t *exponents) {
  const uint64_t un = static_cast<uint64_t>(n);
  const unsignedwide octaves = unsignedwide{magnitude(exponents[0])} * un;
  intervalsize x = {limbsof(0), 0, 0};
  x.value.limb[2] = static_cast<uint64_t>(octaves);
  x.value.limb[3] = static_cast<uint64_t>(octaves >> 64);
  if (exponents[0] < 0) x.value = negatelimbs(x.value);
  for (int p = 1; p < maxprimes; ++p) {
    if (exponents[p] == 0) continue;
    const harmoniclog &log = logof(primes[p]);
    const product part = timesfraction(un, log);
    const limbs size = {{static_cast<uint64_t>(part.fraction),
                         static_cast<uint64_t>(part.fraction >> 64),
                         un * static_cast<uint64_t>(log.whole) + part.whole, 0,
                         0}};
    const uint64_t e = magnitude(exponents[p]);
    const limbs term = timeslimb(size, e);
    x.value = exponents[p] > 0 ? addlimbs(x.value, term)
                               : subtractlimbs(x.value, term);
    (exponents[p] > 0 ? x.above : x.below) += unsignedwide{e} * un;
  }
  return x;
}

ratiostep neareststepof(int64_t n, const givenratio &r) {
  int64_t exponents[maxprimes];
  for (int p = 0; p < maxprimes; ++p) exponents[p] = r.exponents[p];
  intervalstep step;
  neareststepof(n, exponents, step);
  return {static_cast<int64_t>(step.nearest), step.offset};
}

// The true size lies strictly between its bounds, where the steps round
// as the lower bound does up to the last unit below the upper: the same
// whole steps, a half step up.
bool neareststepof(int64_t n, const int64_t *exponents, intervalstep &step) {
  const intervalsize x = sizeinsteps(n, exponents);
  const limbs up = addlimbs(x.value, halfstep);
  step.nearest = wholeof(up);
  step.offset = std::ldexp(static_cast<long double>(static_cast<signedwide>(
                               restof(up) - restof(halfstep))),
                           -128);
  if (x.below == 0 && x.above == 0) return true;
  const limbs lowest = subtractlimbs(up, widelimbs(x.below));
  const limbs highest = addlimbs(up, widelimbs(x.above - 1));
  return wholeof(lowest) == wholeof(highest);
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

// From the bounds of log2 of it, between which the true size lies.
int signofinterval(const int64_t *exponents) {
  const intervalsize x = sizeinsteps(1, exponents);
  if (x.below == 0 && x.above == 0)
    return exponents[0] > 0 ? 1 : exponents[0] < 0 ? -1 : 0;
  if (!isnegative(subtractlimbs(x.value, widelimbs(x.below)))) return 1;
  if (isnegative(addlimbs(x.value, widelimbs(x.above - 1)))) return -1;
  return 0;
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

}  // namespace

// With consistency in an odd limit, a/b lands on the nearest step of a less
// that of b; a new harmonic h brings the ratios h/b and b/h for the odd b
// below it that share no factor with it, as the others reduce to ratios
// already there.
// From N = q^2 on no two ratios can share a step: a/b and c/d on one step
// modulo N put N log2(ad/bc) within 1 of a multiple of N, the residuals of
// a, b, c and d being within 1/2 of each other; but ad and bc are odd,
// different and at most q^2, so the natural logarithm of ad/bc lies at
// least 1/(sqrt 2 q^2) from that of every power of 2, and N log2 of it at
// least 1/(sqrt 2 ln 2) > 1 from a multiple of N.
int32_t distinctlimit(int64_t n, int32_t consistent, uint64_t *table) {
  if (n >= int64_t{consistent} * consistent) return consistent;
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
