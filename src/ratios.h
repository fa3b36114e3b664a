// The ratio table: for each ratio asked for, its size, its step under the
// val and its nearest step, how far each is from it, and its limits.
#ifndef EDORATIOS_RATIOS_H_
#define EDORATIOS_RATIOS_H_

#include <cstdint>

#include "columns.h"
#include "exact.h"
#include "formats.h"
#include "search.h"

// The largest term of a ratio asked for, 2^63 - 1.
const int64_t maxratioterm = INT64_MAX;

enum ratiostatus {
  ratiook,
  notaratio,
  zeroterm,
  notabove1,
  nearunison,
  termpast,
  primepast
};

// Reads a ratio from `text` to `end`: A/B, A:B, or A for A/1, each a whole
// number, above 1/1, of terms up to maxratioterm and primes up to 23. Where
// it has a larger prime, `prime` is the smallest, or where it has none
// below 2^20, minus the part of its term past the primes up to 23.
ratiostatus readratio(const char *text, const char *end, givenratio &r,
                      int64_t &prime);

// Reads the exponents of the primes from 2 on, each any number that 64 bits
// hold, in brackets as the tables write them, [-4 4 -1⟩, or as a ket,
// |-4 4 -1>, closed by > or ⟩ and separated by spaces or commas. termpast
// is an exponent past 64 bits, which `bad` and `badend` then hold;
// primepast an exponent for a prime above 23; notabove1 all of them 0.
ratiostatus readexponents(const char *text, const char *end, int64_t *exponents,
                          const char *&bad, const char *&badend);

// An interval asked for: its exponents of the primes, and its terms where
// both are below 2^63.
struct interval {
  int64_t exponents[maxprimes];
  bool hasterms;
  int64_t numerator;
  int64_t denominator;
};

// Reads a ratio as readratio does, or exponents as readexponents does, into
// an interval; notabove1 for exponents of an interval not above 1/1, and
// nearunison where it lies too near 1/1 for the 128-bit logarithms to tell.
ratiostatus readinterval(const char *text, const char *end, interval &x,
                         int64_t &prime, const char *&bad, const char *&badend);

// Whether the text is written as exponents rather than as a ratio.
inline bool isexponents(const char *text, const char *end) {
  return text != end && (*text == '[' || *text == '|');
}

// The items of a list, separated by commas outside brackets: each in turn,
// from `at`, which moves past it, without the spaces around it; false when
// the list is done.
bool nextitem(const char *&at, const char *&begin, const char *&end);

// The columns of a ratio's row, in whichever equave: the ratio, its cents,
// its step under the counts of the primes and its nearest, each with its
// error in cents and in percent of a step, and its limits.
const int ratiocolumncount = 10;
extern const column ratiocolumns[ratiocolumncount];

// Writes the ratio's cell: its terms as A/B, or where they pass 2^63 its
// exponents as [a b c⟩.
void intervalcell(char *cell, const interval &x);

// The odd limit of the ratio, or 0 where its terms pass 2^63.
int64_t oddlimitof(const interval &x);

// Writes the table of the ratios of `list`, each of which readratio or
// readexponents reads without fault and the val maps; false if writing
// failed.
// A ratio whose nearest step cannot be told is not written, which `problem`
// says.
bool writeratios(const tablesettings &table, const char *list, sink to,
                 char *problem, int problemsize);

#endif  // EDORATIOS_RATIOS_H_
