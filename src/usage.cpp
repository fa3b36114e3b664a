/*
 * Prints the help to a stream in three parts: fixed usage lines, one entry for each element of the
 * option table, and a fixed tail of notes, examples, definitions and exit statuses. The middle
 * part is laid out from the table at run time, so an option added there gets its entry without a
 * change here, while the outer parts are plain text to be kept in step by hand. Nothing is kept
 * between calls.
 */
#include "usage.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "optiontable.h"

void writeusage(std::ostream &out) {
  // Adjacent literals join into one string, so a line of output ends at a \n and not where a
  // literal does: "of the division of " runs on into "the". The space at such a join has to stand
  // inside one of the two literals, or the words would run together.
  out << "Usage: edoratios [OPTION]... [N]\n"
         "  or:  edoratios --harmonics [OPTION]... [N]\n"
         "  or:  edoratios --edos=FIRST..LAST [OPTION]...\n"
         "  or:  edoratios --ratio=R[,R...] [OPTION]... [N]\n"
         "  or:  edoratios --temperament [OPTION]... [N]\n"
         "  or:  edoratios --mos [OPTION]... [N]\n"
         "  or:  edoratios --join=M [OPTION]... [N]\n"
         "  or:  edoratios --edos=FIRST..LAST --joins[=K] [OPTION]...\n"
         "Write the simplest just ratio that each step of the division of "
         "the\n"
         "octave into N equal steps stands for, in each prime limit; or how "
         "well\n"
         "N approximates the harmonics; or the consistency of every N of a "
         "range;\n"
         "or where N puts the ratios asked for; or what N tempers; or the "
         "scales\n"
         "of N; or the rank-2 temperament N & M; or the best of those of a "
         "range.\n"
         "With no N and no --val, read N from standard input.\n"
         "\n";
  for (const optioninfo &info : optiontable) {
    char first[64];
    // Without a letter its three characters become spaces, so the long names still line up: "  -f,
    // --" and "      --" both take 8 columns. After the name comes nothing for an option without
    // an argument, "[=" where choices or optional is set, and "=" otherwise.
    std::snprintf(first, sizeof first, "  %c%c%c --%s%s%s",
                  info.letter ? '-' : ' ', info.letter ? info.letter : ' ',
                  info.letter ? ',' : ' ', info.name,
                  !info.argument                  ? ""
                  : info.choices || info.optional ? "[="
                                                  : "=",
                  info.argument ? info.argument : "");
    // Closes the bracket that "[=" opened, so the two tests have to change together. This one does
    // not look at the argument: a table entry with choices or optional set needs an argument too,
    // or the bracket would close without being opened.
    if (info.choices || info.optional) std::strcat(first, "]");
    out << first;
    // The help begins in the 24th column, each later line too, and a line
    // that begins with two spaces hangs under the first.
    // An option too long for its column has its help on the next line.
    if (std::strlen(first) >= 23) out << "\n" << std::string(23, ' ');
    // Adds nothing after a long heading, whose line break and indent are already written. A name
    // of 14 letters with no argument makes 8 + 14 = 22 columns, which leaves one space before the
    // help; one of 15 makes 23, leaves no gap, and so has its help moved down.
    for (size_t column = std::strlen(first); column < 23; ++column) out << ' ';
    // The line break that ends an entry is written inside this loop, so a help text needs at least
    // one character: after an empty one the next option would follow on the same line.
    for (const char *line = info.help; *line != '\0';) {
      const char *end = std::strchr(line, '\n');
      if (end == nullptr) end = line + std::strlen(line);
      if (line != info.help) out << "                       ";
      out.write(line, end - line);
      out << '\n';
      // Steps over the \n, or stays on the terminator, which ends the loop. A \n at the very end
      // of a help text therefore adds no blank line.
      line = *end == '\n' ? end + 1 : end;
    }
  }
  // Figures such as the 20 temperaments and the limit of 999 are written out here, not taken from
  // constants, so a change to them elsewhere has to be repeated. The 17c example can be checked by
  // hand: 17 log2 5 is about 39.47, so the nearest count is 39 and the next closest 40.
  out << "\n"
         "For the step table N may be 0 or negative, which gives its head and "
         "foot\n"
         "and no rows; write -- before a negative N, as in: edoratios -- -3. "
         "The\n"
         "harmonics, ratio, temperament, scales and join tables need an N of "
         "1 or\n"
         "more, as does the step table of another --equave.\n"
         "\n"
         "Examples:\n"
         "  edoratios -f text -c 12        the table of 12 steps to read, "
         "with errors\n"
         "  edoratios -f wikitable 12      a table of 12 steps that renders "
         "on a wiki\n"
         "  edoratios --val=17c            the 17c val: 5 maps to 40 steps, "
         "not 39\n"
         "  edoratios -l 3 -c -f csv 12    the 3-limit of 12, with errors in "
         "cents\n"
         "  edoratios -d -n 3 --odd-limit=15 12\n"
         "                                 the 15-odd-limit interval table of "
         "12\n"
         "  edoratios -u -n 5 -l 5 12      the simplest commas that 12 "
         "tempers out\n"
         "  edoratios --harmonics 12       the error of each prime harmonic "
         "of 12\n"
         "  edoratios --harmonics 13edt    each harmonic's error in 13 steps "
         "of 3/1\n"
         "  edoratios --names -f text 41   the ups-and-downs name and notes "
         "of each step\n"
         "  edoratios --ratio=5/4,3/2,7/4 31\n"
         "                                 where 31 puts three ratios, and "
         "how far off\n"
         "  edoratios --temperament -f text 31\n"
         "                                 the commas 31 tempers out, and "
         "its TE tuning\n"
         "  edoratios --edos=1..200 --tempers=81/80,126/125\n"
         "                                 the N to 200 that temper out both "
         "commas\n"
         "  edoratios --edos=1..1000 --records\n"
         "                                 the N to 1000 at least as "
         "consistent as\n"
         "                                 every smaller one\n"
         "  edoratios --mos 31             the scales each generator of 31 "
         "makes\n"
         "  edoratios --join=19 12         meantone, 12 & 19: its mapping, "
         "generator,\n"
         "                                 tunings, scales and ET sequence\n"
         "  edoratios --edos=1..100 --joins --subgroups=2.3.5\n"
         "                                 the 20 best 5-limit rank-2 "
         "temperaments\n"
         "                                 that two N up to 100 join\n"
         "  edoratios -f scl 31 > 31.scl   the steps of 31 as a Scala scale; "
         "kbm, syx\n"
         "                                 and mid give its keyboard mapping, "
         "a MIDI\n"
         "                                 dump and a MIDI file that plays it\n"
         "\n"
         "A harmonic's error is its nearest step less N log2 of it. N is "
         "consistent\n"
         "in the q-odd-limit when the errors of the odd harmonics up to q "
         "spread\n"
         "by less than half a step, so that their nearest steps give the "
         "nearest\n"
         "step of every ratio between them; distinctly so when, besides, no "
         "two\n"
         "different such ratios land on the same step modulo N. Its "
         "consistency\n"
         "limits are the largest such q, looked for up to 999.\n"
         "\n"
         "A subgroup, such as 2.3.7 or 2.9.7/5, is the intervals made of its "
         "elements;\n"
         "N's mapping gives each element its nearest step (or under --val "
         "the sum\n"
         "of its primes' counts), and tempers out a comma that it sends to "
         "step 0.\n"
         "The temperament table gives the simplest basis of those commas by "
         "Tenney\n"
         "height, and the TE tuning: the multiple of the mapping nearest just "
         "with\n"
         "each prime weighted by 1/log2 p, its octave's stretch and its RMS "
         "error.\n"
         "N & M, the join of two vals, tempers out what both do; its mapping "
         "is\n"
         "their saturated row space in Hermite form, with d periods an octave "
         "and a\n"
         "generator, tuned TE, POTE (a just octave) and CTE (a just octave, "
         "the\n"
         "rest by least squares). A period of P steps and a generator of g "
         "make a\n"
         "moment-of-symmetry scale of n notes when n is a denominator on "
         "the\n"
         "Stern-Brocot path to g/P.\n"
         "\n"
         "Exit status: 0 if the table was written, also when the step "
         "table's N is\n"
         "0 or less or standard input starts with no number, which reads as "
         "0; 1 if\n"
         "standard input held nothing but white space, was closed or could "
         "not be\n"
         "read, another table could not take its N or the options did not "
         "fit it, a\n"
         "row of a table of temperaments could not be made exactly, --joins "
         "had too\n"
         "many N, or memory or writing failed; 2 for a bad command line, N "
         "as an\n"
         "operand included.\n";
}
