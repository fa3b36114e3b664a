#include "optiontable.h"

#include <cstring>

// clang-format off
const optioninfo optiontable[optioncount] = {
    {"format", 'f', "FORMAT",
     "code (the step table's default): one line of\n"
     "  MediaWiki table source inside <code>, which\n"
     "  shows as code;\n"
     "wikitable: the table as MediaWiki source, a line\n"
     "  a table line, header cells as ! (code has | |);\n"
     "markdown: a GitHub-flavoured pipe table;\n"
     "csv, tsv: a header line, then a line a step;\n"
     "json: one object, with the val and the limits;\n"
     "text (the other tables' default): plain columns\n"
     "  to read in a terminal", formatfield, nullptr,
     "Format",
     foralltables},
    {"cents", 'c', nullptr,
     "add each step's size in cents and each ratio's\n"
     "  error: the step's size minus the ratio's", flagfield, nullptr,
     "Sizes and errors in cents",
     forsteps},
    {"relative", 'r', nullptr,
     "add each ratio's error in percent of a step", flagfield, nullptr,
     "Errors in percent of a step",
     forsteps},
    {"limits", 'l', "LIST",
     "the prime limits, a rising list drawn from 3, 5,\n"
     "  7, 11, 13, 17, 19 and 23 (default 5,7,11,13)", primesfield, nullptr,
     "Prime limits",
     foralltables},
    {"val", 0, "VAL",
     "map the primes by VAL: in wart notation (17c,\n"
     "  12bb; 12p for the closest counts), or its step\n"
     "  counts, 2 first (17,27,40,48,59,63 or\n"
     "  \"<17 27 40 48 59 63]\"); N is the val's. Without\n"
     "  it, the step table maps 3 to 13 each to the\n"
     "  whole number nearest N times a constant of its\n"
     "  own, which for some large N is not the closest\n"
     "  count: 14424176 maps 5 to 33491899, where\n"
     "  14424176p maps it to 33491900; it maps 17 to\n"
     "  23, and the other tables map each prime, to\n"
     "  the closest count", textfield, nullptr, "Val",
     forsteps | forharmonics | forratios | fortemperaments},
    {"direct", 'd', nullptr,
     "put each ratio on the step nearest its size,\n"
     "  not where the val's counts add up to", flagfield, nullptr,
     "Each ratio on its nearest step",
     forsteps},
    {"count", 'n', "K",
     "up to K ratios a cell, 1 to 16 (default 1),\n"
     "  the simplest first", numberfield, nullptr, "Ratios a cell",
     forsteps},
    {"odd-limit", 0, "L",
     "only ratios whose numerator and denominator\n"
     "  have odd parts of at most L, 1 to 99999", numberfield, nullptr,
     "Odd limit",
     forsteps | forharmonics},
    {"max-term", 0, "K",
     "the largest numerator or denominator, from 1 to\n"
     "  99999 (the default)", numberfield, nullptr, "Largest term",
     forsteps},
    {"unison", 'u', nullptr,
     "add a row for step 0: the simplest ratios above\n"
     "  1/1 on the unison", flagfield, nullptr, "A row for the unison",
     forsteps},
    {"skip-empty", 0, nullptr,
     "only the steps where some table holds a ratio", flagfield, nullptr,
     "Only steps with a ratio",
     forsteps},
    {"steps", 0, "FIRST..LAST",
     "only the steps FIRST to LAST, 0 <= FIRST <= LAST\n"
     "  <= N; step 0 is the unison row", textfield, nullptr,
     "Only these steps",
     forsteps},
    {"precision", 0, "D",
     "D decimals of cents, 1 to 9 (default 3), for\n"
     "  the steps' sizes and the errors", numberfield, nullptr,
     "Decimals of cents",
     forsteps | forharmonics | forratios | fortemperaments},
    {"harmonics", 0, nullptr,
     "the harmonics table of N instead: the error of\n"
     "  each odd prime up to the highest limit, or of\n"
     "  each odd harmonic up to --odd-limit, 3 to 999,\n"
     "  on its nearest step (or the val's), and N's\n"
     "  consistency limits", flagfield, nullptr, "The harmonics table instead",
     forharmonics},
    {"ratio", 0, "R[,R...]",
     "a table of the ratios R instead (5/4, 3:2, 7 or\n"
     "  9/4, terms to 2^31, primes to 23): each one's\n"
     "  size, its step under the val and its nearest\n"
     "  step, their errors, and its limits", textfield, nullptr,
     "Look up ratios instead",
     forratios},
    {"edos", 0, "FIRST..LAST",
     "a table of the equal divisions FIRST to LAST\n"
     "  instead, 1 to 10^12: each N's consistency\n"
     "  limits and the relative error of each prime", textfield, nullptr,
     "Search the divisions instead",
     foredos},
    {"consistent", 0, "Q",
     "with --edos, only N consistent in the Q-odd-limit,\n"
     "  1 to 999", numberfield, nullptr, "Only N consistent to",
     foredos},
    {"distinct", 0, "Q",
     "with --edos, only N distinctly consistent in the\n"
     "  Q-odd-limit, 1 to 999", numberfield, nullptr,
     "Only N distinctly consistent to",
     foredos},
    {"records", 0, "KIND",
     "with --edos, only N whose consistency limit (or\n"
     "  with KIND distinct, distinct limit) is at least\n"
     "  that of every smaller N of the range", textfield, "consistency,distinct",
     "Only records",
     foredos},
    {"jobs", 'j', "K",
     "with --edos, search on K threads (default: every\n"
     "  core the process may use)", noformfield, nullptr, "Threads",
     foredos},
    {"temperament", 0, nullptr,
     "the table of what N tempers instead: in each\n"
     "  subgroup, the mapping, a basis of the commas it\n"
     "  sends to step 0, and the TE tuning and error",
     flagfield, nullptr, "What N tempers instead",
     fortemperaments},
    {"subgroups", 0, "LIST",
     "with --temperament, these subgroups, such as\n"
     "  2.3.7,2.9.7/5 (default: 2.3, 2.3.5 and on up to\n"
     "  the highest limit)", textfield, nullptr, "Subgroups",
     fortemperaments},
    {"tempers", 0, "C[,C...]",
     "with --edos, only N whose nearest counts of the\n"
     "  primes send each comma C to step 0: 81/80 or\n"
     "  [-4 4 -1>", textfield, nullptr, "Only N tempering out",
     foredos},
    {"help", 'h', nullptr, "show this help and exit", noformfield, nullptr,
     "Help",
     foralltables},
    {"version", 'V', nullptr, "show the version and exit", noformfield, nullptr,
     "Version",
     foralltables},
};
// clang-format on
int optionnamed(const char *name) {
  for (int i = 0; i < optioncount; ++i)
    if (std::strcmp(optiontable[i].name, name) == 0) return i;
  return -1;
}
