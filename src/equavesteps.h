// The step table of an equave other than the octave: the simplest ratio of
// each step, 1 < r <= E, in each subgroup of primes, placed by the closest
// counts of the primes or on its nearest step.
#ifndef EDORATIOS_EQUAVESTEPS_H_
#define EDORATIOS_EQUAVESTEPS_H_

#include "exact.h"
#include "formats.h"

// The tables of such a step table: each a set of the primes of the basis,
// bit p for primes[p]; at most maxlimits of them.
struct equavetables {
  int count;
  unsigned primes[maxprimes];
};

// The tables of the limits of a scope: the primes up to each limit, 2
// among them but where the equave is 3/1, a twelfth, whose pages leave 2
// out and whose limits, unless `given`, are 7 and 13: 3.5.7 and
// 3.5.7.11.13.
equavetables tablesoflimits(const searchscope &scope, const equave &e,
                            bool given);

// Writes the step table of N in the equave of the settings; false where
// writing failed, or where the table cannot be made, which `problem` then
// says.
bool writeequavesteps(const tablesettings &table, const equavetables &tables,
                      sink to, char *problem, int problemsize);

// The simplest ratio of the tables together on each step from 1 to
// `last` that has one, placed as the step table places it, for the
// generators of the scales: `count` steps, rising, and their ratios.
// False where memory failed or the logarithms cannot tell; freeequaveratios
// is owed either way.
struct equaveratios {
  int64_t count;
  int64_t *steps;
  ratio *ratios;
};
bool startequaveratios(const tablesettings &table, const equavetables &tables,
                       int64_t last, equaveratios &r);
void freeequaveratios(equaveratios &r);

// The ratio on `step`, or the empty ratio.
ratio equaveratioon(const equaveratios &r, int64_t step);

#endif  // EDORATIOS_EQUAVESTEPS_H_
