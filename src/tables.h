// The kinds of table the tool writes, one row each: the command line, the
// page and the fuzzer run a table through this alone.
#ifndef EDORATIOS_TABLES_H_
#define EDORATIOS_TABLES_H_

#include "format.h"
#include "options.h"

// A kind of table: what messages call it, the plain words of its tab on the
// page, the option that asks for it (-1 for the step table, which is
// written when none does), the name of its format without -f, whether it
// needs an N of 1 or more, and its writer.
// The writer returns false where writing failed, leaving `problem` empty,
// or where the table could not be made, which `problem` then says.
struct tablekindinfo {
  const char *name;
  const char *label;
  int option;
  const char *defaultformat;
  bool needsn;
  bool (*write)(const options &o, sink to, char *problem, int problemsize);
};

extern const tablekindinfo tablekinds[tablekindcount];

// Writes the table the options ask for, as its writer does; a table that
// needs an N of 1 or more and has less is not made, which `problem` says.
bool writetableof(const options &o, sink to, char *problem, int problemsize);

#endif  // EDORATIOS_TABLES_H_
