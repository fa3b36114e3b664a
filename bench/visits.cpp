// Prints how many odd parts the walk visits for each N given, in the default
// limits: the measure of its pruning, which no output shows.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "search.h"

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const int32_t n = static_cast<int32_t>(std::atol(argv[i]));
    const searchscope scope = defaultscope();
    std::vector<candidate> candidates(candidatespace(scope, n));
    std::vector<tableentry> tables(tableentries(scope, n));
    searchcursor w;
    startsearch(w, scope, mappingof(n), n, tables.data(), candidates.data());
    std::printf("%d %d\n", n, w.visited);
  }
  return 0;
}
