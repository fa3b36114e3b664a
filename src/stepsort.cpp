#include "stepsort.h"

#include <algorithm>

radix radixof(int32_t n) {
  int bits = 1;
  while (bits < 31 && n >> bits != 0) ++bits;
  const int shift = std::max(0, bits - maxdigitbits);
  return {shift, bits - shift};
}

void sortbystep(candidate *begin, candidate *spare, int64_t sparecount, radix r,
                const digitcounts &topcounts) {
  const int buckets = 1 << r.bits;
  const int topshift = r.shift;
  const auto topof = [&](const candidate &c) {
    return static_cast<uint32_t>(c.step) >> topshift;
  };
  candidate *starts[1 << maxdigitbits];
  candidate *ends[1 << maxdigitbits];
  candidate *start = begin;
  for (int b = 0; b < buckets; ++b) {
    starts[b] = start;
    start += topcounts[b];
    ends[b] = start;
  }
  candidate *next[1 << maxdigitbits];
  std::copy(starts, starts + buckets, next);
  for (int b = 0; b < buckets; ++b) {
    while (next[b] != ends[b]) {
      candidate c = *next[b];
      for (uint32_t d = topof(c); d != static_cast<uint32_t>(b); d = topof(c))
        std::swap(c, *next[d]++);
      *next[b]++ = c;
    }
  }
  if (topshift == 0) return;
  int counts[1 << maxdigitbits];
  for (int b = 0; b < buckets; ++b) {
    candidate *const first = starts[b];
    const int64_t size = ends[b] - first;
    if (size < 2) continue;
    if (size <= 48) {
      // A few candidates, by insertion.
      for (candidate *c = first + 1; c != ends[b]; ++c) {
        const candidate moved = *c;
        candidate *at = c;
        for (; at != first && at[-1].step > moved.step; --at) *at = at[-1];
        *at = moved;
      }
      continue;
    }
    if (size > sparecount) {
      std::sort(first, ends[b], [](const candidate &x, const candidate &y) {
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
