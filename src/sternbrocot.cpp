#include "sternbrocot.h"

#include <algorithm>
#include <cmath>

namespace {

__extension__ typedef __int128 wide;

// The scale of the mediant of the bounds, whose steps are `below`, the
// generator less the left bound's periods over its denominator, q1 g - p1
// P, of which there are as many as the right bound's denominator, and
// `above`, p2 P - q2 g, as many as the left's; the two add up to the
// period, as adjacent bounds have p2 q1 - p1 q2 = 1.
template <typename size>
void scaleof(const sternbrocot &w, size below, size above, mosscale &scale,
             size &largestep, size &smallstep) {
  scale.notes = w.leftdown + w.rightdown;
  const bool belowlarger = below > above;
  scale.large = belowlarger ? w.rightdown : w.leftdown;
  scale.small = belowlarger ? w.leftdown : w.rightdown;
  largestep = belowlarger ? below : above;
  smallstep = belowlarger ? above : below;
}

// The mediant up/down replaces the bound on its own side of the generator.
void takemediant(sternbrocot &w, bool left, int64_t up, int64_t down) {
  if (left) {
    w.left = up;
    w.leftdown = down;
  } else {
    w.right = up;
    w.rightdown = down;
  }
}

}  // namespace

bool nextscale(sternbrocot &w, int64_t g, int64_t period, mosscale &scale,
               int64_t &largestep, int64_t &smallstep) {
  const int64_t up = w.left + w.right;
  const int64_t down = w.leftdown + w.rightdown;
  // The mediant against g/period, without a division.
  const wide side =
      static_cast<wide>(up) * period - static_cast<wide>(g) * down;
  if (side == 0) return false;
  scaleof<int64_t>(w, w.leftdown * g - w.left * period,
                   w.right * period - w.rightdown * g, scale, largestep,
                   smallstep);
  takemediant(w, side < 0, up, down);
  return true;
}

bool nextscale(sternbrocot &w, long double x, mosscale &scale,
               long double &largestep, long double &smallstep) {
  const int64_t up = w.left + w.right;
  const int64_t down = w.leftdown + w.rightdown;
  const long double side =
      static_cast<long double>(up) - x * static_cast<long double>(down);
  if (std::fabs(side) <= 1e-15L * static_cast<long double>(down)) return false;
  scaleof<long double>(w, static_cast<long double>(w.leftdown) * x - w.left,
                       w.right - static_cast<long double>(w.rightdown) * x,
                       scale, largestep, smallstep);
  takemediant(w, side < 0, up, down);
  return true;
}

void chaininperiod(int64_t g, int64_t period, int64_t count, int64_t *notes) {
  for (int64_t i = 0; i < count; ++i)
    notes[i] = static_cast<int64_t>(wide{i} * g % period);
  std::sort(notes, notes + count);
  notes[count] = period;
}

void chaininperiod(long double g, long double period, int64_t count,
                   long double *notes) {
  for (int64_t i = 0; i < count; ++i) {
    const long double c = static_cast<long double>(i) * g;
    notes[i] = c - std::floor(c / period) * period;
  }
  std::sort(notes, notes + count);
  notes[count] = period;
}
