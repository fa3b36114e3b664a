// The command line: the options and N, read into the settings of a run.
#ifndef EDORATIOS_OPTIONS_H_
#define EDORATIOS_OPTIONS_H_

#include "tables.h"

enum action { runtable, showhelp, showversion, misuse };

// What the command line asks for: an action and, for a table, what it is
// written from, whose val is set only with hasval.
struct options {
  action act;
  tablerequest request;
  int64_t n;            // N, set only with hasn
  const char *ntext;    // as the command line wrote it, if it did
  bool hasn;            // N came from the command line
  bool ninput;          // N came from standard input
  bool hasval;          // so did the val
  bool subgrouplimits;  // -l gave subgroups of primes, as in 3.5.7
  // A subgroup of --subgroups without 2 first, as the octave says it; other
  // equaves take it.
  char twolater[256];
  char message[512];  // what is wrong, for misuse; empty when getopt
                      // has said it already
};

// Reads the command line. Anything but a table to write, help or the
// version is misuse.
options parseoptions(int argc, char **argv);

// Says what is wrong with the command line, printf-style; the options are
// misuse. Always false.
[[gnu::format(printf, 2, 3)]] bool misused(options &o, const char *format, ...);

#endif  // EDORATIOS_OPTIONS_H_
