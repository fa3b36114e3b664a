// Plain text for a terminal: how wide its columns are, known before the
// first row from the settings, so that a table in text streams as the other
// formats do; the writers pad each field to its column as they write it.
#ifndef EDORATIOS_ALIGNED_H_
#define EDORATIOS_ALIGNED_H_

#include <cstddef>

#include "search.h"

// A column: the most characters of its cells, and whether they are numbers,
// aligned right, or ratios and words, aligned left. A column is as wide as
// its name, too.
struct aligncolumn {
  int width;
  bool right;
};

const int maxaligned = 64;

// The characters of UTF-8 text: its bytes but those that continue one.
int textwidth(const char *text, size_t bytes);

// The bytes of the longest start of UTF-8 text of `bytes` that is at most
// `most` long and cuts no character.
size_t wholecharacters(const char *text, size_t bytes, size_t most);

// What the cells of a step table show: with `cents`, each step's size and
// each ratio's error in cents, to `decimals` places; with `relative`, each
// error in percent of a step.
struct stepcells {
  bool cents;
  bool relative;
  int decimals;
};

// The columns of the step table of N under `val` in text and their widths,
// known before the first row: the step, to N; the size in cents, to 1200;
// and each table's cell, its ratios with terms up to the largest and their
// errors within the most the val can give. Returns their number.
int steptextcolumns(const searchscope &scope, const mapping &val, int32_t n,
                    const stepcells &cells, aligncolumn *columns);

#endif  // EDORATIOS_ALIGNED_H_
