// The rows of the step table as the row engine moves them on in place and
// sends them out in slices: their steps and sizes across every carry, and
// the slices whole however a write cuts them short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "slices.h"

namespace {

// Each row's step is the one after the row before, and with -c its size is
// 1200 step / N rounded, worked out here in whole numbers: across every
// carry of the steps' digits and of the sizes', where the rows with no
// ratio are moved on in place from a block of them laid out once, as
// narrow rows in a block of a thousand and wide ones in a block of fewer;
// with -c, in such blocks where a block's span moves every size by whole
// units (3,000,000, 20,000,000 and 1,000,000; 1,250,000,000 with nine decimals,
// whose sizes change in more than eight bytes where they carry), else a row at
// a time.
TEST(Rows, CountTheirStepsAndSizesAcrossEveryCarry) {
  struct range {
    int64_t n;
    int64_t first;
    int64_t last;
  };
  const range ranges[] = {{3000000, 1, 1200},
                          {3000000, 99500, 100500},
                          {3000000, 999000, 1001000},
                          {3000000, 1999000, 2001000},
                          {3000000, 2999000, 3000000},
                          {1000000, 8000, 12000},
                          {1000000, 82000, 84500},
                          {1250000000, 208332000, 208335000},
                          {1000003, 1, 1100},
                          {1000003, 999500, 1000003},
                          {20000000, 9999000, 10000500},
                          {20000000, 19999000, 20000000}};
  const std::vector<std::vector<std::string>> optionsets = {
      {"-f", "csv"},
      {"-f", "csv", "-c"},
      {"-f", "csv", "-c", "--precision=9"},
      {"-f", "csv", "-c", "--precision=1"},
      {"-f", "csv", "-c", "--skip-empty"},
      {"-f", "json", "-n", "16", "-l", "3,5,7,11,13,17,19,23"},
      {"-f", "json", "-c", "-r", "-l", "3,5,7,11,13,17,19,23"}};
  for (const range &r : ranges) {
    for (const std::vector<std::string> &options : optionsets) {
      std::vector<std::string> args = options;
      args.push_back("--steps=" + std::to_string(r.first) + ".." +
                     std::to_string(r.last));
      args.push_back(std::to_string(r.n));
      const outcome result = command(args);
      ASSERT_EQ(result.status, 0) << testing::PrintToString(args);
      const bool json = options[1] == "json";
      const bool cents =
          std::find(options.begin(), options.end(), "-c") != options.end();
      const bool skip = options.back() == "--skip-empty";
      int decimals = 3;
      for (const std::string &o : options)
        if (o.compare(0, 12, "--precision=") == 0)
          decimals = std::stoi(o.substr(12));
      int64_t scale = 1;
      for (int d = 0; d < decimals; ++d) scale *= 10;
      int64_t expected = r.first;
      std::istringstream lines(result.out);
      std::string line;
      std::getline(lines, line);  // the head
      int64_t rows = 0;
      for (; std::getline(lines, line);) {
        const size_t at = json ? line.find("{\"step\":") : 0;
        if (at == std::string::npos) continue;
        const size_t begin = json ? at + 8 : 0;
        const size_t end = line.find(',', begin);
        const int64_t step = std::stoll(line.substr(begin, end - begin));
        if (skip) {
          ASSERT_GE(step, expected) << line;
        } else {
          ASSERT_EQ(step, expected) << testing::PrintToString(args) << line;
        }
        expected = step + 1;
        ++rows;
        if (!cents) continue;
        __extension__ typedef __int128 wide;
        const wide units = (static_cast<wide>(2400) * scale * step + r.n) /
                           (2 * static_cast<wide>(r.n));
        const int64_t whole = static_cast<int64_t>(units / scale);
        std::string fraction =
            std::to_string(static_cast<int64_t>(units % scale));
        fraction.insert(0, decimals - fraction.size(), '0');
        const std::string size = std::to_string(whole) + "." + fraction;
        const size_t sizeat = json ? line.find("\"cents\":") + 8 : end + 1;
        ASSERT_EQ(line.substr(sizeat, size.size() + 1), size + ",")
            << testing::PrintToString(args) << line;
      }
      if (!skip) {
        EXPECT_EQ(expected, r.last + 1) << testing::PrintToString(args);
        EXPECT_EQ(rows, r.last - r.first + 1) << testing::PrintToString(args);
      }
    }
  }
}

// Slices go out whole and in order however a write cuts them short, even
// to a byte at a time, or is interrupted; more slices than one writev
// takes go in turns; a write that fails fails them.
std::string vectorwritten;
size_t vectormost;
int vectorcalls;
ssize_t shortwritev(int, const iovec *pieces, int count) {
  // Every third call is interrupted before it writes.
  if (++vectorcalls % 3 == 0) {
    errno = EINTR;
    return -1;
  }
  size_t written = 0;
  for (int i = 0; i < count && written < vectormost; ++i) {
    const size_t size = std::min(pieces[i].iov_len, vectormost - written);
    vectorwritten.append(static_cast<const char *>(pieces[i].iov_base), size);
    written += size;
  }
  return static_cast<ssize_t>(written);
}

TEST(Rows, SlicesGoOutWholeHoweverAWriteIsCutShort) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += std::to_string(i) + ",";
  std::vector<textslice> slices;
  // Slices of 0 to 6 bytes.
  for (size_t at = 0; at < text.size();) {
    const size_t size = std::min(at % 7, text.size() - at);
    slices.push_back({text.data() + at, size});
    at += std::max<size_t>(size, 1);
    if (size == 0) slices.push_back({text.data() + at - 1, 1});
  }
  ASSERT_GT(slices.size(), 2000u);
  for (size_t most : {size_t{1}, size_t{5}, size_t{4096}, text.size()}) {
    vectorwritten.clear();
    vectormost = most;
    vectorcalls = 0;
    EXPECT_TRUE(writeallslices(1, slices.data(),
                               static_cast<int>(slices.size()), shortwritev));
    EXPECT_EQ(vectorwritten, text) << most;
  }
  const auto failing = [](int, const iovec *, int) -> ssize_t {
    errno = EIO;
    return -1;
  };
  EXPECT_FALSE(writeallslices(1, slices.data(), 3, failing));
  EXPECT_EQ(errno, EIO);
}

}  // namespace
