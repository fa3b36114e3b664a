// The tool run as a process: bytes in on standard input, bytes out on
// standard output and standard error, and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "process.h"
#include "reference.h"

namespace {

bool oneline(const std::string &text) {
  return !text.empty() && text.back() == '\n' &&
         text.find('\n') == text.size() - 1;
}

TEST(Program, InputToTable) {
  struct known {
    const char *input;
    int32_t n;
  };
  const known cases[] = {
      {"12", 12},
      {"   12\n", 12},
      {"+12", 12},
      {"012", 12},
      {"12abc", 12},
      {"\t\v\f\r\n12 7", 12},
      {"0", 0},
      {"-3", -3},
      {"abc", 0},
      {"+", 0},
      {"-", 0},
      {"+-5", 0},
      {"0x10", 0},
      {"3.7", 3},
      {"1", 1},
      {"2", 2},
      {"6", 6},
      {"92", 92},
      {"4097", 4097},
      {"-2147483649", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
      {"\xa0"
       "12",
       0},
  };
  for (const known &k : cases) {
    const outcome result = tool(k.input);
    EXPECT_EQ(result.status, 0) << k.input;
    EXPECT_EQ(result.err, "") << k.input;
    EXPECT_EQ(result.out, referencetable(k.n)) << k.input;
  }
}

// A table other than the step table reads N from standard input as wide as
// its operand: the same N gives the same table either way.
TEST(Program, InputNIsAsWideAsTheOperand) {
  const std::vector<std::string> tables[] = {
      {"--harmonics"}, {"--temperament"}, {"--ratio=5/4,7/4"}, {"--join=19"}};
  for (const std::vector<std::string> &table : tables) {
    for (const char *n :
         {"2147483648", "4294967296", "999999999989", "1000000000000"}) {
      std::vector<std::string> args = table;
      args.push_back(n);
      const outcome operand = command(args);
      const outcome input = command(table, n);
      const std::string name = testing::PrintToString(args);
      EXPECT_EQ(operand.status, 0) << name << ": " << operand.err;
      EXPECT_EQ(input.status, 0) << name << ": " << input.err;
      EXPECT_EQ(input.out, operand.out) << name;
    }
  }
}

// What a table cannot take of N is refused in the same words whether N came
// as an operand or on standard input; but from standard input it is N that
// is at fault, not the command line: status 1, and no hint of --help.
TEST(Program, AnInputNThatATableCannotTakeIsStatusOne) {
  struct known {
    std::vector<std::string> args;
    std::string input;
    std::string operand;  // the same N written as an operand
  };
  const std::string digits(100000, '9');
  const known cases[] = {
      {{"--temperament"}, "1000000000001", "1000000000001"},
      {{"--harmonics"}, "99999999999999999999", "99999999999999999999"},
      {{"--harmonics"}, digits + "x", digits},
      {{"--ratio=5/4"}, "-5", "-5"},
      {{"--join=19"}, "abc", "0"},
      {{"--temperament"}, "0x10", "0"},
      {{"--mos"}, "3000000000", "3000000000"},
      {{"--mos"}, "+2147483648", "+2147483648"},
      {{"-f", "scl"}, "3000000000", "3000000000"},
      {{"-f", "scl"}, "0", "0"},
      {{"-f", "scl"}, "abc", "0"},
      {{"-f", "syx"}, "-1", "-1"},
      {{"--steps=1..20"}, "12", "12"},
      {{"--just", "-l", "5", "-f", "scl"}, "1000", "1000"},
      {{"--mos", "--generator=5", "--notes=8", "-f", "kbm"}, "12", "12"},
      {{"--mos", "--generator=1", "--notes=2", "-f", "scl"}, "2", "2"},
      {{"--mos", "--generator=1", "--notes=5", "--periods=5", "-f", "scl"},
       "12",
       "12"},
      {{"--join=19", "--notes=6", "--subgroups=2.3.5", "-f", "scl"},
       "12",
       "12"},
  };
  const std::string tryhelp = "Try 'edoratios --help' for more information.\n";
  for (const known &k : cases) {
    std::vector<std::string> args = k.args;
    args.insert(args.end(), {"--", k.operand});
    const outcome operand = command(args);
    const outcome input = command(k.args, k.input.c_str());
    const std::string name =
        testing::PrintToString(k.args) + " " + k.input.substr(0, 20);
    const size_t end = operand.err.find('\n');
    ASSERT_NE(end, std::string::npos) << name;
    EXPECT_EQ(operand.status, 2) << name;
    EXPECT_EQ(operand.err.substr(end + 1), tryhelp) << name;
    EXPECT_EQ(input.status, 1) << name;
    EXPECT_EQ(input.out, "") << name;
    EXPECT_EQ(input.err, operand.err.substr(0, end + 1)) << name;
  }
}

TEST(Program, SameAsPlainProgram) {
  for (const char *input : {"12", "31", "4096", "9000", "100000"}) {
    const outcome expected = run(EDORATIOS_REFERENCE, input);
    const outcome actual = tool(input);
    EXPECT_EQ(actual.status, 0) << input;
    EXPECT_TRUE(actual.out == expected.out) << "outputs differ for " << input;
  }
}

TEST(Program, ExactBytesOfSmallTables) {
  const std::string head =
      "<code><nowiki>{| class=\"wikitable\"</nowiki><br>|-<br>| | Step<br>"
      "| | Five limit<br>| | Seven limit<br>| | Eleven limit<br>"
      "| | Thirteen limit<br>";
  const std::string foot = "|}</code>";
  EXPECT_EQ(tool("0").out, head + foot);
  EXPECT_EQ(tool("1").out,
            head +
                "|-<br>| | 1<br>| | 2/1<br>| | 2/1<br>| | 2/1<br>| | 2/1<br>" +
                foot);
  EXPECT_EQ(
      tool("2").out,
      head + "|-<br>| | 1<br>| | 3/2<br>| | 3/2<br>| | 3/2<br>| | 3/2<br>" +
          "|-<br>| | 2<br>| | 2/1<br>| | 2/1<br>| | 2/1<br>| | 2/1<br>" + foot);
  const std::string firstof6 =
      "|-<br>| | 1<br>| | ?<br>| | 7/6<br>| | 7/6<br>| | 7/6<br>";
  EXPECT_EQ(tool("6").out.substr(head.size(), firstof6.size()), firstof6);
  const std::string twelve = tool("12").out;
  const std::string firstof12 =
      "|-<br>| | 1<br>| | 16/15<br>| | 15/14<br>| | 12/11<br>| | 12/11<br>";
  EXPECT_EQ(twelve.substr(0, head.size() + firstof12.size()), head + firstof12);
  const std::string last =
      "|-<br>| | 12<br>| | 2/1<br>| | 2/1<br>| | 2/1<br>| | 2/1<br>|}</code>";
  ASSERT_GE(twelve.size(), last.size());
  EXPECT_EQ(twelve.substr(twelve.size() - last.size()), last);
}

// Each way of having no number says which it is.
TEST(Program, NoNumberAtAllIsAnError) {
  const char *const inputs[] = {"", " ", " \t\n\v\f\r\n", nullptr};
  for (const char *input : inputs) {
    const std::string name =
        input ? "\"" + std::string(input) + "\"" : "closed";
    const outcome result = tool(input);
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.out, "") << name;
    EXPECT_TRUE(oneline(result.err)) << name << ": " << result.err;
    EXPECT_EQ(result.err,
              input ? "edoratios: expected a whole number N on standard input\n"
                    : "edoratios: standard input is closed, so there is no N "
                      "to read\n")
        << name;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/", O_RDONLY, 0);
  const std::string errpath = tempfile("");
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errpath.c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  EXPECT_EQ(waitfor(spawn(EDORATIOS_PROGRAM, &actions)), 1);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(readfile(errpath),
            "edoratios: standard input is a directory, not a whole number N\n");
}

TEST(Program, FailedWriteIsAnError) {
  for (const char *input : {"12", "1000000"}) {
    const outcome result = tool(input, "/dev/full");
    EXPECT_EQ(result.status, 1) << input;
    EXPECT_TRUE(oneline(result.err)) << input << ": " << result.err;
    EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;
  }
}

// The full table of the largest N is far too long to wait for: read its
// first rows and hang up, and the tool ends on SIGPIPE like any filter.
TEST(Program, LargestNStreamsAndStopsWhenTheReaderLeaves) {
  const std::string expected =
      referencehead +
      referencerows(referencesearch<int64_t>(2147483647, 1, 5000));
  for (const char *input : {"2147483647", "99999999999999999999"}) {
    const size_t wanted = 200000;
    const outcome result = firstbytes({}, input, wanted);
    EXPECT_EQ(result.status, 128 + SIGPIPE) << input;
    ASSERT_GE(result.out.size(), wanted) << input;
    EXPECT_TRUE(result.out.compare(0, wanted, expected, 0, wanted) == 0)
        << input;
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define EDORATIOS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EDORATIOS_ASAN 1
#endif
#endif

// Under a cap on its address space, the tool either cannot be loaded at all,
// says it is out of memory, or writes the table: it never aborts or crashes.
// Stepping the cap up finds the band where only its own buffers fail.
TEST(Program, OutOfMemoryIsAnError) {
#ifdef EDORATIOS_ASAN
  GTEST_SKIP() << "AddressSanitizer needs more address space than any cap";
#else
  const std::string inpath = tempfile("12");
  const std::string outpath = tempfile("");
  const std::string errpath = tempfile("");
  int outofmemory = 0;
  for (rlim_t cap = 2 << 20; cap <= 32 << 20; cap += 128 << 10) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const rlimit limit = {cap, cap};
      if (freopen(inpath.c_str(), "r", stdin) == nullptr ||
          freopen(outpath.c_str(), "w", stdout) == nullptr ||
          freopen(errpath.c_str(), "w", stderr) == nullptr ||
          setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(99);
      execl(EDORATIOS_PROGRAM, EDORATIOS_PROGRAM, static_cast<char *>(nullptr));
      _exit(127);
    }
    const int status = waitfor(pid);
    const std::string err = readfile(errpath);
    if (status == 1) {
      EXPECT_EQ(err, "edoratios: out of memory\n") << "cap " << cap;
      ++outofmemory;
    } else if (status == 0) {
      EXPECT_EQ(readfile(outpath), referencetable(12)) << "cap " << cap;
      break;
    } else {
      EXPECT_EQ(status, 127) << "cap " << cap << ": " << err;
    }
  }
  EXPECT_GT(outofmemory, 0);
  std::remove(inpath.c_str());
  std::remove(outpath.c_str());
  std::remove(errpath.c_str());
#endif
}

}  // namespace

namespace {

// A long search stopped by a signal keeps every row it had found: each
// block's rows go out once they are certain, records as well.
TEST(Program, AStoppedSearchKeepsTheRowsItFound) {
  for (const char *records : {"--records", "--records=distinct"}) {
    const std::string path = tempfile("");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, path.c_str(),
                                     O_WRONLY | O_TRUNC, 0);
    const pid_t pid =
        spawn(EDORATIOS_PROGRAM, &actions,
              {"--edos=1..100000000000", records, "-f", "csv", "-j", "2"});
    posix_spawn_file_actions_destroy(&actions);
    // The records to 94 are found in the first block, in well under this.
    usleep(1500000);
    kill(pid, SIGINT);
    EXPECT_EQ(waitfor(pid), 128 + SIGINT);
    const std::string out = readfile(path);
    EXPECT_EQ(out.compare(0, 4, "n,co"), 0) << records << ": " << out;
    EXPECT_NE(out.find("\n94,23,13,"), std::string::npos) << records;
    EXPECT_EQ(out.back(), '\n') << records;
  }
}

// A search stopped before it found a row still leaves a table: its head
// goes out first.
TEST(Program, AStoppedSearchWithNoRowKeepsTheHead) {
  const std::string path = tempfile("x");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, path.c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  // No N below 670,565,529,904 is consistent in the 171-odd-limit.
  const pid_t pid = spawn(
      EDORATIOS_PROGRAM, &actions,
      {"--edos=1..1000000000000", "--consistent=171", "-f", "csv", "-j", "2"});
  posix_spawn_file_actions_destroy(&actions);
  usleep(500000);
  kill(pid, SIGINT);
  EXPECT_EQ(waitfor(pid), 128 + SIGINT);
  EXPECT_EQ(readfile(path),
            "n,consistency,distinct,relerror3,relerror5,relerror7,relerror11,"
            "relerror13\n");
}

// On a terminal, the progress line of a long search is cleared before the
// next rows come, so that no row is written after it on its line; every
// line shown is the head or a row.
TEST(Program, RowsOnATerminalStartTheirLine) {
  const outcome result = interminal(
      {"--edos=4000000000..5500000000", "--records", "-f", "csv", "-j", "1"},
      "");
  EXPECT_EQ(result.status, 0);
  // It ran long enough to show its progress.
  EXPECT_NE(result.out.find("s left"), std::string::npos);
  const std::vector<std::string> lines = shownlines(result.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].compare(0, 14, "n,consistency,"), 0) << lines[0];
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_TRUE(lines[i].size() > 10 && lines[i][0] >= '1' &&
                lines[i][0] <= '9' &&
                lines[i].find("left") == std::string::npos)
        << "line " << i << ": " << lines[i];
  EXPECT_EQ(lines.back().compare(0, 15, "5407372813,155,"), 0) << lines.back();
}

// The step table's code has no line end; on a terminal it gets one, so that
// the prompt starts a line of its own. A file gets the bytes as they are.
TEST(Program, OnATerminalTheStepTableEndsItsLine) {
  const outcome shown = interminal({}, "12");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, referencetable(12) + "\n");
  EXPECT_EQ(tool("12").out, referencetable(12));
  // A table that ends its own line gets no second one.
  const outcome csv = interminal({"-f", "csv", "2"}, "");
  EXPECT_EQ(csv.out, command({"-f", "csv", "2"}).out);
}

// Where no more threads can be made, a search goes on with those it has,
// or alone, and writes the same rows: it never aborts.
TEST(Program, ASearchGoesOnWithTheThreadsItCanMake) {
#ifdef EDORATIOS_ASAN
  GTEST_SKIP() << "the sanitizer's runtime must be loaded before any other";
#else
  // Records come in blocks of 2^20 N, other rows in blocks of 2^12: each
  // search has more blocks than four threads have slots.
  for (const char *range : {"--edos=1..30000000", "--edos=1..200000"}) {
    std::vector<std::string> args = {range, "-f", "csv", "-j", "1"};
    if (std::string(range).size() > 16) args.push_back("--records");
    const outcome alone = command(args);
    ASSERT_EQ(alone.status, 0) << range;
    args[4] = "4";
    setenv("LD_PRELOAD", EDORATIOS_THREADLIMIT, 1);
    for (const char *allowed : {"0", "1", "3"}) {
      setenv("EDORATIOS_THREADS", allowed, 1);
      const outcome result = command(args);
      EXPECT_EQ(result.status, 0)
          << range << ", " << allowed << ": " << result.err;
      EXPECT_TRUE(result.out == alone.out) << range << ", " << allowed;
    }
    unsetenv("LD_PRELOAD");
    unsetenv("EDORATIOS_THREADS");
  }
#endif
}

}  // namespace
