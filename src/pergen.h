// The pergen of a rank-2 temperament: its period and generator as the
// 3-limit intervals they divide, (P8/2, P5) or (P8, P4/3), where the
// subgroup holds 3 and the temperament keeps 2 and 3 apart.
#ifndef EDORATIOS_PERGEN_H_
#define EDORATIOS_PERGEN_H_

#include "lattice.h"
#include "subgroup.h"

// The most characters of a pergen's text, and bytes with its NUL.
const int pergenlength = 200;
const int pergenbytes = pergenlength + 32;

// Writes the pergen of the temperament of the Hermite rows `mapping` into
// `text`: the period P8/d for d periods an octave, and the multigen, the
// smallest positive 3-limit interval that is n generators (each plus or
// minus whole periods) for the fewest n, by its Pythagorean name with a c
// for each octave added, over n. False, and `text` empty, where the
// subgroup does not hold 3, where 3 maps to whole periods, or where the
// text would pass pergenlength characters.
bool pergenof(const subgroup &s, const latticebasis &mapping, char *text);

// Adds the Pythagorean name of 2^x 3^y: its octaves added as c, its
// quality (P, m, M, or as many A or d as it has) and its degree, with a
// minus before a degree that goes down (d-2 for 3^12 / 2^19). Where it
// ends, or null where it would pass `end`.
char *addpythagorean(char *at, const char *end, int64_t x, int64_t y);

#endif  // EDORATIOS_PERGEN_H_
