// The rank-2 temperament N & M that two vals join, in each subgroup, with
// its generators, tunings, scales and ET sequence; and the tuning
// file of one of its moment-of-symmetry scales.
#ifndef EDORATIOS_RANK2_H_
#define EDORATIOS_RANK2_H_

#include <cstdint>

#include "formats.h"
#include "joinrow.h"
#include "subgroup.h"

// The temperament N & M in each subgroup of `subgroups`.
bool writejoin(const tablesettings &table, const temperamentsettings &subgroups,
               const joinsettings &join, sink to, char *problem,
               int problemsize);

// Works out the join in the one subgroup of `subgroups` that a tuning file
// of the join is of, once for a run: into `join`, where the check of its
// notes and the file share it. Its status, which it keeps.
temperamentstatus makejoin(const tablesettings &table,
                           const temperamentsettings &subgroups,
                           joinsettings &join);

// Writes the scale of `notes` an octave of the join in the one subgroup of
// `subgroups` in its POTE tuning, as the tuning file of `table`; false where
// the join could not be made, which `problem` says, or writing failed.
bool writejointuning(const tablesettings &table,
                     const temperamentsettings &subgroups,
                     const joinsettings &join, int64_t notes, sink to,
                     char *problem, int problemsize);

#endif  // EDORATIOS_RANK2_H_
