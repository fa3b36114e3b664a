// The ups-and-downs names of the steps against a plain reference written
// from the rule itself, with each interval's size from its place on the
// chain of fifths; the worked examples of the wiki's pages; the edge cases
// of the sharp and the limma; and the names in every format of the step
// table and of --ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "notation.h"
#include "process.h"

namespace {

// ---- The reference ----

// An interval by its degree, 1 to 8, and its place on the chain of fifths:
// so many fifths up, less the octaves that bring it to its degree.
long long sizeof_(long long n, long long fifth, int degree, int fifths) {
  // A fifth moves four degrees and an octave seven, so four times the fifths passes the degree by
  // a multiple of 7. For M2, two fifths give 4 * 2 - 1 = 7, one octave to take off: in 12 steps, 2
  // * 7 - 12 = 2. Down the chain the count is negative and octaves are added: m2 gives -21, so -5
  // * 7 + 3 * 12 = 1.
  const int octaves = 4 * fifths - (degree - 1);
  // A degree and a place that don't belong together leave a remainder, which the division below
  // would drop without a sign.
  EXPECT_EQ(octaves % 7, 0);
  return fifths * fifth - octaves / 7 * n;
}

// A named point from which the marks of the steps around it are counted.
struct refanchor {
  std::string quality;  // P m ~ M A d
  int degree;
  // In steps above the unison.
  long long at;
};

// A name kept in parts, so that refshort and reflong can write the same name in their two forms.
struct refname {
  std::string quality;
  int degree;
  // The step less its anchor: ups where positive, downs where negative.
  long long marks;
};

// What the rule needs to know of one N and one fifth, worked out once by referenceof and then read
// for each step.
struct reference {
  long long n;
  long long fifth;
  long long sharp;
  long long limma;
  // Several may share a degree, and the lowest and highest of them bound the degree's range in
  // refnames. Each degree from 1 to 8 has at least one.
  std::vector<refanchor> anchors;
  // The P or M, and the P or m, of each degree, for the sharp of 1.
  long long top[9];
  // Both arrays are indexed by the degree from 1, so entry 0 has no meaning.
  long long bottom[9];
};

// Lays the anchors out by the chain of fifths. With N = 41 and a fifth of 24 the sharp is 7 * 24 -
// 4 * 41 = 4 and the limma 3 * 41 - 5 * 24 = 3, which puts m2 at 3, ~2 at 5, M2 at 7, P4 at 17, ~4
// at 19, d5 at 20, A4 at 21 and P5 at 24.
reference referenceof(long long n, long long fifth) {
  reference r;
  r.n = n;
  r.fifth = fifth;
  r.sharp = sizeof_(n, fifth, 1, 7);
  r.limma = sizeof_(n, fifth, 2, -5);
  const auto add = [&](const char *q, int degree, long long at) {
    r.anchors.push_back({q, degree, at});
  };
  add("P", 1, 0);
  r.top[1] = r.bottom[1] = 0;
  // A1 is an anchor where the sharp passes the limma, or is 1 beside a wider limma. In 41 steps 4
  // > 3 puts A1 at 4; in 12 both are 1, so step 1 is left to m2.
  if (r.sharp > r.limma || (r.sharp == 1 && r.limma > 1)) add("A", 1, r.sharp);
  // Minor and major on the chain: m2 -5, M2 2; m3 -3, M3 4; m6 -4, M6 3;
  // m7 -2, M7 5.
  const int chainminor[9] = {0, 0, -5, -3, 0, 0, -4, -2, 0};
  // The zeros of the table stand at degrees this loop passes over. Major lies seven fifths above
  // minor, thus one sharp above it, and falls below it when the sharp is negative.
  for (const int degree : {2, 3, 6, 7}) {
    const long long minor = sizeof_(n, fifth, degree, chainminor[degree]);
    const long long major = sizeof_(n, fifth, degree, chainminor[degree] + 7);
    r.bottom[degree] = minor;
    r.top[degree] = major;
    // Minor and major coincide here, so one perfect anchor serves for both; two at the same place
    // would leave the sort in refnames free to pick either.
    if (r.sharp == 0) {
      add("P", degree, minor);
      continue;
    }
    add("m", degree, minor);
    add("M", degree, major);
    // The two differ by the sharp, so a step half way between them exists just where the sharp is
    // even: 24 has m2 at 2 and M2 at 4, thus ~2 at 3, while a sharp of 1 gives no mid.
    if ((minor + major) % 2 == 0) add("~", degree, (minor + major) / 2);
  }
  const long long p4 = sizeof_(n, fifth, 4, -1);
  const long long a4 = sizeof_(n, fifth, 4, 6);
  const long long d5 = sizeof_(n, fifth, 5, -6);
  const long long p5 = sizeof_(n, fifth, 5, 1);
  const long long p8 = sizeof_(n, fifth, 8, 0);
  add("P", 4, p4);
  add("P", 5, p5);
  // The mid 4th lies between P4 and A4, and the mid 5th between d5 and P5. An even sharp below 0
  // gives them too, though A4 and d5 are themselves anchors just for a sharp above 0.
  if (r.sharp != 0 && (p4 + a4) % 2 == 0) add("~", 4, (p4 + a4) / 2);
  if (r.sharp != 0 && (p5 + d5) % 2 == 0) add("~", 5, (p5 + d5) / 2);
  if (r.sharp > 0) {
    add("A", 4, a4);
    add("d", 5, d5);
  }
  add("P", 8, p8);
  // These stay at P4 and P5 although A4 and d5 may be anchors: refnames adds or takes off the
  // sharp itself, so A4 comes out one sharp above the top of the 4th.
  r.top[4] = r.bottom[4] = p4;
  r.top[5] = r.bottom[5] = p5;
  r.top[8] = r.bottom[8] = p8;
  return r;
}

long long gap(long long a, long long b) { return a > b ? a - b : b - a; }

// Names one step from 0 to N. A sharp of 1 first tries bare augmented and diminished names.
// Otherwise the degrees whose range holds the step name it or, when none does, those with the
// nearest edge; where a range did hold it, a neighbouring degree close enough is then added.
std::vector<refname> refnames(const reference &r, long long step) {
  std::vector<refname> names;
  // Names are added out of order below, so both ways out of refnames pass through this sort by
  // degree.
  const auto sorted = [&names] {
    std::stable_sort(
        names.begin(), names.end(),
        [](const refname &a, const refname &b) { return a.degree < b.degree; });
    return names;
  };
  // With a sharp of 1 an altered name spares the ups and downs, unless the step is already a bare
  // perfect, minor or major. In 19, step 4 is one above M2 at 3 and one below m3 at 5, so it is A2
  // and d3; step 9 is one above P4 at 8, so it is A4.
  if (r.sharp == 1) {
    bool reached = false;
    // An anchor of quality A or d doesn't count as reached, since the loop below finds it again,
    // together with the altered names of other degrees at the same step.
    for (const refanchor &a : r.anchors)
      if (a.at == step &&
          (a.quality == "P" || a.quality == "m" || a.quality == "M"))
        reached = true;
    if (!reached) {
      for (int degree = 1; degree <= 8; ++degree) {
        if (r.top[degree] + r.sharp == step) names.push_back({"A", degree, 0});
        if (r.bottom[degree] - r.sharp == step)
          names.push_back({"d", degree, 0});
      }
      // Where no altered name fits, the step goes on to the general rule.
      if (!names.empty()) return sorted();
    }
  }
  long long low[9];
  long long high[9];
  for (int degree = 1; degree <= 8; ++degree) {
    // Starting values that the first anchor of the degree replaces; as every degree has one, none
    // is left in place.
    low[degree] = LLONG_MAX;
    high[degree] = LLONG_MIN;
  }
  for (const refanchor &a : r.anchors) {
    low[a.degree] = std::min(low[a.degree], a.at);
    high[a.degree] = std::max(high[a.degree], a.at);
  }
  // The end of a degree's range nearest to a step outside it. A step within the range would get
  // the high end, so the callers ask just about degrees that don't hold the step.
  const auto edge = [&](int degree) {
    return step < low[degree] ? low[degree] : high[degree];
  };
  // An edge is the place of some anchor, so a miss means that the ranges and the anchors disagree.
  // The test is then marked as failed, and the first anchor is returned so that the run can go on.
  const auto anchorat = [&](int degree, long long at) {
    for (const refanchor &a : r.anchors)
      if (a.degree == degree && a.at == at) return a;
    ADD_FAILURE() << "no anchor of degree " << degree << " at " << at;
    return r.anchors[0];
  };
  // Reads names as it stands at the call, so a name added a moment before counts as well.
  const auto has = [&names](int degree) {
    for (const refname &x : names)
      if (x.degree == degree) return true;
    return false;
  };
  for (int degree = 1; degree <= 8; ++degree) {
    // Ranges can overlap, and a step in two of them is named by both: in 41, step 4 is A1 and also
    // lies in the 2nd, which runs from 3 to 7.
    if (step < low[degree] || step > high[degree]) continue;
    std::vector<refanchor> mine;
    for (const refanchor &a : r.anchors)
      if (a.degree == degree) mine.push_back(a);
    // Nearest; then not a mid; then the lower.
    std::sort(mine.begin(), mine.end(),
              [step](const refanchor &a, const refanchor &b) {
                // Step 4 of 41 is one from both m2 at 3 and ~2 at 5: the mid gives way and the
                // name is ^m2. Step 2 is two from both P1 at 0 and A1 at 4, and the lower wins
                // with ^^1.
                if (gap(step, a.at) != gap(step, b.at))
                  return gap(step, a.at) < gap(step, b.at);
                if ((a.quality == "~") != (b.quality == "~"))
                  return a.quality != "~";
                return a.at < b.at;
              });
    names.push_back({mine[0].quality, degree, step - mine[0].at});
  }
  // The step falls between the ranges, so every degree whose edge is equally near names it. In 72,
  // step 3 is three from P1 at 0 and three from m2 at 6, giving ^31 and v3m2; in 31, step 1 is
  // nearer to P1 than to m2 at 3 and is ^1 alone.
  if (names.empty()) {
    long long nearest = LLONG_MAX;
    for (int degree = 1; degree <= 8; ++degree)
      nearest = std::min(nearest, gap(step, edge(degree)));
    for (int degree = 1; degree <= 8; ++degree)
      if (gap(step, edge(degree)) == nearest)
        names.push_back({anchorat(degree, edge(degree)).quality, degree,
                         step - edge(degree)});
  } else {
    // A copy, because names grows inside the loop, which could leave iterators into it invalid.
    const std::vector<refname> own = names;
    for (const refname &x : own) {
      // A name with ups looks on to the next degree, which joins if its edge is no farther than
      // the anchor below. In 41, step 2 is ^^1, two from P1, and m2 at 3 is one away, so vm2 is
      // added. The 8th has no degree after it here.
      if (x.marks <= 0 || x.degree == 8 || has(x.degree + 1)) continue;
      const int next = x.degree + 1;
      if (gap(step, edge(next)) <= x.marks)
        names.push_back(
            {anchorat(next, edge(next)).quality, next, step - edge(next)});
    }
  }
  const long long p4 = sizeof_(r.n, r.fifth, 4, -1);
  const long long p5 = r.fifth;
  // Between the 4th and the 5th, a degree one step away is added even where the name found has no
  // ups. In 41, step 19 is ~4 and d5 lies at 20, hence vd5 as well. The bounds go through min and
  // max because a small fifth, such as 2 in 5 steps, lies below its 4th, at 3.
  if (step > std::min(p4, p5) && step < std::max(p4, p5) && has(4) != has(5)) {
    const int other = has(4) ? 5 : 4;
    if (gap(step, edge(other)) == 1)
      names.push_back(
          {anchorat(other, edge(other)).quality, other, step - edge(other)});
  }
  return sorted();
}

// One or two marks are written out and more are counted: -2 gives vv and 3 gives ^3.
std::string refmarks(long long marks) {
  const std::string mark = marks > 0 ? "^" : "v";
  const long long count = std::abs(marks);
  if (count == 0) return "";
  if (count == 1) return mark;
  if (count == 2) return mark + mark;
  return mark + std::to_string(count);
}

// The P goes once marks stand before it: P5, but ^5. A count and the degree then run together, so
// three ups on the unison read ^31.
std::string refshort(const refname &x) {
  const std::string quality = x.quality == "P" && x.marks != 0 ? "" : x.quality;
  return refmarks(x.marks) + quality + std::to_string(x.degree);
}

std::string reflong(const refname &x) {
  // The degrees run past the octave for compound intervals; the highest asked for in these tests
  // is 22, three octaves up.
  const char *const degrees[] = {
      "",       "unison", "2nd",  "3rd",  "4th",  "5th",  "6th",  "7th",
      "octave", "9th",    "10th", "11th", "12th", "13th", "14th", "15th",
      "16th",   "17th",   "18th", "19th", "20th", "21st", "22nd", "23rd"};
  // Indexed by the count of marks. One mark has no word of its own, and from 9 on the count is
  // written in digits, as in 9-fold-up.
  const char *const times[] = {"",          "",           "double-",
                               "triple-",   "quadruple-", "quintuple-",
                               "sextuple-", "septuple-",  "octuple-"};
  std::string quality = x.quality == "P"   ? "perfect"
                        : x.quality == "m" ? "minor"
                        : x.quality == "M" ? "major"
                        : x.quality == "~" ? "mid"
                        : x.quality == "A" ? "augmented"
                                           : "diminished";
  const long long count = std::abs(x.marks);
  std::string marks;
  if (count > 0)
    marks = (count < 9 ? std::string(times[count])
                       : std::to_string(count) + "-fold-") +
            (x.marks > 0 ? "up" : "down");
  // A marked perfect interval drops its quality for a hyphen, as in down-5th, while the other
  // qualities take the marks straight in front, as in downminor 2nd.
  if (count > 0 && x.quality == "P") return marks + "-" + degrees[x.degree];
  return marks + quality + " " + degrees[x.degree];
}

std::string joined(const std::vector<std::string> &parts) {
  std::string text;
  for (const std::string &part : parts)
    text += (text.empty() ? "" : ", ") + part;
  return text;
}

// The notes from the letters of C major, each moved to lie within the
// octave above the tonic.
std::string refnotes(const reference &r, long long step, char tonic) {
  const std::string cmajor = "CDEFGAB";
  // Places on the chain of fifths counted from C, in the order of the letters above: F is one
  // fifth below it and B five above.
  const int chain[7] = {0, 2, 4, -1, 1, 3, 5};
  const auto fromc = [&](int i) {
    return sizeof_(r.n, r.fifth, i + 1, chain[i]);
  };
  const int t = static_cast<int>(cmajor.find(tonic));
  struct natural {
    std::string letter;
    long long at;
    int order;  // from the tonic
  };
  // A letter that comes before the tonic in C major belongs to the next octave and gains N. From D
  // in 41, C is 0 - 7 + 41 = 34.
  std::vector<natural> naturals;
  for (int i = 0; i < 7; ++i)
    naturals.push_back({std::string(1, cmajor[i]),
                        fromc(i) - fromc(t) + (i < t ? r.n : 0),
                        (i - t + 7) % 7});
  // With the tonic at both 0 and N, a step from 0 to N has a natural at or below it and another at
  // or above it, so neither limit below keeps its starting value.
  naturals.push_back({std::string(1, tonic), r.n, 7});
  long long below = LLONG_MIN;
  long long above = LLONG_MAX;
  for (const natural &x : naturals) {
    if (x.at <= step) below = std::max(below, x.at);
    if (x.at >= step) above = std::min(above, x.at);
  }
  // Spells the step from the naturals at one place, bare or moved by the accidental, with the
  // fewest marks. In 41 from D, step 5 is five above D but one above D#, so ^D#. From E at 7 it is
  // two below E and two above Eb, and the bare letter, tried first, wins the tie as vvE.
  const auto spell = [&](long long at, const std::string &accidental,
                         long long moved) {
    std::vector<natural> side;
    for (const natural &x : naturals)
      if (x.at == at) side.push_back(x);
    // Letters can share a place, as E and F do where the limma is 0. The one that comes first from
    // the tonic is tried first, and the strict comparison below keeps it on a tie.
    std::sort(side.begin(), side.end(), [](const natural &a, const natural &b) {
      return a.order < b.order;
    });
    std::string best;
    long long fewest = LLONG_MAX;
    for (const natural &x : side)
      for (const bool altered : {false, true}) {
        const long long marks = step - x.at - (altered ? moved : 0);
        if (std::abs(marks) < fewest) {
          fewest = std::abs(marks);
          best = refmarks(marks) + x.letter + (altered ? accidental : "");
        }
      }
    return best;
  };
  // Sharps are tried from the natural below and flats from the one above, so the accidental moves
  // the note by the sharp upwards here and downwards in the next call.
  const std::string low = spell(below, "#", r.sharp);
  const std::string high = spell(above, "b", -r.sharp);
  // On a natural both sides give the same bare letter, which is then written once.
  return low == high ? low : low + ", " + high;
}

std::string refcell(const reference &r, long long step, bool longform) {
  std::vector<std::string> parts;
  for (const refname &x : refnames(r, step))
    parts.push_back(longform ? reflong(x) : refshort(x));
  return joined(parts);
}

// The closest count of 3 less N, and the other count beside N log2 3.
long long bestfifth(long long n) {
  // The 3 is an octave and a fifth, so N off its count leaves the fifth: 12 * log2 3 is about
  // 19.02, and 19 - 12 = 7.
  return std::llround(n * std::log2(3.0L)) - n;
}
long long secondfifth(long long n) {
  const long double exact = n * std::log2(3.0L);
  const long long best = std::llround(exact);
  // The exact count lies between two whole ones, and this takes the one that llround did not. For
  // 13 it is about 20.60, so 21 gives the best fifth, 8, and 20 the second best, 7.
  return (exact > best ? best + 1 : best - 1) - n;
}

std::string cell(const notation &s, long long step, namingform form) {
  // The byte beyond the cell's limit leaves room for the null that must end the text, since the
  // conversion to std::string on return reads up to it.
  char text[namecellbytes + 1];
  putnamecell(text, s, step, form);
  return text;
}

std::string notecell(const notation &s, long long step) {
  char text[notecellbytes + 1];
  putnotecell(text, s, step);
  return text;
}

// Calls the naming code directly, without starting the tool, which makes so many cases affordable.
// ASSERT stops at the first difference, since one mistake in the rule could fail at thousands of
// steps.
TEST(Names, SameAsTheReferenceForEveryNFrom5To200ByBothFifths) {
  int compared = 0;
  for (long long n = 5; n <= 200; ++n)
    for (const long long fifth : {bestfifth(n), secondfifth(n)}) {
      const reference r = referenceof(n, fifth);
      for (int tonic = 0; tonic < 7; ++tonic) {
        notation s;
        startnotation(s, n, fifth, tonic);
        ASSERT_EQ(s.sharp, r.sharp);
        ASSERT_EQ(s.limma, r.limma);
        for (long long step = 0; step <= n; ++step) {
          const std::string where = std::to_string(n) + " by the fifth " +
                                    std::to_string(fifth) + ", step " +
                                    std::to_string(step);
          // The reference's names don't depend on the tonic, so they are compared once, for index
          // 3, while the notes are compared from all seven letters.
          if (tonic == 3) {
            ASSERT_EQ(cell(s, step, shortnaming), refcell(r, step, false))
                << where;
            ASSERT_EQ(cell(s, step, longnaming), refcell(r, step, true))
                << where;
          }
          ASSERT_EQ(notecell(s, step), refnotes(r, step, "ABCDEFG"[tonic]))
              << where << " from "
              << "ABCDEFG"[tonic];
          ++compared;
        }
      }
    }
  // Guards against loops that compare nothing; the ranges above come to 284004 comparisons.
  EXPECT_GT(compared, 100000);
}

// Past the octave a step is named as the step so many octaves below it
// that lies in 1..N, each degree 7 higher an octave (2N is the octave's
// P15); below the unison, descending, as the step as far above; and its
// notes, those of the step of the octave's first N that reaches its note.
TEST(Names, PastTheOctaveAndBelowTheUnisonAsTheReference) {
  for (long long n = 5; n <= 100; ++n)
    for (const long long fifth : {bestfifth(n), secondfifth(n)}) {
      const reference r = referenceof(n, fifth);
      for (const int tonic : {3, 2}) {
        notation s;
        startnotation(s, n, fifth, tonic);
        for (long long step = -3 * n; step <= 3 * n; ++step) {
          const std::string where = std::to_string(n) + " by the fifth " +
                                    std::to_string(fifth) + ", step " +
                                    std::to_string(step);
          const long long above = step < 0 ? -step : step;
          // The comparison is strict, so a multiple of N leaves N and not 0: 3N becomes N and two
          // octaves, and its 8 turns into 8 + 14 = 22. A step of 0 stays 0.
          long long octaves = 0;
          while (above - octaves * n > n) ++octaves;
          std::vector<std::string> shortnames;
          std::vector<std::string> longnames;
          for (refname x : refnames(r, above - octaves * n)) {
            x.degree += 7 * static_cast<int>(octaves);
            shortnames.push_back((step < 0 ? "-" : "") + refshort(x));
            longnames.push_back((step < 0 ? "descending " : "") + reflong(x));
          }
          if (tonic == 3) {
            ASSERT_EQ(cell(s, step, shortnaming), joined(shortnames)) << where;
            ASSERT_EQ(cell(s, step, longnaming), joined(longnames)) << where;
          }
          // N is kept as it is, since the tonic stands there too, while its other multiples fold
          // to 0. A remainder takes the sign of the step in C++, so N is added before the second
          // one: -1 becomes N - 1.
          const long long within =
              step >= 0 && step <= n ? step : (step % n + n) % n;
          ASSERT_EQ(notecell(s, step), refnotes(r, within, "ABCDEFG"[tonic]))
              << where;
        }
      }
    }
}

// ---- The tool ----

// The cells of a table in separated values, by row and column.
std::vector<std::vector<std::string>> tsv(const std::string &text) {
  std::vector<std::vector<std::string>> rows;
  // The piece after the last line break is empty and is dropped, so that the count of rows is the
  // count of lines with text.
  for (const std::string &line : split(text, "\n"))
    if (!line.empty()) rows.push_back(split(line, "\t"));
  return rows;
}

// The names and notes of each step of N by the tool: a row a step, from 1.
std::vector<std::vector<std::string>> namedsteps(
    std::vector<std::string> args) {
  // Put in front, so that the caller's options come later and can take over:
  // WorkedExamplesOfThePages adds --names=long and expects long names.
  args.insert(args.begin(), {"--names", "-f", "tsv"});
  const outcome result = command(args);
  EXPECT_EQ(result.status, 0) << result.err;
  return tsv(result.out);
}

// Goes through the whole tool, so that the reading of the val, the choice of its fifth and the
// layout of the table are tested along with the names.
TEST(Names, TheToolNamesEachStepAsTheReferenceByTheValsFifth) {
  for (long long n = 5; n <= 60; ++n) {
    // The closest counts, and the second-best fifth by 3's wart.
    for (const bool warted : {false, true}) {
      const std::string val = std::to_string(n) + (warted ? "b" : "");
      const long long fifth = warted ? secondfifth(n) : bestfifth(n);
      const reference r = referenceof(n, fifth);
      // With -u the table starts at step 0, which makes N + 1 rows under the header, so a step is
      // found at row step + 1.
      std::vector<std::string> args = {"-u"};
      args.push_back(warted ? "--val=" + val : val);
      const auto rows = namedsteps(args);
      ASSERT_EQ(rows.size(), static_cast<size_t>(n + 2)) << val;
      EXPECT_EQ(rows[0][1], "names");
      EXPECT_EQ(rows[0][2], "notes");
      for (long long step = 0; step <= n; ++step) {
        const auto &row = rows[step + 1];
        ASSERT_EQ(row[0], std::to_string(step));
        EXPECT_EQ(row[1], refcell(r, step, false)) << val << " step " << step;
        EXPECT_EQ(row[2], refnotes(r, step, 'D')) << val << " step " << step;
      }
    }
  }
}

TEST(Names, WorkedExamplesOfThePages) {
  struct example {
    std::vector<std::string> args;
    int step;
    std::string names;
    std::string longnames;
    std::string notes;  // empty where the example gives none
  };
  // The expected names are written out and not computed, so they can show a mistake that the tool
  // and the reference share. In 22 from C, D stands at 4 and the sharp is 3, so step 7 is D# and
  // one below E at 8.
  const example examples[] = {
      {{"31"}, 1, "^1", "up-unison", ""},
      {{"31"}, 2, "vm2", "downminor 2nd", ""},
      {{"31"}, 3, "m2", "minor 2nd", ""},
      {{"24"}, 3, "~2", "mid 2nd", ""},
      {{"--tonic=C", "22"}, 7, "vM3", "downmajor 3rd", "D#, vE"},
      {{"72"}, 3, "^31, v3m2", "triple-up-unison, triple-downminor 2nd", ""},
      {{"41"}, 2, "^^1, vm2", "double-up-unison, downminor 2nd", ""},
      {{"41"}, 19, "~4, vd5", "mid 4th, downdiminished 5th", ""},
      {{"41"}, 5, "~2", "mid 2nd", "^D#, vvE"},
      {{"41"}, 13, "vM3", "downmajor 3rd", "vF#, Gb"},
      {{"19"}, 4, "A2, d3", "augmented 2nd, diminished 3rd", ""},
      {{"19"}, 9, "A4", "augmented 4th", ""},
      {{"12"}, 1, "m2", "minor 2nd", "D#, Eb"},
      {{"12"}, 6, "A4, d5", "augmented 4th, diminished 5th", "G#, Ab"},
      {{"72"}, 6, "m2", "minor 2nd", "D#, Eb"},
  };
  for (const example &e : examples) {
    const std::string name = testing::PrintToString(e.args);
    // Without -u the first row under the header is step 1, so a step's number is also its row.
    const auto rows = namedsteps(e.args);
    ASSERT_GT(rows.size(), static_cast<size_t>(e.step)) << name;
    EXPECT_EQ(rows[e.step][1], e.names) << name << " step " << e.step;
    if (!e.notes.empty()) {
      EXPECT_EQ(rows[e.step][2], e.notes) << name << " step " << e.step;
    }
    std::vector<std::string> args = e.args;
    args.insert(args.begin(), "--names=long");
    const auto longrows = namedsteps(args);
    ASSERT_GT(longrows.size(), static_cast<size_t>(e.step)) << name;
    EXPECT_EQ(longrows[e.step][1], e.longnames) << name << " step " << e.step;
  }
}

// The fifth, sharp and limma in the head, and a note on standard error
// where the limma is below 0, naming the val the pages use instead.
TEST(Names, HeadGivesTheFifthSharpAndLimma) {
  struct head {
    std::vector<std::string> args;
    // Matched as a piece of the JSON text, so the order and spacing of the fields count.
    std::string fields;
    std::string note;  // a part of the note on standard error, or none
  };
  // For 13 the fifth of 8 gives a sharp of 7 * 8 - 4 * 13 = 4 and a limma of 3 * 13 - 5 * 8 = -1;
  // the fifth of 7 in 13b turns them into -3 and 4.
  const head heads[] = {
      {{"16"}, "\"fifth\":9,\"sharp\":-1,\"limma\":3,\"tonic\":\"D\"", ""},
      {{"13"}, "\"fifth\":8,\"sharp\":4,\"limma\":-1", "as --val=13b does"},
      {{"--val=13b"}, "\"fifth\":7,\"sharp\":-3,\"limma\":4", ""},
      {{"8"}, "\"fifth\":5,\"sharp\":3,\"limma\":-1", "as --val=8b does"},
      {{"18"}, "\"fifth\":11,\"sharp\":5,\"limma\":-1", "as --val=18b does"},
      {{"7"}, "\"fifth\":4,\"sharp\":0,\"limma\":1", ""},
      {{"5"}, "\"fifth\":3,\"sharp\":1,\"limma\":0", ""},
      {{"--tonic=G", "12"}, "\"limma\":1,\"tonic\":\"G\"", ""},
  };
  for (const head &h : heads) {
    std::vector<std::string> args = {"--names", "-f", "json"};
    args.insert(args.end(), h.args.begin(), h.args.end());
    const outcome result = command(args);
    const std::string name = testing::PrintToString(h.args);
    EXPECT_EQ(result.status, 0) << name;
    EXPECT_NE(result.out.find(h.fields), std::string::npos)
        << name << ": " << result.out.substr(0, 200);
    // No note here means that standard error must be empty. The case of 5 steps, with a limma of
    // 0, holds the boundary.
    if (h.note.empty()) {
      EXPECT_EQ(result.err, "") << name;
    } else {
      EXPECT_NE(result.err.find("names run backwards"), std::string::npos)
          << name << ": " << result.err;
      EXPECT_NE(result.err.find(h.note), std::string::npos)
          << name << ": " << result.err;
    }
  }
  const outcome text = command({"--names", "-f", "text", "16"});
  EXPECT_NE(text.out.find("Names by the fifth of 9 steps, sharp -1 and limma "
                          "3, notes from D\n"),
            std::string::npos)
      << text.out.substr(0, 300);
  // Cut before the first header cell, so that the opening of the table and its caption are
  // compared exactly.
  const outcome wiki = command({"--names", "-f", "wikitable", "--val=13b"});
  EXPECT_EQ(wiki.out.substr(0, wiki.out.find("\n! ")),
            "{| class=\"wikitable\"\n|+ Names by the fifth of 7 steps, sharp "
            "-3 and limma 4, notes from D\n|-");
}

// A sharp of 0 makes every interval perfect, and the notes letters alone; a
// sharp below 0 puts major below minor, with no A4 or d5.
TEST(Names, SharpOfZeroAndBelowZero) {
  // These are 7k steps with a fifth of 4k, so the sharp is 7 * 4k - 4 * 7k = 0.
  for (const char *n : {"7", "14", "21", "28", "35"}) {
    const auto rows = namedsteps({n});
    for (size_t i = 1; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i][1].find_first_of("mM~Ad"), std::string::npos)
          << n << ": " << rows[i][1];
      EXPECT_EQ(rows[i][2].find_first_of("#b"), std::string::npos)
          << n << ": " << rows[i][2];
    }
  }
  EXPECT_EQ(namedsteps({"7"})[1][1], "P2");
  // In 14 the 2nd is 2 * 8 - 14 = 2 steps, so step 1 is as near to it as to the unison and takes
  // both names.
  EXPECT_EQ(namedsteps({"14"})[1][1], "^1, v2");
  // The fifth of 9 puts M2 at 2 * 9 - 16 = 2, below m2 at 3. P4 at 7 and P5 at 9 are each one step
  // from step 8.
  const auto sixteen = namedsteps({"16"});
  EXPECT_EQ(sixteen[2][1], "M2");
  EXPECT_EQ(sixteen[3][1], "m2");
  EXPECT_EQ(sixteen[8][1], "^4, v5");
  for (const char *n : {"9", "11", "16", "23"}) {
    const auto rows = namedsteps({n});
    for (size_t i = 1; i < rows.size(); ++i)
      EXPECT_EQ(rows[i][1].find_first_of("Ad"), std::string::npos)
          << n << ": " << rows[i][1];
  }
}

// The names and notes in every format: a column of text, of a wikitable, of
// code and Markdown; CSV cells quoted where they hold several names; JSON
// arrays. And in --ratio, those of the val's step and the nearest step.
TEST(Names, EveryFormatCarriesThem) {
  struct shown {
    std::vector<std::string> args;
    std::string part;
  };
  // The val 41d takes 7/4 to 34 steps although 33 is nearer, so its cases show the two sets of
  // names apart. The ratio 7 lies two octaves above 7/4, whose nearest step is vm7, and 7 + 14
  // gives vm21.
  const shown cases[] = {
      {{"-f", "wikitable", "41"}, "! Step !! Names !! Notes !! Five limit"},
      {{"-f", "wikitable", "41"}, "| 2 || ^^1, vm2 || ^^D, vEb || 25/24 ||"},
      {{"-f", "code", "41"}, "| | 2<br>| | ^^1, vm2<br>| | ^^D, vEb<br>"},
      {{"-f", "markdown", "41"}, "| 2 | ^^1, vm2 | ^^D, vEb | 25/24 |"},
      {{"-f", "markdown", "41"}, "|---:|---|---|---|"},
      {{"-f", "csv", "41"}, "\n2,\"^^1, vm2\",\"^^D, vEb\",25/24,"},
      {{"-f", "csv", "41"}, "\n5,~2,\"^D#, vvE\",27/25,"},
      {{"-f", "csv", "41"}, "\n7,M2,E,9/8,"},
      {{"-f", "json", "41"},
       "{\"step\":2,\"names\":[\"^^1\",\"vm2\"],\"notes\":[\"^^D\",\"vEb\"],"
       "\"ratios\":["},
      {{"-f", "json", "-c", "41"},
       "\"cents\":58.537,\"names\":[\"^^1\",\"vm2\"],"},
      {{"-f", "text", "41"}, "\n   2  ^^1, vm2  ^^D, vEb  25/24 "},
      {{"-f", "text", "-c", "--names=long", "41"},
       "\n   2    58.537  double-up-unison, downminor 2nd    ^^D, vEb  "},
      {{"--ratio=16/15,3/2", "-f", "csv", "41"},
       "16/15,111.731,4,\"A1, ^m2\",\"D#, ^Eb\",+5.342,+18.3,4,\"A1, ^m2\","
       "\"D#, ^Eb\",+5.342,"},
      {{"--ratio=9/8", "-f", "json", "--tonic=C", "41"},
       "\"steps\":7,\"names\":[\"M2\"],\"notes\":[\"D\"],"},
      {{"--ratio=9/8", "-f", "json", "--tonic=C", "41"},
       "\"limma\":3,\"tonic\":\"C\",\"ratios\":["},
      {{"--ratio=7/4", "--val=41d", "-f", "json", "41"},
       "\"steps\":34,\"names\":[\"m7\"],\"notes\":[\"C\"],\"error\":"},
      {{"--ratio=7/4", "--val=41d", "-f", "json", "41"},
       "\"nearest\":33,\"nearestnames\":[\"vm7\"],\"nearestnotes\":[\"^^B\","
       "\"vC\"],\"nearesterror\":"},
      {{"--ratio=7", "-f", "text", "41"}, "vm21"},
      {{"--ratio=3/2", "-f", "text", "41"},
       "Ratios in 41 equal steps; names by the fifth of 24 steps, sharp 4 "
       "and limma 3, notes from D\n"},
      {{"--tonic=G", "-f", "text", "41"},
       "Names by the fifth of 24 steps, sharp 4 and limma 3, notes from G\n"},
      {{"--tonic=G", "--ratio=3/2", "-f", "wikitable", "41"},
       "|+ Ratios in 41 equal steps; names by the fifth of 24 steps, sharp 4 "
       "and limma 3, notes from G\n"},
      {{"-f", "text", "2"},
       "Names by the fifth of 1 step, sharp -1 and limma 1, notes from D\n"},
      {{"--ratio=3/2", "-f", "json", "--val=13b"},
       "\"fifth\":7,\"sharp\":-3,\"limma\":4,\"tonic\":\"D\",\"ratios\":["},
  };
  for (const shown &c : cases) {
    std::vector<std::string> args = c.args;
    // In front, so that a --names=long among the case's own options comes later and wins.
    args.insert(args.begin(), "--names");
    const outcome result = command(args);
    const std::string name = testing::PrintToString(args);
    EXPECT_EQ(result.status, 0) << name << result.err;
    EXPECT_NE(result.out.find(c.part), std::string::npos)
        << name << ":\n"
        << result.out.substr(0, 1500);
  }
}

// In text the names' and notes' columns are as wide as their widest cell,
// where the table streams too: the cells of every row begin at the column.
TEST(Names, TextColumnsAreAsWideAsTheWidestCell) {
  for (const char *n : {"41", "5001", "8191"}) {
    const outcome result = command({"--names", "-f", "text", n});
    std::vector<std::string> lines = split(result.out, "\n");
    ASSERT_GT(lines.size(), 4u);
    // The heads are on the fourth line, and their places are used to cut the rows: a cell too wide
    // for its column would run into the next and fail the checks on the characters around each
    // column's start.
    const std::string &head = lines[3];
    const size_t names = head.find("Names");
    const size_t notes = head.find("Notes");
    const size_t ratios = head.find("Five limit");
    ASSERT_LT(names, notes);
    size_t widestnames = 0;
    size_t widestnotes = 0;
    // The last piece from split is what follows the final line break, so the loop stops before it.
    for (size_t i = 4; i + 1 < lines.size(); ++i) {
      const std::string &line = lines[i];
      ASSERT_GT(line.size(), ratios) << n << ": " << line;
      std::string namecell = line.substr(names, notes - names);
      std::string notecell = line.substr(notes, ratios - notes);
      EXPECT_NE(line[names], ' ') << line;
      EXPECT_NE(line[notes], ' ') << line;
      EXPECT_EQ(line[notes - 1], ' ') << line;
      EXPECT_EQ(line[ratios - 1], ' ') << line;
      // The padding goes before the cell is measured. For a cell of spaces alone the search gives
      // npos, and npos + 1 is 0, so all of it goes.
      namecell.erase(namecell.find_last_not_of(' ') + 1);
      notecell.erase(notecell.find_last_not_of(' ') + 1);
      widestnames = std::max(widestnames, namecell.size());
      widestnotes = std::max(widestnotes, notecell.size());
    }
    // A gap of one space or two, as the table fits 80 columns.
    const size_t namesgap = notes - names - std::max<size_t>(widestnames, 5);
    // A column is at least 5 wide, the length of its heading. The sizes are unsigned, so a column
    // that is too narrow wraps round to a huge gap and fails as well.
    const size_t notesgap = ratios - notes - std::max<size_t>(widestnotes, 5);
    EXPECT_TRUE(namesgap == 1 || namesgap == 2) << n << ": " << namesgap;
    EXPECT_TRUE(notesgap == 1 || notesgap == 2) << n << ": " << notesgap;
  }
}

// The widest cells of a long table, from the steps beside its anchors and
// their midways, are those of every step.
TEST(Names, WidestCellsAreThoseOfEveryStep) {
  // Besides the two usual fifths, the list takes a half of N, about a third, and 0, for layouts
  // far from the usual: a fifth of 0 gives a sharp of -4N and a limma of 3N.
  for (long long n = 4097; n <= 4400; n += 7)
    for (const long long fifth :
         {bestfifth(n), secondfifth(n), n / 2, n / 3 + 1, 0LL}) {
      notation s;
      startnotation(s, n, fifth, static_cast<int>(n % 7));
      for (const namingform form : {shortnaming, longnaming}) {
        // The plain maximum over the steps from 0 to N, to hold the result of widestcells against
        // for the same range.
        cellwidths every = {0, 0};
        for (long long step = 0; step <= n; ++step) {
          every.names = std::max<int>(every.names, cell(s, step, form).size());
          every.notes = std::max<int>(every.notes, notecell(s, step).size());
        }
        const cellwidths widest = widestcells(s, 0, n, form);
        ASSERT_EQ(widest.names, every.names) << n << " by " << fifth;
        ASSERT_EQ(widest.notes, every.notes) << n << " by " << fifth;
      }
    }
}

TEST(Names, MisusedOptionsAreRefused) {
  // A tonic is one capital letter from A to G, so H, d, CD and an empty value are refused, and it
  // needs --names beside it. The later cases ask for names where the output has no place for them,
  // or where 3 and not the octave is divided.
  expectrefused({
      {{"--names=longer", "12"}, "invalid --names 'longer'"},
      {{"--names", "--tonic=H", "12"}, "invalid --tonic 'H'"},
      {{"--names", "--tonic=d", "12"}, "invalid --tonic 'd'"},
      {{"--names", "--tonic=CD", "12"}, "invalid --tonic 'CD'"},
      {{"--names", "--tonic=", "12"}, "invalid --tonic ''"},
      {{"--tonic=C", "12"}, "give --names too"},
      {{"--names", "--harmonics", "12"}, "--names means nothing to"},
      {{"--names", "--temperament", "12"}, "--names means nothing to"},
      {{"--names", "-f", "scl", "12"}, "--names means nothing to a tuning"},
      {{"--names", "13edt"}, "not those of 3"},
  });
}

}  // namespace
