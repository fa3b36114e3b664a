// The prime basis, the mapping of an N-step division of the octave onto it,
// and the search for the simplest ratio of every step in each prime limit.
#ifndef EDORATIOS_SEARCH_H_
#define EDORATIOS_SEARCH_H_

#include <cstdint>

// A just ratio; 0/0 is the empty ratio and means that no ratio was found.
struct ratio {
  int32_t numerator;
  int32_t denominator;
};

// The product of a ratio's numerator and denominator: smaller is simpler.
typedef int64_t complexity;
const complexity emptycomplexity = INT64_MAX;

// The largest numerator or denominator a ratio may have.
const int64_t maxterm = 99999;

// The four prime limits, one table each: 5, 7, 11 and 13.
const int limitcount = 4;
const int limits[limitcount] = {5, 7, 11, 13};

// The step counts of the primes 2, 3, 5, 7, 11 and 13. They are 64-bit so
// that no step sum can overflow for any N an int can hold.
const int primecount = 6;
struct mapping {
  int64_t steps[primecount];
};

mapping mappingof(int32_t n);

// The tables hold a window of consecutive steps at a time, so that memory
// does not grow with N.
const int windowsteps = 4096;

struct tableentry {
  ratio value;
  complexity cost;
};

// One limit's simplest ratios for a window of steps.
struct limittable {
  tableentry entries[windowsteps];
};

// A ratio that the search found, on the step in 1..N where the mapping puts
// it; limit indexes `limits`.
struct candidate {
  int64_t step;
  ratio value;
  complexity cost;
  int32_t limit;
};

// Every candidate comes from a distinct odd part of the box, so a search
// never finds more than this many.
extern const int maxcandidates;

// Fills the four tables, one for each limit, for the first window, steps 1
// to the lesser of N and windowsteps (entry s - 1 holds step s). Writes the
// candidates on later steps to `later`, which has room for maxcandidates,
// sorted by step, and returns their number. Does nothing for N <= 0.
int search(int32_t n, const mapping &map, limittable *tables, candidate *later);

// Fills the tables for the window of steps first..first+count-1 (entry
// s - first holds step s) from the leading candidates of [next, end) whose
// steps lie there, and returns the first candidate past them.
const candidate *filltables(const candidate *next, const candidate *end,
                            int64_t first, int count, limittable *tables);

#endif  // EDORATIOS_SEARCH_H_
