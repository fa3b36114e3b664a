// The rank-2 tables against plain references from their definitions: every
// scale of every generator of N up to 200 against the chain of the
// generator itself; the temperament of two vals against its mapping,
// commas, tunings, error, complexity, badness, generator and ET sequence
// worked out in quadruple precision straight from the formulas; the best
// of a range against the join of each of its pairs; and the faults of the
// options named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "etsequence.h"
#include "harmonicsreference.h"
#include "pergen.h"
#include "process.h"
#include "subgroup.h"
#include "subgroupreference.h"

extern "C" __float128 log2q(__float128);
extern "C" __float128 sqrtq(__float128);
extern "C" __float128 floorq(__float128);
extern "C" __float128 powq(__float128, __float128);

namespace {

__extension__ typedef __int128 wide;

// A plain JSON value, enough for the tool's tables: numbers, strings,
// arrays, objects and null.
struct json {
  enum { null, number, text, array, object } kind = null;
  long double value = 0;
  std::string string;
  std::vector<json> items;
  std::map<std::string, json> fields;

  const json &operator[](const std::string &key) const {
    static const json none;
    const auto found = fields.find(key);
    return found == fields.end() ? none : found->second;
  }
  int64_t integer() const { return static_cast<int64_t>(std::llroundl(value)); }
  std::vector<int64_t> integers() const {
    std::vector<int64_t> values;
    for (const json &item : items) values.push_back(item.integer());
    return values;
  }
};

json parsejson(const std::string &s, size_t &at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\n')) ++at;
  json v;
  if (s[at] == '{') {
    v.kind = json::object;
    ++at;
    while (s[at] != '}') {
      if (s[at] == ',') ++at;
      while (s[at] == '\n' || s[at] == ' ') ++at;
      const json key = parsejson(s, at);
      ++at;  // :
      v.fields[key.string] = parsejson(s, at);
      while (s[at] == '\n' || s[at] == ' ') ++at;
    }
    ++at;
  } else if (s[at] == '[') {
    v.kind = json::array;
    ++at;
    while (s[at] != ']') {
      if (s[at] == ',') ++at;
      v.items.push_back(parsejson(s, at));
      while (s[at] == '\n' || s[at] == ' ') ++at;
    }
    ++at;
  } else if (s[at] == '"') {
    v.kind = json::text;
    const size_t close = s.find('"', at + 1);
    v.string = s.substr(at + 1, close - at - 1);
    at = close + 1;
  } else if (s.compare(at, 4, "null") == 0) {
    at += 4;
  } else {
    v.kind = json::number;
    char *end = nullptr;
    v.value = std::strtold(s.c_str() + at, &end);
    at = static_cast<size_t>(end - s.c_str());
  }
  return v;
}

json jsonof(const std::vector<std::string> &args) {
  const outcome result = command(args);
  EXPECT_EQ(result.status, 0) << result.err;
  size_t at = 0;
  return result.status == 0 ? parsejson(result.out, at) : json();
}

// ---------------------------------------------------------------------------
// The scales of N.

struct scale {
  int64_t large;
  int64_t small;
  int64_t l;
  int64_t s;
  bool operator==(const scale &o) const {
    return large == o.large && small == o.small && l == o.l && s == o.s;
  }
};

// The chain of n generators in the period, laid out: a moment-of-symmetry
// scale where it has two sizes of step and the generator spans the same
// number of them from each note of the chain to the next. The counts are
// over the octave.
std::vector<scale> chainscales(int64_t period, int64_t g, int64_t periods) {
  std::vector<scale> found;
  for (int64_t n = 2; n < period; ++n) {
    std::vector<int64_t> notes(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) notes[i] = i * g % period;
    std::vector<int64_t> sorted = notes;
    std::sort(sorted.begin(), sorted.end());
    std::map<int64_t, int64_t> sizes;
    for (int64_t i = 0; i < n; ++i)
      ++sizes[(i + 1 < n ? sorted[i + 1] : period) - sorted[i]];
    if (sizes.size() != 2) continue;
    std::set<int64_t> spans;
    for (int64_t i = 0; i + 1 < n; ++i) {
      const int64_t from =
          std::lower_bound(sorted.begin(), sorted.end(), notes[i]) -
          sorted.begin();
      const int64_t to =
          std::lower_bound(sorted.begin(), sorted.end(), notes[i + 1]) -
          sorted.begin();
      spans.insert(((to - from) % n + n) % n);
    }
    if (spans.size() != 1) continue;
    const auto small = sizes.begin();
    const auto large = std::next(small);
    found.push_back({large->second * periods, small->second * periods,
                     large->first, small->first});
  }
  return found;
}

TEST(Scales, EveryScaleOfEveryGeneratorIsTheChainsOwn) {
  for (int64_t n = 2; n <= 200; ++n) {
    const json table =
        jsonof({"--mos", "--max-notes=10000", "-f", "json", std::to_string(n)});
    std::vector<std::pair<int64_t, int64_t>> expected;
    for (int64_t periods = 1; periods < n; ++periods)
      if (n % periods == 0)
        for (int64_t g = 1; 2 * g <= n / periods; ++g)
          if (std::gcd(g, n / periods) == 1) expected.push_back({periods, g});
    const std::vector<json> &rows = table["scales"].items;
    ASSERT_EQ(rows.size(), expected.size()) << n;
    for (size_t r = 0; r < rows.size(); ++r) {
      const int64_t periods = rows[r]["periods"].integer();
      const int64_t g = rows[r]["steps"].integer();
      ASSERT_EQ(std::make_pair(periods, g), expected[r]) << n;
      std::vector<scale> listed;
      for (const json &s : rows[r]["scales"].items)
        listed.push_back({s["large"].integer(), s["small"].integer(),
                          s["L"].integer(), s["s"].integer()});
      EXPECT_TRUE(listed == chainscales(n / periods, g, periods))
          << n << " with " << periods << " periods, by " << g;
    }
  }
}

// Adds the chain's note of index n at its place among `notes`, whose
// entries are a place and an index, and counts the gaps by j - i from the
// note of index i to the next one up, of j: the one it splits goes, and the
// two it makes come.
template <typename places>
void addtochain(places &notes, std::map<int64_t, int64_t> &gaps,
                const typename places::value_type &note) {
  const int64_t n = note.second;
  const auto next = notes.insert(note).first;
  const int64_t below =
      next == notes.begin() ? notes.rbegin()->second : std::prev(next)->second;
  const int64_t above = std::next(next) == notes.end()
                            ? notes.begin()->second
                            : std::next(next)->second;
  if (--gaps[above - below] == 0) gaps.erase(above - below);
  ++gaps[n - below];
  ++gaps[above - n];
}

// The same from the chain for N far past the bound of notes, a note at a
// time: a gap from the note of the chain's i to the next one up, that of j,
// spans (j - i) generators less whole periods, so its size is known from
// j - i, and the chain is a moment of symmetry where its gaps have two.
std::vector<scale> boundedchainscales(int64_t period, int64_t g,
                                      int64_t periods, int64_t bound) {
  std::vector<scale> found;
  std::map<int64_t, int64_t> notes = {{0, 0}};  // place: index in the chain
  std::map<int64_t, int64_t> gaps = {{0, 1}};   // j - i: how many
  for (int64_t n = 1; n < period && (n + 1) * periods <= bound; ++n) {
    const int64_t place = static_cast<int64_t>(wide(n) * g % period);
    addtochain(notes, gaps, {place, n});
    if (gaps.size() != 2) continue;
    const auto sizeof_ = [&](int64_t span) {
      return static_cast<int64_t>(((wide(span) * g) % period + period) %
                                  period);
    };
    auto small = gaps.begin();
    auto large = std::next(small);
    if (sizeof_(small->first) > sizeof_(large->first)) std::swap(small, large);
    found.push_back({large->second * periods, small->second * periods,
                     sizeof_(large->first), sizeof_(small->first)});
  }
  return found;
}

TEST(Scales, OfLargeNAreTheChainsOwn) {
  for (int64_t n : {1201, 20000, 65536, 2147483647}) {
    std::string out =
        firstbytes({"--mos", "--max-notes=60", "-f", "json", std::to_string(n)},
                   "", 1 << 20)
            .out;
    // Whole rows, closed as a table.
    out.erase(out.rfind(",\n{"));
    out += "\n]}";
    size_t at = 0;
    const json table = parsejson(out, at);
    const std::vector<json> &rows = table["scales"].items;
    ASSERT_GT(rows.size(), 100u) << n;
    for (const json &row : rows) {
      const int64_t periods = row["periods"].integer();
      const int64_t g = row["steps"].integer();
      std::vector<scale> listed;
      for (const json &x : row["scales"].items)
        listed.push_back({x["large"].integer(), x["small"].integer(),
                          x["L"].integer(), x["s"].integer()});
      EXPECT_TRUE(listed == boundedchainscales(n / periods, g, periods, 60))
          << n << " with " << periods << " periods, by " << g;
    }
  }
}

TEST(Scales, TheExamplesAsThePagesWriteThem) {
  const std::string twelve =
      command({"--mos", "-f", "csv", "--max-notes=12", "12"}).out;
  EXPECT_NE(twelve.find("\n1,5,500.000,4/3,1L 1s (7 5) 2L 1s (5 2) 2L 3s (3 2) "
                        "5L 2s (2 1)\n"),
            std::string::npos)
      << twelve;
  EXPECT_NE(twelve.find("\n2,1,100.000,12/11,2L 2s (5 1) 2L 4s (4 1) 2L 6s "
                        "(3 1) 2L 8s (2 1)\n"),
            std::string::npos)
      << twelve;
  const std::string text =
      command({"--mos", "-f", "text", "--max-notes=19", "31"}).out;
  EXPECT_NE(text.find("5L 2s (5, 3), 7L 5s (3, 2), 12L 7s (2, 1)\n"),
            std::string::npos);
  // The chain of 8 fourths of 12 has steps of two sizes, 4L 4s, and is no
  // moment of symmetry: the walk passes it by.
  const std::string fifths = twelve.substr(twelve.find("\n1,5,"));
  EXPECT_EQ(fifths.substr(0, fifths.find('\n', 1)).find("4L 4s"),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// The temperament of two vals.

typedef std::vector<std::vector<quad>> matrix;

matrix inverseof(matrix m) {
  const size_t n = m.size();
  matrix inverse(n, std::vector<quad>(n));
  for (size_t i = 0; i < n; ++i) inverse[i][i] = 1;
  for (size_t c = 0; c < n; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < n; ++r)
      if (fabsl(static_cast<long double>(m[r][c])) >
          fabsl(static_cast<long double>(m[pivot][c])))
        pivot = r;
    std::swap(m[c], m[pivot]);
    std::swap(inverse[c], inverse[pivot]);
    const quad d = m[c][c];
    for (size_t j = 0; j < n; ++j) {
      m[c][j] /= d;
      inverse[c][j] /= d;
    }
    for (size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const quad f = m[r][c];
      for (size_t j = 0; j < n; ++j) {
        m[r][j] -= f * m[c][j];
        inverse[r][j] -= f * inverse[c][j];
      }
    }
  }
  return inverse;
}

quad form(const std::vector<quad> &x, const matrix &m,
          const std::vector<quad> &y) {
  quad sum = 0;
  for (size_t i = 0; i < x.size(); ++i)
    for (size_t j = 0; j < y.size(); ++j) sum += x[i] * m[i][j] * y[j];
  return sum;
}

// The subgroup's norm: its elements' sizes and G^-1.
struct norm {
  std::vector<element> elements;
  std::vector<quad> sizes;
  matrix inverse;
};

norm normof(const std::string &subgroup) {
  norm n;
  n.elements = elementsof(subgroup);
  const size_t k = n.elements.size();
  matrix g(k, std::vector<quad>(k));
  for (size_t i = 0; i < k; ++i) {
    const element &e = n.elements[i];
    n.sizes.push_back(log2q(e.a) - log2q(e.b));
    for (size_t j = 0; j < k; ++j)
      for (int p = 0; p < 9; ++p) {
        const quad l = log2q(smallprimes[p]);
        g[i][j] += quad(e.exponents[p]) * n.elements[j].exponents[p] * l * l;
      }
  }
  n.inverse = inverseof(g);
  return n;
}

// The nearest counts of the elements at N, from quadruple precision.
std::vector<int64_t> patentof(const norm &s, int64_t n) {
  std::vector<int64_t> v;
  for (const element &e : s.elements)
    v.push_back(referenceratioof(n, e.a, e.b).nearest);
  return v;
}

// The TE error of one val in cents: the multiple of it closest to J.
quad errorofval(const norm &s, const std::vector<int64_t> &val) {
  const size_t k = val.size();
  std::vector<quad> v(val.begin(), val.end());
  const quad c = form(v, s.inverse, s.sizes) / form(v, s.inverse, v);
  std::vector<quad> e(k);
  for (size_t i = 0; i < k; ++i) e[i] = c * v[i] - s.sizes[i];
  return 1200 * sqrtq(form(e, s.inverse, e) / k);
}

// The generator reduced into the first half of the period, and which way.
quad reducedgenerator(quad gen, quad period, int &sign) {
  quad r = gen - floorq(gen / period) * period;
  sign = 1;
  if (r > period / 2) {
    r = period - r;
    sign = -1;
  }
  return r;
}

// The badness as the pages define it, each element weighted by 1/log2 of
// itself: with G(A) the determinant of the Gram matrix of the weighted rows
// of A, S = sqrt(G([J; M]) / C(k, 3)), K = sqrt(G(M) / C(k, 2)) and the
// logflat badness S K^(2 / (k - 2)); from rows of M that span its lattice.
// G(A) is the product of the squared lengths that Gram-Schmidt leaves of
// the weighted rows, J last: its small distance from the rows is found as
// a vector, where the Gram matrix's own determinant would lose it.
struct pagesbadness {
  quad simple;
  quad complexity;
  quad logflat;
};

pagesbadness pagesbadnessof(const std::vector<quad> &sizes,
                            const std::vector<std::vector<quad>> &rows) {
  const size_t k = sizes.size();
  const auto gramdeterminant = [&](const std::vector<std::vector<quad>> &a) {
    std::vector<std::vector<quad>> done;
    quad product = 1;
    for (const std::vector<quad> &row : a) {
      std::vector<quad> v(k);
      for (size_t e = 0; e < k; ++e) v[e] = row[e] / sizes[e];
      for (const std::vector<quad> &u : done) {
        quad uv = 0;
        quad uu = 0;
        for (size_t e = 0; e < k; ++e) {
          uv += u[e] * v[e];
          uu += u[e] * u[e];
        }
        for (size_t e = 0; e < k; ++e) v[e] -= uv / uu * u[e];
      }
      quad vv = 0;
      for (size_t e = 0; e < k; ++e) vv += v[e] * v[e];
      product *= vv;
      done.push_back(v);
    }
    return product;
  };
  const auto choose = [](quad n, int r) {
    quad c = 1;
    for (int i = 1; i <= r; ++i) c = c * (n - r + i) / i;
    return c;
  };
  std::vector<std::vector<quad>> withj = rows;
  withj.push_back(sizes);
  pagesbadness b;
  const int r = static_cast<int>(rows.size());
  b.simple = sqrtq(gramdeterminant(withj) / choose(k, r + 1));
  b.complexity = sqrtq(gramdeterminant(rows) / choose(k, r));
  b.logflat = b.simple * powq(b.complexity, quad(r) / quad(int(k) - r));
  return b;
}

// The Pythagorean name of 2^x 3^y, from the white keys above D: the
// degree is the letters it spans, 7 for each 2 and 11 for each 3, and its
// quality that of the white key's interval of that degree, moved up or
// down a chromatic step for each 7 fifths it lies from it; "c" for each
// octave added, and a minus before a degree that goes down.
std::string pythagoreanname(int64_t x, int64_t y) {
  int64_t letters = 7 * x + 11 * y;
  std::string minus;
  if (letters < 0) {
    letters = -letters;
    x = -x;
    y = -y;
    minus = "-";
  }
  std::string octaves;
  while (letters >= 7 && !(letters == 7)) {
    octaves += "c";
    letters -= 7;
  }
  // D E F G A B C D: the fifths of each key from D, and its quality.
  const int64_t fifths[8] = {0, 2, -3, -1, 1, 3, -2, 0};
  const char white[8] = {'P', 'M', 'm', 'P', 'P', 'M', 'm', 'P'};
  const int64_t moved = (y - fifths[letters]) / 7;
  EXPECT_EQ((y - fifths[letters]) % 7, 0);
  std::string quality;
  if (white[letters] == 'P') {
    quality = moved == 0  ? "P"
              : moved > 0 ? std::string(moved, 'A')
                          : std::string(-moved, 'd');
  } else {
    // m M A AA ..., from the white key's place among them.
    int64_t place = (white[letters] == 'M' ? 1 : 0) + moved;
    quality = place == 0   ? "m"
              : place == 1 ? "M"
              : place > 1  ? std::string(place - 1, 'A')
                           : std::string(-place, 'd');
  }
  return octaves + quality + minus + std::to_string(letters + 1);
}

// Every Pythagorean name of 2^x 3^y for |x|, |y| up to 40 is that of the
// white keys above D, as the pergens' multigens are named: the diminished
// and augmented of each degree, compound and going down, where the pergens
// of the tables meet only a few.
TEST(Join, EveryPythagoreanNameIsThatOfTheWhiteKeys) {
  for (int64_t x = -40; x <= 40; ++x)
    for (int64_t y = -40; y <= 40; ++y) {
      char text[pergenbytes];
      char *end = addpythagorean(text, text + pergenlength, x, y);
      ASSERT_NE(end, nullptr) << x << ", " << y;
      EXPECT_EQ(std::string(text, static_cast<size_t>(end - text)),
                pythagoreanname(x, y))
          << "2^" << x << " 3^" << y;
    }
}

// The pergen from its definition by a search: the fewest n such that some
// 2^x 3^y, of (d x + a y) periods and b y generators for 3 mapped to
// (a, b), is n generators of the temperament, each plus whole periods, and
// of those the smallest above 1/1; "" where the subgroup holds no 3 (looked
// for among products of its elements to the second power) or 3 maps to
// periods alone, and where b d is past the search.
std::string referencepergen(const std::vector<element> &elements,
                            const std::vector<int64_t> &h0,
                            const std::vector<int64_t> &h1) {
  const size_t k = elements.size();
  std::vector<int64_t> three;
  std::vector<int64_t> x(k, -2);
  for (bool more = true; more && three.empty();) {
    bool is3 = true;
    for (int p = 0; p < 9; ++p) {
      int64_t sum = 0;
      for (size_t i = 0; i < k; ++i) sum += x[i] * elements[i].exponents[p];
      is3 = is3 && sum == (p == 1 ? 1 : 0);
    }
    if (is3) three = x;
    size_t i = 0;
    while (i < k && x[i] == 2) x[i++] = -2;
    if (i == k)
      more = false;
    else
      ++x[i];
  }
  if (three.empty()) return "";
  int64_t a = 0;
  int64_t b = 0;
  for (size_t i = 0; i < k; ++i) {
    a += h0[i] * three[i];
    b += h1[i] * three[i];
  }
  const int64_t d = h0[0];
  if (b == 0 || std::llabs(b) * d > 60) return b == 0 ? "" : "?";
  const quad l3 = log2q(3);
  for (int64_t n = 1;; ++n) {
    bool found = false;
    int64_t bx = 0;
    int64_t by = 0;
    quad best = 0;
    for (int64_t y = -n; y <= n; ++y) {
      if (std::llabs(b * y) != n) continue;
      for (int64_t i = -4 * n - 8; i <= 4 * n + 8; ++i) {
        const quad size = i + y * l3;
        if (size <= 0 || ((d * i + a * y) % n) != 0) continue;
        if (!found || size < best) {
          found = true;
          best = size;
          bx = i;
          by = y;
        }
      }
    }
    if (!found) continue;
    const std::string period =
        d == 1 ? "(P8, " : "(P8/" + std::to_string(d) + ", ";
    if (n == 1) return period + "P5)";
    return period + pythagoreanname(bx, by) + "/" + std::to_string(n) + ")";
  }
}

// A val of x steps by its warts: for each element whose count is not its
// nearest r, with j the steps between them, its letter 2j - 1 times where
// the count lies on the side of r that x log2 e does, else 2j times; the
// letters those of the primes (a for 2 to i for 23) where every element is
// one, else a, b, c, ... in order; past 64 letters the val in full.
std::string referencewarts(const norm &s, int64_t x,
                           const std::vector<int64_t> &counts) {
  const size_t k = s.elements.size();
  bool allprimes = true;
  for (const element &el : s.elements)
    allprimes =
        allprimes && el.b == 1 &&
        std::find(smallprimes, smallprimes + 9, el.a) != smallprimes + 9;
  std::string name = std::to_string(x);
  std::string full = "⟨" + std::to_string(x);
  for (size_t i = 1; i < k; ++i) full += " " + std::to_string(counts[i]);
  full += "]";
  for (size_t i = 0; i < k && name != full; ++i) {
    const element &el = s.elements[i];
    const int64_t r = referenceratioof(x, el.a, el.b).nearest;
    const quad exact = x * s.sizes[i];
    const int64_t off = counts[i] - r;
    if (off == 0) continue;
    const bool same = (off > 0) == (exact > r);
    const int64_t times = same ? 2 * std::llabs(off) - 1 : 2 * std::llabs(off);
    const char letter =
        allprimes ? "abcdefghi"[std::find(smallprimes, smallprimes + 9, el.a) -
                                smallprimes]
                  : static_cast<char>('a' + i);
    name = times > 64 ? full : name + std::string(size_t(times), letter);
  }
  if (name.size() > 64 + std::to_string(x).size()) name = full;
  return name;
}

void expectnear(long double got, quad want, const std::string &what) {
  const long double w = static_cast<long double>(want);
  EXPECT_NEAR(got, w, 1e-9L * fabsl(w) + 1e-13L) << what;
}

// Checks each row of --join=M of N against the definitions; `first` and
// `second` are the two vals of each subgroup, given as functions of it.
void expectjoin(const std::string &n, const std::string &m,
                const std::string &subgroups,
                const std::vector<int64_t> &mval = {}) {
  const json table = jsonof(
      {"--join=" + m, "--subgroups=" + subgroups, "-f", "json", "-l", "23", n});
  const std::vector<json> &rows = table["temperaments"].items;
  ASSERT_EQ(rows.size(),
            static_cast<size_t>(
                std::count(subgroups.begin(), subgroups.end(), ',') + 1));
  for (const json &row : rows) {
    const std::string at = n + " & " + m + " in " + row["subgroup"].string;
    const norm s = normof(row["subgroup"].string);
    const size_t k = s.elements.size();
    const std::vector<int64_t> a = patentof(s, std::stoll(n));
    std::vector<int64_t> b = patentof(s, std::stoll(m));
    if (!mval.empty())
      for (size_t i = 0; i < k; ++i) {
        b[i] = 0;
        for (size_t p = 0; p < mval.size(); ++p)
          b[i] += s.elements[i].exponents[p] * mval[p];
      }
    ASSERT_EQ(row["mapping"].items.size(), 2u) << at;
    const std::vector<int64_t> h0 = row["mapping"].items[0].integers();
    const std::vector<int64_t> h1 = row["mapping"].items[1].integers();
    ASSERT_EQ(h0.size(), k) << at;
    // Hermite normal form: d periods first, then the pivot of the second
    // row positive, and the first row reduced above it.
    EXPECT_GT(h0[0], 0) << at;
    EXPECT_EQ(h1[0], 0) << at;
    size_t pivot = 1;
    while (pivot < k && h1[pivot] == 0) ++pivot;
    ASSERT_LT(pivot, k) << at;
    EXPECT_GT(h1[pivot], 0) << at;
    EXPECT_TRUE(h0[pivot] >= 0 && h0[pivot] < h1[pivot]) << at;
    EXPECT_EQ(row["periods"].integer(), h0[0]) << at;
    // Both vals are whole combinations of the rows, and no common factor
    // comes out of the 2-minors: the rows are saturated.
    for (const std::vector<int64_t> *v :
         std::vector<const std::vector<int64_t> *>{&a, &b}) {
      ASSERT_EQ((*v)[0] % h0[0], 0) << at;
      const int64_t x = (*v)[0] / h0[0];
      const wide rest = wide((*v)[pivot]) - wide(x) * h0[pivot];
      ASSERT_EQ(rest % h1[pivot], 0) << at;
      const wide y = rest / h1[pivot];
      for (size_t i = 0; i < k; ++i)
        EXPECT_TRUE(wide(x) * h0[i] + y * h1[i] == (*v)[i]) << at << " " << i;
    }
    wide divisor = 0;
    wide squares = 0;
    for (size_t i = 0; i < k; ++i)
      for (size_t j = i + 1; j < k; ++j) {
        wide minor = wide(h0[i]) * h1[j] - wide(h0[j]) * h1[i];
        squares += minor * minor;
        for (wide d = minor < 0 ? -minor : minor; d != 0;) {
          const wide r = divisor % d;
          divisor = d;
          d = r;
        }
      }
    EXPECT_TRUE(divisor == 1) << at;
    // k - 2 commas, each sent to 0 by both rows, whose lattice has the
    // covolume of the whole kernel, which is that of the saturated rows.
    const std::vector<json> &monzos = row["monzos"].items;
    ASSERT_EQ(monzos.size(), k - 2) << at;
    matrix gram(k - 2, std::vector<quad>(k - 2));
    for (size_t c = 0; c < k - 2; ++c) {
      const std::vector<int64_t> x = monzos[c].integers();
      wide m0 = 0;
      wide m1 = 0;
      for (size_t i = 0; i < k; ++i) {
        m0 += wide(x[i]) * h0[i];
        m1 += wide(x[i]) * h1[i];
      }
      EXPECT_TRUE(m0 == 0 && m1 == 0) << at << " comma " << c;
      for (size_t d = 0; d < k - 2; ++d) {
        const std::vector<int64_t> y = monzos[d].integers();
        for (size_t i = 0; i < k; ++i) gram[c][d] += quad(x[i]) * y[i];
      }
    }
    const quad covolume = k == 2 ? 1 : determinant(gram);
    EXPECT_LT(fabsl(static_cast<long double>(covolume / quad(squares) - 1)),
              1e-20L)
        << at;
    // The tunings: TE g = J G^-1 M^T (M G^-1 M^T)^-1, POTE that over the
    // size it gives 2, CTE the same least squares with the octave held
    // just; the error of g M - J; the complexity; the badness. The tuning
    // map g M does not depend on the basis of the rows, so it is worked
    // out from rows reduced by Lagrange's steps, whose small entries keep
    // the least squares well within quadruple precision at any N; and g
    // from it by the Hermite rows.
    std::vector<wide> u(h0.begin(), h0.end());
    std::vector<wide> w(h1.begin(), h1.end());
    const auto dotwide = [k](const std::vector<wide> &x,
                             const std::vector<wide> &y) {
      wide sum = 0;
      for (size_t i = 0; i < k; ++i) sum += x[i] * y[i];
      return sum;
    };
    for (;;) {
      if (dotwide(w, w) < dotwide(u, u)) std::swap(u, w);
      const quad ratio = quad(dotwide(u, w)) / quad(dotwide(u, u));
      const wide q = static_cast<wide>(floorq(ratio + quad(0.5)));
      if (q == 0) break;
      for (size_t i = 0; i < k; ++i) w[i] -= q * u[i];
    }
    const std::vector<quad> r0(u.begin(), u.end());
    const std::vector<quad> r1(w.begin(), w.end());
    const matrix a2 = {{form(r0, s.inverse, r0), form(r0, s.inverse, r1)},
                       {form(r1, s.inverse, r0), form(r1, s.inverse, r1)}};
    const matrix ainv = inverseof(a2);
    const std::vector<quad> jm = {form(s.sizes, s.inverse, r0),
                                  form(s.sizes, s.inverse, r1)};
    // The tuning map of coefficients c of the reduced rows, and the
    // Hermite rows' generators of it.
    const auto mapof = [&](quad c0, quad c1) {
      std::vector<quad> map(k);
      for (size_t i = 0; i < k; ++i) map[i] = c0 * r0[i] + c1 * r1[i];
      return map;
    };
    const auto generatorsof = [&](const std::vector<quad> &map) {
      const quad g0 = map[0] / h0[0];
      return std::make_pair(g0, (map[pivot] - g0 * h0[pivot]) / h1[pivot]);
    };
    const std::vector<quad> temap =
        mapof(ainv[0][0] * jm[0] + ainv[0][1] * jm[1],
              ainv[1][0] * jm[0] + ainv[1][1] * jm[1]);
    const auto [g0, g1] = generatorsof(temap);
    int sign = 0;
    const quad te = reducedgenerator(g1, g0, sign);
    expectnear(row["period"].value, 1200 * g0, at + " TE period");
    expectnear(row["te"].value, 1200 * te, at + " TE generator");
    int poteside = 0;
    expectnear(row["pote"].value,
               1200 * reducedgenerator(g1 / temap[0], g0 / temap[0], poteside),
               at + " POTE generator");
    // CTE: c = A^-1 (b + l d), d the reduced rows' counts of 2, with the
    // tuning of 2 at 1: d c = 1.
    const std::vector<quad> d = {r0[0], r1[0]};
    const quad ab0 = ainv[0][0] * jm[0] + ainv[0][1] * jm[1];
    const quad ab1 = ainv[1][0] * jm[0] + ainv[1][1] * jm[1];
    const quad ad0 = ainv[0][0] * d[0] + ainv[0][1] * d[1];
    const quad ad1 = ainv[1][0] * d[0] + ainv[1][1] * d[1];
    const quad l = (1 - (d[0] * ab0 + d[1] * ab1)) / (d[0] * ad0 + d[1] * ad1);
    const std::vector<quad> ctemap = mapof(ab0 + l * ad0, ab1 + l * ad1);
    EXPECT_LT(fabsl(static_cast<long double>(ctemap[0] - 1)), 1e-25L) << at;
    const auto [c0, c1] = generatorsof(ctemap);
    int cteside = 0;
    expectnear(row["cte"].value, 1200 * reducedgenerator(c1, c0, cteside),
               at + " CTE generator");
    // CWE: the octave just, the least |(g M - J) W X| for W = diag(1/log2
    // e) and the Weil skew X = I - c 11^T, c = (1 - 1/sqrt(k + 1)) / k: with
    // Q = W X X^T W, the period 1/d and g1 = h1 Q (J - h0/d)^T / h1 Q h1^T,
    // from the Hermite rows as they stand, in quadruple precision.
    {
      const quad c = (1 - 1 / sqrtq(quad(k + 1))) / k;
      matrix x(k, std::vector<quad>(k));
      for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j < k; ++j) x[i][j] = (i == j ? 1 : 0) - c;
      matrix q(k, std::vector<quad>(k));
      for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j < k; ++j) {
          quad xx = 0;
          for (size_t t = 0; t < k; ++t) xx += x[i][t] * x[j][t];
          q[i][j] = xx / (s.sizes[i] * s.sizes[j]);
        }
      const std::vector<quad> second(h1.begin(), h1.end());
      std::vector<quad> rest(k);
      for (size_t i = 0; i < k; ++i) rest[i] = s.sizes[i] - quad(h0[i]) / h0[0];
      const quad weil = form(second, q, rest) / form(second, q, second);
      int cweside = 0;
      expectnear(row["cwe"].value,
                 1200 * reducedgenerator(weil, 1 / quad(h0[0]), cweside),
                 at + " CWE generator");
    }
    const std::string pergen = referencepergen(s.elements, h0, h1);
    if (pergen.empty()) {
      EXPECT_EQ(row["pergen"].kind, json::null) << at;
    } else if (pergen != "?") {
      EXPECT_EQ(row["pergen"].string, pergen) << at;
    }
    std::vector<quad> e(k);
    for (size_t i = 0; i < k; ++i) e[i] = temap[i] - s.sizes[i];
    const quad error = 1200 * sqrtq(form(e, s.inverse, e) / k);
    const quad complexity = sqrtq(determinant(a2)) / k;
    expectnear(row["error"].value, error, at + " error");
    expectnear(row["complexity"].value, complexity, at + " complexity");
    if (k == 2) {
      EXPECT_EQ(row["simple"].kind, json::null) << at;
      EXPECT_EQ(row["logflat"].kind, json::null) << at;
    } else {
      const pagesbadness bad = pagesbadnessof(s.sizes, {r0, r1});
      expectnear(row["simple"].value, bad.simple, at + " simple badness");
      expectnear(row["logflat"].value, bad.logflat, at + " logflat badness");
    }
    // The generator's ratio: the rows send it to the reduced TE generator
    // itself, `sign` generators and the periods that bring it into the
    // first half of the period, and no ratio of a lower Tenney height does,
    // in a subgroup of the primes. A ratio sent so has its exponent of 2
    // fixed by the odd ones through the first row.
    bool primes = true;
    for (size_t i = 0; i < k; ++i)
      primes =
          primes && s.elements[i].a == smallprimes[i] && s.elements[i].b == 1;
    if (primes && row["generator"].kind == json::text) {
      const std::string text = row["generator"].string;
      const int64_t up = std::stoll(text);
      const int64_t down = std::stoll(text.substr(text.find('/') + 1));
      const wide periods =
          static_cast<wide>(floorq((te - sign * g1) / g0 + quad(0.5)));
      std::vector<int64_t> x(k);
      quad height = 0;
      for (size_t i = 0; i < k; ++i) {
        for (int64_t t = up; t % smallprimes[i] == 0; t /= smallprimes[i])
          ++x[i];
        for (int64_t t = down; t % smallprimes[i] == 0; t /= smallprimes[i])
          --x[i];
        height += std::llabs(x[i]) * log2q(smallprimes[i]);
      }
      wide sent0 = 0;
      wide sent1 = 0;
      for (size_t i = 0; i < k; ++i) {
        sent0 += wide(x[i]) * h0[i];
        sent1 += wide(x[i]) * h1[i];
      }
      EXPECT_TRUE(sent0 == periods && sent1 == sign) << at << " " << text;
      std::vector<int64_t> y(k);
      bool simpler = false;
      const auto walk = [&](auto &&self, size_t i, quad h) -> void {
        if (simpler) return;
        if (i == k) {
          wide to = 0;
          wide rest = periods;
          for (size_t j = 1; j < k; ++j) {
            to += wide(y[j]) * h1[j];
            rest -= wide(y[j]) * h0[j];
          }
          if (to != sign || rest % h0[0] != 0) return;
          const wide two = rest / h0[0];
          simpler = h + quad(two < 0 ? -two : two) < height - quad(1e-9);
          return;
        }
        const quad lp = log2q(smallprimes[i]);
        for (int64_t t = 0; h + t * lp < height - quad(1e-9); ++t)
          for (int64_t side : {1, -1}) {
            if (t == 0 && side < 0) continue;
            y[i] = side * t;
            self(self, i + 1, h + t * lp);
          }
        y[i] = 0;
      };
      walk(walk, 1, 0);
      EXPECT_FALSE(simpler) << at << ": a simpler generator than " << text;
    }
    // The ET sequence, from the smaller N to that plus twice the larger
    // (1000 to 10,000): for each multiple of the periods, the val of least
    // TE error among the combinations a h0 + b h1 of that many steps, b
    // within 4 of a times the TE generator over the period and not a
    // multiple of a, kept where it is below every error kept before; each
    // named by its warts. Counts past 64 bits are not looked at.
    const int64_t nn = std::stoll(n);
    const int64_t mm = std::stoll(m);
    const int64_t start = std::min(nn, mm);
    const int64_t end =
        start + std::clamp<int64_t>(2 * std::max(nn, mm), 1000, 10000);
    std::vector<std::string> ets;
    quad best = 1e30;
    for (int64_t x = (start + h0[0] - 1) / h0[0] * h0[0];
         x <= end && ets.size() < 8; x += h0[0]) {
      const int64_t steps = x / h0[0];
      if (steps == 1) continue;
      const quad centre = steps * g1 / g0;
      quad least = 1e30;
      std::vector<int64_t> chosen;
      for (int64_t y = static_cast<int64_t>(floorq(centre)) - 4;
           y <= static_cast<int64_t>(floorq(centre)) + 4; ++y) {
        if (y % steps == 0) continue;
        std::vector<int64_t> v(k);
        bool fits = true;
        for (size_t i = 0; i < k; ++i) {
          const wide c = wide(steps) * h0[i] + wide(y) * h1[i];
          fits = fits && c == wide(int64_t(c));
          v[i] = int64_t(c);
        }
        if (!fits) continue;
        const quad err = errorofval(s, v);
        if (err < least) {
          least = err;
          chosen = v;
        }
      }
      // A multiple of a val has its error: lower is lower than that.
      if (!(least < best * (1 - quad(1e-12)))) continue;
      best = least;
      ets.push_back(referencewarts(s, x, chosen));
    }
    // Past a complexity of 10^9, as of 1 & 10^12, the vals of a few steps
    // have counts of 10^11, all nearly at right angles to J, and their
    // errors tie to the last digits of a long double, which choose among
    // them.
    std::vector<std::string> listed;
    for (const json &et : row["ets"].items) listed.push_back(et.string);
    if (row["complexity"].value < 1e9) {
      EXPECT_EQ(listed, ets) << at;
    }
  }
}

TEST(Join, AsDefinedForPairsAndSubgroups) {
  const char *primes = "2.3.5,2.3.5.7,2.3.5.7.11,2.3.5.7.11.13";
  const char *others = "2.3.7,2.5.7,2.9.5/3,2.3.11/7,2.3.5.7.11.13.17.19.23";
  const std::vector<std::pair<const char *, const char *>> pairs = {
      {"12", "19"},
      {"22", "31"},
      {"12", "22"},
      {"15", "22"},
      {"5", "7"},
      // Small N whose vals of a few steps would send the generator to
      // whole periods: srutal's 4bcc, not 4c; augmented's 6b, not 6.
      {"2", "10"},
      {"3", "9"},
      {"31", "53"},
      {"41", "53"},
      {"46", "53"},
      {"72", "94"},
      {"270", "311"},
      {"612", "665"},
      {"17", "46"},
      {"2147483646", "2147483647"},
      {"999999999989", "1000000000000"},
      {"3147387552", "19664811296"},
      {"984009929135", "23701693615"},
      {"577061211280", "332415485230"},
      // The smaller N first, whose errors are the larger.
      {"1", "1000000000000"},
      {"5", "999999999989"},
      {"12", "1000000000000"}};
  for (const auto &[n, m] : pairs) {
    expectjoin(n, m, primes);
    expectjoin(n, m, others);
  }
  // Its norm's minors swap rows to pivot.
  expectjoin("72", "99", "2.3.25/9.49/27");
  // Generators near half the period, where the tunings lie either side.
  expectjoin("17", "34", "2.3.5");
  expectjoin("3", "6", "2.3.5.7");
  expectjoin("102", "136", "2.3.5.7");
}

// Every val a few steps from the nearest counts, one element or two moved
// at a time, is named by its warts as the reference names it: both sides
// of each count, the letters of the primes or of the elements in order,
// and 63, 64 and 65 letters either side of the bound past which the val
// is written in full.
TEST(Join, EveryValIsNamedByItsWarts) {
  for (const std::string text :
       {"2.3.5.7", "2.9.5/3.11/7", "2.3.5.7.11.13.17.19.23"}) {
    subgroup sg;
    const char *bad = nullptr;
    const char *badend = nullptr;
    int64_t prime = 0;
    ASSERT_EQ(readsubgroup(text.data(), text.data() + text.size(), sg, bad,
                           badend, prime),
              subgroupok);
    const norm s = normof(text);
    const size_t k = s.elements.size();
    for (const int64_t n : {1, 5, 12, 22, 31, 41, 72, 311, 1000003}) {
      const std::vector<int64_t> nearest = patentof(s, n);
      const auto expectnamed = [&](const std::vector<int64_t> &counts) {
        etval v = {n, {}};
        for (size_t i = 0; i < k; ++i) v.counts[i] = counts[i];
        char cell[1024];
        const char *end = addwarts(cell, cell + sizeof cell, sg, v);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(std::string(cell, static_cast<size_t>(end - cell)),
                  referencewarts(s, n, counts))
            << text << " " << testing::PrintToString(counts);
      };
      for (size_t i = 0; i < k; ++i)
        for (int64_t off = -34; off <= 34; ++off) {
          std::vector<int64_t> counts = nearest;
          counts[i] += off;
          expectnamed(counts);
          if (i + 1 < k) {
            counts[i + 1] += off % 2 == 0 ? 1 : -1;
            expectnamed(counts);
          }
        }
    }
  }
}

TEST(Join, AValOfMInWartsOrInFull) {
  expectjoin("22", "27e", "2.3.5.7,2.3.5.7.11", {27, 43, 63, 76, 94});
  expectjoin("12", "19,30,44,53", "2.3.5.7", {19, 30, 44, 53});
}

// The figures the pages print, from the definitions by hand.
TEST(Join, KnownMappingsAndTunings) {
  struct known {
    const char *n;
    const char *m;
    const char *subgroup;
    const char *row;  // as CSV writes it, to the period
  };
  const known cases[] = {
      {"12", "19", "2.3.5",
       "2.3.5,81/80,[⟨1 0 -4] ⟨0 1 4]],1,~4/3,1201.397,"
       "504.348,503.761,502.786,503.349,1.582,0.7108,0.0048699,0.0073813,"},
      {"12", "19", "2.3.5.7",
       "2.3.5.7,81/80 126/125,[⟨1 0 -4 -13] ⟨0 1 4 10]],"
       "1,~4/3,1201.242,504.026,503.505,503.048,503.344,1.382,"},
      {"22", "31", "2.3.5.7",
       "2.3.5.7,225/224 1728/1715,[⟨1 0 3 1] ⟨0 7 -3 "
       "8]],1,~7/6,1200.021,271.513,271.509,271.513,"},
      {"12", "22", "2.3.5.7",
       "2.3.5.7,50/49 64/63,[⟨2 0 11 12] ⟨0 1 -2 -2]],"
       "2,~15/14,"},
      {"15", "22", "2.3.5",
       "2.3.5,250/243,[⟨1 2 3] ⟨0 3 5]],1,~10/9,1199.562,"
       "163.891,163.950,"},
      {"12", "24", "2.3.5", "2.3.5,none: the vals are dependent here,,,"},
  };
  for (const known &k : cases) {
    const std::string out =
        command({"--join=" + std::string(k.m),
                 "--subgroups=" + std::string(k.subgroup), "-f", "csv", k.n})
            .out;
    const std::string row = out.substr(out.find('\n') + 1);
    EXPECT_EQ(row.substr(0, std::strlen(k.row)), k.row) << k.n << " & " << k.m;
  }
}

// A wikitable's head groups the four tunings' generators under one
// heading, each named in the row below it, in a join and in the best of a
// range alike.
TEST(Join, TheGeneratorsHeadSpansTheFourTunings) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--join=19", "-l", "5", "12"},
        std::vector<std::string>{"--edos=5..40", "--joins=3", "-l", "5"}}) {
    std::vector<std::string> wiki = args;
    wiki.insert(wiki.end(), {"-f", "wikitable"});
    const std::string out = command(wiki).out;
    EXPECT_NE(out.find(" !! colspan=\"4\" | Generator (¢) !! "),
              std::string::npos)
        << out.substr(0, 1000);
    EXPECT_NE(out.find("\n! TE !! POTE !! CTE !! CWE\n"), std::string::npos)
        << out.substr(0, 1000);
  }
}

// The pages' own example, srutal: S = 0.0044274618, K = 2.1208557 and
// B = S K^2 = 0.019914851, which they print as 0.019915; and a subgroup of
// two elements, which tempers nothing out, has no badness, as its cells say.
TEST(Join, TheBadnessOfThePagesExample) {
  const json table =
      jsonof({"--join=22", "--subgroups=2.3.5", "-f", "json", "12"});
  const json &row = table["temperaments"].items.at(0);
  EXPECT_EQ(row["mapping"].items.at(0).integers(),
            (std::vector<int64_t>{2, 0, 11}));
  EXPECT_NEAR(row["simple"].value, 0.0044274618L, 1e-10L);
  EXPECT_NEAR(row["logflat"].value, 0.019914851L, 1e-9L);
  EXPECT_NEAR(sqrtl(row["logflat"].value / row["simple"].value), 2.1208557L,
              1e-7L);
  const std::string csv =
      command({"--join=22", "--subgroups=2.3.5,2.3", "-f", "csv", "12"}).out;
  EXPECT_NE(csv.find(",0.0044275,0.019915,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",none: no comma,none: no comma,"), std::string::npos)
      << csv;
}

// The pages' example of CWE beside CTE: orson, 22 & 31 in 2.3.5, whose CWE
// generator is 271.6394 cents where its CTE generator is 271.6701.
TEST(Join, TheCWEOfThePagesExample) {
  const std::string csv = command({"--join=31", "--subgroups=2.3.5", "-f",
                                   "csv", "--precision=4", "22"})
                              .out;
  EXPECT_NE(csv.find("[⟨1 0 3] ⟨0 7 -3]],1,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",271.6701,271.6394,"), std::string::npos) << csv;
}

// The generator's ratio is that of the reduced generator whose size is
// printed: srutal shows ~16/15 beside 104.795 cents, not ~3/2, which is it
// plus a period.
TEST(Join, TheGeneratorsOwnRatio) {
  const std::string csv =
      command({"--join=22", "--subgroups=2.3.5", "-f", "csv", "12"}).out;
  EXPECT_NE(csv.find(",2,~16/15,599.412,104.795,"), std::string::npos) << csv;
}

// The ET sequences the pages give, with warts: tetracot, 7 & 34, is 7, 20c,
// 27, 34, 75, 109 from 7 on; srutal, pajara's 2.3.5 and mavila begin at
// the smaller N, not at 2; a val whose letters pass 64 is written in full.
TEST(Join, TheETSequencesOfThePagesExamples) {
  struct known {
    const char *n;
    const char *m;
    const char *subgroup;
    std::vector<std::string> ets;  // the first of them
  };
  const known cases[] = {
      {"7", "34", "2.3.5", {"7", "20c", "27", "34", "75", "109"}},
      {"12", "22", "2.3.5", {"12", "22", "34", "46", "80", "206c"}},
      {"7", "9", "2.3.5", {"7", "16"}},
      {"12", "19", "2.3.5", {"12", "19", "31", "50", "81"}}};
  for (const known &c : cases) {
    const json table =
        jsonof({"--join=" + std::string(c.m),
                "--subgroups=" + std::string(c.subgroup), "-f", "json", c.n});
    std::vector<std::string> listed;
    for (const json &et : table["temperaments"].items.at(0)["ets"].items)
      listed.push_back(et.string);
    listed.resize(std::min(listed.size(), c.ets.size()));
    EXPECT_EQ(listed, c.ets) << c.n << " & " << c.m;
  }
  const std::string text =
      command({"--join=34", "--subgroups=2.3.5", "-f", "csv", "7"}).out;
  EXPECT_NE(text.find(",7 20c 27 34 75 109 "), std::string::npos) << text;
  const json far =
      jsonof({"--join=1000000000000", "--subgroups=2.3.5", "-f", "json", "1"});
  EXPECT_EQ(far["temperaments"].items.at(0)["ets"].items.at(0).string,
            "⟨2 415037499283 -321928094883]");
}

// The pergens the pages give: porcupine (P8, P4/3), myna (P8, ccP5/10),
// srutal (P8/2, P5); none where the subgroup holds no 3; in CSV the cell
// is quoted for its comma.
TEST(Join, ThePergensOfThePagesExamples) {
  struct known {
    const char *n;
    const char *m;
    const char *subgroup;
    const char *pergen;
  };
  const known cases[] = {{"15", "22", "2.3.5", "(P8, P4/3)"},
                         {"27", "31", "2.3.5", "(P8, ccP5/10)"},
                         {"12", "22", "2.3.5", "(P8/2, P5)"},
                         {"12", "19", "2.3.5", "(P8, P5)"},
                         {"22", "31", "2.3.5", "(P8, cP5/7)"},
                         {"16", "18", "2.3.5", "(P8/2, P4/7)"}};
  for (const known &c : cases) {
    const json table =
        jsonof({"--join=" + std::string(c.m),
                "--subgroups=" + std::string(c.subgroup), "-f", "json", c.n});
    EXPECT_EQ(table["temperaments"].items.at(0)["pergen"].string, c.pergen)
        << c.n << " & " << c.m;
  }
  const std::string csv =
      command({"--join=22", "--subgroups=2.3.5,2.5.7", "-f", "csv", "15"}).out;
  EXPECT_NE(csv.find(",0.030778,\"(P8, P4/3)\",2 3 4"), std::string::npos)
      << csv;
  EXPECT_NE(csv.find(",0.044770,,2 3 4"), std::string::npos) << csv;
}

// Every pergen of the best of ranges, of one period and of several, in
// subgroups of 3 and of 3 only as a product of elements, against the
// search from its definition.
TEST(Joins, EveryPergenIsThatOfItsDefinition) {
  int compared = 0;
  int several = 0;
  for (const char *subgroup : {"2.3.5", "2.3.5.7", "2.15.5", "2.3.7/5"}) {
    const json table =
        jsonof({"--edos=1..72", "--joins=1000",
                "--subgroups=" + std::string(subgroup), "-f", "json"});
    const std::vector<element> elements = elementsof(subgroup);
    for (const json &row : table["temperaments"].items) {
      const std::string at = row["temperament"].string + " in " + subgroup;
      const std::vector<int64_t> h0 = row["mapping"].items.at(0).integers();
      const std::vector<int64_t> h1 = row["mapping"].items.at(1).integers();
      const std::string pergen = referencepergen(elements, h0, h1);
      if (pergen == "?") continue;
      if (pergen.empty()) {
        EXPECT_EQ(row["pergen"].kind, json::null) << at;
      } else {
        EXPECT_EQ(row["pergen"].string, pergen) << at;
        several += h0[0] > 1 && pergen.find("P5)") == std::string::npos;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 2000);
  EXPECT_GT(several, 50);
}

// The best of a range: each temperament that a pair of its N joins once,
// named by its pair of the smallest sum, the lowest logflat badness first,
// or with --by=simple the lowest simple badness, against the join table of
// every pair.
TEST(Joins, TheBestOfARangeAreThoseOfEveryPairJoined) {
  struct joined {
    std::string mapping;
    std::string name;
    int64_t sum;
    long double logflat;
    long double simple;
  };
  // A subgroup of primes, and one whose badness is of the plain norm of
  // its elements, not their TE norm.
  for (const std::string subgroup : {"2.3.5", "2.3.7/5"}) {
    std::map<std::string, joined> all;
    const int last = 30;
    for (int a = 1; a <= last; ++a)
      for (int b = a + 1; b <= last; ++b) {
        const json table =
            jsonof({"--join=" + std::to_string(b), "--subgroups=" + subgroup,
                    "-f", "json", std::to_string(a)});
        const json &row = table["temperaments"].items[0];
        if (row["mapping"].kind == json::null) continue;  // dependent
        std::string mapping;
        for (const json &r : row["mapping"].items)
          for (int64_t x : r.integers()) mapping += std::to_string(x) + " ";
        const std::string name = std::to_string(a) + "&" + std::to_string(b);
        const auto found = all.find(mapping);
        if (found == all.end() || a + b < found->second.sum)
          all[mapping] = {mapping, name, a + b, row["logflat"].value,
                          row["simple"].value};
      }
    for (const bool simple : {false, true}) {
      std::vector<joined> ranked;
      for (const auto &[mapping, j] : all) ranked.push_back(j);
      std::sort(ranked.begin(), ranked.end(),
                [simple](const joined &x, const joined &y) {
                  return simple ? x.simple < y.simple : x.logflat < y.logflat;
                });
      for (int best : {1, 20, 100}) {
        std::vector<std::string> args = {"--edos=1.." + std::to_string(last),
                                         "--joins=" + std::to_string(best),
                                         "--subgroups=" + subgroup, "-f",
                                         "json"};
        if (simple) args.push_back("--by=simple");
        const json table = jsonof(args);
        const std::vector<json> &rows = table["temperaments"].items;
        ASSERT_EQ(rows.size(), static_cast<size_t>(best));
        for (int i = 0; i < best; ++i) {
          std::string mapping;
          for (const json &r : rows[i]["mapping"].items)
            for (int64_t x : r.integers()) mapping += std::to_string(x) + " ";
          const std::string at = subgroup + " " + std::to_string(i) +
                                 (simple ? " by simple" : " by logflat");
          EXPECT_EQ(rows[i]["temperament"].string, ranked[i].name) << at;
          EXPECT_EQ(mapping, ranked[i].mapping) << at;
          EXPECT_NEAR(rows[i]["logflat"].value, ranked[i].logflat,
                      1e-12L * ranked[i].logflat)
              << at;
        }
      }
    }
  }
  // --by=logflat is the default, and each says so in the caption.
  const std::vector<std::string> range = {
      "--edos=5..40", "--joins=10", "-l", "5", "-f", "csv"};
  std::vector<std::string> logflat = range;
  logflat.push_back("--by=logflat");
  EXPECT_EQ(command(range).out, command(logflat).out);
  EXPECT_NE(command({"--edos=5..40", "--joins=10", "-l", "5"})
                .out.find("The 10 best rank-2 temperaments of 2.3.5 by logflat "
                          "badness"),
            std::string::npos);
  EXPECT_NE(command({"--edos=5..40", "--joins=10", "-l", "5", "--by=simple"})
                .out.find("by simple badness"),
            std::string::npos);
  // The default is 20 of the subgroup of the highest limit, and the search's
  // filters choose the N joined.
  EXPECT_EQ(jsonof({"--edos=1..30", "--joins", "-f", "json"})["temperaments"]
                .items.size(),
            20u);
  const json filtered =
      jsonof({"--edos=1..100", "--joins=100", "--consistent=9",
              "--subgroups=2.3.5", "-f", "json"});
  std::set<std::string> consistent;
  const std::string edos =
      command({"--edos=1..100", "--consistent=9", "-f", "csv"}).out;
  for (size_t line = edos.find('\n'); line + 1 < edos.size();
       line = edos.find('\n', line + 1))
    consistent.insert(edos.substr(line + 1, edos.find(',', line) - line - 1));
  ASSERT_GT(consistent.size(), 5u);
  for (const json &row : filtered["temperaments"].items) {
    const std::string name = row["temperament"].string;
    EXPECT_TRUE(consistent.count(name.substr(0, name.find('&'))) &&
                consistent.count(name.substr(name.find('&') + 1)))
        << name;
  }
}

// ---------------------------------------------------------------------------
// The scales of a join, its tuning file, and the joins of a range.

// The moment-of-symmetry sizes, in notes an octave up to `bound`, of the
// chain of a generator that is the fraction x of the period, from the
// chain itself: a gap from the note of the chain's i to the next note up,
// that of j, spans (j - i) generators less whole periods, so it has one
// size for each j - i, and the chain of n notes is a moment of symmetry
// where its gaps have two.
std::vector<int64_t> chainsizes(long double x, int64_t periods, int64_t bound) {
  std::vector<int64_t> sizes;
  std::set<std::pair<long double, int64_t>> notes = {{0.0L, 0}};
  std::map<int64_t, int64_t> gaps = {{0, 1}};  // one note: a gap of a period
  for (int64_t n = 1; (n + 1) * periods <= bound; ++n) {
    const long double at = n * x - floorl(n * x);
    addtochain(notes, gaps, {at, n});
    if (gaps.size() == 2) sizes.push_back((n + 1) * periods);
  }
  return sizes;
}

TEST(JoinScales, AreThoseOfTheGeneratorsChain) {
  struct join {
    const char *n;
    const char *m;
    const char *subgroups;
  };
  // Several periods, and N far past the bound of notes.
  const join joins[] = {{"12", "19", "2.3.5,2.3.7"},
                        {"12", "22", "2.3.5.7,2.3.7"},
                        {"27", "45", "2.3.5"},
                        {"17", "34", "2.3.5"},
                        {"102", "136", "2.3.5.7"},
                        {"1000003", "999999", "2.3.5,2.3.5.7"},
                        {"999999", "1000002", "2.3.5,2.3.7"},
                        {"2147483646", "2147483647", "2.3.5"}};
  for (const join &j : joins)
    for (const char *bound : {"12", "50", "10000"}) {
      const json table =
          jsonof({"--join=" + std::string(j.m),
                  "--subgroups=" + std::string(j.subgroups),
                  "--max-notes=" + std::string(bound), "-f", "json", j.n});
      const std::vector<json> &rows = table["temperaments"].items;
      ASSERT_FALSE(rows.empty()) << j.n << " & " << j.m;
      for (const json &row : rows) {
        const std::string at = std::string(j.n) + " & " + j.m + " in " +
                               row["subgroup"].string + " to " + bound;
        const int64_t periods = row["periods"].integer();
        EXPECT_EQ(row["mos"].integers(),
                  chainsizes(row["te"].value / row["period"].value, periods,
                             std::stoll(bound)))
            << at;
      }
    }
}

// The generator of each tuning lies in the first half of its period: TE's
// of the TE period, and POTE's, CTE's and CWE's of a just octave's.
TEST(JoinScales, EveryTuningsGeneratorIsReducedAlike) {
  int several = 0;
  for (const char *limit : {"5", "7"}) {
    const json table =
        jsonof({"--edos=1..60", "--joins=1000", "-l", limit, "-f", "json"});
    for (const json &row : table["temperaments"].items) {
      const std::string at = row["temperament"].string;
      const long double just = 1200.0L / row["periods"].integer();
      several += row["periods"].integer() > 1;
      EXPECT_GE(row["te"].value, 0) << at;
      EXPECT_LE(row["te"].value, row["period"].value / 2) << at;
      for (const char *tuning : {"pote", "cte", "cwe"}) {
        EXPECT_GE(row[tuning].value, 0) << at << " " << tuning;
        EXPECT_LE(row[tuning].value, just / 2) << at << " " << tuning;
      }
    }
  }
  EXPECT_GT(several, 10);
}

// A Scala file's pitches, after its description and count.
std::vector<std::string> sclpitches(const std::string &file) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < file.size();) {
    const size_t end = file.find('\n', at);
    std::string line = file.substr(at, end - at);
    at = end == std::string::npos ? file.size() : end + 1;
    if (line.empty() || line[0] == '!') continue;
    lines.push_back(line.substr(line.find_first_not_of(' ')));
  }
  return lines.size() < 2
             ? std::vector<std::string>()
             : std::vector<std::string>(lines.begin() + 2, lines.end());
}

// A join's scale of several periods has the notes of the POTE generator's
// chain in one period, and closes at the period, not at 2/1.
TEST(JoinScales, AScaleOfSeveralPeriodsClosesAtItsPeriod) {
  struct joinscale {
    const char *n;
    const char *m;
    const char *subgroup;
    int64_t notes;
  };
  for (const joinscale &c : {joinscale{"12", "22", "2.3.5.7", 10},
                             joinscale{"12", "22", "2.3.5.7", 12},
                             joinscale{"27", "45", "2.3.5", 18},
                             joinscale{"12", "19", "2.3.5", 7}}) {
    const std::string at = std::string(c.n) + " & " + c.m + ", " +
                           std::to_string(c.notes) + " notes";
    const json table =
        jsonof({"--join=" + std::string(c.m),
                "--subgroups=" + std::string(c.subgroup), "-f", "json", c.n});
    const json &row = table["temperaments"].items[0];
    const int64_t periods = row["periods"].integer();
    const long double period = 1200.0L / periods;
    const outcome file = command(
        {"--join=" + std::string(c.m), "--subgroups=" + std::string(c.subgroup),
         "--notes=" + std::to_string(c.notes), "-f", "scl", c.n});
    ASSERT_EQ(file.status, 0) << at << file.err;
    const std::vector<std::string> pitches = sclpitches(file.out);
    ASSERT_EQ(pitches.size(), static_cast<size_t>(c.notes / periods)) << at;
    std::vector<long double> chain;
    for (int64_t i = 1; i < c.notes / periods; ++i) {
      const long double note = i * row["pote"].value;
      chain.push_back(note - floorl(note / period) * period);
    }
    std::sort(chain.begin(), chain.end());
    for (size_t i = 0; i < chain.size(); ++i)
      EXPECT_NEAR(std::strtold(pitches[i].c_str(), nullptr), chain[i], 1e-5L)
          << at << " " << i;
    if (periods == 1)
      EXPECT_EQ(pitches.back(), "2/1") << at;
    else
      EXPECT_NEAR(std::strtold(pitches.back().c_str(), nullptr), period, 1e-6L)
          << at << ": " << pitches.back();
  }
}

// A join's tuning file says what stops the join, as the join's table does,
// and of a join that is made, writes its first scale; a dependent pair is
// refused. Every pair of N to 10^12 is joined, so a val far from N's stops
// one.
TEST(JoinScales, AJoinThatCannotBeMadeSaysWhy) {
  int stopped = 0;
  for (const char *pair :
       {"999999999782 999999999784", "999999999780 999999999785", "12 19",
        "999999999999 1000000000000,1,1"}) {
    const std::string text = pair;
    const std::string n = text.substr(0, text.find(' '));
    const std::string m = text.substr(text.find(' ') + 1);
    const outcome table = command({"--join=" + m, "-l", "5", "-f", "json", n});
    std::string notes = "2";
    if (table.status == 0) {
      size_t at = 0;
      const json joined = parsejson(table.out, at);
      notes = std::to_string(
          joined["temperaments"].items[0]["mos"].integers().at(0));
    }
    const outcome file =
        command({"--join=" + m, "-l", "5", "--notes=" + notes, "-f", "scl", n});
    EXPECT_EQ(file.status, table.status) << text << ": " << file.err;
    EXPECT_EQ(file.err, table.err) << text;
    EXPECT_EQ(file.err.find("out of memory"), std::string::npos) << text;
    stopped += table.status != 0;
  }
  EXPECT_GT(stopped, 0);
  expectrefused(
      {{{"--join=24", "--subgroups=2.3.5", "--notes=2", "-f", "scl", "12"},
        "12 and 24 join no rank-2 temperament in that subgroup"}});
}

// A range whose pairs cannot all be joined exactly gives the table of those
// that can, and names the others on standard error: every pair that can be
// joined is in it, by its pair of the smallest sum, and none that cannot.
TEST(Joins, ARangeGoesOnPastAPairThatCannotBeJoined) {
  const int64_t first = 999999999780;
  const int64_t last = 999999999785;
  for (const char *limit : {"5", "7"}) {
    const std::string subgroup = limit[0] == '5' ? "2.3.5" : "2.3.5.7";
    std::map<std::string, std::string> named;  // mapping: pair
    std::set<std::string> failed;
    for (int64_t a = first; a <= last; ++a)
      for (int64_t b = a + 1; b <= last; ++b) {
        const std::string pair = std::to_string(a) + "&" + std::to_string(b);
        const outcome joined =
            command({"--join=" + std::to_string(b), "--subgroups=" + subgroup,
                     "-f", "json", std::to_string(a)});
        if (joined.status != 0) {
          EXPECT_EQ(joined.status, 1) << pair;
          failed.insert(pair);
          continue;
        }
        size_t at = 0;
        const json table = parsejson(joined.out, at);
        const json &row = table["temperaments"].items[0];
        if (row["mapping"].kind == json::null) continue;
        std::string mapping;
        for (const json &r : row["mapping"].items)
          for (int64_t x : r.integers()) mapping += std::to_string(x) + " ";
        if (named.count(mapping) == 0) named[mapping] = pair;
      }
    const outcome range = command(
        {"--edos=" + std::to_string(first) + ".." + std::to_string(last),
         "--joins=1000", "-l", limit, "-f", "json"});
    ASSERT_EQ(range.status, 0) << limit << range.err;
    size_t at = 0;
    const json table = parsejson(range.out, at);
    std::map<std::string, std::string> listed;
    for (const json &row : table["temperaments"].items) {
      std::string mapping;
      for (const json &r : row["mapping"].items)
        for (int64_t x : r.integers()) mapping += std::to_string(x) + " ";
      listed[mapping] = row["temperament"].string;
      EXPECT_EQ(failed.count(row["temperament"].string), 0u)
          << row["temperament"].string;
    }
    EXPECT_EQ(listed, named) << limit;
    EXPECT_EQ(range.err.empty(), failed.empty()) << range.err;
    if (!failed.empty()) {
      EXPECT_NE(range.err.find("edoratios: the table leaves out "),
                std::string::npos)
          << range.err;
      // Each pair it names is one that cannot be joined.
      for (size_t from = range.err.find("99"); from != std::string::npos;
           from = range.err.find("99", range.err.find_first_of(" ,(:", from))) {
        const std::string pair = range.err.substr(
            from, range.err.find_first_of(" ,(:", from) - from);
        if (pair.find('&') != std::string::npos) {
          EXPECT_EQ(failed.count(pair), 1u) << pair << " in " << range.err;
        }
      }
    }
  }
}

// The words of the captions read right for 0 and 1; a generator that has
// no ratio keeps its ~; and no line of text ends in a space.
TEST(Rank2, TheWordsReadRight) {
  struct words {
    std::vector<std::string> args;
    const char *says;
  };
  const words cases[] = {
      {{"--mos", "1"}, "The scales of 1 equal step: "},
      {{"--mos", "2"}, "The scales of 2 equal steps: "},
      {{"--edos=1..1", "--joins"},
       "No rank-2 temperament of 2.3.5.7.11.13 is joined from the equal "
       "divisions of 1..1\n"},
      {{"--edos=1..2", "--joins"},
       "The best rank-2 temperament of 2.3.5.7.11.13 by logflat badness, "
       "joined "
       "from the equal divisions of 1..2\n"},
      {{"--edos=1..3", "--joins"}, "The 3 best rank-2 temperaments of "},
      {{"--join=1463", "--subgroups=2.3.5", "-f", "csv", "1165"},
       ",1,~[-384 -17 177⟩,"},
      {{"--join=19", "--subgroups=2.3.5", "-f", "csv", "12"}, ",1,~4/3,"},
      // With -l 3 the join is of 2.3.
      {{"--join=19", "-l", "3", "-f", "csv", "12"},
       "\n2.3,,[⟨1 0] ⟨0 1]],1,~4/3,"},
      // A val's text names N only where it says more than N.
      {{"--join=19", "--val=12", "12"}, "The temperament 12 & 19, by"},
      {{"--join=19", "--val=12c", "12"}, "The temperament 12 (12c) & 19, by"},
      {{"--join=19c", "--val=<12 19 28]", "-l", "5"},
       "The temperament 12 (<12 19 28]) & 19 (19c), by"},
  };
  for (const words &w : cases) {
    const outcome result = command(w.args);
    EXPECT_EQ(result.status, 0) << testing::PrintToString(w.args);
    EXPECT_NE(result.out.find(w.says), std::string::npos)
        << testing::PrintToString(w.args) << "\n"
        << result.out;
  }
  for (const std::vector<std::string> &args :
       std::vector<std::vector<std::string>>{
           {"--join=12", "12"},
           {"--join=24", "--subgroups=2.3.5,2.3.7", "12"},
           {"--join=19", "12"},
           {"--edos=1..20", "--joins"},
           {"--mos", "1"},
           {"--mos", "12"},
           {"--mos", "--max-notes=2", "1000"}}) {
    const std::string out = command(args).out;
    EXPECT_EQ(out.find(" \n"), std::string::npos)
        << testing::PrintToString(args) << "\n"
        << out;
  }
}

// The cents of a generator have four significant digits of a step, at
// least three decimals, on every row, for any N.
TEST(Scales, TheCentsHaveFourDigitsOfAStep) {
  for (int64_t n : {1, 12, 72, 1201, 20000, 100003, 2147483647}) {
    // The first rows are enough, whatever N.
    std::string table =
        firstbytes({"--mos", "--max-notes=2", "-f", "csv", std::to_string(n)},
                   "", 4096)
            .out;
    table.erase(table.rfind('\n') + 1);
    const long double step = 1200.0L / n;
    int decimals = 3;
    while (step * powl(10, decimals) < 1000) ++decimals;
    int rows = 0;
    for (size_t line = table.find('\n'); line + 1 < table.size() && rows < 50;
         line = table.find('\n', line + 1), ++rows) {
      const size_t start = table.find(',', table.find(',', line) + 1) + 1;
      const std::string cents =
          table.substr(start, table.find(',', start) - start);
      const int64_t g = std::stoll(table.substr(table.find(',', line) + 1));
      EXPECT_EQ(cents.size() - cents.find('.') - 1,
                static_cast<size_t>(decimals))
          << n << ": " << cents;
      EXPECT_NEAR(std::strtold(cents.c_str(), nullptr), g * step,
                  0.5L * powl(10, -decimals) + 1e-12L)
          << n << ": " << cents;
    }
  }
}

// In text each column of the scales' rows ends where its name does, for
// any N: the widths are known before the first row.
TEST(Scales, TheColumnsOfTextLineUp) {
  for (int64_t n : {2, 12, 1201, 20000, 100003, 2147483647}) {
    std::string table =
        firstbytes({"--mos", "--max-notes=30", std::to_string(n)}, "", 65536)
            .out;
    table.erase(table.rfind('\n') + 1);
    const size_t head = table.find("\n\n") + 2;
    const std::string names = table.substr(head, table.find('\n', head) - head);
    // The numbers end under their names; the ratio starts under its own.
    const size_t steps = names.find("Steps") + 5;
    const size_t cents = names.find("Cents") + 5;
    const size_t ratio = names.find("Ratio");
    int rows = 0;
    for (size_t line = table.find('\n', head) + 1; line < table.size();
         line = table.find('\n', line) + 1, ++rows) {
      const std::string row = table.substr(line, table.find('\n', line) - line);
      EXPECT_TRUE(row.size() >= cents && row[steps - 1] != ' ' &&
                  row[cents - 1] != ' ' &&
                  (row.size() == cents || row[cents] == ' '))
          << n << ":\n"
          << names << "\n"
          << row;
      if (row.size() > ratio) {
        EXPECT_EQ(row.substr(cents, ratio - cents),
                  std::string(ratio - cents, ' '))
            << n << ":\n"
            << names << "\n"
            << row;
      }
    }
    EXPECT_GT(rows, 0) << n;
  }
}

// Each rule of the new options, with the message it gives.
TEST(Rank2, MisuseIsNamed) {
  expectrefused({
      {{"--join=0", "12"}, "the val '0' needs an N from 1 to 1000000000000"},
      {{"--join=19", "--join"}, "option '--join' requires an argument"},
      {{"--mos", "--max-notes=1", "12"},
       "invalid --max-notes '1': a whole number from 2 to 10000"},
      {{"--mos", "--max-notes=10001", "12"},
       "invalid --max-notes '10001': a whole number from 2 to 10000"},
      {{"--max-notes=5", "12"}, "--max-notes needs --mos, --join or --joins"},
      {{"--joins", "12"}, "--joins needs --edos=FIRST..LAST, the N it joins"},
      {{"--edos=1..10", "--joins=0"},
       "invalid --joins '0': a whole number from 1 to 1000"},
      {{"--edos=1..10", "--joins=1001"},
       "invalid --joins '1001': a whole number from 1 to 1000"},
      {{"--edos=1..10", "--joins", "--subgroups=2.3.5,2.3.7"},
       "--joins takes one subgroup, not 2"},
      {{"--edos=1..10", "--joins", "12"},
       "--joins takes no N: it joins the N of --edos"},
      {{"--mos", "2147483648"},
       "'2147483648' is out of range for the table of scales (1 to "
       "2147483647)"},
      {{"--mos", "--join=19", "12"},
       "--mos and --join are two tables; ask for one at a time"},
      {{"--join=19", "--temperament", "12"},
       "--temperament and --join are two tables; ask for one at a time"},
      {{"--join=19", "-c", "12"}, "--cents means nothing to the join table"},
      {{"--join=19,30", "--subgroups=2.3.5", "12"},
       "--join=19,30 maps the primes up to 3, not those of the subgroup 2.3.5"},
      {{"--join=", "12"},
       "--join= has no step counts: M with warts, as in 27e, or a val"},
      {{"--join=⟨]", "12"}, "--join=⟨] has no step counts"},
      {{"--join=19i", "-l", "13", "12"},
       "the val '19i' has a wart for 23, above the highest limit, 13"},
      {{"--subgroups=2.3.5", "12"},
       "--subgroups needs --temperament, --join or --joins"},
      {{"--edos=1..10", "--joins", "--by=worst"},
       "invalid --by 'worst': logflat (the default) or simple"},
      {{"--edos=1..10", "--joins", "--by=Simple"},
       "invalid --by 'Simple': logflat (the default) or simple"},
      {{"--edos=1..10", "--joins", "--by"},
       "option '--by' requires an argument"},
      {{"--by=simple", "12"}, "--by needs --joins"},
      {{"--join=19", "--by=logflat", "12"}, "--by needs --joins"},
      {{"--edos=1..10", "--by=simple"}, "--by needs --joins"},
  });
  // Too many N to join in pairs is said at once, and no table is left.
  const outcome many = command({"--edos=1..5000", "--joins"});
  EXPECT_EQ(many.status, 1);
  EXPECT_NE(many.err.find("--joins joins at most 4096 N"), std::string::npos)
      << many.err;
}

}  // namespace
