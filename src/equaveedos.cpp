/*
 * Searches a range of N for divisions of an equave and writes a row for each one that passes. The
 * logarithms are taken once and shared by the tests. An N meets the comma test where commas are
 * given, then the consistency limits, then the record test, and only then are the errors of its
 * primes worked out. Failing a test moves the search on to the next N, while a result that cannot
 * be told ends it with a message. Column widths, caption and fields are settled before the loop,
 * since the head goes out first.
 */
#include "equaveedos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "columns.h"
#include "edoshead.h"
#include "equave.h"
#include "harmonics.h"

namespace {

// Whether the closest counts of the primes at N send each comma to step 0,
// summed whole: exponents of 64 bits times counts of 62 pass 128.
bool tempersin(const equavelogs &logs, const edosettings &search, int64_t n,
               bool &told) {
  int64_t val[maxprimes];
  told = closestcounts(logs, n, val);
  if (!told) return false;
  for (int c = 0; c < search.commacount; ++c) {
    // At 13 steps to 3/1 the counts of 3, 5 and 7 are 13, 19 and 23, so the comma 245/243 sums to
    // -65 + 19 + 46 = 0 and passes.
    limbs sum = limbsof(0);
    for (int p = 0; p < maxprimes; ++p) {
      const int64_t e = search.commas[c][p];
      // Negating in unsigned arithmetic gives the right magnitude even for the lowest int64_t,
      // which has no positive counterpart.
      const uint64_t magnitude =
          e < 0 ? 0 - static_cast<uint64_t>(e) : static_cast<uint64_t>(e);
      limbs term = timeslimb(limbsof(val[p]), magnitude);
      sum = e < 0 ? subtractlimbs(sum, term) : addlimbs(sum, term);
    }
    for (int i = 0; i < limbcount; ++i)
      if (sum.limb[i] != 0) return false;
  }
  return true;
}

}  // namespace

// One thread takes the N in turn: each is judged from the logarithms
// taken once, and most fail on their first harmonics.
bool writeequaveedos(const tablesettings &table, const edosettings &search,
                     sink to, char *problem, int problemsize) {
  const format &f = *table.form;
  const equave &e = table.equave;
  const int primecount = primecountof(table.scope);
  equavelogs *logs = newlogs(e);
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  if (logs == nullptr || writer == nullptr) {
    std::free(logs);
    std::free(writer);
    std::snprintf(problem, static_cast<size_t>(problemsize), "out of memory");
    return false;
  }
  char names[maxprimes][2][32];
  char last[24];
  // The text of the range's last N sets the width of the N column, as rows are written before
  // later ones are known.
  integercell(last, search.last);
  column columns[maxcolumns] = {
      {"N", "n", true, static_cast<int>(std::strlen(last))},
      {"Consistency limit", "consistency", true, 12},
      {"Distinct consistency limit", "distinct", true, 12}};
  errorcolumns(columns + 3, 0, primecount, names);
  char tempers[temperstextbytes];
  temperstext(tempers, search);
  char filters[cellbytes];
  filtertext(filters, sizeof filters, search, "limit", tempers);
  const char *records = recordsname(search.records);
  char caption[2 * cellbytes];
  std::snprintf(caption, sizeof caption,
                "Equal divisions of %s from %lld to %lld%s: whole-number "
                "consistency limits%s%s%s",
                e.text, static_cast<long long>(search.first),
                static_cast<long long>(search.last), filters,
                records ? "; records of the " : "",
                search.records == distinctrecords ? "distinct " : "",
                records ? "consistency limit" : "");
  char fields[512];
  std::snprintf(fields, sizeof fields,
                "\"equave\":\"%s\",\"limit\":\"whole\",\"first\":%lld,"
                "\"last\":%lld,\"consistent\":%d,\"distinct\":%d,"
                "\"records\":%s%s%s,\"lookedto\":%d,",
                e.text, static_cast<long long>(search.first),
                static_cast<long long>(search.last), search.consistent,
                search.distinct, records ? "\"" : "null",
                records ? records : "", records ? "\"" : "", maxharmonic);
  startcolumns(*writer, f, to, caption, columns, 3 + primecount, fields,
               "edos");
  // The head is out before the first N is judged, so an N that cannot be told ends a table already
  // begun.
  bool ok = flushcolumns(*writer);
  bool told = true;
  bool anyrow = false;
  // Starts below a limit of 0, so that the first N to pass the filters sets a record.
  int32_t record = -1;
  char cells[maxcolumns][cellbytes];
  for (int64_t n = search.first; ok && told && n <= search.last; ++n) {
    if (to.progress != nullptr && (n & 1023) == 0) to.progress(to.context, n);
    // Where the counts cannot be told this also continues, and the loop's own condition then ends
    // the search.
    if (search.commacount > 0 && !tempersin(*logs, search, n, told)) continue;
    consistencylimits limits;
    if (!equaveconsistency(*logs, n, limits)) {
      told = false;
      break;
    }
    // The filters come before the records, so an N they turn away does not raise the record.
    if (limits.consistent < search.consistent ||
        limits.distinct < search.distinct)
      continue;
    if (records != nullptr) {
      const int32_t limit = search.records == distinctrecords
                                ? limits.distinct
                                : limits.consistent;
      // Equal limits are kept: limits of 3, 5, 4, 5 in turn give rows for the first, second and
      // fourth N.
      if (limit < record) continue;
      record = limit;
    }
    integercell(cells[0], n);
    limitcell(cells[1], limits.consistent, f.kind == jsonformat);
    limitcell(cells[2], limits.distinct, f.kind == jsonformat);
    for (int p = 0; p < primecount && told; ++p) {
      equavestep s;
      told = nearestinequave(*logs, n, primes[p], s);
      // The offset is turned round and given in hundredths of a step: 0.25 is written as -25.0.
      decimalcell(cells[3 + p], -100 * s.offset, 1, f.errors.plus);
    }
    // Leaves before the row is put, as its last error cell was filled from a step that could not
    // be told.
    if (!told) break;
    ok = putcolumns(*writer, cells);
    anyrow = true;
  }
  if (!told)
    std::snprintf(problem, static_cast<size_t>(problemsize),
                  "the steps of divisions of %s pass 2^62 or lie too near a "
                  "half step for the logarithms to tell",
                  e.text);
  if (ok && told && !anyrow) ok = putnote(*writer, "No N of the range passes.");
  ok = ok && told && finishcolumns(*writer);
  std::free(writer);
  std::free(logs);
  return ok;
}
