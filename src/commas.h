// The regular temperament that vals of a subgroup make: the simplest basis
// of the commas they temper out, checked to generate all of them, and the
// ratio a generator of its mapping stands for.
#ifndef EDORATIOS_COMMAS_H_
#define EDORATIOS_COMMAS_H_

#include "lattice.h"
#include "subgroup.h"

// Why a temperament could not be made exactly, or temperamentok.
enum temperamentstatus {
  temperamentok,
  temperamentoverflow,    // a number would leave 64 bits
  temperamentunreduced,   // the reduction did not end
  temperamentnotfull,     // a basis did not generate the whole lattice
  temperamentdependent,   // the vals are dependent in the subgroup
  temperamentunsearched,  // the search for the simplest did not end
  temperamentunsized      // a comma lies too near 1/1 to tell its side
};

// The message of a status but temperamentok and temperamentdependent.
const char *temperamentproblem(temperamentstatus status);

// What a table says where the temperament in `s` of `of` (N, or N & M)
// could not be made: the subgroup, `of` and why.
void temperamentproblemof(char *problem, int size, const subgroup &s,
                          const char *of, temperamentstatus status);

// The simplest comma basis of the intervals that every one of `count` vals
// sends to 0, checked to generate all of them, each comma above 1.
temperamentstatus commabasisof(const subgroup &s, const subgroupval *vals,
                               int count, comma *commas, int &commacount);

// The simplest interval, by Tenney height, that a temperament's mapping
// sends to `periods` periods and `sign` times its generator, from the
// preimages of the two and the basis of its commas: the ratio of the
// generator reduced into the first half of its period, ~16/15 for srutal's
// 104.8 cents.
temperamentstatus generatorratioof(const subgroup &s,
                                   const latticerow *preimages,
                                   const comma *commas, int commacount,
                                   int64_t periods, int sign, comma &ratio);

#endif  // EDORATIOS_COMMAS_H_
