// The ratio table of an equave other than the octave: each ratio asked for,
// its size, its step under the closest counts of the primes and its
// nearest step, how far each is from it, and its limits.
#ifndef EDORATIOS_EQUAVERATIOS_H_
#define EDORATIOS_EQUAVERATIOS_H_

#include "formats.h"

// Writes the table of the ratios of `list`, each of which readinterval
// reads without fault, in N steps of the settings' equave; false where
// writing failed, or where a ratio's step cannot be told, which `problem`
// then says.
bool writeequaveratios(const tablesettings &table, const char *list, sink to,
                       char *problem, int problemsize);

#endif  // EDORATIOS_EQUAVERATIOS_H_
