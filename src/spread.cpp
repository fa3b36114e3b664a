#include "spread.h"

#include <algorithm>

#include "harmonics.h"
#include "harmonicsinternal.h"

// The true residuals lie within [t, t + margin) of their 64-bit ones t, so
// the true spread lies within margin of the 64-bit one either way, and is
// decided unless that is within margin of 1/2. Only the top can wrap: a
// residual t near 1/2 may truly be past it, and so near -1/2. At the bottom
// the true value is above t, and the residual of 1 is exactly 0.
//
// 128 bits decide the rest exactly: there a residual is off by less than N
// units of 2^-128, 5.9e-27 of a step for N up to 10^12, while N log2(a/b)
// for odd a and b up to 999 keeps more than 8e-19 of a step from every
// half, which is where a nearest step or a spread of 1/2 would be decided
// (tests/harmoniclogs.py works it out from the continued fractions of the
// logarithms, and CI checks that it holds).
spreadverdict verdictof(int64_t lowest, int64_t highest, uint64_t margin) {
  if (highest > INT64_MAX - static_cast<int64_t>(margin))
    return spreadundecided;
  const uint64_t spread =
      static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest);
  const uint64_t half = static_cast<uint64_t>(1) << 63;
  if (spread <= half - margin) return spreadbelow;
  if (spread >= half + margin) return spreadabove;
  return spreadundecided;
}

// Kept out of line: the callers that fall back to it are hot, and it is rare.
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

int32_t firstspread(int64_t n, int32_t q) {
  const uint64_t margin = static_cast<uint64_t>(n);
  const uint64_t below = surelybelow(margin);
  int64_t lowest = 0;
  int64_t highest = 0;
  int32_t h = 3;
  for (; h <= q; h += 2) {
    const int64_t t = quickresidual(static_cast<uint64_t>(n), logof(h).high);
    lowest = std::min(lowest, t);
    highest = std::max(highest, t);
    if (static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest) > below)
      break;
  }
  switch (verdictof(lowest, highest, margin)) {
    case spreadbelow:
      return q + 2;
    case spreadabove:
      return h;
    case spreadundecided:
      break;
  }
  return firstspreadexactly(n, q);
}

namespace {

// Whether N is consistent in the q-odd-limit, from the extremes of the
// 64-bit residuals of every odd harmonic up to q, or of those up to where
// their spread passed surelybelow: the verdict on them, or the 128 bits
// where it is undecided.
bool consistentfrom(int64_t n, int32_t q, int64_t lowest, int64_t highest,
                    uint64_t margin) {
  switch (verdictof(lowest, highest, margin)) {
    case spreadbelow:
      return true;
    case spreadabove:
      return false;
    case spreadundecided:
      break;
  }
  return firstspreadexactly(n, q) > q;
}

// Takes the residuals of the harmonics from `at` on, rising, up to `end`
// or past q, into the extremes; true once their spread is past `below`.
bool spreadpast(uint64_t n, const int32_t *at, const int32_t *end, int32_t q,
                uint64_t below, int64_t &lowest, int64_t &highest) {
  for (; at != end && *at <= q; ++at) {
    const int64_t t = quickresidual(n, logof(*at).high);
    lowest = std::min(lowest, t);
    highest = std::max(highest, t);
    if (static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest) > below)
      return true;
  }
  return false;
}

}  // namespace

// The order does not change the spread, so the primes come first: a
// prime's residual is new, while a composite's is, where N is consistent,
// the sum of its factors', and most N fail on a prime.
bool consistentin(int64_t n, int32_t q) {
  const uint64_t margin = static_cast<uint64_t>(n);
  const uint64_t below = surelybelow(margin);
  int64_t lowest = 0;
  int64_t highest = 0;
  const int32_t *const order = harmonicsbyprimes.harmonics;
  const int32_t *const composites = order + harmonicsbyprimes.primes;
  const int32_t *const end = order + (maxharmonic - 1) / 2;
  if (!spreadpast(margin, order, composites, q, below, lowest, highest))
    spreadpast(margin, composites, end, q, below, lowest, highest);
  return consistentfrom(n, q, lowest, highest, margin);
}

namespace {

powerfilter powerfilterfor(int32_t h, int32_t limit, int64_t largest) {
  int k = 0;
  for (int64_t power = h; power <= limit; power *= h) ++k;
  if (k < 2) return {0, UINT64_MAX};  // passes every residual
  const uint64_t half = static_cast<uint64_t>(1) << 63;
  const uint64_t bound = half / k + (half % k != 0 ? 1 : 0);
  const uint64_t margin = static_cast<uint64_t>(largest) + 1;
  return {bound + margin, 2 * bound + margin - 1};
}

}  // namespace

// Bit k of an arc's word is set where the arc meets the residuals that
// pass, taken back k steps. Set over a run of arcs, it toggles where the
// run starts and after where it ends, and each word is the XOR of the
// toggles up to it.
void maybemasksfor(const powerfilter &filter, uint64_t step,
                   maybemasks &masks) {
  const uint64_t arc = static_cast<uint64_t>(1) << arcshift;
  // A run of nearly the whole circle could end in the arc it starts in;
  // such a filter passes nearly every N, and its words pass all.
  if (filter.top >= UINT64_MAX - arc) {
    std::fill(masks, masks + arcs, UINT64_MAX);
    return;
  }
  uint64_t toggles[arcs + 1] = {};
  for (int k = 0; k < 64; ++k) {
    const uint64_t bit = static_cast<uint64_t>(1) << k;
    const uint64_t from = 0 - filter.bias - static_cast<uint64_t>(k) * step;
    const uint64_t to = from + filter.top;
    if (to < from) toggles[0] ^= bit;  // the run goes round past 0
    toggles[arcof(from)] ^= bit;
    toggles[arcof(to) + 1] ^= bit;
  }
  uint64_t word = 0;
  for (int a = 0; a < arcs; ++a) masks[a] = word ^= toggles[a];
}

spreadplan planfor(int32_t limit, int64_t largest) {
  spreadplan plan = {};
  for (int i = 0; i < 3; ++i) {
    plan.filters[i] = powerfilterfor(filtered[i], limit, largest);
    plan.steps[i] = filtered[i] <= limit ? logof(filtered[i]).high : 0;
  }
  plan.limit = limit;
  plan.margin = static_cast<uint64_t>(largest) + 1;
  for (int32_t h : harmonicsbyprimes.harmonics)
    if (h <= limit && h > 7) plan.fractions[plan.count++] = logof(h).high;
  return plan;
}

bool survives(int64_t n, const spreadplan &plan, uint64_t early3,
              uint64_t early5, uint64_t early7) {
  const uint64_t below = surelybelow(plan.margin);
  const int64_t t3 = static_cast<int64_t>(early3);
  const int64_t t5 = static_cast<int64_t>(early5);
  const int64_t t7 = static_cast<int64_t>(early7);
  int64_t lowest = std::min({int64_t{0}, t3, t5, t7});
  int64_t highest = std::max({int64_t{0}, t3, t5, t7});
  uint64_t spread =
      static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest);
  for (const uint64_t *f = plan.fractions, *end = f + plan.count;
       spread <= below && f != end; ++f) {
    const int64_t t = quickresidual(static_cast<uint64_t>(n), *f);
    lowest = std::min(lowest, t);
    highest = std::max(highest, t);
    spread = static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest);
  }
  return consistentfrom(n, plan.limit, lowest, highest, plan.margin);
}
