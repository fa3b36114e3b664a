// Equal divisions of intervals other than the octave: the equave read from
// --equave and from N as the pages write it, the logarithms to its base,
// the harmonics' nearest steps and the whole-number consistency limits,
// against a plain reference of whole numbers of any size, which decides
// every nearest step and spread from powers of the terms, and the tables
// of the octave unchanged by an --equave of 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "equave.h"
#include "equavereference.h"
#include "exact.h"
#include "process.h"

namespace {

__extension__ typedef unsigned __int128 wide;

long double logratio(uint64_t a, uint64_t b) {
  return std::log(static_cast<long double>(a)) -
         std::log(static_cast<long double>(b));
}

// Whether a's error less b's is 1/2 or more: (sa - sb) - N log_E(a/b) >=
// 1/2, that is (a/b)^(2N) <= E^(2(sa - sb) - 1).
bool apart(uint64_t a, uint64_t b, int64_t sa, int64_t sb, int64_t n,
           uint64_t p, uint64_t q) {
  const long double d = (sa - sb) - n * logratio(a, b) / logratio(p, q);
  if (std::fabs(d - 0.5L) >= 1e-9L) return d > 0.5L;
  return comparepower(a, b, n, p, q, 2 * (sa - sb) - 1) <= 0;
}

// The whole-number consistency limits by their definition, up to `most`:
// the errors of harmonics 1 to q spread by less than 1/2, where no a and b
// up to q lie 1/2 or more apart; and different ratios a/b, a and b up to
// q, on different steps.
std::pair<int, int> referencelimits(int64_t n, uint64_t p, uint64_t q,
                                    int most) {
  std::vector<int64_t> steps(most + 1, 0);
  for (int h = 1; h <= most; ++h) steps[h] = referencestep(h, 1, n, p, q);
  int consistent = most;
  for (int h = 2; h <= most && consistent == most; ++h)
    for (int j = 1; j < h; ++j)
      if (apart(h, j, steps[h], steps[j], n, p, q) ||
          apart(j, h, steps[j], steps[h], n, p, q))
        consistent = h - 1;
  int distinct = consistent;
  for (int h = 2; h <= consistent && distinct == consistent; ++h) {
    std::map<int64_t, std::set<std::pair<int, int>>> onstep;
    for (int a = 1; a <= h; ++a)
      for (int b = 1; b <= h; ++b) {
        int g = 1;
        for (int d = 1; d <= h; ++d)
          if (a % d == 0 && b % d == 0) g = d;
        onstep[steps[a] - steps[b]].insert({a / g, b / g});
      }
    for (const auto &entry : onstep)
      if (entry.second.size() > 1) distinct = h - 1;
  }
  return {consistent, distinct};
}

equave equaveof(const char *text) {
  equave e;
  EXPECT_EQ(readequave(text, text + std::strlen(text), e), equaveok) << text;
  return e;
}

TEST(Equave, ReadAndNamed) {
  struct named {
    const char *text;
    const char *as;
    int64_t n;
    const char *pages;
  };
  const named cases[] = {{"3", "3/1", 13, "13edt"},
                         {"3/1", "3/1", 13, "13edt"},
                         {"6/2", "3/1", 49, "49edt"},
                         {"3/2", "3/2", 7, "7edf"},
                         {"7", "7/1", 87, "87ed7"},
                         {"7/4", "7/4", 22, "22ed7/4"},
                         {"9/4", "9/4", 9, "9ed9/4"},
                         {"2", "2/1", 31, "31edo"},
                         {"1200c", "2/1", 31, "31edo"},
                         {"2400.000c", "4/1", 7, "7ed4"},
                         {"phi", "φ", 5, "5edφ"},
                         {"φ", "φ", 5, "5edφ"},
                         {"1901.955c", "1901.955c", 13, "13ed1901.955c"},
                         {"0.5c", "0.5c", 2, "2ed0.5c"},
                         {"36000c", "1073741824/1", 1, "1ed1073741824"},
                         {"37200c", "37200c", 1, "1ed37200c"},
                         {"2147483647/2147483646", "2147483647/2147483646", 1,
                          "1ed2147483647/2147483646"}};
  for (const named &c : cases) {
    const equave e = equaveof(c.text);
    EXPECT_STREQ(e.text, c.as) << c.text;
    char name[96];
    *addedname(name, c.n, e) = '\0';
    EXPECT_STREQ(name, c.pages) << c.text;
    EXPECT_EQ(e.octave, std::strcmp(c.as, "2/1") == 0) << c.text;
  }
  const std::pair<const char *, equavestatus> refused[] = {
      {"", notanequave},
      {"1", equavenotabove1},
      {"2/3", equavenotabove1},
      {"3/3", equavenotabove1},
      {"0c", equavenotabove1},
      {"-3", notanequave},
      {"3/", notanequave},
      {"/2", notanequave},
      {"x", notanequave},
      {"3.5", notanequave},
      {"1.c", notanequave},
      {"c", notanequave},
      {"2147483648", equavetermpast},
      {"3/2147483648", equavetermpast},
      {"37200.000000001c", equavetermpast},
      {"1.0000000001c", equavetermpast},
      {"ph", notanequave},
      {"3/0", notanequave},
      {"2220/0", notanequave},
      {"0/0", notanequave}};
  for (const auto &r : refused) {
    equave e;
    EXPECT_EQ(readequave(r.first, r.first + std::strlen(r.first), e), r.second)
        << r.first;
  }
}

// The logarithm of a whole number against the 128-bit floors of the odd
// harmonics' logarithms, which lie within the bounds it gives.
TEST(Equave, LogarithmsOfWholeNumbersBoundTheTable) {
  for (int32_t h = 1; h <= maxharmonic; h += 2) {
    const limbs l = log2below(static_cast<uint64_t>(h));
    const harmoniclog &t = logof(h);
    const wide below = static_cast<wide>(l.limb[1]) << 64 | l.limb[0];
    const wide floor = static_cast<wide>(t.high) << 64 | t.low;
    ASSERT_EQ(l.limb[2], static_cast<uint64_t>(t.whole)) << h;
    EXPECT_LE(below, floor) << h;
    EXPECT_LT(floor - below, 8u) << h;
  }
}

// Every harmonic's nearest step in several equaves, ties of exact powers
// included, against the powers of the terms themselves.
TEST(Equave, NearestStepsOfHarmonicsMatchTheReference) {
  struct ratio {
    uint64_t p;
    uint64_t q;
  };
  const ratio equaves[] = {{3, 1}, {3, 2}, {9, 4},  {6, 1},  {7, 4},  {9, 1},
                           {4, 1}, {8, 5}, {13, 4}, {27, 1}, {64, 27}};
  static equavelogs logs;
  for (const ratio &r : equaves) {
    const std::string text = std::to_string(r.p) + "/" + std::to_string(r.q);
    takelogs(equaveof(text.c_str()), logs);
    for (int64_t n = 1; n <= 120; ++n)
      for (int32_t h = 2; h <= 40; ++h) {
        equavestep step;
        ASSERT_TRUE(nearestinequave(logs, n, h, step)) << text << " " << n;
        ASSERT_EQ(step.steps, referencestep(h, 1, n, r.p, r.q))
            << n << "ed" << text << " harmonic " << h;
        const long double exact = n * std::log(static_cast<long double>(h)) /
                                  std::log(static_cast<long double>(r.p) / r.q);
        EXPECT_NEAR(static_cast<double>(step.offset),
                    static_cast<double>(exact - step.steps), 1e-12);
      }
  }
}

TEST(Equave, HalfStepsAreExactTiesRoundedUp) {
  struct tie {
    const char *equave;
    int64_t n;
    int32_t h;
    int64_t steps;
  };
  // 3 is 9^(1/2): 48.5 steps of 97ed9; 2 and 8 are 4^(1/2) and 4^(3/2);
  // 2 is 800c^(3/2); 3 is 729^(1/6), 2 and 8 16^(1/4) and 16^(3/4).
  const tie ties[] = {{"9", 97, 3, 49},  {"4", 7, 2, 4},  {"4", 7, 8, 11},
                      {"800c", 5, 2, 8}, {"9", 1, 3, 1},  {"729", 3, 3, 1},
                      {"16", 2, 2, 1},   {"16", 2, 8, 2}, {"4", 1, 2, 1}};
  static equavelogs logs;
  for (const tie &t : ties) {
    takelogs(equaveof(t.equave), logs);
    equavestep step;
    ASSERT_TRUE(nearestinequave(logs, t.n, t.h, step));
    EXPECT_EQ(step.steps, t.steps) << t.n << "ed" << t.equave << " " << t.h;
    EXPECT_EQ(step.offset, -0.5L) << t.n << "ed" << t.equave << " " << t.h;
  }
}

// The golden ratio and sizes in cents, which no harmonic but 1 (and powers
// of 2 in cents) is a power of, against long doubles away from halves.
TEST(Equave, PhiAndCentsMatchLongDoubles) {
  static equavelogs logs;
  const std::pair<const char *, long double> equaves[] = {
      {"phi", std::log2((1 + std::sqrt(5.0L)) / 2)},
      {"1901.955c", 1901.955L / 1200},
      {"701.955c", 701.955L / 1200},
      {"0.5c", 0.5L / 1200}};
  for (const auto &e : equaves) {
    takelogs(equaveof(e.first), logs);
    for (int64_t n = 1; n <= 300; n += 7)
      for (int32_t h = 2; h <= 60; ++h) {
        const long double exact =
            n * std::log2(static_cast<long double>(h)) / e.second;
        if (std::fabs(exact - std::floor(exact) - 0.5L) < 1e-9L) continue;
        equavestep step;
        ASSERT_TRUE(nearestinequave(logs, n, h, step)) << e.first;
        EXPECT_EQ(step.steps, static_cast<int64_t>(std::floor(exact + 0.5L)))
            << n << "ed" << e.first << " " << h;
      }
  }
}

TEST(Equave, ConsistencyLimitsMatchTheReference) {
  struct ratio {
    uint64_t p;
    uint64_t q;
    int64_t last;
  };
  const ratio equaves[] = {{3, 1, 60}, {3, 2, 40}, {9, 4, 40}, {6, 1, 40},
                           {9, 1, 99}, {4, 1, 40}, {7, 4, 30}};
  static equavelogs logs;
  for (const ratio &r : equaves) {
    const std::string text = std::to_string(r.p) + "/" + std::to_string(r.q);
    takelogs(equaveof(text.c_str()), logs);
    for (int64_t n = 1; n <= r.last; ++n) {
      consistencylimits limits;
      ASSERT_TRUE(equaveconsistency(logs, n, limits));
      const std::pair<int, int> want = referencelimits(n, r.p, r.q, 24);
      if (want.first < 24) {
        EXPECT_EQ(limits.consistent, want.first) << n << "ed" << text;
      } else {
        EXPECT_GE(limits.consistent, 24) << n << "ed" << text;
      }
      if (want.second < 24) {
        EXPECT_EQ(limits.distinct, want.second) << n << "ed" << text;
      }
    }
  }
}

// The line of a text table whose first cell is `first`, its cells split at
// spaces.
std::vector<std::string> rowof(const std::string &table,
                               const std::string &first) {
  for (const std::string &line : split(table, "\n")) {
    std::vector<std::string> cells;
    for (const std::string &cell : split(line, " "))
      if (!cell.empty()) cells.push_back(cell);
    if (!cells.empty() && cells[0] == first) return cells;
  }
  return {};
}

TEST(EquaveTable, PublishedExamples) {
  expectwrites({"--harmonics", "13edt"},
               "13 steps of 3/1 (13edt), 146.304 ¢ a step, about 8.202edo; the "
               "octave 8\\13edt (1170.43 ¢), the twelfth 13\\13edt (1901.96 "
               "¢): whole-number consistency limit");
  // 87ed7 and its relatives, whose steps are all near 38.7 cents.
  const std::pair<const char *, const char *> steps[] = {
      {"87ed7", "38.722"}, {"18edf", "38.998"}, {"49edt", "38.815"},
      {"72ed5", "38.699"}, {"80ed6", "38.774"}, {"111ed12", "38.756"}};
  for (const auto &s : steps)
    expectwrites({"--harmonics", s.first},
                 std::string(s.first) + "), " + s.second + " ¢ a step");
  const outcome octave = command({"-f", "text", "-c", "31edo"});
  EXPECT_EQ(rowof(octave.out, "1").at(1), "38.710");
  const outcome nine = command({"--harmonics", "97ed9"});
  EXPECT_NE(nine.out.find("the octave 31\\97ed9 (1215.68 ¢)"),
            std::string::npos)
      << nine.out;
  EXPECT_EQ(rowof(nine.out, "3"),
            (std::vector<std::string>{"3", "49", "49", "1921.563", "+19.608",
                                      "+50.0"}));
  const outcome four = command({"--harmonics", "--odd-limit=9", "7ed4"});
  EXPECT_EQ(rowof(four.out, "2"),
            (std::vector<std::string>{"2", "4", "4", "1371.429", "+171.429",
                                      "+50.0"}));
  EXPECT_EQ(rowof(four.out, "8"),
            (std::vector<std::string>{"8", "11", "4", "1371.429", "+171.429",
                                      "+50.0"}));
  // Each harmonic to its own nearest step: 4 is not twice 2.
  const outcome twelfth = command({"--harmonics", "153edt"});
  EXPECT_EQ(rowof(twelfth.out, "2").at(1), "97");
  EXPECT_EQ(rowof(twelfth.out, "4").at(1), "193");
}

// Where E is not 2, every whole number from 2 is a row, the even ones too.
TEST(EquaveTable, EveryHarmonicIsARow) {
  const outcome bp = command({"--harmonics", "-f", "csv", "13edt"});
  std::vector<std::string> harmonics;
  for (const std::string &line : split(bp.out, "\n"))
    if (!line.empty() && line[0] >= '0' && line[0] <= '9')
      harmonics.push_back(split(line, ",").at(0));
  EXPECT_EQ(harmonics,
            (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9",
                                      "10", "11", "12", "13"}));
  const outcome limited = command(
      {"--harmonics", "--odd-limit=21", "-f", "csv", "--equave=3/2", "7"});
  EXPECT_NE(limited.out.find("\n20,"), std::string::npos) << limited.out;
  EXPECT_NE(limited.out.find("\n21,"), std::string::npos) << limited.out;
  EXPECT_EQ(limited.out.find("\n22,"), std::string::npos) << limited.out;
}

TEST(EquaveTable, OperandAndOptionAgree) {
  const std::pair<std::vector<std::string>, std::vector<std::string>> same[] = {
      {{"13edt"}, {"--equave=3", "13"}},
      {{"7edf"}, {"--equave=3/2", "7"}},
      {{"22ed7/4"}, {"--equave=7/4", "22"}},
      {{"87ed7"}, {"--equave=7", "87"}},
      {{"5edphi"}, {"--equave=phi", "5"}},
      {{"13edt", "--equave=3/1"}, {"--equave=6/2", "13"}},
      {{"12ed1901.955c"}, {"--equave=1901.955c", "12"}}};
  for (const auto &pair : same) {
    std::vector<std::string> a = pair.first;
    std::vector<std::string> b = pair.second;
    a.insert(a.begin(), "--harmonics");
    b.insert(b.begin(), "--harmonics");
    const outcome x = command(a);
    const outcome y = command(b);
    EXPECT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(x.out, y.out) << pair.first[0];
  }
  // 22ed7/4 divides 7/4, not 7 and not 4.
  const outcome quarter = command({"--harmonics", "22ed7/4"});
  EXPECT_NE(quarter.out.find("22 steps of 7/4 (22ed7/4), 44.038 ¢ a step"),
            std::string::npos)
      << quarter.out;
  EXPECT_NE(quarter.out, command({"--harmonics", "--equave=7", "22"}).out);
}

// With 2, written any way, every table is the octave's, byte for byte.
TEST(EquaveTable, OctaveTablesAreUnchanged) {
  const std::vector<std::vector<std::string>> tables = {
      {"-c", "-r", "-n", "2", "31"},
      {"-f", "json", "12"},
      {"-d", "-f", "text", "-c", "72"},
      {"--harmonics", "31"},
      {"--harmonics", "--odd-limit=15", "-f", "wikitable", "53"},
      {"--harmonics", "-f", "json", "1000000"},
      {"--ratio=5/4,7/4", "22"},
      {"--temperament", "12"},
      {"--mos", "19"},
      {"--join=7", "12"},
      {"-f", "scl", "31"},
      {"-f", "kbm", "12"},
      {"--edos=1..200", "--consistent=9"},
      {"--joins", "--edos=5..30"}};
  for (const std::vector<std::string> &args : tables) {
    const outcome plain = command(args);
    ASSERT_EQ(plain.status, 0) << args[0] << plain.err;
    for (const char *e : {"--equave=2", "--equave=2/1", "--equave=4/2",
                          "--equave=1200c", "--equave=1200.000c"}) {
      std::vector<std::string> with = args;
      with.insert(with.begin(), e);
      const outcome o = command(with);
      EXPECT_EQ(o.out, plain.out) << e << " " << args[0];
      EXPECT_EQ(o.err, plain.err) << e << " " << args[0];
      EXPECT_EQ(o.status, plain.status) << e << " " << args[0];
    }
    if (args[0].rfind("--edos", 0) == 0 || args[0] == "--joins") continue;
    std::vector<std::string> named = args;
    named.back() += "edo";
    EXPECT_EQ(command(named).out, plain.out) << named.back();
  }
  EXPECT_EQ(command({"--equave=2"}, "31").out, command({}, "31").out);
}

TEST(EquaveTable, MisuseSaysWhat) {
  expectrefused({
      {{"--harmonics", "--equave=3/2", "13edt"},
       "N '13edt' divides 3/1, but --equave gives 3/2; give one of them"},
      {{"--equave=2", "13edt"}, "divides 3/1, but --equave gives 2/1"},
      {{"--harmonics", "7edf", "--equave=3"}, "divides 3/2, but --equave"},
      {{"--harmonics", "12x"}, "'12x' is not a whole number"},
      {{"--harmonics", "13edq"}, "N '13edq' divides no interval"},
      {{"--harmonics", "13ed"}, "N '13ed' divides no interval"},
      {{"--harmonics", "13ed1/2"}, "N '13ed1/2' divides no interval"},
      {{"--harmonics", "--equave=1/2", "5"}, "the equave is above 1/1"},
      {{"--harmonics", "--equave=three", "5"}, "invalid --equave 'three'"},
      {{"--harmonics", "--equave=2147483648/3", "5"}, "below 2^31"},
      {{"--harmonics", "--val=13", "--equave=3", "13"},
       "a val maps the primes"},
      {{"--harmonics", "13edtc"}, "divides no interval"},
      // Its range says nothing of a head alone, which it does not have.
      {{"--equave=3", "2147483648"},
       "'2147483648' is out of range for the step table of 3/1 (1 to "
       "2147483647)"},
  });
  expectrefused({{{"0edt"}, "the step table of 3/1 needs an N of 1 or more"},
                 {{"--equave=3/2", "--", "-4"},
                  "the step table of 3/2 needs an N of 1 or more"}});
  const outcome input = command({"--equave=3"}, "0");
  EXPECT_EQ(input.status, 1);
  EXPECT_NE(input.err.find("needs an N of 1 or more"), std::string::npos);
  for (const char *args : {"0edt", "-1edt"}) {
    const outcome o = command({"--harmonics", args});
    EXPECT_NE(o.status, 0) << args;
  }
}

// The step table by brute force over every n/d with terms up to `most`:
// the ratios of a table's primes with 1 < n/d <= E, each on the step that
// the closest counts of its primes add up to, or on its nearest step where
// those counts do not send E to N or with -d; the simplest of a step the
// one of the smallest n d, then the nearer. Each row is its step and a
// list of up to `places` ratios a table.
std::vector<std::string> referencesteps(
    int64_t n, uint64_t p, uint64_t q,
    const std::vector<std::vector<int>> &tables, int most, int places,
    bool direct) {
  const int primelist[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
  std::map<int, int64_t> val;
  for (int prime : primelist) val[prime] = referencestep(prime, 1, n, p, q);
  const auto exponents = [&](int64_t a, int64_t b) {
    std::map<int, int> e;
    for (int prime : primelist) {
      for (; a % prime == 0; a /= prime) ++e[prime];
      for (; b % prime == 0; b /= prime) --e[prime];
    }
    if (a != 1 || b != 1) e[0] = 1;  // a prime past 23
    return e;
  };
  int64_t ofsteps = 0;
  for (const auto &[prime, e] : exponents(p, q)) ofsteps += e * val[prime];
  const bool byval = !direct && ofsteps == n;
  struct found {
    int64_t cost;
    long double distance;
    int a;
    int b;
  };
  std::map<std::pair<int64_t, size_t>, std::vector<found>> cells;
  for (int a = 2; a <= most; ++a)
    for (int b = 1; b < a; ++b) {
      if (std::gcd(a, b) != 1 ||
          static_cast<uint64_t>(a) * q > p * static_cast<uint64_t>(b))
        continue;
      const std::map<int, int> e = exponents(a, b);
      int64_t step = byval ? 0 : referencestep(a, b, n, p, q);
      if (byval)
        for (const auto &[prime, x] : e) step += x * val[prime];
      if (step < 1 || step > n) continue;
      const long double error = step - n * logratio(a, b) / logratio(p, q);
      for (size_t t = 0; t < tables.size(); ++t) {
        bool in = true;
        for (const auto &[prime, x] : e)
          if (x != 0 && std::find(tables[t].begin(), tables[t].end(), prime) ==
                            tables[t].end())
            in = false;
        if (in)
          cells[{step, t}].push_back({int64_t{a} * b, std::fabs(error), a, b});
      }
    }
  std::vector<std::string> rows;
  for (int64_t step = 1; step <= n; ++step) {
    std::string row = std::to_string(step);
    for (size_t t = 0; t < tables.size(); ++t) {
      std::vector<found> &c = cells[{step, t}];
      std::sort(c.begin(), c.end(), [](const found &x, const found &y) {
        if (x.cost != y.cost) return x.cost < y.cost;
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.a < y.a;
      });
      row += ",";
      for (int i = 0; i < places && i < static_cast<int>(c.size()); ++i)
        row += (i > 0 ? " " : "") + std::to_string(c[i].a) + "/" +
               std::to_string(c[i].b);
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> steprows(const std::vector<std::string> &args) {
  std::vector<std::string> with = {"-f", "csv"};
  with.insert(with.end(), args.begin(), args.end());
  const outcome o = command(with);
  EXPECT_EQ(o.status, 0) << o.err;
  std::vector<std::string> rows;
  for (const std::string &line : split(o.out, "\n"))
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') rows.push_back(line);
  return rows;
}

TEST(EquaveSteps, MatchTheReferenceOverEveryRatio) {
  struct kind {
    uint64_t p;
    uint64_t q;
    const char *limits;  // for -l, or null for the default
    std::vector<std::vector<int>> tables;
  };
  const std::vector<kind> kinds = {
      {3, 1, nullptr, {{3, 5, 7}, {3, 5, 7, 11, 13}}},
      {3, 1, "5,7", {{3, 5}, {3, 5, 7}}},
      {3,
       2,
       nullptr,
       {{2, 3, 5}, {2, 3, 5, 7}, {2, 3, 5, 7, 11}, {2, 3, 5, 7, 11, 13}}},
      {9, 4, "5,7", {{2, 3, 5}, {2, 3, 5, 7}}},
      {6, 1, "3.5.7,2.3.7", {{3, 5, 7}, {2, 3, 7}}},
      {7, 4, "7", {{2, 3, 5, 7}}},
      {13, 4, "2.5.13", {{2, 5, 13}}},
      {8, 5, "5.7.11", {{5, 7, 11}}},
      {7, 1, "3.5.7.11", {{3, 5, 7, 11}}}};
  for (const kind &k : kinds)
    for (int64_t n = 1; n <= 40; n += (n < 14 ? 1 : 5))
      for (bool direct : {false, true}) {
        const std::string e =
            "--equave=" + std::to_string(k.p) + "/" + std::to_string(k.q);
        std::vector<std::string> args = {e, "--max-term=60", "-n", "3",
                                         std::to_string(n)};
        if (k.limits) args.insert(args.begin(), std::string("-l") + k.limits);
        if (direct) args.insert(args.begin(), "-d");
        EXPECT_EQ(steprows(args),
                  referencesteps(n, k.p, k.q, k.tables, 60, 3, direct))
            << testing::PrintToString(args);
      }
}

TEST(EquaveSteps, HeadsSayHowRatiosArePlaced) {
  const std::pair<std::vector<std::string>, const char *> heads[] = {
      {{"-f", "text", "13edt"},
       "Ratios of 13 steps of 3/1 (13edt), 146.304 ¢ a step, about "
       "8.202edo; the octave 8\\13edt (1170.43 ¢), the twelfth 13\\13edt "
       "(1901.96 ¢): by the closest counts ⟨13 19 23 28 30] of 3.5.7.11.13"},
      {{"-f", "text", "-l", "3.5.7", "13edt"},
       "by the closest counts ⟨13 19 23] of 3.5.7\n"},
      {{"-f", "text", "9ed9/4"},
       "the closest counts of the primes send 9/4 to 8 steps, not 9, so each "
       "ratio goes on its nearest step"},
      {{"-f", "text", "-l", "5", "5edphi"},
       "φ is no ratio of the primes up to 23, so each ratio goes on its "
       "nearest step"},
      {{"-f", "text", "-d", "7edf"}, "each ratio on its nearest step"}};
  for (const auto &h : heads) {
    const outcome o = command(h.first);
    EXPECT_NE(o.out.find(h.second), std::string::npos) << o.out;
  }
  // The pages give 63/50 for step 4 of 7edf; the simplest is 5/4.
  EXPECT_EQ(steprows({"-l", "5", "7edf"}).at(3), "4,5/4");
  // The last step holds E itself.
  EXPECT_EQ(steprows({"-l", "7", "22ed7/4"}).back(), "22,7/4");
  EXPECT_EQ(steprows({"-l", "3.5.7", "13edt"}).back(), "13,3/1");
  expectrefused({{{"-l", "3.5.7", "13"}, "--limits takes subgroups"},
                 {{"-l", "3.4.7", "13edt"}, "invalid --limits '3.4.7'"},
                 {{"-l", "5.3", "13edt"}, "invalid --limits '5.3'"}});
}

// The text of the step table against one laid out here from its CSV: each
// column as wide as its name and its widest cell over every row, the step
// and cents to the right, two spaces apart; and the first rows of the
// largest N come without a walk over its steps, within a few seconds of
// processor time where that walk takes a minute.
// A step that no ratio of a table lands on is marked as in the octave's
// step table, format by format: step 1 of 100 in the 5-limit, and of
// 100edt in 3.5, hold none.
TEST(EquaveSteps, AStepWithoutRatioIsMarkedAsInTheOctave) {
  const std::vector<std::vector<std::string>> marks = {
      {"text", "   1  ?\n", "   1  ?\n"},
      {"wikitable", "| 1 || ?\n", "| 1 || ?\n"},
      {"code", "| | 1<br>| | ?<br>", "| | 1<br>| | ?<br>"},
      {"markdown", "| 1 | ? |\n", "| 1 | ? |\n"},
      {"csv", "\n1,\n", "\n1,\n"},
      {"tsv", "\n1\t\n", "\n1\t\n"},
      {"json", "\"ratios\":[null]", "\"3.5\":null"}};
  for (const std::vector<std::string> &m : marks) {
    const outcome octave =
        command({"-f", m[0], "-l", "5", "--steps=1..2", "100"});
    const outcome tritave =
        command({"-f", m[0], "-l", "3.5", "--steps=1..2", "100edt"});
    EXPECT_NE(octave.out.find(m[1]), std::string::npos) << m[0];
    EXPECT_NE(tritave.out.find(m[2]), std::string::npos) << m[0] << "\n"
                                                         << tritave.out;
  }
  // JSON's errors of a step without ratio are null too, and a ratio a
  // string.
  const outcome json = command(
      {"-f", "json", "-c", "-r", "-l", "3.5", "--steps=1..9", "100edt"});
  EXPECT_NE(
      json.out.find("\"3.5\":null,\"error3.5\":null,\"relerror3.5\":null"),
      std::string::npos);
  EXPECT_NE(json.out.find("\"3.5\":\""), std::string::npos) << json.out;
}

TEST(EquaveSteps, TextIsAsWideAsItsCellsAndStreams) {
  const std::vector<std::vector<std::string>> cases = {
      {"-c", "-l", "3.5.7", "13edt"},
      {"-c", "-l", "3.5.7", "--skip-empty", "5000edt"},
      {"-c", "-l", "3.5", "--max-term=30", "2000edt"},
      {"-c", "-l", "7", "--steps=3..40", "1000ed7/4"},
      {"-u", "-c", "-l", "5", "31edf"},
      {"-l", "5", "--equave=phi", "300"},
      {"-c", "-l", "3.5", "--max-term=2", "13edt"}};
  for (const std::vector<std::string> &args : cases) {
    std::vector<std::string> text = {"-f", "text"};
    std::vector<std::string> csv = {"-f", "csv"};
    text.insert(text.end(), args.begin(), args.end());
    csv.insert(csv.end(), args.begin(), args.end());
    const std::vector<std::string> fields = split(command(csv).out, "\n");
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 1; i < fields.size(); ++i) {
      if (fields[i].empty()) continue;
      const std::vector<std::string> f = split(fields[i], ",");
      // step, cents, then each ratio with its error: "27/25 (+56.958)", or
      // ? where the step holds none.
      std::vector<std::string> row = {f[0], f[1]};
      for (size_t c = 2; c + 1 < f.size(); c += 2)
        row.push_back(f[c].empty() ? "?" : f[c] + " (" + f[c + 1] + ")");
      if (!std::count(args.begin(), args.end(), "-c")) {
        row = {f[0]};
        for (size_t c = 1; c < f.size(); ++c)
          row.push_back(f[c].empty() ? "?" : f[c]);
      }
      rows.push_back(row);
    }
    const std::vector<std::string> lines = split(command(text).out, "\n");
    ASSERT_GE(lines.size(), 3u) << lines[0];
    std::vector<std::string> names;
    for (const std::string &name : split(lines[2], "  "))
      if (!name.empty())
        names.push_back(name.substr(name.find_first_not_of(' ')));
    std::vector<size_t> widths;
    for (const std::string &name : names) widths.push_back(name.size());
    for (const std::vector<std::string> &row : rows) {
      ASSERT_EQ(row.size(), names.size()) << testing::PrintToString(args);
      for (size_t c = 0; c < row.size(); ++c)
        widths[c] = std::max(widths[c], row[c].size());
    }
    const auto laid = [&](const std::vector<std::string> &row) {
      std::string line;
      for (size_t c = 0; c < row.size(); ++c) {
        const std::string pad(widths[c] - row[c].size(), ' ');
        const bool right = c == 0 || (c == 1 && names[1] == "Cents");
        line +=
            (c == 0 ? "" : "  ") +
            (right ? pad + row[c] : row[c] + (c + 1 < row.size() ? pad : ""));
      }
      return line.substr(0, line.find_last_not_of(' ') + 1);
    };
    std::vector<std::string> expected = {laid(names)};
    for (const std::vector<std::string> &row : rows)
      expected.push_back(laid(row));
    const std::vector<std::string> written(lines.begin() + 2, lines.end() - 1);
    EXPECT_EQ(written, expected) << testing::PrintToString(args);
  }
  const outcome first = run("/bin/sh", "", nullptr,
                            {"-c", "ulimit -t 8; \"$0\" \"$@\" | head -c 65536",
                             EDORATIOS_PROGRAM, "-f", "text", "2147483647edt"});
  ASSERT_EQ(first.out.size(), 65536u) << first.err;
  const std::string head = "Ratios of 2147483647 steps of 3/1 (2147483647edt)";
  EXPECT_EQ(first.out.substr(0, head.size()), head);
}

// The search over N of an equave against the reference's limits, N by N,
// and its filters and records against the rows of the whole range.
TEST(EquaveEdos, RowsFiltersAndRecordsMatchTheReference) {
  struct ratio {
    uint64_t p;
    uint64_t q;
  };
  for (const ratio r : {ratio{3, 1}, ratio{3, 2}, ratio{9, 4}}) {
    const std::string e =
        "--equave=" + std::to_string(r.p) + "/" + std::to_string(r.q);
    const auto rowsof = [&](const std::vector<std::string> &more) {
      std::vector<std::string> args = {"--edos=1..80", e,    "-f",
                                       "csv",          "-l", "5"};
      args.insert(args.end(), more.begin(), more.end());
      const outcome o = command(args);
      EXPECT_EQ(o.status, 0) << o.err;
      std::vector<std::vector<std::string>> rows;
      for (const std::string &line : split(o.out, "\n"))
        if (!line.empty() && line[0] >= '0' && line[0] <= '9')
          rows.push_back(split(line, ","));
      return rows;
    };
    const auto all = rowsof({});
    ASSERT_EQ(all.size(), 80u);
    std::vector<std::string> consistent9;
    std::vector<std::string> consistent8;
    std::vector<std::string> distinct8;
    std::vector<std::string> records;
    int record = -1;
    for (int64_t n = 1; n <= 80; ++n) {
      const std::vector<std::string> &row = all[n - 1];
      const std::pair<int, int> want = referencelimits(n, r.p, r.q, 30);
      const int consistent = std::stoi(row.at(1));
      const int distinct = std::stoi(row.at(2));
      if (want.first < 30) {
        EXPECT_EQ(consistent, want.first) << n << e;
      }
      if (want.second < 30) {
        EXPECT_EQ(distinct, want.second) << n << e;
      }
      // The error of 2 in percent of a step, from its reference step.
      const long double exact = n * logratio(2, 1) / logratio(r.p, r.q);
      const long double error = referencestep(2, 1, n, r.p, r.q) - exact;
      EXPECT_NEAR(std::stod(row.at(3)), static_cast<double>(100 * error), 0.051)
          << n << e;
      if (consistent >= 9) consistent9.push_back(row[0]);
      if (consistent >= 8) consistent8.push_back(row[0]);
      if (distinct >= 8) distinct8.push_back(row[0]);
      if (consistent >= record) {
        record = consistent;
        records.push_back(row[0]);
      }
    }
    std::vector<std::string> filtered;
    for (const auto &row : rowsof({"--consistent=9"}))
      filtered.push_back(row[0]);
    EXPECT_EQ(filtered, consistent9) << e;
    // Whole-number limits need not be odd.
    filtered.clear();
    for (const auto &row : rowsof({"--consistent=8"}))
      filtered.push_back(row[0]);
    EXPECT_EQ(filtered, consistent8) << e;
    filtered.clear();
    for (const auto &row : rowsof({"--distinct=8"})) filtered.push_back(row[0]);
    EXPECT_EQ(filtered, distinct8) << e;
    std::vector<std::string> kept;
    for (const auto &row : rowsof({"--records"})) kept.push_back(row[0]);
    EXPECT_EQ(kept, records) << e;
  }
  // 13edt tempers out 245/243, the comma of Bohlen-Pierce: 5 and 7 in
  // 3.5.7 at 19 and 23 steps, 3^5 at 65, 5 7^2 at 19 + 46.
  std::string tempering;
  for (int64_t n = 1; n <= 100; ++n)
    if (referencestep(5, 1, n, 3, 1) + 2 * referencestep(7, 1, n, 3, 1) ==
        5 * referencestep(3, 1, n, 3, 1))
      tempering += std::to_string(n) + ",";
  EXPECT_NE(tempering.find("13,"), std::string::npos);
  const outcome bp = command(
      {"--edos=1..100", "--equave=3", "--tempers=245/243", "-f", "csv"});
  std::string kept;
  for (const std::string &line : split(bp.out, "\n"))
    if (!line.empty() && line[0] >= '0' && line[0] <= '9')
      kept += split(line, ",").at(0) + ",";
  EXPECT_EQ(kept, tempering);
  expectrefused({{{"--join=12", "13edt"},
                  "--join joins divisions of the octave alone; it takes no "
                  "equave but 2, not 3/1"},
                 {{"--joins", "--edos=5..9", "--equave=3/2"},
                  "--joins joins divisions of the octave alone"}});
}

// The tuning files of N's steps of an equave: k / N of its cents, from
// long doubles, and the equave itself last, as the ratio it is or
// its cents; the keyboard's formal octave is N, and a dump's key N above
// the base is the equave above it.
TEST(EquaveTuning, ScalesEndOnTheEquave) {
  struct scalecase {
    const char *n;
    long double cents;
    const char *last;
    const char *description;
  };
  // Scala files are read as ASCII, so that phi is spelt out.
  const scalecase cases[] = {
      {"13edt", 1200 * std::log2(3.0L), "3/1", "13 equal steps of 3/1"},
      {"7edf", 1200 * std::log2(1.5L), "3/2", "7 equal steps of 3/2"},
      {"9ed9/4", 1200 * std::log2(2.25L), "9/4", "9 equal steps of 9/4"},
      {"5edphi", 1200 * std::log2((1 + std::sqrt(5.0L)) / 2), nullptr,
       "5 equal steps of phi"},
      {"3ed1901.955c", 1901.955L, "1901.955", "3 equal steps of 1901.955c"},
      {"4ed1901c", 1901.0L, "1901.0", "4 equal steps of 1901c"}};
  for (const scalecase &c : cases) {
    const outcome o = command({"-f", "scl", c.n});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = split(o.out, "\n");
    const int64_t n = std::stoll(c.n);
    ASSERT_EQ(lines.size(), static_cast<size_t>(6 + n)) << o.out;
    EXPECT_EQ(lines.at(2), c.description);
    EXPECT_EQ(lines.at(3), " " + std::to_string(n));
    for (int64_t k = 1; k < n; ++k)
      EXPECT_NEAR(std::stod(lines.at(4 + k)),
                  static_cast<double>(c.cents * k / n), 1e-6)
          << c.n << " " << k;
    if (c.last != nullptr)
      EXPECT_EQ(lines.at(4 + n), std::string(" ") + c.last) << c.n;
    else
      EXPECT_NEAR(std::stod(lines.at(4 + n)), static_cast<double>(c.cents),
                  1e-6);
  }
  const outcome keyboard = command({"-f", "kbm", "13edt"});
  EXPECT_NE(keyboard.out.find("formal octave:\n13\n"), std::string::npos);
  const std::string path = tempfile("");
  const outcome written = command({"-f", "syx", "13edt"}, "", path.c_str());
  ASSERT_EQ(written.status, 0) << written.err;
  const std::string bytes = readfile(path);
  std::remove(path.c_str());
  ASSERT_EQ(bytes.size(), 408u);
  const auto key = [&](int k) {
    const auto b = [&](int i) {
      return static_cast<unsigned char>(bytes[22 + 3 * k + i]);
    };
    return b(0) + (b(1) * 128 + b(2)) / 16384.0L;
  };
  // Key 73, 13 above the base at 60, is 3/1 above it: 60 + 19.01955.
  EXPECT_NEAR(static_cast<double>(key(73)), 79.01955, 1.0 / 16384);
  EXPECT_NEAR(static_cast<double>(key(61) - key(60)), 1.46304, 1.0 / 16384);
  const outcome mos =
      command({"-f", "scl", "--mos", "--generator=2", "--notes=3", "7edphi"});
  ASSERT_EQ(mos.status, 0) << mos.err;
  EXPECT_EQ(split(mos.out, "\n").at(2),
            "The 3-note moment-of-symmetry scale of 7 equal steps by 2 steps, "
            "1 period in phi");
  expectrefused({{{"-f", "scl", "--just", "-l", "7", "13edt"},
                  "--just is of the octave's step table alone"}});
}

// The ratio table of an equave: each ratio's step by the closest counts of
// its primes and its nearest step, from the reference's powers.
TEST(EquaveRatios, StepsMatchTheReference) {
  struct ratio {
    uint64_t p;
    uint64_t q;
  };
  const std::vector<std::pair<int, int>> asked = {
      {5, 4}, {7, 4}, {9, 8}, {3, 2}, {3, 1}, {2, 1}, {81, 80}, {16, 15}};
  for (const ratio r : {ratio{3, 1}, ratio{3, 2}, ratio{9, 4}})
    for (int64_t n = 1; n <= 60; n += 3) {
      const std::string e =
          "--equave=" + std::to_string(r.p) + "/" + std::to_string(r.q);
      const outcome o = command({"--ratio=5/4,7/4,9/8,3/2,3,2,81/80,16/15", e,
                                 "-l", "7", "-f", "csv", std::to_string(n)});
      ASSERT_EQ(o.status, 0) << o.err;
      std::vector<std::vector<std::string>> rows;
      for (const std::string &line : split(o.out, "\n"))
        if (!line.empty() && line[0] >= '0' && line[0] <= '9')
          rows.push_back(split(line, ","));
      ASSERT_EQ(rows.size(), asked.size());
      for (size_t i = 0; i < asked.size(); ++i) {
        const int a = asked[i].first;
        const int b = asked[i].second;
        int64_t valstep = 0;
        int64_t rest[2] = {a, b};
        for (int prime : {2, 3, 5, 7})
          for (int side = 0; side < 2; ++side)
            for (; rest[side] % prime == 0; rest[side] /= prime)
              valstep +=
                  (side == 0 ? 1 : -1) * referencestep(prime, 1, n, r.p, r.q);
        EXPECT_EQ(rows[i].at(2), std::to_string(valstep)) << a << "/" << b;
        EXPECT_EQ(rows[i].at(5),
                  std::to_string(referencestep(a, b, n, r.p, r.q)))
            << n << e << " " << a << "/" << b;
      }
    }
  // The head names the primes of its counts, the limits' and every other
  // that a ratio holds: 17 of 17/16, and 23 with the primes below it.
  for (const auto &[ratios, last] : std::vector<std::pair<std::string, int>>{
           {"17/16", 17}, {"5/4,23/16", 23}, {"5/4", 13}}) {
    std::string counts;
    std::string primes;
    for (int p : {2, 3, 5, 7, 11, 13, 17, 19, 23})
      if (p <= last) {
        counts +=
            (p == 2 ? "" : " ") + std::to_string(referencestep(p, 1, 13, 3, 1));
        primes += (p == 2 ? "" : ".") + std::to_string(p);
      }
    const outcome o = command({"--ratio=" + ratios, "-f", "text", "13edt"});
    const std::string head = split(o.out, "\n").at(0);
    EXPECT_TRUE(
        head.size() > counts.size() &&
        head.ends_with("by the closest counts ⟨" + counts + "] of " + primes))
        << head;
  }
  // Exponents are the same ratio as its terms.
  const outcome terms = command({"--ratio=81/80", "-f", "csv", "13edt"});
  const outcome kets = command({"--ratio=[-4 4 -1>", "-f", "csv", "13edt"});
  const std::string termsrow = split(terms.out, "\n").at(1);
  const std::string ketsrow = split(kets.out, "\n").at(1);
  EXPECT_EQ(termsrow.substr(termsrow.find(',')),
            ketsrow.substr(ketsrow.find(',')));
  const outcome past = command({"--ratio=[0 2000000>", "13edt"});
  EXPECT_EQ(past.status, 1);
  EXPECT_NE(past.err.find("an exponent passes 2^20"), std::string::npos);
}

// JSON writes its numbers bare: no plus sign before an error, in every
// table of another equave.
TEST(EquaveTable, JsonNumbersHaveNoPlusSign) {
  const std::vector<std::vector<std::string>> tables = {
      {"--harmonics", "13edt"},
      {"-c", "-r", "-n", "2", "7edf"},
      {"--edos=1..30", "--equave=3"},
      {"--ratio=5/4,3", "13edt"}};
  for (std::vector<std::string> args : tables) {
    args.insert(args.begin(), {"-f", "json"});
    const outcome o = command(args);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.find(":+"), std::string::npos) << args[2];
    EXPECT_EQ(o.out.find("\"+"), std::string::npos) << args[2];
  }
}

// A long --tempers is cut in the caption at a whole character and marked,
// alike in the octave and in another equave, so that a caption stays text.
TEST(EquaveEdos, ALongListOfCommasIsCutAtAWholeCharacter) {
  // 81/80 first puts the 1,024th byte inside a ⟩, where a plain cut would
  // split it.
  std::string commas = "81/80";
  for (int i = 0; i < 200; ++i) commas += ",[-4 4 -1⟩";
  std::string heads[2];
  int which = 0;
  for (const char *equave : {"--equave=2", "--equave=3"}) {
    const outcome o =
        command({"--edos=1..20", equave, "--tempers=" + commas, "-f", "text"});
    EXPECT_EQ(o.status, 0) << equave << ": " << o.err;
    const std::string head = o.out.substr(0, o.out.find('\n'));
    const size_t from = head.find("temper out ");
    const size_t at = head.rfind("…");
    ASSERT_NE(from, std::string::npos) << equave << ": " << head;
    ASSERT_NE(at, std::string::npos) << equave << ": " << head;
    const std::string kept = head.substr(from + 11, at - from - 11);
    EXPECT_LE(kept.size(), 1024u) << equave;
    EXPECT_GT(kept.size(), 1000u) << equave;
    EXPECT_EQ(commas.compare(0, kept.size(), kept), 0) << equave;
    const unsigned char next = commas[kept.size()];
    EXPECT_NE(next & 0xc0, 0x80) << equave << ": cut inside a character";
    heads[which++] = kept;
  }
  EXPECT_EQ(heads[0], heads[1]);
}

}  // namespace
