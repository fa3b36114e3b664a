#include "joins.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The N of a search, gathered for --joins.
struct gathered {
  int64_t n[maxjoined];
  int count;
  bool full;
};

bool gather(void *context, const edorow &row) {
  gathered &g = *static_cast<gathered *>(context);
  if (g.count == maxjoined) {
    g.full = true;
    return false;
  }
  g.n[g.count++] = row.n;
  return true;
}

// A temperament kept among the best: its wedgie, which names it whatever
// pair joins it, the pair of the smallest sum, and its badness, logflat or
// simple as the table ranks them.
struct kept {
  signedwide wedgie[36];
  int a;
  int b;
  long double badness;
};

// The wedgie of two vals, saturated: their minors over their greatest
// common divisor, the first that is not 0 made positive; false where they
// are dependent.
bool wedgieof(const subgroupval &a, const subgroupval &b, int k,
              signedwide *wedgie, int &count) {
  latticebasis rows = {2, {}};
  for (int i = 0; i < k; ++i) {
    rows.vectors[0][i] = a.counts[i];
    rows.vectors[1][i] = b.counts[i];
  }
  count = minorsof(rows, k, wedgie);
  signedwide divisor = 0;
  for (int i = 0; i < count; ++i) divisor = widegcd(divisor, wedgie[i]);
  if (divisor == 0) return false;
  int sign = 0;
  for (int i = 0; i < count; ++i) {
    if (sign == 0 && wedgie[i] != 0) sign = wedgie[i] < 0 ? -1 : 1;
    wedgie[i] = sign * wedgie[i] / divisor;
  }
  return true;
}

// Where a table was written without the temperaments of some pairs, which
// could not be joined exactly, the note that names them, the first four,
// and why the first could not.
void noteleftout(char *problem, int size, const char *subgroupname,
                 const char (*names)[48], int count, temperamentstatus why) {
  char list[256] = "";
  char *at = list;
  for (int i = 0; i < count && i < 4; ++i) {
    const bool last = i + 1 == count;
    at = addtext(addtext(at, i == 0 ? "" : last ? " and " : ", "), names[i]);
  }
  if (count > 4)
    std::snprintf(at, list + sizeof list - at, " and %d more", count - 4);
  if (count == 1)
    std::snprintf(problem, size,
                  "the table leaves out %s, which cannot be joined exactly in "
                  "%s: %s",
                  list, subgroupname, temperamentproblem(why));
  else
    std::snprintf(problem, size,
                  "the table leaves out %s, which cannot be joined exactly in "
                  "%s (%s: %s)",
                  list, subgroupname, names[0], temperamentproblem(why));
}

}  // namespace

bool writejoins(const tablesettings &table,
                const temperamentsettings &subgroups, const edosettings &search,
                const joinsettings &join, sink to, char *problem,
                int problemsize) {
  *problem = '\0';
  const format &f = *table.form;
  const subgroup &s = subgroups.subgroups[0];
  const int k = s.count;
  gathered *found = static_cast<gathered *>(std::malloc(sizeof(gathered)));
  subgroupval *vals =
      static_cast<subgroupval *>(std::malloc(sizeof(subgroupval) * maxjoined));
  kept *best = static_cast<kept *>(std::malloc(sizeof(kept) * (join.best + 1)));
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  bool ok = found != nullptr && vals != nullptr && best != nullptr &&
            writer != nullptr;
  if (!ok) std::snprintf(problem, problemsize, "out of memory");
  if (ok) {
    found->count = 0;
    found->full = false;
    searchedos(search, gather, found,
               to.progress == nullptr ? nullptr : to.progress);
    if (found->full) {
      std::snprintf(problem, problemsize,
                    "--joins joins at most %d N, and more than that of %lld.."
                    "%lld pass; narrow the range or its filters",
                    maxjoined, static_cast<long long>(search.first),
                    static_cast<long long>(search.last));
      ok = false;
    }
  }
  int keptcount = 0;
  joinnorms norms;
  joinnormsof(s, norms);
  // The badness is of the plain norm of the elements, which is the TE norm
  // where they are primes.
  const subgroupnorm &plain = norms.plain;
  const compoundnorm compound = compoundof(plain, 2);
  dualval *duals =
      ok ? static_cast<dualval *>(std::malloc(sizeof(dualval) * maxjoined))
         : nullptr;
  if (ok && duals == nullptr) {
    std::snprintf(problem, problemsize, "out of memory");
    ok = false;
  }
  if (ok) {
    for (int i = 0; i < found->count; ++i) {
      vals[i] = valof(s, found->n[i], nullptr);
      duals[i] = dualof(plain, vals[i]);
    }
    // Every pair, each kept while it is among the best: the same
    // temperament from another pair has the same badness, so once it has
    // left the best it never comes back, and its name is the smallest sum
    // of the pairs that came while it was kept.
    for (int a = 0; a < found->count; ++a)
      for (int b = a + 1; b < found->count; ++b) {
        kept candidate;
        int count = 0;
        if (!wedgieof(vals[a], vals[b], k, candidate.wedgie, count)) continue;
        const dualval pair[2] = {duals[a], duals[b]};
        const badness bad =
            badnessof(k, 2, errorof(plain, pair, 2),
                      complexityof(plain, compound, candidate.wedgie));
        candidate.badness = join.bysimple ? bad.simple : bad.logflat;
        candidate.a = a;
        candidate.b = b;
        int same = -1;
        for (int i = 0; i < keptcount && same < 0; ++i)
          if (std::equal(candidate.wedgie, candidate.wedgie + count,
                         best[i].wedgie))
            same = i;
        if (same >= 0) {
          const int64_t sum = found->n[a] + found->n[b];
          const int64_t was = found->n[best[same].a] + found->n[best[same].b];
          if (sum < was) {
            best[same].a = a;
            best[same].b = b;
          }
          continue;
        }
        if (keptcount == join.best &&
            !(candidate.badness < best[keptcount - 1].badness))
          continue;
        int at = keptcount < join.best ? keptcount++ : keptcount - 1;
        while (at > 0 && candidate.badness < best[at - 1].badness) {
          best[at] = best[at - 1];
          --at;
        }
        best[at] = candidate;
      }
  }
  // Each kept temperament joined, but those that cannot be joined
  // exactly, which the table leaves out and its note names.
  joinrow *rows =
      ok ? static_cast<joinrow *>(std::malloc(
               sizeof(joinrow) * static_cast<size_t>(keptcount + 1)))
         : nullptr;
  joincells *cells =
      ok ? static_cast<joincells *>(std::malloc(sizeof(joincells))) : nullptr;
  if (ok) {
    ok = rows != nullptr && cells != nullptr;
    if (!ok) std::snprintf(problem, problemsize, "out of memory");
  }
  int made = 0;
  int leftout = 0;
  char leftnames[4][48];
  temperamentstatus why = temperamentok;
  for (int i = 0; ok && i < keptcount; ++i) {
    joinrow &row = rows[made];
    const temperamentstatus status =
        joinrowof(s, norms, vals[best[i].a], vals[best[i].b], row);
    std::snprintf(row.name, sizeof row.name, "%lld&%lld",
                  static_cast<long long>(found->n[best[i].a]),
                  static_cast<long long>(found->n[best[i].b]));
    if (status == temperamentok) {
      row.ets.count = 0;
      if (!row.dependent) etsof(s, norms.te, row);
      ++made;
      continue;
    }
    if (leftout == 0) why = status;
    if (leftout < 4) std::memcpy(leftnames[leftout], row.name, sizeof row.name);
    ++leftout;
  }
  if (ok) {
    column columns[maxcolumns];
    columngroup group;
    const int count = joincolumnsof(f, true, columns, group);
    // A subgroup's text is at most nine elements of 21 characters.
    char subgroupname[256];
    subgrouptext(subgroupname, s);
    char caption[cellbytes];
    const long long first = search.first;
    const long long last = search.last;
    const char *by = join.bysimple ? "simple" : "logflat";
    if (made == 0)
      std::snprintf(caption, sizeof caption,
                    "No rank-2 temperament of %s is joined from the equal "
                    "divisions of %lld..%lld",
                    subgroupname, first, last);
    else if (made == 1)
      std::snprintf(caption, sizeof caption,
                    "The best rank-2 temperament of %s by %s badness, joined "
                    "from the equal divisions of %lld..%lld",
                    subgroupname, by, first, last);
    else
      std::snprintf(caption, sizeof caption,
                    "The %d best rank-2 temperaments of %s by %s badness, "
                    "joined from the equal divisions of %lld..%lld",
                    made, subgroupname, by, first, last);
    char fields[128];
    std::snprintf(fields, sizeof fields, "\"first\":%lld,\"last\":%lld,", first,
                  last);
    // The rows are few: text measures them first.
    for (int i = 0; f.kind == textformat && i < made; ++i) {
      filljoin(table, s, rows[i], join, true, *cells);
      widenjoin(columns, count, *cells);
    }
    startcolumns(*writer, f, to, caption, columns, count, fields,
                 "temperaments", &group);
    for (int i = 0; ok && i < made; ++i) {
      filljoin(table, s, rows[i], join, true, *cells);
      ok = putcells(*writer, cells->row);
    }
    ok = ok && finishcolumns(*writer);
    if (ok && leftout > 0)
      noteleftout(problem, problemsize, subgroupname, leftnames, leftout, why);
  }
  std::free(rows);
  std::free(cells);
  std::free(found);
  std::free(duals);
  std::free(vals);
  std::free(best);
  std::free(writer);
  return ok;
}
