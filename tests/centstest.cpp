// The sizes and errors of the step table in cents and in percent of a
// step, against long double arithmetic and against whole numbers, and the
// cells of real numbers that a program reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "columns.h"
#include "numbers.h"
#include "process.h"

namespace {

// A size or an error in cents as the tool writes it, from its value in long
// double arithmetic, good to some 1e-15 cents here; empty when the value
// lies within 1e-9 cents of a rounding boundary, where that is not enough.
std::string centstext(long double cents, bool sign) {
  const long double thousandths = std::fabs(cents) * 1000.0L;
  const long double fraction = thousandths - std::floor(thousandths);
  if (std::fabs(fraction - 0.5L) < 1e-6L) return "";
  const long long rounded = std::llround(thousandths);
  char text[40];
  std::snprintf(text, sizeof text, "%s%lld.%03lld",
                rounded == 0 || !sign ? ""
                : cents < 0           ? "-"
                                      : "+",
                rounded / 1000, rounded % 1000);
  return text;
}

// Every size and error of whole tables against long double arithmetic: all
// eight limits, where N = 243 has errors that round to zero from below, and
// the default limits of N = 92, whose odd rows hold no ratio.
// The rounding of errors to their last decimal, against the library's, at
// halves and the doubles either side of them, where a sum with a half would
// round the double below 0.5 up.
TEST(Format, ErrorsRoundHalvesUpAsTheLibraryDoes) {
  for (double half : {0.5, 1.5, 2.5, 11.5, 1000.5, 99999999.5, 1.8e14 + 0.5}) {
    for (double value : {half, std::nextafter(half, 0.0),
                         std::nextafter(half, 1e300), half - 0.5, half + 0.5}) {
      EXPECT_EQ(roundhalfup(value), std::llround(value)) << value;
    }
  }
  EXPECT_EQ(roundhalfup(0.0), 0);
}

TEST(Format, CentsAgreeWithLongDoubleArithmetic) {
  struct known {
    const char *limits;
    size_t count;
    int32_t n;
  };
  const char alleight[] = "3,5,7,11,13,17,19,23";
  const known cases[] = {
      {alleight, 8, 12},   {alleight, 8, 31},    {alleight, 8, 72},
      {alleight, 8, 243},  {alleight, 8, 311},   {alleight, 8, 1000},
      {"5,7,11,13", 4, 6}, {"5,7,11,13", 4, 92},
  };
  int checked = 0;
  for (const known &k : cases) {
    const int32_t n = k.n;
    const std::vector<std::string> lines = split(
        command({"-f", "csv", "-c", "-l", k.limits, std::to_string(n)}).out,
        "\n");
    ASSERT_EQ(lines.size(), static_cast<size_t>(n) + 2) << n;
    for (int32_t step = 1; step <= n; ++step) {
      const std::vector<std::string> fields = split(lines[step], ",");
      ASSERT_EQ(fields.size(), 2 + 2 * k.count) << n << ", step " << step;
      EXPECT_EQ(fields[0], std::to_string(step));
      const long double size = 1200.0L * step / n;
      const std::string sizetext = centstext(size, false);
      if (!sizetext.empty()) {
        EXPECT_EQ(fields[1], sizetext) << n << ", step " << step;
      }
      for (size_t f = 2; f < fields.size(); f += 2) {
        const std::string &cell = fields[f];
        if (cell.empty()) {
          EXPECT_EQ(fields[f + 1], "") << n << ", step " << step;
          continue;
        }
        const size_t slash = cell.find('/');
        ASSERT_NE(slash, std::string::npos) << cell;
        const long double ratio = std::stold(cell.substr(0, slash)) /
                                  std::stold(cell.substr(slash + 1));
        const std::string error =
            centstext(size - 1200.0L * std::log2(ratio), true);
        if (error.empty()) continue;
        EXPECT_EQ(fields[f + 1], error)
            << n << ", step " << step << ", " << cell;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 5000);
}

// With --precision=D, sizes and errors to D decimals, against long double
// arithmetic, skipping values within a thousandth of a unit of a rounding
// boundary; the default of 3 is the table without the option.
TEST(Format, DecimalsOfCentsAgreeWithLongDoubleArithmetic) {
  const auto text = [](long double cents, bool sign, int decimals) {
    long double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long double units = std::fabs(cents) * scale;
    if (std::fabs(units - std::floor(units) - 0.5L) < 1e-3L)
      return std::string();
    const long long rounded = std::llround(units);
    const long long whole = rounded / static_cast<long long>(scale);
    std::string fraction =
        std::to_string(rounded % static_cast<long long>(scale));
    fraction.insert(0, decimals - fraction.size(), '0');
    return std::string(rounded == 0 || !sign ? ""
                       : cents < 0           ? "-"
                                             : "+") +
           std::to_string(whole) + "." + fraction;
  };
  int checked = 0;
  for (int decimals : {1, 2, 5, 9}) {
    for (int32_t n : {12, 31, 311}) {
      const std::vector<std::string> lines =
          split(command({"-f", "csv", "-c", "-l", "3,5,7,11,13,17,19,23",
                         "--precision=" + std::to_string(decimals),
                         std::to_string(n)})
                    .out,
                "\n");
      ASSERT_EQ(lines.size(), static_cast<size_t>(n) + 2);
      for (int32_t step = 1; step <= n; ++step) {
        const std::vector<std::string> fields = split(lines[step], ",");
        const long double size = 1200.0L * step / n;
        const std::string sizetext = text(size, false, decimals);
        if (!sizetext.empty()) {
          EXPECT_EQ(fields[1], sizetext);
        }
        for (size_t f = 2; f + 1 < fields.size(); f += 2) {
          const size_t slash = fields[f].find('/');
          if (slash == std::string::npos) continue;
          const long double ratio = std::stold(fields[f].substr(0, slash)) /
                                    std::stold(fields[f].substr(slash + 1));
          const std::string error =
              text(size - 1200.0L * std::log2(ratio), true, decimals);
          if (error.empty()) continue;
          EXPECT_EQ(fields[f + 1], error)
              << n << ", step " << step << ", " << fields[f] << ", " << decimals
              << " decimals";
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 5000);
  EXPECT_EQ(command({"-c", "-f", "json", "--precision=3", "1000"}).out,
            command({"-c", "-f", "json", "1000"}).out);
}

// Errors in percent of a step, the error in cents times N / 12 to a tenth,
// of whole tables with several ratios a cell, against long double
// arithmetic, skipping values within 1e-7 of a rounding boundary.
// Errors in the cell, as a wiki table writes them after each ratio, are
// those of CSV's own fields, which the tests above check: the ratio that a
// row writes once and copies to the higher tables takes its error with it,
// to every decimal.
TEST(Format, ErrorsInTheCellAreThoseOfTheirOwnFields) {
  int checked = 0;
  for (const char *precision : {"--precision=3", "--precision=9"}) {
    for (const char *n : {"31", "311", "4097", "65537"}) {
      const std::string wiki =
          command({"-c", "-l", "3,5,7,11,13,17,19,23", precision, n}).out;
      const std::vector<std::string> lines =
          split(command({"-f", "csv", "-c", "-l", "3,5,7,11,13,17,19,23",
                         precision, n})
                    .out,
                "\n");
      const std::vector<std::string> rows = split(wiki, "|-<br>");
      ASSERT_EQ(rows.size(), lines.size()) << n;
      for (size_t i = 2; i + 1 < rows.size(); ++i) {
        const std::vector<std::string> cells = split(rows[i], "<br>");
        const std::vector<std::string> fields = split(lines[i - 1], ",");
        ASSERT_EQ(cells.size(), 2 + (fields.size() - 2) / 2 + 1) << rows[i];
        for (size_t t = 0; 2 + 2 * t < fields.size(); ++t) {
          const std::string &ratio = fields[2 + 2 * t];
          const std::string expected =
              "| | " +
              (ratio.empty() ? "?" : ratio + " (" + fields[3 + 2 * t] + ")");
          EXPECT_EQ(cells[2 + t], expected) << n << " " << precision;
          checked += !ratio.empty();
        }
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

TEST(Format, RelativeErrorsAgreeWithLongDoubleArithmetic) {
  int checked = 0;
  for (int32_t n : {5, 12, 31, 72, 311, 1000}) {
    const std::vector<std::string> lines = split(
        command({"-f", "csv", "-r", "-n", "3", "-u", std::to_string(n)}).out,
        "\n");
    ASSERT_EQ(lines.size(), static_cast<size_t>(n) + 3) << n;
    EXPECT_EQ(lines[0],
              "step,limit5,relerror5,limit7,relerror7,limit11,relerror11,"
              "limit13,relerror13");
    for (int32_t step = 0; step <= n; ++step) {
      const std::vector<std::string> fields = split(lines[step + 1], ",");
      ASSERT_EQ(fields.size(), 9u) << n << ", step " << step;
      for (size_t f = 1; f < fields.size(); f += 2) {
        const std::vector<std::string> ratios = split(fields[f], " ");
        const std::vector<std::string> errors = split(fields[f + 1], " ");
        ASSERT_EQ(ratios.size(), errors.size()) << fields[f];
        for (size_t i = 0; i < ratios.size() && !ratios[i].empty(); ++i) {
          const size_t slash = ratios[i].find('/');
          ASSERT_NE(slash, std::string::npos) << ratios[i];
          const long double size =
              std::log2(std::stold(ratios[i].substr(0, slash)) /
                        std::stold(ratios[i].substr(slash + 1)));
          const long double relative =
              (1200.0L * step / n - 1200.0L * size) * n / 12.0L;
          const long double tenths = std::fabs(relative) * 10.0L;
          const long double fraction = tenths - std::floor(tenths);
          if (std::fabs(fraction - 0.5L) < 1e-6L) continue;
          const long long rounded = std::llround(tenths);
          const std::string expected = std::string(rounded == 0   ? ""
                                                   : relative < 0 ? "-"
                                                                  : "+") +
                                       std::to_string(rounded / 10) + "." +
                                       std::to_string(rounded % 10);
          EXPECT_EQ(errors[i], expected)
              << n << ", step " << step << ", " << ratios[i];
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

// The errors of 12 steps, the sizes of 31 and 6400 steps (6400 has ties,
// which round up), worked out in long arithmetic, to 30 digits:
// 1200 * step / N - 1200 * log2(ratio).
TEST(Format, CentsAsWorkedOutInLongArithmetic) {
  const std::vector<std::string> twelve =
      split(command({"-f", "csv", "-c", "-l", "3,5,7,11", "12"}).out, "\n");
  const char *const expected12[] = {
      "step,cents,limit3,error3,limit5,error5,limit7,error7,limit11,error11",
      "1,100.000,256/243,+9.775,16/15,-11.731,15/14,-19.443,12/11,-50.637",
      "2,200.000,9/8,-3.910,9/8,-3.910,8/7,-31.174,8/7,-31.174",
      "3,300.000,32/27,+5.865,6/5,-15.641,6/5,-15.641,6/5,-15.641",
      "4,400.000,81/64,-7.820,5/4,+13.686,5/4,+13.686,5/4,+13.686",
      "5,500.000,4/3,+1.955,4/3,+1.955,4/3,+1.955,4/3,+1.955",
      "6,600.000,729/512,-11.730,25/18,+31.283,7/5,+17.488,7/5,+17.488",
      "7,700.000,3/2,-1.955,3/2,-1.955,3/2,-1.955,3/2,-1.955",
      "8,800.000,128/81,+7.820,8/5,-13.686,8/5,-13.686,8/5,-13.686",
      "9,900.000,27/16,-5.865,5/3,+15.641,5/3,+15.641,5/3,+15.641",
      "10,1000.000,16/9,+3.910,9/5,-17.596,7/4,+31.174,7/4,+31.174",
      "11,1100.000,243/128,-9.775,15/8,+11.731,15/8,+11.731,11/6,+50.637",
      "12,1200.000,2/1,0.000,2/1,0.000,2/1,0.000,2/1,0.000",
  };
  ASSERT_EQ(twelve.size(), 14u);
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(twelve[i], expected12[i]);

  const std::vector<std::string> sizes31 = {
      "38.710",  "77.419",  "116.129", "154.839", "193.548",
      "232.258", "270.968", "309.677", "348.387", "387.097"};
  const std::vector<std::string> rows31 =
      split(command({"-f", "csv", "-c", "31"}).out, "\n");
  for (size_t i = 0; i < sizes31.size(); ++i)
    EXPECT_EQ(split(rows31[i + 1], ",")[1], sizes31[i]) << "31, " << i + 1;

  // 1200 / 6400 = 0.1875 cents a step.
  const std::vector<std::string> sizes6400 = {"0.188", "0.375", "0.563",
                                              "0.750", "0.938", "1.125"};
  const std::vector<std::string> rows6400 =
      split(command({"-f", "csv", "-c", "6400"}).out, "\n");
  for (size_t i = 0; i < sizes6400.size(); ++i)
    EXPECT_EQ(split(rows6400[i + 1], ",")[1], sizes6400[i])
        << "6400, " << i + 1;
}

// A real number's cell reads back as its double, in the fewest digits from
// 15 on that do.
TEST(Format, RealCellsReadBackAsTheirDouble) {
  std::vector<double> values = {
      0.1,     1.0 / 3, 504.3481234567891, 1e-300, 1.7976931348623157e308,
      -2.5e-7, 1201.397};
  for (int i = 1; i < 200; ++i) values.push_back(std::sqrt(i) * 1e3 / 7);
  for (double x : values) {
    char cell[cellbytes];
    realcell(cell, x);
    EXPECT_EQ(std::strtod(cell, nullptr), x) << cell;
    char shorter[64];
    for (int digits = 15; digits <= 17; ++digits) {
      std::snprintf(shorter, sizeof shorter, "%.*g", digits, x);
      if (std::strtod(shorter, nullptr) == x) break;
    }
    EXPECT_STREQ(cell, shorter);
  }
  char cell[cellbytes];
  realcell(cell, INFINITY);
  EXPECT_STREQ(cell, "null");
}

}  // namespace
