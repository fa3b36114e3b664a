// The search alone, without process start-up or output: the walk that
// keeps the candidates and sorts them, and the placing of every step's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "search.h"

namespace {

// The copy fills the first eight limits, so limitcount must stay the length of the array;
// searchwith sizes its row from it.
searchscope alleight() {
  searchscope scope = defaultscope();
  scope.limitcount = 8;
  const int32_t limits[] = {3, 5, 7, 11, 13, 17, 19, 23};
  std::copy(limits, limits + 8, scope.limits);
  return scope;
}

// The buffers are sized from the scope and N once, outside the timed loop, so their allocation is
// not measured; every pass starts a fresh cursor on the same memory.
void searchwith(benchmark::State &state, const searchscope &b, bool everystep) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<candidate> candidates(candidatespace(b, n));
  std::vector<tableentry> tables(tableentries(b, n));
  std::vector<tableentry> row(b.limitcount * b.places);
  const mapping map = mappingof(n);
  for (auto _ : state) {
    searchcursor w;
    startsearch(w, b, map, n, tables.data(), candidates.data());
    // With everystep false the loop ends at once and only startsearch is timed. Otherwise stepend
    // gives where one step's candidates stop, which is where the next step's begin.
    for (const candidate *c = w.next; everystep && c != w.end;) {
      const candidate *const end = stepend(c);
      benchmark::DoNotOptimize(placerow(w, c, end, row.data()).lowest);
      c = end;
    }
    benchmark::DoNotOptimize(tables.data());
  }
}

void searchall(benchmark::State &state) {
  searchwith(state, defaultscope(), true);
}

void walkalone(benchmark::State &state) {
  searchwith(state, defaultscope(), false);
}

void searchalleight(benchmark::State &state) {
  searchwith(state, alleight(), true);
}

}  // namespace

BENCHMARK(searchall)->Arg(12)->Arg(1000)->Arg(1000000);
// The last N is the largest an int32_t holds, so the cast in searchwith still keeps it.
BENCHMARK(walkalone)->Arg(12)->Arg(1000000)->Arg(2147483647);
BENCHMARK(searchalleight)->Arg(12)->Arg(1000000);

BENCHMARK_MAIN();
