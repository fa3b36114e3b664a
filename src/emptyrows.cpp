#include "emptyrows.h"

#include <algorithm>
#include <cstring>

#include "numbers.h"
#include "runcopy.h"

laidhead layhead(char *at, const output &out, int64_t step, bool first,
                 stepsize size) {
  char *const begin = at;
  laidhead h = {};
  at = put(at, first ? out.pieces.firstrowstart : out.pieces.rowstart);
  if (out.layout.aligned) {
    int count = 1;
    for (int64_t rest = step; rest >= 10; rest /= 10) ++count;
    if (out.layout.stepwidth > count) {
      std::memset(at, ' ', out.layout.stepwidth - count);
      at += out.layout.stepwidth - count;
    }
  }
  h.digitstart = static_cast<int>(at - begin);
  at = putcount(at, static_cast<uint64_t>(step));
  h.digitcount = static_cast<int>(at - begin) - h.digitstart;
  if (out.settings->cents) {
    at = put(at, out.pieces.centsstart);
    const centscounter &c = out.cents;
    const int64_t quotient = size.quotient;
    h.remainder = size.remainder;
    char text[40];
    const char *end = c.decimals == defaultdecimals
                          ? putthousandths(text, static_cast<int32_t>(quotient))
                          : putdecimals(text, quotient, c.scale);
    const int length = static_cast<int>(end - text);
    if (out.layout.aligned && out.layout.centswidth > length) {
      std::memset(at, ' ', out.layout.centswidth - length);
      at += out.layout.centswidth - length;
    }
    h.centsstart = static_cast<int>(at - begin);
    std::memcpy(at, text, length);
    at += length;
  }
  if (out.settings->names != nonames) at = putnamecells(at, out, step);
  h.end = at;
  return h;
}

namespace {

// Where a span of steps moves every size by whole units, the rows whose
// sizes are alike above their lowest digits, which the span leaves, stay
// alike: each run of them is moved on as its first row, whose changed
// bytes are copied into the rest.
void layruns(emptyblock &b, int decimals) {
  b.lowdigits = 0;
  for (int64_t units = b.sizestep; units % 10 == 0 && b.lowdigits < decimals;
       units /= 10)
    ++b.lowdigits;
  b.runcount = 0;
  int first = 0;
  for (int i = 0; i <= b.span; ++i) {
    const auto alike = [&] {
      const int length = b.offsets[i + 1] - b.offsets[i];
      const int high = b.heads[i] - b.lowdigits - b.offsets[i];
      const int from = std::min(high, b.digitstart + b.digitcount);
      return length == b.offsets[first + 1] - b.offsets[first] &&
             high == b.heads[first] - b.lowdigits - b.offsets[first] &&
             b.centsstart[i] - b.offsets[i] ==
                 b.centsstart[first] - b.offsets[first] &&
             std::memcmp(b.text + b.offsets[i] + from,
                         b.text + b.offsets[first] + from, high - from) == 0;
    };
    if (i == b.span || !alike()) {
      b.runstart[b.runcount++] = first;
      first = i;
    }
  }
  b.runstart[b.runcount] = b.span;
}

}  // namespace

void layblock(output &out, int64_t first) {
  emptyblock &b = out.block;
  const int64_t left =
      std::min<int64_t>(out.settings->scope.tostep, nof(*out.settings)) - first;
  // The longest row: its start, its padding in text and the most digits
  // of a step.
  const bool cents = out.settings->cents;
  const centscounter &c = out.cents;
  const int longest =
      out.pieces.rowstart.length +
      (out.layout.aligned ? out.layout.stepwidth : 0) + 10 +
      out.layout.emptytaillength +
      (cents ? out.pieces.centsstart.length +
                   (out.layout.aligned ? out.layout.centswidth : 0) + 8 +
                   c.decimals
             : 0);
  const auto fits = [&](int span) {
    return left >= span &&
           static_cast<size_t>(span) * longest + runbytes <= blockbytes &&
           (!cents || c.octaves * span % c.twon == 0);
  };
  b.span = fits(1000) ? 1000 : fits(100) ? 100 : cents && !fits(10) ? 1 : 10;
  b.first = first - first % b.span;
  b.sizestep = c.octaves * b.span / c.twon;
  b.sizeremainder = c.octaves * b.span % c.twon;
  char *at = b.text;
  // Each size from the one before, by what a step adds to it.
  stepsize size = cents ? sizeofstep(c, b.first) : stepsize{0, 0};
  const int64_t quotient = cents ? c.octaves / c.twon : 0;
  const int64_t remainder = cents ? c.octaves % c.twon : 0;
  for (int i = 0; i < b.span; ++i) {
    if (i > 0) {
      size.quotient += quotient;
      size.remainder += remainder;
      if (size.remainder >= c.twon) {
        size.remainder -= c.twon;
        ++size.quotient;
      }
    }
    b.offsets[i] = static_cast<int>(at - b.text);
    const laidhead h = layhead(at, out, b.first + i, false, size);
    b.digitstart = h.digitstart;
    b.digitcount = h.digitcount;
    b.centsstart[i] = b.offsets[i] + h.centsstart;
    b.remainders[i] = h.remainder;
    b.heads[i] = static_cast<int>(h.end - b.text);
    at = copyrun(h.end, out.layout.emptytail, out.layout.emptytaillength);
  }
  b.offsets[b.span] = static_cast<int>(at - b.text);
  // The digit above those that the span lays, which moving on counts up.
  b.above = b.digitstart + b.digitcount -
            (b.span == 1000  ? 4
             : b.span == 100 ? 3
             : b.span == 10  ? 2
                             : 1);
  b.stride = b.offsets[1] - b.offsets[0];
  for (int i = 1; i < b.span; ++i)
    if (b.offsets[i + 1] - b.offsets[i] != b.stride) b.stride = 0;
  if (out.settings->cents || b.above < b.digitstart) b.stride = 0;
  // A size's lowest digit, where one step moves it on without a carry.
  b.lowestsize = b.heads[0] - 1;
  b.periodic = cents && b.span > 1;
  if (b.periodic) layruns(b, c.decimals);
}

namespace {

// Adds `units` to the decimal digits from `start` to `end`, the point
// passed over: where the bytes changed begin, or null where the sum needs
// a digit more than they have.
char *addunits(char *start, char *end, int64_t units) {
  char *at = end - 1;
  for (; units > 0; --at) {
    if (at < start) return nullptr;
    if (*at == '.') continue;
    int64_t digit = *at - '0' + units % 10;
    units /= 10;
    if (digit >= 10) {
      digit -= 10;
      ++units;
    }
    *at = static_cast<char>('0' + digit);
  }
  return at + 1;
}

// The same, false where the sum needs a digit more.
bool adddecimal(char *start, char *end, int64_t units) {
  return addunits(start, end, units) != nullptr;
}

// Moves each run of a periodic block on: its first row's size, and in
// each row its step's digits and, copied from the first row as eight bytes
// where they hold every byte that changed and none of the step's, its size.
// Row 0's digits are moved already, those from the lowest that `carried`.
void movedruns(output &out, int carried, int64_t first) {
  emptyblock &b = out.block;
  // Read once: the rows written could alias the block's fields.
  const char *const firstrow = b.text;
  const int above = b.above;
  const int stepend = b.digitstart + b.digitcount;
  int64_t units = b.sizestep;
  for (int k = 0; k < b.lowdigits; ++k) units /= 10;
  // Where the step carries, the four bytes up to its digit counted up, as
  // the first row has them, which every row shares: those of the step above
  // its span's digits and of the row's start before them.
  const bool fourbytes = carried <= 3 && above >= 3;
  uint32_t stepbytes = 0;
  if (fourbytes) std::memcpy(&stepbytes, firstrow + above - 3, 4);
  const auto movestep = [&](char *row) {
    if (carried == 0)
      ++row[above];
    else if (fourbytes)
      std::memcpy(row + above - 3, &stepbytes, 4);
    else
      for (int j = 0; j <= carried; ++j) row[above - j] = firstrow[above - j];
  };
  for (int r = 0; r < b.runcount; ++r) {
    const int head = b.runstart[r];
    const int rows = b.runstart[r + 1] - head;
    char *row = b.text + b.offsets[head];
    const ptrdiff_t stride = b.offsets[head + 1] - b.offsets[head];
    const int high = b.heads[head] - b.lowdigits - b.offsets[head];
    const char *const changed =
        addunits(b.text + b.centsstart[head], row + high, units);
    if (changed == nullptr) return layblock(out, first);
    if (head != 0) movestep(row);
    const int window = high - 8;
    if (window >= stepend && changed >= row + window) {
      uint64_t bytes;
      std::memcpy(&bytes, row + window, 8);
      char *const end = row + rows * stride;
      // The rows after the first, eight at a turn.
      const auto moverows = [&](auto movedstep) {
        const auto move = [&](char *to) {
          movedstep(to);
          std::memcpy(to + window, &bytes, 8);
        };
        for (row += stride; end - row >= 8 * stride; row += 8 * stride)
          for (int k = 0; k < 8; ++k) move(row + k * stride);
        for (; row != end; row += stride) move(row);
      };
      if (carried == 0)
        moverows([&](char *to) { ++to[above]; });
      else if (fourbytes)
        moverows([&](char *to) { std::memcpy(to + above - 3, &stepbytes, 4); });
      else
        moverows(movestep);
    } else {
      // Eight bytes would reach into the step, as in separated values: the
      // first row's changed bytes of its size alone, four where they hold
      // them, which its carry never takes past the size.
      const bool four = high - 4 >= stepend && changed >= row + high - 4;
      const ptrdiff_t at = four ? high - 4 : changed - row;
      const size_t count = static_cast<size_t>(high - at);
      const char *const from = row + at;
      for (int k = 1; k < rows; ++k) {
        row += stride;
        movestep(row);
        if (four)
          std::memcpy(row + at, from, 4);
        else
          std::memcpy(row + at, from, count);
      }
    }
  }
}

}  // namespace

[[gnu::noinline]] void movedblock(output &out) {
  emptyblock &b = out.block;
  const int64_t first = b.first + b.span;
  if (b.above < b.digitstart) return layblock(out, first);
  int carried = 0;
  const char *const row = b.text + b.offsets[0];
  while (b.above - carried >= b.digitstart && row[b.above - carried] == '9')
    ++carried;
  if (b.above - carried < b.digitstart) return layblock(out, first);
  b.first = first;
  char *const digits = b.text + b.digitstart;
  for (int j = 0; j < carried; ++j) digits[b.above - b.digitstart - j] = '0';
  ++digits[b.above - b.digitstart - carried];
  if (b.periodic) return movedruns(out, carried, first);
  if (b.stride != 0 && carried <= 2) {
    // Rows of one length with no size: the digits that changed in the first
    // are the same in each, one to three bytes copied.
    // The bytes written could alias the block, so what the loop reads of
    // it is read first.
    char *to = digits + b.above - b.digitstart - carried;
    const char low = to[carried];
    const char high = to[0];
    const char middle = to[1];
    const ptrdiff_t stride = b.stride;
    char *const end = to + b.span * stride;
    for (to += stride; to != end; to += stride) {
      to[carried] = low;
      if (carried > 0) to[0] = high;
      if (carried > 1) to[1] = middle;
    }
    return;
  }
  if (b.stride != 0) {
    // Rows of one length with no size are alike past their digits: each
    // takes the first row's digits, and what follows them, copied whole,
    // in turn from the second on, so that a copy that runs into the next
    // row writes it as the first row's next one, which that row's own copy
    // then puts right; and then its own digits of the span.
    const int lowest = b.digitcount - 1;
    for (int i = 1; i < b.span; ++i) {
      char *const to = digits + i * b.stride;
      *reinterpret_cast<chunk *>(to) = *reinterpret_cast<const chunk *>(digits);
      to[lowest] = static_cast<char>('0' + i % 10);
      if (b.span >= 100) to[lowest - 1] = static_cast<char>('0' + i / 10 % 10);
      if (b.span == 1000) to[lowest - 2] = static_cast<char>('0' + i / 100);
    }
    return;
  }
  for (int i = 1; i < b.span; ++i) {
    char *const to = b.text + b.offsets[i] + b.digitstart;
    if (carried == 0)
      ++to[b.above - b.digitstart];
    else
      std::memcpy(to, digits, static_cast<size_t>(b.above - b.digitstart + 1));
  }
  if (!out.settings->cents) return;
  const int64_t twon = out.cents.twon;
  for (int i = 0; i < b.span; ++i) {
    b.remainders[i] += b.sizeremainder;
    int64_t units = b.sizestep;
    if (b.remainders[i] >= twon) {
      b.remainders[i] -= twon;
      ++units;
    }
    if (!adddecimal(b.text + b.centsstart[i], b.text + b.heads[i], units))
      return layblock(out, first);
  }
}
