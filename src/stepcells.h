// The step table's rows as they are laid out: the pieces of a format ready
// to be copied, the fields of the tables, and the cells that a row with
// ratios writes. The row engine (format.cpp) puts them together; what it
// calls for each row with a ratio is inline here, the rest out of line.
#ifndef EDORATIOS_STEPCELLS_H_
#define EDORATIOS_STEPCELLS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "formats.h"
#include "numbers.h"
#include "search.h"

// A run of rows, and a row's tail, is copied this many bytes at a time, and
// may read and write up to runbytes past its end.
const int runcopy = 32;
const int runbytes = 4 * runcopy;

typedef char chunk __attribute__((vector_size(runcopy), aligned(1), may_alias));

// Copies up to four chunks, as four moves.
[[gnu::always_inline]] inline char *copyshort(char *at, const char *from,
                                              ptrdiff_t length) {
  for (int k = 0; k < 4; ++k)
    *reinterpret_cast<chunk *>(at + k * runcopy) =
        *reinterpret_cast<const chunk *>(from + k * runcopy);
  return at + length;
}

template <int bytes>
struct textpiece {
  char text[bytes];
  int length;
};
typedef textpiece<piecebytes> piece;

typedef textpiece<fieldbytes> fieldpiece;

// What a field of a row shows of its table: the ratios, their errors in
// cents, or their errors relative to a step.
enum fieldkind { ratiofield, errorfield, relerrorfield };
const int fieldkinds = relerrorfield + 1;

// One field of a row: the text before it, the whole field where the table
// holds no ratio, the table and what of it the field shows.
// In text, a field is padded to `width` after its ratios where `pad`, as
// every field but the last is.
// A field repeats the field of the same kind of the table below, `repeats`
// fields before it, when the two show the same for the same ratio but for
// their padding; it is 0 for one that repeats none.
struct field {
  piece start;
  fieldpiece empty;
  int table;
  fieldkind kind;
  int width;
  bool pad;
  int repeats;
};

// The most fields a row has: ratios, errors and relative errors of every
// table.
const int maxfields = fieldkinds * maxlimits;

// The most a plain row's lead takes: its empty fields and the start of the
// first with a ratio, with room for the copy of its bytes.
const int leadbytes = (maxlimits + 1) * fieldbytes + 2 * 64 + 128;

// The leading fields of a row that are empty when its lowest tables are:
// their number, and the length of their bytes, which begin the empty tail.
struct emptyfields {
  int fields;
  int length;
};

// The most a row's head takes: its start, the padding and digits of its
// step, and with -c the start, padding and digits of its size.
const int headbytes = 2 * piecebytes + 32 + 32;

// The pieces of a row, each ready to be copied whole.
struct copiedpieces {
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
};

// How the fields of a row lie: the places a cell, whether its errors are in
// the cell and whether a cell is a list; the fields; and the bytes of the
// fields when they hold no ratio, the empty tail of a row.
struct fieldlayout {
  int places;
  bool annotated;
  bool lists;
  // Whether each field is a table's ratio alone, one place a table, which
  // copies as fieldcopy bytes with the start of a later field, and not
  // padded, as text pads it.
  bool plain;
  // Whether each field is as a plain one but for the error in cents after
  // its ratio, in its cell, which is copied with it.
  bool cellerrors;
  // Whether a row with a single ratio and its errors in the cell is
  // written by putonecandidate: its fields copy as fieldcopy bytes with the
  // start of a later field.
  bool onecopy;
  int fieldcount;
  field fields[maxfields];
  // Indexed by the lowest table that holds a ratio.
  emptyfields skipped[maxlimits];
  char emptytail[8192 + runbytes];
  int emptytaillength;
  // In plain fields, what comes before the first ratio of a row whose
  // lowest table with a ratio is t: the empty fields below it, and the
  // start of its field and of its ratio.
  char leads[maxlimits][leadbytes];
  int leadlengths[maxlimits];
  // In text, how many gaps between columns, from the first on, are of one
  // space rather than two; the widths of the step's column and of the
  // cents', which are padded before their digits.
  bool aligned;
  int narrowgaps;
  int stepwidth;
  int centswidth;
  int fieldwidths[maxfields];
};

// The size of a step in units of the decimals of a cent, 1200 step / N
// rounded, as the quotient of (2400 scale step + N) / 2N.
struct centscounter {
  int decimals;
  int64_t scale;    // 10 to the decimals
  int64_t octaves;  // 2400 scale: twice an octave in units
  int64_t twon;
};

// The rows of a span of steps, a hundred, ten or one, from a multiple of it,
// each as it stands when no table holds a ratio: its head, then the empty
// tail. A run of rows with no ratio is one copy of some of them, and the
// next span is these with the digits above the span's counted up, and with
// -c each size moved on by the span, in place. The row of step first + i
// lies from offsets[i] to offsets[i + 1], its head to heads[i].
const int maxspan = 1000;
struct emptyblock {
  char *text;
  int64_t first;
  int span;
  int offsets[maxspan + 1];
  int heads[maxspan];
  int digitstart;
  int digitcount;
  // Where the first row's lowest digit above the span's is, and the
  // length of each row where all are as long and have no size, or 0.
  int above;
  int stride;
  // With -c: where each row's size begins, and its remainder of 2N; what
  // the span adds to a size, as a quotient and a remainder of 2N; and where
  // the size of the row of a block of one ends.
  int centsstart[maxspan];
  int64_t remainders[maxspan];
  int64_t sizestep;
  int64_t sizeremainder;
  int lowestsize;
  // With -c, where the span moves every size by a whole number of units,
  // `sizestep`, its lowest `lowdigits` digits being 0: the rows that are
  // alike from their step's digits to above their sizes' lowest digits, as
  // runs of rows of one length, the rows of run r from runstart[r] on.
  bool periodic;
  int lowdigits;
  int runcount;
  int runstart[maxspan + 1];
};

// The room of a block's text: ten rows of the longest, a thousand of up
// to 128 bytes, and what their copies read past them. A block goes out in
// one writev before it is moved on, and a pipe takes a few large ones
// quicker than many small: blocks of a hundred rows of all eight limits
// took half as long again as cat of their bytes.
const size_t blockbytes =
    std::max<size_t>(10 * (headbytes + sizeof fieldlayout::emptytail),
                     1000 * 128) +
    2 * runbytes;

// The table being written: its settings, the step of the row being
// written, and the parts above; and the block of output, which keeps
// `maxrow` free past its end for the longest run of rows and its copies.
struct output {
  const tablesettings *settings;
  int64_t step;
  copiedpieces pieces;
  fieldlayout layout;
  emptyblock block;
  bool firstrow;
  bool firstdiffers;
  centscounter cents;
  outputblock buffer;
  // What goes out when the buffer is sent: slices of it and of the block,
  // in order, the buffer's bytes from `from` on not yet among them; and
  // whether a slice lies in the block, which must go out before the block
  // is moved on.
  textslice slices[256];
  int slicecount;
  const char *from;
  bool blockpending;
  ptrdiff_t maxrow;
  const searchcursor *cursor;
  // The places of the row being written, a table after another.
  tableentry rowplaces[maxlimits * maxplaces];
  // With --names, the names of the steps, and in text the widths of their
  // column and of the notes'.
  notation naming;
  int namewidth;
  int notewidth;
};

// The most characters that a number of each kind takes: a term; an error in
// cents, whose size is below 99999 cents as both terms are within maxterm;
// a relative error, which N can make as large as that times 2^31 / 12.
const int termchars = 5;
const int errorchars = 1 + 5 + 1 + maxdecimals;
const int relerrorchars = 1 + 19 + 1 + 1;
static_assert(maxterm < 100000, "a term has at most five digits");

// The most a ratio of a cell takes with its errors and what goes between,
// each piece counted at its full copy.
const int maxitem = piecebytes + piecebytes + 2 * termchars + 1 + piecebytes +
                    piecebytes + errorchars + piecebytes + relerrorchars +
                    piecebytes + piecebytes;

template <int bytes = piecebytes>
textpiece<bytes> pieceof(const char *text) {
  textpiece<bytes> p = {};
  p.length = static_cast<int>(std::strlen(text));
  std::memcpy(p.text, text, std::min<size_t>(p.length, sizeof p.text));
  return p;
}

template <int bytes>
[[gnu::always_inline]] inline char *put(char *at, const textpiece<bytes> &p) {
  std::memcpy(at, p.text, sizeof p.text);
  return at + p.length;
}

inline char *puttext(char *at, const char *text) {
  const size_t length = std::strlen(text);
  std::memcpy(at, text, length);
  return at + length;
}

// Copies `length` bytes, runcopy at a time: most runs are of a few hundred
// bytes, and a copy of a fixed size is a few instructions, where the
// library's takes a call and the tests of its sizes.
char *copyrun(char *at, const char *from, ptrdiff_t length);

// A field that repeats another, or a ratio of plain fields, is copied as
// this many bytes; a longer one is written anew.
const int fieldcopy = 32;

// Copies `length` bytes, at most fieldcopy, written before `at`. They may
// lie closer before than they are long: they are read whole before they
// are written.
[[gnu::always_inline]] inline char *copywritten(char *at, const char *from,
                                                ptrdiff_t length) {
  char bytes[fieldcopy];
  std::memcpy(bytes, from, fieldcopy);
  std::memcpy(at, bytes, fieldcopy);
  return at + length;
}

[[gnu::always_inline]] inline char *putratio(char *at, const output &out,
                                             const ratio &r) {
  at = put(at, out.pieces.ratioopen);
  at = putterm(at, r.numerator);
  *at++ = '/';
  at = putterm(at, r.denominator);
  return put(at, out.pieces.ratioclose);
}

// The start of a plain row from its lowest table with a ratio on, up to
// and with that ratio, `value`; `item` is where the ratio begins.
[[gnu::always_inline]] inline char *putlead(char *at, const output &out,
                                            int lowest, const ratio &value,
                                            const char *&item) {
  const int length = out.layout.leadlengths[lowest];
  at = length <= 4 * runcopy ? copyshort(at, out.layout.leads[lowest], length)
                             : copyrun(at, out.layout.leads[lowest], length);
  item = at - out.pieces.ratioopen.length;
  at = putterm(at, value.numerator);
  *at++ = '/';
  return put(putterm(at, value.denominator), out.pieces.ratioclose);
}

// The error of a ratio at the step out.step in cents, rounded to the
// decimals and written with its sign; a value that rounds to zero has none.
char *puterror(char *at, const output &out, const ratio &r);

// The cells of a row whose step shows the single candidate `c`, in plain
// fields or with their errors in the cell: its ratio is every table's from
// its own up, written once and copied. Most rows that hold a ratio are
// such, and they are written in the row loop itself.
template <bool errors>
[[gnu::always_inline]] inline char *putonecandidate(char *at, const output &out,
                                                    int limitcount,
                                                    const candidate &c) {
  const int lowest = tableof(c);
  const char *item;
  at = putlead(at, out, lowest, valueof(c), item);
  if (errors)
    at = put(puterror(put(at, out.pieces.erroropen), out, valueof(c)),
             out.pieces.errorclose);
  if (lowest + 1 < limitcount) {
    // The fields past the first have the same start, so that each is a
    // copy of the one before, start and all.
    char *const field = at;
    at = copywritten(put(at, out.layout.fields[lowest + 1].start), item,
                     at - item);
    const ptrdiff_t length = at - field;
    for (int t = lowest + 2; t < limitcount; ++t)
      at = copywritten(at, field, length);
  }
  return put(at, out.pieces.rowend);
}

// Of the candidates of a step, one place a table, the one that every table
// from the lowest holds, if there is one: the simplest of the lowest
// table's, where none is simpler.
const candidate *shownalone(const candidate *begin, const candidate *end);

// The cells of a row whose step has the candidates from `begin` to `end`,
// then its end, where they are more than a single plain candidate.
char *putcells(char *at, output &out, const candidate *begin,
               const candidate *end);

// In text, the spaces before the column of the cents or a table's, the
// first after the step's being 1.
inline const char *textgap(const fieldlayout &layout, int column) {
  return column <= layout.narrowgaps ? " " : "  ";
}

// The columns of names and notes after the step's and the cents': 2 with
// --names, else none.
inline int namecolumns(const tablesettings &s) {
  return s.names != nonames ? 2 : 0;
}

// With --names, the cells of a row's names and notes, after its step and
// its size.
char *putnamecells(char *at, const output &out, int64_t step);

// Lays out the fields of a row from the settings and the pieces.
void layfields(output &out);

// In text, the widths of the columns from the rows themselves, where the
// table is short enough to be measured before it is written.
bool measured(const tablesettings &s);
void measurefields(output &out);

// The head of the table: in text its caption and its padded names.
char *puthead(char *at, const output &out);
char *puttexthead(char *at, const output &out);

#endif  // EDORATIOS_STEPCELLS_H_
