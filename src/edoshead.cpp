/*
 * Builds the wording that heads a table of equal divisions: the error columns of the primes, the
 * commas as text, and a phrase for the filters in force.
 */
#include "edoshead.h"

#include <cstdio>
#include <cstring>

#include "aligned.h"

void errorcolumns(column *columns, int first, int primecount,
                  char (*names)[2][32]) {
  for (int p = first; p < primecount; ++p) {
    std::snprintf(names[p][0], sizeof names[p][0], "Error of %d (%%)",
                  primes[p]);
    std::snprintf(names[p][1], sizeof names[p][1], "relerror%d", primes[p]);
    // `names` is indexed by p itself but `columns` from 0: with first = 3, names[3] goes with
    // columns[0].
    columns[p - first] = {names[p][0], names[p][1], true, 5};
  }
}

void temperstext(char *text, const edosettings &search) {
  text[0] = '\0';
  if (!search.tempers) return;
  const size_t length = std::strlen(search.tempers);
  const size_t kept = wholecharacters(search.tempers, length, 1024);
  std::memcpy(text, search.tempers, kept);
  // Past the kept bytes, `text` needs room for the ellipsis and the closing null.
  std::strcpy(text + kept, kept < length ? "…" : "");
}

void filtertext(char *text, size_t size, const edosettings &search,
                const char *limit, const char *tempers) {
  // Once `used` is above 0 a phrase stands before the next, which then opens with " and" or a
  // comma.
  int used = 0;
  text[0] = '\0';
  if (search.consistent > 1)
    used += std::snprintf(text + used, size - used, " consistent in the %d-%s",
                          search.consistent, limit);
  if (search.distinct > 1)
    used += std::snprintf(text + used, size - used,
                          "%s distinctly consistent in the %d-%s",
                          used > 0 ? " and" : "", search.distinct, limit);
  if (search.tempers)
    std::snprintf(text + used, size - used, "%s that temper out %s",
                  used > 0 ? "," : "", tempers);
}

// Null when no records are asked for, so test it before printing.
const char *recordsname(recordkind records) {
  return records == consistencyrecords ? "consistency"
         : records == distinctrecords  ? "distinct"
                                       : nullptr;
}
