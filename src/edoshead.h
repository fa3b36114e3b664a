// The head of a search over N, in the octave or in another equave: the
// columns of the primes' errors and the words of its filters and records.
#ifndef EDORATIOS_EDOSHEAD_H_
#define EDORATIOS_EDOSHEAD_H_

#include <cstddef>

#include "columns.h"
#include "edos.h"

// The columns of the errors of the primes from index `first` up to
// `primecount`, from columns[0] on, named in `names` by prime.
void errorcolumns(column *columns, int first, int primecount,
                  char (*names)[2][32]);

// Room for the commas of --tempers as a search's head writes them.
const int temperstextbytes = 1100;

// The commas of --tempers as written, cut where long at a whole character
// and marked "…"; empty where there are none.
void temperstext(char *text, const edosettings &search);

// The filters of a search as its caption says them, " consistent in the
// 7-odd-limit and ...": `limit` is the kind of its limits ("odd-limit" or
// "limit"), and `tempers` its commas as written.
void filtertext(char *text, size_t size, const edosettings &search,
                const char *limit, const char *tempers);

// The kind of records as a search's head names it, or null for none.
const char *recordsname(recordkind records);

#endif  // EDORATIOS_EDOSHEAD_H_
