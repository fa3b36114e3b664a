/*
 * Steps the walk towards a generator held as a long double, and lays out chains of generators in
 * rising order. A step reads the scale off the bounds before it narrows them.
 */
#include "sternbrocot.h"

#include <algorithm>
#include <cmath>

namespace {

__extension__ typedef __int128 wide;

}  // namespace

bool nextscale(sternbrocot &w, long double x, mosscale &scale,
               long double &largestep, long double &smallstep) {
  const int64_t up = w.left + w.right;
  const int64_t down = w.leftdown + w.rightdown;
  const long double side =
      static_cast<long double>(up) - x * static_cast<long double>(down);
  // Divided through by `down`, this ends the walk where the mediant is within 1e-15 of x.
  if (std::fabs(side) <= 1e-15L * static_cast<long double>(down)) return false;
  scaleof<long double>(w, static_cast<long double>(w.leftdown) * x - w.left,
                       w.right - static_cast<long double>(w.rightdown) * x,
                       scale, largestep, smallstep);
  takemediant(w, side < 0, up, down);
  return true;
}

void chaininperiod(int64_t g, int64_t period, int64_t count, int64_t *notes) {
  // The product is taken in 128 bits, as i * g can pass 2^63. For g 7, period 12 and count 5: 0 7
  // 2 9 4, sorted to 0 2 4 7 9, then 12.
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
