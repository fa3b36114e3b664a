// The Stern-Brocot walk from the bounds 0/1 and 1/1 towards a generator over
// its period: each mediant met before it is the number of notes in a
// period of a moment-of-symmetry scale, which has two sizes of step; and
// the chain of a generator laid out in its period, the notes of such a
// scale.
#ifndef EDORATIOS_STERNBROCOT_H_
#define EDORATIOS_STERNBROCOT_H_

#include <cstdint>

// The bounds of the walk, left/leftdown below the generator over the period
// and right/rightdown above it; in a walk towards g/P in steps, `below`,
// q1 g - p1 P of the left bound, and `above`, p2 P - q2 g of the right,
// once the first step has set them.
struct sternbrocot {
  int64_t left;
  int64_t leftdown;
  int64_t right;
  int64_t rightdown;
  int64_t below;
  int64_t above;
};

inline sternbrocot sternbrocotstart() { return {0, 1, 1, 1, 0, 0}; }

// A scale of the walk: its notes in a period, and how many of its steps are
// large and how many small.
struct mosscale {
  int64_t notes;
  int64_t large;
  int64_t small;
};

// The scale of the mediant of the bounds, whose steps are `below`, the
// generator less the left bound's periods over its denominator, q1 g - p1
// P, of which there are as many as the right bound's denominator, and
// `above`, p2 P - q2 g, as many as the left's; the two add up to the
// period, as adjacent bounds have p2 q1 - p1 q2 = 1.
template <typename size>
inline void scaleof(const sternbrocot &w, size below, size above,
                    mosscale &scale, size &largestep, size &smallstep) {
  scale.notes = w.leftdown + w.rightdown;
  const bool belowlarger = below > above;
  scale.large = belowlarger ? w.rightdown : w.leftdown;
  scale.small = belowlarger ? w.leftdown : w.rightdown;
  largestep = belowlarger ? below : above;
  smallstep = belowlarger ? above : below;
}

// The mediant up/down replaces the bound on its own side of the generator.
inline void takemediant(sternbrocot &w, bool left, int64_t up, int64_t down) {
  if (left) {
    w.left = up;
    w.leftdown = down;
  } else {
    w.right = up;
    w.rightdown = down;
  }
}

// The next scale of the walk towards g/period, g and period whole numbers
// with no common factor, 0 < g < period, and its steps in steps of the
// division: false once the mediant is g/period itself, where the walk ends.
// Inline: the table of scales takes a step of it for every scale it
// writes. The mediant's own q g - p P is the bounds' below less above, so
// the walk subtracts where the obvious way multiplies: the mediant is g/P
// where that is 0, and replaces the bound on its side.
inline bool nextscale(sternbrocot &w, int64_t g, int64_t period,
                      mosscale &scale, int64_t &largestep, int64_t &smallstep) {
  if (w.below == 0 && w.above == 0) {
    w.below = g;
    w.above = period - g;
  }
  const int64_t side = w.below - w.above;
  if (side == 0) return false;
  scaleof<int64_t>(w, w.below, w.above, scale, largestep, smallstep);
  const int64_t up = w.left + w.right;
  const int64_t down = w.leftdown + w.rightdown;
  takemediant(w, side > 0, up, down);
  if (side > 0)
    w.below = side;
  else
    w.above = -side;
  return true;
}

// The same towards a generator of any size below its period, as a fraction
// x of it, with the steps as fractions of the period; its walk ends only
// where x is a mediant, as near as x is known.
bool nextscale(sternbrocot &w, long double x, mosscale &scale,
               long double &largestep, long double &smallstep);

// The chain of `count` generators g from the unison laid out in the period:
// notes[0] to notes[count - 1] are i g less whole periods for i from 0, in
// rising order, and notes[count] is the period itself, so that degree d of
// the scale is notes[d]. In steps of a division, g and the period whole
// and g below it; or in any unit, as near as a long double holds them.
void chaininperiod(int64_t g, int64_t period, int64_t count, int64_t *notes);
void chaininperiod(long double g, long double period, int64_t count,
                   long double *notes);

#endif  // EDORATIOS_STERNBROCOT_H_
