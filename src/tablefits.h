// Whether what the command line asks for fits the table it asks for: each
// option means something to it, a tuning file is of a scale, N is within
// its range, and a val maps every prime that the table's rows need.
#ifndef EDORATIOS_TABLEFITS_H_
#define EDORATIOS_TABLEFITS_H_

#include "options.h"
#include "values.h"

// Picks the table that the options ask for and holds them to it, the val
// of `val` (null without one) and N as the command line wrote it included;
// the rows of the harmonics, temperament and join tables are laid out
// here. `given` says, by option, which the command line gave. Where they
// do not fit, the options are misuse and say why.
bool fitstable(options &o, const bool *given, const valtext *val);

// The largest N of the table asked for: 2^31 - 1 for the step table, its
// tuning files and the table of scales, 10^12 for the others.
int64_t largestn(const options &o);

// Whether the table asked for takes o.n, written as `text`, as its N: for
// the step table any that an int holds, for any other from 1 to its
// largest, or, for one N with a val, any (the val's N is checked against
// it). Where not, the options are misuse and say why.
bool ninrange(options &o, const char *text, bool hasval);

#endif  // EDORATIOS_TABLEFITS_H_
