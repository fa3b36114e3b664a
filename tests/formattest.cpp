// The formats of the table: small tables byte for byte, and many tables read
// back cell by cell.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "aligned.h"
#include "columns.h"
#include "options.h"
#include "process.h"
#include "reference.h"
#include "settingsofn.h"
#include "tables.h"

namespace {

const char *const formats[] = {"code", "wikitable", "markdown", "csv",
                               "tsv",  "json",      "text"};

// Checked by hand once against the rules of each format.
TEST(Format, SmallTablesAsTheGoldenFiles) {
  for (const char *format : formats) {
    for (const char *n : {"0", "6", "12"}) {
      const std::string golden =
          std::string(EDORATIOS_GOLDEN) + "/" + format + "-" + n + ".txt";
      const outcome result = command({"-f", format, n});
      EXPECT_EQ(result.status, 0) << golden;
      EXPECT_EQ(result.err, "") << golden;
      EXPECT_EQ(result.out, readfile(golden)) << golden;
    }
    for (const char *n : {"6", "12"}) {
      const std::string golden =
          std::string(EDORATIOS_GOLDEN) + "/" + format + "-cents-" + n + ".txt";
      EXPECT_EQ(command({"-f", format, "-c", n}).out, readfile(golden))
          << golden;
    }
    // The interval table: nearest steps, three ratios a cell, the unison
    // row, errors in cents and in percent of a step; and relative errors
    // alone.
    const std::string interval =
        std::string(EDORATIOS_GOLDEN) + "/" + format + "-interval-12.txt";
    EXPECT_EQ(
        command({"-f", format, "-d", "-n", "3", "-c", "-r", "-u", "12"}).out,
        readfile(interval))
        << interval;
    const std::string relative =
        std::string(EDORATIOS_GOLDEN) + "/" + format + "-relative-12.txt";
    EXPECT_EQ(command({"-f", format, "-r", "12"}).out, readfile(relative))
        << relative;
    // Two places a cell, where the odd steps of the 5-limit hold none.
    const std::string lists =
        std::string(EDORATIOS_GOLDEN) + "/" + format + "-lists-6.txt";
    EXPECT_EQ(command({"-f", format, "-n", "2", "6"}).out, readfile(lists))
        << lists;
  }
}

// Only the steps where some table holds a ratio: the full table's lines but
// for those with none, whatever the options, and the same rows in every
// format; the first row written starts as a first row does.
TEST(Format, SkipEmptyLeavesOutTheRowsWithNoRatio) {
  const std::vector<std::vector<std::string>> optionsets = {
      {},
      {"-c"},
      {"-u", "-n", "2"},
      {"-c", "-r", "-l", "3,5,7,11,13,17,19,23"},
      {"-d", "-c", "-u"},
      {"--max-term=12", "-c"}};
  for (const char *n : {"1", "6", "92", "100", "4097", "9000"}) {
    for (const std::vector<std::string> &options : optionsets) {
      std::vector<std::string> args = options;
      args.insert(args.end(), {"-f", "csv", n});
      const std::string full = command(args).out;
      args.insert(args.begin(), "--skip-empty");
      const outcome skipped = command(args);
      ASSERT_EQ(skipped.status, 0);
      // A line with no ratio has no '/': its cells and errors are empty.
      std::string expected;
      std::istringstream lines(full);
      bool head = true;
      for (std::string line; std::getline(lines, line); head = false)
        if (head || line.find('/') != std::string::npos)
          expected += line + "\n";
      EXPECT_EQ(skipped.out, expected)
          << n << " " << testing::PrintToString(options);
    }
  }
  // Step 1 of 92 holds no ratio, so step 2 is JSON's first row.
  EXPECT_NE(command({"--skip-empty", "-f", "json", "92"})
                .out.find("\"steps\":[\n{\"step\":2,"),
            std::string::npos);
  for (const char *format : formats) {
    const std::string golden =
        std::string(EDORATIOS_GOLDEN) + "/" + format + "-skipempty-92.txt";
    EXPECT_EQ(command({"--skip-empty", "-c", "-u", "-f", format, "92"}).out,
              readfile(golden))
        << golden;
  }
}

// Only the steps FIRST to LAST: the full table's lines of those steps,
// whatever the window they fall in and the options, and step 0 the unison's.
TEST(Format, StepsAreTheLinesOfTheFullTable) {
  // With -u, the steps begin at 0, the unison's row; from any other step
  // -u would do nothing, and is misuse.
  const std::vector<std::vector<std::string>> optionsets = {
      {}, {"-c"}, {"-n", "2", "-d", "-r"}, {"-u", "-c"}};
  struct range {
    int64_t n;
    int64_t first;
    int64_t last;
  };
  const range ranges[] = {{12, 1, 1},
                          {12, 0, 12},
                          {12, 5, 12},
                          {5000, 4095, 4098},
                          {9000, 4096, 8193},
                          {9000, 8193, 9000},
                          {100000, 0, 3},
                          {100000, 77777, 90000},
                          // From the first step of a later window.
                          {20000, 8192, 8194},
                          {30000, 12288, 12288},
                          {30000, 12289, 12290}};
  for (const range &r : ranges) {
    for (const std::vector<std::string> &options : optionsets) {
      std::vector<std::string> args = options;
      args.insert(args.end(), {"-f", "csv"});
      if (r.first == 0) args.push_back("-u");
      args.push_back(std::to_string(r.n));
      const std::string full = command(args).out;
      args.insert(args.begin(), "--steps=" + std::to_string(r.first) + ".." +
                                    std::to_string(r.last));
      const outcome part = command(args);
      if (!options.empty() && options[0] == "-u" && r.first > 0) {
        EXPECT_EQ(part.status, 2);
        EXPECT_NE(part.err.find("--unison adds step 0, which --steps="),
                  std::string::npos)
            << part.err;
        continue;
      }
      ASSERT_EQ(part.status, 0);
      std::string expected;
      std::istringstream lines(full);
      bool head = true;
      for (std::string line; std::getline(lines, line); head = false) {
        const int64_t step = head ? -1 : std::stoll(line);
        if (head || (step >= r.first && step <= r.last))
          expected += line + "\n";
      }
      EXPECT_EQ(part.out, expected) << r.n << " " << r.first << ".." << r.last
                                    << " " << testing::PrintToString(options);
    }
  }
  // Step 0 is the unison's row, with or without -u.
  EXPECT_EQ(command({"--steps=0..3", "-f", "csv", "12"}).out,
            command({"--steps=0..3", "-u", "-f", "csv", "12"}).out);
  EXPECT_EQ(command({"--steps=0..1", "-f", "csv", "12"}).out,
            "step,limit5,limit7,limit11,limit13\n0,81/80,36/35,36/35,26/25\n"
            "1,16/15,15/14,12/11,12/11\n");
  // A temperament table's cents of six digits before the point.
  EXPECT_EQ(command({"--val=2000,0,0", "-l", "5", "--temperament", "-f", "csv",
                     "--precision=2"})
                .out,
            "subgroup,commas,mapping,stretch,error,relerror\n"
            "2.3,3/1,⟨2000 0] (contorted: 2000 × 1bbb),0.00,848.53,141421.36\n"
            "2.3.5,3/1 5/1,⟨2000 0 0] (contorted: 2000 × 1bbbcccc),0.00,979.80,"
            "163299.32\n");
  // The last steps of the largest N, without the rest.
  EXPECT_EQ(
      command({"--steps=2147483646..2147483647", "-f", "csv", "2147483647"})
          .out,
      "step,limit5,limit7,limit11,limit13\n2147483646,,,,\n"
      "2147483647,2/1,2/1,2/1,2/1\n");
}

// A table written in parts of its steps, the first with its head, the
// last with its foot and each later one without a first row, as the page's
// workers write one file side by side.
std::string writtenin(std::vector<std::string> args, int parts) {
  std::vector<char *> argv = {const_cast<char *>("edoratios")};
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  options o = parseoptions(static_cast<int>(argv.size()) - 1, argv.data());
  std::istringstream none;
  EXPECT_TRUE(o.act == runtable && completesettings(o, none) && stepsofn(o));
  const int64_t first = firststepof(o.request.table.scope);
  const int64_t last =
      std::min<int64_t>(o.request.table.scope.tostep, nof(o.request.table));
  // The slices of a block as a writev would take them.
  std::string text;
  const sink to = {[](void *context, const char *data, size_t size) {
                     static_cast<std::string *>(context)->append(data, size);
                     return true;
                   },
                   nullptr, &text, nullptr,
                   [](void *context, const textslice *slices, int count) {
                     for (int i = 0; i < count; ++i)
                       static_cast<std::string *>(context)->append(
                           slices[i].data, slices[i].size);
                     return true;
                   }};
  for (int part = 0; part < parts; ++part) {
    tablerequest p = o.request;
    const int64_t size = last - first + 1;
    p.table.scope.fromstep = first + size * part / parts;
    p.table.scope.tostep = first + size * (part + 1) / parts - 1;
    p.table.laterpart = part > 0;
    p.table.earlierpart = part < parts - 1;
    char problem[256];
    EXPECT_TRUE(writetableof(p, to, problem, sizeof problem));
  }
  return text;
}

TEST(Format, PartsOfTheStepsMakeTheWholeTable) {
  const std::vector<std::vector<std::string>> optionsets = {
      {}, {"-c"}, {"-n", "3", "-r", "-c"}, {"-u"}, {"-d", "-u", "-c"}};
  for (const char *format : formats) {
    for (const std::vector<std::string> &options : optionsets) {
      for (const char *n : {"12", "4097", "30001"}) {
        // A text table short enough to be measured fits its columns to its
        // own rows, so it is written whole, as the page writes it.
        if (std::string(format) == "text" && std::atoi(n) <= 4096) continue;
        std::vector<std::string> args = options;
        args.insert(args.end(), {"-f", format, n});
        const std::string whole = writtenin(args, 1);
        // Compared whole, for a failure here prints no table.
        for (int parts : {2, 3, 5}) {
          const std::string joined = writtenin(args, parts);
          EXPECT_TRUE(joined == whole)
              << format << " " << n << " in " << parts << " "
              << testing::PrintToString(options) << ": " << joined.size()
              << " bytes for " << whole.size();
        }
      }
    }
  }
}

// A row read back: the step and its cells, "?" where no ratio lands, the
// ratios of a cell separated by single spaces.
typedef std::vector<std::string> readrow;

// The cells of a JSON array of ratios, whose entries are a ratio or null,
// or, with several ratios a cell, arrays of ratios; false if it is not one.
bool jsoncells(const std::string &text, readrow &row) {
  size_t at = 0;
  const auto quoted = [&](std::string &cell) {
    const size_t end = text.find('"', at + 1);
    if (text[at] != '"' || end == std::string::npos) return false;
    cell += (cell.empty() ? "" : " ") + text.substr(at + 1, end - at - 1);
    at = end + 1;
    return true;
  };
  while (at < text.size()) {
    std::string cell;
    if (text.compare(at, 4, "null") == 0) {
      cell = "?";
      at += 4;
    } else if (text[at] == '[') {
      ++at;
      while (at < text.size() && text[at] != ']') {
        if (!quoted(cell)) return false;
        if (text[at] == ',') ++at;
      }
      ++at;
      if (cell.empty()) cell = "?";
    } else if (!quoted(cell)) {
      return false;
    }
    row.push_back(cell);
    if (at < text.size() && text[at++] != ',') return false;
  }
  return true;
}

// A cell of code, wikitable or markdown, its ratios separated by ", ".
std::string listed(const std::string &cell) {
  std::string text;
  for (const std::string &part : split(cell, ", "))
    text += (text.empty() ? "" : " ") + part;
  return text;
}

// A column of a text table, or a field of a row: its text, and where it
// begins and ends.
struct textfield {
  std::string text;
  size_t begin;
  size_t end;
};

// The columns of a text table from its head: the step's, the cents' and
// each table's, whose name is two words ("Five limit"), one or two spaces
// apart.
std::vector<textfield> textcolumns(const std::string &head) {
  std::vector<textfield> columns;
  size_t at = head.find_first_not_of(' ');
  while (at != std::string::npos) {
    size_t end = head.find(' ', at);
    if (head.compare(at, 5, "Step ") != 0 && head.compare(at, 6, "Cents ") != 0)
      end = head.find(' ', end + 1);
    if (end == std::string::npos) end = head.size();
    columns.push_back({head.substr(at, end - at), at, end});
    at = head.find_first_not_of(' ', end);
  }
  return columns;
}

// The fields of a row under the columns, if each lines up: a number, the
// step or the size, ends where its name ends, a cell begins where its name
// begins, each with a space before the next; empty where one does not.
std::vector<textfield> textfields(const std::string &line,
                                  const std::vector<textfield> &columns,
                                  bool cents) {
  std::vector<textfield> fields;
  for (size_t c = 0; c < columns.size(); ++c) {
    const bool number = c == 0 || (cents && c == 1);
    size_t begin =
        number ? (c == 0 ? 0 : columns[c - 1].end) : columns[c].begin;
    size_t end = number || c + 1 == columns.size() ? columns[c].end
                                                   : columns[c + 1].begin;
    if (!number && c + 1 == columns.size()) end = line.size();
    if (begin >= line.size() || end > line.size() ||
        (!number && line[begin - 1] != ' '))
      return {};
    if (number) {
      const size_t from = begin;
      begin = line.find_first_not_of(' ', begin);
      if (begin >= end || (c > 0 && begin == from) ||
          (end < line.size() && line[end] != ' '))
        return {};
    } else {
      if (line[begin] == ' ') return {};
      if (c + 1 < columns.size()) {
        const size_t last = line.find_last_not_of(' ', end - 1);
        if (last + 1 == end) return {};
        end = last + 1;
      }
    }
    fields.push_back({line.substr(begin, end - begin), begin, end});
  }
  return fields;
}

// The rows of a text table, if each lines up under the head.
std::vector<readrow> readtext(const std::vector<std::string> &lines) {
  std::vector<readrow> rows;
  const std::vector<textfield> head = textcolumns(lines[0]);
  const bool cents = head.size() > 1 && head[1].text == "Cents";
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<textfield> fields = textfields(lines[i], head, cents);
    if (fields.size() != head.size() || lines[i].back() == ' ') return {};
    readrow row;
    for (size_t c = 0; c < fields.size(); ++c)
      if (!(cents && c == 1)) row.push_back(listed(fields[c].text));
    rows.push_back(row);
  }
  return rows;
}

// Reads the rows of a table back, undoing each format's own way of
// writing them; an empty list if the table does not have the shape of
// its format.
std::vector<readrow> readback(const std::string &format,
                              const std::string &text) {
  std::vector<readrow> rows;
  std::vector<std::string> lines = split(text, "\n");
  if (format == "code") {
    const std::string foot = "|}</code>";
    if (text.size() < foot.size() ||
        text.compare(text.size() - foot.size(), foot.size(), foot) != 0)
      return {};
    std::vector<std::string> parts =
        split(text.substr(0, text.size() - foot.size()), "|-<br>");
    for (size_t i = 2; i < parts.size(); ++i) {
      std::vector<std::string> cells = split(parts[i], "<br>");
      readrow row;
      for (size_t c = 0; c + 1 < cells.size(); ++c)
        row.push_back(listed(cells[c].substr(4)));  // after "| | "
      rows.push_back(row);
    }
    return rows;
  }
  if (lines.back() != "") return {};
  lines.pop_back();
  if (format == "wikitable") {
    if (lines.back() != "|}") return {};
    for (size_t i = 4; i + 1 < lines.size(); i += 2) {
      if (lines[i] != "|-" && lines[i - 1] != "|-") return {};
      readrow row;
      for (const std::string &cell : split(lines[i].substr(2), " || "))
        row.push_back(listed(cell));
      rows.push_back(row);
    }
  } else if (format == "markdown") {
    for (size_t i = 2; i < lines.size(); ++i) {
      const std::string &line = lines[i];
      readrow row;
      for (const std::string &cell :
           split(line.substr(2, line.size() - 4), " | "))
        row.push_back(listed(cell));
      rows.push_back(row);
    }
  } else if (format == "csv" || format == "tsv") {
    for (size_t i = 1; i < lines.size(); ++i) {
      readrow row = split(lines[i], format == "csv" ? "," : "\t");
      for (std::string &cell : row)
        if (cell.empty()) cell = "?";
      rows.push_back(row);
    }
  } else if (format == "text") {
    // A caption that names the val, and a blank line.
    if (lines.size() < 3 || lines[0].compare(0, 9, "Steps of ") != 0 ||
        !lines[1].empty())
      return {};
    lines.erase(lines.begin(), lines.begin() + 2);
    return readtext(lines);
  } else if (format == "json") {
    if (lines.back() != "]}") return {};
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
      std::string line = lines[i];
      if (!line.empty() && line.back() == ',') line.pop_back();
      const std::string start = "{\"step\":";
      const size_t ratios = line.find(",\"ratios\":[");
      if (line.compare(0, start.size(), start) != 0 ||
          ratios == std::string::npos || line.substr(line.size() - 2) != "]}")
        return {};
      readrow row = {line.substr(start.size(), ratios - start.size())};
      const size_t from = ratios + 11;
      if (!jsoncells(line.substr(from, line.size() - 2 - from), row)) return {};
      rows.push_back(row);
    }
  }
  return rows;
}

std::vector<readrow> plainrows(const referencebasis &b, int32_t n,
                               int64_t first = 1) {
  const referencetables tables = referencesearch<int64_t>(b, first, n);
  std::vector<readrow> rows;
  for (int64_t i = 0; i <= n - first; ++i) {
    readrow row = {std::to_string(i + first)};
    for (const auto &limit : tables.places) {
      std::string cell;
      for (const referenceentry &e : limit[i])
        cell += (cell.empty() ? "" : " ") + std::to_string(e.numerator) + "/" +
                std::to_string(e.denominator);
      row.push_back(cell.empty() ? "?" : cell);
    }
    rows.push_back(row);
  }
  return rows;
}

void expectcellsofplainsearch(const std::vector<std::string> &options,
                              const referencebasis &b, int32_t n,
                              int64_t first = 1) {
  const std::vector<readrow> expected = plainrows(b, n, first);
  for (const char *format : formats) {
    std::vector<std::string> args = {"-f", format};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(std::to_string(n));
    const std::string name = testing::PrintToString(args);
    const outcome result = command(args);
    EXPECT_EQ(result.status, 0) << name;
    const std::vector<readrow> rows = readback(format, result.out);
    ASSERT_EQ(rows.size(), expected.size()) << name;
    for (size_t i = 0; i < rows.size(); ++i)
      ASSERT_EQ(rows[i], expected[i]) << name;
  }
}

// At 32 and 48, neighbouring tables hold ratios that share a numerator
// (81/50, 81/49) or a denominator (100/81, 98/81).
TEST(Format, EveryFormatCarriesTheCellsOfThePlainSearch) {
  for (int32_t n : {1, 2, 6, 9, 10, 12, 32, 48, 92, 100, 665, 4097, 9000})
    expectcellsofplainsearch({}, defaultreference(n), n);
}

// Rows longer than the writer's first copies of a row, and fewer or more
// columns than the default.
TEST(Format, EveryFormatCarriesTheCellsWithOptions) {
  const std::string alleight = "3,5,7,11,13,17,19,23";
  for (int32_t n : {1, 31, 200})
    expectcellsofplainsearch(
        {"-l", alleight, "--max-term=30"},
        referencebasis{
            {3, 5, 7, 11, 13, 17, 19, 23}, referencemapping(n, 23), 30},
        n);
  expectcellsofplainsearch(
      {"-l", "3"}, referencebasis{{3}, referencemapping(100, 3), 99999}, 100);
  std::vector<int64_t> val17c = referencemapping(17);
  val17c[2] = referencewarted(17, 5, 1);
  expectcellsofplainsearch({"--val=17c"},
                           referencebasis{{5, 7, 11, 13}, val17c, 99999}, 17);
}

// Several ratios a cell, the nearest steps and the unison row.
TEST(Format, EveryFormatCarriesTheIntervalTableOfThePlainSearch) {
  for (int32_t n : {1, 12, 31, 4097}) {
    referencebasis b = defaultreference(n);
    b.places = 4;
    expectcellsofplainsearch({"-n", "4"}, b, n);
    b.direct = true;
    b.places = 2;
    b.oddlimit = 15;
    expectcellsofplainsearch({"-d", "-n", "2", "--odd-limit=15", "-u"}, b, n,
                             0);
  }
  referencebasis b = defaultreference(12);
  b.places = 16;
  expectcellsofplainsearch({"-n", "16", "-u"}, b, 12, 0);
}

// The widths of text come from the settings before the first row, and
// every row still lines up: with errors that only a far-off val gives,
// many ratios a cell, the largest N and every limit.
TEST(Format, TextLinesUpWhateverTheErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"-c", "-r", "12"},
      {"-c", "-r", "--val=12,100,-28,34,42,44"},
      {"-c", "-r", "--val=31,-2147483648,72,87,107,115"},
      {"-c", "-r", "-n", "16", "-u", "-d", "31"},
      {"-c", "--precision=9", "-l", "3,5,7,11,13,17,19,23", "200"},
      {"-r", "--steps=2147483000..2147483647", "2147483647"},
      {"-c", "-r", "--skip-empty", "--max-term=9", "100000"}};
  for (const std::vector<std::string> &options : cases) {
    std::vector<std::string> args = {"-f", "text"};
    args.insert(args.end(), options.begin(), options.end());
    const outcome result = command(args);
    ASSERT_EQ(result.status, 0) << testing::PrintToString(options);
    const size_t lines = std::count(result.out.begin(), result.out.end(), '\n');
    EXPECT_EQ(readback("text", result.out).size(), lines - 3)
        << testing::PrintToString(options);
  }
}

// A text table of a few rows fits its columns to its widest cells, two
// spaces apart; where that passes 80 columns and gaps of one space come
// within them, as many gaps as do that are of one, from the first on; and
// a table too wide for that keeps its two. A long one streams, each column
// as wide as its cells may be.
TEST(Format, TextOfASmallTableFitsItsCellsAndATerminal) {
  struct measure {
    size_t widest;   // the widest line
    size_t cells;    // the widest cell of each column, added up
    size_t columns;  // and their number
  };
  const auto widths = [](const std::string &out) {
    std::vector<std::string> lines = split(out, "\n");
    lines.erase(lines.begin(), lines.begin() + 2);  // the caption
    lines.pop_back();
    const std::vector<textfield> head = textcolumns(lines[0]);
    const bool cents = head.size() > 1 && head[1].text == "Cents";
    measure m = {0, 0, head.size()};
    std::vector<size_t> cells(head.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string &line = lines[i];
      const std::vector<textfield> fields =
          i == 0 ? head : textfields(line, head, cents);
      EXPECT_EQ(fields.size(), head.size()) << line;
      for (size_t c = 0; c < fields.size(); ++c)
        cells[c] = std::max(
            cells[c], static_cast<size_t>(textwidth(fields[c].text.data(),
                                                    fields[c].text.size())));
      m.widest = std::max(
          m.widest, static_cast<size_t>(textwidth(line.data(), line.size())));
    }
    for (size_t w : cells) m.cells += w;
    return m;
  };
  for (const std::vector<std::string> &options :
       std::vector<std::vector<std::string>>{
           {"-c", "12"},
           {"-c", "31"},
           {"-c", "72"},
           {"-c", "-l", "3,5,7,11,13,17", "41"},
           {"-n", "4", "1"},
           {"-n", "2", "-c", "5"},
           {"-c", "-r", "12"},
           {"-c", "-r", "-n", "3", "-u", "-d", "31"},
           {"-l", "3,5,7,11,13,17,19,23", "--steps=4090..4096", "4096"},
           {"--val=12,100,-28,34,42,44", "-c"},
           {"6"}}) {
    std::vector<std::string> args = {"-f", "text"};
    args.insert(args.end(), options.begin(), options.end());
    const measure m = widths(command(args).out);
    const size_t gaps = m.columns - 1;
    const size_t wide = m.cells + 2 * gaps;
    const size_t narrow = wide > 80 && m.cells + gaps <= 80 ? wide - 80 : 0;
    EXPECT_EQ(m.widest, wide - narrow) << testing::PrintToString(options);
    if (m.cells + gaps <= 80) {
      EXPECT_LE(m.widest, 80u) << testing::PrintToString(options);
    }
  }
  EXPECT_EQ(widths(command({"-f", "text", "-c", "12"}).out).widest, 80u);
  // The first rows of a long table line up as the whole table's do, wider
  // than the same rows alone.
  const auto head = [](const std::vector<std::string> &args) {
    const std::string out = command(args).out;
    const size_t start = out.find("\nStep ") + 1;
    return out.substr(start, out.find('\n', start) - start);
  };
  EXPECT_NE(head({"-f", "text", "-c", "5000"}),
            head({"-f", "text", "-c", "--steps=1..3", "5000"}));
  EXPECT_GT(
      head({"-f", "text", "--val=5000,0,0,0,0,0"}).size(),
      head({"-f", "text", "--val=5000,0,0,0,0,0", "--steps=1..9"}).size());
}

// The column names of every limit.
TEST(Format, HeadNamesEveryLimit) {
  EXPECT_EQ(command({"-f", "markdown", "-l", "3,5,7,11,13,17,19,23", "0"}).out,
            "| Step | Three limit | Five limit | Seven limit | Eleven limit | "
            "Thirteen limit | Seventeen limit | Nineteen limit | Twenty-three "
            "limit |\n|---:|---|---|---|---|---|---|---|---|\n");
  EXPECT_EQ(command({"-f", "csv", "-c", "-l", "3,5,7,11,13,17,19,23", "0"}).out,
            "step,cents,limit3,error3,limit5,error5,limit7,error7,limit11,"
            "error11,limit13,error13,limit17,error17,limit19,error19,limit23,"
            "error23\n");
}

TEST(Format, FailedWriteIsAnErrorInEveryFormat) {
  for (const char *format : formats) {
    for (const char *n : {"12", "1000000"}) {
      const outcome result = command({"-f", format, "-c", n}, "", "/dev/full");
      EXPECT_EQ(result.status, 1) << format << " " << n;
      EXPECT_EQ(result.err,
                "edoratios: cannot write to standard output: No space left "
                "on device\n")
          << format;
    }
  }
}

TEST(Format, EveryFormatStreamsTheLargestN) {
  for (const char *format : formats) {
    // The head, which only in json names N and the val.
    const std::string head =
        std::string(format) == "json"
            ? "{\"n\":2147483647,\"val\":[2147483647,3403681051,4986302613,"
              "6028748786,7429072829,7946633781],\"valname\":\"2147483647\","
              "\"limits\":[5,7,11,13],\"steps\":[\n{\"step\":1,"
            : command({"-f", format, "--steps=1..1", "2147483647"})
                  .out.substr(0, 30);
    const outcome result = firstbytes({"-f", format, "2147483647"}, "", 300000);
    EXPECT_EQ(result.status, 128 + SIGPIPE) << format;
    ASSERT_GE(result.out.size(), 300000u) << format;
    EXPECT_EQ(result.out.substr(0, head.size()), head) << format;
  }
  const outcome cents =
      firstbytes({"-f", "csv", "-c", "2147483647"}, "", 300000);
  const std::vector<std::string> rows = split(cents.out, "\n");
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[1].substr(0, 8), "1,0.000,");
  EXPECT_EQ(rows[2].substr(0, 8), "2,0.000,");
}

// Rows whose pieces end past the writer's buffer, or are longer than all of
// it, come out whole and in order, between rows of a few bytes.
TEST(Format, RowsPastTheBufferComeOutWhole) {
  std::string out;
  const sink to = {[](void *context, const char *data, size_t size) {
                     static_cast<std::string *>(context)->append(data, size);
                     return true;
                   },
                   nullptr, &out, nullptr, nullptr};
  const column columns[] = {{"First", "first", false, 0},
                            {"Second", "second", false, 0}};
  std::vector<std::string> cells = {"a", "b"};
  for (size_t size : {30000, 40000, 70000, 100000, 200000}) {
    cells.push_back(std::string(size, 'x'));
    cells.push_back(std::string(size / 3, 'y'));
    cells.push_back("c");
    cells.push_back("d");
  }
  std::unique_ptr<columnwriter> w(new columnwriter);
  startcolumns(*w, ::formats[formatindex("csv")], to, nullptr, columns, 2, "",
               "");
  std::string expected = "first,second\n";
  for (size_t i = 0; i + 1 < cells.size(); i += 2) {
    const char *row[] = {cells[i].c_str(), cells[i + 1].c_str()};
    ASSERT_TRUE(putcells(*w, row));
    expected += cells[i] + "," + cells[i + 1] + "\n";
  }
  ASSERT_TRUE(finishcolumns(*w));
  EXPECT_EQ(out.size(), expected.size());
  EXPECT_TRUE(out == expected);
}

}  // namespace
