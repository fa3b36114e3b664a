// The search alone, without process start-up or output: the walk that fills
// the first window and collects the rest, and the filling of every window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "search.h"

namespace {

void searchall(benchmark::State &state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<candidate> candidates(maxcandidates);
  std::vector<limittable> tables(limitcount);
  for (auto _ : state) {
    const candidate *next = candidates.data();
    const candidate *end =
        next + search(n, mappingof(n), tables.data(), candidates.data());
    for (int64_t first = windowsteps + 1; first <= n; first += windowsteps) {
      const int count =
          static_cast<int>(std::min<int64_t>(windowsteps, n - first + 1));
      next = filltables(next, end, first, count, tables.data());
    }
    benchmark::DoNotOptimize(tables.data());
  }
}

void firstwindow(benchmark::State &state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<candidate> candidates(maxcandidates);
  std::vector<limittable> tables(limitcount);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        search(n, mappingof(n), tables.data(), candidates.data()));
}

}  // namespace

BENCHMARK(searchall)->Arg(12)->Arg(1000)->Arg(1000000);
BENCHMARK(firstwindow)->Arg(12)->Arg(1000000)->Arg(2147483647);

BENCHMARK_MAIN();
