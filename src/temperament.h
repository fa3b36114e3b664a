// What N tempers: in each subgroup, the mapping of its elements, a short
// basis of the commas that the mapping sends to step 0, the stretch of the
// octave that tunes the mapping best in the Tenney-Euclidean sense, and the
// error left.
#ifndef EDORATIOS_TEMPERAMENT_H_
#define EDORATIOS_TEMPERAMENT_H_

#include "formats.h"
#include "lattice.h"
#include "ratios.h"

// A subgroup: its elements, each a ratio above 1 of primes up to 23, none a
// product of powers of the others, 2 first.
struct subgroup {
  int count;
  givenratio elements[maxelements];
};

const int maxsubgroups = 16;

// The rows of the table; with `byval`, the elements map by the val's counts
// of their primes, else each to its own nearest step.
struct temperamentsettings {
  int count;
  subgroup subgroups[maxsubgroups];
  bool byval;
};

enum subgroupstatus {
  subgroupok,
  notanelement,  // not a whole number or a ratio above 1
  elementtermpast,
  elementprimepast,
  twonotfirst,
  dependentelement,
  toomanyelements,
  toofewelements
};

// Reads a subgroup from `text` to `end`, elements separated by dots. Where
// an element is at fault, `bad` and `badend` hold it, and `prime` the
// smallest prime above 23 that it has.
subgroupstatus readsubgroup(const char *text, const char *end, subgroup &s,
                            const char *&bad, const char *&badend,
                            int64_t &prime);

// Whether two subgroups have the same elements, in the same order.
bool samesubgroup(const subgroup &a, const subgroup &b);

// The subgroup of 2 and the odd primes up to the `count`-th prime.
subgroup primesubgroup(int count);

// Writes the subgroup as it is written on the command line, 2.3.7/5.
void subgrouptext(char *cell, const subgroup &s);

// The table of what N tempers, N the val's count of 2; false if writing
// failed or a row could not be made exactly, which `problem` then says
// (it is left empty where writing failed).
bool writetemperament(const tablesettings &table,
                      const temperamentsettings &rows, sink to, char *problem,
                      int problemsize);

#endif  // EDORATIOS_TEMPERAMENT_H_
