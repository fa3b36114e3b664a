// The settings that wait for N: N read from standard input, the val it
// gives, and the checks of steps and tuning files against it.
#ifndef EDORATIOS_SETTINGSOFN_H_
#define EDORATIOS_SETTINGSOFN_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "options.h"

// Reads N as `in >> int` does, from a stream with its default settings. False
// when the input ends before anything but white space, where there is no
// number to read at all.
bool readn(std::istream &in, int32_t &n);

// Reads N for a table other than the step table: as readn does, but as
// wide as 64 bits (a number past them stays past every range), with the
// sign and digits read in `text`, of textsize bytes, as a message echoes
// them. False where readn is.
bool readwide(std::istream &in, int64_t &n, char *text, size_t textsize);

// Completes the settings of a table to write: N from `in` unless the
// command line gave it, and each prime at its closest count unless the
// command line gave a val. False when `in` holds no number, with the
// message empty, or an N that the table cannot take, which the message
// says.
bool completesettings(options &o, std::istream &in);

// Whether the steps asked for with --steps are steps of N, once N is known;
// where not, the options are misuse and say why. Where N came from standard
// input, it is N that is at fault, not the command line.
bool stepsofn(options &o);

// Whether the tuning file asked for can be made of N, once N is known: a
// scale of --mos or --join of as many notes as one of its scales has, a
// just scale of steps that each have a ratio; where not, the options are
// misuse and say why.
bool tuningofn(options &o);

#endif  // EDORATIOS_SETTINGSOFN_H_
