// The nearest steps of the harmonics, the consistency limits and the search
// over N, against the plain reference of tests/harmonicsreference.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "edos.h"
#include "harmonics.h"
#include "harmonicsreference.h"

namespace {

std::vector<uint64_t> &ratiotable() {
  static std::vector<uint64_t> table(ratiotablesize);
  return table;
}

consistencylimits limitsof(int64_t n) {
  return consistencyof(n, ratiotable().data());
}

TEST(Consistency, LimitsOfKnownDivisions) {
  struct known {
    int64_t n;
    int32_t consistent;
    int32_t distinct;
  };
  // 31 is not distinct in the 9-odd-limit: 9/8 and 10/9 both land on step
  // 5.
  const known cases[] = {{12, 9, 5},   {19, 9, 5},  {22, 11, 5},
                         {31, 11, 7},  {41, 15, 9}, {53, 9, 9},
                         {72, 17, 11}, {1, 3, 1},   {94, 23, 13}};
  for (const known &k : cases) {
    const consistencylimits l = limitsof(k.n);
    EXPECT_EQ(l.consistent, k.consistent) << k.n;
    EXPECT_EQ(l.distinct, k.distinct) << k.n;
  }
}

void expectsameasreference(int64_t n) {
  const referencelimits expected = referenceconsistency(n);
  const consistencylimits actual = limitsof(n);
  ASSERT_EQ(actual.consistent, expected.consistent) << "N = " << n;
  ASSERT_EQ(actual.distinct, expected.distinct) << "N = " << n;
}

TEST(Consistency, SameAsReferenceForEveryNToTwentyThousand) {
  for (int64_t n = 1; n <= 20000; ++n) expectsameasreference(n);
}

TEST(Consistency, SameAsReferenceForLargeN) {
  for (int64_t start : {int64_t{2147483647} - 1000, int64_t{4294967296} - 1000,
                        int64_t{123456789012}, int64_t{999999999999} - 2000,
                        int64_t{1000000000000} - 999})
    for (int64_t n = start; n < start + 1000 && n <= maxedo; ++n)
      expectsameasreference(n);
}

// Each harmonic's nearest step and its offset from it, against quadruple
// precision, for every odd harmonic at N of every size.
TEST(Consistency, NearestStepsOfTheHarmonics) {
  for (int64_t n :
       {int64_t{1}, int64_t{12}, int64_t{31}, int64_t{665}, int64_t{2147483647},
        int64_t{987654321987}, int64_t{1000000000000}}) {
    for (int32_t h = 1; h <= maxharmonic; h += 2) {
      const harmonicstep step = nearestharmonic(n, h);
      ASSERT_EQ(step.steps, referenceharmonic(n, h)) << n << " " << h;
      EXPECT_NEAR(static_cast<double>(step.offset),
                  static_cast<double>(referenceoffset(n, h)), 1e-15)
          << n << " " << h;
    }
  }
}

TEST(Consistency, ConsistentInAgreesWithTheLimit) {
  for (int64_t n = 1; n <= 3000; ++n) {
    const int32_t limit = limitsof(n).consistent;
    for (int32_t q = 1; q <= limit + 6; q += 2)
      ASSERT_EQ(consistentin(n, q), q <= limit) << n << " " << q;
  }
}

// The rows of a search, by the plain reference: every N of the range that
// passes the filters, or the records.
std::vector<edorow> referencerows(const edosettings &s) {
  std::vector<edorow> rows;
  int best = 0;
  for (int64_t n = s.first; n <= s.last; ++n) {
    const referencelimits l = referenceconsistency(n);
    if (l.consistent < s.consistent || l.distinct < s.distinct) continue;
    const int limit = s.records == distinctrecords ? l.distinct : l.consistent;
    if (s.records != norecords) {
      if (limit < best) continue;
      best = limit;
    }
    rows.push_back({n, {l.consistent, l.distinct}});
  }
  return rows;
}

std::vector<edorow> searched(const edosettings &s) {
  std::vector<edorow> rows;
  searchedos(
      s,
      [](void *context, const edorow &row) {
        static_cast<std::vector<edorow> *>(context)->push_back(row);
        return true;
      },
      &rows, nullptr);
  return rows;
}

struct searchcase {
  int64_t first;
  int64_t last;
  int32_t consistent;
  int32_t distinct;
  recordkind records;
};

void PrintTo(const searchcase &c, std::ostream *out) {
  *out << c.first << "to" << c.last << "_q" << c.consistent << "_d"
       << c.distinct << "_records" << c.records;
}

class SearchAsTheReference : public testing::TestWithParam<searchcase> {};

// On one thread and on three, whose blocks are written in order.
TEST_P(SearchAsTheReference, SameRows) {
  const searchcase &c = GetParam();
  const std::vector<edorow> expected =
      referencerows({c.first, c.last, c.consistent, c.distinct, c.records, 1});
  for (int jobs : {1, 3}) {
    const std::vector<edorow> actual =
        searched({c.first, c.last, c.consistent, c.distinct, c.records, jobs});
    ASSERT_EQ(actual.size(), expected.size()) << "jobs " << jobs;
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(actual[i].n, expected[i].n) << i;
      ASSERT_EQ(actual[i].limits.consistent, expected[i].limits.consistent)
          << actual[i].n;
      ASSERT_EQ(actual[i].limits.distinct, expected[i].limits.distinct)
          << actual[i].n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SearchAsTheReference,
    testing::Values(
        searchcase{1, 40000, 1, 1, consistencyrecords},
        searchcase{1, 40000, 1, 1, distinctrecords},
        searchcase{1, 3000, 1, 1, norecords},
        searchcase{1, 40000, 15, 1, norecords},
        searchcase{1, 40000, 1, 9, norecords},
        searchcase{1, 40000, 11, 11, norecords},
        searchcase{1000000000, 1000030000, 1, 1, consistencyrecords},
        searchcase{999999000000, 999999500000, 1, 1, distinctrecords},
        searchcase{999999500000, 1000000000000, 1, 1, consistencyrecords}));

TEST(Search, RecordsToAHundred) {
  std::vector<int64_t> ns;
  for (const edorow &row : searched({1, 100, 1, 1, consistencyrecords, 1}))
    ns.push_back(row.n);
  EXPECT_EQ(ns, (std::vector<int64_t>{1, 2, 3, 4, 5, 12, 19, 22, 26, 29, 41, 58,
                                      72, 80, 94}));
}

}  // namespace
