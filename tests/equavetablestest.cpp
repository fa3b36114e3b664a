// The tables of N steps of an equave other than the octave beyond the
// harmonics: what N tempers, with its mapping and TE figures, its scales
// and its tuning files, each against a plain reference that decides every
// nearest step from powers of whole numbers and works the tuning in
// quadruple precision from its definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "equavereference.h"
#include "process.h"
#include "quad.h"

namespace {

// An equave as the reference takes it: p/q, or φ where q is 0.
struct interval {
  const char *text;
  uint64_t p;
  uint64_t q;
};

quad log2of(const interval &e) {
  if (e.q == 0) return log2q((1 + sqrtq(5)) / 2);
  return log2q(static_cast<quad>(e.p)) - log2q(static_cast<quad>(e.q));
}

int64_t neareststep(const interval &e, int64_t n, uint64_t a, uint64_t b) {
  return referencestep(a, b, n, e.p, e.q);
}

struct element {
  uint64_t a;
  uint64_t b;
};

const int smallprimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};

std::vector<int> exponentsof(element g) {
  std::vector<int> e(9, 0);
  for (int i = 0; i < 9; ++i) {
    for (; g.a % smallprimes[i] == 0; g.a /= smallprimes[i]) ++e[i];
    for (; g.b % smallprimes[i] == 0; g.b /= smallprimes[i]) --e[i];
  }
  return e;
}

std::vector<element> elementsof(const std::string &subgroup) {
  std::vector<element> elements;
  for (const std::string &text : split(subgroup, ".")) {
    const size_t slash = text.find('/');
    elements.push_back(
        {std::stoull(text.substr(0, slash)),
         slash == std::string::npos ? 1 : std::stoull(text.substr(slash + 1))});
  }
  return elements;
}

// The TE figures of the val c of N steps of E in a subgroup: the step t
// in octaves that brings c t closest to the elements' sizes J in the norm
// whose Gram matrix of the elements G has the prime exponents weighted by
// log2 p, |x|^2 = x G^-1 x; then the error left, the RMS of its k
// weighted parts in cents, the stretch 1200 (t / step - 1) and the error
// in % of a step.
struct tefigures {
  std::vector<int64_t> mapping;
  quad stretch;
  quad error;
  quad relerror;
};

std::vector<quad> solve(std::vector<std::vector<quad>> m, std::vector<quad> y) {
  const size_t k = y.size();
  for (size_t c = 0; c < k; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < k; ++r)
      if (fabsq(m[r][c]) > fabsq(m[pivot][c])) pivot = r;
    std::swap(m[c], m[pivot]);
    std::swap(y[c], y[pivot]);
    for (size_t r = c + 1; r < k; ++r) {
      const quad f = m[r][c] / m[c][c];
      for (size_t j = c; j < k; ++j) m[r][j] -= f * m[c][j];
      y[r] -= f * y[c];
    }
  }
  std::vector<quad> x(k);
  for (size_t r = k; r-- > 0;) {
    quad sum = y[r];
    for (size_t j = r + 1; j < k; ++j) sum -= m[r][j] * x[j];
    x[r] = sum / m[r][r];
  }
  return x;
}

tefigures tefiguresof(const interval &e, int64_t n,
                      const std::string &subgroup) {
  const std::vector<element> elements = elementsof(subgroup);
  const size_t k = elements.size();
  tefigures f;
  std::vector<quad> sizes(k);
  std::vector<quad> counts(k);
  std::vector<std::vector<quad>> g(k, std::vector<quad>(k, 0));
  for (size_t i = 0; i < k; ++i) {
    f.mapping.push_back(neareststep(e, n, elements[i].a, elements[i].b));
    counts[i] = f.mapping[i];
    sizes[i] = log2q(static_cast<quad>(elements[i].a)) -
               log2q(static_cast<quad>(elements[i].b));
    const std::vector<int> x = exponentsof(elements[i]);
    for (size_t j = 0; j < k; ++j) {
      const std::vector<int> y = exponentsof(elements[j]);
      for (int p = 0; p < 9; ++p)
        g[i][j] += x[p] * y[p] * log2q(smallprimes[p]) * log2q(smallprimes[p]);
    }
  }
  // G^-1 c and G^-1 J, then t = c G^-1 J / c G^-1 c.
  const std::vector<quad> wc = solve(g, counts);
  const std::vector<quad> wj = solve(g, sizes);
  quad cwc = 0;
  quad cwj = 0;
  for (size_t i = 0; i < k; ++i) {
    cwc += counts[i] * wc[i];
    cwj += counts[i] * wj[i];
  }
  const quad t = cwj / cwc;
  std::vector<quad> left(k);
  for (size_t i = 0; i < k; ++i) left[i] = t * counts[i] - sizes[i];
  const std::vector<quad> wl = solve(g, left);
  quad norm = 0;
  for (size_t i = 0; i < k; ++i) norm += left[i] * wl[i];
  const quad step = log2of(e) / n;
  f.error = 1200 * sqrtq(norm / k);
  f.stretch = 1200 * (t / step - 1);
  f.relerror = 100 * f.error / (1200 * step);
  return f;
}

// The value after "key": in a JSON line.
std::string valueof(const std::string &line, const std::string &key) {
  const size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 3;
  size_t to = from;
  int depth = 0;
  for (; to < line.size(); ++to) {
    if (line[to] == '[') ++depth;
    if (line[to] == ']') --depth;
    if (depth < 0 || (depth == 0 && (line[to] == ',' || line[to] == '}')))
      break;
  }
  return line.substr(from, to - from + (line[to] == ']' ? 1 : 0));
}

std::string mappingtext(const std::vector<int64_t> &mapping) {
  std::string text = "[";
  for (size_t i = 0; i < mapping.size(); ++i)
    text += (i == 0 ? "" : ",") + std::to_string(mapping[i]);
  return text + "]";
}

const interval equaves[] = {{"3/1", 3, 1}, {"3/2", 3, 2}, {"6", 6, 1},
                            {"9/4", 9, 4}, {"phi", 0, 0}, {"13/4", 13, 4}};

// Each element on its own nearest step in E, the ties of 9/4's 3/2 up,
// and the TE step, error and stretch per octave those of the reference.
TEST(EquaveTemperament, MappingAndTuningMatchTheReference) {
  const std::string subgroups =
      "3.5.7,2.3.5,3.7/5.11,2.9/7,3/2.5.7,9/4.5,2.3.5.7.11.13,13/4.3.5";
  for (const interval &e : equaves)
    for (int64_t n = 2; n <= 40; n += (n < 14 ? 1 : 3)) {
      const outcome o =
          command({"--temperament", "-f", "json", "--subgroups=" + subgroups,
                   std::string("--equave=") + e.text, std::to_string(n)});
      ASSERT_EQ(o.status, 0) << e.text << " " << n << o.err;
      const std::vector<std::string> lines = split(o.out, "\n");
      int rows = 0;
      for (const std::string &line : lines) {
        const std::string subgroup = valueof(line, "subgroup");
        if (subgroup.size() < 2) continue;
        ++rows;
        const std::string name = subgroup.substr(1, subgroup.size() - 2);
        const tefigures f = tefiguresof(e, n, name);
        const std::string where =
            std::string(e.text) + " " + std::to_string(n) + " " + name;
        EXPECT_EQ(valueof(line, "mapping"), mappingtext(f.mapping)) << where;
        // Within 10^-9 of the reference, relative to 1 cent or 1 %.
        const auto near = [&](const char *key, quad expected) {
          const quad got = std::strtold(valueof(line, key).c_str(), nullptr);
          EXPECT_LT(static_cast<double>(fabsq(got - expected) /
                                        (1 + fabsq(expected))),
                    1e-9)
              << where << " " << key << " " << valueof(line, key) << " "
              << static_cast<double>(expected);
        };
        near("stretch", f.stretch);
        near("error", f.error);
        near("relerror", f.relerror);
      }
      EXPECT_EQ(rows, 8) << e.text << " " << n << o.out;
    }
}

// A rational power of E on the step it names: 3/2 is half of 9/4, a tie
// in 13 steps that goes up, to 7, and 9/4 itself on all 13.
TEST(EquaveTemperament, PowersOfTheEquaveSitOnTheirSteps) {
  const outcome o = command({"--temperament", "-f", "json",
                             "--subgroups=3/2.5,9/4.7,2.9/4", "13ed9/4"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = split(o.out, "\n");
  ASSERT_GE(lines.size(), 4u) << o.out;
  EXPECT_EQ(valueof(lines[1], "mapping").substr(0, 3), "[7,") << lines[1];
  EXPECT_EQ(valueof(lines[2], "mapping").substr(0, 4), "[13,") << lines[2];
  EXPECT_EQ(valueof(lines[3], "mapping").substr(0, 4), "[11,") << lines[3];
  EXPECT_NE(lines[3].find(",13]"), std::string::npos) << lines[3];
  const outcome t =
      command({"--temperament", "-f", "json", "--subgroups=3.5,9.5", "20edt"});
  EXPECT_NE(t.out.find("\"mapping\":[20,"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("\"mapping\":[40,"), std::string::npos) << t.out;
}

// 13edt: the no-twos subgroups of its limits, 3.5.7 mapped <13 19 23] and
// stretched +1.393 cents an octave, in a column that says so.
TEST(EquaveTemperament, PublishedExamples) {
  const outcome o = command({"--temperament", "-f", "text", "13edt"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(split(o.out, "\n").at(0),
            "What 13 equal steps of 3/1 (13edt) temper, by subgroup");
  EXPECT_NE(o.out.find("Optimal stretch per octave (¢)"), std::string::npos);
  std::vector<std::string> subgroups;
  for (const std::string &line : split(o.out, "\n")) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    subgroups.push_back(split(line, " ").at(0));
    if (subgroups.back() == "3.5.7") {
      EXPECT_NE(line.find("⟨13 19 23]"), std::string::npos) << line;
      EXPECT_NE(line.find(" +1.393 "), std::string::npos) << line;
      EXPECT_NE(line.find("245/243, 3125/3087"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(subgroups, (std::vector<std::string>{"3.5", "3.5.7", "3.5.7.11",
                                                 "3.5.7.11.13"}));
  const outcome limited =
      command({"--temperament", "-f", "csv", "-l", "7", "--equave=3", "13"});
  EXPECT_NE(limited.out.find("\n3.5.7,"), std::string::npos) << limited.out;
  EXPECT_EQ(limited.out.find("3.5.7.11"), std::string::npos) << limited.out;
  const outcome named =
      command({"--temperament", "-f", "csv", "-l", "3.7.11,2.5.7", "13edt"});
  EXPECT_NE(named.out.find("\n3.7.11,"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("\n2.5.7,"), std::string::npos) << named.out;
  EXPECT_EQ(split(named.out, "\n").size(), 4u) << named.out;
  // Other equaves keep 2: 7edf's 2.3 is 12edo's val, tuned from its own
  // step of 100.279 cents.
  const outcome fifth = command({"--temperament", "-f", "csv", "7edf"});
  EXPECT_NE(fifth.out.find("\n2.3,531441/524288,⟨12 19],-2.727,0.6171,0.615"),
            std::string::npos)
      << fifth.out;
}

// The scales of a generator g of a period of P steps, d periods: each k
// for which the chain 0, g, ..., (k - 1) g, taken mod P and sorted, has
// steps of exactly two sizes and each generator of the chain spans as many
// of its steps, with k d notes at most `most`, as JSON writes them:
// {"large":..,"small":..,"L":..,"s":..}.
std::string scalesof(int64_t d, int64_t period, int64_t g, int64_t most) {
  std::string text = "[";
  for (int64_t k = 2; k * d <= most && k < period; ++k) {
    std::vector<int64_t> notes;
    for (int64_t i = 0; i < k; ++i) notes.push_back(i * g % period);
    std::sort(notes.begin(), notes.end());
    notes.push_back(period);
    std::map<int64_t, int64_t> sizes;
    for (int64_t i = 0; i < k; ++i) ++sizes[notes[i + 1] - notes[i]];
    if (sizes.size() != 2) continue;
    std::map<int64_t, int64_t> degree;
    for (int64_t i = 0; i < k; ++i) degree[notes[i]] = i;
    std::set<int64_t> spans;
    for (int64_t i = 0; i + 1 < k; ++i)
      spans.insert((degree[(i + 1) * g % period] - degree[i * g % period] + k) %
                   k);
    if (spans.size() != 1) continue;
    const auto small = sizes.begin();
    const auto large = std::next(small);
    text += (text.size() > 1 ? "," : "") + std::string("{\"large\":") +
            std::to_string(large->second * d) +
            ",\"small\":" + std::to_string(small->second * d) +
            ",\"L\":" + std::to_string(large->first) +
            ",\"s\":" + std::to_string(small->first) + "}";
  }
  return text + "]";
}

// Every number of periods that divides N, every generator up to half its
// period and prime to it, its cents a part of E's and its scales those
// of the brute-force chain, in the order the table gives them.
TEST(EquaveScales, RowsMatchTheReference) {
  for (const interval &e : equaves)
    for (int64_t n = 1; n <= 30; ++n) {
      const outcome o =
          command({"--mos", "-f", "json", "--max-notes=20",
                   std::string("--equave=") + e.text, std::to_string(n)});
      ASSERT_EQ(o.status, 0) << e.text << " " << n << o.err;
      std::vector<std::string> rows;
      for (const std::string &line : split(o.out, "\n"))
        if (line.rfind("{\"periods\"", 0) == 0) rows.push_back(line);
      // A generator's ratio is the one the step table puts on its step
      // in its widest table, the last, which holds the others.
      const outcome steps = command(
          {"-f", "json", std::string("--equave=") + e.text, std::to_string(n)});
      ASSERT_EQ(steps.status, 0) << steps.err;
      std::map<std::string, std::string> ratioof;
      for (const std::string &line : split(steps.out, "\n")) {
        if (line.rfind("{\"step\":", 0) != 0) continue;
        const size_t last = line.rfind("\":");
        ratioof[valueof(line, "step")] =
            line.substr(last + 2, line.rfind('}') - last - 2);
      }
      size_t r = 0;
      for (int64_t d = 1; d < n; ++d) {
        if (n % d != 0) continue;
        const int64_t period = n / d;
        for (int64_t g = 1; 2 * g <= period; ++g) {
          if (std::gcd(g, period) != 1) continue;
          const std::string where = std::string(e.text) + " " +
                                    std::to_string(n) + " " +
                                    std::to_string(d) + " " + std::to_string(g);
          ASSERT_LT(r, rows.size()) << where;
          const std::string &row = rows[r++];
          EXPECT_EQ(valueof(row, "periods"), std::to_string(d)) << where;
          EXPECT_EQ(valueof(row, "steps"), std::to_string(g)) << where;
          const std::string ratio = ratioof[std::to_string(g)];
          EXPECT_EQ(valueof(row, "ratio"), ratio == "" ? "null" : ratio)
              << where;
          const quad cents = 1200 * log2of(e) * g / n;
          const quad got = std::strtold(valueof(row, "cents").c_str(), nullptr);
          EXPECT_LT(static_cast<double>(fabsq(got - cents) / cents), 1e-15)
              << where << " " << valueof(row, "cents");
          const size_t at = row.find("\"scales\":");
          ASSERT_NE(at, std::string::npos) << row;
          EXPECT_EQ(row.substr(at + 9, row.rfind(']') - at - 8),
                    scalesof(d, period, g, 20))
              << where;
        }
      }
      EXPECT_EQ(r, rows.size()) << e.text << " " << n;
    }
}

// 13edt has 4L 5s, by 3 steps of 146.304 cents, in its equave.
TEST(EquaveScales, PublishedExamples) {
  const outcome o = command({"--mos", "-f", "text", "13edt"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(split(o.out, "\n").at(0),
            "The scales of 13 equal steps of 3/1 (13edt), whose periods "
            "divide 3/1: each generator's moment-of-symmetry scales of up "
            "to 12 notes");
  bool found = false;
  for (const std::string &line : split(o.out, "\n"))
    if (line.find("   438.913  ") != std::string::npos)
      found = line.find("4L 5s (2, 1)") != std::string::npos;
  EXPECT_TRUE(found) << o.out;
  EXPECT_NE(o.out.find("   438.913  9/7          1L 1s (10, 3)"),
            std::string::npos)
      << o.out;
  // Of tables apart, the simplest of them all: 5/4, of 2.5.7, on 3 of
  // 13edt rather than 9/7 of 3.7.11, by the product of the terms.
  const outcome apart =
      command({"--mos", "-f", "csv", "-l", "3.7.11,2.5.7", "13edt"});
  const outcome tables = command({"-f", "csv", "-l", "3.7.11,2.5.7", "13edt"});
  for (const std::string &line : split(tables.out, "\n")) {
    const std::vector<std::string> cells = split(line, ",");
    if (cells.size() != 3 || cells[0] == "step" || cells[0] == "Step") continue;
    const auto cost = [](const std::string &r) -> long long {
      if (r.empty()) return LLONG_MAX;
      const size_t slash = r.find('/');
      return std::stoll(r.substr(0, slash)) * std::stoll(r.substr(slash + 1));
    };
    const std::string simplest =
        cost(cells[2]) < cost(cells[1]) ? cells[2] : cells[1];
    if (2 * std::stoll(cells[0]) > 13) break;
    EXPECT_NE(apart.out.find("\n1," + cells[0] + ","), std::string::npos);
    const size_t at = apart.out.find("\n1," + cells[0] + ",");
    EXPECT_EQ(split(apart.out.substr(at + 1), ",").at(3), simplest)
        << line << "\n"
        << apart.out;
  }
  // A generator of up to half of 37200 cents has five whole digits.
  const outcome widest = command({"--mos", "-f", "text", "3ed37200c"});
  EXPECT_NE(widest.out.find("\n      1      1  12400.000  36/1         1L 1s"),
            std::string::npos)
      << widest.out;
}

// The Scala file of a moment-of-symmetry scale in another equave: its
// degrees the sorted chain of the generator in one period, each of
// note cents(E) / N to six decimals, and last the period, E itself as the
// pages write it where the period is E: 3/1 as a ratio, cents as given.
TEST(EquaveScales, ScalaFilesEndWithTheEquave) {
  struct file {
    interval e;
    const char *last;
  };
  const file files[] = {
      {{"3/1", 3, 1}, "3/1"}, {{"3/2", 3, 2}, "3/2"},
      {{"6", 6, 1}, "6/1"},   {{"9/4", 9, 4}, "9/4"},
      {{"phi", 0, 0}, ""},    {{"1901.955c", 0, 0}, "1901.955"}};
  int checked = 0;
  for (const file &f : files)
    for (int64_t n : {7, 12, 13}) {
      const quad cents = f.e.q != 0           ? 1200 * log2of(f.e)
                         : f.e.text[0] == 'p' ? 1200 * log2of(f.e)
                                              : static_cast<quad>(1901.955L);
      for (int64_t d : {1, 2}) {
        if (n % d != 0) continue;
        const int64_t period = n / d;
        for (int64_t g = 1; 2 * g <= period; ++g) {
          if (std::gcd(g, period) != 1) continue;
          // The first scale past 3 notes on its path, by the reference.
          const std::string scales = scalesof(d, period, g, n - 1);
          const size_t at = scales.find("\"large\":");
          if (at == std::string::npos) continue;
          int64_t k = 0;
          for (const std::string &one : split(scales, "},{")) {
            const int64_t large = std::stoll(valueof(one, "large"));
            const int64_t small = std::stoll(valueof(one, "small"));
            if ((large + small) / d >= 3) {
              k = (large + small) / d;
              break;
            }
          }
          if (k == 0) continue;
          const outcome o =
              command({"--mos", "--generator=" + std::to_string(g),
                       "--notes=" + std::to_string(k * d),
                       "--periods=" + std::to_string(d), "-f", "scl",
                       std::string("--equave=") + f.e.text, std::to_string(n)});
          const std::string where = std::string(f.e.text) + " " +
                                    std::to_string(n) + " " +
                                    std::to_string(g) + " " + std::to_string(d);
          ASSERT_EQ(o.status, 0) << where << o.err;
          ++checked;
          const std::vector<std::string> lines = split(o.out, "\n");
          ASSERT_EQ(lines.size(), 6 + static_cast<size_t>(k)) << o.out;
          EXPECT_EQ(lines[3], " " + std::to_string(k)) << where;
          std::vector<int64_t> notes;
          for (int64_t i = 0; i < k; ++i) notes.push_back(i * g % period);
          std::sort(notes.begin(), notes.end());
          notes.push_back(period);
          for (int64_t i = 1; i <= k; ++i) {
            const std::string &line = lines[4 + static_cast<size_t>(i)];
            if (i == k && d == 1 && f.last[0] != '\0') {
              EXPECT_EQ(line, std::string(" ") + f.last) << where;
              continue;
            }
            char expected[64];
            std::snprintf(expected, sizeof expected, " %.6Lf",
                          static_cast<long double>(
                              cents * notes[static_cast<size_t>(i)] / n));
            EXPECT_EQ(line, expected) << where << " degree " << i;
          }
        }
      }
    }
  EXPECT_GT(checked, 50);
  // 13edt's 4L 5s from MIDI note 60: a period, 9 keys up, is 3/1 above,
  // 60 + 19.01955 semitones, 79 and 320/16384; the keyboard's formal octave
  // is degree 9.
  const outcome dump =
      command({"--mos", "--generator=3", "--notes=9", "-f", "syx", "13edt"});
  ASSERT_EQ(dump.out.size(), 408u);
  const auto key = [&](int k, int byte) {
    return static_cast<unsigned char>(dump.out[22 + 3 * k + byte]);
  };
  EXPECT_EQ(key(69, 0), 79);
  EXPECT_EQ(key(69, 1) * 128 + key(69, 2), 320);
  EXPECT_EQ(key(61, 0), 62);
  EXPECT_EQ(key(61, 1) * 128 + key(61, 2), 15173);
  const outcome keyboard =
      command({"--mos", "--generator=3", "--notes=9", "-f", "kbm", "13edt"});
  EXPECT_NE(keyboard.out.find("formal octave:\n9\n"), std::string::npos)
      << keyboard.out;
}

// JSON's numbers have no plus sign, in every table of another equave, as
// the page reads them.
TEST(EquaveScales, JsonNumbersHaveNoPlus) {
  const std::vector<std::vector<std::string>> tables = {
      {"-c", "-r", "13edt"},          {"--harmonics", "97ed9"},
      {"--edos=1..40", "--equave=3"}, {"--ratio=5/4,7/4", "7edf"},
      {"--temperament", "13edt"},     {"--mos", "13edt"}};
  for (std::vector<std::string> args : tables) {
    args.insert(args.begin(), {"-f", "json"});
    const outcome o = command(args);
    ASSERT_EQ(o.status, 0) << args[2] << o.err;
    for (const char *signed_ : {":+", ",+", "[+"})
      EXPECT_EQ(o.out.find(signed_), std::string::npos)
          << args[2] << " " << o.out.substr(0, 300);
  }
}

// JSON of every table of one N opens with N and, in another equave, the
// equave; the octave's, --equave=2 or not, names none.
TEST(EquaveTables, JsonOpensWithNAndItsEquave) {
  const std::vector<std::string> tables[] = {
      {}, {"--harmonics"}, {"--temperament"}, {"--mos"}, {"--ratio=3/2"}};
  const std::pair<const char *, const char *> heads[] = {
      {"13edt", "{\"n\":13,\"equave\":\"3/1\","},
      {"5edphi", "{\"n\":5,\"equave\":\"φ\","},
      {"22ed7/4", "{\"n\":22,\"equave\":\"7/4\","},
      {"12edo", "{\"n\":12,\""}};
  for (const std::vector<std::string> &table : tables)
    for (const auto &head : heads) {
      std::vector<std::string> args = table;
      args.insert(args.end(), {"-f", "json", head.first});
      const outcome o = command(args);
      EXPECT_EQ(o.status, 0) << head.first << o.err;
      EXPECT_EQ(o.out.rfind(head.second, 0), 0u)
          << head.first << " " << o.out.substr(0, 80);
      if (std::string(head.first) == "12edo") {
        EXPECT_EQ(o.out.substr(0, 40).find("equave"), std::string::npos)
            << o.out.substr(0, 80);
      }
    }
}

TEST(EquaveTemperament, MisuseSaysWhat) {
  // One step of 6 sends 2 and 9/7 to step 0: a table that cannot be made.
  const outcome zero =
      command({"--temperament", "--subgroups=2.3,2.9/7", "1ed6"});
  EXPECT_EQ(zero.status, 1);
  EXPECT_EQ(zero.out, "");
  EXPECT_NE(zero.err.find("the subgroup 2.9/7 of 1 divisions of 6/1: every "
                          "element is nearest to step 0"),
            std::string::npos)
      << zero.err;
  expectrefused({
      {{"--temperament", "--subgroups=3.5.7", "12"},
       "the subgroup '3.5.7' starts with '3': its first element is 2"},
      {{"--join=12", "--subgroups=3.5", "19"},
       "the subgroup '3.5' starts with '3': its first element is 2"},
      {{"--temperament", "--subgroups=3.2.5", "13edt"},
       "the subgroup '3.2.5' starts with '3': its first element is 2"},
      {{"--temperament", "--subgroups=3", "13edt"},
       "the subgroup '3' has one element"},
      {{"--temperament", "-l", "3", "13edt"}, "a limit of 3 leaves 3 alone"},
      {{"--temperament", "--val=13", "--equave=3", "13"},
       "a val maps the primes by steps of the octave"},
  });
}

}  // namespace
