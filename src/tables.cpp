/*
 * Turns a table request into output by way of one row of tablekinds. writetableof empties
 * `problem`, refuses an N below 1 where the row needs one, sends tuning files to their own
 * writers, and otherwise calls the row's write pointer. The functions in the unnamed namespace
 * give the writers that one signature, each handing over just the settings its table uses, and
 * some choose a different writer where the equave is not the octave. `problem` carries the reason
 * for a failure, but also a note after a success, so the return value alone tells the two apart.
 */
#include "tables.h"

#include <cstdio>
#include <cstdlib>

#include "equaveedos.h"
#include "equaveratios.h"
#include "exact.h"
#include "joins.h"
#include "mos.h"
#include "ratios.h"
#include "search.h"

namespace {

// Where the limma is below 0 the names run backwards, which a note after
// the table says, with the val whose fifth the pages name N by.
void notebackwards(const tablesettings &t, char *problem, int problemsize) {
  const int64_t n = edoof(t);
  const int64_t fifth = fifthof(t);
  // For N of 8 with a fifth of 5 steps the limma is 24 - 25 = -1, and the note is written. For 5
  // with a fifth of 3 it is 15 - 15 = 0, and nothing is said.
  if (t.names == nonames || n < 1 || 3 * n - 5 * fifth >= 0) return;
  int written = std::snprintf(
      problem, problemsize,
      "the limma, 3N - 5 fifths, is %lld steps, below 0, so the names run "
      "backwards",
      static_cast<long long>(3 * n - 5 * fifth));
  // The plain val is tried before b, and the first that qualifies ends the search. A fifth equal
  // to the one in use, or one whose limma is 0 or more, adds nothing. With N of 13 and a fifth of
  // 9 in use, a fifth of 8 still gives 39 - 40 = -1, so it is named.
  for (int wart = 0; wart < 2; ++wart) {
    // Index 1 is the prime 3; taking off the N steps of an octave leaves the fifth, 3/2.
    const int64_t other = wartedsteps(n, 1, wart) - n;
    if (other == fifth || 3 * n - 5 * other < 0) continue;
    std::snprintf(problem + written, problemsize - written,
                  "; the pages name %lld by the fifth of %lld step%s, as "
                  "--val=%lld%s does",
                  static_cast<long long>(n), static_cast<long long>(other),
                  other == 1 ? "" : "s", static_cast<long long>(n),
                  wart == 0 ? "" : "b");
    return;
  }
}

// malloc reports failure as a null pointer. The nothrow form of new may
// end the process instead, when no memory is left for the exception it
// throws and catches inside.
bool writesteps(const tablerequest &o, sink to, char *problem,
                int problemsize) {
  if (!o.table.equave.octave)
    return writeequavesteps(o.table, o.stepsubgroups, to, problem, problemsize);
  const tablespace space = spacefor(o.table);
  void *candidates = std::malloc(sizeof(candidate) * space.candidates);
  void *tables = std::malloc(sizeof(tableentry) * space.entries);
  void *buffer = std::malloc(space.bytes);
  // The three are tested together, so that when one allocation fails the others still reach the
  // frees below, where a null pointer does no harm.
  bool ok = candidates != nullptr && tables != nullptr && buffer != nullptr;
  if (!ok)
    std::snprintf(problem, problemsize, "out of memory");
  else
    ok = writetable(o.table, static_cast<candidate *>(candidates),
                    static_cast<tableentry *>(tables),
                    static_cast<char *>(buffer), to);
  std::free(candidates);
  std::free(tables);
  std::free(buffer);
  // Only a finished table gets the note; after a failed write `problem` must stay as it was.
  if (ok) notebackwards(o.table, problem, problemsize);
  return ok;
}

bool writeharmonicstable(const tablerequest &o, sink to, char *problem,
                         int problemsize) {
  return writeharmonics(o.table, o.harmonics, to, problem, problemsize);
}

bool writeedostable(const tablerequest &o, sink to, char *problem,
                    int problemsize) {
  if (!o.table.equave.octave)
    return writeequaveedos(o.table, o.edos, to, problem, problemsize);
  // This writer takes no `problem`, so its failure leaves the text empty, which callers read as
  // failed writing.
  return writeedos(o.table, o.edos, to);
}

bool writeratiotable(const tablerequest &o, sink to, char *problem,
                     int problemsize) {
  if (!o.table.equave.octave)
    return writeequaveratios(o.table, o.ratios, to, problem, problemsize);
  if (!writeratios(o.table, o.ratios, to, problem, problemsize)) return false;
  notebackwards(o.table, problem, problemsize);
  return true;
}

bool writetemperamenttable(const tablerequest &o, sink to, char *problem,
                           int problemsize) {
  return writetemperament(o.table, o.temperament, to, problem, problemsize);
}

bool writemostable(const tablerequest &o, sink to, char *problem,
                   int problemsize) {
  return writemos(o.table, o.join, o.stepsubgroups, to, problem, problemsize);
}

bool writejointable(const tablerequest &o, sink to, char *problem,
                    int problemsize) {
  return writejoin(o.table, o.temperament, o.join, to, problem, problemsize);
}

bool writejoinstable(const tablerequest &o, sink to, char *problem,
                     int problemsize) {
  return writejoins(o.table, o.temperament, o.edos, o.join, to, problem,
                    problemsize);
}

}  // namespace

bool writetableof(const tablerequest &o, sink to, char *problem,
                  int problemsize) {
  const tablekindinfo &kind = tablekinds[o.kind];
  *problem = '\0';
  // This comes before the tuning branch, so it holds for tuning files of scales and joins too. The
  // step table passes with any N, since it can write its head alone.
  if (kind.needsn && edoof(o.table) <= 0) {
    std::snprintf(problem, problemsize, "the %s needs an N of 1 or more",
                  kind.name);
    return false;
  }
  // A tuning file is of a scale: N's steps or its just ratios, a scale of
  // N, or one of a join.
  if (o.table.tuning != notuning) {
    // A join's notes come from its temperament and join settings, which writetuning is not given.
    if (o.kind == jointable)
      return writejointuning(o.table, o.temperament, o.join, o.scale.notes, to,
                             problem, problemsize);
    return writetuning(o.table, o.scale, to, problem, problemsize);
  }
  return kind.write(o, to, problem, problemsize);
}

// The rows must keep the order of tablekind, whose values index them here and in fitstable. A kind
// added without its row would leave a zeroed one at the end, with a null writer.
const tablekindinfo tablekinds[tablekindcount] = {
    // The step table's bytes are MediaWiki's as they have always been; the
    // others are read in a terminal.
    {"step table", "Steps", nullptr, "code", true, false, false, writesteps},
    {"harmonics table", "Harmonics", "harmonics", "text", true, true, false,
     writeharmonicstable},
    {"table of --edos", "Which N", "edos", "text", false, false, true,
     writeedostable},
    {"table of --ratio", "Ratios", "ratio", "text", true, true, false,
     writeratiotable},
    {"temperament table", "What N tempers", "temperament", "text", true, true,
     false, writetemperamenttable},
    {"table of scales", "Scales", "mos", "text", true, true, false,
     writemostable},
    {"join table", "Join", "join", "text", true, true, false, writejointable},
    {"table of --joins", "Best temperaments", "joins", "text", false, false,
     true, writejoinstable},
};
