#include "aligned.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int textwidth(const char *text, size_t bytes) {
  int width = 0;
  for (size_t i = 0; i < bytes; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) ++width;
  return width;
}

size_t wholecharacters(const char *text, size_t bytes, size_t most) {
  if (bytes <= most) return bytes;
  size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
    --cut;
  return cut;
}

namespace {

int digitsof(int64_t value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// The most steps by which a ratio of the table can miss its step. A ratio's
// error is the sum, over its primes, of the exponent times the val's error
// for the prime, v(p) - N log2 p, none for 2. The exponents weighted by
// log2 p add up to log2 of numerator times denominator, at most twice log2
// of the largest term; with --direct a ratio is on its nearest step. And
// whatever the val, a step is at most N and a ratio within the largest term.
double mosterror(const searchscope &scope, const mapping &val, int32_t n) {
  if (n <= 0) return 0;
  if (scope.direct) return 0.5;
  const double terms = std::log2(static_cast<double>(scope.largestterm));
  double worst = 0;
  for (int p = 1; p < primecountof(scope); ++p) {
    const double size = std::log2(static_cast<double>(primes[p]));
    const double miss = std::fabs(static_cast<double>(val.steps[p]) - n * size);
    worst = std::max(worst, miss / size);
  }
  return std::min(2 * terms * worst, n * (1 + terms));
}

}  // namespace

int steptextcolumns(const searchscope &scope, const mapping &val, int32_t n,
                    const stepcells &s, aligncolumn *columns) {
  int count = 0;
  columns[count++] = {digitsof(std::max(n, 1)), true};
  if (s.cents) columns[count++] = {4 + 1 + s.decimals, true};
  const double steps = mosterror(scope, val, n);
  n = std::max(n, 1);
  // A digit more than the bound's, as its rounding may carry.
  const int cents =
      1 + digitsof(static_cast<int64_t>(steps * 1200 / n) + 1) + 1 + s.decimals;
  const int relative = 1 + digitsof(static_cast<int64_t>(steps * 100) + 1) + 2;
  int item = 2 * digitsof(scope.largestterm) + 1;
  if (s.cents || s.relative) item += 3;  // " (" and ")"
  if (s.cents) item += cents;
  if (s.cents && s.relative) item += 2;  // ", "
  if (s.relative) item += relative + 1;  // and "%"
  const int cell = scope.places * item + (scope.places - 1) * 2;
  for (int t = 0; t < scope.limitcount; ++t) columns[count++] = {cell, false};
  return count;
}
