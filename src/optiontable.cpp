/*
 * Describes the command-line options as data and finds an option's row by its long name. Each row
 * joins the long name, a short letter or 0 where there is none, a placeholder for the argument or
 * null, and the help text to a field kind, a label and a mask of the tables the option applies to,
 * built with | where there are several. The lookup hands back a position in the table, so moving a
 * row changes the index its name gives. The rows must also fill optioncount: more would not
 * compile, and fewer would leave rows at the end with no name for the lookup to read.
 */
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
     "  to read in a terminal;\n"
     "scl, kbm, syx, mts, mid: a tuning file of N's\n"
     "  steps, of --just, of a scale of --mos or of\n"
     "  --join: a Scala scale, its keyboard mapping, a\n"
     "  MIDI Tuning Standard bulk dump or its real-time\n"
     "  changes of the 128 keys, or a MIDI file that\n"
     "  makes the changes and plays the scale (the last\n"
     "  three not to a terminal)",
     formatfield, nullptr,
     "Format",
     foralltables, false},
    {"cents", 'c', nullptr,
     "add each step's size in cents and each ratio's\n"
     "  error: the step's size minus the ratio's", flagfield, nullptr,
     "Sizes and errors in cents",
     forsteps, false},
    {"relative", 'r', nullptr,
     "add each ratio's error in percent of a step", flagfield, nullptr,
     "Errors in percent of a step",
     forsteps, false},
    {"limits", 'l', "LIST",
     "the prime limits, a rising list drawn from 3, 5,\n"
     "  7, 11, 13, 17, 19 and 23 (default 5,7,11,13)", primesfield, nullptr,
     "Prime limits",
     foralltables, false},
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
     forsteps | forharmonics | forratios | fortemperaments | formos |
         forjoin, false},
    {"direct", 'd', nullptr,
     "put each ratio on the step nearest its size,\n"
     "  not where the val's counts add up to", flagfield, nullptr,
     "Each ratio on its nearest step",
     forsteps, false},
    {"count", 'n', "K",
     "up to K ratios a cell, 1 to 16 (default 1),\n"
     "  the simplest first", numberfield, nullptr, "Ratios a cell",
     forsteps, false},
    {"odd-limit", 0, "L",
     "only ratios whose numerator and denominator\n"
     "  have odd parts of at most L, 1 to 99999", numberfield, nullptr,
     "Odd limit",
     forsteps | forharmonics | formos, false},
    {"max-term", 0, "K",
     "the largest numerator or denominator, from 1 to\n"
     "  99999 (the default)", numberfield, nullptr, "Largest term",
     forsteps | formos, false},
    {"unison", 'u', nullptr,
     "add a row for step 0: the simplest ratios above\n"
     "  1/1 on the unison", flagfield, nullptr, "A row for the unison",
     forsteps, false},
    {"skip-empty", 0, nullptr,
     "only the steps where some table holds a ratio", flagfield, nullptr,
     "Only steps with a ratio",
     forsteps, false},
    {"steps", 0, "FIRST..LAST",
     "only the steps FIRST to LAST, 0 <= FIRST <= LAST\n"
     "  <= N; step 0 is the unison row", textfield, nullptr,
     "Only these steps",
     forsteps, false},
    {"precision", 0, "D",
     "D decimals of cents, 1 to 9 (default 3), for\n"
     "  the steps' sizes and the errors; the tables of\n"
     "  temperaments otherwise give four significant\n"
     "  digits of cents, and three of a relative error",
     numberfield, nullptr, "Decimals of cents",
     forsteps | forharmonics | forratios | fortemperaments | formos | forjoin |
         forjoins, false},
    {"harmonics", 0, nullptr,
     "the harmonics table of N instead: the error of\n"
     "  each odd prime up to the highest limit, or of\n"
     "  each odd harmonic up to --odd-limit, 3 to 999,\n"
     "  on its nearest step (or the val's), and N's\n"
     "  consistency limits", flagfield, nullptr, "The harmonics table instead",
     forharmonics, false},
    {"ratio", 0, "R[,R...]",
     "a table of the ratios R instead (5/4, 3:2, 7 or\n"
     "  9/4, terms below 2^63, primes to 23, or the\n"
     "  exponents of the primes, [-4 4 -1> or\n"
     "  |-4 4 -1>): each one's size, its step under the\n"
     "  val and its nearest step, their errors, and its\n"
     "  limits", textfield, nullptr,
     "Look up ratios instead",
     forratios, false},
    {"edos", 0, "FIRST..LAST",
     "a table of the equal divisions FIRST to LAST\n"
     "  instead, 1 to 10^13: each N's consistency\n"
     "  limits and the relative error of each prime", textfield, nullptr,
     "Search the divisions instead",
     foredos | forjoins, false},
    {"consistent", 0, "Q",
     "with --edos, only N consistent in the Q-odd-limit\n"
     "  (the whole-number limit with --equave), 1 to 999",
     numberfield, nullptr, "Only N consistent to",
     foredos | forjoins, false},
    {"distinct", 0, "Q",
     "with --edos, only N distinctly consistent in the\n"
     "  Q-odd-limit (whole-number with --equave), 1 to 999",
     numberfield, nullptr,
     "Only N distinctly consistent to",
     foredos | forjoins, false},
    {"records", 0, "KIND",
     "with --edos, only N whose consistency limit (or\n"
     "  with KIND distinct, distinct limit) is at least\n"
     "  that of every smaller N of the range", textfield, "consistency,distinct",
     "Only records",
     foredos | forjoins, false},
    {"jobs", 'j', "K",
     "with --edos, search on K threads (default: every\n"
     "  core the process may use)", noformfield, nullptr, "Threads",
     foredos | forjoins, false},
    {"temperament", 0, nullptr,
     "the table of what N tempers instead: in each\n"
     "  subgroup, the mapping, a basis of the commas it\n"
     "  sends to step 0, and the TE tuning and error",
     flagfield, nullptr, "What N tempers instead",
     fortemperaments, false},
    {"subgroups", 0, "LIST",
     "with --temperament or --join, these subgroups,\n"
     "  such as 2.3.7,2.9.7/5 (default: 2.3, or for\n"
     "  --join 2.3.5, and on up to the highest limit);\n"
     "  with --joins, one (default: that of the highest\n"
     "  limit)", textfield, nullptr, "Subgroups",
     fortemperaments | forjoin | forjoins, false},
    {"tempers", 0, "C[,C...]",
     "with --edos, only N whose nearest counts of the\n"
     "  primes send each comma C to step 0: 81/80,\n"
     "  [-4 4 -1> or |-4 4 -1>", textfield, nullptr,
     "Only N tempering out",
     foredos | forjoins, false},
    {"mos", 0, nullptr,
     "the table of the scales of N instead: for each\n"
     "  number of periods and each generator, its size,\n"
     "  its ratio in the step table, and the moment-of-\n"
     "  symmetry scales it makes, aL bs (L, s)",
     flagfield, nullptr, "The scales of N instead",
     formos, false},
    {"join", 0, "M",
     "the temperament N & M instead, M with warts\n"
     "  (27e) or a val in full: in each subgroup its\n"
     "  commas and mapping, its generator, their TE,\n"
     "  POTE, CTE and CWE sizes, its error, complexity,\n"
     "  simple and logflat badness, pergen, scales and\n"
     "  ET sequence", textfield, nullptr,
     "Join N with",
     forjoin, false},
    {"max-notes", 0, "K",
     "with --mos, --join or --joins, the scales of up\n"
     "  to K notes an octave (or the equave), 2 to 10000\n"
     "  (default 12)",
     numberfield, nullptr, "Notes of the scales",
     formos | forjoin | forjoins, false},
    {"joins", 0, "K",
     "with --edos, the K best rank-2 temperaments by\n"
     "  logflat badness, 1 to 1000 (default 20), that\n"
     "  two N of the range that pass its filters join,\n"
     "  each named by the pair of the smallest sum",
     numberfield, nullptr, "The best temperaments of the range",
     forjoins, true},
    {"by", 0, "BADNESS",
     "with --joins, rank them by logflat (the default)\n"
     "  or simple badness", textfield, nullptr, "Rank by",
     forjoins, false},
    {"generator", 0, "G",
     "with --mos and a tuning file, -f scl, kbm, syx,\n"
     "  mts or mid, the scale of the generator of G\n"
     "  steps", numberfield, nullptr, "Generator",
     formos, false},
    {"notes", 0, "K",
     "with --mos or --join and a tuning file, its\n"
     "  moment-of-symmetry scale of K notes an octave\n"
     "  (or the equave)",
     numberfield, nullptr, "Notes of the scale",
     formos | forjoin, false},
    {"periods", 0, "D",
     "with --mos and a tuning file, D periods an\n"
     "  octave, each of N/D steps (default 1)", numberfield, nullptr,
     "Periods an octave",
     formos, false},
    {"just", 0, nullptr,
     "with a tuning file and one limit, -l P, the\n"
     "  just scale of the ratios the step table puts on\n"
     "  N's steps in it", flagfield, nullptr, "The just scale",
     forsteps, false},
    {"base", 0, "NOTE:HZ",
     "with a tuning file, the MIDI note, 0 to 127,\n"
     "  that 1/1 sounds on, and its frequency in hertz,\n"
     "  from 1 to 20000 (default 60:261.6256); a .scl\n"
     "  says it in a comment", textfield, nullptr,
     "Base note and frequency",
     forsteps | formos | forjoin, false},
    {"equave", 0, "E",
     "the interval that N divides (default 2): a ratio\n"
     "  above 1 of terms below 2^31 (3, 3/2, 9/4),\n"
     "  cents with c (1901.955c) or phi; N may name it,\n"
     "  as in 13edt, 7edf, 87ed7, 22ed7/4 or 31edo", textfield, nullptr,
     "Equave",
     foralltables, false},
    {"names", 0, "FORM",
     "add each step's names in ups-and-downs notation,\n"
     "  by the val's fifth, short (^m2) or with FORM\n"
     "  long (upminor 2nd), and the notes it reaches\n"
     "  from the tonic; with --ratio, those of its\n"
     "  val's step and its nearest step", textfield, "short,long",
     "Ups-and-downs names",
     forsteps | forratios, false},
    {"tonic", 0, "NOTE",
     "with --names, the notes from NOTE, a natural\n"
     "  note from A to G (default D)", textfield, nullptr, "Tonic",
     forsteps | forratios, false},
    {"help", 'h', nullptr, "show this help and exit", noformfield, nullptr,
     "Help",
     foralltables, false},
    {"version", 'V', nullptr, "show the version and exit", noformfield, nullptr,
     "Version",
     foralltables, false},
};
// clang-format on
int optionnamed(const char *name) {
  // Walks the rows in order and returns at the first match; as the names in the table differ, at
  // most one row can match. The test of the first character spares a strcmp on rows that cannot
  // match. For "joins", strcmp runs on "jobs" (row 19) and "join" (row 24), which differ, then on
  // "joins" (row 26), and 26 is returned. The whole name must be equal, case included, so "join"
  // never stops at "joins", and a short letter such as "f" does not find "format". The name must
  // be a non-null, terminated string, since its first character is read at once.
  for (int i = 0; i < optioncount; ++i)
    if (optiontable[i].name[0] == name[0] &&
        std::strcmp(optiontable[i].name, name) == 0)
      return i;
  // No row has this name. As -1 lies outside 0 to optioncount - 1, it cannot be mistaken for a
  // row, but a caller has to test for it before using the result as an index into optiontable.
  // Abbreviations end here: "edo" passes the first-character test at "edos" and "equave", and
  // strcmp turns both down. So does an empty name, whose first character is the terminator, with
  // which no name in the table begins.
  return -1;
}
