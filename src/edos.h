// The search over N: a row for each equal division of a range, or only for
// those consistent in an odd limit, or for those that set records, worked
// out on several threads in blocks and written in order.
#ifndef EDORATIOS_EDOS_H_
#define EDORATIOS_EDOS_H_

#include <cstdint>

#include "format.h"
#include "harmonics.h"
#include "search.h"

// Which N of the range are records: none asked for, those whose
// consistency limit is at least that of every smaller N of the range, or
// the same by the distinct consistency limit.
enum recordkind { norecords, consistencyrecords, distinctrecords };

// The most commas --tempers may give, and the largest exponent of one.
const int maxcommas = 8;
const int64_t maxcommaexponent = 100000;

// The range, from 1 to maxedo; the odd limits in which N must be
// consistent and distinctly consistent (1 for any N); the commas that the
// nearest counts of the primes must send to step 0, as exponents of the
// primes, 2 first, and as written; the records, among the N that pass
// every filter; and the threads to work on.
struct edosettings {
  int64_t first;
  int64_t last;
  int32_t consistent;
  int32_t distinct;
  int commacount;
  int64_t commas[maxcommas][maxprimes];
  const char *tempers;
  recordkind records;
  int jobs;
};

// The largest N whose nearest counts might send every comma to step 0: past
// it, N log2 c outgrows what the rounding of the counts can take away.
int64_t lasttempering(const edosettings &search);

// Whether the nearest counts of the primes at N send every comma to 0.
bool tempersall(const edosettings &search, int64_t n);

// An N that the search keeps, with its limits.
struct edorow {
  int64_t n;
  consistencylimits limits;
};

// Hands every row kept, in order of N, to `put`; false if `put` did. The
// progress of `to`, where set, hears of the N reached.
bool searchedos(const edosettings &search,
                bool (*put)(void *context, const edorow &row), void *context,
                void (*progress)(void *context, int64_t n));

// Writes the table of equal divisions in the settings' format, with the
// relative error of each prime of its limits; false if writing failed.
bool writeedos(const tablesettings &table, const edosettings &search, sink to);

// The cores this process may run on.
int availablecores();

#endif  // EDORATIOS_EDOS_H_
