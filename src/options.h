// The command line: the options and N, read into the settings of a run.
#ifndef EDORATIOS_OPTIONS_H_
#define EDORATIOS_OPTIONS_H_

#include <iosfwd>

#include "tables.h"

enum action { runtable, showhelp, showversion, misuse };

// What the command line asks for: an action and, for a table, what it is
// written from, whose val is set only with hasval.
struct options {
  action act;
  tablerequest request;
  int64_t n;          // N, set only with hasn
  const char *ntext;  // as the command line wrote it, if it did
  bool hasn;          // N came from the command line
  bool hasval;        // so did the val
  char message[512];  // what is wrong, for misuse; empty when getopt
                      // has said it already
};

// Reads the command line. Anything but a table to write, help or the
// version is misuse.
options parseoptions(int argc, char **argv);

// Reads N as `in >> int` does, from a stream with its default settings. False
// when the input ends before anything but white space, where there is no
// number to read at all.
bool readn(std::istream &in, int32_t &n);

// Completes the settings of a table to write: N from `in` unless the
// command line gave it, and each prime at its closest count unless the
// command line gave a val. False when `in` holds no number.
bool completesettings(options &o, std::istream &in);

// Whether the steps asked for with --steps are steps of N, once N is known;
// where not, the options are misuse and say why.
bool stepsofn(options &o);

// Whether the tuning file asked for can be made of N, once N is known: a
// scale of --mos or --join of as many notes as one of its scales has, a
// just scale of steps that each have a ratio; where not, the options are
// misuse and say why.
bool tuningofn(options &o);

#endif  // EDORATIOS_OPTIONS_H_
