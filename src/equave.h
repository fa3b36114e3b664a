// The interval that N steps divide, the equave: 2/1 unless asked otherwise,
// a ratio, a size in cents or the golden ratio; how it is read and named,
// and the logarithms of the harmonics taken to its base, once, with the
// exact nearest step of a harmonic and the consistency of N in it.
#ifndef EDORATIOS_EQUAVE_H_
#define EDORATIOS_EQUAVE_H_

#include <cstddef>
#include <cstdint>

#include "exact.h"
#include "limbs.h"

enum equavekind { ratioequave, centsequave, phiequave };

// A ratio in lowest terms, its terms below 2^31; or cents, `units` of
// 10^-`places` of a cent; or the golden ratio. Its text is as the heads
// write it (3/1, 1901.955c, φ). log2 of it lies from `low` to `high`, in
// units of 2^-128; where it is an octave the tables are those of 2/1, byte
// for byte.
struct equave {
  equavekind kind;
  int64_t numerator;
  int64_t denominator;
  int64_t units;
  int places;
  char text[48];
  limbs low;
  limbs high;
  bool octave;
};

// The octave, 2/1.
equave octaveequave();

enum equavestatus { equaveok, notanequave, equavenotabove1, equavetermpast };

// Reads an equave: A/B or A, A above B, each below 2^31; cents with the
// unit c, above 0 and up to 37200 (about 2^31), with at most nine decimals;
// or phi (φ).
equavestatus readequave(const char *begin, const char *end, equave &e);

// Whether two equaves are the same interval.
bool sameequave(const equave &a, const equave &b);

// How the pages name N steps of it: 31edo, 13edt, 7edf, 87ed7, 22ed7/4,
// 13edφ, 5ed1901.955c.
char *addedname(char *at, int64_t n, const equave &e);

// "13 equal steps" as a head says them, with " of 3/1 (13edt)" where the
// equave is not the octave.
char *addequalsteps(char *at, int64_t n, const equave &e);

// JSON's fields of N and of an equave other than the octave,
// "n":13,"equave":"3/1", with no comma after them.
char *addnfields(char *at, int64_t n, const equave &e);

// log2 E as a long double, for sizes in cents; and N steps as an octave's
// equivalent, N / log2 E.
long double log2ofequave(const equave &e);

// The logarithm of a harmonic to the equave's base: exactly `numerator` /
// `denominator` where the harmonic is a rational power of it, else lying
// from `low` to `high`, in units of 2^-128, never at a rational number.
struct equavelog {
  limbs low;
  limbs high;
  bool exact;
  int64_t numerator;
  int64_t denominator;
};

// Those of the harmonics from 1 to maxharmonic, each whole number.
struct equavelogs {
  equave of;
  equavelog logs[maxharmonic + 1];
};

// Takes the logarithms of every harmonic to the base of `e`.
void takelogs(const equave &e, equavelogs &logs);

// The logarithms of every harmonic to the base of `e`, as takelogs takes
// them, in memory of their own that the caller frees; null where there is
// none to be had.
equavelogs *newlogs(const equave &e);

// log2 of a whole number x from 1 to 2^62, from `low` in units of 2^-128
// to less than 8 units above it; exact for powers of 2.
limbs log2below(uint64_t x);

// The nearest step of a harmonic, round(N log_E h), halves rounded up, and
// N log_E h less it in steps, from -1/2 up to 1/2; false where the bounds
// of the logarithm cannot tell on which side of a half step it lies, or
// where the steps pass 2^62.
struct equavestep {
  int64_t steps;
  long double offset;
};
bool nearestinequave(const equavelogs &logs, int64_t n, int32_t h,
                     equavestep &step);

// The closest counts of the primes up to 23 at N, each prime's nearest step
// as nearestinequave finds it, into `val`; false where one cannot be told.
bool closestcounts(const equavelogs &logs, int64_t n, int64_t *val);

// The same of a ratio of the primes up to 23, given by their exponents,
// below 2^20 in magnitude; `size` is N log_E of it, as a long double.
bool ratioinequave(const equavelogs &logs, int64_t n, const int *exponents,
                   equavestep &step, long double &size);

// Whether a ratio of the primes up to 23, given by their exponents, is
// at most the equave; false too where the bounds cannot tell.
bool withinequave(const equavelogs &logs, const int *exponents, bool &within);

// The whole-number consistency limits of N in the equave, up to
// maxharmonic: the largest q for which the errors, in steps, of the nearest
// steps of the harmonics 1 to q spread by less than 1/2; and the largest q
// up to it for which different ratios a/b, a and b up to q, land on
// different steps. False where the bounds cannot tell.
bool equaveconsistency(const equavelogs &logs, int64_t n,
                       consistencylimits &limits);

#endif  // EDORATIOS_EQUAVE_H_
