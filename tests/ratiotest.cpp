// The table of --ratio against the plain reference: each ratio's size, its
// steps and their errors in quadruple precision, its limits by trial
// division; and every fault of a ratio named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "harmonicsreference.h"
#include "process.h"
#include "reference.h"

namespace {

// Terms up to and including 2^31 are allowed, one more than an int32_t holds, hence the 64-bit
// type.
const int64_t largestterm = int64_t{1} << 31;
const int smallprimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};

// A value as the table writes it, rounded to `decimals` places with its
// sign; empty where it lies so near a rounding boundary that long double
// cannot tell the side.
std::string rounded(long double value, int decimals, bool plus) {
  // Works on the magnitude, in units of the last place; the sign is put back at the end.
  const long double scaled = std::fabs(value) * std::pow(10.0L, decimals);
  const long double fraction = scaled - std::floor(scaled);
  if (std::fabs(fraction - 0.5L) < 1e-6L) return "";
  const long long units = std::llround(scaled);
  std::string digits = std::to_string(units);
  // Pads so that a digit stands before the point: 0.0123 to 3 places is 12 units, "12" becomes
  // "0012", and the point then goes in to give "0.012".
  if (static_cast<int>(digits.size()) <= decimals)
    digits.insert(0, decimals + 1 - digits.size(), '0');
  digits.insert(digits.size() - decimals, ".");
  // A value that rounds to zero carries no sign, so -0.0004 to 3 places is "0.000", even where
  // `plus` is set.
  if (units == 0) return digits;
  return (value < 0 ? "-" : plus ? "+" : "") + digits;
}

std::vector<std::string> fields(const std::string &line) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = line.find(',', from);
    // At the last field `at` is npos, and substr cuts the huge count down to the rest of the line.
    // Empty fields are kept, so "a,,b" gives three parts.
    parts.push_back(line.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

struct testratio {
  int64_t a;
  int64_t b;
};

// Ratios of primes up to 23 with terms up to 2^31: random exponents, kept
// while both terms fit, with the largest powers and nearest neighbours.
std::vector<testratio> someratios(std::mt19937_64 &random, int count) {
  std::vector<testratio> ratios = {{2, 1},
                                   {3, 2},
                                   {5, 4},
                                   {81, 80},
                                   {2147483648, 1},
                                   {1162261467, 1073741824},
                                   {2147483648, 1977326743},
                                   {1220703125, 1162261467},
                                   {4375, 4374},
                                   {2401, 2400},
                                   {1977326743, 1220703125},
                                   // Terms with the square of a prime.
                                   {49, 32},
                                   {529, 512},
                                   {28561, 16384},
                                   {361, 360}};
  while (static_cast<int>(ratios.size()) < count) {
    int64_t a = 1;
    int64_t b = 1;
    for (int p : smallprimes) {
      const int exponent = static_cast<int>(random() % 9) - 4;
      for (int i = 0; i < std::abs(exponent); ++i) {
        int64_t &term = exponent > 0 ? a : b;
        if (term * p <= largestterm) term *= p;
      }
    }
    if (a == b) continue;
    if (a < b) std::swap(a, b);
    ratios.push_back({a, b});
  }
  return ratios;
}

// Halves until the number is odd, so 48 gives 3. `x` must not be zero, which would halve for ever.
int64_t oddpart(int64_t x) {
  while (x % 2 == 0) x /= 2;
  return x;
}

// The cells of one ratio's row from the reference, "" where a rounding is
// too near to call.
std::vector<std::string> expectedrow(int64_t n, const testratio &r,
                                     const std::vector<int64_t> &val) {
  // The table shows ratios in lowest terms, so 10/8 is expected as 5/4.
  const int64_t common = std::gcd(r.a, r.b);
  const int64_t a = r.a / common;
  const int64_t b = r.b / common;
  int64_t valstep = 0;
  int primelimit = 0;
  for (size_t p = 0; p < 9; ++p) {
    int exponent = 0;
    // Factors of `a` count up and those of `b` down. For 5/4 the prime 2 has exponent -2 and 5 has
    // 1, so where 2 maps to 12 steps and 5 to 28, the ratio is on 28 - 24 = 4.
    for (int64_t t = a; t % smallprimes[p] == 0; t /= smallprimes[p])
      ++exponent;
    for (int64_t t = b; t % smallprimes[p] == 0; t /= smallprimes[p])
      --exponent;
    valstep += exponent * val[p];
    // The primes rise, so the last one with an exponent is the highest.
    if (exponent != 0) primelimit = smallprimes[p];
  }
  // The whole steps are subtracted from each other as integers and the fractional offset is taken
  // off last. Steps run past 10^13 for the largest N here, and subtracting full sizes would cost
  // digits of the small error.
  const referenceratio x = referenceratioof(n, a, b);
  // The errors: a step's size less the ratio's.
  const long double valerror =
      static_cast<long double>(valstep - x.nearest) - x.offset;
  const long double nearesterror = -x.offset;
  // One step is 1200/N cents, and a relative error is a percentage of a step. With N = 17 a step
  // is 70.588 cents, so an error of +37.216 cents is +52.7.
  const long double cents = 1200.0L / n;
  return {std::to_string(a) + "/" + std::to_string(b),
          rounded(x.cents, 3, false),
          std::to_string(valstep),
          rounded(cents * valerror, 3, true),
          rounded(100 * valerror, 1, true),
          std::to_string(x.nearest),
          rounded(cents * nearesterror, 3, true),
          rounded(100 * nearesterror, 1, true),
          std::to_string(primelimit),
          std::to_string(std::max(oddpart(a), oddpart(b)))};
}

TEST(Ratios, SameAsTheReferenceForManyRatiosAndN) {
  // The seed is fixed, so a failure comes back on the next run; the generator carries on from one
  // N to the next, so each N draws other ratios.
  std::mt19937_64 random(17);
  // Past 2^31 - 1 every prime maps to its nearest count.
  const int64_t ns[] = {1,
                        2,
                        5,
                        12,
                        31,
                        53,
                        72,
                        311,
                        1000000,
                        14424176,
                        35658829,
                        38486915,
                        1 << 30,
                        2147483646,
                        2147483647,
                        2147483648,
                        99999999977,
                        999999999989,
                        1000000000000};
  for (int64_t n : ns) {
    const std::vector<testratio> ratios = someratios(random, 60);
    std::string list;
    for (const testratio &r : ratios)
      list += (list.empty() ? "" : ",") + std::to_string(r.a) + "/" +
              std::to_string(r.b);
    const outcome result =
        command({"--ratio=" + list, "-f", "csv", std::to_string(n)});
    ASSERT_EQ(result.status, 0) << n << " " << result.err;
    // Only text ended by a newline becomes a line, so an output without its final newline comes
    // out one line short and fails the count below.
    std::vector<std::string> lines;
    for (size_t from = 0, at;
         (at = result.out.find('\n', from)) != std::string::npos; from = at + 1)
      lines.push_back(result.out.substr(from, at - from));
    // This has to be an ASSERT: the loop below indexes `lines` by ratio and would run past the end
    // of a short output.
    ASSERT_EQ(lines.size(), ratios.size() + 1) << n;
    EXPECT_EQ(lines[0],
              "ratio,cents,steps,error,relerror,nearest,nearesterror,"
              "nearestrelerror,primelimit,oddlimit");
    std::vector<int64_t> val;
    // referencemapping takes a 32-bit N. Above that the val is put together here: 2 maps to N
    // itself, and each of the eight other primes to the count from referenceharmonic.
    if (n <= 2147483647) {
      val = referencemapping(static_cast<int32_t>(n), 23);
    } else {
      val = {n};
      for (int p = 1; p < 9; ++p)
        val.push_back(referenceharmonic(n, smallprimes[p]));
    }
    for (size_t i = 0; i < ratios.size(); ++i) {
      const std::vector<std::string> expected = expectedrow(n, ratios[i], val);
      const std::vector<std::string> got = fields(lines[i + 1]);
      ASSERT_EQ(got.size(), expected.size()) << lines[i + 1];
      for (size_t c = 0; c < got.size(); ++c) {
        // An empty expected cell means the rounding could go either way, so only that column goes
        // unchecked.
        if (expected[c].empty()) continue;
        EXPECT_EQ(got[c], expected[c])
            << "N = " << n << ", " << lines[i + 1] << ", column " << c;
      }
    }
  }
}

// Under a val the ratio's step is the sum of its exponents times the val's
// counts: 17c maps 5 to 40, so 5/4 is on 6 of 17, not its nearest, 5.
TEST(Ratios, StepUnderTheValAndNearestStepDiffer) {
  // The list uses all three spellings of a ratio. 10/8 reduces to 5/4 and still gets a row of its
  // own, and 7 stands for 7/1. The step of 5/4 is 40 - 2 * 17 = 6, while its size is about 5.47
  // steps: hence errors of +52.7 and -47.3 percent.
  const outcome result =
      command({"--ratio=5:4,10/8,7", "--val=17c", "-f", "csv", "-l", "7"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "ratio,cents,steps,error,relerror,nearest,nearesterror,"
            "nearestrelerror,primelimit,oddlimit\n"
            "5/4,386.314,6,+37.216,+52.7,5,-33.373,-47.3,5,5\n"
            "5/4,386.314,6,+37.216,+52.7,5,-33.373,-47.3,5,5\n"
            "7/1,3368.826,48,+19.409,+27.5,48,+19.409,+27.5,7,7\n");
}

// JSON names every count the ratios may use: every prime to 23 with the
// default counts, whatever the limits, and a val's own counts alone; the
// sizes follow --precision as the errors do.
TEST(Ratios, JsonValAndPrecisionOfTheSizes) {
  EXPECT_EQ(
      command({"--ratio=3/2", "-l", "3", "-f", "json", "12"}).out.substr(0, 51),
      "{\"n\":12,\"val\":[12,19,28,34,42,44,49,51,54],\"ratios\"");
  EXPECT_EQ(command({"--ratio=3/2", "--val=12,19", "-l", "3", "-f", "json"})
                .out.substr(0, 30),
            "{\"n\":12,\"val\":[12,19],\"ratios\"");
  EXPECT_EQ(command({"--ratio=5/4", "--precision=5", "-f", "csv", "12"}).out,
            "ratio,cents,steps,error,relerror,nearest,nearesterror,"
            "nearestrelerror,primelimit,oddlimit\n"
            "5/4,386.31371,4,+13.68629,+13.7,4,+13.68629,+13.7,5,5\n");
}

// Spaces around a ratio of the list are passed over, and nowhere else; a
// sign is no part of a ratio.
TEST(Ratios, SpacesAroundARatioArePassedOver) {
  const std::string plain = command({"--ratio=5/4,3:2,7", "12"}).out;
  for (const char *spaced : {"--ratio= 5/4,3:2 ,7", "--ratio=5/4 , 3:2,  7  ",
                             "--ratio=  5/4,3:2,7"}) {
    const outcome result = command({spaced, "12"});
    EXPECT_EQ(result.status, 0) << spaced << ": " << result.err;
    EXPECT_EQ(result.out, plain) << spaced;
  }
  // A space inside a ratio or a leading sign is a usage error, with exit status 2.
  for (const char *inside : {"--ratio=5 /4", "--ratio=5/ 4", "--ratio=+5/4"})
    EXPECT_EQ(command({inside, "12"}).status, 2) << inside;
}

// The part of a term past the primes up to 23, and what the message names
// of it by plain trial division from 2: its smallest prime where one lies
// below 2^20 or the part is below 2^40, and else the part itself.
std::string largerprime(int64_t term) {
  for (int p : smallprimes)
    while (term % p == 0) term /= p;
  if (term == 1) return "";
  for (int64_t d = 2; d < (int64_t{1} << 20) && d * d <= term; ++d)
    if (term % d == 0) return "the prime " + std::to_string(d);
  if (term < (int64_t{1} << 40)) return "the prime " + std::to_string(term);
  return "the factor " + std::to_string(term);
}

// Squares and powers of the primes above 23, alone and times others, about
// 2^20 and 2^40; of two terms, the smaller prime is named, and a prime
// before a factor of none below 2^20.
TEST(Ratios, SmallestPrimeAbove23AsByTrialDivision) {
  const testratio ratios[] = {{841, 1},
                              {961, 2},
                              {29 * 31, 1},
                              {24389, 16},
                              {841 * 37, 1},
                              {1369 * 41, 3},
                              {841 * 23 * 8, 1},
                              {1369, 841},
                              {961 * 37, 29 * 29 * 29},
                              {int64_t{1048573} * 1048573, 1},
                              {int64_t{1048583} * 1048583, 1},
                              {int64_t{1048571} * 1048573 * 2, 1},
                              {int64_t{1048583} * 1048589, 841},
                              {1099511627689, 1},
                              {29 * int64_t{1099511627689}, 1},
                              {int64_t{353814783205469041}, 1},
                              {9223372036854775783, 841 * 31}};
  for (const testratio &r : ratios) {
    const int64_t common = std::gcd(r.a, r.b);
    const std::string up = largerprime(r.a / common);
    const std::string down = largerprime(r.b / common);
    std::string named = up.empty() ? down : up;
    if (!up.empty() && !down.empty()) {
      const bool upprime = up.rfind("the prime", 0) == 0;
      const bool downprime = down.rfind("the prime", 0) == 0;
      if (upprime != downprime)
        named = upprime ? up : down;
      else if (upprime)
        named =
            std::stoll(up.substr(10)) < std::stoll(down.substr(10)) ? up : down;
    }
    const std::string ratio = std::to_string(r.a) + "/" + std::to_string(r.b);
    const outcome result = command({"--ratio=" + ratio, "12"});
    EXPECT_EQ(result.status, 2) << ratio;
    EXPECT_EQ(
        result.err.substr(0, result.err.find('\n')),
        "edoratios: the ratio '" + ratio + "' has " + named +
            (named.rfind("the prime", 0) == 0 ? ", above 23"
                                              : ", whose primes are above 23"));
  }
}

TEST(Ratios, EveryFaultOfARatioIsNamed) {
  struct fault {
    std::vector<std::string> args;
    std::string message;
  };
  const fault faults[] = {
      {{"--ratio=1/1", "12"}, "the ratio '1/1' is not above 1/1"},
      {{"--ratio=3/2,4/5", "12"}, "the ratio '4/5' is not above 1/1"},
      {{"--ratio=6/6", "12"}, "the ratio '6/6' is not above 1/1"},
      {{"--ratio=0/3", "12"}, "the ratio '0/3' has a zero term"},
      {{"--ratio=3/0", "12"}, "the ratio '3/0' has a zero term"},
      {{"--ratio=9223372036854775808/2", "12"},
       "the ratio '9223372036854775808/2' has a term past 2^63 - 1 "
       "(9223372036854775807)"},
      {{"--ratio=99999999999999999999999/2", "12"},
       "the ratio '99999999999999999999999/2' has a term past 2^63 - 1 "
       "(9223372036854775807)"},
      {{"--ratio=9223372036854775783/2", "12"},
       "the ratio '9223372036854775783/2' has the factor 9223372036854775783, "
       "whose primes are above 23"},
      {{"--ratio=2147483649/2", "12"},
       "the ratio '2147483649/2' has the prime 715827883, above 23"},
      {{"--ratio=[-4 4 -1", "12"},
       "invalid --ratio '[-4 4 -1': exponents of 2, 3, 5 and on are written "
       "[-4 4 -1> or |-4 4 -1>"},
      {{"--ratio=[4 -4 1>", "12"}, "the ratio '[4 -4 1>' is not above 1/1"},
      {{"--ratio=[0 0>", "12"}, "the ratio '[0 0>' is not above 1/1"},
      {{"--ratio=|1 2 3 4 5 6 7 8 9 1>", "12"},
       "the ratio '|1 2 3 4 5 6 7 8 9 1>' has an exponent for a prime above "
       "23"},
      {{"--ratio=[1 9223372036854775808>", "12"},
       "the ratio '[1 9223372036854775808>' has the exponent "
       "9223372036854775808, past 64 bits"},
      {{"--ratio=29/16", "12"}, "the ratio '29/16' has the prime 29, above 23"},
      {{"--ratio=3/2, 31/29", "12"},
       "the ratio '31/29' has the prime 29, above 23"},
      {{"--ratio=5/", "12"},
       "invalid --ratio '5/': a ratio is A/B, A:B or A, whole numbers, as in "
       "5/4,3:2,7"},
      {{"--ratio=3/2,,5/4", "12"},
       "invalid --ratio '3/2,,5/4': an item of the list is empty; ratios are "
       "separated by commas, as in 5/4,3:2,7"},
      {{"--ratio=3/2,", "12"},
       "invalid --ratio '3/2,': an item of the list is empty; ratios are "
       "separated by commas, as in 5/4,3:2,7"},
      {{"--ratio=-3/2", "12"},
       "invalid --ratio '-3/2': a ratio is A/B, A:B or A, whole numbers, as "
       "in 5/4,3:2,7"},
      {{"--ratio=17/16", "--val=12c", "12"},
       "the val maps the primes up to 13, so it puts no ratio 17/16; raise "
       "--limits"},
      {{"--ratio=3/2", "-c", "12"},
       "--cents means nothing to the table of --ratio"},
      {{"--ratio=3/2", "--harmonics", "12"},
       "--harmonics and --ratio are two tables; ask for one at a time"},
      {{"--ratio=3/2", "0"}, "the table of --ratio needs an N of 1 or more"}};
  for (const fault &f : faults) {
    const outcome result = command(f.args);
    EXPECT_EQ(result.status, 2) << f.message;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "edoratios: " + f.message +
                              "\nTry 'edoratios --help' for more "
                              "information.\n");
  }
  // N from standard input, as for the other tables.
  const outcome piped = command({"--ratio=3/2", "-f", "csv"}, "0\n");
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err,
            "edoratios: the table of --ratio needs an N of 1 or "
            "more\n");
}

}  // namespace
