#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "reference.h"
#include "search.h"
#include "stepsort.h"

namespace {

struct searched {
  int64_t first;
  // places[t][s - first]: the ratios of step s in table t, without the
  // empty places.
  std::vector<std::vector<std::vector<tableentry>>> places;
};

std::vector<tableentry> filled(const tableentry *places, int count) {
  std::vector<tableentry> kept;
  for (int j = 0; j < count && !isempty(places[j]); ++j)
    kept.push_back(places[j]);
  return kept;
}

// The fast search's tables for steps first..last, each step's from its
// candidates as the tool places them; step 0 is the unison's, when the
// scope has it.
searched fastsearch(const searchscope &scope, const mapping &val, int32_t n,
                    int64_t first, int64_t last) {
  std::vector<candidate> candidates(candidatespace(scope, n));
  std::vector<tableentry> tables(tableentries(scope, n));
  searchcursor w;
  startsearch(w, scope, val, n, tables.data(), candidates.data());
  searched result{first, {}};
  result.places.resize(scope.limitcount);
  if (first == 0 && scope.unison)
    for (int t = 0; t < scope.limitcount; ++t)
      result.places[t].push_back(
          filled(w.unison + t * scope.places, scope.places));
  std::vector<tableentry> row(scope.limitcount * scope.places);
  const candidate *c = w.next;
  while (c != w.end && c->step < first) ++c;
  for (int64_t step = std::max<int64_t>(first, 1); step <= last; ++step) {
    EXPECT_TRUE(c == w.end || c->step >= step) << "in order of step";
    const candidate *const end = c != w.end && c->step == step ? stepend(c) : c;
    rowplaces places = {row.data(), scope.places, scope.limitcount};
    if (end != c) {
      places = placerow(w, c, end, row.data());
      const tableentry *const lowest =
          places.first + places.lowest * places.stride;
      EXPECT_FALSE(isempty(*lowest)) << step;
      EXPECT_TRUE(places.lowest == 0 || isempty(*(lowest - places.stride)))
          << step;
    } else {
      std::fill(row.begin(), row.end(), tableentry{ratio{0, 0}, 0});
    }
    for (int t = 0; t < scope.limitcount; ++t)
      result.places[t].push_back(
          filled(places.first + t * places.stride, scope.places));
    c = end;
  }
  return result;
}

searched fastsearch(int32_t n, int64_t first, int64_t last) {
  return fastsearch(defaultscope(), mappingof(n), n, first, last);
}

std::string cell(const tableentry &entry) {
  if (entry.value.numerator == 0 && entry.value.denominator == 0) return "?";
  return std::to_string(entry.value.numerator) + "/" +
         std::to_string(entry.value.denominator);
}

std::string cell(const std::vector<tableentry> &places) {
  if (places.empty()) return "?";
  std::string text;
  for (const tableentry &e : places)
    text += (text.empty() ? "" : " ") + cell(e);
  return text;
}

std::string cell(const std::vector<referenceentry> &places) {
  if (places.empty()) return "?";
  std::string text;
  for (const referenceentry &e : places)
    text += (text.empty() ? "" : " ") + std::to_string(e.numerator) + "/" +
            std::to_string(e.denominator);
  return text;
}

std::vector<std::string> row(const searched &tables, int64_t step) {
  std::vector<std::string> cells;
  for (const auto &limit : tables.places)
    cells.push_back(cell(limit[step - tables.first]));
  return cells;
}

// The plain search's view of a scope and a val, the val as the reference
// works it out.
referencebasis plainbasis(const searchscope &scope,
                          const std::vector<int64_t> &plainval) {
  referencebasis plain = {{}, plainval, scope.largestterm};
  for (int t = 0; t < scope.limitcount; ++t)
    plain.limits.push_back(scope.limits[t]);
  plain.oddlimit = scope.oddlimit;
  plain.places = scope.places;
  plain.direct = scope.direct;
  return plain;
}

// Compares the fast search under `val` with the plain one under `plainval`,
// the same val as the reference works it out, entry for entry.
template <typename sum>
void expectsameasreference(const searchscope &scope, const mapping &val,
                           const std::vector<int64_t> &plainval, int32_t n,
                           int64_t first, int64_t last) {
  ASSERT_GE(plainval.size(), static_cast<size_t>(primecountof(scope)));
  for (int p = 0; p < primecountof(scope) && !scope.direct; ++p)
    ASSERT_EQ(val.steps[p], plainval[p]) << "N = " << n << ", prime " << p;
  const referencetables expected =
      referencesearch<sum>(plainbasis(scope, plainval), first, last);
  const searched actual = fastsearch(scope, val, n, first, last);
  for (int t = 0; t < scope.limitcount; ++t) {
    ASSERT_EQ(actual.places[t].size(), expected.places[t].size());
    for (size_t i = 0; i < expected.places[t].size(); ++i) {
      const std::vector<referenceentry> &want = expected.places[t][i];
      const std::vector<tableentry> &got = actual.places[t][i];
      bool same = want.size() == got.size();
      for (size_t j = 0; same && j < want.size(); ++j)
        same = got[j].value.numerator == want[j].numerator &&
               got[j].value.denominator == want[j].denominator &&
               got[j].cost == want[j].cost;
      ASSERT_TRUE(same) << "N = " << n << ", step "
                        << first + static_cast<int64_t>(i) << ", "
                        << scope.limits[t] << "-limit: got " << cell(got)
                        << ", want " << cell(want);
    }
  }
}

template <typename sum>
void expectsameasreference(int32_t n, int64_t first, int64_t last) {
  expectsameasreference<sum>(defaultscope(), mappingof(n), referencemapping(n),
                             n, first, last);
}

TEST(Mapping, StepCountsOfKnownDivisions) {
  struct known {
    int32_t n;
    std::array<int64_t, 6> steps;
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
    for (int p = 0; p < 6; ++p)
      EXPECT_EQ(map.steps[p], k.steps[p]) << "N = " << k.n << ", prime " << p;
  }
}

// The N where a unit in the last place of a constant, either way, would
// move N's count: found among the top 2^22 N below 2^31, where a unit
// moves N times the constant most. At each, the count against the
// reference's own copy of the constants.
TEST(Mapping, CountsWhereAUnitOfAConstantWouldMoveThem) {
  const double written[5] = {1.584962500721156, 2.321928094887361,
                             2.807354922057603, 3.459431618637297,
                             3.700439718141091};
  for (int p = 1; p <= 5; ++p) {
    const double c = written[p - 1];
    const double above = std::nextafter(c, 4.0);
    const double below = std::nextafter(c, 0.0);
    const auto count = [](int32_t n, double constant) {
      return static_cast<int64_t>(
          std::floor(static_cast<double>(n) * constant + 0.5));
    };
    int up = 0;
    int down = 0;
    for (int32_t n = INT32_MAX; n > INT32_MAX - (1 << 22); --n) {
      const int64_t exact = count(n, c);
      const bool moves = count(n, above) != exact || count(n, below) != exact;
      if (!moves) continue;
      up += count(n, above) != exact ? 1 : 0;
      down += count(n, below) != exact ? 1 : 0;
      EXPECT_EQ(mappingof(n).steps[p], referencemapping(n)[p])
          << "N = " << n << ", prime " << p;
    }
    EXPECT_GT(up, 0) << "prime " << p;
    EXPECT_GT(down, 0) << "prime " << p;
  }
}

TEST(Mapping, WartsTakeTheNextClosestCounts) {
  struct known {
    int32_t n;
    int prime;
    int wart;
    int64_t steps;
  };
  const known cases[] = {
      {17, 5, 0, 39}, {17, 5, 1, 40}, {12, 3, 1, 20}, {12, 3, 2, 18},
      {12, 3, 3, 21}, {12, 3, 4, 17}, {22, 7, 1, 61}, {31, 13, 1, 114},
  };
  for (const known &k : cases)
    EXPECT_EQ(wartedsteps(k.n, primeindex(k.prime), k.wart), k.steps)
        << k.n << " with " << k.wart << " warts on " << k.prime;
  // The same, against the plain way of sorting counts by their distance.
  for (int32_t n : {1, 2, 5, 12, 17, 31, 72, 99, 311, 2147483647, 53715833,
                    102041029, 44816891, 31700811})
    for (int p = 1; p < maxprimes; ++p)
      for (int wart = 0; wart < 6; ++wart)
        EXPECT_EQ(wartedsteps(n, p, wart), referencewarted(n, primes[p], wart))
            << n << " with " << wart << " warts on " << primes[p];
}

// A val with warts counts from the true closest count, and so does the
// default mapping of 17, 19 and 23, while that of 3 to 13 keeps its
// constants: where N times a constant and N log2 p round apart, they part.
TEST(Mapping, WartsAndTheHigherPrimesCountFromTheTrueClosest) {
  // 14424176 log2 5 = 33491899.50000001, which the constant of 5 puts below
  // the half.
  EXPECT_EQ(wartedsteps(14424176, primeindex(5), 0), 33491900);
  EXPECT_EQ(mappingof(14424176).steps[primeindex(5)], 33491899);
  // 35658829 log2 17 = 145754138.4999999990, which the double constant of
  // 17 put above the half; and the first such N for 23.
  EXPECT_EQ(mappingof(35658829).steps[primeindex(17)], 145754138);
  EXPECT_EQ(mappingof(38486915).steps[primeindex(23)],
            referencewarted(38486915, 23, 0));
  for (int32_t n : {14424176, 35658829, 38486915, 53715833, 102041029})
    for (int p = 1; p < maxprimes; ++p)
      for (int wart = 0; wart < 4; ++wart)
        EXPECT_EQ(wartedsteps(n, p, wart), referencewarted(n, primes[p], wart))
            << n << " with " << wart << " warts on " << primes[p];
}

// The nearest step of a ratio, in the tool's fixed point, against the plain
// search's quadruple precision: every pair of coprime odd terms up to 999
// made of the primes 3 to 23, times powers of 2, at N where plain ratios
// come within 1e-8 of a half step and at the largest N.
TEST(Mapping, NearestStepAgreesWithQuadruplePrecision) {
  std::vector<int32_t> smooth;
  for (int32_t t = 1; t <= 999; t += 2) {
    int32_t rest = t;
    for (int p = 1; p < maxprimes; ++p)
      while (rest % primes[p] == 0) rest /= primes[p];
    if (rest == 1) smooth.push_back(t);
  }
  const int32_t ns[] = {1,         12,        31,         5390637,
                        112822303, 59106470,  29816489,   5693079,
                        126237912, 123456789, 2147483646, 2147483647};
  int checked = 0;
  for (int32_t a : smooth)
    for (int32_t b : smooth) {
      if (std::gcd(a, b) != 1) continue;
      for (int32_t shift : {0, 5}) {
        const ratio r = {a << shift, b};
        for (int32_t n : ns) {
          ASSERT_EQ(neareststep(n, r),
                    referencenearest(n, r.numerator, r.denominator))
              << r.numerator << "/" << r.denominator << " at N = " << n;
          ++checked;
        }
      }
    }
  EXPECT_GT(checked, 100000);
}

// Where a value comes closest to a half for each prime, on each side, so
// that a fixed-point logarithm moved by the few thousand to some tens of
// thousands of units that `tests/nearesthalf.py` prints misrounds one of
// them: those of 3 and 5 by about 6,000.
TEST(Mapping, NearestStepAtTheClosestApproachesToAHalf) {
  struct approach {
    int32_t n;
    ratio value;
  };
  const approach cases[] = {
      {1456189251, {70875, 52877}}, {1594899071, {55539, 30625}},
      {1565857407, {33957, 10925}}, {1642047718, {63, 3179}},
      {394222105, {1863, 73205}},   {641432443, {35937, 4913}},
      {2086959903, {68445, 17}},    {1886867110, {8505, 50531}},
      {1232774285, {58443, 361}},   {933575231, {6669, 19159}},
  };
  for (const approach &c : cases)
    EXPECT_EQ(neareststep(c.n, c.value),
              referencenearest(c.n, c.value.numerator, c.value.denominator))
        << c.value.numerator << "/" << c.value.denominator << " at N = " << c.n;
}

TEST(Search, KnownRows) {
  struct known {
    int32_t n;
    int64_t step;
    std::vector<std::string> cells;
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
  const complexity expected[] = {240, 210, 132, 132};
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(tables.places[t][0].at(0).cost, expected[t]) << t;
}

TEST(Search, EveryOddStepOfNinetyTwoIsEmpty) {
  const searched tables = fastsearch(92, 1, 92);
  for (int64_t step = 1; step <= 92; step += 2)
    EXPECT_EQ(row(tables, step), (std::vector<std::string>{"?", "?", "?", "?"}))
        << "step " << step;
}

TEST(Search, NoStepsForNonPositiveN) {
  for (int32_t n : {0, -1, -3, -2147483647 - 1}) {
    EXPECT_EQ(candidatespace(defaultscope(), n), 0) << n;
    EXPECT_EQ(tableentries(defaultscope(), n), 0) << n;
    searchcursor w;
    startsearch(w, defaultscope(), mappingof(n), n, nullptr, nullptr);
    EXPECT_EQ(w.next, w.end) << n;
  }
}

// Where nothing bounds its walk, past 4096 steps or with the unison, a
// search keeps at most one candidate from each odd part within 99999, and
// sorts them through as much room again, with one more past them: the
// parts are counted here the plain way, over every exponent of every odd
// prime.
TEST(Search, RoomForEveryCandidate) {
  for (int count = 2; count <= maxprimes; ++count) {
    int parts = 0;
    std::vector<int> exponents(count, 0);
    std::function<void(int, int64_t, int64_t)> walk =
        [&](int p, int64_t numerator, int64_t denominator) {
          if (numerator > 99999 || denominator > 99999) return;
          if (p == count) {
            ++parts;
            return;
          }
          for (int e = -17; e <= 17; ++e) {
            int64_t power = 1;
            for (int i = 0; i < std::abs(e) && power <= 99999; ++i)
              power *= primes[p];
            if (e >= 0)
              walk(p + 1, numerator * power, denominator);
            else
              walk(p + 1, numerator, denominator * power);
          }
        };
    walk(1, 1, 1);
    searchscope b = defaultscope();
    b.limitcount = 1;
    b.limits[0] = primes[count - 1];
    // A candidate from each part, the one past them, the room of the
    // sort's buckets, and that of the counts of its top digit and their
    // ends.
    const int counts = static_cast<int>(
        (2 * sizeof(digitcounts) + sizeof(int) + sizeof(candidate) - 1) /
        sizeof(candidate));
    const int room = parts + 1 + std::max(1 << 12, parts / 64) + counts;
    EXPECT_EQ(candidatespace(b, windowsteps + 1), room) << primes[count - 1];
    b.unison = true;
    EXPECT_EQ(candidatespace(b, 1), room) << primes[count - 1];
  }
}

TEST(Search, LastStepIsTheOctave) {
  for (int32_t n : {3, 4096, 4097, 65537, 23656073, 2147483647}) {
    EXPECT_EQ(row(fastsearch(n, n, n), n),
              (std::vector<std::string>{"2/1", "2/1", "2/1", "2/1"}))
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
// The walk may skip what cannot improve a table only when the tables hold
// every step, up to 4096: these N would change if it did so above.
INSTANTIATE_TEST_SUITE_P(PastTheFirstWindow, SameAsPlainSearch,
                         testing::Values(4153, 4601, 5779));

// Where N is too large for dense tables, compare the first steps, those
// around 3/2 and the last ones. From 4194305 on, a step takes three digits
// of the sort.
struct stepranges {
  int32_t n;
  bool wide;  // step sums need 64 bits
};

void PrintTo(const stepranges &r, std::ostream *out) {
  *out << r.n << (r.wide ? "_64bit" : "_32bit");
}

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

INSTANTIATE_TEST_SUITE_P(
    LargeN, SameAsPlainSearchOnLargeN,
    testing::Values(stepranges{4194304, false}, stepranges{4194305, false},
                    stepranges{4195000, false}, stepranges{20000000, false},
                    stepranges{23656072, false}, stepranges{23656073, true},
                    stepranges{123456789, true}, stepranges{2147483647, true}));

// A search with options: the limits, a val other than the closest counts,
// as warts or as counts, and a smaller largest term.
struct searchcase {
  int32_t n;
  std::string limits;           // as -l takes them
  std::string warts;            // letters as after N in a val, or "" for none
  std::vector<int64_t> counts;  // the val itself, when given
  int32_t maxterm;
  int places = 1;
  int32_t oddlimit = 99999;
  bool direct = false;
  bool unison = false;
  int64_t from = 1;  // the steps compared, to N where `to` is 0
  int64_t to = 0;
};

void PrintTo(const searchcase &c, std::ostream *out) {
  *out << c.n << "_l" << c.limits;
  if (!c.warts.empty()) *out << "_val" << c.n << c.warts;
  if (!c.counts.empty()) {
    *out << "_val";
    for (size_t i = 0; i < c.counts.size(); ++i)
      *out << (i ? "," : "") << c.counts[i];
  }
  *out << "_k" << c.maxterm;
  if (c.places != 1) *out << "_n" << c.places;
  if (c.oddlimit != 99999) *out << "_odd" << c.oddlimit;
  if (c.direct) *out << "_direct";
  if (c.unison) *out << "_unison";
  if (c.from > 1 || c.to != 0) *out << "_steps" << c.from << "to" << c.to;
}

class SameAsPlainSearchWithOptions : public testing::TestWithParam<searchcase> {
};

TEST_P(SameAsPlainSearchWithOptions, EveryStep) {
  const searchcase &c = GetParam();
  searchscope b = defaultscope();
  b.limitcount = 0;
  b.largestterm = c.maxterm;
  b.places = c.places;
  b.oddlimit = c.oddlimit;
  b.direct = c.direct;
  b.unison = c.unison;
  std::stringstream list(c.limits);
  for (std::string item; std::getline(list, item, ',');) {
    b.limits[b.limitcount++] = std::stoi(item);
  }
  // With neither warts nor counts, the default mapping.
  mapping val =
      c.warts.empty() && c.counts.empty() ? mappingof(c.n) : mapping{};
  std::vector<int64_t> plainval = referencemapping(c.n, 23);
  plainval.resize(primecountof(b));
  for (int p = 0; p < primecountof(b); ++p) {
    const int wart =
        static_cast<int>(std::count(c.warts.begin(), c.warts.end(), 'a' + p));
    if (!c.counts.empty()) {
      val.steps[p] = plainval[p] = c.counts[p];
    } else if (!c.warts.empty()) {
      val.steps[p] = wartedsteps(c.n, p, wart);
      plainval[p] = referencewarted(c.n, primes[p], wart);
    }
  }
  const int64_t from = c.unison ? 0 : c.from;
  expectsameasreference<int64_t>(b, val, plainval, c.n, from,
                                 c.to == 0 ? c.n : c.to);
}

// The same cases with other places, odd limit, mapping or unison.
std::vector<searchcase> with(std::vector<searchcase> cases, int places,
                             int32_t oddlimit, bool direct, bool unison) {
  for (searchcase &c : cases) {
    c.places = places;
    c.oddlimit = oddlimit;
    c.direct = direct;
    c.unison = unison;
  }
  return cases;
}

std::vector<searchcase> casesfor(int32_t from, int32_t to,
                                 const std::string &limits,
                                 const std::string &warts, int32_t maxterm) {
  std::vector<searchcase> cases;
  for (int32_t n = from; n <= to; ++n)
    cases.push_back({n, limits, warts, {}, maxterm});
  return cases;
}

std::vector<searchcase> casesat(std::vector<int32_t> ns,
                                const std::string &limits, int32_t maxterm) {
  std::vector<searchcase> cases;
  for (int32_t n : ns) cases.push_back({n, limits, "", {}, maxterm});
  return cases;
}

void append(std::vector<searchcase> &cases,
            const std::vector<searchcase> &more) {
  cases.insert(cases.end(), more.begin(), more.end());
}

const char alleight[] = "3,5,7,11,13,17,19,23";

INSTANTIATE_TEST_SUITE_P(ThreeLimit, SameAsPlainSearchWithOptions,
                         testing::ValuesIn(casesfor(1, 100, "3", "", 99999)));
INSTANTIATE_TEST_SUITE_P(FiveToSeventeen, SameAsPlainSearchWithOptions,
                         testing::ValuesIn(casesfor(1, 100, "5,7,11,13,17", "",
                                                    1000)));
INSTANTIATE_TEST_SUITE_P(SeventeenNineteenTwentyThree,
                         SameAsPlainSearchWithOptions,
                         testing::ValuesIn(casesfor(1, 100, "17,19,23", "",
                                                    99)));
INSTANTIATE_TEST_SUITE_P(AllEight, SameAsPlainSearchWithOptions,
                         testing::ValuesIn(casesfor(1, 100, alleight, "", 99)));
INSTANTIATE_TEST_SUITE_P(
    WideAtLargerTerms, SameAsPlainSearchWithOptions, testing::ValuesIn([] {
      std::vector<searchcase> cases =
          casesat({12, 31, 72, 270, 5000}, "5,7,11,13,17", 99999);
      append(cases, casesat({12, 41, 53, 72, 94, 311}, alleight, 1000));
      append(cases, casesat({8192, 100000}, "17,19,23", 1000));
      append(cases, casesat({1000000}, "3", 99999));
      append(cases, casesat({1000000}, alleight, 99));
      // Past 2^22 steps, the candidates are sorted on three digits, and
      // only a few steps are kept: this last step of a window holds a
      // ratio.
      searchcase edge = {4194305, alleight, "", {}, 99999};
      edge.from = 208896 - 1;
      edge.to = 208896 + 1;
      cases.push_back(edge);
      return cases;
    }()));
INSTANTIATE_TEST_SUITE_P(
    LargestTerm, SameAsPlainSearchWithOptions, testing::ValuesIn([] {
      std::vector<searchcase> cases;
      for (int32_t k : {1, 2, 12, 99, 1000})
        append(cases, casesfor(1, 100, "5,7,11,13", "", k));
      append(cases, casesat({4097, 31920}, "5,7,11,13", 12));
      return cases;
    }()));
INSTANTIATE_TEST_SUITE_P(
    Warts, SameAsPlainSearchWithOptions, testing::ValuesIn([] {
      std::vector<searchcase> cases = casesfor(1, 100, "5,7,11,13", "c", 99999);
      append(cases, casesfor(1, 60, "5,7,11,13", "bbdf", 99999));
      append(cases, casesfor(1, 40, alleight, "bgghi", 1000));
      cases.push_back({17, "5,7,11,13", "c", {}, 99999});
      cases.push_back({12, "5,7,11,13", "bb", {}, 99999});
      cases.push_back({9000, "5,7,11,13", "ee", {}, 99999});
      return cases;
    }()));
INSTANTIATE_TEST_SUITE_P(
    Counts, SameAsPlainSearchWithOptions,
    testing::Values(
        searchcase{17, "5,7,11,13", "", {17, 27, 40, 48, 59, 63}, 99999},
        searchcase{12, "5,7,11,13", "", {12, 19, 28, 34, 41, 45}, 99999},
        searchcase{5, "5,7,11,13", "", {5, 8, 12, 0, 17, 19}, 99999},
        searchcase{7, "5,7,11,13", "", {7, 11, 16, -20, 24, 26}, 99999},
        searchcase{10, "3,5", "", {10, 16, 23}, 99999},
        searchcase{5000,
                   "5,7,11,13",
                   "",
                   {5000, 7925, 11610, 14037, 17297, 18502},
                   99999},
        // Counts that crowd the candidates onto a few steps, into buckets
        // of the sort too large for insertion, and past its spare room.
        searchcase{5000, "5,7,11,13", "", {5000, 1, 2, 3, 4, 5}, 99999},
        searchcase{65000, "5,7,11,13", "", {65000, 1, 0, 0, 0, 0}, 99999}));

}  // namespace

namespace {

INSTANTIATE_TEST_SUITE_P(Direct, SameAsPlainSearchWithOptions,
                         testing::ValuesIn(with(casesfor(1, 100, "5,7,11,13",
                                                         "", 99999),
                                                1, 99999, true, false)));
INSTANTIATE_TEST_SUITE_P(DirectAllEight, SameAsPlainSearchWithOptions,
                         testing::ValuesIn(with(casesfor(1, 100, alleight, "",
                                                         99),
                                                1, 99999, true, false)));

// N where N log2 r lies within 1e-8 of a half for a plain r (found with long
// double arithmetic and confirmed by the plain search's quadruple
// precision), compared around the step of r, and N where step sums pass 32
// bits.
std::vector<searchcase> directlarge() {
  struct near {
    int32_t n;
    int64_t numerator;
    int64_t denominator;
  };
  const near cases[] = {
      {5390637, 3, 2},     // 8.8e-9 from a half
      {112822303, 3, 2},   // 1.2e-9
      {59106470, 3, 2},    // 3.8e-9
      {29816489, 5, 4},    // 4.3e-9
      {5693079, 11, 8},    // 5.6e-9
      {126237912, 13, 8},  // 4.3e-9
  };
  std::vector<searchcase> list;
  for (const near &k : cases) {
    const int64_t step = referencenearest(k.n, k.numerator, k.denominator);
    searchcase c = {k.n, "5,7,11,13", "", {}, 99999};
    c.direct = true;
    c.from = step - 200;
    c.to = step + 200;
    list.push_back(c);
  }
  for (int32_t n : {1000000, 23656073, 2147483647}) {
    for (int64_t from : {int64_t{1}, int64_t{n} - 3000}) {
      searchcase c = {n, "5,7,11,13", "", {}, 99999};
      c.direct = true;
      c.from = from;
      c.to = from + 3000;
      list.push_back(c);
    }
  }
  return list;
}

INSTANTIATE_TEST_SUITE_P(DirectNearAHalf, SameAsPlainSearchWithOptions,
                         testing::ValuesIn(directlarge()));

INSTANTIATE_TEST_SUITE_P(
    Places, SameAsPlainSearchWithOptions, testing::ValuesIn([] {
      std::vector<searchcase> cases =
          with(casesfor(1, 60, "5,7,11,13", "", 99999), 2, 99999, false, false);
      append(cases, with(casesfor(1, 40, "5,7,11,13", "", 99999), 5, 99999,
                         false, false));
      append(cases, with(casesfor(1, 40, "5,7,11,13", "", 99999), 5, 99999,
                         true, false));
      append(cases, with(casesat({12, 31, 72, 4097, 5000}, "5,7,11,13", 99999),
                         16, 99999, false, false));
      append(cases, with(casesat({12, 31, 72, 5000}, "5,7,11,13", 99999), 16,
                         99999, true, false));
      return cases;
    }()));

INSTANTIATE_TEST_SUITE_P(
    OddLimits, SameAsPlainSearchWithOptions, testing::ValuesIn([] {
      std::vector<searchcase> cases =
          with(casesfor(1, 30, "5,7,11,13", "", 99999), 1, 1, false, false);
      append(cases,
             with(casesfor(1, 60, "5,7,11,13", "", 99999), 1, 9, false, false));
      append(cases,
             with(casesfor(1, 60, "5,7,11,13", "", 99999), 3, 15, true, false));
      append(cases, with(casesat({12, 72, 5000}, "5,7,11,13", 1000), 2, 99999,
                         false, false));
      append(cases,
             with(casesat({31, 6000}, alleight, 99), 4, 15, true, false));
      return cases;
    }()));

INSTANTIATE_TEST_SUITE_P(
    Unison, SameAsPlainSearchWithOptions, testing::ValuesIn([] {
      std::vector<searchcase> cases =
          with(casesfor(1, 60, "5,7,11,13", "", 99999), 3, 99999, false, true);
      append(cases, with(casesfor(1, 40, "5,7,11,13", "bbdf", 99999), 2, 99999,
                         false, true));
      append(cases, with(casesfor(1, 60, "5,7,11,13", "", 99999), 2, 99999,
                         true, true));
      append(cases, with(casesat({12, 5000}, "5,7,11,13", 99999), 1, 99999,
                         false, true));
      // The 3-limit reaches the highest powers of 2 on the unison, as
      // 65536/59049 on that of 5.
      append(cases,
             with(casesfor(1, 40, "3", "", 99999), 3, 99999, false, true));
      append(cases,
             with(casesfor(1, 40, "3", "", 99999), 3, 99999, true, true));
      searchcase counts = {
          12, "5,7,11,13", "", {12, 19, 28, 34, 41, 45}, 99999};
      counts.places = 5;
      counts.unison = true;
      cases.push_back(counts);
      searchcase negative = {
          7, "5,7,11,13", "", {7, 11, 16, -20, 24, 26}, 99999};
      negative.places = 3;
      negative.unison = true;
      cases.push_back(negative);
      return cases;
    }()));

}  // namespace
