#include "aligned.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool sendaligned(aligner &a) {
  const bool ok = a.used == 0 || a.to.write(a.to.context, a.buffer, a.used);
  a.used = 0;
  return ok;
}

bool emit(aligner &a, const char *data, size_t size) {
  while (size > 0) {
    if (a.used == sizeof a.buffer && !sendaligned(a)) return false;
    const size_t room = sizeof a.buffer - a.used;
    const size_t part = size < room ? size : room;
    std::memcpy(a.buffer + a.used, data, part);
    a.used += part;
    data += part;
    size -= part;
  }
  return true;
}

// The most spaces that pad a field; a wider column is not padded further.
const int mostpad = 4096;

// The field just read, as the column it is in shows it: `last` where
// nothing follows it on its line, so that no line ends in spaces. The
// buffer always has room for a whole field with its padding.
bool padfield(aligner &a, bool last) {
  const int width = a.fieldwidth;
  int pad = 0;
  bool right = false;
  if (a.column < a.count && !a.overlong) {
    aligncolumn &c = a.columns[a.column];
    if (!a.headdone && width > c.width) c.width = width;
    pad = std::min(c.width > width ? c.width - width : 0, mostpad);
    right = c.right;
  }
  const size_t most = static_cast<size_t>(a.fieldlength + pad) + 2;
  if (a.used + most > sizeof a.buffer && !sendaligned(a)) return false;
  char *at = a.buffer + a.used;
  if (right) at = static_cast<char *>(std::memset(at, ' ', pad)) + pad;
  std::memcpy(at, a.field, a.fieldlength);
  at += a.fieldlength;
  if (!last) {
    if (!right) at = static_cast<char *>(std::memset(at, ' ', pad)) + pad;
    at[0] = at[1] = ' ';
    at += 2;
  }
  a.used = static_cast<size_t>(at - a.buffer);
  a.fieldlength = 0;
  a.fieldwidth = 0;
  a.overlong = false;
  return true;
}

// Takes the bytes a field at a time: each run up to a tab or a line end is
// added to the field being read, and each tab or line end puts it out.
bool alignedwrite(void *context, const char *data, size_t size) {
  aligner &a = *static_cast<aligner *>(context);
  if (size == 0) return sendaligned(a) && a.to.write(a.to.context, data, 0);
  const char *const end = data + size;
  while (data != end) {
    const char *stop = data;
    unsigned char high = 0;
    for (; stop != end && *stop != '\t' && *stop != '\n'; ++stop)
      high |= static_cast<unsigned char>(*stop);
    size_t length = static_cast<size_t>(stop - data);
    // A character of UTF-8 takes a byte more for each that continues it.
    if (high & 0x80)
      a.fieldwidth -= static_cast<int>(length) - textwidth(data, length);
    if (a.fieldlength + length > alignfieldbytes) {
      // A field past all room goes out as it stands, unaligned.
      if (!emit(a, a.field, a.fieldlength) || !emit(a, data, length))
        return false;
      a.fieldlength = 0;
      a.fieldwidth = 0;
      a.overlong = true;
      length = 0;
    }
    std::memcpy(a.field + a.fieldlength, data, length);
    a.fieldlength += static_cast<int>(length);
    a.fieldwidth += static_cast<int>(length);
    if (stop == end) return true;
    bool ok = true;
    if (*stop == '\t') {
      ok = padfield(a, false);
      ++a.column;
    } else if (a.column == 0) {
      ok = emit(a, a.field, a.fieldlength) && emit(a, "\n", 1);
      a.fieldlength = 0;
      a.fieldwidth = 0;
    } else {
      ok = padfield(a, true) && emit(a, "\n", 1);
      a.headdone = true;
      a.column = 0;
    }
    if (!ok) return false;
    data = stop + 1;
  }
  return true;
}

void alignedprogress(void *context, int64_t step) {
  const aligner &a = *static_cast<const aligner *>(context);
  a.to.progress(a.to.context, step);
}

}  // namespace

int textwidth(const char *text, size_t bytes) {
  int width = 0;
  for (size_t i = 0; i < bytes; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) ++width;
  return width;
}

sink alignedsink(aligner &a, sink to, const aligncolumn *columns, int count) {
  a.to = to;
  a.count = count < maxaligned ? count : maxaligned;
  std::memcpy(a.columns, columns, sizeof(aligncolumn) * a.count);
  a.headdone = false;
  a.column = 0;
  a.fieldlength = 0;
  a.fieldwidth = 0;
  a.overlong = false;
  a.used = 0;
  return {alignedwrite, &a, to.progress ? alignedprogress : nullptr};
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
double mosterror(const tablesettings &s) {
  const int32_t n = nof(s);
  if (n <= 0) return 0;
  if (s.scope.direct) return 0.5;
  const double terms = std::log2(static_cast<double>(s.scope.largestterm));
  double worst = 0;
  for (int p = 1; p < primecountof(s.scope); ++p) {
    const double size = std::log2(static_cast<double>(primes[p]));
    const double miss =
        std::fabs(static_cast<double>(s.val.steps[p]) - n * size);
    worst = std::max(worst, miss / size);
  }
  return std::min(2 * terms * worst, n * (1 + terms));
}

}  // namespace

int steptextcolumns(const tablesettings &s, aligncolumn *columns) {
  const searchscope &scope = s.scope;
  int count = 0;
  columns[count++] = {digitsof(std::max(nof(s), 1)), true};
  if (s.cents) columns[count++] = {4 + 1 + s.decimals, true};
  const double steps = mosterror(s);
  const int32_t n = std::max(nof(s), 1);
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
