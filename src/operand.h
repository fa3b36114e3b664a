// N as the command line's operand: a whole number, N with warts as a val
// (17c), or N with the interval it divides as the pages write it (13edt,
// 22ed7/4); and the interval of --equave.
#ifndef EDORATIOS_OPERAND_H_
#define EDORATIOS_OPERAND_H_

#include "equave.h"
#include "options.h"
#include "values.h"

// Reads N from `text` into the options. Its range depends on the table,
// which it is held to once the table is known. N with warts goes into
// `val`, unless --val gave one; N with an equave puts it into `named` and
// sets `hasnamed`. Where it is none of these, the options are misuse.
bool parsen(const char *text, options &o, valtext &val, equave &named,
            bool &hasnamed);

// --equave=E: a ratio, cents or phi, as readequave takes them, into the
// settings of the table.
bool parseequave(const char *text, options &o);

#endif  // EDORATIOS_OPERAND_H_
