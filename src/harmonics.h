// The harmonics table: how well N steps approximate the odd harmonics, their
// nearest steps and the consistency limits of N.
#ifndef EDORATIOS_HARMONICS_H_
#define EDORATIOS_HARMONICS_H_

#include <cstddef>
#include <cstdint>

#include "exact.h"
#include "formats.h"

// A limit as a cell: one that reaches the end of the look is at least that,
// in words, or a bare number in JSON, whose head says where the look stops.
void limitcell(char *cell, int32_t limit, bool json);

// The rows of a harmonics table: odd harmonics, rising, or, where the
// equave is not the octave, the whole numbers from 2 on, `count` of them,
// which are not listed; and whether each
// sits on the val's count rather than on its nearest step.
struct harmonicsettings {
  int count;
  int32_t harmonics[(maxharmonic + 1) / 2];
  bool byval;
};

// Writes the harmonics table of N, the val's count of 2, in the settings'
// format; false if writing failed, or where the table cannot be made, which
// `problem` then says.
bool writeharmonics(const tablesettings &table, const harmonicsettings &rows,
                    sink to, char *problem, int problemsize);

#endif  // EDORATIOS_HARMONICS_H_
