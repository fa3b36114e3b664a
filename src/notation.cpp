#include "notation.h"

#include <algorithm>
#include <cstring>

#include "numbers.h"

namespace {

void addanchor(notation &s, int64_t step, int degree, quality kind) {
  s.anchors[s.anchorcount++] = {step, degree, kind};
}

int64_t distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

// The anchor of `degree` nearest `step`: an exact one, else the nearer, a
// tie going to one that is not a mid, then to the lower (P1 before A1).
const anchor &nearestanchor(const notation &s, int degree, int64_t step) {
  const anchor *best = &s.anchors[s.first[degree]];
  for (int i = s.first[degree] + 1; i < s.first[degree + 1]; ++i) {
    const anchor &a = s.anchors[i];
    const int64_t d = distance(step, a.step);
    const int64_t bestd = distance(step, best->step);
    if (d < bestd || (d == bestd && best->kind == mid && a.kind != mid) ||
        (d == bestd && (best->kind == mid) == (a.kind == mid) &&
         a.step < best->step))
      best = &a;
  }
  return *best;
}

bool inspan(const notation &s, int degree, int64_t step) {
  return step >= s.spanlow[degree] && step <= s.spanhigh[degree];
}

// The edge of a degree's span nearest a step outside it.
int64_t nearestedge(const notation &s, int degree, int64_t step) {
  return step < s.spanlow[degree] ? s.spanlow[degree] : s.spanhigh[degree];
}

stepname nameby(const anchor &a, int64_t step) {
  return {step - a.step, a.kind, a.degree, false};
}

// Where the sharp is 1, a step that no P, m or M name reaches takes the
// augmented and diminished names that reach it: one past the top of a
// degree's P or M, one short of its P or m. Their number, or 0.
int sharponenames(const notation &s, int64_t step, stepname *names) {
  int64_t top[9] = {};
  int64_t bottom[9] = {};
  for (int i = 0; i < s.anchorcount; ++i) {
    const anchor &a = s.anchors[i];
    if (a.kind == augmented || a.kind == diminished || a.kind == mid) continue;
    if (a.step == step) return 0;
    if (a.kind != minor) top[a.degree] = a.step;
    if (a.kind != major) bottom[a.degree] = a.step;
  }
  int count = 0;
  for (int d = 1; d <= 8; ++d) {
    if (top[d] + 1 == step) names[count++] = {0, augmented, d, false};
    if (bottom[d] - 1 == step) names[count++] = {0, diminished, d, false};
  }
  return count;
}

// The rule for a step from 0 to N.
int namesinoctave(const notation &s, int64_t step, stepname *names) {
  if (s.sharp == 1) {
    const int count = sharponenames(s, step, names);
    if (count > 0) return count;
  }
  int count = 0;
  bool named[9] = {};
  for (int d = 1; d <= 8; ++d)
    if (inspan(s, d, step)) {
      names[count++] = nameby(nearestanchor(s, d, step), step);
      named[d] = true;
    }
  if (count == 0) {
    // In no span: the nearest edges, each where they are equally near.
    int64_t nearest = INT64_MAX;
    for (int d = 1; d <= 8; ++d)
      nearest = std::min(nearest, distance(step, nearestedge(s, d, step)));
    for (int d = 1; d <= 8; ++d) {
      const int64_t edge = nearestedge(s, d, step);
      if (distance(step, edge) != nearest) continue;
      names[count++] = nameby(nearestanchor(s, d, edge), step);
      named[d] = true;
    }
  } else {
    // A step with ups in its span takes the next degree's name too, where
    // that needs no more marks.
    for (int i = 0, own = count; i < own; ++i) {
      const int64_t degree = names[i].degree;
      if (names[i].marks <= 0 || degree == 8 || named[degree + 1]) continue;
      const int next = static_cast<int>(degree + 1);
      const int64_t edge = nearestedge(s, next, step);
      if (distance(step, edge) > names[i].marks) continue;
      names[count++] = nameby(nearestanchor(s, next, edge), step);
      named[next] = true;
    }
  }
  // Strictly between P4 and P5, the other of the two at one up or down.
  const int64_t fourth = s.n - s.fifth;
  if (step > std::min(fourth, s.fifth) && step < std::max(fourth, s.fifth) &&
      named[4] != named[5]) {
    const int other = named[4] ? 5 : 4;
    const int64_t edge = nearestedge(s, other, step);
    if (distance(step, edge) == 1)
      names[count++] = nameby(nearestanchor(s, other, edge), step);
  }
  // By degree, as an insertion sort: std::stable_sort may allocate.
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && names[j - 1].degree > names[j].degree; --j)
      std::swap(names[j - 1], names[j]);
  return count;
}

const char letters[] = "ABCDEFG";

// Where each letter lies on the chain of fifths from C: F -1, C 0, G 1, D 2,
// A 3, E 4, B 5.
const int chain[7] = {3, 5, 0, 2, 4, -1, 1};

// The marks of a name or note, short: ^, ^^, then ^3 and on.
char *putmarks(char *at, int64_t marks) {
  const char mark = marks > 0 ? '^' : 'v';
  const int64_t count = marks > 0 ? marks : -marks;
  if (count == 0) return at;
  *at++ = mark;
  if (count == 2) *at++ = mark;
  if (count > 2) at = putnumber(at, count);
  return at;
}

// The marks spelt out: up, double-up, triple-up, ..., then 9-fold-up.
char *putmarkwords(char *at, int64_t marks) {
  static const char *const times[] = {"",          "",           "double-",
                                      "triple-",   "quadruple-", "quintuple-",
                                      "sextuple-", "septuple-",  "octuple-"};
  const int64_t count = marks > 0 ? marks : -marks;
  if (count < 9) {
    at = addtext(at, times[count]);
  } else {
    at = addtext(putnumber(at, count), "-fold-");
  }
  return addtext(at, marks > 0 ? "up" : "down");
}

char *putdegreeword(char *at, int64_t degree) {
  if (degree == 1) return addtext(at, "unison");
  if (degree == 8) return addtext(at, "octave");
  at = putnumber(at, degree);
  const int64_t tens = degree % 100 / 10;
  const int64_t ones = degree % 10;
  return addtext(at, tens == 1   ? "th"
                     : ones == 1 ? "st"
                     : ones == 2 ? "nd"
                     : ones == 3 ? "rd"
                                 : "th");
}

int namewidth(const notation &s, int64_t step, namingform form) {
  char cell[maxnames * (namebytes + 2)];
  return static_cast<int>(putnamecell(cell, s, step, form) - cell);
}

int notewidth(const notation &s, int64_t step) {
  char cell[maxnotes * (notebytes + 2)];
  return static_cast<int>(putnotecell(cell, s, step) - cell);
}

}  // namespace

void startnotation(notation &s, int64_t n, int64_t fifth, int tonic) {
  s = notation{};
  s.n = n;
  s.fifth = fifth;
  s.tonic = tonic;
  const int64_t a = 7 * fifth - 4 * n;
  const int64_t m = 3 * n - 5 * fifth;
  s.sharp = a;
  s.limma = m;
  addanchor(s, 0, 1, perfect);
  if (a > m || (a == 1 && m > 1)) addanchor(s, a, 1, augmented);
  const int64_t minors[4] = {m, 2 * m + a, fifth + m, fifth + 2 * m + a};
  const int imperfect[4] = {2, 3, 6, 7};
  for (int i = 0; i < 4; ++i) {
    if (a == 0) {
      addanchor(s, minors[i], imperfect[i], perfect);
      continue;
    }
    addanchor(s, minors[i], imperfect[i], minor);
    if (a % 2 == 0) addanchor(s, minors[i] + a / 2, imperfect[i], mid);
    addanchor(s, minors[i] + a, imperfect[i], major);
  }
  const int64_t fourth = n - fifth;
  addanchor(s, fourth, 4, perfect);
  if (a != 0 && a % 2 == 0) addanchor(s, fourth + a / 2, 4, mid);
  if (a > 0) addanchor(s, fourth + a, 4, augmented);
  if (a > 0) addanchor(s, fifth - a, 5, diminished);
  if (a != 0 && a % 2 == 0) addanchor(s, fifth - a / 2, 5, mid);
  addanchor(s, fifth, 5, perfect);
  addanchor(s, n, 8, perfect);
  for (int i = 1; i < s.anchorcount; ++i)
    for (int j = i; j > 0 && s.anchors[j - 1].degree > s.anchors[j].degree; --j)
      std::swap(s.anchors[j - 1], s.anchors[j]);
  for (int d = 1, i = 0; d <= 9; ++d) {
    while (i < s.anchorcount && s.anchors[i].degree < d) ++i;
    s.first[d] = i;
  }
  for (int d = 1; d <= 8; ++d) {
    s.spanlow[d] = INT64_MAX;
    s.spanhigh[d] = INT64_MIN;
  }
  for (int i = 0; i < s.anchorcount; ++i) {
    const anchor &x = s.anchors[i];
    s.spanlow[x.degree] = std::min(s.spanlow[x.degree], x.step);
    s.spanhigh[x.degree] = std::max(s.spanhigh[x.degree], x.step);
  }
  // The letter `degree` above the tonic lies so many fifths from it, less
  // the octaves that bring it within the octave.
  for (int degree = 0; degree < 7; ++degree) {
    const int letter = (tonic + degree) % 7;
    const int64_t fifths = chain[letter] - chain[tonic];
    const int64_t octaves = (4 * fifths - degree) / 7;
    s.naturals[degree] = fifths * fifth - octaves * n;
  }
  s.naturals[7] = n;
}

int namesof(const notation &s, int64_t step, stepname *names) {
  if (s.n < 1) return 0;
  if (step < 0) {
    const int count = namesof(s, -step, names);
    for (int i = 0; i < count; ++i) names[i].descending = true;
    return count;
  }
  if (step <= s.n) return namesinoctave(s, step, names);
  const int64_t octaves = (step - 1) / s.n;
  const int count = namesinoctave(s, step - octaves * s.n, names);
  for (int i = 0; i < count; ++i) names[i].degree += 7 * octaves;
  return count;
}

int notesof(const notation &s, int64_t step, notename *notes) {
  if (s.n < 1) return 0;
  if (step < 0 || step > s.n) step = (step % s.n + s.n) % s.n;
  int64_t below = INT64_MIN;
  int64_t above = INT64_MAX;
  for (const int64_t at : s.naturals) {
    if (at <= step) below = std::max(below, at);
    if (at >= step) above = std::min(above, at);
  }
  // Each side's letters, by degree, with their sharps below and flats above:
  // the fewest marks, a tie going to the natural, then to the lower letter.
  const auto spell = [&](int64_t at, int accidental) {
    notename best = {0, -1, 0};
    for (int degree = 0; degree < 8; ++degree) {
      if (s.naturals[degree] != at) continue;
      const int letter = (s.tonic + degree) % 7;
      for (const int sign : {0, accidental}) {
        const notename x = {step - at - sign * s.sharp, letter, sign};
        if (best.letter < 0 || distance(x.marks, 0) < distance(best.marks, 0))
          best = x;
      }
    }
    return best;
  };
  notes[0] = spell(below, 1);
  notes[1] = spell(above, -1);
  const bool same = notes[0].letter == notes[1].letter &&
                    notes[0].accidental == notes[1].accidental &&
                    notes[0].marks == notes[1].marks;
  return same ? 1 : 2;
}

char *putname(char *at, const stepname &name, namingform form) {
  static const char shortqualities[] = "Pm~MAd";
  static const char *const qualities[] = {"perfect", "minor",     "mid",
                                          "major",   "augmented", "diminished"};
  if (form == longnaming) {
    if (name.descending) at = addtext(at, "descending ");
    if (name.marks != 0) at = putmarkwords(at, name.marks);
    if (name.marks != 0 && name.kind == perfect)
      return putdegreeword(addtext(at, "-"), name.degree);
    at = addtext(at, qualities[name.kind]);
    return putdegreeword(addtext(at, " "), name.degree);
  }
  if (name.descending) *at++ = '-';
  at = putmarks(at, name.marks);
  if (name.kind != perfect || name.marks == 0)
    *at++ = shortqualities[name.kind];
  return addinteger(at, name.degree);
}

char *putnote(char *at, const notename &note) {
  at = putmarks(at, note.marks);
  *at++ = letters[note.letter];
  if (note.accidental != 0) *at++ = note.accidental > 0 ? '#' : 'b';
  *at = '\0';
  return at;
}

char *putnamecell(char *at, const notation &s, int64_t step, namingform form) {
  stepname names[maxnames];
  const int count = namesof(s, step, names);
  *at = '\0';
  for (int i = 0; i < count; ++i)
    at = putname(i == 0 ? at : addtext(at, ", "), names[i], form);
  return at;
}

char *putnotecell(char *at, const notation &s, int64_t step) {
  notename notes[maxnotes];
  const int count = notesof(s, step, notes);
  *at = '\0';
  for (int i = 0; i < count; ++i)
    at = putnote(i == 0 ? at : addtext(at, ", "), notes[i]);
  return at;
}

char *putnamingsummary(char *at, const notation &s) {
  at = putnumber(addtext(at, "by the fifth of "), s.fifth);
  at = putnumber(addtext(at, s.fifth == 1 ? " step, sharp " : " steps, sharp "),
                 s.sharp);
  at = putnumber(addtext(at, " and limma "), s.limma);
  at = addtext(at, ", notes from ");
  *at++ = letters[s.tonic];
  *at = '\0';
  return at;
}

char *putnamingfields(char *at, const notation &s) {
  at = addinteger(addtext(at, "\"fifth\":"), s.fifth);
  at = addinteger(addtext(at, ",\"sharp\":"), s.sharp);
  at = addinteger(addtext(at, ",\"limma\":"), s.limma);
  at = addtext(at, ",\"tonic\":\"");
  *at++ = letters[s.tonic];
  return addtext(at, "\"");
}

// A cell's names change only where a step meets an anchor or an edge, or
// lies midway between two, and its widths only where the marks gain a
// character; between those steps every cell is as wide. So the widest cell
// is among the steps beside them, a few thousand, however many the steps.
cellwidths widestcells(const notation &s, int64_t first, int64_t last,
                       namingform form) {
  cellwidths widest = {0, 0};
  if (s.n < 1 || first > last) return widest;
  const auto widen = [&](int64_t step) {
    widest.names = std::max(widest.names, namewidth(s, step, form));
    widest.notes = std::max(widest.notes, notewidth(s, step));
  };
  if (last - first < 4096) {
    for (int64_t step = first; step <= last; ++step) widen(step);
    return widest;
  }
  const auto measure = [&](int64_t step) {
    for (int64_t at = step - 1; at <= step + 1; ++at)
      if (at >= first && at <= last) widen(at);
  };
  // The anchors, the naturals with their sharps and flats, and the ends.
  int64_t points[maxanchors + 3 * 8 + 2];
  int count = 0;
  for (int i = 0; i < s.anchorcount; ++i) points[count++] = s.anchors[i].step;
  for (const int64_t at : s.naturals) {
    points[count++] = at;
    points[count++] = at + s.sharp;
    points[count++] = at - s.sharp;
  }
  points[count++] = first;
  points[count++] = last;
  for (int i = 0; i < count; ++i) {
    for (int64_t offset = 0; offset <= 12; ++offset) {
      measure(points[i] + offset);
      measure(points[i] - offset);
    }
    for (int64_t power = 10; power <= INT64_MAX / 10; power *= 10) {
      measure(points[i] + power);
      measure(points[i] - power);
    }
    for (int j = 0; j < i; ++j) {
      const int64_t low = std::min(points[i], points[j]);
      const int64_t middle = low + distance(points[i], points[j]) / 2;
      measure(middle);
      measure(middle + 1);
    }
  }
  return widest;
}
