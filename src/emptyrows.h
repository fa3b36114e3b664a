// The rows with no ratio of the step table: a block of them laid out at
// once and moved on by its span, their steps' digits and sizes in place,
// so that a run of them costs a few instructions a row.
#ifndef EDORATIOS_EMPTYROWS_H_
#define EDORATIOS_EMPTYROWS_H_

#include <cstdint>

#include "stepcells.h"

// A row's head as it is laid out: where it ends, where its step's digits
// begin and how many they are, where the digits of its size begin, and the
// size's remainder of 2N.
struct laidhead {
  char *end;
  int digitstart;
  int digitcount;
  int centsstart;
  int64_t remainder;
};

// The size of a step in units of the decimals, and its remainder of 2N.
struct stepsize {
  int64_t quotient;
  int64_t remainder;
};

inline stepsize sizeofstep(const centscounter &c, int64_t step) {
  __extension__ const __int128 units =
      static_cast<__int128>(c.octaves) * step + c.twon / 2;
  return {static_cast<int64_t>(units / c.twon),
          static_cast<int64_t>(units % c.twon)};
}

// The head of the row of `step`, laid out anew: its start, its digits,
// padded before them to their column in text, and with -c its size, in
// units of the decimals, likewise.
laidhead layhead(char *at, const output &out, int64_t step, bool first,
                 stepsize size);

// Lays out the rows of the block's steps from `first`, a multiple of its
// span: a thousand or a hundred where they fit its room and the table has
// as many steps left, else ten.
// With -c each row has its own size, so that a run is written a row at a
// time from a block of one, whose size is moved on in place for each step.
void layblock(output &out, int64_t first);

// Moves the block on by its span. The digits above those it lays are the
// same in every row: the lowest of them is counted up in each, and where it
// carries, the digits it carries into; each size is moved on by what the
// span of steps adds to it. A step with a digit more, or a size, is laid
// out anew.
void movedblock(output &out);

// Rows of the same length with no size, the most common, whose lowest digit
// above the span's does not carry, are counted up here, four at a turn.
[[gnu::always_inline]] inline void nextblock(output &out) {
  emptyblock &b = out.block;
  char *digit = b.text + b.above;
  if (b.span == 1) {
    // A row of its own size: its last digit, and its size's, are moved on
    // by a step where neither carries.
    char *const size = b.text + b.lowestsize;
    const int64_t remainder = b.remainders[0] + b.sizeremainder;
    const int64_t units = b.sizestep + (remainder >= out.cents.twon ? 1 : 0);
    if (*digit == '9' || units > '9' - *size) return movedblock(out);
    ++*digit;
    *size = static_cast<char>(*size + units);
    b.remainders[0] = remainder - (units - b.sizestep) * out.cents.twon;
    ++b.first;
    return;
  }
  if (b.stride == 0 || *digit == '9') return movedblock(out);
  const ptrdiff_t stride = b.stride;
  const int span = b.span;
  for (int i = 0; i < span; i += 10, digit += 10 * stride) {
    ++digit[0];
    ++digit[stride];
    ++digit[2 * stride];
    ++digit[3 * stride];
    ++digit[4 * stride];
    ++digit[5 * stride];
    ++digit[6 * stride];
    ++digit[7 * stride];
    ++digit[8 * stride];
    ++digit[9 * stride];
  }
  b.first += span;
}

#endif  // EDORATIOS_EMPTYROWS_H_
