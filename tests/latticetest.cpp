// The lattice arithmetic against plain references that share nothing with
// it: the reduced kernels of many vals against Gram-Schmidt worked out
// afresh in quadruple precision, the minors of integer rows against their
// cofactor expansions, the compound norm against the Leibniz formula, and
// the joins of pairs of N near 10^12 against their kernels worked out by
// the cross product and by the covolume, exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "harmonicsreference.h"
#include "lattice.h"
#include "normalform.h"
#include "process.h"
#include "subgroup.h"
#include "subgroupreference.h"
#include "tenorm.h"

namespace {

wide magnitude(wide a) { return a < 0 ? -a : a; }

wide gcdof(wide a, wide b) {
  a = magnitude(a);
  b = magnitude(b);
  while (b != 0) {
    const wide rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

uint64_t nextrandom(uint64_t &state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return state >> 11;
}

subgroup subgroupof(const std::string &text) {
  subgroup s;
  const char *bad = nullptr;
  const char *badend = nullptr;
  int64_t prime = 0;
  EXPECT_EQ(readsubgroup(text.data(), text.data() + text.size(), s, bad, badend,
                         prime),
            subgroupok)
      << text;
  return s;
}

// The Gram-Schmidt coefficients of a basis in the inner product g, afresh
// in quadruple precision: that the basis is size-reduced, each |mu| at most
// 0.51, and meets the exchange condition, each orthogonal part's square at
// least 0.99 less the square of its coefficient on the one before it, times
// that one's, as the reduction holds them, but for rounding.
void expectreduced(const latticebasis &b, const gram &g, int k,
                   const std::string &at) {
  const auto product = [&](const std::vector<quad> &x,
                           const std::vector<quad> &y) {
    quad sum = 0;
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) sum += x[i] * quad(g.entries[i][j]) * y[j];
    return sum;
  };
  std::vector<std::vector<quad>> star;
  std::vector<quad> lengths;
  for (int a = 0; a < b.count; ++a) {
    std::vector<quad> v(k);
    std::vector<quad> x(k);
    for (int i = 0; i < k; ++i) v[i] = x[i] = b.vectors[a][i];
    quad last = 0;
    for (int c = 0; c < a; ++c) {
      const quad mu = product(x, star[c]) / lengths[c];
      EXPECT_LE(fabsl(static_cast<long double>(mu)), 0.51L + 1e-12L)
          << at << ": mu " << a << " " << c;
      for (int i = 0; i < k; ++i) v[i] -= mu * star[c][i];
      last = mu;
    }
    const quad length = product(v, v);
    if (a > 0) {
      EXPECT_GE(static_cast<long double>(length),
                static_cast<long double>((quad(0.99L) - last * last) *
                                         lengths[a - 1]) *
                    (1 - 1e-12L))
          << at << ": vector " << a;
    }
    star.push_back(v);
    lengths.push_back(length);
  }
}

TEST(Lattice, ReducedKernelsAreSizeReducedAndMeetTheExchangeCondition) {
  const char *const subgroups[] = {"2.3.5",
                                   "2.3.5.7",
                                   "2.3.5.7.11",
                                   "2.3.5.7.11.13",
                                   "2.3.5.7.11.13.17.19.23",
                                   "2.9.7/5.11/3",
                                   "2.3/2.5/4.7/4.11/8.13/8.17/16.19/16"};
  uint64_t state = 2027;
  for (const char *text : subgroups) {
    const subgroup s = subgroupof(text);
    const gram g = gramof(s);
    for (int trial = 0; trial < 120; ++trial) {
      // N from 5 to past 10^12, spread by its logarithm; the second row a
      // pair's second val.
      const int64_t n = 5 + static_cast<int64_t>(
                                std::exp2(nextrandom(state) % 40000 / 1000.0));
      const int64_t m = n + 1 + static_cast<int64_t>(nextrandom(state) % 97);
      const subgroupval v[2] = {valof(s, n, nullptr), valof(s, m, nullptr)};
      latticerow rows[2];
      for (int r = 0; r < 2; ++r)
        for (int i = 0; i < s.count; ++i) rows[r][i] = v[r].counts[i];
      for (int count = 1; count <= 2; ++count) {
        const std::string at = std::string(text) + " of " + std::to_string(n) +
                               (count == 2 ? " & " + std::to_string(m) : "");
        latticebasis basis;
        const latticestatus status =
            kernelbasis(rows, count, s.count, g, basis);
        if (status == latticedependent) continue;
        ASSERT_EQ(status, latticeok) << at;
        expectreduced(basis, g, s.count, at);
      }
    }
  }
}

// Rows with many zeros, so that the elimination meets zero pivots and
// swaps rows, and of entries below 2^(40 / rows), whose minors' products
// stay in 128 bits.
TEST(Lattice, MinorsAreTheirCofactorExpansions) {
  uint64_t state = 31;
  for (int trial = 0; trial < 3000; ++trial) {
    const int k = 2 + trial % 8;
    const int count = 1 + static_cast<int>(nextrandom(state) % k);
    const int64_t most = int64_t{1} << (40 / count);
    latticerow rows[maxelements] = {};
    for (int r = 0; r < count; ++r)
      for (int i = 0; i < k; ++i)
        if (nextrandom(state) % 3 == 0)
          rows[r][i] =
              static_cast<int64_t>(nextrandom(state) % (2 * most + 1)) - most;
    for (int mask = 0; mask < (1 << k); ++mask) {
      if (__builtin_popcount(static_cast<unsigned>(mask)) != count) continue;
      std::vector<std::vector<wide>> m;
      for (int r = 0; r < count; ++r) {
        std::vector<wide> row;
        for (int i = 0; i < k; ++i)
          if (mask & (1 << i)) row.push_back(rows[r][i]);
        m.push_back(row);
      }
      signedwide det = 0;
      ASSERT_TRUE(minorof(rows, count, k, mask, det));
      EXPECT_TRUE(det == cofactordeterminant(m)) << trial << " mask " << mask;
    }
  }
}

// The check that a vector completes rows brought to an echelon to part of a
// basis, on entries near 2^33, whose images under the column operations
// pass 64 bits: against the rows' minors, with vectors made to miss as
// twice a vector plus a combination of the rows.
TEST(Lattice, CompletingABasisIsToldExactlyForLargeEntries) {
  uint64_t state = 77;
  const auto large = [&state] {
    return static_cast<int64_t>(nextrandom(state) % (int64_t{1} << 34)) -
           (int64_t{1} << 33);
  };
  int told[2] = {0, 0};
  for (int trial = 0; trial < 400; ++trial) {
    const int k = 3 + trial % 2;
    const int count = 1 + trial / 2 % 2;
    latticerow rows[maxelements] = {};
    std::vector<std::vector<int64_t>> chosen;
    for (int r = 0; r < count; ++r) {
      chosen.emplace_back();
      for (int i = 0; i < k; ++i) chosen.back().push_back(rows[r][i] = large());
    }
    if (!partofabasis(chosen, k)) continue;
    columnwork w;
    startwork(w, rows, count, k);
    int pivots[maxelements];
    ASSERT_EQ(echelon(w, pivots), latticeok) << trial;
    int64_t a[maxelements] = {};
    for (int i = 0; i < k; ++i) a[i] = large();
    if (trial % 3 == 0)
      for (int i = 0; i < k; ++i) a[i] = 2 * (a[i] / 4) + rows[0][i];
    std::vector<std::vector<int64_t>> with = chosen;
    with.emplace_back(a, a + k);
    bool exact = true;
    const bool completes = completesbasis(w, a, exact);
    EXPECT_TRUE(exact) << trial;
    EXPECT_EQ(completes, partofabasis(with, k)) << trial;
    ++told[completes];
  }
  EXPECT_GT(told[0], 50);
  EXPECT_GT(told[1], 50);
}

// The determinant as the sum over the permutations of the signed products.
long double leibniz(const std::vector<std::vector<long double>> &m) {
  const size_t n = m.size();
  std::vector<size_t> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = i;
  long double det = 0;
  do {
    int inversions = 0;
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) inversions += p[i] > p[j];
    long double term = inversions % 2 == 0 ? 1 : -1;
    for (size_t i = 0; i < n; ++i) term *= m[i][p[i]];
    det += term;
  } while (std::next_permutation(p.begin(), p.end()));
  return det;
}

// The compound norm of a subgroup whose elements are not primes, where
// G^-1 is far from diagonal: each entry the minor of G^-1 on its rows and
// columns.
TEST(Temperament, CompoundNormIsTheMinorsOfTheInverseGram) {
  for (const char *text : {"2.3.25/9.49/27", "2.9.7/5.11/3",
                           "2.3/2.5/4.7/4.11/8", "2.5.9/7.11/3"}) {
    const subgroup s = subgroupof(text);
    const subgroupnorm norm = normof(s);
    for (int rank = 1; rank <= 3 && rank < s.count; ++rank) {
      const compoundnorm c = compoundof(norm, rank);
      std::vector<int> masks;
      for (int mask = 0; mask < (1 << s.count); ++mask)
        if (__builtin_popcount(static_cast<unsigned>(mask)) == rank)
          masks.push_back(mask);
      ASSERT_EQ(c.count, static_cast<int>(masks.size()));
      for (int a = 0; a < c.count; ++a)
        for (int b = 0; b < c.count; ++b) {
          std::vector<std::vector<long double>> m;
          for (int i = 0; i < s.count; ++i) {
            if (!(masks[a] & (1 << i))) continue;
            std::vector<long double> row;
            for (int j = 0; j < s.count; ++j)
              if (masks[b] & (1 << j)) row.push_back(norm.inverse[i][j]);
            m.push_back(row);
          }
          const long double want = leibniz(m);
          EXPECT_NEAR(c.entries[a][b], want, 1e-15L + 1e-12L * fabsl(want))
              << text << " rank " << rank << " " << a << " " << b;
        }
    }
  }
}

// ---------------------------------------------------------------------------
// Joins of large N.

// The exponents of the commas of each row of a join's JSON, and its
// subgroup.
struct joined {
  std::string subgroup;
  std::vector<std::vector<int64_t>> commas;
  std::string error;
  std::string simple;
  std::string logflat;
};

std::vector<joined> joinsof(const std::string &json) {
  std::vector<joined> rows;
  for (size_t from = json.find("{\"subgroup\":\""); from != std::string::npos;
       from = json.find("{\"subgroup\":\"", from + 1)) {
    joined row;
    const size_t name = from + 13;
    row.subgroup = json.substr(name, json.find('"', name) - name);
    size_t at = json.find("\"monzos\":[", from) + 10;
    while (json[at] == '[') {
      std::vector<int64_t> comma;
      ++at;
      while (json[at] != ']') {
        char *end = nullptr;
        comma.push_back(std::strtoll(json.c_str() + at, &end, 10));
        at = static_cast<size_t>(end - json.c_str());
        if (json[at] == ',') ++at;
      }
      row.commas.push_back(comma);
      at += json[at + 1] == ',' ? 2 : 1;
    }
    for (const auto &[key, cell] :
         {std::make_pair("\"error\":", &row.error),
          std::make_pair("\"simple\":", &row.simple),
          std::make_pair("\"logflat\":", &row.logflat)}) {
      const size_t value = json.find(key, from) + std::string(key).size();
      *cell = json.substr(value, json.find(',', value) - value);
    }
    rows.push_back(row);
  }
  return rows;
}

// a mod p for a prime p below 2^62.
int64_t residue(wide a, int64_t p) {
  const wide r = a % p;
  return static_cast<int64_t>(r < 0 ? r + p : r);
}

int64_t inverseof(int64_t a, int64_t p) {
  int64_t result = 1;
  for (int64_t e = p - 2; e > 0; e >>= 1) {
    if (e & 1) result = residue(wide(result) * a, p);
    a = residue(wide(a) * a, p);
  }
  return result;
}

// The determinant of a square matrix mod p, by elimination.
int64_t determinantmod(std::vector<std::vector<int64_t>> m, int64_t p) {
  const size_t n = m.size();
  int64_t det = 1;
  for (size_t c = 0; c < n; ++c) {
    size_t pivot = c;
    while (pivot < n && m[pivot][c] == 0) ++pivot;
    if (pivot == n) return 0;
    if (pivot != c) {
      std::swap(m[pivot], m[c]);
      det = p - det;
    }
    det = residue(wide(det) * m[c][c], p);
    const int64_t inverse = inverseof(m[c][c], p);
    for (size_t r = c + 1; r < n; ++r) {
      const int64_t f = residue(wide(m[r][c]) * inverse, p);
      for (size_t j = c; j < n; ++j)
        m[r][j] = residue(wide(m[r][j]) - wide(f) * m[c][j], p);
    }
  }
  return det % p;
}

// Checks the commas of a join of two vals exactly: each is sent to 0 by
// both; with three elements the one comma is the cross product of the vals
// over its common factor; and the squared covolume of the commas, their
// Gram determinant, is that of the whole kernel, the sum of the squares of
// the vals' 2-minors over the square of their common factor. The last is
// an identity of integers below 2^400, checked modulo eight primes near
// 2^61 whose product passes that.
void expectkernel(const joined &row, const std::vector<int64_t> &a,
                  const std::vector<int64_t> &b, const std::string &at) {
  const size_t k = a.size();
  ASSERT_EQ(row.commas.size(), k - 2) << at;
  for (const std::vector<int64_t> &x : row.commas) {
    ASSERT_EQ(x.size(), k) << at;
    wide to0 = 0;
    wide to1 = 0;
    for (size_t i = 0; i < k; ++i) {
      to0 += wide(x[i]) * a[i];
      to1 += wide(x[i]) * b[i];
    }
    EXPECT_TRUE(to0 == 0 && to1 == 0) << at;
  }
  std::vector<wide> minors;
  wide common = 0;
  for (size_t i = 0; i < k; ++i)
    for (size_t j = i + 1; j < k; ++j) {
      minors.push_back(wide(a[i]) * b[j] - wide(a[j]) * b[i]);
      common = gcdof(common, minors.back());
    }
  ASSERT_TRUE(common != 0) << at;
  if (k == 3) {
    // a x b = (m12, -m02, m01) in the order of the minors 01, 02, 12.
    const wide cross[3] = {minors[2] / common, -minors[1] / common,
                           minors[0] / common};
    const std::vector<int64_t> &x = row.commas[0];
    const bool same = x[0] == cross[0] && x[1] == cross[1] && x[2] == cross[2];
    const bool opposite =
        x[0] == -cross[0] && x[1] == -cross[1] && x[2] == -cross[2];
    EXPECT_TRUE(same || opposite) << at;
  }
  const int64_t moduli[] = {2305843009213693951, 2305843009213693921,
                            2305843009213693907, 2305843009213693723,
                            2305843009213693693, 2305843009213693669,
                            2305843009213693613, 2305843009213693561};
  // Hadamard: the Gram determinant is at most the product of the squared
  // lengths.
  long double bits = 0;
  for (const std::vector<int64_t> &x : row.commas) {
    long double length = 0;
    for (int64_t e : x) length += static_cast<long double>(e) * e;
    bits += std::log2(length);
  }
  ASSERT_LT(bits, 400) << at;
  for (int64_t p : moduli) {
    std::vector<std::vector<int64_t>> g(k - 2, std::vector<int64_t>(k - 2));
    for (size_t c = 0; c < k - 2; ++c)
      for (size_t d = 0; d < k - 2; ++d) {
        int64_t sum = 0;
        for (size_t i = 0; i < k; ++i)
          sum =
              residue(wide(sum) + wide(row.commas[c][i]) * row.commas[d][i], p);
        g[c][d] = sum;
      }
    int64_t squares = 0;
    for (wide minor : minors) {
      const int64_t r = residue(minor / common, p);
      squares = residue(wide(squares) + wide(r) * r, p);
    }
    EXPECT_EQ(determinantmod(g, p), squares) << at << " mod " << p;
  }
}

// Pairs of N near 10^12 with M near 10^12 and near 10^11, whose kernels'
// column work passes 64 bits: every one joined, in three subgroups.
TEST(Join, EveryPairNearTenToTheTwelfthIsJoinedExactly) {
  const char *const subgroups = "2.3.5,2.3.5.7,2.3.5.7.11.13";
  uint64_t state = 1000000000000;
  for (int trial = 0; trial < 40; ++trial) {
    const int64_t n =
        1000000000000 - static_cast<int64_t>(nextrandom(state) % 100000000000);
    const int64_t size = trial % 2 == 0 ? 1000000000000 : 100000000000;
    const int64_t m =
        size - static_cast<int64_t>(nextrandom(state) % (size / 10));
    const std::string at = std::to_string(n) + " & " + std::to_string(m);
    const outcome result = command({"--join=" + std::to_string(m),
                                    std::string("--subgroups=") + subgroups,
                                    "-f", "json", std::to_string(n)});
    ASSERT_EQ(result.status, 0) << at << ": " << result.err;
    const std::vector<joined> rows = joinsof(result.out);
    ASSERT_EQ(rows.size(), 3u) << at;
    for (const joined &row : rows) {
      std::vector<int64_t> a;
      std::vector<int64_t> b;
      for (const element &e : elementsof(row.subgroup)) {
        a.push_back(referenceratioof(n, e.a, e.b).nearest);
        b.push_back(referenceratioof(m, e.a, e.b).nearest);
      }
      expectkernel(row, a, b, at + " in " + row.subgroup);
    }
  }
}

// Two vals of a subgroup of two elements temper nothing out: no error,
// exactly, and no badness, which the cells say.
TEST(Join, ASubgroupOfTwoElementsIsTemperedWithoutError) {
  for (const auto &[n, m, subgroups] :
       {std::make_tuple("12", "19", "2.3,2.5,2.7/5"),
        std::make_tuple("31", "1000000000000", "2.3,2.13/11"),
        std::make_tuple("5", "7", "2.9")}) {
    const outcome result =
        command({std::string("--join=") + m,
                 std::string("--subgroups=") + subgroups, "-f", "json", n});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const joined &row : joinsof(result.out)) {
      EXPECT_TRUE(row.commas.empty()) << row.subgroup;
      EXPECT_EQ(row.error, "0") << n << " & " << m << " " << row.subgroup;
      EXPECT_EQ(row.simple, "null") << n << " & " << m << " " << row.subgroup;
      EXPECT_EQ(row.logflat, "null") << n << " & " << m << " " << row.subgroup;
    }
  }
}

}  // namespace
