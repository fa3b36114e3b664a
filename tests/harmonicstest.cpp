// The nearest steps of the harmonics, the consistency limits and the search
// over N, against the plain reference of tests/harmonicsreference.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "edos.h"
#include "exact.h"
#include "harmonics.h"
#include "harmonicsreference.h"
#include "process.h"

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
  for (int64_t start :
       {int64_t{2147483647} - 1000, int64_t{4294967296} - 1000,
        int64_t{123456789012}, int64_t{999999999999} - 2000,
        int64_t{1000000000000} - 999, int64_t{5000000000000}, maxsearch - 999})
    for (int64_t n = start; n < start + 1000 && n <= maxsearch; ++n)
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
bool referencetempers(const edosettings &s, int64_t n) {
  static const int odd[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
  for (int c = 0; c < s.commacount; ++c) {
    int64_t sum = s.commas[c][0] * n;
    for (int p = 1; p < 9; ++p)
      if (s.commas[c][p] != 0)
        sum += s.commas[c][p] * referenceharmonic(n, odd[p]);
    if (sum != 0) return false;
  }
  return true;
}

std::vector<edorow> referencerows(const edosettings &s) {
  std::vector<edorow> rows;
  int best = 0;
  for (int64_t n = s.first; n <= s.last; ++n) {
    if (!referencetempers(s, n)) continue;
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

// The rows of a search, each N with both its limits as the reference has
// them.
void expectrowsas(const std::vector<edorow> &actual,
                  const std::vector<edorow> &expected,
                  const std::string &where) {
  ASSERT_EQ(actual.size(), expected.size()) << where;
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(actual[i].n, expected[i].n) << where << ", row " << i;
    ASSERT_EQ(actual[i].limits.consistent, expected[i].limits.consistent)
        << where << ", N " << actual[i].n;
    ASSERT_EQ(actual[i].limits.distinct, expected[i].limits.distinct)
        << where << ", N " << actual[i].n;
  }
}

struct searchcase {
  int64_t first;
  int64_t last;
  int32_t consistent;
  int32_t distinct;
  recordkind records;
  int commaset = 0;
};

// The commas of --tempers a case may take: none; 81/80; 81/80 and
// 126/125; 225/224 and 385/384; and the schisma, whose last tempering N is
// in the thousands.
const std::vector<std::vector<int64_t>> commasets[] = {
    {},
    {{-4, 4, -1}},
    {{-4, 4, -1}, {1, 2, -3, 1}},
    {{-5, 2, 2, -1}, {-7, -1, 1, 1, 1}},
    {{-15, 8, 1}},
    // The walk takes the comma of the fewest odd primes, here the second,
    // 25/24, and tests the others only where it holds.
    {{-7, -1, 1, 1, 1}, {-3, -1, 2}, {-5, 2, 2, -1}, {-10, 1, 3, -1, 1}}};

edosettings settingsof(const searchcase &c, int jobs) {
  edosettings s = {};
  s.first = c.first;
  s.last = c.last;
  s.consistent = c.consistent;
  s.distinct = c.distinct;
  s.records = c.records;
  s.jobs = jobs;
  for (const std::vector<int64_t> &comma : commasets[c.commaset]) {
    for (size_t p = 0; p < comma.size(); ++p)
      s.commas[s.commacount][p] = comma[p];
    ++s.commacount;
  }
  return s;
}

void PrintTo(const searchcase &c, std::ostream *out) {
  *out << c.first << "to" << c.last << "_q" << c.consistent << "_d"
       << c.distinct << "_records" << c.records << "_commas" << c.commaset;
}

class SearchAsTheReference : public testing::TestWithParam<searchcase> {};

// On one thread and on three, whose blocks are written in order.
TEST_P(SearchAsTheReference, SameRows) {
  const searchcase &c = GetParam();
  const std::vector<edorow> expected = referencerows(settingsof(c, 1));
  for (int jobs : {1, 3}) {
    expectrowsas(searched(settingsof(c, jobs)), expected,
                 "jobs " + std::to_string(jobs));
    if (testing::Test::HasFatalFailure()) return;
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
        searchcase{999999500000, 1000000000000, 1, 1, consistencyrecords},
        searchcase{9999999800000, 10000000000000, 1, 1, distinctrecords},
        // Sifted by the words of 11 and 13 too: the first N consistent in
        // the 171-odd-limit and in the 177-odd-limit among their
        // neighbours.
        searchcase{670565450000, 670565550000, 169, 1, consistencyrecords},
        searchcase{1431242600000, 1431242700000, 1, 169, distinctrecords},
        searchcase{9999999990000, 10000000000000, 1, 1, norecords},
        // Every filter holds under --records, and --tempers with them.
        searchcase{1, 40000, 9, 1, consistencyrecords},
        searchcase{1, 40000, 1, 7, consistencyrecords},
        searchcase{1, 40000, 11, 1, distinctrecords},
        searchcase{1, 2000, 1, 1, norecords, 1},
        searchcase{1, 2000, 1, 1, norecords, 2},
        searchcase{1, 2000, 9, 1, norecords, 3},
        searchcase{1, 60000, 1, 1, norecords, 4},
        searchcase{1, 60000, 1, 1, consistencyrecords, 4},
        searchcase{1, 2000, 1, 5, distinctrecords, 3},
        searchcase{1, 3000, 1, 1, norecords, 5},
        searchcase{1, 40000, 1, 1, consistencyrecords, 5}));

// Each rise of the consistency limit that the search knows of up to 10^12,
// against the records the search finds up to 10^7; and that no N of a
// range is consistent in a limit above the highest up to its end.
TEST(Search, KnownRisesOfTheLimitAreTheSearchs) {
  std::vector<edorow> rises;
  int32_t best = 0;
  for (const edorow &row :
       searched(settingsof({1, 10000000, 1, 1, consistencyrecords}, 3)))
    if (row.limits.consistent > best) {
      rises.push_back(row);
      best = row.limits.consistent;
    }
  for (const edorow &rise : rises) {
    const knownrecord known = highestupto(rise.n);
    EXPECT_EQ(known.n, rise.n);
    EXPECT_EQ(known.limit, rise.limits.consistent) << rise.n;
    EXPECT_EQ(highestupto(rise.n - 1).limit<rise.limits.consistent, rise.n> 1)
        << rise.n;
  }
  EXPECT_EQ(highestupto(10000000).n, rises.back().n);
  EXPECT_EQ(highestupto(1000000000000).limit, 171);
  EXPECT_EQ(highestupto(maxsearch).limit, 177);
  const outcome result =
      command({"--edos=1..1000000000000", "--consistent=173", "-f", "text"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("No N up to 1000000000000 is consistent in the "
                            "173-odd-limit: the highest consistency limit up "
                            "to there is 171, first at N = 670565529904."),
            std::string::npos)
      << result.out;
  EXPECT_NE(command({"--edos=1..2000000", "--distinct=79", "-f", "markdown"})
                .out.find("No N up to 2000000 is distinctly consistent in the "
                          "79-odd-limit: the highest consistency limit up to "
                          "there is 73, first at N = 759630."),
            std::string::npos);
}

// The records past 10^12, as the search of 10^12 + 1 to 10^13 in the
// 171-odd-limit found them (README), by the 128-bit verdict alone and
// against quadruple precision; each a rise that the search knows of.
TEST(Search, RecordsPastTenToTheTwelve) {
  struct record {
    int64_t n;
    int32_t consistent;
    int32_t distinct;
  };
  const record records[] = {{1431242646036, 177, 177}};
  for (const record &r : records) {
    EXPECT_EQ(firstspreadexactly(r.n, maxharmonic), r.consistent + 2) << r.n;
    const consistencylimits actual = limitsof(r.n);
    EXPECT_EQ(actual.consistent, r.consistent) << r.n;
    EXPECT_EQ(actual.distinct, r.distinct) << r.n;
    const referencelimits expected = referenceconsistency(r.n);
    EXPECT_EQ(expected.consistent, r.consistent) << r.n;
    EXPECT_EQ(expected.distinct, r.distinct) << r.n;
    EXPECT_EQ(highestupto(r.n).n, r.n);
    EXPECT_LT(highestupto(r.n - 1).limit, r.consistent) << r.n;
  }
  expectwrites({"--edos=1..10000000000000", "--distinct=179", "-f", "text"},
               "No N up to 10000000000000 is distinctly consistent in the "
               "179-odd-limit: the highest consistency limit up to there is "
               "177, first at N = 1431242646036.");
}

// Commas past those the primes have room for: the ones the others give
// add nothing, and with one for every prime nothing but 0 tempers them.
TEST(Search, AnyNumberOfCommasTemperedOut) {
  const std::string two =
      command({"--edos=1..300", "--tempers=81/80,126/125", "-f", "csv"}).out;
  EXPECT_EQ(command({"--edos=1..300",
                     "--tempers=81/80,126/125,225/224,6561/6400,81/80,"
                     "3125/3072,[-4 4 -1>,15625/15552,[-13 -3 -1 8>",
                     "-f", "csv"})
                .out,
            command({"--edos=1..300", "--tempers=81/80,126/125,[-13 -3 -1 8>",
                     "-f", "csv"})
                .out);
  EXPECT_NE(two.find("\n31,"), std::string::npos);
  const outcome all =
      command({"--edos=1..100000", "--tempers=2,3,5,7,11,13,17,19,23,81/80",
               "-f", "csv"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out,
            "n,consistency,distinct,relerror3,relerror5,relerror7,relerror11,"
            "relerror13\n");
}

TEST(Search, RecordsToAHundred) {
  std::vector<int64_t> ns;
  for (const edorow &row :
       searched(settingsof({1, 100, 1, 1, consistencyrecords}, 1)))
    ns.push_back(row.n);
  EXPECT_EQ(ns, (std::vector<int64_t>{1, 2, 3, 4, 5, 12, 19, 22, 26, 29, 41, 58,
                                      72, 80, 94}));
}

// A search takes its N 64 at a time: ranges that end at each N of the
// first words, from 1 and 9, and from starts before 1000000255, the first
// N of its range consistent to 41, with only those kept: its words then run
// from the first N, and 1000000255 is the last N of the first word, the
// one before it, or the first of the second. The records of a range that
// ends sooner are those of the longest range up to its end.
TEST(Search, RecordsOfRangesEndingAtEachNAsTheReference) {
  struct startcase {
    int64_t first;
    int32_t consistent;
  };
  const startcase starts[] = {
      {1, 1}, {9, 1}, {1000000191, 41}, {1000000192, 41}, {1000000193, 41}};
  for (const startcase &start : starts) {
    for (recordkind kind : {consistencyrecords, distinctrecords}) {
      const searchcase longest = {start.first, start.first + 139,
                                  start.consistent, 1, kind};
      const std::vector<edorow> records = referencerows(settingsof(longest, 1));
      for (int64_t last = start.first; last <= longest.last; ++last) {
        std::vector<edorow> expected;
        for (const edorow &row : records)
          if (row.n <= last) expected.push_back(row);
        searchcase c = longest;
        c.last = last;
        expectrowsas(searched(settingsof(c, 1)), expected,
                     std::to_string(start.first) + ".." + std::to_string(last));
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

std::vector<int64_t> nsof(const searchcase &c) {
  std::vector<int64_t> ns;
  for (const edorow &row : searched(settingsof(c, 2))) ns.push_back(row.n);
  return ns;
}

// More blocks than the ring has slots, so that it wraps, with records that
// cross blocks: every number of threads gives one thread's rows.
TEST(Search, ThreadsAgreeWithOneThread) {
  const searchcase cases[] = {
      {1, 12000000, 1, 1, consistencyrecords},
      {1, 12000000, 1, 1, distinctrecords},
      {4000000000, 4012000000, 1, 1, consistencyrecords},
      {1, 12000000, 11, 1, consistencyrecords},
      {1, 200000, 11, 1, norecords},
      {1, 200000, 1, 1, norecords}};
  for (const searchcase &c : cases) {
    const std::vector<edorow> one = searched(settingsof(c, 1));
    ASSERT_GT(one.size(), 3u);
    for (int jobs : {2, 3, 5}) {
      const std::vector<edorow> many = searched(settingsof(c, jobs));
      ASSERT_EQ(many.size(), one.size()) << c.first << " jobs " << jobs;
      for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(many[i].n, one[i].n) << i << " jobs " << jobs;
        ASSERT_EQ(many[i].limits.consistent, one[i].limits.consistent);
        ASSERT_EQ(many[i].limits.distinct, one[i].limits.distinct);
      }
    }
  }
}

// With a writer far slower than the workers, they fill every slot of the
// ring and wait for it: a worker that took one block too many would write
// over the rows of the block being written. The writer sleeps at the
// first row of every fourth block of 2^12 N.
TEST(Search, ASlowWriterLosesNoRowToTheWorkers) {
  const searchcase c = {1, 40 * 16384, 1, 1, norecords};
  const std::vector<edorow> one = searched(settingsof(c, 1));
  std::vector<edorow> many;
  searchedos(
      settingsof(c, 4),
      [](void *context, const edorow &row) {
        if (row.n % 16384 == 1)
          std::this_thread::sleep_for(std::chrono::milliseconds(15));
        static_cast<std::vector<edorow> *>(context)->push_back(row);
        return true;
      },
      &many, nullptr);
  ASSERT_EQ(many.size(), one.size());
  for (size_t i = 0; i < one.size(); ++i) {
    ASSERT_EQ(many[i].n, one[i].n) << i;
    ASSERT_EQ(many[i].limits.consistent, one[i].limits.consistent) << i;
  }
}

TEST(Search, RecordsAmongTheConsistentToAHundred) {
  EXPECT_EQ(nsof({1, 100, 9, 1, consistencyrecords}),
            (std::vector<int64_t>{5, 12, 19, 22, 26, 29, 41, 58, 72, 80, 94}));
}

TEST(Search, DivisionsThatTemperOutMeantoneAndMarvel) {
  EXPECT_EQ(
      nsof({1, 100, 1, 1, norecords, 1}),
      (std::vector<int64_t>{5,  7,  12, 19, 24, 26, 31, 36, 38, 43, 45, 50, 55,
                            57, 62, 67, 69, 74, 76, 81, 86, 88, 93, 98, 100}));
  EXPECT_EQ(nsof({1, 200, 1, 1, norecords, 2}),
            (std::vector<int64_t>{12, 19, 31, 43, 50, 62, 74, 81, 93, 105}));
}

// Past the last N that may temper a comma out, none does: the search cut
// there loses nothing.
TEST(Search, NoDivisionTempersACommaPastItsLast) {
  for (int set = 1; set < 4; ++set) {
    const edosettings s = settingsof({1, 1, 1, 1, norecords, set}, 1);
    const int64_t last = lasttempering(s);
    ASSERT_LT(last, 100000);
    for (int64_t n = last + 1; n <= last + 3000; ++n)
      ASSERT_FALSE(referencetempers(s, n)) << set << " " << n;
    bool reached = false;
    for (int64_t n = 1; n <= last; ++n)
      reached = reached || referencetempers(s, n);
    EXPECT_TRUE(reached) << set;
  }
}

}  // namespace

namespace {

// The harmonics table of N past 2^31 - 1, up to 10^12: each harmonic's
// steps and error against quadruple precision.
extern "C" __float128 floorq(__float128);

// x rounded to `decimals`, halves up, as text: from quadruple precision,
// at N whose sizes come to no exact half.
std::string roundedtext(__float128 x, int decimals) {
  __float128 scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const __float128 units = floorq(x * scale + static_cast<__float128>(0.5));
  const int64_t whole = static_cast<int64_t>(units / scale);
  const int64_t rest =
      static_cast<int64_t>(units - static_cast<__float128>(whole) * scale);
  std::string digits = std::to_string(rest);
  digits.insert(0, static_cast<size_t>(decimals) - digits.size(), '0');
  return std::to_string(whole) + "." + digits;
}

// Each cell of the harmonics table against quadruple precision: the steps,
// those reduced into the octave, their size in cents to the decimals asked
// for, and the errors.
TEST(Harmonics, CellsAgainstQuadruplePrecision) {
  for (int64_t n : {int64_t{31}, int64_t{53}, int64_t{311}, int64_t{1000003},
                    int64_t{2147483647}, int64_t{999999999989}}) {
    for (int decimals : {1, 3, 6}) {
      const outcome result = command(
          {"--harmonics", "--odd-limit=45", "-f", "csv",
           "--precision=" + std::to_string(decimals), std::to_string(n)});
      ASSERT_EQ(result.status, 0) << n << result.err;
      std::istringstream lines(result.out);
      std::string line;
      std::getline(lines, line);
      for (int h = 3; std::getline(lines, line); h += 2) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');)
          cells.push_back(cell);
        const int64_t steps = referenceharmonic(n, h);
        const int64_t reduced = steps % n;
        EXPECT_EQ(cells.at(1), std::to_string(steps)) << n << " " << h;
        EXPECT_EQ(cells.at(2), std::to_string(reduced)) << n << " " << h;
        EXPECT_EQ(
            cells.at(3),
            roundedtext(static_cast<__float128>(1200) * reduced / n, decimals))
            << n << " " << h << " " << decimals;
        const long double error = -1200.0L * referenceoffset(n, h) / n;
        EXPECT_NEAR(std::stold(cells.at(4)), error,
                    std::pow(10.0L, -decimals) * 0.51L)
            << n << " " << h;
      }
    }
  }
}

// Under a val whose counts may be negative, a harmonic's steps reduced into
// the octave stay from 0 to N - 1.
TEST(Harmonics, ReducedStepsOfNegativeCounts) {
  const outcome result =
      command({"--harmonics", "--val=12,-19,-28,34,42,44", "-f", "csv"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "harmonic,steps,reduced,cents,error,relerror,consistency,distinct\n"
            "3,-19,5,500.000,-3801.955,-3802.0,9,5\n"
            "5,-28,8,800.000,-5586.314,-5586.3,9,5\n"
            "7,34,10,1000.000,+31.174,+31.2,9,5\n"
            "11,42,6,600.000,+48.682,+48.7,9,5\n"
            "13,44,8,800.000,-40.528,-40.5,9,5\n");
}

// MediaWiki puts 15 harmonics a table: 15 make one table and 30 two, each
// opened and closed once.
TEST(Harmonics, WikiTablesOfFifteenHarmonicsCloseOnce) {
  for (const auto &[limit, tables] : {std::pair<const char *, size_t>{"31", 1},
                                      {"33", 2},
                                      {"61", 2},
                                      {"63", 3}}) {
    for (const char *format : {"wikitable", "code"}) {
      const std::string out =
          command({"--harmonics", std::string("--odd-limit=") + limit, "-f",
                   format, "12"})
              .out;
      size_t opened = 0;
      size_t closed = 0;
      for (size_t at = 0; (at = out.find("{|", at)) != std::string::npos; ++at)
        ++opened;
      for (size_t at = 0; (at = out.find("|}", at)) != std::string::npos; ++at)
        ++closed;
      EXPECT_EQ(opened, tables) << limit << " " << format;
      EXPECT_EQ(closed, tables) << limit << " " << format;
    }
  }
}

// A limit that reaches the last harmonic looked at may go on past it.
TEST(Harmonics, ALimitAtTheLastHarmonicIsAtLeastIt) {
  char cell[64];
  limitcell(cell, maxharmonic, false);
  EXPECT_STREQ(cell, "at least 999");
  limitcell(cell, maxharmonic - 2, false);
  EXPECT_STREQ(cell, "997");
  limitcell(cell, maxharmonic, true);
  EXPECT_STREQ(cell, "999");
}

TEST(Harmonics, TableOfNPastTheIntRange) {
  for (int64_t n : {int64_t{2147483648}, int64_t{99999999977},
                    int64_t{999999999989}, int64_t{1000000000000}}) {
    const outcome result = command(
        {"--harmonics", "--odd-limit=99", "-f", "csv", std::to_string(n)});
    ASSERT_EQ(result.status, 0) << n << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line);
    int h = 3;
    for (; std::getline(lines, line); h += 2) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, ',');)
        cells.push_back(cell);
      ASSERT_EQ(cells.at(0), std::to_string(h)) << n;
      EXPECT_EQ(cells.at(1), std::to_string(referenceharmonic(n, h)))
          << n << " " << h;
      EXPECT_NEAR(std::stod(cells.at(5)),
                  static_cast<double>(-100 * referenceoffset(n, h)), 0.05)
          << n << " " << h;
    }
    EXPECT_EQ(h, 101) << n;
  }
}

}  // namespace

namespace {

// N where N log2 h lies within 1e-10 of a half for h = 3, 5, 7, 9 and 15,
// found from the convergents of log2 h: there the 64-bit residuals, off by
// up to N units of 2^-64, cannot say on which side of the half N log2 h
// lies, nor whether a spread reaches 1/2, and every verdict is the 128-bit
// one. Each N, its neighbours, and the search over a few N around it, with
// and without records, against quadruple precision.
TEST(Consistency, ExactWhereNLog2HComesNearestAHalf) {
  const int64_t nearest[] = {
      396117089261, 848222137217, 500711041223, 3690982714,     // 3
      509997145527, 37768767677,  58508936982,  17028598372,    // 5
      4873035665,   14619106995,  707529356116, 392976795738,   // 7
      456846375269, 335387803253, 20810800609,                  // 9
      490309111715, 47462401058,  912242354192, 594469354962};  // 15
  for (int64_t center : nearest) {
    for (int64_t n = center - 1; n <= center + 1; ++n) {
      expectsameasreference(n);
      for (int32_t h = 1; h <= maxharmonic; h += 2)
        ASSERT_EQ(nearestharmonic(n, h).steps, referenceharmonic(n, h))
            << n << " " << h;
    }
    for (recordkind records :
         {norecords, consistencyrecords, distinctrecords}) {
      const edosettings s =
          settingsof({center - 3, center + 3, 1, 1, records}, 1);
      expectrowsas(searched(s), referencerows(s),
                   "around " + std::to_string(center));
    }
  }
}

// The verdict on a spread at each side of its bounds: a 64-bit spread is
// surely below 1/2 up to margin below it, surely above from margin above
// it, and undecided between, or wherever the highest residual may have
// wrapped round from the top.
TEST(Spread, VerdictAtItsBounds) {
  const uint64_t half = static_cast<uint64_t>(1) << 63;
  const int64_t m = 1000;
  struct verdictcase {
    int64_t lowest;
    int64_t highest;
    spreadverdict verdict;
  };
  const int64_t h = static_cast<int64_t>(half / 2);
  const verdictcase cases[] = {
      {0, 0, spreadbelow},
      {-h, h - m, spreadbelow},          // half - margin
      {-h, h - m + 1, spreadundecided},  // just past it
      {-h, h + m - 1, spreadundecided},  // just below half + margin
      {-h, h + m, spreadabove},          // half + margin
      {-h - m, h, spreadabove},          // the same from below
      {0, INT64_MAX - m, spreadbelow},   // half - 1 - margin, at the top
      {-m - 1, INT64_MAX - m, spreadundecided},  // half
      {-2 * m - 1, INT64_MAX - m, spreadabove},  // half + margin
      {INT64_MIN + 1, 0, spreadundecided},       // half - 1, within margin
      {-3 * m, 3 * m, spreadbelow},
      {-1, INT64_MAX - m + 1, spreadundecided},  // may have wrapped
      {0, INT64_MAX, spreadundecided},
  };
  for (const verdictcase &c : cases) {
    spreadwatch w = watchfor(static_cast<uint64_t>(m));
    w.lowest = c.lowest;
    w.highest = c.highest;
    EXPECT_EQ(verdictof(w), c.verdict) << c.lowest << " " << c.highest;
  }
  EXPECT_EQ(watchfor(static_cast<uint64_t>(m)).below, half - m);
}

// A filter of the powers of h passes every 64-bit residual t whose value,
// in [t, t + N), may lie within 1/(2k) of a step of 0, k the highest power
// of h within the limit; and where k < 2, every residual. Checked at both
// ends, where a filter taken too narrow would lose an N.
TEST(Spread, PowerFiltersPassEveryResidualThatMayBeWithin) {
  struct filtercase {
    int index;  // of 3, 5, 7, 11 and 13
    int32_t limit;
    int k;
  };
  const filtercase cases[] = {
      {0, 9, 2},   {0, 26, 2},  {0, 27, 3},  {0, 81, 4},
      {0, 243, 5}, {1, 25, 2},  {1, 125, 3}, {2, 49, 2},
      {2, 343, 3}, {3, 121, 2}, {4, 169, 2}, {0, 7, 1},
      {1, 24, 1},  {2, 48, 1},  {3, 120, 1}, {4, 168, 1}};
  for (int64_t largest : {int64_t{1000}, int64_t{2147483647}, maxsearch}) {
    for (const filtercase &c : cases) {
      const powerfilter &f = planfor(c.limit, largest).filters[c.index];
      const auto passesat = [&](signedwide t) {
        return passes(static_cast<uint64_t>(static_cast<int64_t>(t)), f);
      };
      if (c.k < 2) {
        for (signedwide t :
             {signedwide{INT64_MIN}, signedwide{0}, signedwide{INT64_MAX}})
          EXPECT_TRUE(passesat(t)) << c.limit;
        continue;
      }
      // |r| < 2^63 / k: the largest t that may be within, and the lowest.
      const signedwide top = ((static_cast<signedwide>(1) << 63) - 1) / c.k;
      const signedwide bottom = -top - largest;
      EXPECT_TRUE(passesat(top)) << c.limit << " " << largest;
      EXPECT_TRUE(passesat(bottom)) << c.limit << " " << largest;
      EXPECT_TRUE(passesat(0)) << c.limit;
      // Past either end by a step of 2^-64 times 2^62 / k, none passes.
      const signedwide far = (static_cast<signedwide>(1) << 62) / c.k;
      EXPECT_FALSE(passesat(top + far)) << c.limit;
      EXPECT_FALSE(passesat(bottom - far)) << c.limit;
    }
  }
}

// Bit k of an arc's word is set exactly where the arc meets the residuals
// that pass the filter k steps on: where either's start lies in the other,
// on the circle of 2^64. The passing residuals are checked against the
// filter itself at each arc's ends and middle, for the filters of 3 to 13
// at each power, and for those that pass every residual. The filters that
// a search sifts by are those that may fail a residual.
TEST(Spread, MasksHoldTheStepsThatMayPassAndNoOthers) {
  const uint64_t arc = static_cast<uint64_t>(1) << arcshift;
  for (int64_t largest : {int64_t{1000}, maxsearch}) {
    for (int32_t limit :
         {3, 7, 9, 27, 49, 81, 121, 125, 169, 243, 343, 729, 999}) {
      const spreadplan plan = planfor(limit, largest);
      for (int i = 0; i < filteredcount; ++i) {
        EXPECT_EQ(i < plan.sifting, plan.filters[i].top != UINT64_MAX)
            << limit << " " << filtered[i];
        const powerfilter &filter = plan.filters[i];
        maybemasks masks;
        maybemasksfor(filter, plan.steps[i], masks);
        int missed = 0;
        int wrong = 0;
        for (int a = 0; a < arcs; ++a) {
          const uint64_t start = static_cast<uint64_t>(a) << arcshift;
          for (int k = 0; k < 64; ++k) {
            const uint64_t moved = static_cast<uint64_t>(k) * plan.steps[i];
            const uint64_t from = 0 - filter.bias - moved;
            const bool meets = start - from <= filter.top || from - start < arc;
            const bool set = (masks[a] >> k & 1) != 0;
            for (uint64_t r : {start, start + arc / 2, start + arc - 1})
              if (passes(r + moved, filter) && !set) ++missed;
            if (set != meets && filter.top < UINT64_MAX - arc) ++wrong;
          }
        }
        const std::string where = "limit " + std::to_string(limit) +
                                  ", filter of " + std::to_string(filtered[i]) +
                                  ", N up to " + std::to_string(largest);
        EXPECT_EQ(missed, 0) << where;
        EXPECT_EQ(wrong, 0) << where;
      }
    }
  }
}

// The word of a search's N at each count of its filters holds every N
// whose residuals all pass: at words from 1, near 2^32 and near 10^12, in
// the odd limits where 3 to 13 each begin to sift.
template <int count>
void expectsievepasses(int32_t limit, int64_t from) {
  const spreadplan plan = planfor(limit, from + 64 * 4096);
  ASSERT_EQ(plan.sifting, count) << limit;
  std::vector<maybemasks> masks(filteredcount);
  sievefor(plan, masks.data());
  int passing = 0;
  for (int64_t word = from; word < from + 64 * 4096; word += 64) {
    const uint64_t maybe =
        maybeat<count>(masks.data(), plan.steps, static_cast<uint64_t>(word));
    for (int k = 0; k < 64; ++k) {
      bool all = true;
      for (int i = 0; i < count; ++i)
        all = all && passes(static_cast<uint64_t>(word + k) * plan.steps[i],
                            plan.filters[i]);
      passing += all ? 1 : 0;
      ASSERT_TRUE(!all || (maybe >> k & 1) != 0)
          << "limit " << limit << ", N " << word + k;
    }
  }
  EXPECT_GT(passing, 0) << limit;
}

TEST(Spread, SieveHoldsEveryNThatPassesItsFilters) {
  for (int64_t from :
       {int64_t{1}, int64_t{4294967296}, int64_t{999999000000}}) {
    expectsievepasses<0>(7, from);
    expectsievepasses<1>(9, from);
    expectsievepasses<2>(25, from);
    expectsievepasses<3>(49, from);
    expectsievepasses<4>(121, from);
    expectsievepasses<5>(169, from);
    expectsievepasses<5>(999, from);
  }
}

// N of the range where a pair of odd harmonics a > b lies nearest 1/2
// apart: N log2(a/b) near a half, from the convergents (and the
// semiconvergents beside them) of 2 log2(a/b) in quadruple precision with
// an odd numerator. There the residuals of a and b spread by about 1/2,
// and the 64-bit verdict is often undecided.
extern "C" __float128 log2q(__float128);
extern "C" __float128 floorq(__float128);

std::vector<int64_t> nearhalfapart(int a, int b, int64_t largest) {
  const __float128 x = 2 * (log2q(static_cast<__float128>(a)) -
                            log2q(static_cast<__float128>(b)));
  std::vector<int64_t> found;
  int64_t p0 = 1;
  int64_t q0 = 0;
  int64_t p1 = static_cast<int64_t>(floorq(x));
  int64_t q1 = 1;
  __float128 rest = x - floorq(x);
  while (q1 <= largest && rest > static_cast<__float128>(1e-30)) {
    if (p1 % 2 != 0) found.push_back(q1);
    const __float128 inverse = 1 / rest;
    const int64_t quotient = static_cast<int64_t>(floorq(inverse));
    rest = inverse - floorq(inverse);
    for (int64_t j = 1; j < quotient && j < 4; ++j)
      if ((p0 + j * p1) % 2 != 0 && q0 + j * q1 <= largest)
        found.push_back(q0 + j * q1);
    const int64_t p2 = quotient * p1 + p0;
    const int64_t q2 = quotient * q1 + q0;
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
  }
  return found;
}

// Where the 64-bit residuals of 3 to q, taken in turn, leave a verdict
// undecided: at a spread within N units of 1/2, or with a residual near
// 1/2 that may have wrapped.
struct undecided {
  bool bywidth;
  bool bywrap;
};

undecided undecidedat(int64_t n, int32_t q) {
  undecided u = {false, false};
  spreadwatch w = watchfor(static_cast<uint64_t>(n));
  for (int32_t h = 3; h <= q; h += 2) {
    widens(w, quickresidual(static_cast<uint64_t>(n), logof(h).high));
    if (verdictof(w) == spreadundecided) {
      if (w.highest > INT64_MAX - n)
        u.bywrap = true;
      else
        u.bywidth = true;
    }
  }
  return u;
}

// Every N where a verdict is left to the 128 bits, found by the pairs of
// odd harmonics up to 15 that lie nearest 1/2 apart: its limits, whether
// it is consistent in each odd limit, and the search over the N around it,
// with a filter and records, against quadruple precision. The undecided
// spreads must be found, or the test proves nothing.
TEST(Spread, UndecidedVerdictsAgreeWithTheReference) {
  int bywidth = 0;
  int bywrap = 0;
  for (int a = 3; a <= 15; a += 2) {
    for (int b = 1; b < a; b += 2) {
      for (int64_t n : nearhalfapart(a, b, maxsearch)) {
        if (n < 1000) continue;
        const undecided u = undecidedat(n, maxharmonic);
        if (!u.bywidth && !u.bywrap) continue;
        bywidth += u.bywidth ? 1 : 0;
        bywrap += u.bywrap ? 1 : 0;
        const referencelimits expected = referenceconsistency(n);
        ASSERT_EQ(limitsof(n).consistent, expected.consistent) << n;
        for (int32_t q = 3; q <= 31; q += 2)
          ASSERT_EQ(consistentin(n, q), q <= expected.consistent)
              << n << " " << q;
        for (recordkind records :
             {norecords, consistencyrecords, distinctrecords}) {
          const edosettings s = settingsof({n - 2, n + 2, a, 1, records}, 1);
          expectrowsas(searched(s), referencerows(s),
                       "around " + std::to_string(n));
        }
      }
    }
  }
  EXPECT_GE(bywidth, 10);
  EXPECT_GE(bywrap, 5);
  std::printf("undecided by width at %d N, by a wrap at %d\n", bywidth, bywrap);
}

}  // namespace
