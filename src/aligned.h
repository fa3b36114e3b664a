// Plain text for a terminal: the fields of each line, separated by tabs as
// they are written, padded out to columns of widths known before the first
// row, so that the table streams as the other formats do.
#ifndef EDORATIOS_ALIGNED_H_
#define EDORATIOS_ALIGNED_H_

#include <cstddef>

#include "format.h"

// A column: the most characters of its cells, and whether they are numbers,
// aligned right, or ratios and words, aligned left. The first line with
// more than one field is the head, and a column is widened to its name.
struct aligncolumn {
  int width;
  bool right;
};

const int maxaligned = 64;

// The most bytes of a field; a longer one goes out as it stands.
const int alignfieldbytes = 2048;

// A line of one field, a caption or a blank line, goes out as it stands.
struct aligner {
  sink to;
  int count;
  aligncolumn columns[maxaligned];
  bool headdone;
  int column;
  int fieldlength;
  int fieldwidth;  // its characters
  bool overlong;
  char field[alignfieldbytes];
  size_t used;
  char buffer[1 << 16];  // room for any field with its padding
};

// A sink that pads what is written into it and passes it on to `to`; it
// uses `a`, which must live while the sink is written to.
sink alignedsink(aligner &a, sink to, const aligncolumn *columns, int count);

// The characters of UTF-8 text: its bytes but those that continue one.
int textwidth(const char *text, size_t bytes);

// The columns of the step table in text and their widths, known before the
// first row: the step, to N; the size in cents, to 1200; and each table's
// cell, its ratios with terms up to the largest and their errors within
// the most the val can give. Returns their number.
int steptextcolumns(const tablesettings &s, aligncolumn *columns);

#endif  // EDORATIOS_ALIGNED_H_
