// What N tempers: in each subgroup, the mapping of its elements, the
// simplest basis of the commas that the mapping sends to step 0, the
// stretch of the octave that tunes the mapping best in the
// Tenney-Euclidean sense, and the error left.
#ifndef EDORATIOS_TEMPERAMENT_H_
#define EDORATIOS_TEMPERAMENT_H_

#include "formats.h"
#include "subgroup.h"

// The table of what N tempers, N the val's count of 2; false if writing
// failed or a row could not be made exactly, which `problem` then says
// (it is left empty where writing failed).
bool writetemperament(const tablesettings &table,
                      const temperamentsettings &rows, sink to, char *problem,
                      int problemsize);

#endif  // EDORATIOS_TEMPERAMENT_H_
