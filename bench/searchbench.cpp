// The search alone, without process start-up or output: the walk that fills
// the first window and keeps the rest, and the filling of every window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "search.h"

namespace {

searchscope alleight() {
  searchscope scope = defaultscope();
  scope.limitcount = 8;
  const int32_t limits[] = {3, 5, 7, 11, 13, 17, 19, 23};
  std::copy(limits, limits + 8, scope.limits);
  return scope;
}

void searchwith(benchmark::State &state, const searchscope &b,
                bool everywindow) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<candidate> candidates(candidatespace(b, n));
  std::vector<tableentry> tables(tableentries(b));
  const mapping map = mappingof(n);
  for (auto _ : state) {
    searchcursor w;
    startsearch(w, b, map, n, tables.data(), candidates.data());
    while (nextwindow(w) && everywindow) benchmark::DoNotOptimize(w.firststep);
    benchmark::DoNotOptimize(tables.data());
  }
}

void searchall(benchmark::State &state) {
  searchwith(state, defaultscope(), true);
}

void firstwindow(benchmark::State &state) {
  searchwith(state, defaultscope(), false);
}

void searchalleight(benchmark::State &state) {
  searchwith(state, alleight(), true);
}

}  // namespace

BENCHMARK(searchall)->Arg(12)->Arg(1000)->Arg(1000000);
BENCHMARK(firstwindow)->Arg(12)->Arg(1000000)->Arg(2147483647);
BENCHMARK(searchalleight)->Arg(12)->Arg(1000000);

BENCHMARK_MAIN();
