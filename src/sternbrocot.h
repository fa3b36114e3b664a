// The Stern-Brocot walk from the bounds 0/1 and 1/1 towards a generator over
// its period: each mediant met before it is the number of notes in a
// period of a moment-of-symmetry scale, which has two sizes of step; and
// the chain of a generator laid out in its period, the notes of such a
// scale.
#ifndef EDORATIOS_STERNBROCOT_H_
#define EDORATIOS_STERNBROCOT_H_

#include <cstdint>

// The bounds of the walk, left/leftdown below the generator over the period
// and right/rightdown above it.
struct sternbrocot {
  int64_t left;
  int64_t leftdown;
  int64_t right;
  int64_t rightdown;
};

inline sternbrocot sternbrocotstart() { return {0, 1, 1, 1}; }

// A scale of the walk: its notes in a period, and how many of its steps are
// large and how many small.
struct mosscale {
  int64_t notes;
  int64_t large;
  int64_t small;
};

// The next scale of the walk towards g/period, g and period whole numbers
// with no common factor, 0 < g < period, and its steps in steps of the
// division: false once the mediant is g/period itself, where the walk ends.
bool nextscale(sternbrocot &w, int64_t g, int64_t period, mosscale &scale,
               int64_t &largestep, int64_t &smallstep);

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
