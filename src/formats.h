// The formats of the table, each a set of pieces; the settings a table is
// written with; and the sink that every table's bytes go to.
#ifndef EDORATIOS_FORMATS_H_
#define EDORATIOS_FORMATS_H_

#include <cstddef>
#include <cstdint>

#include "equave.h"
#include "notation.h"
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

// What a table of plain columns adds (columns.h): the table's opening, the
// text around its caption, or none where the format has no place for one,
// and the start of the row of column names. A format whose head cells may
// span columns or rows starts the first such cell with `spanfirst` and a
// later one with `spansep`, the attributes coming next; in the others they
// are null.
struct tablepieces {
  const char *open;
  const char *captionopen;
  const char *captionclose;
  const char *names;
  const char *spanfirst;
  const char *spansep;
};

// The kinds of format, for what the pieces alone do not say: MediaWiki
// puts the harmonics across; separated values have no caption, so a table
// repeats what it would say there in columns; JSON is one object.
enum formatkind {
  mediawikiformat,
  markdownformat,
  separatedformat,
  jsonformat,
  textformat
};

// In text, the writers pad each field to its column as they write it, two
// spaces apart, from widths known before the first row (aligned.h).
// `purpose` says in a line what the format is for.
struct format {
  const char *name;
  formatkind kind;
  tablepieces table;
  headpieces head;
  delimiterpieces delimiter;
  rowpieces row;
  cellpieces cell;
  errorpieces errors;
  const char *foot;
  const char *purpose;
};

extern const format formats[];
extern const int formatcount;

// The row loop copies every piece of a step table's row as this many bytes,
// whatever its length, so that it copies a constant size; no piece of a
// format is longer, and a cell's start and its mark for no ratio together
// take at most fieldbytes.
const int piecebytes = 16;
const int fieldbytes = 2 * piecebytes;

// The long name of the table of a prime limit, "Five limit" for 5.
const char *limitname(int32_t prime);

// Index of the format named `name` in `formats`, or -1.
int formatindex(const char *name);

// Bytes that go out in one piece: where they are and how many.
struct textslice {
  const char *data;
  size_t size;
};

// Where the table's bytes go, a block at a time: false if they could not be
// written. `flush`, where set, sends on what the sink holds, at the end of a
// table or where its rows so far must be out now. Where `progress` is set,
// it hears of every window done, by its last step. Where `writeslices` is
// set, it takes many pieces of a block in one call, in their order, as
// writev does; elsewhere each goes to `write`.
struct sink {
  bool (*write)(void *context, const char *data, size_t size);
  bool (*flush)(void *context);
  void *context;
  void (*progress)(void *context, int64_t step);
  bool (*writeslices)(void *context, const textslice *slices, int count);
};

// The one buffer of output that every table's writer fills: bytes from
// `data` to `at`, sent to the sink as a block once `at` passes `end`.
struct outputblock {
  sink to;
  char *data;
  char *at;
  char *end;
};

// Sends the bytes so far as a block, if there are any, and starts the
// next; false where writing failed.
inline bool sendblock(outputblock &b) {
  if (b.at == b.data) return true;
  const bool written =
      b.to.write(b.to.context, b.data, static_cast<size_t>(b.at - b.data));
  b.at = b.data;
  return written;
}

// Sends the rest and flushes the sink: at the end of a table, or where its
// rows so far must be out now.
inline bool flushblocks(outputblock &b) {
  return sendblock(b) && (b.to.flush == nullptr || b.to.flush(b.to.context));
}

// Whether a cell that holds a comma is quoted: in values separated by
// commas, whose separator is a single character.
inline bool quotescommas(const format &f) {
  return f.kind == separatedformat && f.cell.later[0] == ',';
}

// A tuning file a synthesizer loads, which a table of N's scale is written
// as instead of a format: none, a Scala scale, its keyboard mapping, a
// MIDI Tuning Standard bulk dump, its real-time changes of each key, or a
// Standard MIDI File that makes those changes and plays the scale.
enum tuningfile {
  notuning,
  scalafile,
  keyboardfile,
  midifile,
  realtimefile,
  standardmidifile
};

// What the table shows and how: with `cents`, each step's size and each
// ratio's error in cents; with `relative`, each error in percent of a step;
// with `skipempty`, only the steps where some table holds a ratio; the
// decimals of cents, 1 to maxdecimals, and whether --precision gave them,
// which the tables of temperaments otherwise choose for each figure; the
// val as the command line wrote it, or null where the primes map to their
// default counts.
struct tablesettings {
  const format *form;
  bool cents;
  bool relative;
  bool skipempty;
  int decimals;
  bool decimalsgiven;
  searchscope scope;
  mapping val;
  const char *valtext;
  // A part of the steps, so that runs side by side can write one table: a
  // later part has no head and no first row, an earlier one no foot.
  bool laterpart;
  bool earlierpart;
  // The tuning file written instead of the format, if any, and its base:
  // the MIDI note that the scale's 1/1 sounds on, at `basehz`, and whether
  // --base gave it, which a Scala scale then says in a comment.
  tuningfile tuning;
  int basenote;
  long double basehz;
  bool basegiven;
  // The interval that N divides, 2/1 unless --equave or N names another.
  struct equave equave;
  // The ups-and-downs names of the steps and their notes from the tonic,
  // 0 for A to 6 for G.
  namingform names;
  int tonic;
};

const int defaultdecimals = 3;
const int maxdecimals = 9;

// 10 to the decimals: a value in units of the decimals is this many times
// its size in cents.
inline int64_t decimalscale(int decimals) {
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  return scale;
}

// N, the val's count of 2.
inline int32_t nof(const tablesettings &settings) {
  return static_cast<int32_t>(settings.val.steps[0]);
}

// The fifth that names the steps: 3's count less 2's under the val.
inline int64_t fifthof(const tablesettings &settings) {
  return settings.val.steps[1] - settings.val.steps[0];
}

// N whole, as the tables of one N but the step table take it: up to the
// largest N of a search over N.
inline int64_t edoof(const tablesettings &settings) {
  return settings.val.steps[0];
}

#endif  // EDORATIOS_FORMATS_H_
