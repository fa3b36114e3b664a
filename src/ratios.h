// The ratio table: for each ratio asked for, its size, its step under the
// val and its nearest step, how far each is from it, and its limits.
#ifndef EDORATIOS_RATIOS_H_
#define EDORATIOS_RATIOS_H_

#include <cstdint>

#include "exact.h"
#include "formats.h"
#include "search.h"

// The largest term of a ratio asked for.
const int64_t maxratioterm = int64_t{1} << 31;

enum ratiostatus {
  ratiook,
  notaratio,
  zeroterm,
  notabove1,
  termpast,
  primepast
};

// Reads a ratio from `text` to `end`: A/B, A:B, or A for A/1, each a whole
// number, above 1/1, of terms up to maxratioterm and primes up to 23. Where
// it has a larger prime, `prime` is the smallest.
ratiostatus readratio(const char *text, const char *end, givenratio &r,
                      int64_t &prime);

// The ratios of a list, separated by commas: each in turn, from `at`,
// which moves past it; false when the list is done.
bool nextratio(const char *&at, const char *&begin, const char *&end);

// Writes the table of the ratios of `list`, each of which readratio reads
// without fault and the val maps; false if writing failed.
bool writeratios(const tablesettings &table, const char *list, sink to);

#endif  // EDORATIOS_RATIOS_H_
