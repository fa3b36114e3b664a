/*
 * Works out the rank-2 temperament that two vals join, then writes it either as a table with a row
 * for each subgroup or as the tuning file of one scale. For the table, joinrowof fills an array of
 * rows first, and a second pass turns each into cells for the column writer. For the tuning file,
 * makejoin may run beforehand and keep its row and status in the join settings; writejointuning
 * takes them from there, or works out its own. The cents it lays out reach writescale through the
 * callback joinpitch.
 */
#include "rank2.h"

#include <cstdio>
#include <cstdlib>

#include "sternbrocot.h"
#include "tuningfiles.h"

bool writejoin(const tablesettings &table, const temperamentsettings &subgroups,
               const joinsettings &join, sink to, char *problem,
               int problemsize) {
  *problem = '\0';
  const format &f = *table.form;
  // Sized for maxsubgroups whatever the count, so subgroups.count must not pass it.
  joinrow *worked =
      static_cast<joinrow *>(std::malloc(sizeof(joinrow) * maxsubgroups));
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  joincells *cells = static_cast<joincells *>(std::malloc(sizeof(joincells)));
  joinnorms *norms = static_cast<joinnorms *>(std::malloc(sizeof(joinnorms)));
  // A failed allocation skips both passes and falls through to the frees, which accept null.
  bool ok = worked != nullptr && writer != nullptr && cells != nullptr &&
            norms != nullptr;
  if (!ok) std::snprintf(problem, problemsize, "out of memory");
  char name[cellbytes];
  addjoinname(name, table, join);
  column columns[maxcolumns];
  columngroup group;
  const int count = joincolumnsof(f, false, columns, group);
  // Every row is worked out before any is written, so that a row that
  // cannot be made exactly leaves no table behind; text measures them.
  for (int r = 0; ok && r < subgroups.count; ++r) {
    const subgroup &s = subgroups.subgroups[r];
    // One buffer serves every subgroup and is refilled here, so whatever reads `norm` must run
    // before the next turn of the loop.
    joinnormsof(s, *norms);
    const subgroupnorm &norm = norms->te;
    joinrow &row = worked[r];
    const temperamentstatus status = joinrowof(
        s, *norms,
        valof(s, edoof(table), subgroups.byval ? &table.val : nullptr),
        secondval(s, join), row);
    if (status != temperamentok) {
      temperamentproblemof(problem, problemsize, s, name, status);
      ok = false;
      break;
    }
    // The rows come from malloc uncleared, and a dependent row never reaches etsof, so its count
    // is set to 0 here.
    row.ets.count = 0;
    if (!row.dependent) etsof(s, norm, row);
    if (f.kind == textformat) {
      // These cells only set the widths and are overwritten by the next row; the second pass fills
      // them again with the same arguments, so the widths fit.
      filljoin(table, s, row, join, false, *cells);
      widenjoin(columns, count, *cells);
    }
  }
  if (ok) {
    char caption[cellbytes];
    addtext(addjoinname(addtext(caption, "The temperament "), table, join),
            ", by subgroup");
    char fields[128];
    // For the vals 12 and 19 this gives "n":12,"m":19, with its closing comma.
    addtext(
        addinteger(addtext(addinteger(addtext(fields, "\"n\":"), edoof(table)),
                           ",\"m\":"),
                   join.m),
        ",");
    startcolumns(*writer, f, to, caption, columns, count, fields,
                 "temperaments", &group);
    for (int r = 0; ok && r < subgroups.count; ++r) {
      filljoin(table, subgroups.subgroups[r], worked[r], join, false, *cells);
      ok = putcells(*writer, cells->row);
    }
    ok = ok && finishcolumns(*writer);
  }
  std::free(worked);
  std::free(writer);
  std::free(cells);
  std::free(norms);
  return ok;
}

namespace {

// The join of the one subgroup, its row worked out but its ET sequence.
temperamentstatus onejoin(const tablesettings &table,
                          const temperamentsettings &subgroups,
                          const joinsettings &join, joinrow &row) {
  const subgroup &s = subgroups.subgroups[0];
  joinnorms norms;
  joinnormsof(s, norms);
  return joinrowof(
      s, norms, valof(s, edoof(table), subgroups.byval ? &table.val : nullptr),
      secondval(s, join), row);
}

// The POTE scale of a join: the chain of its generator laid out in the
// period, cents of real sizes; the octave 2/1.
struct joinnotes {
  // Notes in one period, not in the octave.
  int64_t count;
  int64_t periods;
  long double *cents;  // count + 1, the last the period
};

// Takes degrees from 0 to count. With one period the last degree is the octave, given as the exact
// ratio 2/1; with two it is the half octave, read from the cents like the rest.
void joinpitch(void *context, int64_t degree, pitch &p) {
  const joinnotes &j = *static_cast<joinnotes *>(context);
  if (degree == j.count && j.periods == 1) {
    p = ratiopitch(2, 1);
    return;
  }
  p = {false, 0, 0, false, 0, 0, j.cents[degree]};
}

}  // namespace

temperamentstatus makejoin(const tablesettings &table,
                           const temperamentsettings &subgroups,
                           joinsettings &join) {
  if (!join.built) {
    join.status = onejoin(table, subgroups, join, join.one);
    // Set on failure too, so a join that cannot be made is not tried again and its status stands.
    join.built = true;
  }
  return join.status;
}

bool writejointuning(const tablesettings &table,
                     const temperamentsettings &subgroups,
                     const joinsettings &join, int64_t notes, sink to,
                     char *problem, int problemsize) {
  char name[cellbytes];
  addjoinname(name, table, join);
  joinrow *made = nullptr;
  const joinrow *row = &join.one;
  temperamentstatus status = join.status;
  // The settings are const here, so a join not yet built goes into a row of this call's own, freed
  // at the end.
  if (!join.built) {
    made = static_cast<joinrow *>(std::malloc(sizeof(joinrow)));
    if (made == nullptr) {
      std::snprintf(problem, problemsize, "out of memory");
      return false;
    }
    status = onejoin(table, subgroups, join, *made);
    row = made;
  }
  // The row is looked at only once the status is good.
  bool ok = status == temperamentok && !row->dependent;
  if (status != temperamentok)
    temperamentproblemof(problem, problemsize, subgroups.subgroups[0], name,
                         status);
  else if (row->dependent)
    std::snprintf(problem, problemsize,
                  "%s join no rank-2 temperament in that subgroup: the vals "
                  "are dependent there, so it has no scale",
                  name);
  // The division drops any remainder, so `notes` should be a multiple of the periods: 10 notes in
  // 2 periods are 5 in each. After a failure the row's periods are not used as a divisor.
  joinnotes j = {ok ? notes / row->periods : 0, ok ? row->periods : 1, nullptr};
  if (ok) {
    j.cents = static_cast<long double *>(
        std::malloc(sizeof(long double) * static_cast<size_t>(j.count + 1)));
    ok = j.cents != nullptr;
    if (!ok) std::snprintf(problem, problemsize, "out of memory");
  }
  if (ok) {
    // Two periods an octave make each 600 cents.
    chaininperiod(row->pote, 1200.0L / static_cast<long double>(row->periods),
                  j.count, j.cents);
    char subgroupname[256];
    subgrouptext(subgroupname, subgroups.subgroups[0]);
    char description[cellbytes + 320];
    std::snprintf(description, sizeof description,
                  "%s in %s: its %lld-note moment-of-symmetry scale in POTE",
                  name, subgroupname, static_cast<long long>(notes));
    // The scale only points to the description and to j, so the cents must outlive writescale.
    const scale s = {j.count, description, joinpitch, &j};
    ok = writescale(table, s, to, problem, problemsize);
  }
  std::free(j.cents);
  std::free(made);
  return ok;
}
