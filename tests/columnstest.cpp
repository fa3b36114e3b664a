// The formats of the tables of plain columns, the harmonics of N, the
// equal divisions and the others of one N: small tables byte for byte, the
// default format of each and what their captions say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"

namespace {

const char *const formats[] = {"code", "wikitable", "markdown", "csv",
                               "tsv",  "json",      "text"};

// The harmonics of 12 and the equal divisions 1 to 12, whose numbers the
// consistency tests check against the plain reference, and what 22
// tempers in a ratio's comma, a monzo and a subgroup of ratios, in every
// format;
// the records to 100; the harmonics of a val with warts, up to 15.
TEST(Format, HarmonicsAndEqualDivisionsAsTheGoldenFiles) {
  const std::string golden = std::string(EDORATIOS_GOLDEN) + "/";
  for (const char *format : formats) {
    const std::string harmonics = golden + format + "-harmonics-12.txt";
    const outcome table = command({"--harmonics", "-f", format, "12"});
    EXPECT_EQ(table.status, 0) << harmonics;
    EXPECT_EQ(table.out, readfile(harmonics)) << harmonics;
    const std::string temperament = golden + format + "-temperament-22.txt";
    EXPECT_EQ(command({"--temperament", "--subgroups=2.3,2.3.5.7,2.9.7/5", "-f",
                       format, "22"})
                  .out,
              readfile(temperament))
        << temperament;
    const std::string edos = golden + format + "-edos-12.txt";
    EXPECT_EQ(command({"--edos=1..12", "-f", format}).out, readfile(edos))
        << edos;
  }
  EXPECT_EQ(command({"--edos=1..100", "--records", "-f", "csv"}).out,
            readfile(golden + "csv-records-100.txt"));
  EXPECT_EQ(
      command({"--harmonics", "--val=12bb", "--odd-limit=15", "-f", "csv"}).out,
      readfile(golden + "csv-harmonics-12bb.txt"));
}

// The step table is MediaWiki code without -f, as it has always been; every
// other table is plain text, to read in a terminal.
TEST(Format, EachTableHasItsDefaultFormat) {
  EXPECT_EQ(command({"12"}).out, command({"-f", "code", "12"}).out);
  const std::vector<std::vector<std::string>> others = {
      {"--harmonics", "12"},
      {"--edos=1..20"},
      {"--ratio=5/4", "12"},
      {"--temperament", "12"}};
  for (std::vector<std::string> args : others) {
    const std::string plain = command(args).out;
    args.insert(args.begin(), {"-f", "text"});
    EXPECT_EQ(plain, command(args).out) << args[2];
    EXPECT_EQ(plain.find("<code>"), std::string::npos) << args[2];
  }
}

// A caption names what shaped its table: the val, the filters, the
// records; JSON says them in fields; and a table left with no row says so
// where a person reads it.
TEST(Format, CaptionsSayWhatShapedTheTable) {
  struct known {
    std::vector<std::string> args;
    const char *caption;
  };
  const known cases[] = {
      {{"--harmonics", "--val=17c"},
       "Harmonics of 17 steps under the val 17c:"},
      {{"--ratio=5/4", "--val=31c"},
       "Ratios in 31 equal steps under the val 31c"},
      {{"--temperament", "--val=17c"},
       "What 17 equal steps temper under the val 17c ⟨17 27 40 48 59 63], by "
       "subgroup"},
      {{"--edos=1..100", "--consistent=15", "--records"},
       "Equal divisions of the octave from 1 to 100 consistent in the "
       "15-odd-limit: records of the consistency limit"},
      {{"--edos=1..200", "--distinct=9", "--tempers=81/80"},
       "from 1 to 200 distinctly consistent in the 9-odd-limit, that temper "
       "out 81/80"},
      // Every filter at once, in the octave's odd limits and in another
      // equave's whole-number limits.
      {{"--edos=1..100", "--consistent=5", "--distinct=3", "--tempers=81/80"},
       "from 1 to 100 consistent in the 5-odd-limit and distinctly "
       "consistent in the 3-odd-limit, that temper out 81/80"},
      {{"--equave=3", "--edos=1..100", "--consistent=5", "--distinct=3",
        "--tempers=245/243", "--records"},
       "Equal divisions of 3/1 from 1 to 100 consistent in the 5-limit and "
       "distinctly consistent in the 3-limit, that temper out 245/243: "
       "whole-number consistency limits; records of the consistency limit"},
      {{"--harmonics", "1"}, "Harmonics of 1 step:"},
      {{"--ratio=2", "1"}, "Ratios in 1 equal step"},
      {{"--temperament", "1"}, "What 1 equal step tempers, by subgroup"},
      // The step table names its val, and says where it is not the closest
      // counts.
      {{"12"},
       "Steps of 12 by the val ⟨12 19 28 34 42 44], the closest counts"},
      {{"-l", "5", "--steps=1..1", "14424176"},
       "Steps of 14424176 by the val 14424176c ⟨14424176 22861778 33491899]"},
      {{"--val=17c"}, "Steps of 17 by the val 17c ⟨17 27 40 48 59 63]"},
      {{"--val=12,0,0", "-l", "5"}, "Steps of 12 by the val ⟨12 0 0]"},
      {{"-d", "12"}, "Steps of 12, each ratio on its nearest step"},
  };
  for (const known &k : cases) {
    std::vector<std::string> args = k.args;
    args.insert(args.begin(), {"-f", "text"});
    const std::string out = command(args).out;
    EXPECT_NE(out.substr(0, out.find('\n')).find(k.caption), std::string::npos)
        << out.substr(0, out.find('\n'));
  }
  EXPECT_EQ(command({"--edos=1..200", "--consistent=9", "--records=distinct",
                     "--tempers=81/80", "-f", "json"})
                .out.substr(0, 137),
            "{\"first\":1,\"last\":200,\"consistent\":9,\"distinct\":1,"
            "\"tempers\":\"81/80\",\"commas\":[[-4,4,-1,0,0,0,0,0,0]],"
            "\"records\":\"distinct\",\"lookedto\":999,");
  // The note is the table's one row, across all its columns.
  const std::pair<const char *, std::string> notes[] = {
      {"text", "\nNo N of the range passes.\n"},
      {"markdown", "\n| No N of the range passes. |  |  |  |  |  |  |  |\n"},
      {"wikitable", "\n|-\n| colspan=\"8\" | No N of the range passes.\n|}\n"},
      {"code",
       "<br>|-<br>| colspan=\"8\" | No N of the range passes.<br>|}</code>"},
  };
  for (const auto &[format, ending] : notes) {
    const std::string out =
        command({"--edos=6..10", "--consistent=9", "-f", format}).out;
    EXPECT_TRUE(
        out.size() >= ending.size() &&
        out.compare(out.size() - ending.size(), ending.size(), ending) == 0)
        << format << ": " << out;
  }
  EXPECT_EQ(command({"--edos=6..10", "--consistent=9", "-f", "csv"}).out,
            "n,consistency,distinct,relerror3,relerror5,relerror7,relerror11,"
            "relerror13\n");
}

// A long harmonics table goes on across further tables of the same rows,
// every harmonic once and in order, up to the 999-odd-limit.
TEST(Format, EveryHarmonicAcrossInMediaWiki) {
  for (const char *limit : {"31", "33", "61", "999"}) {
    std::vector<int> expected;
    for (int h = 3; h <= std::stoi(limit); h += 2) expected.push_back(h);
    for (const char *format : {"wikitable", "code"}) {
      const std::string out =
          command({"--harmonics", "-f", format,
                   std::string("--odd-limit=") + limit, "31"})
              .out;
      const bool code = std::string(format) == "code";
      const std::string head = code ? "| | Harmonic<br>" : "! Harmonic !! ";
      const std::string sep = code ? "<br>" : " !! ";
      const std::string end = code ? "|-<br>" : "\n";
      std::vector<int> found;
      int tables = 0;
      for (size_t at = out.find(head); at != std::string::npos;
           at = out.find(head, at + 1)) {
        ++tables;
        const size_t from = at + head.size();
        std::string names = out.substr(from, out.find(end, from) - from);
        for (size_t i = 0; i < names.size();) {
          size_t next = names.find(sep, i);
          if (next == std::string::npos) next = names.size();
          std::string name = names.substr(i, next - i);
          if (code) name = name.substr(4);  // "| | "
          found.push_back(std::stoi(name));
          i = next + sep.size();
        }
      }
      EXPECT_EQ(found, expected) << format << " " << limit;
      EXPECT_EQ(tables, (static_cast<int>(expected.size()) + 14) / 15)
          << format << " " << limit;
    }
  }
}

}  // namespace
