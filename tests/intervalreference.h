// Intervals of any exponents from their definition, in whole numbers of any
// size: log2 p worked out bit by bit by squaring, N times the sum of the
// exponents times those, and the cells of the ratio table rounded from it.
// Slow and plain; the tests trust it over the tool's limbs.
#ifndef EDORATIOS_INTERVALREFERENCE_H_
#define EDORATIOS_INTERVALREFERENCE_H_

#include <cstdint>
#include <string>
#include <vector>

// A whole number: its sign and its magnitude in 32-bit digits, lowest
// first, with no zero digit on top.
struct bignumber {
  bool negative = false;
  std::vector<uint32_t> digits;
};

bignumber bigof(int64_t value);
bignumber bigsum(const bignumber &a, const bignumber &b);
bignumber bigdifference(const bignumber &a, const bignumber &b);
bignumber bigproduct(const bignumber &a, const bignumber &b);
// a times 2^bits.
bignumber bigshifted(const bignumber &a, int bits);
// a / d rounded down (towards minus infinity), for d of 1 or more.
bignumber bigfloor(const bignumber &a, const bignumber &d);
int bigcompare(const bignumber &a, const bignumber &b);
std::string bigdecimal(const bignumber &a);
// 2^bits.
bignumber bigpower(int bits);

// floor(2^bits log2 p) for the primes up to 23, for bits up to 512.
bignumber referencelog(int p, int bits);

// N times the exponents of 2, 3, 5 ... 23 times floor(2^bits log2 p): N log2
// of the interval in units of 2^-bits of a step, below by less than N |e|
// units for each exponent e above 0 of an odd prime, and above by as much
// for each below 0.
bignumber referencesize(int64_t n, const std::vector<int64_t> &exponents,
                        int bits);

// The sum of N |e| over the odd primes whose exponents e are above 0
// (`positive`) or below it.
bignumber referenceslack(int64_t n, const std::vector<int64_t> &exponents,
                         bool positive);

// round(size * times / over) for a size in units of 2^-bits, halves away
// from zero, written with `decimals` places and its sign as the tables
// write errors: none where it rounds to zero, a plus only with `plus`.
std::string referencecell(const bignumber &size, int bits, int64_t times,
                          int64_t over, int decimals, bool plus);

#endif  // EDORATIOS_INTERVALREFERENCE_H_
