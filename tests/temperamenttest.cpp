// The table of what N tempers against its definitions: the mapping from
// quadruple-precision logarithms, commas that map to 0 and generate the
// whole lattice, checked by its Gram determinant, and the TE tuning solved
// straight from the weighted least squares; the lattice check itself on
// bases that miss part of the lattice; and the faults of a subgroup named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "harmonicsreference.h"
#include "lattice.h"
#include "normalform.h"
#include "process.h"
#include "subgroupreference.h"

// Runs the tool through command, takes its JSON apart with rowsof and works each row out again
// from the elements' exponents, in 128-bit floats and integers, so that the tool's own arithmetic
// is never the yardstick. Mapping, commas, lattice and tuning are checked in that order, as the
// later ones are computed from the mapping already found equal. Other tests hold rows worked out
// by hand, call the lattice functions directly on small and pseudorandom maps, and match exit
// statuses and messages for wrong arguments.
extern "C" __float128 log2q(__float128);
extern "C" __float128 sqrtq(__float128);

namespace {

// The JSON rows the tool writes, taken apart: the one shape they have.
struct jsonrow {
  // The elements joined by dots, as in "2.9.7/5", which elementsof splits again.
  std::string subgroup;
  std::vector<std::string> commas;  // "" for null
  // One list of exponents for each comma, counted over the subgroup's elements and not over the
  // primes.
  std::vector<std::vector<int64_t>> monzos;
  std::vector<int64_t> mapping;
  long double stretch;
  long double error;
  long double relerror;
};

// Needs `at` on the opening bracket and leaves it just past the closing one, so that a caller can
// go on from there. An empty list gives no values. Each comma must be followed by a number, as the
// loop moves on only by what strtoll has read.
std::vector<int64_t> integers(const std::string &text, size_t &at) {
  std::vector<int64_t> values;
  ++at;  // [
  while (text[at] != ']') {
    char *end = nullptr;
    values.push_back(std::strtoll(text.c_str() + at, &end, 10));
    at = end - text.c_str();
    if (text[at] == ',') ++at;
  }
  ++at;
  return values;
}

// Gives the place just past the colon: the key and three characters more, two quotes and a colon.
// The opening quote in the search keeps "error" from matching inside "relerror".
size_t after(const std::string &line, const std::string &key) {
  const size_t at = line.find("\"" + key + "\":");
  EXPECT_NE(at, std::string::npos) << key << " in " << line;
  return at + key.size() + 3;
}

std::vector<jsonrow> rowsof(const std::string &json) {
  std::vector<jsonrow> rows;
  // A row is a line that starts with a brace, so the lines around the rows are passed over.
  for (size_t from = json.find("\n{"); from != std::string::npos;
       from = json.find("\n{", from + 1)) {
    const std::string line =
        json.substr(from + 1, json.find('\n', from + 1) - from - 1);
    jsonrow row;
    size_t at = after(line, "subgroup") + 1;
    row.subgroup = line.substr(at, line.find('"', at) - at);
    at = after(line, "commas") + 1;
    while (line[at] != ']') {
      // Only null starts with an n here, as a comma written out starts with its quote; the step of
      // 4 is the length of null.
      if (line[at] == 'n') {
        row.commas.push_back("");
        at += 4;
      } else {
        const size_t close = line.find('"', at + 1);
        row.commas.push_back(line.substr(at + 1, close - at - 1));
        at = close + 1;
      }
      if (line[at] == ',') ++at;
    }
    // Steps over the outer bracket only, as integers wants to stand on the inner one; with no
    // commas the next character is the closing bracket and the loop does not run.
    at = after(line, "monzos") + 1;
    while (line[at] == '[') {
      row.monzos.push_back(integers(line, at));
      if (line[at] == ',') ++at;
    }
    at = after(line, "mapping");
    row.mapping = integers(line, at);
    row.stretch = std::strtold(line.c_str() + after(line, "stretch"), nullptr);
    row.error = std::strtold(line.c_str() + after(line, "error"), nullptr);
    row.relerror =
        std::strtold(line.c_str() + after(line, "relerror"), nullptr);
    rows.push_back(row);
  }
  return rows;
}

// x G^-1 y for the Gram matrix G of the elements, by solving G z = y.
quad dualproduct(std::vector<std::vector<quad>> g, std::vector<quad> y,
                 const std::vector<quad> &x) {
  // No pivoting is needed: a Gram matrix of independent elements is positive definite, so each
  // pivot is above 0. Elements that depend on each other would bring a division by 0. Both g and y
  // are copies, changed together so that the solution z stays the same.
  const size_t n = g.size();
  for (size_t c = 0; c < n; ++c)
    for (size_t r = c + 1; r < n; ++r) {
      const quad f = g[r][c] / g[c][c];
      for (size_t j = c; j < n; ++j) g[r][j] -= f * g[c][j];
      y[r] -= f * y[c];
    }
  std::vector<quad> z(n);
  // Back substitution from the last row up; the test before the decrement lets an unsigned r reach
  // 0 and stop.
  for (size_t r = n; r-- > 0;) {
    quad sum = y[r];
    for (size_t j = r + 1; j < n; ++j) sum -= g[r][j] * z[j];
    z[r] = sum / g[r][r];
  }
  quad result = 0;
  for (size_t i = 0; i < n; ++i) result += x[i] * z[i];
  return result;
}

// Checks every row of `--temperament -f json --precision=9` for N, the
// subgroups listed and the val's counts of the primes, if one is given.
void expectasdefined(int64_t n, const std::string &subgroups,
                     const std::vector<int64_t> &val = {}) {
  std::vector<std::string> args = {"--temperament", "-f", "json",
                                   "--precision=9", "--subgroups=" + subgroups};
  std::string valtext;
  for (int64_t count : val)
    valtext += (valtext.empty() ? "" : ",") + std::to_string(count);
  if (!val.empty()) args.push_back("--val=" + valtext);
  if (!val.empty())
    args.push_back("-l" + std::to_string(smallprimes[val.size() - 1]));
  if (val.empty()) args.push_back(std::to_string(n));
  const outcome result = command(args);
  const std::string name = std::to_string(n) + " " + subgroups;
  ASSERT_EQ(result.status, 0) << name << ": " << result.err;
  const std::vector<jsonrow> rows = rowsof(result.out);
  ASSERT_EQ(rows.size(),
            static_cast<size_t>(
                std::count(subgroups.begin(), subgroups.end(), ',') + 1))
      << name;
  for (const jsonrow &row : rows) {
    const std::string at = name + ": " + row.subgroup;
    const std::vector<element> elements = elementsof(row.subgroup);
    const size_t k = elements.size();
    std::vector<quad> sizes(k);
    std::vector<std::vector<quad>> g(k, std::vector<quad>(k));
    std::vector<int64_t> mapping(k);
    for (size_t i = 0; i < k; ++i) {
      const element &e = elements[i];
      sizes[i] = log2q(e.a) - log2q(e.b);
      if (val.empty()) {
        mapping[i] = referenceratioof(n, e.a, e.b).nearest;
      } else {
        mapping[i] = 0;
        for (size_t p = 0; p < val.size(); ++p)
          mapping[i] += e.exponents[p] * val[p];
      }
      for (size_t j = 0; j < k; ++j)
        for (int p = 0; p < 9; ++p) {
          const quad l = log2q(smallprimes[p]);
          g[i][j] += quad(e.exponents[p]) * elements[j].exponents[p] * l * l;
        }
    }
    ASSERT_EQ(row.mapping, mapping) << at;

    // k - 1 commas, each mapped to 0, above 1, by rising Tenney height, as
    // a ratio where both terms are below 2^63; and the lattice they
    // generate has the covolume of the whole kernel, |m| / gcd(m).
    ASSERT_EQ(row.monzos.size(), k - 1) << at;
    ASSERT_EQ(row.commas.size(), k - 1) << at;
    quad height = 0;
    std::vector<std::vector<quad>> gram(k - 1, std::vector<quad>(k - 1));
    for (size_t c = 0; c + 1 < k; ++c) {
      const std::vector<int64_t> &x = row.monzos[c];
      ASSERT_EQ(x.size(), k) << at;
      wide steps = 0;
      std::vector<wide> y(9);
      for (size_t i = 0; i < k; ++i) {
        steps += wide(x[i]) * mapping[i];
        for (int p = 0; p < 9; ++p)
          y[p] += wide(x[i]) * elements[i].exponents[p];
      }
      EXPECT_TRUE(steps == 0) << at << " comma " << c;
      quad size = 0;
      quad tenney = 0;
      quad up = 0;
      quad down = 0;
      for (int p = 0; p < 9; ++p) {
        const quad l = log2q(smallprimes[p]);
        size += quad(y[p]) * l;
        tenney += quad(y[p] < 0 ? -y[p] : y[p]) * l;
        (y[p] > 0 ? up : down) += quad(y[p] < 0 ? -y[p] : y[p]) * l;
      }
      EXPECT_GT(static_cast<long double>(size), 0) << at << " comma " << c;
      EXPECT_GE(static_cast<long double>(tenney - height), -1e-20L) << at;
      height = tenney;
      std::string text;
      if (up < 64 && down < 64) {
        wide a = 1;
        wide b = 1;
        for (int p = 0; p < 9; ++p)
          for (wide e = 0; e < (y[p] < 0 ? -y[p] : y[p]); ++e)
            (y[p] > 0 ? a : b) *= smallprimes[p];
        if (a < (wide{1} << 63) && b < (wide{1} << 63))
          text = std::to_string(static_cast<uint64_t>(a)) + "/" +
                 std::to_string(static_cast<uint64_t>(b));
      }
      EXPECT_EQ(row.commas[c], text) << at << " comma " << c;
      for (size_t d = 0; d + 1 < k; ++d)
        for (size_t i = 0; i < k; ++i)
          gram[c][d] += quad(x[i]) * quad(row.monzos[d][i]);
    }
    int64_t common = 0;
    quad length = 0;
    for (int64_t m : mapping) {
      common = std::gcd(common, m);
      length += quad(m) * m;
    }
    const quad covolume = length / (quad(common) * common);
    const quad det = k == 1 ? 1 : determinant(gram);
    EXPECT_LT(fabsl(static_cast<long double>(det / covolume - 1)), 1e-15L)
        << at << ": Gram determinant " << static_cast<long double>(det)
        << ", kernel " << static_cast<long double>(covolume);

    // TE: the multiple c of the mapping closest to the sizes in the norm
    // G^-1, c = (m G^-1 J) / (m G^-1 m).
    std::vector<quad> m(k);
    for (size_t i = 0; i < k; ++i) m[i] = mapping[i];
    const quad c = dualproduct(g, sizes, m) / dualproduct(g, m, m);
    std::vector<quad> left(k);
    for (size_t i = 0; i < k; ++i) left[i] = c * m[i] - sizes[i];
    const quad stretch = 1200 * (c * m[0] - 1);
    const quad error = 1200 * sqrtq(dualproduct(g, left, left) / k);
    EXPECT_NEAR(static_cast<double>(row.stretch), static_cast<double>(stretch),
                1e-9)
        << at;
    EXPECT_NEAR(static_cast<double>(row.error), static_cast<double>(error),
                1e-9)
        << at;
    EXPECT_NEAR(static_cast<double>(row.relerror),
                static_cast<double>(error * n / 12),
                1e-12 * static_cast<double>(error * n / 12) + 1e-12)
        << at;
  }
}

const char primelimits[] =
    "2.3,2.3.5,2.3.5.7,2.3.5.7.11,2.3.5.7.11.13,2.3.5.7.11.13.17,"
    "2.3.5.7.11.13.17.19,2.3.5.7.11.13.17.19.23";
const char ofratios[] =
    "2.9.7/5,2.5.9/7.11/3,2.3.13/5,2.7/3.11/9.13/11.23/19,2.27/25.7/3,"
    "2.9.15.21,2.3/2.5/4.7/4.11/8.13/8.17/16.19/16.23/16,2.9/8.5";

TEST(Temperament, AsDefinedForManyNAndSubgroups) {
  // Beside small N, the list has values at the edges of integer and float types: 2^24 - 1, 2^30,
  // and 2^31 - 1 next to 2^31, up to 10^12.
  for (int64_t n : std::vector<int64_t>{1,
                                        2,
                                        3,
                                        5,
                                        7,
                                        12,
                                        17,
                                        20,
                                        22,
                                        31,
                                        41,
                                        53,
                                        72,
                                        94,
                                        270,
                                        311,
                                        665,
                                        1848,
                                        31920,
                                        1000003,
                                        16777215,
                                        123456789,
                                        1073741824,
                                        2147483647,
                                        2147483648,
                                        99999999977,
                                        999999999989,
                                        1000000000000}) {
    expectasdefined(n, primelimits);
    expectasdefined(n, ofratios);
  }
}

TEST(Temperament, AsDefinedUnderAVal) {
  // These subgroups reach the prime 23, so the val needs all nine counts.
  expectasdefined(17, primelimits, {17, 27, 40, 48, 59, 63, 70, 72, 77});
  expectasdefined(12, ofratios, {12, 19, 28, 34, 42, 44, 49, 51, 54});
  expectasdefined(7, "2.3.5,2.5.7", {7, 11, 16, 20});
  expectasdefined(500000003, "2.3.5,2.9.7/5",
                  {500000003, 792481256, 1160964055, 1403677468});
}

// The examples worked out by hand from the definitions.
TEST(Temperament, KnownCommasAndTunings) {
  struct known {
    const char *n;
    const char *subgroup;
    const char *row;  // as CSV writes it
  };
  // Cents to four significant digits and at least three decimals, the
  // relative error to three; a comma as a ratio while its terms are below
  // 2^63; the simplest basis, as the pages list it for 323.
  const known cases[] = {
      {"12", "2.3", "2.3,531441/524288,⟨12 19],+0.6167,0.6171,0.617"},
      {"12", "2.3.5", "2.3.5,81/80 128/125,⟨12 19 28],-1.560,3.106,3.11"},
      {"12", "2.3.5.7",
       "2.3.5.7,36/35 50/49 64/63,⟨12 19 28 34],-3.949,4.919,4.92"},
      {"31", "2.3.5",
       "2.3.5,81/80 393216/390625,⟨31 49 72],+0.9757,1.628,4.20"},
      {"22", "2.3", "2.3,34359738368/31381059609,⟨22 35],-2.251,2.247,4.12"},
      {"524", "2.5", "2.5,[1217 -524⟩,⟨524 1217],-0.1527,0.1527,6.67"},
      {"412", "2.3", "2.3,[-653 412⟩,⟨412 653],+0.004181,0.004181,0.144"},
      {"323", "2.3.5.7.11.13",
       "2.3.5.7.11.13,676/675 1001/1000 1375/1372 4096/4095 4375/4374,"
       "⟨323 512 750 907 1117 1195],+0.03501,0.2380,6.41"},
      {"--val=24d", "2.3.5.7",
       "2.3.5.7,36/35 50/49 64/63,⟨24 38 56 68] (contorted: 2 × 12),-3.949,"
       "4.919,9.84"},
  };
  for (const known &k : cases) {
    const outcome result =
        command({"--temperament", "-f", "csv",
                 std::string("--subgroups=") + k.subgroup, k.n});
    EXPECT_EQ(result.out,
              std::string("subgroup,commas,mapping,stretch,error,relerror\n") +
                  k.row + "\n")
        << k.n << " " << k.subgroup;
  }
}

// An interval that a plain search of commas found: its Tenney height, its
// numerator's and its exponents.
struct found {
  quad height;
  quad numerator;
  std::vector<int64_t> x;
};

// Of the intervals found, by rising height and then numerator, each taken
// where the list stays part of a basis of k elements, the first k - 1; or
// none where they are fewer.
std::vector<std::vector<int64_t>> basisof(std::vector<found> all, size_t k) {
  std::sort(all.begin(), all.end(), [](const found &a, const found &b) {
    return a.height != b.height ? a.height < b.height
                                : a.numerator < b.numerator;
  });
  std::vector<std::vector<int64_t>> basis;
  for (const found &f : all) {
    basis.push_back(f.x);
    if (!partofabasis(basis, k)) basis.pop_back();
    if (basis.size() == k - 1) return basis;
  }
  return {};
}

// The simplest comma basis of a val of the primes from its definition:
// every interval the val sends to 0 within a height, above 1, by rising
// Tenney height and then numerator, each taken where the list stays part
// of a basis; the height doubled until k - 1 are taken, which makes each
// the simplest of all, as every simpler one is in the list.
std::vector<std::vector<int64_t>> simplestcommas(
    const std::vector<int64_t> &val) {
  const size_t k = val.size();
  for (quad bound = 16;; bound *= 2) {
    std::vector<found> all;
    std::vector<int64_t> x(k);
    // The odd exponents within the bound, 2's from the val.
    const auto walk = [&](auto &&self, size_t i, quad height) -> void {
      if (i == k) {
        wide steps = 0;
        for (size_t j = 1; j < k; ++j) steps += wide(val[j]) * x[j];
        if (steps % val[0] != 0) return;
        x[0] = static_cast<int64_t>(-steps / val[0]);
        const quad total = height + (x[0] < 0 ? -x[0] : x[0]);
        if (total > bound) return;
        quad size = 0;
        quad up = 0;
        for (size_t j = 0; j < k; ++j) {
          const quad l = log2q(smallprimes[j]);
          size += quad(x[j]) * l;
          if (x[j] > 0) up += quad(x[j]) * l;
        }
        if (size <= 0) return;  // 1/1, or the other way up of another
        all.push_back({total, up, x});
        return;
      }
      const quad l = log2q(smallprimes[i]);
      for (int64_t e = 0; height + e * l <= bound; ++e)
        for (int64_t sign : {1, -1}) {
          if (e == 0 && sign < 0) continue;
          x[i] = sign * e;
          self(self, i + 1, height + e * l);
        }
      x[i] = 0;
    };
    walk(walk, 1, 0);
    const std::vector<std::vector<int64_t>> basis = basisof(all, k);
    if (!basis.empty()) return basis;
  }
}

// Up to 6 primes for many N, and up to 9, whose enumeration prunes the
// most, for a few N whose commas stay low enough for the plain search.
TEST(Temperament, CommasAreTheSimplestBasisOfAllTheKernel) {
  const std::vector<int> many = {5,  7,  10, 12, 15, 17, 19, 22, 24, 26,
                                 27, 29, 31, 34, 41, 46, 53, 58, 72, 80};
  const std::vector<int> few = {3, 12, 22, 32, 41, 72, 244};
  for (int count = 3; count <= 9; ++count) {
    std::string subgroup = "2";
    for (int p = 1; p < count; ++p)
      subgroup += "." + std::to_string(smallprimes[p]);
    for (int n : count <= 6 ? many : few) {
      const outcome result =
          command({"--temperament", "-f", "json", "--subgroups=" + subgroup,
                   std::to_string(n)});
      ASSERT_EQ(result.status, 0) << result.err;
      const std::vector<jsonrow> rows = rowsof(result.out);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].monzos, simplestcommas(rows[0].mapping))
          << n << " " << subgroup;
    }
  }
}

// The simplest comma basis of a val of a subgroup of three elements from
// its definition, as simplestcommas has it, over the exponents of the two
// elements past 2 in a box that holds every interval within the height:
// for two odd primes p and q on which their odd parts are independent, the
// exponents are those of p and q, at most the height over log2 p and
// log2 q, times the inverse of that 2 by 2 matrix.
std::vector<std::vector<int64_t>> simplestofthree(
    const std::vector<element> &e, const std::vector<int64_t> &val) {
  int p = 1;
  int q = 2;
  int64_t det = 0;
  for (int a = 1; a < 9 && det == 0; ++a)
    for (int b = a + 1; b < 9 && det == 0; ++b) {
      det = int64_t{e[1].exponents[a]} * e[2].exponents[b] -
            int64_t{e[1].exponents[b]} * e[2].exponents[a];
      p = a;
      q = b;
    }
  EXPECT_NE(det, 0);
  const long double lp = std::log2(static_cast<long double>(smallprimes[p]));
  const long double lq = std::log2(static_cast<long double>(smallprimes[q]));
  for (long double bound = 16;; bound *= 2) {
    const auto reach = [&](int a, int b) {
      return static_cast<int64_t>(
          (std::abs(a) * bound / lp + std::abs(b) * bound / lq) /
              static_cast<long double>(std::llabs(det)) +
          1);
    };
    const int64_t most1 = reach(e[2].exponents[q], e[2].exponents[p]);
    const int64_t most2 = reach(e[1].exponents[q], e[1].exponents[p]);
    std::vector<found> all;
    for (int64_t x1 = -most1; x1 <= most1; ++x1)
      for (int64_t x2 = -most2; x2 <= most2; ++x2) {
        const wide steps = wide(val[1]) * x1 + wide(val[2]) * x2;
        if (steps % val[0] != 0) continue;
        const std::vector<int64_t> x = {static_cast<int64_t>(-steps / val[0]),
                                        x1, x2};
        quad height = 0;
        quad size = 0;
        quad up = 0;
        for (int r = 0; r < 9; ++r) {
          const int64_t y = x[0] * e[0].exponents[r] + x1 * e[1].exponents[r] +
                            x2 * e[2].exponents[r];
          const quad l = log2q(smallprimes[r]);
          height += quad(std::llabs(y)) * l;
          size += quad(y) * l;
          if (y > 0) up += quad(y) * l;
        }
        if (size > 0 && height <= quad(bound)) all.push_back({height, up, x});
      }
    const std::vector<std::vector<int64_t>> basis = basisof(all, 3);
    if (!basis.empty()) return basis;
  }
}

// Subgroups of three elements, some of them not primes, to N in the
// thousands, where two commas may be near in height.
TEST(Temperament, CommasOfThreeElementsAreTheSimplestBasis) {
  for (const char *subgroup :
       {"2.3.5", "2.5.7", "2.11.13", "2.9.7/5", "2.3.13/5", "2.27/25.7/3",
        "2.9/8.5", "2.5.9/7", "2.11/9.13/7"}) {
    const std::vector<element> e = elementsof(subgroup);
    for (int n : {12, 31, 72, 311, 612, 1000, 1252, 1848, 2221}) {
      const outcome result =
          command({"--temperament", "-f", "json",
                   std::string("--subgroups=") + subgroup, std::to_string(n)});
      ASSERT_EQ(result.status, 0) << result.err;
      const std::vector<jsonrow> rows = rowsof(result.out);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].monzos, simplestofthree(e, rows[0].mapping))
          << n << " " << subgroup;
    }
  }
}

// A val of counts needs those of the primes the subgroups use, and no more.
TEST(Temperament, AValOfTheSubgroupsPrimesAlone) {
  const std::string body =
      command({"--temperament", "--subgroups=2.3,2.9", "-f", "csv", "12"}).out;
  for (const char *val : {"--val=12,19", "--val=12,19,28,34,42,44"}) {
    const outcome result =
        command({"--temperament", "--subgroups=2.3,2.9", "-f", "csv", val});
    EXPECT_EQ(result.status, 0) << val << ": " << result.err;
    EXPECT_EQ(result.out, body) << val;
  }
}

TEST(Temperament, DefaultSubgroupsGoUpToTheHighestLimit) {
  const outcome byDefault = command({"--temperament", "-f", "csv", "12"});
  const outcome listed =
      command({"--temperament", "-f", "csv",
               "--subgroups=2.3,2.3.5,2.3.5.7,2.3.5.7.11,2.3.5.7.11.13", "12"});
  EXPECT_EQ(byDefault.out, listed.out);
  const outcome seven =
      command({"--temperament", "-f", "csv", "-l", "7", "12"});
  EXPECT_EQ(seven.out, command({"--temperament", "-f", "csv",
                                "--subgroups=2.3,2.3.5,2.3.5.7", "12"})
                           .out);
}

// The check that a basis generates the kernel, on bases planted to miss.
TEST(Lattice, CheckFindsABasisThatMissesPartOfTheKernel) {
  const int64_t map[] = {12, 19, 28};
  // 81/80 and 128/125, both mapped to 0: -48 + 76 - 28 and 84 - 84.
  latticebasis whole = {2, {{-4, 4, -1}, {7, 0, -3}}};
  EXPECT_EQ(generateskernel(map, 3, whole), latticeok);
  latticebasis sub = whole;  // 81/80 squared: a sublattice of index 2
  for (int64_t &x : sub.vectors[0]) x *= 2;
  EXPECT_EQ(generateskernel(map, 3, sub), latticenotfull);
  latticebasis dropped = whole;
  // One vector cannot span a kernel of rank 2, even though it maps to 0 itself.
  dropped.count = 1;
  EXPECT_EQ(generateskernel(map, 3, dropped), latticenotfull);
  latticebasis wrong = {2, {{-4, 4, -1}, {1, 0, 0}}};  // 2/1 is not tempered
  EXPECT_EQ(generateskernel(map, 3, wrong), latticenotfull);
  // Replacing a vector by its sum with the other changes the basis but not the lattice, so the
  // check must not depend on which basis it is given.
  latticebasis sum = {2, {{-4, 4, -1}, {3, 4, -4}}};  // 81/80 times 128/125
  EXPECT_EQ(generateskernel(map, 3, sum), latticeok);
}

TEST(Lattice, KernelOfRandomMapsIsWholeAndReduced) {
  gram identity = {};
  for (int i = 0; i < maxelements; ++i) identity.entries[i][i] = 1;
  uint64_t state = 12345;
  for (int trial = 0; trial < 2000; ++trial) {
    const int k = 2 + trial % 8;
    int64_t map[maxelements];
    for (int i = 0; i < k; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const int bits = 1 + (trial / 8) % 34;
      map[i] = static_cast<int64_t>(state >> (64 - bits)) -
               (int64_t{1} << (bits - 1));
    }
    map[0] = map[0] == 0 ? 1 : map[0];
    latticebasis basis;
    ASSERT_EQ(kernelbasis(map, k, identity, basis), latticeok) << trial;
    ASSERT_EQ(basis.count, k - 1);
    // Size-reduced against the first vector: no later one is shortened by
    // adding or taking away a multiple of it.
    wide first = 0;
    for (int i = 0; i < k; ++i)
      first += wide(basis.vectors[0][i]) * basis.vectors[0][i];
    for (int a = 1; a < basis.count; ++a) {
      wide dot = 0;
      for (int i = 0; i < k; ++i)
        dot += wide(basis.vectors[a][i]) * basis.vectors[0][i];
      EXPECT_TRUE(2 * (dot < 0 ? -dot : dot) <= first + first / 50) << trial;
    }
    // And reduced all through: each orthogonal part at least 0.98 less the
    // squared coefficient of the one before it, the exchange condition
    // with room for rounding.
    std::vector<std::vector<quad>> star;
    std::vector<quad> lengths;
    quad lastmu = 0;
    for (int a = 0; a < basis.count; ++a) {
      std::vector<quad> v(k);
      for (int i = 0; i < k; ++i) v[i] = basis.vectors[a][i];
      for (int b = 0; b < a; ++b) {
        quad dot = 0;
        for (int i = 0; i < k; ++i)
          dot += quad(basis.vectors[a][i]) * star[b][i];
        const quad mu = dot / lengths[b];
        for (int i = 0; i < k; ++i) v[i] -= mu * star[b][i];
        if (b == a - 1) lastmu = mu;
      }
      quad length = 0;
      for (int i = 0; i < k; ++i) length += v[i] * v[i];
      if (a > 0) {
        EXPECT_GE(static_cast<double>(length),
                  static_cast<double>((quad(0.98) - lastmu * lastmu) *
                                      lengths[a - 1]))
            << trial << " vector " << a;
      }
      star.push_back(v);
      lengths.push_back(length);
    }
    EXPECT_EQ(generateskernel(map, k, basis), latticeok) << trial;
  }
}

TEST(Temperament, FaultsOfASubgroupAreNamed) {
  expectrefused({
      {{"--subgroups=2.3,2.5", "12"}, "--subgroups needs --temperament"},
      {{"--temperament", "--subgroups=2.3.9", "12"},
       "the element '9' of the subgroup '2.3.9' is a product of powers"},
      {{"--temperament", "--subgroups=2.9.3", "12"},
       "the element '3' of the subgroup '2.9.3' is a product"},
      {{"--temperament", "--subgroups=2.3.5.15/2", "12"},
       "the element '15/2' of the subgroup '2.3.5.15/2'"},
      {{"--temperament", "--subgroups=3.5", "12"},
       "the subgroup '3.5' starts with '3': its first element is 2"},
      {{"--temperament", "--subgroups=2.29", "12"},
       "the element '29' of the subgroup '2.29' has the prime 29, above 23"},
      {{"--temperament", "--subgroups=2.3/4", "12"},
       "invalid subgroup '2.3/4': its element '3/4' is not a whole number or "
       "a ratio above 1"},
      {{"--temperament", "--subgroups=2..3", "12"}, "its element '' is not"},
      {{"--temperament", "--subgroups=2", "12"},
       "the subgroup '2' has no element but 2"},
      {{"--temperament", "--subgroups=2.3.5.7.11.13.17.19.23.9/7", "12"},
       "has more than 9 elements"},
      {{"--temperament", "--subgroups=2.3,2.3.7,", "12"},
       "invalid subgroup '': its element '' is not"},
      {{"--temperament", "--val=12,19", "--subgroups=2.3.7/5"},
       "the val '12,19' has step counts for the primes up to 3, but the "
       "subgroup 2.3.7/5 needs them up to 7"},
      {{"--temperament", "--val=12,19", "--subgroups=2.3,2.9.5"},
       "the subgroup 2.9.5 needs them up to 5"},
      {{"--temperament", "--val=<12]", "--subgroups=2.3"},
       "the val '<12]' has a step count for 2 alone, but the subgroup 2.3 "
       "needs counts for the primes up to 3"},
      {{"--temperament", "-c", "12"},
       "--cents means nothing to the temperament table"},
      {{"--temperament", "--edos=1..9"},
       "--edos and --temperament are two tables"},
      {{"--temperament", "--", "-3"},
       "the temperament table needs an N of 1 or more"},
  });
  const outcome fromstdin = command({"--temperament"}, "0");
  EXPECT_EQ(fromstdin.status, 1);
  EXPECT_EQ(fromstdin.err,
            "edoratios: the temperament table needs an N of 1 or more\n");
}

TEST(Tempers, FaultsOfACommaAreNamed) {
  struct known {
    const char *commas;
    const char *message;
  };
  const known cases[] = {
      {"1/1", "the comma '1/1' is 1/1"},
      {"[0 0 0>", "the comma '[0 0 0>' is 1/1"},
      {"81/80,29/28", "the comma '29/28' has the prime 29, above 23"},
      {"81/x", "invalid comma '81/x'"},
      {"[-4 4 -1", "invalid comma '[-4 4 -1'"},
      {"[-4 4 x>", "invalid comma '[-4 4 x>'"},
      {"[]", "invalid comma '[]'"},
      {"81/80,", "invalid --tempers '81/80,': an item of the list is empty"},
      {"81/80, ,126/125", "invalid --tempers '81/80, ,126/125': an item"},
      {"[0 0 0 0 0 0 0 0 0 1>", "an exponent for a prime above 23"},
      {"[1 -9223372036854775809>",
       "the comma '[1 -9223372036854775809>' has the exponent "
       "-9223372036854775809, past 64 bits"},
      {"9223372036854775808/4294967295", "has a term past 2^63 - 1"},
      {"81/80,,126/125",
       "invalid --tempers '81/80,,126/125': an item of the list is empty"},
  };
  for (const known &k : cases) {
    const outcome result =
        command({"--edos=1..100", std::string("--tempers=") + k.commas});
    EXPECT_EQ(result.status, 2) << k.commas;
    EXPECT_NE(result.err.find(k.message), std::string::npos)
        << k.commas << ": " << result.err;
  }
  EXPECT_NE(
      command({"--tempers=81/80", "12"}).err.find("--tempers needs --edos"),
      std::string::npos);
}

// A comma may be written as a ratio either way up, or as its exponents in
// either bracket, with spaces or commas between them.
TEST(Tempers, EveryWayOfWritingACommaIsTheSame) {
  const std::string expected =
      command({"--edos=1..200", "--tempers=81/80,126/125", "-f", "csv"}).out;
  EXPECT_NE(expected.find("\n105,"), std::string::npos);
  for (const char *commas :
       {"80/81,125/126", "0080/00081,125:0126", "81:80,[1 2 -3 1>",
        "[-4 4 -1>,[1 2 -3 1⟩", " [-4, 4, -1> , 126/125 ",
        "|-4 4 -1>,|1 2 -3 1⟩", "|-4,4,-1⟩,[2 4 -6 2>"}) {
    const std::string out =
        command(
            {"--edos=1..200", std::string("--tempers=") + commas, "-f", "csv"})
            .out;
    EXPECT_EQ(out.substr(out.find('\n')), expected.substr(expected.find('\n')))
        << commas;
  }
}

// Each comma of the table of what N tempers, read back: --tempers finds N
// among the N that temper it out, and --ratio puts it on step 0 of N's
// closest counts, whatever the size of its terms and exponents.
TEST(Tempers, EveryCommaTheTableWritesIsReadBack) {
  for (const char *n :
       {"12", "323", "612", "1848", "2147483647", "1000000000000"}) {
    const std::string table =
        command({"--temperament", "-l", "23", "-f", "tsv", n}).out;
    std::vector<std::string> commas;
    for (size_t line = table.find('\n'); line + 1 < table.size();
         line = table.find('\n', line + 1)) {
      const size_t from = table.find('\t', line) + 1;
      const std::string cell =
          table.substr(from, table.find('\t', from) - from);
      for (size_t at = 0; at < cell.size();) {
        // The commas of a cell are separated by a space; a comma written as
        // exponents has spaces of its own, up to its ⟩.
        size_t end =
            cell[at] == '[' ? cell.find("⟩", at) + 3 : cell.find(' ', at);
        if (end == std::string::npos) end = cell.size();
        commas.push_back(cell.substr(at, end - at));
        at = end + 1;
      }
    }
    ASSERT_GT(commas.size(), 30u) << n;
    for (const std::string &c : commas) {
      const std::string edos = std::string("--edos=") + n + ".." + n;
      const outcome tempers = command({edos, "--tempers=" + c, "-f", "csv"});
      EXPECT_EQ(tempers.status, 0) << c << ": " << tempers.err;
      EXPECT_NE(tempers.out.find(std::string("\n") + n + ","),
                std::string::npos)
          << n << " " << c;
      const outcome ratio =
          command({"--ratio=" + c, std::string("--val=") + n + "p", "-l", "23",
                   "-f", "csv"});
      EXPECT_EQ(ratio.status, 0) << c << ": " << ratio.err;
      const std::string row = ratio.out.substr(ratio.out.find('\n') + 1);
      EXPECT_EQ(row.substr(row.find(',', row.find(',') + 1) + 1, 2), "0,")
          << n << " " << c << ": " << row;
    }
  }
}

}  // namespace
