// The formats of the table, each a set of pieces, and the one row loop that
// puts the pieces, the steps and the ratios together into a sink.
#ifndef EDORATIOS_FORMAT_H_
#define EDORATIOS_FORMAT_H_

#include <cstddef>
#include <cstdint>

#include "search.h"

// A format is the text that stands around the numbers, and nothing else.
// Each row is: a row start, the step, the cents (with -c), then the cells of
// the tables, each with its ratios and their errors, then a row end.

// The head: before the column names, before the first, between two, after
// the last; short names (step, limit5) or long (Step, Five limit); or, with
// a preamble, N, the val and the limits instead of names.
struct headpieces {
  const char *start;
  const char *firstname;
  const char *namesep;
  const char *end;
  bool shortnames;
  bool preamble;
};

// The row under the column names, if any: its start, the text under a
// column of numbers and under a column of ratios, and its end.
struct delimiterpieces {
  const char *start;
  const char *number;
  const char *ratio;
  const char *end;
};

// A row: the start of the first and of a later one, the text before the
// cents, and the row end.
struct rowpieces {
  const char *first;
  const char *later;
  const char *cents;
  const char *end;
};

// The cells of the ratios: before the first and before a later one; around
// a ratio; a cell with none. A cell of several ratios (-n above 1) has them
// between `listopen` and `listclose`, separated by `listsep`, and is
// `nolist` when it has none.
struct cellpieces {
  const char *first;
  const char *later;
  const char *open;
  const char *close;
  const char *none;
  const char *listsep;
  const char *listopen;
  const char *listclose;
  const char *nolist;
};

// Where a ratio's errors go: into its cell, after it; into fields of their
// own after each table's ratios; or into groups of their own after all the
// ratios of a row.
enum errorplace { errorsincell, errorfields, errorgroups };

// The errors: their place; in a cell, the text before them, between the
// error in cents and the relative one, after a relative one and after both;
// the start of the groups of errors and of relative errors; whether a
// positive error has its sign. A field or an entry of a group with no error
// is written as a cell with no ratio.
struct errorpieces {
  errorplace place;
  const char *open;
  const char *sep;
  const char *percent;
  const char *close;
  const char *group;
  const char *relgroup;
  bool plus;
};

struct format {
  const char *name;
  headpieces head;
  delimiterpieces delimiter;
  rowpieces row;
  cellpieces cell;
  errorpieces errors;
  const char *foot;
};

extern const format formats[];
extern const int formatcount;

// Index of the format named `name` in `formats`, or -1.
int formatindex(const char *name);

// Where the table's bytes go, a block at a time: false if they could not be
// written. With no more bytes to come, `size` is 0, for a flush. Where
// `progress` is set, it hears of every window done, by its last step.
struct sink {
  bool (*write)(void *context, const char *data, size_t size);
  void *context;
  void (*progress)(void *context, int64_t step);
};

// What the table shows and how: with `cents`, each step's size and each
// ratio's error in cents; with `relative`, each error in percent of a step.
struct tablesettings {
  const format *form;
  bool cents;
  bool relative;
  searchscope scope;
  mapping val;
  int32_t n;
};

// Every piece is copied as this many bytes, whatever its length, so that
// the row loop copies a constant size; a piece is never longer.
const int piecebytes = 16;

template <int bytes>
struct textpiece {
  char text[bytes];
  int length;
};
typedef textpiece<piecebytes> piece;

// A whole field with no ratio, its start and its mark, may take twice that.
const int fieldbytes = 2 * piecebytes;
typedef textpiece<fieldbytes> fieldpiece;

// What a field of a row shows of its table: the ratios, their errors in
// cents, or their errors relative to a step.
enum fieldkind { ratiofield, errorfield, relerrorfield };

// One field of a row: the text before it, the whole field where the table
// holds no ratio, the table and what of it the field shows.
struct field {
  piece start;
  fieldpiece empty;
  int table;
  fieldkind kind;
};

// The most fields a row has: ratios, errors and relative errors of every
// table.
const int maxfields = 3 * maxlimits;

// The leading fields of a row that are empty when its lowest tables are:
// their number, and the length of their bytes, which begin the empty tail.
struct emptyfields {
  int fields;
  int length;
};

// A row's start and its step's digits are copied as this many bytes.
const int headcopy = 32;

// The table being written: the settings turned into pieces, and the rows
// written so far.
struct output {
  const tablesettings *settings;
  sink to;
  char *data;
  char *blockend;  // past it, a block goes out before the next row
  char *at;
  int places;
  bool annotated;  // errors in the ratios' cells
  bool lists;      // several places a cell, between the list's brackets
  piece firstrowstart;
  piece rowstart;
  piece centsstart;
  piece ratioopen;
  piece ratioclose;
  piece listsep;
  piece listopen;
  piece listclose;
  piece erroropen;
  piece errorsep;
  piece percent;
  piece errorclose;
  piece rowend;
  int fieldcount;
  field fields[maxfields];
  // Indexed by the lowest table that holds a ratio.
  emptyfields skipped[maxlimits];
  // A row in which no table holds a ratio ends with these bytes.
  char emptytail[maxfields * fieldbytes + piecebytes];
  int emptytaillength;
  // The current step's row as it stands when no table holds a ratio: its
  // start and its digits (its head), then the empty tail. `left` counts the
  // rows until it must be laid out anew: when the step's last digit carries
  // over, and after the first row where that starts differently.
  char row[headcopy + sizeof emptytail];
  int digitcount;
  int headlength;
  int rowlength;
  int left;
  bool firstrow;
  bool firstdiffers;
  // The current step as a number, and its size in thousandths of a cent,
  // 1200000 * step / N rounded, as quotient and remainder of
  // (2400000 * step + N) / 2N; what a step adds to them.
  int64_t step;
  int64_t twon;
  int64_t centsquotient;
  int64_t centsremainder;
  int64_t centsstep;
  int64_t centsstepremainder;
};

// The size of the buffer that the table is formatted into before it goes
// out: room for many of its longest rows.
size_t outputsize(const tablesettings &settings);

// Lays out the table and writes its head into `buffer`, of
// outputsize(settings) bytes, which go to `to`.
void startoutput(output &out, const tablesettings &settings, char *buffer,
                 sink to);

// Writes the row of the unison, whose tables the search has filled; false
// if writing failed.
bool putunison(output &out, const searchcursor &w);

// Writes the rows of the window, whose tables are filled; false if writing
// failed.
bool putrows(output &out, const searchcursor &w);

// Writes the foot and sends out what is left; false if writing failed.
bool finishoutput(output &out);

// What writetable is lent for these settings: room for its candidates, its
// table entries and the bytes of its buffer. There is always room for one
// candidate more than needed, so that no size is 0, for which malloc may
// return a null pointer.
struct tablespace {
  size_t candidates;
  size_t entries;
  size_t bytes;
};
tablespace spacefor(const tablesettings &settings);

// Searches and writes the whole table into `to`; false if writing failed.
// The candidates, tables and buffer have the room of spacefor(settings).
bool writetable(const tablesettings &settings, candidate *candidates,
                tableentry *tables, char *buffer, sink to);

// A sink that writes to standard output.
sink standardoutput();

#endif  // EDORATIOS_FORMAT_H_
