// The one writer of numbers: whole numbers, the terms of ratios from a
// table of digits, and values with their decimals. Each writes at `at` and
// returns the end; some copy a few bytes past it, as each says.
#ifndef EDORATIOS_NUMBERS_H_
#define EDORATIOS_NUMBERS_H_

#include <charconv>
#include <cstdint>
#include <cstring>

inline char *putnumber(char *at, int64_t value) {
  return std::to_chars(at, at + 20, value).ptr;
}

// Text put together in a buffer with room for it: each adds at `at`, ends
// the text with a NUL and returns where the NUL is.
inline char *addtext(char *at, const char *text) {
  const size_t length = std::strlen(text);
  std::memcpy(at, text, length + 1);
  return at + length;
}

inline char *addinteger(char *at, int64_t value) {
  at = putnumber(at, value);
  *at = '\0';
  return at;
}

// A whole number of up to 128 bits.
__extension__ typedef __int128 widenumber;
__extension__ typedef unsigned __int128 widemagnitude;
inline char *putwide(char *at, widenumber value) {
  if (value >= INT64_MIN && value <= INT64_MAX)
    return putnumber(at, static_cast<int64_t>(value));
  if (value < 0) *at++ = '-';
  widemagnitude magnitude = value < 0 ? 0 - static_cast<widemagnitude>(value)
                                      : static_cast<widemagnitude>(value);
  char digits[40];
  int count = 0;
  for (; magnitude != 0; magnitude /= 10)
    digits[count++] = static_cast<char>('0' + magnitude % 10);
  while (count > 0) *at++ = digits[--count];
  return at;
}

// The four digits of every number below 10000, leading zeros and all.
struct digittable {
  char digits[4 * 10000];
};

constexpr digittable fourdigits() {
  digittable table = {};
  for (int i = 0; i < 10000; ++i) {
    table.digits[4 * i] = static_cast<char>('0' + i / 1000);
    table.digits[4 * i + 1] = static_cast<char>('0' + i / 100 % 10);
    table.digits[4 * i + 2] = static_cast<char>('0' + i / 10 % 10);
    table.digits[4 * i + 3] = static_cast<char>('0' + i % 10);
  }
  return table;
}

inline constexpr digittable quads = fourdigits();

// A term of a ratio, from 1 to maxterm, or the whole cents of a size: far
// more of them are written than anything else, and a number known to be so
// small is a copy from a table. The copy may write past the number. The
// term is taken unsigned, which divides with fewer instructions.
inline char *putterm(char *at, int32_t term) {
  const uint32_t value = static_cast<uint32_t>(term);
  if (value >= 10000) {
    at[0] = static_cast<char>('0' + value / 10000);
    std::memcpy(at + 1, quads.digits + 4 * (value % 10000), 4);
    return at + 5;
  }
  const int length = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : 4;
  std::memcpy(at, quads.digits + 4 * value + 4 - length, 4);
  return at + length;
}

// A whole number of 0 or more, four digits at a time from the table, where
// the library's conversion takes one or two at a time. It copies 16 bytes
// past the number's first digits.
inline char *putcount(char *at, uint64_t value) {
  // Four groups of four at most, below the highest digits, and room to
  // copy them as 16 bytes.
  char groups[32];
  char *const end = groups + 16;
  char *first = end;
  while (value >= 10000) {
    const uint64_t high = value / 10000;
    first -= 4;
    std::memcpy(first, quads.digits + 4 * (value - high * 10000), 4);
    value = high;
  }
  at = putterm(at, static_cast<int32_t>(value));
  std::memcpy(at, first, 16);
  return at + (end - first);
}

// Thousandths, from 0 to 99999999, as a number with three decimals: 100000
// is 100.000.
inline char *putthousandths(char *at, int32_t value) {
  const int32_t whole = value / 1000;
  const int32_t fraction = value - whole * 1000;
  at = putterm(at, whole);
  at[0] = '.';
  std::memcpy(at + 1, quads.digits + 4 * fraction + 1, 3);
  return at + 4;
}

// A value of 0 or more, below 2^52, rounded to the nearest whole number,
// halves up, as llround does, without its call: the value less its whole
// part is exact. Adding a half first would not do: the sum of the double
// below 0.5 and 0.5 rounds to 1.
inline int64_t roundhalfup(double value) {
  const int64_t whole = static_cast<int64_t>(value);
  return whole + (value - static_cast<double>(whole) >= 0.5 ? 1 : 0);
}

// A value of 0 or more in units of 10^-decimals (scale is 10 to the
// decimals), with its decimals: 100000 with a scale of 1000 is 100.000,
// and with a scale of 1, no decimals, 100000.
inline char *putdecimals(char *at, int64_t value, int64_t scale) {
  const int64_t whole = value / scale;
  at = whole < 100000 ? putterm(at, static_cast<int32_t>(whole))
                      : putnumber(at, whole);
  if (scale > 1) *at++ = '.';
  int64_t rest = value % scale;
  for (int64_t digit = scale / 10; digit > 0; digit /= 10) {
    *at++ = static_cast<char>('0' + rest / digit);
    rest %= digit;
  }
  return at;
}

#endif  // EDORATIOS_NUMBERS_H_
