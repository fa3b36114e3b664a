// The sort of a search's candidates by their steps, in place.
#ifndef EDORATIOS_STEPSORT_H_
#define EDORATIOS_STEPSORT_H_

#include <cstdint>

#include "search.h"

// The top digit of the steps, by which the candidates are first sorted: the
// highest maxdigitbits bits of those that the steps of N need, from `shift`
// up, or all of them where they are fewer.
const int maxdigitbits = 11;
struct radix {
  int shift;
  int bits;
};

radix radixof(int32_t n);

// How many candidates have each value of a digit.
typedef int digitcounts[1 << maxdigitbits];

// Orders the candidates by step in place. A comparison sort of a quarter
// million candidates costs more than the walk that found them, and a radix
// sort from the lowest digit moves them through as much room again. So the
// top digit of each step puts each candidate in its bucket in place, by
// the counts of its values, taken as the candidates were kept, following
// each cycle of the permutation; and each bucket is sorted by its lower
// digits through `spare`, of `sparecount` candidates, from the lowest, or
// where it is small, or larger than that room, by comparison. Candidates
// of one step may come in any order.
void sortbystep(candidate *begin, candidate *spare, int64_t sparecount, radix r,
                const digitcounts &topcounts);

#endif  // EDORATIOS_STEPSORT_H_
