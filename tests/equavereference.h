// A plain reference for equal divisions of intervals other than the
// octave: whole numbers of any size, and the nearest step of a ratio in N
// steps of p/q, decided from powers of the terms wherever the logarithms
// come near a half step.
#ifndef EDORATIOS_EQUAVEREFERENCE_H_
#define EDORATIOS_EQUAVEREFERENCE_H_

#include <cstdint>
#include <vector>

// Whole numbers of any size, as base-2^32 digits, lowest first.
using big = std::vector<uint32_t>;

big bigof(uint64_t x);
big bigtimes(const big &a, uint64_t m);
big bigtimes(const big &a, const big &b);
big bigpower(uint64_t x, int64_t e);

// The sign of a - b.
int bigcompare(big a, big b);

// The sign of (a/b)^(2N) - E^m for E = p/q and any whole m: of a^2N q^m
// less p^m b^2N, the powers of E moved to the other side where m is below
// 0.
int comparepower(uint64_t a, uint64_t b, int64_t n, uint64_t p, uint64_t q,
                 int64_t m);

// round(N log_E (a/b)) for E = p/q, or the golden ratio where q is 0,
// halves up: the largest k at which (a/b)^(2N) >= E^(2k - 1). Quadruple
// precision tells it far from a half; within 1e-9 of one, where a tie (3
// in 97 steps of 9) must be exact, the powers of the terms do.
int64_t referencestep(uint64_t a, uint64_t b, int64_t n, uint64_t p,
                      uint64_t q);

#endif  // EDORATIOS_EQUAVEREFERENCE_H_
