// How the row engine copies runs of rows: a fixed size at a time, in
// moves of 32 bytes, with an engine made for processors with AVX2 too.
#ifndef EDORATIOS_RUNCOPY_H_
#define EDORATIOS_RUNCOPY_H_

#include <cstddef>

#include "stepcells.h"

// The row engine is made twice on x86-64, once for processors with AVX2,
// whose moves of 32 bytes copy a run of rows in half the instructions, and
// the one for the processor it runs on is taken as it starts. That is
// GCC's way; the choice is made while the program is loaded, before
// ThreadSanitizer's runtime is up, so a build for it has the one engine.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__)
#define EDORATIOS_WIDE [[gnu::target_clones("avx2", "default")]]
#else
#define EDORATIOS_WIDE
#endif

// A run of up to four chunks, the most common, is four moves; a longer
// one takes sixteen a turn, and what is left by a jump into a row of eight
// and a turn of eight. A run may read and write up to runbytes past its
// end.
[[gnu::always_inline]] inline char *copychunks(char *at, const char *from,
                                               ptrdiff_t length) {
  if (length <= 4 * runcopy) return copyshort(at, from, length);
  char *to = at;
  const auto move = [&](int k) {
    *reinterpret_cast<chunk *>(to + k * runcopy) =
        *reinterpret_cast<const chunk *>(from + k * runcopy);
  };
  ptrdiff_t chunks = (length + runcopy - 1) / runcopy;
  for (; chunks > 16; chunks -= 16, to += 16 * runcopy, from += 16 * runcopy)
    for (int k = 0; k < 16; ++k) move(k);
  if (chunks > 8) {
    for (int k = 0; k < 8; ++k) move(k);
    chunks -= 8;
    to += 8 * runcopy;
    from += 8 * runcopy;
  }
  switch (chunks) {
    case 8:
      move(7);
      [[fallthrough]];
    case 7:
      move(6);
      [[fallthrough]];
    case 6:
      move(5);
      [[fallthrough]];
    case 5:
      move(4);
      [[fallthrough]];
    case 4:
      move(3);
      [[fallthrough]];
    case 3:
      move(2);
      [[fallthrough]];
    case 2:
      move(1);
      [[fallthrough]];
    case 1:
      move(0);
      break;
    default:
      break;
  }
  return at + length;
}

#endif  // EDORATIOS_RUNCOPY_H_
