// The rank-2 temperaments: the moment-of-symmetry scales that each
// generator of N makes, the temperament N & M that two vals join in each
// subgroup, with its generators, tunings, scales and supporting divisions,
// and the best such temperaments of the divisions of a range.
#ifndef EDORATIOS_RANK2_H_
#define EDORATIOS_RANK2_H_

#include <cstdint>

#include "commas.h"
#include "edos.h"
#include "formats.h"
#include "normalform.h"
#include "subgroup.h"
#include "tenorm.h"
#include "tuningfiles.h"

// The default bound of the notes of the scales listed: a row of 31 or of
// 72 keeps to a line, and the scales of a chromatic scale's size are in it.
const int defaultmaxnotes = 12;
const int maxmaxnotes = 10000;

// The most temperaments --joins lists, and its default.
const int maxbest = 1000;
const int defaultbest = 20;

// The most N that --joins joins in pairs.
const int maxjoined = 4096;

// What the rank-2 tables take: M, the second val's N, and its counts of
// the primes where it is given with warts or in full (else each element
// maps to its nearest count), as written; the bound of the notes of the
// scales listed; and how many temperaments --joins lists.
struct joinsettings {
  int64_t m;
  bool mapped;
  mapping second;
  const char *secondtext;
  int maxnotes;
  int best;
};

// The scales of N: a row for each number of periods d that divides N,
// below N, and each generator g of the period of P = N/d steps, up to P/2
// and of no common factor with it: its size, the ratio the step table puts
// on its step, and the scales it makes up to the bound of notes. The rows
// stream, for any N. False where writing failed, or where the table could
// not be made, which `problem` then says.
bool writemos(const tablesettings &table, const joinsettings &join, sink to,
              char *problem, int problemsize);

// The temperament N & M in each subgroup of `rows`.
bool writejoin(const tablesettings &table, const temperamentsettings &rows,
               const joinsettings &join, sink to, char *problem,
               int problemsize);

// The best temperaments by badness of the one subgroup of `rows` that two
// of the N of the search join, each once, named by its pair of the
// smallest N + M.
bool writejoins(const tablesettings &table, const temperamentsettings &rows,
                const edosettings &search, const joinsettings &join, sink to,
                char *problem, int problemsize);

// The sizes, in notes an octave, of the moment-of-symmetry scales of the
// join in the one subgroup of `rows`, up to `bound` notes, at most `room`
// of them; their count, or -1 where the join could not be made or is of
// dependent vals.
int joinscales(const tablesettings &table, const temperamentsettings &rows,
               const joinsettings &join, int64_t bound, int64_t *sizes,
               int room);

// Writes the scale of `notes` an octave of the join in the one subgroup of
// `rows` in its POTE tuning, as the tuning file of `table`.
bool writejointuning(const tablesettings &table,
                     const temperamentsettings &rows, const joinsettings &join,
                     int64_t notes, sink to, char *problem, int problemsize);

#endif  // EDORATIOS_RANK2_H_
