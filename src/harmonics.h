// How well N steps approximate the odd harmonics: their nearest steps, the
// consistency limits of N, and the search over N for the divisions that are
// consistent, or that set records.
#ifndef EDORATIOS_HARMONICS_H_
#define EDORATIOS_HARMONICS_H_

#include <cstddef>
#include <cstdint>

#include "format.h"

// Consistency is looked for among the odd harmonics up to this one: a limit
// that reaches it is at least this.
const int32_t maxharmonic = 999;

// The largest N of a search over N.
const int64_t maxedo = 1000000000000;

// A limit as a cell: one that reaches the end of the look is at least that,
// in words, or a bare number in JSON, whose head says where the look stops.
void limitcell(char *cell, int32_t limit, bool json);

// The nearest step of a harmonic, round(N log2 h), exactly, and N log2 h
// less that step, in steps, from -1/2 to 1/2.
struct harmonicstep {
  int64_t steps;
  long double offset;
};

// For odd h from 1 to maxharmonic and N from 1 to maxedo.
harmonicstep nearestharmonic(int64_t n, int32_t h);

// Room for the distinct consistency limit's look at the ratios between the
// odd harmonics: a table of this many step counts.
const size_t ratiotablesize = 1 << 19;

// The largest odd q, up to maxharmonic, in whose q-odd-limit N is
// consistent: the nearest steps of the odd harmonics up to q give the
// nearest step of every ratio between two of them. Distinctly consistent,
// too, when no two different ratios land on the same step modulo N.
struct consistencylimits {
  int32_t consistent;
  int32_t distinct;
};

// `table` has ratiotablesize entries; it is left as it was found.
consistencylimits consistencyof(int64_t n, uint64_t *table);

// Whether N is consistent in the q-odd-limit, for odd q up to maxharmonic.
bool consistentin(int64_t n, int32_t q);

// The rows of a harmonics table: odd harmonics, rising; and whether each
// sits on the val's count rather than on its nearest step.
struct harmonicsettings {
  int count;
  int32_t harmonics[(maxharmonic + 1) / 2];
  bool byval;
};

// Writes the harmonics table of N, the val's count of 2, in the settings'
// format; false if writing failed.
bool writeharmonics(const tablesettings &table, const harmonicsettings &rows,
                    sink to);

#endif  // EDORATIOS_HARMONICS_H_
