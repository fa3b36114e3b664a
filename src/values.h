// What options take, as written: whole numbers and ranges of them, vals in
// wart notation or as step counts, and commas as ratios or exponents. Each
// reader that finds a fault says what it is in `message`, of messagesize
// bytes, where it echoes the text at fault cut to a sensible length.
#ifndef EDORATIOS_VALUES_H_
#define EDORATIOS_VALUES_H_

#include <cstddef>
#include <cstdint>

#include "exact.h"
#include "ratios.h"

const int messagesize = 512;

// Says what is wrong, into `message`; false, for the reader to return.
[[gnu::format(printf, 2, 3)]] bool say(char *message, const char *format, ...);

// Text of the command line as a message shows it: whole up to echobytes,
// else its first bytes up to a whole character and an ellipsis.
const size_t echobytes = 64;
struct echo {
  char text[echobytes + 8];
};
echo echoof(const char *text, size_t length);
echo echoof(const char *text);

// The integer that the characters from `text` to `end` spell: an optional
// sign, then decimal digits and nothing else, from low to high.
enum numberstatus { numberok, notanumber, outofrange };

numberstatus parseinteger(const char *text, const char *end, int64_t low,
                          int64_t high, int64_t &value);
numberstatus parseinteger(const char *text, int64_t low, int64_t high,
                          int64_t &value);

// FIRST..LAST, each a whole number from low to high: notanumber where
// either is none, else outofrange where either is out of range.
numberstatus readrange(const char *text, int64_t low, int64_t high,
                       int64_t &first, int64_t &last);

// The largest step count of a val in full, either way: ten times N at its
// largest, past the count of every prime that a val of such an N has.
const int64_t maxcount = 10 * maxedo;

// A val as written: N with warts, each a count of the letters of a prime,
// or the step counts themselves, 2 first, of which the first maxprimes are
// kept. What it means depends on the limits, which may come later.
struct valtext {
  const char *text;
  bool haswarts;
  int64_t n;
  int warts[maxprimes];
  int count;
  int64_t steps[maxprimes];
};

// Reads a val, with every fault that does not depend on the limits: N and
// its warts written together (17c), N with p for the closest counts (12p),
// or the step counts, N first, bare or in the brackets < or ⟨ and ], as the
// tables write them; N from 1 to `largest`.
bool readval(const char *text, int64_t largest, valtext &v, char *message);

// The faults of a ratio's terms, for a `what` of the command line.
bool sayterms(char *message, ratiostatus status, const char *what,
              const char *begin, size_t length, int64_t prime);

// Reads a comma from `begin` to `end` into the exponents of the primes, 2
// first: a ratio A/B either way up, or the exponents of the primes from 2,
// any that 64 bits hold, in brackets, [-4 4 -1> or [-4 4 -1⟩, or as a ket,
// |-4 4 -1>, separated by spaces or commas.
bool readcomma(const char *begin, const char *end, int64_t *exponents,
               char *message);

#endif  // EDORATIOS_VALUES_H_
