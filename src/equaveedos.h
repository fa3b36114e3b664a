// The search over N in an equave other than the octave: a row for each
// division of the range with its whole-number consistency limits and the
// errors of the primes, or for those that pass the filters or set records.
#ifndef EDORATIOS_EQUAVEEDOS_H_
#define EDORATIOS_EQUAVEEDOS_H_

#include "edos.h"
#include "formats.h"

// Writes the table of the divisions of the range of the settings' equave;
// false where writing failed, or where an N's steps cannot be told, which
// `problem` then says.
bool writeequaveedos(const tablesettings &table, const edosettings &search,
                     sink to, char *problem, int problemsize);

#endif  // EDORATIOS_EQUAVEEDOS_H_
