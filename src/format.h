// The formats of the table, each a set of pieces, and the one row loop that
// puts the pieces, the steps and the ratios together into standard output.
#ifndef EDORATIOS_FORMAT_H_
#define EDORATIOS_FORMAT_H_

#include <cstddef>
#include <cstdint>

#include "search.h"

// A format is the text that stands around the numbers, and nothing else.
// Each row is: a row start, the step, the cents (with the option), then a
// field for each table (and its error, with the option), then a row end.
struct format {
  const char *name;
  // The head: before the column names, before the first, between two, after
  // the last; short names (step, limit5) or long (Step, Five limit); the
  // delimiter row under the names, if any, at its start, for a column of
  // numbers, for a column of ratios, at its end. A format with a preamble
  // writes N, the val and the limits first instead of column names.
  const char *headstart;
  const char *firstname;
  const char *namesep;
  const char *headend;
  bool shortnames;
  const char *delimstart;
  const char *numberdelim;
  const char *ratiodelim;
  const char *delimend;
  bool preamble;
  // A row, the first and the later ones; the cents; the ratio fields, the
  // first and the later ones; the text around a ratio and in place of one.
  const char *firstrowstart;
  const char *rowstart;
  const char *centsstart;
  const char *firstratio;
  const char *ratiosep;
  const char *ratioopen;
  const char *ratioclose;
  const char *noratio;
  // The errors: each right after its ratio, or all after the ratios; the
  // text before the first and the later ones, around one and in place of
  // one; whether a positive error has its plus sign; whether the head names
  // a column for each.
  bool errorsapart;
  const char *firsterror;
  const char *errorsep;
  const char *erroropen;
  const char *errorclose;
  const char *noerror;
  bool errorplus;
  bool errorcolumns;
  const char *rowend;
  const char *foot;
};

extern const format formats[];
extern const int formatcount;

// Index of the format named `name` in `formats`, or -1.
int formatindex(const char *name);

// Where the table's bytes go, a block at a time: false if they could not be
// written. With no more bytes to come, `size` is 0, for a flush.
struct sink {
  bool (*write)(void *context, const char *data, size_t size);
  void *context;
};

// What the table shows and how.
struct tablesettings {
  const format *form;
  bool cents;
  searchscope scope;
  mapping val;
  int32_t n;
};

// Text that the row loop copies as a fixed 16 bytes, whatever its length.
struct piece {
  char text[16];
  int length;
};

// One field of a row: the text before it, the whole field where the table
// holds no ratio, and the table whose ratio, or the error of whose ratio, it
// shows.
struct field {
  piece start;
  piece empty;
  int table;
  bool error;
};

// The leading fields of a row that are empty when its lowest tables are:
// their number, and the length of their bytes, which begin the empty tail.
struct emptyfields {
  int fields;
  int length;
};

// The table being written: the settings turned into pieces, and the rows
// written so far.
struct output {
  const tablesettings *settings;
  sink to;
  char *data;
  char *end;
  char *at;
  piece firstrowstart;
  piece rowstart;
  piece centsstart;
  piece ratioopen;
  piece ratioclose;
  piece noratio;
  piece erroropen;
  piece errorclose;
  piece noerror;
  piece rowend;
  int fieldcount;
  field fields[2 * maxlimits];
  // Indexed by the lowest table that holds a ratio.
  emptyfields skipped[maxlimits];
  // A row in which no table holds a ratio ends with these bytes.
  char emptytail[2 * maxlimits * 32 + 16 + 16];
  int emptytaillength;
  // The current step's row as it stands when no table holds a ratio: its
  // start and its digits (its head), then the empty tail. `left` counts the
  // rows until it must be laid out anew: when the step's last digit carries
  // over, and after the first row where that starts differently.
  char row[32 + sizeof emptytail];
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

// The buffer that the table is formatted into before it goes out.
const size_t outputsize = 1 << 16;

// Lays out the table and writes its head into `buffer`, of outputsize
// bytes, which go to `to`.
void startoutput(output &out, const tablesettings &settings, char *buffer,
                 sink to);

// Writes the rows of the window, whose tables are filled; false if writing
// failed.
bool putrows(output &out, const searchcursor &w);

// Writes the foot and sends out what is left; false if writing failed.
bool finishoutput(output &out);

// Searches and writes the whole table into `to`; false if writing failed.
// The candidates have room for candidatespace(settings.scope, settings.n),
// the tables are settings.scope.limitcount, the buffer outputsize bytes.
bool writetable(const tablesettings &settings, candidate *candidates,
                limittable *tables, char *buffer, sink to);

// A sink that writes to standard output.
sink standardoutput();

#endif  // EDORATIOS_FORMAT_H_
