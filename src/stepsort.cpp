#include "stepsort.h"

#include <algorithm>

radix radixof(int32_t n, int64_t candidates) {
  int bits = 1;
  while (bits < 31 && n >> bits != 0) ++bits;
  int top = 1;
  while (top < topdigitbits && int64_t{4} << top < candidates) ++top;
  const int shift = std::max(0, bits - top);
  return {shift, bits - shift};
}

namespace {

// The digits of the buckets that are sorted through the spare room.
const int maxdigitbits = 11;

// Orders a bucket, of the candidates from `first` to `last`, by the bits
// of their steps below `topshift`.
[[gnu::noinline]] void sortbucket(candidate *first, candidate *last,
                                  candidate *spare, int64_t sparecount,
                                  int topshift) {
  const int64_t size = last - first;
  if (size > sparecount) {
    std::sort(first, last, [](const candidate &x, const candidate &y) {
      return x.step < y.step;
    });
    return;
  }
  // Digits of about as many values as the bucket has candidates, so
  // that the counts of their values cost no more than their moves.
  int width = 4;
  while (width < maxdigitbits && int64_t{2} << width <= size) ++width;
  int counts[1 << maxdigitbits];
  candidate *from = first;
  candidate *to = spare;
  for (int shift = 0; shift < topshift; shift += width) {
    const int values = 1 << std::min(width, topshift - shift);
    const uint32_t digitmask = static_cast<uint32_t>(values - 1);
    std::fill(counts, counts + values, 0);
    for (const candidate *c = from; c != from + size; ++c)
      ++counts[static_cast<uint32_t>(c->step) >> shift & digitmask];
    candidate *places[1 << maxdigitbits];
    candidate *place = to;
    for (int v = 0; v < values; ++v) {
      places[v] = place;
      place += counts[v];
    }
    for (const candidate *c = from; c != from + size; ++c)
      *places[static_cast<uint32_t>(c->step) >> shift & digitmask]++ = *c;
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + size, first);
}

// Puts each candidate in its bucket, following each cycle of the
// permutation. A candidate goes among those its bucket holds so far, in
// order of step, so that the bucket is sorted by insertion as it fills:
// where every bucket is of a few candidates (`crowded` false), or else in
// the buckets of at most `fewest`, the others sorted once they are filled,
// as no candidate of a later one moves into them.
template <bool crowded>
void fillbuckets(candidate *begin, candidate *spare, int64_t sparecount,
                 int buckets, int topshift, int *next, const int *starts,
                 int fewest) {
  const auto topof = [topshift](const candidate &c) {
    return static_cast<uint32_t>(c.step) >> topshift;
  };
  const auto insert = [begin, starts, fewest](const candidate &c, uint32_t d,
                                              candidate *at) {
    const candidate *const first = begin + starts[d];
    if (!crowded || starts[d + 1] - starts[d] <= fewest)
      for (; at != first && at[-1].step > c.step; --at) *at = at[-1];
    *at = c;
  };
  for (int b = 0; b < buckets; ++b) {
    const uint32_t own = static_cast<uint32_t>(b);
    while (next[b] != starts[b + 1]) {
      candidate c = begin[next[b]];
      for (uint32_t d = topof(c); d != own; d = topof(c)) {
        candidate *const at = begin + next[d]++;
        const candidate displaced = *at;
        insert(c, d, at);
        c = displaced;
      }
      insert(c, own, begin + next[b]++);
    }
    if (crowded && topshift != 0 && starts[b + 1] - starts[b] > fewest)
      sortbucket(begin + starts[b], begin + starts[b + 1], spare, sparecount,
                 topshift);
  }
}

}  // namespace

void sortbystep(candidate *begin, candidate *spare, int64_t sparecount, radix r,
                int *topcounts, int *starts) {
  const int buckets = 1 << r.bits;
  // Each bucket's start and the end of the last, and in the counts, where
  // the bucket's next candidate goes.
  int start = 0;
  int largest = 0;
  for (int b = 0; b < buckets; ++b) {
    const int count = topcounts[b];
    topcounts[b] = start;
    starts[b] = start;
    start += count;
    largest = std::max(largest, count);
  }
  starts[buckets] = start;
  // Where every bucket is of one step, none needs sorting.
  const int fewest = r.shift == 0 ? 0 : 48;
  if (largest > fewest)
    fillbuckets<true>(begin, spare, sparecount, buckets, r.shift, topcounts,
                      starts, fewest);
  else
    fillbuckets<false>(begin, spare, sparecount, buckets, r.shift, topcounts,
                       starts, fewest);
}
