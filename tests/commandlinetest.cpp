// The command line: options and N in; status, output and messages out.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "process.h"
#include "reference.h"

namespace {

// Compares just the first prefix.size() characters. A text shorter than the prefix is compared
// whole and comes out unequal, so a cut-off output gives false and does not throw. An empty prefix
// matches any text.
bool startswith(const std::string &text, const std::string &prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Holds the whole second line of a misuse message, newline included. It is compared for equality
// with all that follows the first line, so one more line on standard error would fail the test.
const char tryhelp[] = "Try 'edoratios --help' for more information.\n";

// Runs each way of writing a command and compares its output with referencetable for the N it
// should give. Many of the cases spell out a setting that must leave the table as it is without
// it, such as --max-term=99999 or -n 1.
TEST(CommandLine, OperandsAndOptionsGiveTheTable) {
  // The input is what the command finds on standard input. It matters where args hold no operand
  // and no val: {"-f", "code"} takes its 12 from there.
  struct known {
    std::vector<std::string> args;
    const char *input;
    int32_t n;  // the table of the default format that it gives
  };
  // Negative numbers come after "--", as "-3" alone would be read as an option. The lowest 32-bit
  // N is written as -2147483647 - 1 because 2147483648, to which a minus sign would be applied,
  // does not fit a 32-bit int.
  const known cases[] = {
      {{"12"}, "", 12},
      {{"+12"}, "", 12},
      {{"012"}, "", 12},
      {{"12"}, "31", 12},  // with an operand, standard input is not read
      {{"0"}, "", 0},
      {{"--", "-3"}, "", -3},
      {{"--", "-2147483648"}, "", -2147483647 - 1},
      {{"-f", "code", "12"}, "", 12},
      {{"-fcode", "12"}, "", 12},
      {{"--format=code", "12"}, "", 12},
      {{"--format", "code", "12"}, "", 12},
      {{"--form=code", "12"}, "", 12},
      {{"12", "-f", "code"}, "", 12},
      {{"-f", "code"}, "12", 12},
      {{"--max-term=99999", "12"}, "", 12},
      {{"-l", "5,7,11,13", "12"}, "", 12},
      {{"--val=12"}, "", 12},
      {{"--val=12p"}, "", 12},
      {{"--val=12,19,28,34,42,44"}, "", 12},
      {{"--val=<12 19 28 34 42 44]"}, "", 12},
      // The val as the temperament table writes it.
      {{"--val=⟨12 19 28 34 42 44]"}, "", 12},
      {{"--val", "12, 19, 28, 34, 42, 44", "12"}, "", 12},
      {{"-n", "1", "12"}, "", 12},
      {{"--count=1", "--odd-limit=99999", "12"}, "", 12},
  };
  for (const known &k : cases) {
    const outcome result = command(k.args, k.input);
    const std::string name = testing::PrintToString(k.args);
    EXPECT_EQ(result.status, 0) << name;
    EXPECT_EQ(result.err, "") << name;
    // With EXPECT_TRUE a failure prints the arguments and the output streamed here, and leaves out
    // the reference table, which EXPECT_EQ would print as well.
    EXPECT_TRUE(result.out == referencetable(k.n))
        << name << ": " << result.out;
  }
}

// Misuse has one shape, checked for every case: status 2, nothing on standard output, a first line
// that begins with the program's name and holds the case's words, then the hint to --help and
// nothing more.
TEST(CommandLine, MisuseIsStatusTwoWithAMessage) {
  // The words in says may stand anywhere in the first line, so a case can give just the part that
  // tells its error from the others.
  struct known {
    std::vector<std::string> args;
    const char *says;  // what the first line of standard error holds
  };
  // Many cases lie one past the end of a range whose end is accepted: 2147483648 for N, 100000 for
  // --max-term and 17 for --count. An optional argument has to be joined with "=": in "--records
  // distinct" the second word is taken as the operand N, hence the message that it is not a whole
  // number.
  const known cases[] = {
      {{"abc"}, "'abc' is not a whole number"},
      {{"12abc"}, "'12abc' is not a whole number"},
      {{"1e3"}, "'1e3' is not a whole number"},
      {{" 12"}, "' 12' is not a whole number"},
      {{""}, "'' is not a whole number"},
      {{"+"}, "'+' is not a whole number"},
      {{"+-5"}, "'+-5' is not a whole number"},
      {{"99999999999"}, "'99999999999' is out of range"},
      {{"2147483648"}, "'2147483648' is out of range"},
      {{"--", "-2147483649"}, "'-2147483649' is out of range"},
      {{"12", "13"}, "extra operand '13'"},
      {{"-3"}, "invalid option -- '3'"},
      {{"-x", "12"}, "invalid option -- 'x'"},
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--v"}, "option '--v' is ambiguous"},
      {{"-f"}, "option requires an argument -- 'f'"},
      {{"--format"}, "option '--format' requires an argument"},
      {{"--cents=yes"}, "option '--cents' doesn't allow an argument"},
      {{"-f", "xml", "12"}, "invalid format 'xml'"},
      {{"-f", "", "12"}, "invalid format ''"},
      {{"-l", "4"}, "invalid --limits '4'"},
      {{"-l", "2,3"}, "invalid --limits '2,3'"},
      {{"-l", "29"}, "invalid --limits '29'"},
      {{"-l", "7,5"}, "invalid --limits '7,5'"},
      {{"-l", "5,5"}, "invalid --limits '5,5'"},
      {{"-l", "5,,7"}, "invalid --limits '5,,7'"},
      {{"-l", "5,7,"}, "invalid --limits '5,7,'"},
      {{"-l", ""}, "invalid --limits ''"},
      {{"-l", "+5"}, "invalid --limits '+5'"},
      {{"--max-term=0"}, "invalid --max-term '0'"},
      {{"--max-term=100000"}, "invalid --max-term '100000'"},
      {{"--max-term=1e3"}, "invalid --max-term '1e3'"},
      {{"--val=17a"}, "the val '17a' has the wart a: 2 always maps to N"},
      {{"--val=17cb"}, "the val '17cb' has its warts out of alphabetical"},
      {{"--val=17g"}, "the val '17g' has a wart for 17, above the highest"},
      {{"--val=17j"}, "the val '17j' has an unknown wart 'j'"},
      {{"--val=17pc"}, "the val '17pc' has an unknown wart 'p'"},
      {{"--val=17C"}, "the val '17C' has an unknown wart 'C'"},
      {{"--val=0c"}, "the val '0c' needs an N from 1 to 1000000000000"},
      {{"--val=2147483648p"},
       "the val '2147483648p' needs an N from 1 to 2147483647 for the step "
       "table"},
      {{"--val=99999999999"}, "the val '99999999999' needs an N from 1"},
      {{"--val=17,27,40"},
       "the val '17,27,40' has 3 step counts; the limits "
       "need 6 (2 to 13)"},
      {{"-l", "3", "--val=17,27,40"}, "has 3 step counts; the limits need 2"},
      {{"--val=0,27,40,48,59,63"}, "needs an N from 1 to 1000000000000"},
      {{"--val=17,,27,40,48,59,63"}, "is neither N with warts nor a list"},
      {{"--val=17,27,40,48,59,x"}, "is neither N with warts nor a list"},
      {{"--val=12,10000000000001,28"},
       "the val '12,10000000000001,28' has the step count 10000000000001, "
       "out of range (-10000000000000 to 10000000000000)"},
      {{"--val=12,-10000000000001,28"}, "the step count -10000000000001, out"},
      {{"--val="}, "the val '' has 0 step counts"},
      {{"--val=,12,19,28,34,42,44"}, "is neither N with warts nor a list"},
      {{"--val=17c "}, "the val '17c ' has a space: N and its warts"},
      {{"--val= 17c"}, "the val ' 17c' has a space: N and its warts"},
      {{"--val=17c,b"}, "the val '17c,b' has a comma: N and its warts"},
      {{"--val=<17c]"}, "the val '<17c]' has brackets: N and its warts"},
      {{"--val=+17c"}, "the val '+17c' has a sign before its N"},
      {{"--val=+17,27,40,48,59,63"}, "has a sign before its N"},
      {{"--val=[17 27 40 48 59 63>"},
       "the val '[17 27 40 48 59 63>' is not bracketed as a val is"},
      {{"--val=<17 27 40 48 59 63"}, "is not bracketed as a val is"},
      {{"--val=17 27 40 48 59 63]"}, "is not bracketed as a val is"},
      {{"-l", "3", "--val=<12]"},
       "the val '<12]' has 1 step count; the limits need 2 (2 to 3)"},
      // Every val is checked, not only the last one.
      {{"--val=xyz", "--val=12"}, "the val 'xyz'"},
      {{"--val=17j", "--val=12", "-l", "23"}, "has an unknown wart 'j'"},
      {{"--val=17c", "12"}, "N is 12, but the val '17c' is for 17"},
      {{"-n", "0", "12"}, "invalid --count '0': a whole number from 1 to 16"},
      {{"-n", "17", "12"}, "invalid --count '17'"},
      {{"--count=x"}, "invalid --count 'x'"},
      {{"-n"}, "option requires an argument -- 'n'"},
      {{"--odd-limit=0"}, "invalid --odd-limit '0': a whole number from 1"},
      {{"--odd-limit=100000"}, "invalid --odd-limit '100000'"},
      {{"--odd-limit=-15"}, "invalid --odd-limit '-15'"},
      {{"-d", "--val=12"}, "--direct puts each ratio on its nearest step"},
      {{"--precision=0", "12"}, "invalid --precision '0'"},
      {{"--precision=10", "12"}, "invalid --precision '10'"},
      {{"--edos=1..9", "--precision=2"}, "--precision means nothing"},
      {{"--steps=5..20", "12"}, "--steps goes to step 20, past N, 12"},
      {{"--steps=3..2", "12"}, "invalid --steps '3..2'"},
      {{"--steps=-1..2", "12"}, "invalid --steps '-1..2'"},
      {{"--steps=1", "12"}, "invalid --steps '1'"},
      {{"--harmonics", "--steps=1..2", "12"}, "--steps means nothing"},
      // The harmonics table and the table of equal divisions.
      {{"--edos=100..1"}, "invalid --edos '100..1': FIRST is above LAST"},
      {{"--edos=0..10"}, "invalid --edos '0..10': FIRST and LAST are from 1"},
      {{"--edos=-5..10"}, "invalid --edos '-5..10'"},
      {{"--edos=1..10000000000001"},
       "FIRST and LAST are from 1 to 10000000000000"},
      {{"--edos=1..x"}, "invalid --edos '1..x': FIRST..LAST, two whole"},
      {{"--edos=12"}, "invalid --edos '12': FIRST..LAST"},
      {{"--records"}, "--records needs --edos"},
      {{"--consistent=9", "12"}, "--consistent needs --edos"},
      {{"--harmonics", "--distinct=9", "12"}, "--distinct needs --edos"},
      {{"-j", "2", "12"}, "--jobs needs --edos"},
      {{"--edos=1..10", "12"}, "--edos takes no N"},
      {{"--edos=1..10", "--harmonics"}, "--harmonics and --edos are two"},
      {{"--edos=1..10", "-n", "2"}, "--count means nothing to the table of"},
      {{"--edos=1..10", "-u"}, "--unison means nothing to the table of"},
      {{"--edos=1..10", "--val=12"}, "--val means nothing to the table of"},
      {{"--harmonics", "-c", "12"}, "--cents means nothing to the harmonics"},
      {{"--harmonics", "-d", "12"}, "--direct means nothing to the harmonics"},
      {{"--harmonics", "--max-term=9", "12"}, "--max-term means nothing"},
      {{"--harmonics", "--odd-limit=1001", "12"},
       "invalid --odd-limit '1001' for --harmonics"},
      {{"--harmonics", "--val=12", "--odd-limit=17"},
       "the val maps the primes up to 13, so it puts no harmonic 17"},
      {{"--edos=1..10", "--records=best"}, "invalid --records 'best'"},
      {{"--edos=1..10", "--records", "distinct"},
       "'distinct' is not a whole number; write --records=distinct"},
      {{"--harmonics", "--val=17c", "-l", "3,5,7,11,13,17,19,23",
        "--odd-limit=99"},
       "a val maps no prime above 23, so it puts no harmonic 29"},
      {{"--edos=1..10", "--consistent=1000"}, "invalid --consistent '1000'"},
      {{"--edos=1..10", "-j", "0"}, "invalid --jobs '0'"},
      {{"--harmonics", "--", "-3"}, "the harmonics table needs an N of 1"},
      {{"--val=17c", "--direct"}, "so it takes no --val"},
      {{"--direct", "17c"}, "so it takes no val, as N with warts is"},
      {{"--unison=yes"}, "option '--unison' doesn't allow an argument"},
      {{"-r5"}, "invalid option -- '5'"},
      // An odd limit is odd.
      {{"--edos=1..9", "--consistent=8"},
       "invalid --consistent '8': an odd limit is odd"},
      {{"--edos=1..9", "--distinct=2"},
       "invalid --distinct '2': an odd limit is odd"},
      {{"--odd-limit=2", "12"}, "invalid --odd-limit '2': an odd limit is odd"},
      {{"--harmonics", "--odd-limit=16", "12"},
       "invalid --odd-limit '16': an odd limit is odd"},
      // Options that would do nothing.
      {{"-u", "--steps=2..3", "12"},
       "--unison adds step 0, which --steps=2..3 leaves out; write "
       "--steps=0..3"},
      {{"--steps=1..3", "-u", "12"}, "--unison adds step 0"},
      {{"--temperament", "--subgroups=2.3.5,2.3,2.3.5", "12"},
       "--subgroups lists the subgroup '2.3.5' twice"},
      {{"--temperament", "--subgroups=2.8589934592", "12"},
       "the element '8589934592' of the subgroup '2.8589934592' is out of "
       "range"},
      {{"--temperament", "--subgroups=2.4294967297", "12"},
       "the element '4294967297' of the subgroup '2.4294967297' has the prime "
       "641, above 23"},
      {{"--val=⟨12 19"}, "is not bracketed as a val is: < or ⟨"},
      {{"--harmonics", "--odd-limit=1", "12"},
       "invalid --odd-limit '1' for --harmonics: the harmonics are from 3"},
      // N with warts is a val, as --val's is.
      {{"12c", "--val=12"}, "N '12c' has warts, so it is a val, and --val"},
      {{"12x"}, "'12x' is not a whole number"},
      {{"0c"}, "'0c' is not a whole number"},
      {{"--edos=1..9", "12c"}, "--edos takes no N"},
      {{"--val=12", "13"}, "N is 13, but the val '12' is for 12"},
      {{"3000000000c"}, "'3000000000c' is out of range for the step table"},
      {{"--mos", "--val=3000000000"},
       "the val '3000000000' needs an N from 1 to 2147483647 for the table of "
       "scales"},
      {{"-f", "scl", "3000000000"},
       "'3000000000' is out of range for the tuning file of N's steps (1 to "
       "2147483647)"},
      // A scale's size and its periods are held to their ranges where they
      // are read, and to N once it is known.
      {{"--mos", "--generator=1", "--notes=1", "-f", "scl", "12"},
       "invalid --notes '1': a whole number from 2 to 10000"},
      {{"--mos", "--generator=5", "--notes=7", "--periods=12", "-f", "scl",
        "12"},
       "--periods=12 does not divide N, 12, below it"},
      {{"--mos", "--generator=1", "--notes=2", "-f", "scl", "2"},
       "--generator=1 makes no moment-of-symmetry scale of 2 steps, so there "
       "is none of --notes=2"},
  };
  for (const known &k : cases) {
    // Standard input holds a good N, 12, for every case. Those without an operand, such as
    // --max-term=0, therefore cannot fail for want of an N, and the message has to come from the
    // option under test.
    const outcome result = command(k.args, "12");
    const std::string name = testing::PrintToString(k.args);
    EXPECT_EQ(result.status, 2) << name;
    EXPECT_EQ(result.out, "") << name;
    const size_t lineend = result.err.find('\n');
    // An ASSERT, which leaves the test at once, because the lines below need the newline: with
    // npos, lineend + 1 would wrap round to 0 and the hint would be compared with the whole of
    // standard error.
    ASSERT_NE(lineend, std::string::npos) << name;
    EXPECT_TRUE(startswith(result.err, "edoratios: ")) << name << result.err;
    // The search ends at the first newline, so words that turned up only in the hint line would
    // not count.
    EXPECT_NE(result.err.substr(0, lineend).find(k.says), std::string::npos)
        << name << ": " << result.err;
    EXPECT_EQ(result.err.substr(lineend + 1), tryhelp) << name;
  }
}

// Every option against every kind of table, as the manual says which
// tables each takes: taken, the table is written; not, it is misuse that
// names the option.
// A message echoes what it is about, but not a whole argument of any
// length: past a sensible length it is cut at a whole character, with an
// ellipsis.
TEST(CommandLine, MessagesCutALongArgument) {
  // Far longer than any message should be, and all digits: as an operand it is a well-formed
  // number out of range, and with an x after it, a val that cannot be read.
  const std::string digits(100000, '7');
  struct known {
    std::vector<std::string> args;
    std::string starts;
  };
  // An é takes two bytes in UTF-8, so the 40 of them make 80 bytes. A cut after 61 bytes, as the
  // digits get, would split the 31st é, so the text expected is 60 bytes, 30 whole letters, before
  // the ellipsis.
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "é";
  // The starts are compared as prefixes, so what follows them is left open. The case of --val
  // stops at the 61st digit and says nothing of an ellipsis.
  const known cases[] = {
      {{digits}, "edoratios: '" + std::string(61, '7') + "…' is out of range"},
      {{"--val=" + digits + "x"},
       "edoratios: the val '" + std::string(61, '7')},
      {{"--ratio=" + accents, "12"},
       "edoratios: invalid --ratio '" + accents.substr(0, 60) + "…'"},
  };
  for (const known &k : cases) {
    const outcome result = command(k.args);
    EXPECT_EQ(result.status, 2);
    const std::string line = result.err.substr(0, result.err.find('\n'));
    // The prefix check below would also pass a val echoed in full, since its first 61 digits are
    // the same. This bound on the line's length is what shows that it was cut.
    EXPECT_LT(line.size(), 200u) << line;
    EXPECT_TRUE(startswith(line, k.starts)) << line;
  }
}

// Runs the whole program for every pair of an option and a table, where
// EachTableTakesItsOwnOptions, further down, stops at the parsed options. A pair that is taken
// must therefore also write a table, and one that is not must be refused in the right words.
TEST(CommandLine, EachOptionFitsTheTablesTheManualGivesIt) {
  // Each table is a power of two, so a set of tables is one int and & asks whether a table is in
  // it. steps | harmonics is 3: 3 & harmonics is 2, so taken, while 3 & edos is 0, so misuse.
  enum { steps = 1, harmonics = 2, edos = 4, ratio = 8, temperament = 16 };
  const int all = steps | harmonics | edos | ratio | temperament;
  // The tables made for one N, which is every one here but that of the equal divisions, a range of
  // N.
  const int ofone = steps | harmonics | ratio | temperament;
  struct fit {
    std::vector<std::string> option;
    int tables;
  };
  // The values must be good ones for every table that takes the option, or a pair would fail for
  // its value and not for the pairing. So --val=12 agrees with the operand 12 used below,
  // --steps=1..2 stays within it, and the odd limits are odd.
  const fit fits[] = {
      {{"-f", "csv"}, all},
      {{"-l", "3,5"}, all},
      {{"-c"}, steps},
      {{"-r"}, steps},
      {{"-d"}, steps},
      {{"-n", "2"}, steps},
      {{"--max-term=99"}, steps},
      {{"-u"}, steps},
      {{"--skip-empty"}, steps},
      {{"--steps=1..2"}, steps},
      {{"--odd-limit=9"}, steps | harmonics},
      {{"--val=12"}, ofone},
      {{"--precision=2"}, ofone},
      {{"-j", "2"}, edos},
      {{"--consistent=9"}, edos},
      {{"--distinct=5"}, edos},
      {{"--records"}, edos},
      {{"--tempers=81/80"}, edos},
      {{"--subgroups=2.3"}, temperament},
  };
  // The words that ask for each table. All but --edos end in the operand 12, as --edos takes no N.
  const std::pair<int, std::vector<std::string>> tables[] = {
      {steps, {"12"}},
      {harmonics, {"--harmonics", "12"}},
      {edos, {"--edos=1..20"}},
      {ratio, {"--ratio=3/2", "12"}},
      {temperament, {"--temperament", "12"}}};
  for (const fit &f : fits) {
    for (const auto &[table, words] : tables) {
      // A fresh copy for each pair, since the table's words are appended to it.
      std::vector<std::string> args = f.option;
      args.insert(args.end(), words.begin(), words.end());
      const outcome result = command(args);
      if (f.tables & table) {
        EXPECT_EQ(result.status, 0)
            << testing::PrintToString(args) << ": " << result.err;
        EXPECT_FALSE(result.out.empty()) << testing::PrintToString(args);
      } else {
        EXPECT_EQ(result.status, 2) << testing::PrintToString(args);
        // A refusal is worded in one of two ways: the option "means nothing" to the table, or it
        // "needs" another, as --records needs --edos. Either shows that the pairing was refused
        // and not the option's value.
        EXPECT_TRUE(result.err.find("means nothing") != std::string::npos ||
                    result.err.find("needs --") != std::string::npos)
            << testing::PrintToString(args) << ": " << result.err;
      }
    }
  }
}

// Help must win over the rest of the command line: "abc" would be misuse as an operand, yet the
// status is 0. "--he" is long enough to be told from --harmonics, which "--h" would also fit.
TEST(CommandLine, HelpAndVersion) {
  for (const char *option : {"--help", "-h", "--he"}) {
    const outcome result = command({option, "abc"});
    EXPECT_EQ(result.status, 0) << option;
    EXPECT_EQ(result.err, "") << option;
    EXPECT_TRUE(startswith(result.out, "Usage: edoratios [OPTION]... [N]\n"))
        << option;
    for (const char *mentioned :
         {"--format", "--cents", "--relative", "--limits", "--val", "--direct",
          "--count", "--odd-limit", "--max-term", "--unison", "--version",
          "wikitable", "markdown", "csv", "tsv", "json", "Exit status", "12p",
          "edoratios -- -3",
          // The step table's default counts, and how to get the closest.
          "14424176 maps 5 to 33491899, where",
          "14424176p maps it to 33491900"})
      EXPECT_NE(result.out.find(mentioned), std::string::npos) << mentioned;
  }
  // Each option's help begins in the 24th column, apart from the option by
  // a space at least, or on the next line where the option is too long.
  const std::string help = command({"--help"}).out;
  // Picks out the lines that begin an option, by their indent: two spaces before a short option,
  // six before one that has only a long name. The other lines, such as those that carry on a
  // description, are passed over.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 3, "  -") != 0 && line.compare(0, 8, "      --") != 0)
      continue;
    // The first space after the long option, which marks the end of the option with its argument.
    const size_t end = line.find(' ', line.find("--"));
    if (end == std::string::npos) continue;  // the option alone
    // Columns count from 0 here, so 23 is the 24th. The search starts at the space that ends the
    // option, so an option that ran into the column of the descriptions would put its text further
    // right and fail.
    EXPECT_EQ(line.find_first_not_of(' ', end), 23u) << line;
  }
  EXPECT_NE(help.find("text (the other tables' default): plain columns"),
            std::string::npos);
  EXPECT_NE(help.find("--ratio=R[,R...]"), std::string::npos);
  // The scales' notes are a period's, which is the equave where one is
  // given, and the consistency limits there whole-number ones: read as
  // running text, each option's help says so.
  std::string flat;
  // Turns each run of spaces and newlines into one space and drops any at the start, so that a
  // phrase broken by the end of a line and the next line's indent can still be found.
  for (const char c : help)
    if (c != ' ' && c != '\n')
      flat += c;
    else if (!flat.empty() && flat.back() != ' ')
      flat += ' ';
  // Counts the places where the phrase begins in the flattened help. The search goes on one
  // character after each find, so overlapping ones would count too.
  const auto count = [&](const std::string &said) {
    int found = 0;
    for (size_t at = flat.find(said); at != std::string::npos;
         at = flat.find(said, at + 1))
      ++found;
    return found;
  };
  // This and the next line work as a pair. The short phrase is also the start of the long one, so
  // 2 for both means that it stands nowhere without "(or the equave)" after it.
  EXPECT_EQ(count("K notes an octave"), 2);
  EXPECT_EQ(count("K notes an octave (or the equave)"), 2);
  EXPECT_EQ(count("consistent in the Q-odd-limit (the whole-number limit "
                  "with --equave)"),
            1);
  EXPECT_EQ(count("Q-odd-limit (whole-number with --equave)"), 1);
  for (const char *option : {"--version", "-V"}) {
    const outcome result = command({option});
    EXPECT_EQ(result.status, 0) << option;
    EXPECT_EQ(result.err, "") << option;
    // EDORATIOS_VERSION has to be a macro that expands to a string literal, as it is joined to the
    // literals on either side when the test is compiled.
    EXPECT_EQ(result.out, "edoratios " EDORATIOS_VERSION "\n") << option;
  }
}

// With a val, N is the val's, and standard input, here empty, is not read.
TEST(CommandLine, ValGivesN) {
  // 17 log2 5 is 39.47, so the closest count for 5 is 39 and the wart c takes the next, 40. The
  // lists of counts below have that 40 and must give the same table as 17c.
  const std::string warts = command({"--val=17c"}).out;
  EXPECT_EQ(command({"--val=17c", "17"}).out, warts);
  EXPECT_EQ(command({"--val=<17 27 40 48 59 63]"}).out, warts);
  EXPECT_EQ(command({"--val=17 27 40 48 59 63"}).out, warts);
  // Without this the equalities above would also hold if the wart were ignored, since the table of
  // plain 17 would then come out each time.
  EXPECT_NE(warts, referencetable(17));
  const outcome json = command({"--val=17c", "-f", "json"});
  EXPECT_EQ(json.status, 0);
  // Compares just the start of the JSON, where N, the counts and the val's name stand. The name is
  // kept as it was given, beside the counts it stands for.
  EXPECT_TRUE(
      startswith(json.out,
                 "{\"n\":17,\"val\":[17,27,40,48,59,63],\"valname\":\"17c\","
                 "\"limits\":[5,7,11,13]"))
      << json.out;
  // 12 log2 3 is 19.02. The closest counts are 19, then 20, then 18, so one b would give 20 and
  // the second b goes on to 18. With the limit 3, the val has counts for 2 and 3 alone.
  const outcome three = command({"--val=12bb", "-l", "3", "-f", "json"});
  EXPECT_TRUE(startswith(
      three.out,
      "{\"n\":12,\"val\":[12,18],\"valname\":\"12bb\",\"limits\":[3]"))
      << three.out;
  // 12 * c(23) = 54.28, so 54 is the closest count and 55 the next.
  const outcome high = command({"-l", "23", "--val=12i", "-f", "json"});
  EXPECT_EQ(high.status, 0) << high.err;
  EXPECT_TRUE(startswith(high.out,
                         "{\"n\":12,\"val\":[12,19,28,34,42,44,49,51,55],"
                         "\"valname\":\"12i\",\"limits\":[23]"))
      << high.out;
  // 53715833 log2 3 is 85137581.000000005: 85137581 is the closest count,
  // and the wart b takes the next closest, 85137582, whose distance from
  // it, 0.999999995, is a hair below 85137580's.
  const outcome nearwhole =
      firstbytes({"--val=53715833b", "-f", "json"}, "", 100);
  // The counts looked for are within the first 100 bytes, so the output of a table for 53715833
  // steps need not be read to its end.
  EXPECT_TRUE(
      startswith(nearwhole.out, "{\"n\":53715833,\"val\":[53715833,85137582,"))
      << nearwhole.out.substr(0, 100);
}

// Every val that a table writes reads back through --val and gives the
// table it came from: the step table's in JSON, whose counts for some N are
// not the closest, and the mapping of the temperament table's widest
// subgroup, whose counts pass 32 bits past N = 2^31 - 1.
TEST(CommandLine, WrittenValsReadBack) {
  // The second N is the highest that the step table takes. --steps=1..3 keeps the output short, as
  // a whole table would have a place for each of its 2147483647 steps.
  for (const char *n : {"14424176", "2147483647"}) {
    const std::string json = command({"-f", "json", "--steps=1..3", n}).out;
    // The 7 is the length of the text searched for, so at points to the first count and the list
    // runs up to the closing bracket.
    const size_t at = json.find("\"val\":[") + 7;
    const std::string counts = json.substr(at, json.find(']', at) - at);
    // No operand is given: N has to come from the first count of the list.
    const outcome back =
        command({"-f", "json", "--steps=1..3", "--val=" + counts});
    EXPECT_EQ(back.status, 0) << n << ": " << back.err;
    EXPECT_EQ(back.out, json) << n;
  }
  // From the first N past 32 bits, 2^31, to the highest that a val may have. At that N the count
  // for 23 is about 4.52 million million, still below the 10000000000000 that --val allows for a
  // step count.
  for (const char *n : {"2147483648", "999999999989", "1000000000000"}) {
    const std::string csv =
        command({"--temperament", "-l", "23", "-f", "csv", n}).out;
    // Searches from the end, because the rows before the last write vals of their own for narrower
    // subgroups.
    const size_t at = csv.rfind("⟨");
    ASSERT_NE(at, std::string::npos) << n;
    // The + 1 keeps the closing bracket. Both brackets go into --val, which refuses a val that has
    // just one of them.
    const std::string val = csv.substr(at, csv.find(']', at) + 1 - at);
    const outcome back =
        command({"--temperament", "-l", "23", "-f", "csv", "--val=" + val});
    EXPECT_EQ(back.status, 0) << n << ": " << back.err;
    EXPECT_EQ(back.out, csv) << n;
  }
}

// A val in warts has a count for every prime: with subgroups past the
// limits, it maps their primes, as with the highest limit raised to them.
TEST(CommandLine, AValInWartsMapsThePrimesOfItsSubgroups) {
  // Each case runs twice, as given and then with these limits added. The two outputs must be the
  // same.
  struct known {
    std::vector<std::string> args;
    const char *limits;  // the limits raised to the subgroups' primes
  };
  // In 94i the wart is for 23, above the default highest limit of 13. Without the subgroup 2.3.23
  // it would be misuse, as 17g is. The limits listed need not name every prime between: with 23 as
  // the highest, 17 and 19 are mapped too.
  const known cases[] = {
      {{"--temperament", "--val=94", "--subgroups=2.3.5.7.11.13.17.19.23"},
       "5,7,11,13,23"},
      {{"--temperament", "--val=94i", "--subgroups=2.3.23,2.5.19"},
       "5,7,11,13,23"},
      {{"--temperament", "--val=12", "-l", "5", "--subgroups=2.7"}, "5,7"},
      {{"--join=46", "--val=34d", "--subgroups=2.3.5.7.11.13.17"},
       "5,7,11,13,17"},
  };
  for (const known &k : cases) {
    std::vector<std::string> args = k.args;
    args.insert(args.end(), {"-f", "csv"});
    const outcome given = command(args);
    // Added after the first run, so that given still has the case's own limits. The case with -l 5
    // then holds -l twice and relies on the later one, 5,7, being the one used.
    args.insert(args.end(), {"-l", k.limits});
    const outcome raised = command(args);
    const std::string name = testing::PrintToString(k.args);
    EXPECT_EQ(given.status, 0) << name << ": " << given.err;
    EXPECT_EQ(raised.status, 0) << name << ": " << raised.err;
    EXPECT_EQ(given.out, raised.out) << name;
  }
}

// N with warts as an operand is a val, as that of --val is, for every table
// that takes one.
TEST(CommandLine, NWithWartsIsAVal) {
  // The empty list is the step table, which needs no option to ask for it.
  const std::vector<std::string> tables[] = {
      {}, {"--harmonics"}, {"--temperament"}, {"--join=46"}, {"--mos"}};
  for (const std::vector<std::string> &table : tables) {
    for (const char *n : {"34d", "12p", "17c"}) {
      // Both commands start from the same words and differ in their last: the bare val as operand,
      // or the same text after --val=.
      std::vector<std::string> operand = table;
      operand.push_back(n);
      std::vector<std::string> val = table;
      val.push_back(std::string("--val=") + n);
      const outcome a = command(operand);
      const outcome b = command(val);
      const std::string name = testing::PrintToString(operand);
      EXPECT_EQ(a.status, 0) << name << ": " << a.err;
      EXPECT_EQ(b.status, 0) << name << ": " << b.err;
      // The two statuses are checked first, since two commands that both failed would have equal,
      // empty outputs.
      EXPECT_EQ(a.out, b.out) << name;
    }
  }
}

}  // namespace

namespace {

// Which options each table takes, written out here apart from the option
// table: every option is tried with every table, and is misuse exactly
// where it is not listed.
TEST(CommandLine, EachTableTakesItsOwnOptions) {
  // Pairs an option's name, as the lists below spell it, with an argument that is good in itself.
  // The values also agree with the N of 12 used below, so a refusal can be put down to the table.
  const std::vector<std::pair<std::string, std::string>> samples = {
      {"format", "--format=csv"},
      {"cents", "--cents"},
      {"relative", "--relative"},
      {"limits", "--limits=5,7"},
      {"val", "--val=12"},
      {"direct", "--direct"},
      {"count", "--count=2"},
      {"odd-limit", "--odd-limit=15"},
      {"max-term", "--max-term=999"},
      {"unison", "--unison"},
      {"skip-empty", "--skip-empty"},
      {"steps", "--steps=1..5"},
      {"precision", "--precision=4"},
      {"harmonics", "--harmonics"},
      {"ratio", "--ratio=5/4"},
      {"edos", "--edos=1..9"},
      {"consistent", "--consistent=9"},
      {"distinct", "--distinct=9"},
      {"records", "--records"},
      {"jobs", "--jobs=2"},
      {"temperament", "--temperament"},
      {"subgroups", "--subgroups=2.3"},
      {"tempers", "--tempers=81/80"}};
  // The spaces at both ends of takes are part of the format, as names are looked up with a space
  // on each side. Were the last space dropped, the last option would not be found and the test
  // would expect misuse.
  struct table {
    std::vector<std::string> args;  // the table asked for, and its N
    std::string takes;              // its options, each between spaces
  };
  const table tables[] = {
      // The options that ask for a table of one N make the step table's
      // N theirs.
      {{"12"},
       " format cents relative limits val direct count odd-limit max-term "
       "unison skip-empty steps precision harmonics ratio temperament "},
      {{"--harmonics", "12"},
       " harmonics format limits val odd-limit precision "},
      {{"--edos=1..9"},
       " edos format limits consistent distinct records jobs tempers "},
      {{"--ratio=5/4", "12"}, " ratio format limits val precision "},
      {{"--temperament", "12"},
       " temperament format limits val precision subgroups "}};
  for (const table &t : tables) {
    for (const auto &[name, arg] : samples) {
      std::vector<std::string> words = {"edoratios"};
      // Leaves off the last argument where there are several, as it is the N, and puts it back
      // after the option: "--harmonics --cents 12". A single argument stays in front: "12
      // --cents".
      words.insert(words.end(), t.args.begin(),
                   t.args.end() - (t.args.size() > 1));
      words.push_back(arg);
      if (t.args.size() > 1) words.push_back(t.args.back());
      // The pointers lead into the strings of words, which must not grow or change from here until
      // parseoptions has returned.
      std::vector<char *> argv;
      for (std::string &w : words) argv.push_back(w.data());
      // Ends the array with a null pointer, as a program's argv does. The count passed below is
      // that of words and leaves it out.
      argv.push_back(nullptr);
      // Parses in this process, once for every pair, so nothing that parseoptions keeps from one
      // call may change the result of the next.
      const options o =
          parseoptions(static_cast<int>(words.size()), argv.data());
      const bool takes = t.takes.find(" " + name + " ") != std::string::npos;
      // Checks both ways at once: an option that is listed must be accepted, and one that is not
      // must be misuse. Here the verdict is the parser's alone, as no table is written.
      EXPECT_EQ(o.act != misuse, takes)
          << testing::PrintToString(words) << ": " << o.message;
    }
  }
}

}  // namespace
