#include "stepsort.h"

#include <algorithm>

radix radixof(int32_t n, int64_t candidates) {
  int bits = 1;
  while (bits < 31 && n >> bits != 0) ++bits;
  int top = 1;
  while (top < topdigitbits && int64_t{8} << top < candidates) ++top;
  const int shift = std::max(0, bits - top);
  return {shift, bits - shift};
}

namespace {

// The digits of the buckets that are sorted through the spare room.
const int maxdigitbits = 11;

}  // namespace

void sortbystep(candidate *begin, candidate *spare, int64_t sparecount, radix r,
                int *topcounts, int *ends) {
  const int buckets = 1 << r.bits;
  const int topshift = r.shift;
  const auto topof = [&](const candidate &c) {
    return static_cast<uint32_t>(c.step) >> topshift;
  };
  // Each bucket's end, and in the counts, where its next candidate goes.
  int start = 0;
  for (int b = 0; b < buckets; ++b) {
    const int count = topcounts[b];
    topcounts[b] = start;
    start += count;
    ends[b] = start;
  }
  int *const next = topcounts;
  for (int b = 0; b < buckets; ++b) {
    while (next[b] != ends[b]) {
      candidate c = begin[next[b]];
      for (uint32_t d = topof(c); d != static_cast<uint32_t>(b); d = topof(c))
        std::swap(c, begin[next[d]++]);
      begin[next[b]++] = c;
    }
  }
  if (topshift == 0) return;
  int counts[1 << maxdigitbits];
  for (int b = 0; b < buckets; ++b) {
    candidate *const first = begin + (b == 0 ? 0 : ends[b - 1]);
    candidate *const last = begin + ends[b];
    const int64_t size = last - first;
    if (size < 2) continue;
    if (size <= 48) {
      // A few candidates, by insertion.
      for (candidate *c = first + 1; c != last; ++c) {
        const candidate moved = *c;
        candidate *at = c;
        for (; at != first && at[-1].step > moved.step; --at) *at = at[-1];
        *at = moved;
      }
      continue;
    }
    if (size > sparecount) {
      std::sort(first, last, [](const candidate &x, const candidate &y) {
        return x.step < y.step;
      });
      continue;
    }
    // Digits of about as many values as the bucket has candidates, so
    // that the counts of their values cost no more than their moves.
    int width = 4;
    while (width < maxdigitbits && int64_t{2} << width <= size) ++width;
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
}
