#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "reference.h"
#include "search.h"

namespace {

struct searched {
  int64_t first;
  std::array<std::vector<tableentry>, limitcount> limits;
};

// The fast search's tables for steps first..last of N, window by window as
// the tool fills them: the first from the search itself, each later one from
// the candidates that the search left for it.
searched fastsearch(int32_t n, int64_t first, int64_t last) {
  std::vector<candidate> later(maxcandidates);
  std::vector<limittable> tables(limitcount);
  later.resize(search(n, mappingof(n), tables.data(), later.data()));
  const auto bystep = [](const candidate &a, const candidate &b) {
    return a.step < b.step;
  };
  EXPECT_TRUE(std::is_sorted(later.begin(), later.end(), bystep));
  searched result{first, {}};
  const int64_t firstwindow = (first - 1) / windowsteps * windowsteps + 1;
  for (int64_t window = firstwindow; window <= last; window += windowsteps) {
    const int count =
        static_cast<int>(std::min<int64_t>(windowsteps, n - window + 1));
    if (window > 1) {
      const candidate key = {window, {0, 0}, 0, 0};
      const auto begin =
          std::lower_bound(later.begin(), later.end(), key, bystep);
      const candidate *next = later.data() + (begin - later.begin());
      const candidate *end = filltables(next, later.data() + later.size(),
                                        window, count, tables.data());
      EXPECT_TRUE(end == later.data() + later.size() ||
                  end->step >= window + count);
    }
    const int64_t from = std::max(first, window) - window;
    const int64_t to = std::min<int64_t>(last - window + 1, count);
    for (int t = 0; t < limitcount; ++t)
      result.limits[t].insert(result.limits[t].end(), tables[t].entries + from,
                              tables[t].entries + to);
  }
  return result;
}

std::string cell(const tableentry &entry) {
  if (entry.value.numerator == 0 && entry.value.denominator == 0) return "?";
  return std::to_string(entry.value.numerator) + "/" +
         std::to_string(entry.value.denominator);
}

std::array<std::string, limitcount> row(const searched &tables, int64_t step) {
  std::array<std::string, limitcount> cells;
  for (int t = 0; t < limitcount; ++t)
    cells[t] = cell(tables.limits[t][step - tables.first]);
  return cells;
}

// Compares the fast search with the plain one, entry for entry.
template <typename sum>
void expectsameasreference(int32_t n, int64_t first, int64_t last) {
  const referencetables expected = referencesearch<sum>(n, first, last);
  const searched actual = fastsearch(n, first, last);
  for (int t = 0; t < limitcount; ++t) {
    ASSERT_EQ(actual.limits[t].size(), expected.limits[t].size());
    for (size_t i = 0; i < expected.limits[t].size(); ++i) {
      const referenceentry &want = expected.limits[t][i];
      const tableentry &got = actual.limits[t][i];
      ASSERT_TRUE(got.value.numerator == want.numerator &&
                  got.value.denominator == want.denominator &&
                  got.cost == want.cost)
          << "N = " << n << ", step " << first + static_cast<int64_t>(i) << ", "
          << limits[t] << "-limit: got " << cell(got) << " (" << got.cost
          << "), want " << want.numerator << "/" << want.denominator << " ("
          << want.cost << ")";
    }
  }
}

TEST(Mapping, StepCountsOfKnownDivisions) {
  struct known {
    int32_t n;
    std::array<int64_t, primecount> steps;
  };
  const known cases[] = {
      {12, {12, 19, 28, 34, 42, 44}},
      {1, {1, 2, 2, 3, 3, 4}},
      {2, {2, 3, 5, 6, 7, 7}},
      {5, {5, 8, 12, 14, 17, 19}},
      {6, {6, 10, 14, 17, 21, 22}},
      {19, {19, 30, 44, 53, 66, 70}},
      {28, {28, 44, 65, 79, 97, 104}},
      {31, {31, 49, 72, 87, 107, 115}},
      {53, {53, 84, 123, 149, 183, 196}},
      {72, {72, 114, 167, 202, 249, 266}},
      {92, {92, 146, 214, 258, 318, 340}},
      {0, {0, 0, 0, 0, 0, 0}},
      {-3, {-3, -5, -7, -8, -10, -11}},
      {2147483647,
       {2147483647, 3403681051, 4986302613, 6028748786, 7429072829,
        7946633781}},
  };
  for (const known &k : cases) {
    const mapping map = mappingof(k.n);
    for (int p = 0; p < primecount; ++p)
      EXPECT_EQ(map.steps[p], k.steps[p]) << "N = " << k.n << ", prime " << p;
  }
}

TEST(Search, KnownRows) {
  struct known {
    int32_t n;
    int64_t step;
    std::array<std::string, limitcount> cells;
  };
  const known cases[] = {
      {12, 1, {"16/15", "15/14", "12/11", "12/11"}},
      {12, 2, {"9/8", "8/7", "8/7", "8/7"}},
      {12, 3, {"6/5", "6/5", "6/5", "6/5"}},
      {12, 4, {"5/4", "5/4", "5/4", "5/4"}},
      {12, 5, {"4/3", "4/3", "4/3", "4/3"}},
      {12, 6, {"25/18", "7/5", "7/5", "7/5"}},
      {12, 7, {"3/2", "3/2", "3/2", "3/2"}},
      {12, 8, {"8/5", "8/5", "8/5", "8/5"}},
      {12, 9, {"5/3", "5/3", "5/3", "5/3"}},
      {12, 10, {"9/5", "7/4", "7/4", "7/4"}},
      {12, 11, {"15/8", "15/8", "11/6", "11/6"}},
      {12, 12, {"2/1", "2/1", "2/1", "2/1"}},
      {1, 1, {"2/1", "2/1", "2/1", "2/1"}},
      {2, 1, {"3/2", "3/2", "3/2", "3/2"}},
      {2, 2, {"2/1", "2/1", "2/1", "2/1"}},
      {5, 1, {"6/5", "6/5", "6/5", "6/5"}},
      {5, 2, {"4/3", "4/3", "4/3", "4/3"}},
      {5, 3, {"3/2", "3/2", "3/2", "3/2"}},
      {5, 4, {"5/3", "5/3", "5/3", "5/3"}},
      {5, 5, {"2/1", "2/1", "2/1", "2/1"}},
      {6, 1, {"?", "7/6", "7/6", "7/6"}},
      {6, 2, {"4/3", "4/3", "4/3", "4/3"}},
      {6, 3, {"?", "7/5", "7/5", "7/5"}},
      {6, 4, {"3/2", "3/2", "3/2", "3/2"}},
      {6, 5, {"?", "7/4", "7/4", "7/4"}},
      {6, 6, {"2/1", "2/1", "2/1", "2/1"}},
      {28, 1, {"80/81", "64/63", "33/32", "33/32"}},
      {28, 8, {"32/27", "32/27", "32/27", "16/13"}},
      {28, 27, {"81/40", "63/32", "55/28", "39/20"}},
      {31, 1, {"128/125", "36/35", "33/32", "27/26"}},
      {31, 4, {"625/576", "35/32", "11/10", "11/10"}},
  };
  for (const known &k : cases) {
    EXPECT_EQ(row(fastsearch(k.n, 1, k.n), k.step), k.cells)
        << "N = " << k.n << ", step " << k.step;
  }
}

TEST(Search, ComplexitiesOfTwelveStepOne) {
  const searched tables = fastsearch(12, 1, 12);
  const complexity expected[limitcount] = {240, 210, 132, 132};
  for (int t = 0; t < limitcount; ++t)
    EXPECT_EQ(tables.limits[t][0].cost, expected[t]) << limits[t];
}

TEST(Search, EveryOddStepOfNinetyTwoIsEmpty) {
  const searched tables = fastsearch(92, 1, 92);
  for (int64_t step = 1; step <= 92; step += 2)
    EXPECT_EQ(row(tables, step),
              (std::array<std::string, limitcount>{"?", "?", "?", "?"}))
        << "step " << step;
}

TEST(Search, NoStepsForNonPositiveN) {
  std::vector<candidate> later(maxcandidates);
  std::vector<limittable> tables(limitcount);
  tables[0].entries[0] = tableentry{ratio{5, 4}, 20};
  for (int32_t n : {0, -1, -3, -2147483647 - 1}) {
    EXPECT_EQ(search(n, mappingof(n), tables.data(), later.data()), 0) << n;
    EXPECT_EQ(tables[0].entries[0].cost, 20) << n;
  }
}

TEST(Search, LastStepIsTheOctave) {
  for (int32_t n : {3, 4096, 4097, 65537, 23656073, 2147483647}) {
    EXPECT_EQ(row(fastsearch(n, n, n), n),
              (std::array<std::string, limitcount>{"2/1", "2/1", "2/1", "2/1"}))
        << "N = " << n;
  }
}

class SameAsPlainSearch : public testing::TestWithParam<int32_t> {};

TEST_P(SameAsPlainSearch, EveryStep) {
  const int32_t n = GetParam();
  expectsameasreference<int32_t>(n, 1, n);
}

INSTANTIATE_TEST_SUITE_P(SmallN, SameAsPlainSearch, testing::Range(1, 301));
// Either side of a window's edge, and past it by a few windows.
INSTANTIATE_TEST_SUITE_P(LargerN, SameAsPlainSearch,
                         testing::Values(665, 1200, 4095, 4096, 4097, 8192,
                                         8193, 12289, 31920, 100000, 1000000));

// Where N is too large for dense tables, compare the first steps, those
// around 3/2 and the last ones.
struct stepranges {
  int32_t n;
  bool wide;  // step sums need 64 bits
};

class SameAsPlainSearchOnLargeN : public testing::TestWithParam<stepranges> {};

TEST_P(SameAsPlainSearchOnLargeN, FirstFifthAndLastSteps) {
  const int32_t n = GetParam().n;
  const int64_t fifth = mappingof(n).steps[1] - n;
  const int64_t ranges[3][2] = {
      {1, 9000}, {fifth - 5000, fifth + 5000}, {n - 9000, n}};
  for (const auto &range : ranges) {
    if (GetParam().wide)
      expectsameasreference<int64_t>(n, range[0], range[1]);
    else
      expectsameasreference<int32_t>(n, range[0], range[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(LargeN, SameAsPlainSearchOnLargeN,
                         testing::Values(stepranges{20000000, false},
                                         stepranges{23656072, false},
                                         stepranges{23656073, true},
                                         stepranges{123456789, true},
                                         stepranges{2147483647, true}),
                         [](const testing::TestParamInfo<stepranges> &param) {
                           return std::to_string(param.param.n);
                         });

}  // namespace
