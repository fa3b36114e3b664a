// The sort of a search's candidates by their steps, in place.
#ifndef EDORATIOS_STEPSORT_H_
#define EDORATIOS_STEPSORT_H_

#include <cstdint>

#include "search.h"

// The top digit of the steps, by which the candidates are first sorted: the
// highest bits of those that the steps of N need, from `shift` up, or all of
// them where they are fewer. Its values are about a quarter as many as the
// `candidates` there can be, up to 2^topdigitbits, so that a bucket holds a
// few; only the counts of those values are ever touched.
const int topdigitbits = 16;
struct radix {
  int shift;
  int bits;
};

radix radixof(int32_t n, int64_t candidates);

// How many candidates have each value of the top digit.
typedef int digitcounts[1 << topdigitbits];

// Orders the candidates by step in place. A comparison sort of a quarter
// million candidates costs more than the walk that found them, and a radix
// sort from the lowest digit moves them through as much room again. So the
// top digit of each step puts each candidate in its bucket in place, by
// the counts of its values, taken as the candidates were kept, following
// each cycle of the permutation (the counts are used up); each bucket, of
// a few candidates, is sorted by insertion as it fills, or where it is
// larger, once filled, by its lower digits through `spare`, of `sparecount`
// candidates, from the lowest, or where it is larger than that room, by
// comparison. `starts` has
// room for the buckets' starts and one more. Candidates of one step may
// come in any order.
void sortbystep(candidate *begin, candidate *spare, int64_t sparecount, radix r,
                int *topcounts, int *starts);

#endif  // EDORATIOS_STEPSORT_H_
