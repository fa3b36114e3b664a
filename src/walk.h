// The walk of the odd parts of a prime limit, with their steps under a
// val or their exact size, from which the search keeps its candidates; and
// the fixed-point logarithms that place a ratio on its step exactly.
#ifndef EDORATIOS_WALK_H_
#define EDORATIOS_WALK_H_

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "search.h"

// Each prime's powers up to the largest that is at most maxterm.
inline constexpr int32_t powersof2[] = {1,    2,    4,     8,     16,   32,
                                        64,   128,  256,   512,   1024, 2048,
                                        4096, 8192, 16384, 32768, 65536};
inline constexpr int32_t powersof3[] = {1,   3,    9,    27,    81,   243,
                                        729, 2187, 6561, 19683, 59049};
inline constexpr int32_t powersof5[] = {1, 5, 25, 125, 625, 3125, 15625, 78125};
inline constexpr int32_t powersof7[] = {1, 7, 49, 343, 2401, 16807};
inline constexpr int32_t powersof11[] = {1, 11, 121, 1331, 14641};
inline constexpr int32_t powersof13[] = {1, 13, 169, 2197, 28561};
inline constexpr int32_t powersof17[] = {1, 17, 289, 4913, 83521};
inline constexpr int32_t powersof19[] = {1, 19, 361, 6859};
inline constexpr int32_t powersof23[] = {1, 23, 529, 12167};

template <size_t size>
constexpr int boundof(const int32_t (&)[size]) {
  return static_cast<int>(size) - 1;
}

inline constexpr const int32_t *powers[maxprimes] = {
    powersof2,  powersof3,  powersof5,  powersof7, powersof11,
    powersof13, powersof17, powersof19, powersof23};
inline constexpr int exponentbounds[maxprimes] = {
    boundof(powersof2),  boundof(powersof3),  boundof(powersof5),
    boundof(powersof7),  boundof(powersof11), boundof(powersof13),
    boundof(powersof17), boundof(powersof19), boundof(powersof23)};

// Base-2 logarithms in fixed point with 91 fractional bits, rounded down,
// from 120-digit decimal arithmetic.
__extension__ typedef __int128 fixed;
const int logbits = 91;

__extension__ typedef unsigned __int128 unsignedfixed;

constexpr fixed fixedof(uint64_t high, uint64_t low) {
  return static_cast<fixed>(static_cast<unsignedfixed>(high) << 64 | low);
}

inline constexpr fixed fixedlogs[maxprimes] = {
    static_cast<fixed>(1) << logbits,
    fixedof(0xcae00d1, 0xcfdeb43cfd005890),
    fixedof(0x12934f09, 0x79a3715fc9257edf),
    fixedof(0x1675767f, 0x54042cd99956481d),
    fixedof(0x1bacea7c, 0x065d41dfc7d7c332),
    fixedof(0x1d9a8023, 0x91e232f34bb6d0e4),
    fixedof(0x20b31fb7, 0xd64898b3e6629c13),
    fixedof(0x21fbc16b, 0x902680a23a8d998a),
    fixedof(0x24304140, 0x358ea9962095d4a6)};

// round(N * log2 r) from the fixed-point logarithm of r, the sum of its
// exponents times the logarithms above. A double is not enough: at
// N = 112,822,303, N log2(3/2) lies 1.2e-9 of a step from a half, and a
// double's product is off by up to 1e-8 there. This cannot misround for
// N < 2^31 and terms within 99999. Each logarithm is less than a unit
// below its own value, and the terms of r have at most 17 odd prime factors
// between them (tests/nearesthalf.py counts them), so N times the sum is off
// by less than 17 * 2^31 units, 1.5e-17 of a step. To come that near a half,
// (2k + 1) / 2N would have to be a convergent of log2 r whose denominator
// times the next partial quotient plus 2 exceeds 3.4e16; over every odd
// part within 99999 and denominators up to 2^32, the largest such product
// is 9.9e14 (tests/nearesthalf.py), so every value lies more than 5e-16 of
// a step from a half. The product fits: it is below 2^31 * 17 * 2^91.
inline int64_t roundedsteps(int32_t n, fixed logarithm) {
  const fixed scaled = static_cast<fixed>(n) * logarithm;
  return static_cast<int64_t>(
      (scaled + (static_cast<fixed>(1) << (logbits - 1))) >> logbits);
}

// The fixed-point logarithm of a ratio of primes up to 23.
fixed fixedlogof(ratio r);

// The largest exponent of the prime at `index` whose power is at most k.
int boundwithin(int index, int32_t k);

// An odd prime as the walk sees it: its step count, its logarithm, its
// exponent bound, its powers, and the lowest table that a ratio with it
// belongs to.
struct oddprime {
  int64_t steps;
  fixed logarithm;
  int bound;
  const int32_t *powers;
  int32_t table;
};

// The odd primes of a scope, highest first, as the walk nests them, with
// exponents bounded by `largestodd`, the largest odd part of a term.
int oddprimesof(const searchscope &scope, const mapping &map,
                int32_t largestodd, oddprime *odd);

// The odd primes' share of a ratio: its odd numerator and denominator, the
// steps the val puts them on, their logarithm and the lowest table the ratio
// belongs to.
struct oddpart {
  int64_t numerator;
  int64_t denominator;
  int64_t step;
  fixed logarithm;
  int32_t table;
};

template <bool direct>
oddpart withexponent(oddpart part, const oddprime &prime, int exponent) {
  if (exponent > 0)
    part.numerator *= prime.powers[exponent];
  else
    part.denominator *= prime.powers[-exponent];
  if constexpr (direct)
    part.logarithm += exponent * prime.logarithm;
  else
    part.step += exponent * prime.steps;
  if (exponent != 0 && prime.table > part.table) part.table = prime.table;
  return part;
}

// The innermost level, where most parts are visited, keeps fewer values
// alive: it multiplies a term by the prime from one part to the next and
// adds its steps, rather than taking each power from the part it started
// from. A term passes `largest` before the exponent passes its bound, which
// is the largest power within it. The innermost prime is 3, which belongs
// to the lowest table, so every part has the table of the part it starts
// from, and its bound, which tightens as the walk fills the tables.
template <bool direct, bool bounded, typename visit, typename state>
[[gnu::always_inline]] inline void walklast(const oddprime &prime,
                                            int32_t largest,
                                            const complexity *bounds,
                                            const oddpart &part, visit &f,
                                            state &shared) {
  // What the visits change is a local of the loops, kept in registers.
  state local = shared;
  assert(prime.table == 0 && "the innermost prime is of the lowest table");
  const int64_t p = prime.powers[1];
  const complexity &bound = bounds[part.table];
  const auto within = [&](const oddpart &q) {
    return !bounded || q.numerator * q.denominator < bound;
  };
  oddpart next = part;
  const auto step = [&](int direction) {
    if constexpr (direct)
      next.logarithm += direction * prime.logarithm;
    else
      next.step += direction * prime.steps;
  };
  if (within(part)) {
    f(part, local);
    for (;;) {
      next.numerator *= p;
      step(1);
      if (next.numerator > largest || !within(next)) break;
      f(next, local);
    }
  }
  next.numerator = part.numerator;
  next.step = part.step;
  next.logarithm = part.logarithm;
  for (;;) {
    next.denominator *= p;
    step(-1);
    if (next.denominator > largest || !within(next)) break;
    f(next, local);
  }
  shared = local;
}

// Visits every odd part whose numerator and denominator are both at most
// `largest` and whose own complexity is below the bound of its table. A loop
// ends as soon as its power passes either, since a larger exponent only makes
// the part larger and its table no lower. Of the 280,665 odd parts of 3 to 13
// whose exponents are each within their bounds, 21,079 have both terms
// within 99999.
// The depth is a constant of each instance, so that the loops nest as if
// written out; so is whether the part's logarithm or its steps are summed,
// and whether the tables bound it at all.
template <int levels, bool direct, bool bounded, typename visit, typename state>
void walklevels(const oddprime *prime, int32_t largest,
                const complexity *bounds, const oddpart &part, visit &f,
                state &shared) {
  if constexpr (levels == 1) {
    walklast<direct, bounded>(*prime, largest, bounds, part, f, shared);
  } else {
    // False once the part passes a bound, which ends the loop: the
    // exponent rises from 0, then falls from -1.
    const auto descend = [&](int e) {
      const oddpart next = withexponent<direct>(part, *prime, e);
      if (next.numerator > largest || next.denominator > largest ||
          (bounded && next.numerator * next.denominator >= bounds[next.table]))
        return false;
      if constexpr (levels == 2)
        walklast<direct, bounded>(prime[1], largest, bounds, next, f, shared);
      else
        walklevels<levels - 1, direct, bounded>(prime + 1, largest, bounds,
                                                next, f, shared);
      return true;
    };
    for (int e = 0; e <= prime->bound && descend(e); ++e) {
    }
    for (int e = -1; e >= -prime->bound && descend(e); --e) {
    }
  }
}

// Walks the `count` odd primes from `odd` on, with an instance of that
// depth, from 1/1 on the steps `start`.
// A visit is given the part and what the visits change, `shared`.
template <bool direct, bool bounded, typename visit, typename state,
          int levels = 1>
void walkoddparts(const oddprime *odd, int count, int32_t largest,
                  const complexity *bounds, int64_t start, visit &f,
                  state &shared) {
  if constexpr (levels < maxprimes) {
    if (count != levels)
      return walkoddparts<direct, bounded, visit, state, levels + 1>(
          odd, count, largest, bounds, start, f, shared);
    walklevels<levels, direct, bounded>(odd, largest, bounds,
                                        oddpart{1, 1, start, 0, 0}, f, shared);
  }
}

// The terms times 2 to the e, if both are then within `largest`. Past 2 to
// the farthest, a term passes any largest term, and short of it the shift
// stays within 64 bits.
[[gnu::always_inline]] inline bool withtwo(int64_t numerator,
                                           int64_t denominator, int64_t e,
                                           int32_t largest, ratio &value) {
  const int64_t farthest = 40;
  static_assert(maxterm < int64_t{1} << (63 - farthest),
                "a term shifted short of the farthest fits");
  if (e > 0) {
    if (e > farthest) return false;
    numerator <<= e;
  } else {
    if (e < -farthest) return false;
    denominator <<= -e;
  }
  if (numerator > largest || denominator > largest) return false;
  value =
      ratio{static_cast<int32_t>(numerator), static_cast<int32_t>(denominator)};
  return true;
}

#endif  // EDORATIOS_WALK_H_
