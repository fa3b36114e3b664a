// Tunings a synthesizer loads: a scale as a Scala file (.scl), its keyboard
// mapping (.kbm), and the MIDI Tuning Standard's bulk dump of 128 keys
// (.syx) or its real-time changes of each (mts), and a Standard MIDI File
// (.mid) that makes those changes and plays the scale, each written from
// its published definition; and the scales of N
// that they are written of: its equal steps, the just ratios the step table
// puts on them in one limit, and a moment-of-symmetry scale of it.
#ifndef EDORATIOS_TUNINGFILES_H_
#define EDORATIOS_TUNINGFILES_H_

#include <cstdint>

#include "formats.h"
#include "search.h"

// The name of each file of `tuningfile` as -f takes it, none first.
extern const char *const tuningnames[6];

// Which scale of N a tuning file is of: with `just`, the step table's ratios
// in its one limit; with `notes`, the moment-of-symmetry scale of that many
// notes an octave whose generator is `generator` steps, in a period of
// N / `periods` steps; else N's equal steps.
struct scalesettings {
  bool just;
  int64_t generator;
  int64_t notes;
  int64_t periods;
};

// A degree of a scale: a ratio, or a size in cents, exactly as a whole
// number of units of 10^-decimals, or as near as a long double holds it.
struct pitch {
  bool isratio;
  int64_t numerator;
  int64_t denominator;
  bool exact;
  int64_t units;
  int decimals;
  long double cents;
};

// The pitch of the ratio numerator / denominator.
pitch ratiopitch(int64_t numerator, int64_t denominator);

// A scale to write: its degrees in a period, the last of which is the
// period; what the file says it is; and the pitch of each degree from 1 to
// `degrees`, asked for in rising order by a Scala file and in any order by
// the others.
struct scale {
  int64_t degrees;
  const char *description;
  void (*pitchof)(void *context, int64_t degree, pitch &p);
  void *context;
};

// Writes the scale as the file that `table.tuning` names into `to`; false
// if writing failed. MIDI keys that fall outside MIDI's notes get the code
// for no change, and written, `problem` notes how many; as it does a
// keyboard mapping of more degrees than MIDI has keys, which is linear.
bool writescale(const tablesettings &table, const scale &s, sink to,
                char *problem, int problemsize);

// The moment-of-symmetry scales of the generator: whether `notes` an octave
// is one of them, in a period of N / periods steps; where it is not, the
// sizes that are, into `sizes`, at most `room` of them, their count in
// `count`.
bool ismos(int64_t n, int64_t periods, int64_t generator, int64_t notes,
           int64_t *sizes, int room, int &count);

// The first step in 1..N whose table of the one limit holds no ratio, or 0
// where every step has one.
int64_t firststepwithout(const tablesettings &table);

// Writes the tuning file of N's scale that `settings` ask for; false if
// writing or memory failed, which `problem` then says. Written, a MIDI dump
// with keys outside MIDI's notes leaves a note of how many in `problem`,
// and a just scale whose degrees do not rise one naming the first that
// falls.
bool writetuning(const tablesettings &table, const scalesettings &settings,
                 sink to, char *problem, int problemsize);

#endif  // EDORATIOS_TUNINGFILES_H_
