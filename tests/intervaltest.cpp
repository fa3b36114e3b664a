// Intervals of exponents as large as 64 bits hold, against the reference in
// whole numbers of any size: their exact sizes and bounds, their nearest
// steps, decided wherever the 128-bit logarithms can tell and only there,
// their signs, and every cell of the ratio table in every format.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "columns.h"
#include "exact.h"
#include "harmonicsreference.h"
#include "intervalreference.h"
#include "process.h"
#include "reference.h"

namespace {

typedef std::vector<int64_t> exponentlist;

const int64_t most = INT64_MAX;

// Vectors whose sizes need every bit: the largest exponents, both signs,
// where a shift or a product of 64 bits would pass its width, and some
// small ones.
std::vector<exponentlist> bigvectors() {
  std::vector<exponentlist> vectors = {
      {0, 1},
      {-1, 1},
      {-4, 4, -1},
      {0, 0, 0, 0, 0, 0, 0, 0, 1},
      {0, int64_t{1} << 58},
      {0, int64_t{1} << 59},
      {0, int64_t{1} << 60},
      {0, most},
      {0, -most},
      {7686143364047, -1},
      {7686143364048, -1},
      {0, 0, 0, 0, 0, 0, 0, 0, most},
      {most, 0, 0, 0, 0, 0, 0, 0, -most},
      {INT64_MIN, most, most, most, most, most, most, most, most},
      {most, -most, most, -most, most, -most, most, -most, most},
      {-most, most, -most, most, -most, most, -most, most, -most},
      {0, most, -most}};
  for (exponentlist &e : vectors) e.resize(9, 0);
  std::mt19937_64 random(5);
  for (int i = 0; i < 24; ++i) {
    exponentlist e(9, 0);
    for (int64_t &x : e) {
      const int bits = static_cast<int>(random() % 64);
      x = bits == 0 ? 0 : static_cast<int64_t>(random() >> (64 - bits));
      if (random() % 2) x = -x;
    }
    vectors.push_back(e);
  }
  return vectors;
}

bignumber bigoflimbs(const limbs &a) {
  const bool negative = isnegative(a);
  const limbs m = negative ? negatelimbs(a) : a;
  bignumber b;
  for (int i = limbcount - 1; i >= 0; --i)
    b = bigsum(
        bigshifted(b, 64),
        bigsum(bigshifted(bigof(static_cast<int64_t>(m.limb[i] >> 32)), 32),
               bigof(static_cast<int64_t>(m.limb[i] & 0xffffffffu))));
  if (negative) b = bigdifference(bigof(0), b);
  return b;
}

bignumber bigofwide(unsignedwide a) {
  return bigsum(bigshifted(bigof(static_cast<int64_t>(a >> 64 >> 1)), 65),
                bigsum(bigshifted(bigof(static_cast<int64_t>(a >> 64 & 1)), 64),
                       bigsum(bigshifted(bigof(static_cast<int64_t>(
                                             static_cast<uint64_t>(a) >> 32)),
                                         32),
                              bigof(static_cast<int64_t>(a & 0xffffffffu)))));
}

bignumber bigofsigned(signedwide a) {
  const bignumber m = bigofwide(a < 0 ? 0 - static_cast<unsignedwide>(a)
                                      : static_cast<unsignedwide>(a));
  return a < 0 ? bigdifference(bigof(0), m) : m;
}

// round(x / 2^bits), halves up.
bignumber nearestof(const bignumber &x, int bits) {
  return bigfloor(bigsum(x, bigpower(bits - 1)), bigpower(bits));
}

// Whether the open range from lowest to highest holds a half of a unit of
// 2^bits: the first half above the lowest lies below the highest.
bool holdsahalf(const bignumber &lowest, const bignumber &highest, int bits) {
  const bignumber first = bigsum(
      bigproduct(bigsum(bigfloor(bigdifference(lowest, bigpower(bits - 1)),
                                 bigpower(bits)),
                        bigof(1)),
                 bigpower(bits)),
      bigpower(bits - 1));
  return bigcompare(first, highest) < 0;
}

// The denominators up to `limit` of the convergents of the fraction of
// log2 of the interval, from its first 126 bits.
std::vector<unsignedwide> convergents(const exponentlist &e,
                                      unsignedwide limit) {
  const bignumber size = referencesize(1, e, 256);
  const bignumber rest = bigdifference(
      size, bigproduct(bigfloor(size, bigpower(256)), bigpower(256)));
  const bignumber top = bigfloor(rest, bigpower(130));
  unsignedwide denominator = 0;
  for (size_t i = top.digits.size(); i-- > 0;)
    denominator = denominator << 32 | top.digits[i];
  unsignedwide numerator = unsignedwide{1} << 126;
  std::vector<unsignedwide> qs;
  unsignedwide q = 1;
  unsignedwide before = 0;
  while (denominator != 0) {
    const unsignedwide a = numerator / denominator;
    const unsignedwide next = numerator - a * denominator;
    numerator = denominator;
    denominator = next;
    if (a > limit) break;
    const unsignedwide later = a * q + before;
    before = q;
    q = later;
    if (q > limit) break;
    qs.push_back(q);
  }
  return qs;
}

// N whose steps put the interval near a half: where the denominator q of a
// convergent of the fraction of its log2 is even, N = q / 2 puts it within
// 1 / (2 q') of one, for the next denominator q'.
std::vector<int64_t> nearhalves(const exponentlist &e) {
  std::vector<int64_t> ns;
  for (unsignedwide q : convergents(e, 2 * maxedo))
    if (q % 2 == 0) ns.push_back(static_cast<int64_t>(q / 2));
  return ns;
}

std::vector<int64_t> somen(const exponentlist &e) {
  std::vector<int64_t> ns = {
      1,          2,          12,          31,           1000,         65537,
      2147483647, 2147483648, 99999999977, 999999999989, 1000000000000};
  for (int64_t n : nearhalves(e)) ns.push_back(n);
  return ns;
}

// The logarithms are the reference's, cut to 128 bits, so that the tool's
// sum is checked to the unit, and its bounds with it.
TEST(Intervals, SizeAndBoundsAsTheReference) {
  for (const exponentlist &e : bigvectors()) {
    for (int64_t n : somen(e)) {
      const intervalsize x = sizeinsteps(n, e.data());
      const std::string where = "N = " + std::to_string(n) + ", [" +
                                std::to_string(e[0]) + " " +
                                std::to_string(e[1]) + " ...>";
      EXPECT_EQ(bigdecimal(bigoflimbs(x.value)),
                bigdecimal(referencesize(n, e, 128)))
          << where;
      EXPECT_EQ(bigdecimal(bigofwide(x.above)),
                bigdecimal(referenceslack(n, e, true)))
          << where;
      EXPECT_EQ(bigdecimal(bigofwide(x.below)),
                bigdecimal(referenceslack(n, e, false)))
          << where;
    }
  }
}

// The nearest step is told exactly where no half step lies between the
// bounds that the 128-bit logarithms give, and is then round(N log2 r)
// from 256 bits; the offset is within those bounds of the true one. At
// 2^39 steps the upper bound of the last vector, found by lattice
// reduction, is a half step itself, which the size lies below.
TEST(Intervals, NearestStepToldWhereverTheLogarithmsTell) {
  int told = 0;
  int untold = 0;
  std::vector<std::pair<exponentlist, std::vector<int64_t>>> cases;
  for (const exponentlist &e : bigvectors()) cases.push_back({e, somen(e)});
  cases.push_back({{0, 2305843009213258179, 2305843009215318270,
                    2305843009218143926, 0, 2305843009215267710, 0, 0, 0},
                   {int64_t{1} << 39}});
  for (const auto &[e, ns] : cases) {
    for (int64_t n : ns) {
      intervalstep step;
      const bool decided = neareststepof(n, e.data(), step);
      const bignumber size = referencesize(n, e, 128);
      const bignumber above = referenceslack(n, e, true);
      const bignumber below = referenceslack(n, e, false);
      const bool odd = !above.digits.empty() || !below.digits.empty();
      const bool tellable = !odd || !holdsahalf(bigdifference(size, below),
                                                bigsum(size, above), 128);
      const std::string where =
          "N = " + std::to_string(n) + ", [" + std::to_string(e[0]) + " " +
          std::to_string(e[1]) + " " + std::to_string(e[2]) + " ...>";
      EXPECT_EQ(decided, tellable) << where;
      (decided ? told : untold)++;
      if (!decided) continue;
      const bignumber exact = referencesize(n, e, 256);
      const bignumber nearest = nearestof(exact, 256);
      EXPECT_EQ(bigdecimal(bigofsigned(step.nearest)), bigdecimal(nearest))
          << where;
      const bignumber offset =
          bigdifference(exact, bigproduct(nearest, bigpower(256)));
      const long double trueoffset = std::ldexp(
          std::stold(bigdecimal(bigfloor(offset, bigpower(160)))), -96);
      const long double bound =
          std::ldexp(std::stold(bigdecimal(bigsum(above, below))), -128);
      EXPECT_LE(std::fabs(step.offset - trueoffset), bound + 1e-18L) << where;
    }
  }
  // Both kinds are there, so that neither half of the check is idle.
  EXPECT_GT(told, 500);
  EXPECT_GT(untold, 20);
}

// The sign of log2 r at N = 1, and 0 only where 0 lies between the bounds;
// where q / P is a convergent of log2 p, q log2 p - P lies within 1 / q'
// of 1/1, for the next denominator q'.
// Sizes within 10^-30 of 1/1, found by lattice reduction: the 128-bit
// logarithms cannot tell their signs, which 256 bits can.
const exponentlist nearunison[] = {
    {419828718709880, -945770902834723, 464778689285251, 0, 0, 0, 0, 0, 0},
    {175731098625897, -109389877977511, 0, -837886244663, 0, 0, 0, 0, 0},
    {158664277437307, 0, 2390975442012, -346179148334020, 233457941804051, 0, 0,
     0, 0}};

TEST(Intervals, SignToldWhereverTheLogarithmsTell) {
  std::vector<exponentlist> vectors = bigvectors();
  for (exponentlist e : nearunison) {
    vectors.push_back(e);
    for (int64_t &x : e) x = -x;
    vectors.push_back(e);
  }
  int untold = 0;
  for (size_t p = 1; p < 9; ++p) {
    exponentlist e(9, 0);
    e[p] = 1;
    for (unsignedwide q : convergents(e, unsignedwide{1} << 61)) {
      e[p] = static_cast<int64_t>(q);
      e[0] = 0;
      e[0] = -std::stoll(bigdecimal(nearestof(referencesize(1, e, 256), 256)));
      vectors.push_back(e);
      for (int64_t &x : e) x = -x;
      vectors.push_back(e);
      e[p] = 1;
    }
  }
  for (const exponentlist &e : vectors) {
    const bignumber size = referencesize(1, e, 128);
    const bignumber above = referenceslack(1, e, true);
    const bignumber below = referenceslack(1, e, false);
    const bignumber exact = referencesize(1, e, 256);
    const bool odd = !above.digits.empty() || !below.digits.empty();
    const bool tellable =
        !odd || bigcompare(bigdifference(size, below), bigof(0)) >= 0 ||
        bigcompare(bigsum(size, above), bigof(0)) <= 0;
    const int sign = bigcompare(exact, bigof(0));
    const std::string where =
        "[" + std::to_string(e[0]) + " " + std::to_string(e[1]) + " " +
        std::to_string(e[2]) + " " + std::to_string(e[3]) + " ...>";
    EXPECT_EQ(signofinterval(e.data()), tellable ? sign : 0) << where;
    untold += tellable ? 0 : 1;
  }
  EXPECT_GT(vectors.size(), bigvectors().size() + 100);
  EXPECT_GT(untold, 0);
}

// The reference's logarithms are those of the library to its precision.
TEST(Intervals, ReferenceLogarithmsAsTheLibrary) {
  for (int p : {3, 5, 7, 11, 13, 17, 19, 23}) {
    const long double log =
        std::ldexp(std::stold(bigdecimal(referencelog(p, 64))), -64);
    EXPECT_NEAR(log, std::log2(static_cast<long double>(p)), 1e-18L) << p;
    EXPECT_EQ(bigdecimal(referencelog(p, 128)),
              bigdecimal(bigfloor(referencelog(p, 256), bigpower(128))))
        << p;
  }
}

std::vector<std::string> splitcells(const std::string &line, char by) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = line.find(by, from);
    parts.push_back(line.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

std::string written(const exponentlist &e) {
  std::string text = "[";
  size_t last = e.size() - 1;
  while (last > 0 && e[last] == 0) --last;
  for (size_t p = 0; p <= last; ++p)
    text += (p == 0 ? "" : " ") + std::to_string(e[p]);
  return text + "⟩";
}

// Whether a term of the interval passes 2^63 - 1, so that the table writes
// its exponents.
bool termspast(const exponentlist &e) {
  static const int primelist[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
  unsignedwide terms[2] = {1, 1};
  for (size_t p = 0; p < e.size(); ++p) {
    if (e[p] <= -64 || e[p] >= 64) return true;
    for (int64_t i = 0; i < (e[p] < 0 ? -e[p] : e[p]); ++i) {
      unsignedwide &term = terms[e[p] > 0 ? 0 : 1];
      term *= static_cast<unsignedwide>(primelist[p]);
      if (term > static_cast<unsignedwide>(INT64_MAX)) return true;
    }
  }
  return false;
}

// The row of the ratio table from the definition, the terms past 2^63.
std::vector<std::string> referencerow(int64_t n, const exponentlist &e) {
  std::vector<int64_t> val;
  if (n <= 2147483647) {
    val = referencemapping(static_cast<int32_t>(n), 23);
  } else {
    val = {n};
    for (int p : {3, 5, 7, 11, 13, 17, 19, 23})
      val.push_back(referenceharmonic(n, p));
  }
  bignumber valstep;
  int primelimit = 0;
  static const int primelist[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
  for (size_t p = 0; p < e.size(); ++p) {
    valstep = bigsum(valstep, bigproduct(bigof(e[p]), bigof(val[p])));
    if (e[p] != 0) primelimit = primelist[p];
  }
  const bignumber size = referencesize(n, e, 256);
  const bignumber nearest = nearestof(size, 256);
  const bignumber valerror =
      bigdifference(bigproduct(valstep, bigpower(256)), size);
  const bignumber nearesterror =
      bigdifference(bigproduct(nearest, bigpower(256)), size);
  return {written(e),
          referencecell(size, 256, 1200000, n, 3, false),
          bigdecimal(valstep),
          referencecell(valerror, 256, 1200000, n, 3, true),
          referencecell(valerror, 256, 1000, 1, 1, true),
          bigdecimal(nearest),
          referencecell(nearesterror, 256, 1200000, n, 3, true),
          referencecell(nearesterror, 256, 1000, 1, 1, true),
          std::to_string(primelimit),
          ""};
}

// Every cell in as many digits as it needs, from cents of 2^63 and more
// down, where the tool tells the nearest step.
TEST(Intervals, RatioTableCellsAsTheReference) {
  int rows = 0;
  for (const exponentlist &e : bigvectors()) {
    if (signofinterval(e.data()) <= 0) continue;
    if (!termspast(e)) continue;
    for (int64_t n : {int64_t{12}, int64_t{31}, int64_t{2147483647},
                      int64_t{1000000000000}}) {
      intervalstep step;
      if (!neareststepof(n, e.data(), step)) continue;
      const outcome result =
          command({"--ratio=" + written(e), "-f", "csv", std::to_string(n)});
      ASSERT_EQ(result.status, 0) << written(e) << " " << result.err;
      const std::vector<std::string> lines = splitcells(result.out, '\n');
      ASSERT_EQ(lines.size(), 3u) << result.out;
      EXPECT_EQ(splitcells(lines[1], ','), referencerow(n, e)) << "N = " << n;
      ++rows;
    }
  }
  EXPECT_GT(rows, 40);
}

// A string of no quote or backslash within, as the ratio table's are.
bool isjsonname(const std::string &s) {
  return s.size() >= 2 && s.front() == '"' && s.back() == '"' &&
         s.find_first_of("\"\\", 1) == s.size() - 1;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?
bool isjsonnumber(const std::string &s) {
  size_t at = s.size() > 0 && s[0] == '-' ? 1 : 0;
  const size_t first = at;
  while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
  if (at == first || (s[first] == '0' && at > first + 1)) return false;
  if (at == s.size()) return true;
  if (s[at] != '.' || at + 1 == s.size()) return false;
  for (++at; at < s.size(); ++at)
    if (!std::isdigit(static_cast<unsigned char>(s[at]))) return false;
  return true;
}

// The cells of a ratio of cents past 2^63 stand whole in every format, and
// its JSON holds only numbers, strings and null.
TEST(Intervals, HugeCellsInEveryFormat) {
  const exponentlist e = {0, most, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<std::string> cells = referencerow(1000000000000, e);
  const std::string plainrow = "[0 " + std::to_string(most) + ">";
  for (const char *f : {"code", "wikitable", "markdown", "tsv", "text"}) {
    const outcome result =
        command({"--ratio=" + plainrow, "-f", f, "1000000000000"});
    ASSERT_EQ(result.status, 0) << f;
    for (size_t c = 1; c < 8; ++c)
      EXPECT_NE(result.out.find(cells[c]), std::string::npos)
          << f << ": " << cells[c];
  }
  const outcome json =
      command({"--ratio=" + plainrow + ",3/2", "-f", "json", "12"});
  ASSERT_EQ(json.status, 0);
  const std::vector<std::string> lines = splitcells(json.out, '\n');
  ASSERT_EQ(lines.size(), 5u) << json.out;
  const std::vector<std::string> twelve = referencerow(12, e);
  for (size_t i = 1; i < 3; ++i) {
    std::string line = lines[i];
    if (line.back() == ',') line.pop_back();
    ASSERT_TRUE(line.front() == '{' && line.back() == '}') << line;
    for (const std::string &field :
         splitcells(line.substr(1, line.size() - 2), ',')) {
      const size_t colon = field.find(':');
      ASSERT_NE(colon, std::string::npos) << field;
      EXPECT_TRUE(isjsonname(field.substr(0, colon))) << field;
      const std::string value = field.substr(colon + 1);
      EXPECT_TRUE(value == "null" || isjsonname(value) || isjsonnumber(value))
          << field;
    }
  }
  EXPECT_NE(lines[1].find("\"cents\":" + twelve[1] + ","), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[1].find("\"steps\":" + twelve[2] + ","), std::string::npos)
      << lines[1];
}

// An interval whose sign cannot be told is refused either way up.
TEST(Intervals, UntoldSignRefused) {
  for (exponentlist e : nearunison) {
    for (int side = 0; side < 2; ++side) {
      std::string text = "[";
      for (size_t p = 0; p < e.size(); ++p)
        text += (p == 0 ? "" : " ") + std::to_string(e[p]);
      text += ">";
      const outcome result = command({"--ratio=" + text, "12"});
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err.rfind("edoratios: the ratio '[", 0), 0u);
      EXPECT_NE(result.err.find("' lies too near 1/1 to tell whether it is "
                                "above it\n"),
                std::string::npos)
          << result.err;
      for (int64_t &x : e) x = -x;
    }
  }
}

// Where the bounds hold a half step, the ratio is refused with one line and
// status 1; the nearest N to a half for the largest exponent of 3 is such.
TEST(Intervals, UntoldNearestStepRefused) {
  const exponentlist e = {0, most, 0, 0, 0, 0, 0, 0, 0};
  int refused = 0;
  for (int64_t n : nearhalves(e)) {
    intervalstep step;
    if (n > maxedo || neareststepof(n, e.data(), step)) continue;
    const outcome result = command({"--ratio=[0 " + std::to_string(most) + ">",
                                    "-f", "csv", std::to_string(n)});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "edoratios: the ratio '[0 " + std::to_string(most) +
                              ">' lies too near a half step of " +
                              std::to_string(n) +
                              " to tell its nearest step\n");
    ++refused;
  }
  EXPECT_GT(refused, 0);
}

// A value of any table past 2^63 units of its decimals is written whole,
// where its units were cut to 64 bits.
TEST(Cells, DecimalCellPast2To63Units) {
  struct known {
    long double value;
    bool plus;
    const char *cell;
  };
  const known cases[] = {{1e20L, false, "100000000000000000000.000"},
                         {-1e20L, true, "-100000000000000000000.000"},
                         {0x1p70L, true, "+1180591620717411303424.000"},
                         {1e15L, true, "+1000000000000000.000"}};
  for (const known &k : cases) {
    char cell[cellbytes];
    decimalcell(cell, k.value, 3, k.plus);
    EXPECT_STREQ(cell, k.cell);
  }
}

}  // namespace
