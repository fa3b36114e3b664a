// The plain search, written the obvious way: six nested loops over the whole
// box of exponent vectors, a dense table of every step.
// It is slow and simple, and the tests trust it over the fast search.
#ifndef EDORATIOS_REFERENCE_H_
#define EDORATIOS_REFERENCE_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct referenceentry {
  int64_t numerator;
  int64_t denominator;
  int64_t cost;
};

// The 5-, 7-, 11- and 13-limit tables for steps first..last; entry s - first
// holds step s, 0/0 where no ratio lands.
struct referencetables {
  int64_t first;
  std::array<std::vector<referenceentry>, 4> limits;
};

std::array<int64_t, 6> referencemapping(int32_t n);

// Step sums are held in `sum`: int32_t as the plain search has them, which
// holds every step for N up to 23,656,072, or int64_t for any N.
template <typename sum>
referencetables referencesearch(int32_t n, int64_t first, int64_t last);

// The head and the foot of the wikitext table, and its rows for the steps of
// `tables`, written the plain way.
extern const char referencehead[];
extern const char referencefoot[];
std::string referencerows(const referencetables &tables);

#endif  // EDORATIOS_REFERENCE_H_
