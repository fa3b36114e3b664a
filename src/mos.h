// The moment-of-symmetry scales of N: for each number of periods that
// divides N and each generator of the period, the scales its chain makes.
#ifndef EDORATIOS_MOS_H_
#define EDORATIOS_MOS_H_

#include "equavesteps.h"
#include "formats.h"
#include "joinrow.h"

// The scales of N: a row for each number of periods d that divides N,
// below N, and each generator g of the period of P = N/d steps, up to P/2
// and of no common factor with it: its size, the ratio the step table puts
// on its step, and the scales it makes up to the bound of notes; in an
// equave other than the octave, the tables of its step table give the
// ratio. The rows stream, for any N. False where writing failed, or where
// the table could not be made, which `problem` then says.
bool writemos(const tablesettings &table, const joinsettings &join,
              const equavetables &tables, sink to, char *problem,
              int problemsize);

#endif  // EDORATIOS_MOS_H_
