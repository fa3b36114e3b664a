// The temperament N & M that two vals join in one subgroup, worked out: its
// commas, mapping, generator, tunings, moment-of-symmetry scales and the
// divisions that support it; and its row's cells as the join tables write
// them.
#ifndef EDORATIOS_JOINROW_H_
#define EDORATIOS_JOINROW_H_

#include <cstdint>

#include "badness.h"
#include "columns.h"
#include "commas.h"
#include "etsequence.h"
#include "formats.h"
#include "normalform.h"
#include "pergen.h"
#include "subgroup.h"
#include "tenorm.h"

// The default bound of the notes of the scales listed: a row of 31 or of
// 72 keeps to a line, and the scales of a chromatic scale's size are in it.
const int defaultmaxnotes = 12;
const int maxmaxnotes = 10000;

// The most temperaments --joins lists, and its default.
const int maxbest = 1000;
const int defaultbest = 20;

// The most N that --joins joins in pairs.
const int maxjoined = 4096;

// The norms a join is measured in: the Tenney-Euclidean norm of the
// primes; the plain norm of the elements, for the badness, which is the
// same where `plainte` says so; and the Weil norm, for CWE.
struct joinnorms {
  subgroupnorm te;
  subgroupnorm plain;
  bool plainte;
  subgroupnorm weil;
};
void joinnormsof(const subgroup &s, joinnorms &norms);

// The join in one subgroup: dependent where the vals are, else its commas,
// its mapping with the preimages of its two generators, its periods an
// octave, its generator as a ratio or exponents, its tunings, and in
// cents the TE period and each tuning's generator, TE, POTE, CTE and CWE,
// reduced into the first half of its period; its simple and logflat
// badness; its pergen, empty where it has none; the ET sequence
// that supports it; its name where a table names its rows.
struct joinrow {
  bool dependent;
  subgroupval vals[2];
  latticebasis mapping;
  latticerow preimages[2];
  comma commas[maxelements];
  int commacount;
  int64_t periods;
  comma generator;
  tunings tuning;
  long double period;
  long double te;
  long double pote;
  long double cte;
  long double cwe;
  badness bad;
  char pergen[pergenbytes];
  etsequence ets;
  char name[48];
};

// What the rank-2 tables take: M, the second val's N, and its counts of
// the primes where it is given with warts or in full (else each element
// maps to its nearest count), as written; the bound of the notes of the
// scales listed; how many temperaments --joins lists, and whether by the
// simple badness rather than the logflat; and the join of the one subgroup
// of a tuning file, where it was worked out for the run.
struct joinsettings {
  int64_t m;
  bool mapped;
  mapping second;
  const char *secondtext;
  int maxnotes;
  int best;
  bool bysimple;
  bool built;
  temperamentstatus status;
  joinrow one;
};

// The join of the vals a and b in s, but its ET sequence.
temperamentstatus joinrowof(const subgroup &s, const joinnorms &norms,
                            const subgroupval &a, const subgroupval &b,
                            joinrow &row);

// The second val of a subgroup: M's counts where they are given, else each
// element's nearest.
subgroupval secondval(const subgroup &s, const joinsettings &join);

// Fills row.ets, the ET sequence of a join that is not dependent, from the
// smaller of its N to past the larger.
void etsof(const subgroup &s, const subgroupnorm &norm, joinrow &row);

// The sizes, in notes an octave, of the moment-of-symmetry scales of the
// join's TE generator up to `bound` notes, at most `room` of them; their
// count.
int mossizesof(const joinrow &row, int64_t bound, int64_t *sizes, int room);

// The text of a join's name: N & M and their vals where given.
char *addjoinname(char *at, const tablesettings &table,
                  const joinsettings &join);

// The most bytes of the cell of a join's scales: a size and its separator
// for each number of notes.
const int mossizebytes = 8 * (maxmaxnotes + 1);

// The cells of a join table's row: all but that of the scales, which is
// longer, in `cells`, and `row`, which points at each.
struct joincells {
  char cells[maxcolumns][cellbytes];
  char scales[mossizebytes];
  const char *row[maxcolumns];
};

// The columns of a join table, with `named` the first, the temperament's
// name, as the best of a range has it; their count. The generator's four
// tunings stand under one name, `group`.
int joincolumnsof(const format &f, bool named, column *columns,
                  columngroup &group);

// Fills the cells of a row of a join table.
void filljoin(const tablesettings &table, const subgroup &s, const joinrow &row,
              const joinsettings &join, bool named, joincells &cells);

// Widens each of the `count` columns to the characters of the row's cells,
// for text, where the few rows are measured before they are written.
void widenjoin(column *columns, int count, const joincells &cells);

#endif  // EDORATIOS_JOINROW_H_
