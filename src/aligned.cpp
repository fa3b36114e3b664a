#include "aligned.h"

#include <algorithm>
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
