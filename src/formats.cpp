// The formats: the text that stands around the numbers of every table.
#include "formats.h"

#include <cstring>
#include <string>

// CSV and TSV: a line a step, fields separated by `separator`, and the
// errors in fields of their own.
constexpr format separatedvalues(const char *name, const char *separator,
                                 const char *purpose) {
  // The separator stands before every field but the first, so a line begins straight with its
  // step: a csv row with cents opens with the step, then "," and the cents, then "," and the first
  // table's ratio. It has to be a non-empty string, because quotescommas reads the first character
  // of `cell.later` to tell commas from tabs. Several ratios in one field are parted by a space,
  // which is neither separator, so they stay one field. The three strings are kept as pointers,
  // not copied, so they must last as long as the format; the literals passed below do.
  return {.name = name,
          .kind = separatedformat,
          .table = {.open = "",
                    .captionopen = nullptr,
                    .captionclose = nullptr,
                    .names = "",
                    .spanfirst = nullptr,
                    .spansep = nullptr},
          .head = {.start = "",
                   .firstname = "",
                   .namesep = separator,
                   .end = "\n",
                   .shortnames = true,
                   .preamble = false},
          .delimiter = {.start = "", .number = "", .ratio = "", .end = ""},
          .row = {.first = "", .later = "", .cents = separator, .end = "\n"},
          .cell = {.first = separator,
                   .later = separator,
                   .open = "",
                   .close = "",
                   .none = "",
                   .listsep = " ",
                   .listopen = "",
                   .listclose = "",
                   .nolist = ""},
          .errors = {.place = errorfields,
                     .open = "",
                     .sep = "",
                     .percent = "",
                     .close = "",
                     .group = "",
                     .relgroup = "",
                     .plus = true},
          .foot = "",
          .purpose = purpose};
}

// Code, wikitable and markdown: each ratio's errors in its cell, after it.
constexpr errorpieces cellerrors = {.place = errorsincell,
                                    .open = " (",
                                    .sep = ", ",
                                    .percent = "%",
                                    .close = ")",
                                    .group = "",
                                    .relgroup = "",
                                    .plus = true};

// clang-format off
constexpr format formats[] = {
    {.name = "code",
     .kind = mediawikiformat,
     .table = {.open = "<code><nowiki>{| class=\"wikitable\"</nowiki><br>",
               .captionopen = "|+ ", .captionclose = "<br>",
               .names = "|-<br>", .spanfirst = "| ", .spansep = "<br>| "},
     .head = {.start = "<code><nowiki>{| class=\"wikitable\"</nowiki><br>|-<br>",
              .firstname = "| | ", .namesep = "<br>| | ", .end = "<br>",
              .shortnames = false, .preamble = false},
     .delimiter = {.start = "", .number = "", .ratio = "", .end = ""},
     .row = {.first = "|-<br>| | ", .later = "|-<br>| | ",
             .cents = "<br>| | ", .end = "<br>"},
     .cell = {.first = "<br>| | ", .later = "<br>| | ", .open = "",
              .close = "", .none = "?", .listsep = ", ", .listopen = "",
              .listclose = "", .nolist = "?"},
     .errors = cellerrors,
     .foot = "|}</code>",
     .purpose = "MediaWiki source in one line, to paste where the wiki "
                "shows it as code"},
    {.name = "wikitable",
     .kind = mediawikiformat,
     .table = {.open = "{| class=\"wikitable\"\n", .captionopen = "|+ ",
               .captionclose = "\n", .names = "|-\n", .spanfirst = "! ",
               .spansep = " !! "},
     .head = {.start = "{| class=\"wikitable\"\n|-\n", .firstname = "! ",
              .namesep = " !! ", .end = "\n", .shortnames = false,
              .preamble = false},
     .delimiter = {.start = "", .number = "", .ratio = "", .end = ""},
     .row = {.first = "|-\n| ", .later = "|-\n| ", .cents = " || ",
             .end = "\n"},
     .cell = {.first = " || ", .later = " || ", .open = "", .close = "",
              .none = "?", .listsep = ", ", .listopen = "", .listclose = "",
              .nolist = "?"},
     .errors = cellerrors,
     .foot = "|}\n",
     .purpose = "MediaWiki source that renders as a table on a wiki page"},
    {.name = "markdown",
     .kind = markdownformat,
     .table = {.open = "", .captionopen = "", .captionclose = "\n\n",
               .names = "", .spanfirst = nullptr, .spansep = nullptr},
     .head = {.start = "", .firstname = "| ", .namesep = " | ",
              .end = " |\n", .shortnames = false, .preamble = false},
     .delimiter = {.start = "|", .number = "---:|", .ratio = "---|",
                   .end = "\n"},
     .row = {.first = "| ", .later = "| ", .cents = " | ", .end = " |\n"},
     .cell = {.first = " | ", .later = " | ", .open = "", .close = "",
              .none = "?", .listsep = ", ", .listopen = "", .listclose = "",
              .nolist = "?"},
     .errors = cellerrors,
     .foot = "",
     .purpose = "a pipe table that renders on GitHub and in Markdown "
                "editors"},
    separatedvalues("csv", ",", "comma-separated lines for a spreadsheet"),
    separatedvalues("tsv", "\t", "tab-separated lines for a spreadsheet"),
    {.name = "json",
     .kind = jsonformat,
     .table = {.open = "{", .captionopen = nullptr, .captionclose = nullptr,
               .names = "", .spanfirst = nullptr, .spansep = nullptr},
     .head = {.start = "", .firstname = "", .namesep = "", .end = "",
              .shortnames = true, .preamble = true},
     .delimiter = {.start = "", .number = "", .ratio = "", .end = ""},
     .row = {.first = "\n{\"step\":", .later = ",\n{\"step\":",
             .cents = ",\"cents\":", .end = "]}"},
     .cell = {.first = ",\"ratios\":[", .later = ",", .open = "\"",
              .close = "\"", .none = "null", .listsep = ",", .listopen = "[",
              .listclose = "]", .nolist = "[]"},
     .errors = {.place = errorgroups, .open = "", .sep = "", .percent = "",
                .close = "", .group = "],\"errors\":[",
                .relgroup = "],\"relerrors\":[", .plus = false},
     .foot = "\n]}\n",
     .purpose = "one object with N, the val and the limits, for a script"},
    {.name = "text",
     .kind = textformat,
     .table = {.open = "", .captionopen = "", .captionclose = "\n\n",
               .names = "", .spanfirst = nullptr, .spansep = nullptr},
     .head = {.start = "", .firstname = "", .namesep = "\t", .end = "\n",
              .shortnames = false, .preamble = false},
     .delimiter = {.start = "", .number = "", .ratio = "", .end = ""},
     .row = {.first = "", .later = "", .cents = "\t", .end = "\n"},
     .cell = {.first = "\t", .later = "\t", .open = "", .close = "",
              .none = "?", .listsep = ", ", .listopen = "", .listclose = "",
              .nolist = "?"},
     .errors = cellerrors,
     .foot = "",
     .purpose = "plain columns to read in a terminal"},
};
// clang-format on
const int formatcount = sizeof(formats) / sizeof(formats[0]);

namespace {

// Counts the bytes before the terminator, as strlen does, but in a form that a constant expression
// may call, which piecesfit needs to run while compiling. The text must not be null.
constexpr size_t length(const char *text) {
  return std::char_traits<char>::length(text);
}

// The row loop copies each piece of a row as piecebytes, and a field with
// no ratio, its start and its mark together, as fieldbytes.
constexpr bool piecesfit() {
  // Walks the whole array, so a format added to it is checked with no change here. Only pieces of
  // rows, cells and errors are measured: openings, heads and feet may be longer, as the opening of
  // "code" is, and the table pieces that may be null are never passed to length.
  for (const format &f : formats) {
    // These are the pieces measured on their own, not with a mark after them. A piece of exactly
    // piecebytes still passes. The longest now are the two row starts of 10 bytes, "|-<br>| | " in
    // code and the later row's start in json. A new piece that the row loop copies has to be added
    // to this list or the next, or its length goes unchecked.
    for (const char *text :
         {f.row.first, f.row.later, f.row.cents, f.row.end, f.cell.open,
          f.cell.close, f.cell.listsep, f.cell.listopen, f.cell.listclose,
          f.errors.open, f.errors.sep, f.errors.percent, f.errors.close})
      if (length(text) > piecebytes) return false;
    // These four are the starts that a mark for no ratio or no error can follow at once, so each
    // is measured both alone and joined to a mark.
    for (const char *start :
         {f.cell.first, f.cell.later, f.errors.group, f.errors.relgroup}) {
      // The sum below doesn't cover this case: a start of 20 bytes with a mark of 4 makes 24,
      // within fieldbytes, yet the start alone would be longer than piecebytes.
      if (length(start) > piecebytes) return false;
      // Both marks are tried with each start, since `none` fills an empty cell of single ratios
      // and `nolist` one of lists. The tightest case is json's start of the relative errors, 15
      // bytes: with "null" it takes 19 of the 32, with "[]" 17.
      for (const char *mark : {f.cell.none, f.cell.nolist})
        if (length(start) + length(mark) > fieldbytes) return false;
    }
  }
  return true;
}
// The check runs in the compiler and costs nothing at run time: a piece that is too long stops the
// build. The message doesn't say which piece it was. Raising piecebytes raises fieldbytes with it,
// as that is defined as twice as much.
static_assert(piecesfit(), "every piece of a row fits its copy");

// Indexed by primeindex, so the order must be that of the primes, from 2 in the first slot to 23
// in the last. If maxprimes grows, a name has to be added here too, because slots without an
// initializer are null.
const char *const longnames[maxprimes] = {"",
                                          "Three limit",
                                          "Five limit",
                                          "Seven limit",
                                          "Eleven limit",
                                          "Thirteen limit",
                                          "Seventeen limit",
                                          "Nineteen limit",
                                          "Twenty-three limit"};

}  // namespace

// The result of primeindex is used as the index directly, so `prime` must be one that has a slot
// in longnames. The returned text is a literal that lasts for the whole run, and the caller must
// not free it.
const char *limitname(int32_t prime) { return longnames[primeindex(prime)]; }

// Looks through the formats in their order, so "csv" gives 3 and "text" 6. The index changes when
// a format is inserted before others. `name` must not be null, as strcmp reads it.
int formatindex(const char *name) {
  // The match is of the whole name and its case: neither "CSV" nor "mark" finds anything. Were two
  // formats to share a name, the first would win.
  for (int i = 0; i < formatcount; ++i)
    if (std::strcmp(formats[i].name, name) == 0) return i;
  // 0 can't stand for failure, being the index of "code", so a caller has to test for a negative
  // result before it indexes `formats`.
  return -1;
}
