#include "aligned.h"

#include <cstring>

namespace {

// Two spaces between columns.
const char gap[] = "  ";

bool sendout(aligner &a) {
  const bool ok = a.used == 0 || a.to.write(a.to.context, a.buffer, a.used);
  a.used = 0;
  return ok;
}

bool emit(aligner &a, const char *data, size_t size) {
  while (size > 0) {
    if (a.used == sizeof a.buffer && !sendout(a)) return false;
    const size_t room = sizeof a.buffer - a.used;
    const size_t part = size < room ? size : room;
    std::memcpy(a.buffer + a.used, data, part);
    a.used += part;
    data += part;
    size -= part;
  }
  return true;
}

bool spaces(aligner &a, int count) {
  static const char blank[] = "                                ";
  for (; count > 0; count -= 32)
    if (!emit(a, blank, count < 32 ? count : 32)) return false;
  return true;
}

// The field just read, as the column it is in shows it: `last` where
// nothing follows it on its line, so that no line ends in spaces.
bool putfield(aligner &a, bool last) {
  const int width = textwidth(a.field, a.fieldlength);
  int pad = 0;
  if (a.column < a.count && !a.overlong) {
    aligncolumn &c = a.columns[a.column];
    if (!a.headdone && width > c.width) c.width = width;
    pad = c.width > width ? c.width - width : 0;
  }
  const bool right = a.column < a.count && a.columns[a.column].right;
  bool ok = true;
  if (right) ok = spaces(a, pad);
  ok = ok && emit(a, a.field, a.fieldlength);
  if (!last) ok = ok && (right || spaces(a, pad)) && emit(a, gap, 2);
  a.fieldlength = 0;
  a.overlong = false;
  return ok;
}

bool alignedwrite(void *context, const char *data, size_t size) {
  aligner &a = *static_cast<aligner *>(context);
  if (size == 0) return sendout(a) && a.to.write(a.to.context, data, 0);
  for (const char *end = data + size; data != end; ++data) {
    const char c = *data;
    bool ok = true;
    if (c == '\t') {
      ok = putfield(a, false);
      ++a.column;
    } else if (c == '\n') {
      if (a.column == 0) {
        ok = emit(a, a.field, a.fieldlength);
        a.fieldlength = 0;
      } else {
        ok = putfield(a, true);
        a.headdone = true;
      }
      ok = ok && emit(a, "\n", 1);
      a.column = 0;
    } else if (a.fieldlength == alignfieldbytes) {
      // A field past all room goes out in pieces, unaligned.
      ok = emit(a, a.field, a.fieldlength);
      a.field[0] = c;
      a.fieldlength = 1;
      a.overlong = true;
    } else {
      a.field[a.fieldlength++] = c;
    }
    if (!ok) return false;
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
  a.overlong = false;
  a.used = 0;
  return {alignedwrite, &a, to.progress ? alignedprogress : nullptr};
}
