// The ups-and-downs names of a step and its notes, from the fifth, sharp and
// limma alone: each degree's anchors, the name a step takes from them with
// its ups or downs, and the spellings of the note it reaches from a tonic.
#ifndef EDORATIOS_NOTATION_H_
#define EDORATIOS_NOTATION_H_

#include <cstdint>

// Whether a table names its steps, and in which form: ^m2 or "upminor 2nd".
enum namingform { nonames, shortnaming, longnaming };

enum quality { perfect, minor, mid, major, augmented, diminished };

// A name of a step: its ups (downs below 0), quality and degree, 1 for the
// unison and 8 for the octave, past it 9 and on; a step below the unison
// is named descending by the names of the step as far above it.
struct stepname {
  int64_t marks;
  quality kind;
  int64_t degree;
  bool descending;
};

// A spelling of a note: its ups (downs below 0), its letter, 0 for A to 6
// for G, and its sharp (1), flat (-1) or neither.
struct notename {
  int64_t marks;
  int letter;
  int accidental;
};

// A step that names a degree as it is: P1 at 0, m2 at the limma.
struct anchor {
  int64_t step;
  int degree;
  quality kind;
};

const int maxanchors = 24;
// A step has at most one name of each degree, and two spellings.
const int maxnames = 8;
const int maxnotes = 2;
// The most bytes of a name or a note written, in either form.
const int namebytes = 96;
const int notebytes = 32;
// The most bytes of a cell of names, or of notes, joined by ", ".
const int namecellbytes = maxnames * (namebytes + 2);
const int notecellbytes = maxnotes * (notebytes + 2);

// The names of N's steps from its fifth in steps: the sharp, A1, is
// 7 fifth - 4N and the limma, m2, 3N - 5 fifth. Each degree's span runs
// from its lowest anchor to its highest; the naturals are where the seven
// letters from the tonic lie, by degree, the tonic again at N.
struct notation {
  int64_t n;
  int64_t fifth;
  int64_t sharp;
  int64_t limma;
  int tonic;
  anchor anchors[maxanchors];  // by degree, those of degree d from first[d]
  int anchorcount;
  int first[10];
  int64_t spanlow[9];
  int64_t spanhigh[9];
  int64_t naturals[8];
};

// The names of N by `fifth`, with notes from the letter `tonic`, 0 for A to
// 6 for G.
void startnotation(notation &s, int64_t n, int64_t fifth, int tonic);

// The names of a step, lowest degree first, and their number; none where N
// is below 1. A step past the octave is named as the step so many octaves
// below it, its degrees 7 higher an octave.
int namesof(const notation &s, int64_t step, stepname *names);

// The spellings of the note a step reaches, lower letter first, and their
// number: one where they are the same.
int notesof(const notation &s, int64_t step, notename *notes);

// A name or a note as written: ^m2 or "upminor 2nd"; ^D#. Returns the end.
char *putname(char *at, const stepname &name, namingform form);
char *putnote(char *at, const notename &note);

// The names of a step, or its notes, joined by ", ". Returns the end.
char *putnamecell(char *at, const notation &s, int64_t step, namingform form);
char *putnotecell(char *at, const notation &s, int64_t step);

// What the names are named by, for a caption: "by the fifth of 7 steps,
// sharp 1 and limma 1, notes from D". Returns the end.
char *putnamingsummary(char *at, const notation &s);

// The same as JSON fields: "fifth":7,"sharp":1,"limma":1,"tonic":"D".
// Returns the end.
char *putnamingfields(char *at, const notation &s);

// The widest cell of names in `form`, and of notes, over the steps from
// `first` to `last`.
struct cellwidths {
  int names;
  int notes;
};
cellwidths widestcells(const notation &s, int64_t first, int64_t last,
                       namingform form);

#endif  // EDORATIOS_NOTATION_H_
