// The plain search, written the obvious way: nested loops over the whole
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

// The tables of the limits for steps first..last: places[t][s - first] holds
// the ratios of step s in the t-th limit, simplest first, none where no ratio
// lands. Step 0 holds only ratios above 1/1.
struct referencetables {
  int64_t first;
  std::vector<std::vector<std::vector<referenceentry>>> places;
};

// The simplest ratio of a step, 0/0 where there is none.
referenceentry firstof(const std::vector<referenceentry> &places);

// What to search: the limits, rising odd primes; the step count of every
// prime from 2 up to the highest limit; the largest numerator or
// denominator; the largest odd part of either; the most ratios a step; and
// whether each ratio goes to its nearest step instead of where the val puts
// it.
struct referencebasis {
  std::vector<int> limits;
  std::vector<int64_t> val;
  int64_t maxterm;
  int64_t oddlimit = 99999;
  int places = 1;
  bool direct = false;
};

// round(N * log2(n / d)), in quadruple precision.
int64_t referencenearest(int64_t n, int64_t numerator, int64_t denominator);

// The primes 2, 3, 5, 7, 11 and 13 each at its closest number of steps
// to N times its mapping constant, as the tool has always mapped them; with
// `upto` 23, also 17, 19 and 23, each at its closest count to N log2 p.
std::vector<int64_t> referencemapping(int32_t n, int upto = 13);

// The (wart + 1)-th closest number of steps to N log2 p, in quadruple
// precision.
int64_t referencewarted(int32_t n, int prime, int wart);

// The 5-, 7-, 11- and 13-limit of the mapping of N within 99999.
referencebasis defaultreference(int32_t n);

// Step sums are held in `sum`: int32_t as the plain search has them, which
// holds every step of the default basis for N up to 23,656,072, or int64_t
// for any N.
template <typename sum>
referencetables referencesearch(const referencebasis &b, int64_t first,
                                int64_t last);

template <typename sum>
referencetables referencesearch(int32_t n, int64_t first, int64_t last) {
  return referencesearch<sum>(defaultreference(n), first, last);
}

// The head and the foot of the wikitext table, and its rows for the steps of
// `tables`, written the plain way.
extern const char referencehead[];
extern const char referencefoot[];
std::string referencerows(const referencetables &tables);

// The whole default table of N, head, rows and foot.
std::string referencetable(int32_t n);

#endif  // EDORATIOS_REFERENCE_H_
