// The kinds of table the tool writes, one row each: the command line, the
// page and the fuzzer run a table through this alone.
#ifndef EDORATIOS_TABLES_H_
#define EDORATIOS_TABLES_H_

#include "edos.h"
#include "equavesteps.h"
#include "format.h"
#include "harmonics.h"
#include "rank2.h"
#include "temperament.h"
#include "tuningfiles.h"

// The table to write: the ratios of the steps, the harmonics of N, a table
// of equal divisions, one of the ratios asked for, what N tempers, the
// scales of N, the temperament N & M, or the best temperaments of a range.
enum tablekind {
  steptable,
  harmonicstable,
  edostable,
  ratiotable,
  temperamenttable,
  mostable,
  jointable,
  joinstable,
  tablekindcount
};

// What a table is written from: its kind, the settings that every table
// shares, and those of its own.
struct tablerequest {
  tablekind kind;
  tablesettings table;
  harmonicsettings harmonics;
  edosettings edos;
  temperamentsettings temperament;
  const char *ratios;  // the list of --ratio, each read without fault
  joinsettings join;
  scalesettings scale;
  equavetables stepsubgroups;  // of the step table, where E is not 2, and
                               // of its scales' generators
};

// A kind of table: what messages call it, the plain words of its tab on the
// page, the long name of the option that asks for it (null for the step
// table, which is written when none does), the name of its format without
// -f, whether it is a table of one N, which standard input gives where the
// command line does not, rather than of a range, whether it needs an N of
// 1 or more, whether a long run of it shows its progress, and its writer.
// The writer returns false where writing failed, leaving `problem` empty,
// or where the table could not be made, which `problem` then says.
struct tablekindinfo {
  const char *name;
  const char *label;
  const char *option;
  const char *defaultformat;
  bool ofn;
  bool needsn;
  bool progress;
  bool (*write)(const tablerequest &r, sink to, char *problem, int problemsize);
};

extern const tablekindinfo tablekinds[tablekindcount];

// Writes the table asked for, as its writer does; a table that needs an N
// of 1 or more and has less is not made, which `problem` says.
bool writetableof(const tablerequest &r, sink to, char *problem,
                  int problemsize);

#endif  // EDORATIOS_TABLES_H_
