// A table of plain columns, a row at a time, in the pieces of a format:
// the harmonics of N, the table of equal divisions, and any other table
// whose cells are a few numbers or words.
#ifndef EDORATIOS_COLUMNS_H_
#define EDORATIOS_COLUMNS_H_

#include <cstddef>
#include <cstdint>

#include "aligned.h"
#include "formats.h"
#include "numbers.h"

// A column: its name in the formats with long names and in those with short
// ones; whether its cells are numbers (aligned right in Markdown and in
// text, bare in JSON) or words (quoted in JSON); and in text, the most
// characters of its cells, where the widest is known before the first row.
struct column {
  const char *longname;
  const char *shortname;
  bool number;
  int width;
};

const int maxcolumns = 24;

// The most bytes of a cell; a longer one is cut.
const int cellbytes = 2048;

// A table being written. In JSON it is one object: `jsonfields`, the
// fields before the rows, written as they stand, then an array of the rows
// named `jsonrows`, each row an object of the columns' short names.
struct columnwriter {
  const format *form;
  int count;
  column columns[maxcolumns];
  bool firstrow;
  bool failed;
  // Rows go out once the block passes half the buffer; a piece that would
  // not fit sends it first.
  outputblock out;
  char buffer[1 << 16];
};

// Columns that stand under one name: from `first`, `count` of them. Where
// a format's head cells may span, `title` spans them in a first row of
// names and `names` stand under it in a second, which the other columns
// span; elsewhere each has its own long or short name.
struct columngroup {
  int first;
  int count;
  const char *title;
  const char *const *names;
};

// Writes the head: the caption, where the format has a place for one, and
// the names of the columns.
void startcolumns(columnwriter &w, const format &f, sink to,
                  const char *caption, const column *columns, int count,
                  const char *jsonfields, const char *jsonrows,
                  const columngroup *group = nullptr);

// Widens each of the `count` columns to the characters of its cell: a
// table of few rows known before it is written measures them first, for
// text.
void widencolumns(column *columns, int count, const char (*cells)[cellbytes]);

// Writes a row of `count` cells; false if writing failed.
bool putcolumns(columnwriter &w, const char (*cells)[cellbytes]);

// The same of cells of any length, where a row may have one past
// cellbytes.
bool putcells(columnwriter &w, const char *const *cells);

// Where a table has no rows, a note that says why, for a person to read:
// a line of its own in text, a row in Markdown and MediaWiki, nothing where
// a program reads the table; false if writing failed.
bool putnote(columnwriter &w, const char *text);

// Sends out the rows written so far and flushes them; false if writing
// failed.
bool flushcolumns(columnwriter &w);

// Writes the foot and sends out what is left; false if writing failed.
bool finishcolumns(columnwriter &w);

// A cell of a whole number.
void integercell(char *cell, int64_t value);

// A cell of a value in units of 10^-decimals, written with its decimals:
// 100000 with 3 is 100.000.
void decimalscell(char *cell, int64_t units, int decimals);

// A cell of a value rounded to `decimals` places, halves away from zero,
// with its sign: none where it rounds to zero, and a plus only with `plus`,
// as the errors of the step tables are written.
void decimalcell(char *cell, long double value, int decimals, bool plus);

// A cell of a value as a program reads it: the shortest decimal that reads
// back as its double, or null where it is not finite.
void realcell(char *cell, long double value);

// The decimals that a value needs for `digits` significant digits, at
// least `least` and at most maxfigures: 6 for 0.004223 and 4 digits.
const int maxfigures = 18;
int decimalsfor(long double value, int digits, int least);

// The head of a table in an equave other than the octave: N steps of it
// and how the pages name them, the cents of a step and the octave's
// equivalent, and the steps of the octave and the twelfth with their cents.
char *addequavehead(char *at, const tablesettings &table,
                    const equavelogs &logs);

#endif  // EDORATIOS_COLUMNS_H_
