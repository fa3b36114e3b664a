// The search over N: a row for each equal division of a range, or only for
// those consistent in an odd limit, or for those that set records, worked
// out on several threads in blocks and written in order.
#ifndef EDORATIOS_EDOS_H_
#define EDORATIOS_EDOS_H_

#include <cstdint>

#include "exact.h"
#include "formats.h"

// Which N of the range are records: none asked for, those whose
// consistency limit is at least that of every smaller N of the range, or
// the same by the distinct consistency limit.
enum recordkind { norecords, consistencyrecords, distinctrecords };

// The most commas of --tempers that no others give: one a prime, where no
// val but 0 tempers them all.
const int maxcommas = maxprimes;

// The range, from 1 to maxsearch; the odd limits in which N must be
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

// A consistency limit of h^k or more needs |e(h)| < 1/(2k): e(h^j) is j
// e(h), less a whole step once that passes 1/2, and at the first j where it
// does, e(h^j) and e(h^(j-1)) lie more than 1/2 apart. So once the record
// is 9, half of all N fail at once on their residual of 3, and more on 5
// and 7 as it rises, each residual counted up from N to N with one
// addition. A filter passes a 64-bit residual from `bias` below 0 to `top`
// less that: it is taken a little wide below, by the most a residual is
// below its value, and passes every residual below k = 2.
struct powerfilter {
  uint64_t bias;
  uint64_t top;
};

inline bool passes(uint64_t residual, const powerfilter &f) {
  return residual + f.bias <= f.top;
}

// A search for records takes its N a word of 64 at a time. Whether N + k
// passes a filter depends only on the residual at N, moved by k steps; so
// the circle of residuals is cut into equal arcs, and for each arc one
// word has the bits of the k that may pass from some residual in it. The
// words of the filters ANDed leave about one N in twelve to be filtered
// exactly from the 57-odd-limit, and one in a hundred from the 169-odd-
// limit, where 11 and 13 have theirs, for a few instructions a word:
// stepping from each N that passes the filter of 3 to the next, a third of
// all N, cost several.
const int arcbits = 8;
const int arcs = 1 << arcbits;
const int arcshift = 64 - arcbits;

inline int arcof(uint64_t residual) {
  return static_cast<int>(residual >> arcshift);
}

using maybemasks = uint64_t[arcs];

// The words of a filter whose residual moves by `step` from N to N.
void maybemasksfor(const powerfilter &filter, uint64_t step, maybemasks &masks);

// The harmonics that the filters take: a search over N counts up the
// residuals of the first three itself.
const int filteredcount = 5;
const int32_t filtered[filteredcount] = {3, 5, 7, 11, 13};

// What an N must pass to be consistent in an odd limit: the filters of the
// powers of 3, 5, 7, 11 and 13, then the verdict on the spread of the
// residuals of every odd harmonic up to it, the primes first.
struct spreadplan {
  powerfilter filters[filteredcount];
  // What each N adds to the residuals of the filtered harmonics, or 0 for
  // those above the limit, whose residual of 0 then leaves the spread of
  // 3, 5 and 7 as it is.
  uint64_t steps[filteredcount];
  // The filters that may fail a residual, the first so many: those whose
  // harmonic's square is within the limit.
  int sifting;
  int32_t limit;
  uint64_t margin;
  // Spreads of 64-bit residuals up to `below` are surely below 1/2, and
  // from `above` surely above it, unless the highest may have wrapped.
  uint64_t below;
  uint64_t above;
  int count;
  uint64_t fractions[(maxharmonic + 1) / 2];
};

// The plan of the odd limit for N up to `largest`.
spreadplan planfor(int32_t limit, int64_t largest);

// The words of the plan's sifting filters, one array of them a filter.
void sievefor(const spreadplan &plan, maybemasks *masks);

// The word of the N from `word` on that may pass the first `count`
// filters, their words and steps given: bit k for word + k.
template <int count>
[[gnu::always_inline]] inline uint64_t maybeat(const maybemasks *masks,
                                               const uint64_t *steps,
                                               uint64_t word) {
  uint64_t maybe = UINT64_MAX;
  for (int i = 0; i < count; ++i) maybe &= masks[i][arcof(word * steps[i])];
  return maybe;
}

// A record of the consistency limit: the first N that reaches the limit.
struct knownrecord {
  int64_t n;
  int32_t limit;
};

// The highest consistency limit of any N up to `last`, as the search of
// every N to where the records are known found it, and its first N: no N
// of a range up to there is consistent in a higher odd limit, nor
// distinctly. Past where they are known, maxharmonic, which rules out none.
knownrecord highestupto(int64_t last);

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
