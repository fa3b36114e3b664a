#include "search.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "stepsort.h"
#include "walk.h"

// Taken as written rather than computed with a logarithm, so that every
// build maps every N alike, as the tool has always had them.
const double mapconstants[constantprimes] = {1.0,
                                             1.584962500721156,
                                             2.321928094887361,
                                             2.807354922057603,
                                             3.459431618637297,
                                             3.700439718141091};

namespace {

const tableentry emptyentry = {ratio{0, 0}, emptycomplexity};

// Tables lie one after another, `stride` entries apart, with `places`
// entries a step, the simplest first; an empty place is followed only by
// empty ones. The places of the step at `index` in table t begin here.
tableentry *placesat(tableentry *tables, int64_t stride, int places, int t,
                     int64_t index) {
  return tables + t * stride + index * places;
}

// A step's places hold the simplest ratios first; of two equally simple,
// the one nearer the step's size, which is rare enough to work out here;
// and of two as near, the lower. Nearness is compared in the fixed point of
// roundedsteps, and exactly so. The terms of two ratios a and b of the same
// complexity are the same prime powers split two ways, so a/b = (C/D)^2 and
// ab = (A/B)^2 for ratios C/D and A/B within maxterm. On one side of the
// step their distances differ by 2N log2(C/D), at least 2.9e-5 of a step;
// on either side, by 2N log2(A/B) less twice the step, which for an odd
// part of A/B other than 1 keeps more than 1e-15 from 0, as 2N log2 r
// keeps from every whole number (the bound of tests/nearesthalf.py holds
// for every multiple of log2 r up to 2^32). Each distance is off by less
// than 1.5e-17 of a step. Two ratios lie exactly as near only when their
// product is a power of 2 (50/27 and 54/25 on step 14 of 14), and then
// their fixed-point logarithms sum to that power exactly as well.
bool simpler(const tableentry &a, const tableentry &b, int64_t step,
             int32_t n) {
  if (a.cost != b.cost) return a.cost < b.cost;
  const fixed size = static_cast<fixed>(step) << logbits;
  fixed da = static_cast<fixed>(n) * fixedlogof(a.value) - size;
  fixed db = static_cast<fixed>(n) * fixedlogof(b.value) - size;
  da = da < 0 ? -da : da;
  db = db < 0 ? -db : db;
  if (da != db) return da < db;
  return static_cast<int64_t>(a.value.numerator) * b.value.denominator <
         static_cast<int64_t>(b.value.numerator) * a.value.denominator;
}

// Puts the entry in its place among the `count` places, if it has one.
// False if it is no simpler than the last place; a single place keeps the
// first of equally simple entries, as the simplest is never tied.
bool placeamong(tableentry *places, int count, const tableentry &entry,
                int64_t step, int32_t n) {
  if (count == 1) {
    if (entry.cost >= places[0].cost) return false;
    places[0] = entry;
    return true;
  }
  if (!simpler(entry, places[count - 1], step, n)) return false;
  int i = count - 1;
  for (; i > 0 && simpler(entry, places[i - 1], step, n); --i)
    places[i] = places[i - 1];
  places[i] = entry;
  return true;
}

// The tables of some steps, or of a step's row, as they fill: table t's
// places of the step at `index` begin at t * stride + index * places. When
// they hold every step of N, they also bound each table by the most complex
// of its steps' last places once none is empty: nothing more complex can
// improve the table or any higher one, so the walk may skip it (nor anything as
// complex, with a single place a step). The bound is kept exact by counting
// the empty last places and looking again whenever the most complex is
// replaced; a bounded filling starts with every last place empty. With
// `single`, every step has one place, and the compiler knows it.
struct tablebounds {
  int empty[maxlimits];
  complexity most[maxlimits];
  complexity bounds[maxlimits];
};

// `bounding` is null where the filling bounds no walk.
struct filling {
  tableentry *tables;
  int64_t stride;
  int limitcount;
  int places;
  int count;
  int64_t firststep;
  int32_t n;
  tablebounds *bounding;
};

filling fillingof(tableentry *tables, int64_t stride, int limitcount,
                  int places, int count, int64_t firststep, int32_t n,
                  tablebounds *bounding) {
  if (bounding) {
    std::fill(bounding->empty, bounding->empty + limitcount, count);
    std::fill(bounding->most, bounding->most + maxlimits, emptycomplexity);
    std::fill(bounding->bounds, bounding->bounds + maxlimits, emptycomplexity);
  }
  return {tables, stride, limitcount, places, count, firststep, n, bounding};
}

template <bool single>
tableentry *placesin(const filling &f, int t, int64_t index) {
  return placesat(f.tables, f.stride, single ? 1 : f.places, t, index);
}

template <bool single>
complexity mostcomplex(const filling &f, int t) {
  const int last = single ? 0 : f.places - 1;
  complexity most = 0;
  for (int i = 0; i < f.count; ++i)
    most = std::max(most, placesin<single>(f, t, i)[last].cost);
  return most;
}

// A candidate goes to its own limit's table and every higher one, so a
// higher table's places are never behind a lower one's: once a table has
// no place for it, the tables above have none either. Only the tables of
// every step, `bounding`, bound the walk.
template <bool bounding, bool single>
void keep(filling &f, int64_t index, const candidate &c, complexity cost) {
  assert(bounding == (f.bounding != nullptr) &&
         "a filling bounds the walk where it is offered so");
  const int count = single ? 1 : f.places;
  const tableentry entry = {valueof(c), cost};
  const int64_t step = f.firststep + index;
  tableentry *places = placesin<single>(f, tableof(c), index);
  for (int t = tableof(c); t < f.limitcount; ++t, places += f.stride) {
    const complexity replaced = places[count - 1].cost;
    if (!placeamong(places, count, entry, step, f.n)) break;
    if (!bounding) continue;
    if (replaced == emptycomplexity && isempty(places[count - 1])) continue;
    tablebounds &b = *f.bounding;
    const bool boundmoves =
        replaced == emptycomplexity ? --b.empty[t] == 0 : replaced == b.most[t];
    if (!boundmoves) continue;
    b.most[t] = mostcomplex<single>(f, t);
    b.bounds[t] = b.most[t] + (single ? 0 : 1);
  }
}

// Most candidates are no simpler than their own table's last place: that
// test is kept apart from the rest so that it costs no call.
template <bool bounding, bool single>
inline void offer(filling &f, int64_t index, const candidate &c) {
  const complexity cost = costof(c);
  const int last = single ? 0 : f.places - 1;
  const complexity lastcost = placesin<single>(f, tableof(c), index)[last].cost;
  if (cost < lastcost || (!single && cost == lastcost))
    keep<bounding, single>(f, index, c, cost);
}

}  // namespace

searchscope defaultscope() {
  return searchscope{4,     {5, 7, 11, 13}, maxterm, maxterm,  1,
                     false, false,          0,       INT64_MAX};
}

mapping mappingof(int32_t n) {
  mapping map = {};
  const double x = static_cast<double>(n);
  for (int p = 0; p < constantprimes; ++p)
    map.steps[p] = static_cast<int64_t>(std::floor(x * mapconstants[p] + 0.5));
  for (int p = constantprimes; p < maxprimes; ++p)
    map.steps[p] = wartedsteps(n, p, 0);
  return map;
}

// A count d steps from the closest on the side where the odd warts lie is
// wart 2d - 1, on the other side wart 2|d|.
bool valname(int64_t n, const mapping &val, int count, char *name, int size) {
  if (n < 1 || val.steps[0] != n) return false;
  char *at =
      name + std::snprintf(name, size, "%lld", static_cast<long long>(n));
  const char *const end = name + size - 1;
  for (int p = 1; p < count; ++p) {
    const int64_t closest = wartedsteps(n, p, 0);
    const int64_t away = wartedsteps(n, p, 1) - closest;
    const int64_t d = val.steps[p] - closest;
    const int64_t wart = d * away > 0 ? 2 * d * away - 1 : 2 * (d < 0 ? -d : d);
    if (wart > end - at) return false;
    for (int64_t w = 0; w < wart; ++w) *at++ = static_cast<char>('a' + p);
  }
  *at = '\0';
  return true;
}

int64_t neareststep(int32_t n, ratio r) {
  return roundedsteps(n, fixedlogof(r));
}

// The odd parts within maxterm of the odd primes up to each prime, 2 first:
// a search keeps at most one candidate from each.
const int oddparts[maxprimes] = {1,     21,    235,    1487,  6303,
                                 21079, 56759, 131677, 264085};

namespace {

// The tables of every step bound the walk when they are few enough to be
// held, and when the unison, which the walk fills apart, has none.
bool isbounded(const searchscope &scope, int32_t n) {
  return n >= 1 && n <= windowsteps && !scope.unison;
}

}  // namespace

int64_t tableentries(const searchscope &scope, int32_t n) {
  return isbounded(scope, n)
             ? static_cast<int64_t>(scope.limitcount) * n * scope.places
             : 0;
}

namespace {

// The room through which the buckets of the top digit of the steps are
// sorted: far more than the largest, as the steps of the candidates spread
// evenly over N.
int64_t spareof(int64_t candidates) {
  return std::max<int64_t>(1 << 12, candidates / 64);
}

// The counts of the top digit's values, and the starts of its buckets, lie
// past the spare room, in the room of as many candidates as they fill: on
// the heap, where a failing allocation is told, rather than on the stack.
const int64_t countroom =
    (2 * sizeof(digitcounts) + sizeof(int) + sizeof(candidate) - 1) /
    sizeof(candidate);

}  // namespace

// Room for a candidate from each odd part, for the one past them, and for
// the buckets of their sort and its counts; where the tables bound the walk,
// for one from each table of each step and the one past them.
int candidatespace(const searchscope &scope, int32_t n) {
  if (n < 1) return 0;
  if (isbounded(scope, n)) return n * scope.limitcount + 1;
  const int64_t parts = oddparts[primecountof(scope) - 1];
  return static_cast<int>(parts + 1 + spareof(parts) + countroom);
}

namespace {

// How a walk places its odd parts: N, the largest term, whether each ratio
// goes to its nearest step, whether the unison has tables, and the octaves
// that lift the steps of every part above 0.
struct placingrule {
  int32_t n;
  int32_t largestterm;
  bool direct;
  bool unison;
  int64_t lift;
};

// What a walk keeps, and how many odd parts it visited, and the digits by
// which they are sorted with the counts of the values of the top one.
struct kept {
  candidate *candidates;
  int64_t found;
  int64_t visited;
  radix digits;
  int *counts;
};

// What the walk leaves of a part for placing when nothing it places bounds
// the walk, in the 12 bytes of the candidate that it may become: the steps
// the val or its size puts the part on, lifted, above the bits of its
// lowest table; and its terms, which are odd, halved, in 16 bits each.
const int walkedtablebits = 3;
const int walkedstepbytes = sizeof(int64_t);
static_assert(walkedstepbytes + sizeof(uint32_t) <= sizeof(candidate) &&
                  maxlimits <= 1 << walkedtablebits && maxterm >> 1 < 1 << 16,
              "a walked part fits the room of a candidate, with its table");

[[gnu::always_inline]] inline void leavewalked(candidate *at,
                                               int64_t stepandtable,
                                               int64_t numerator,
                                               int64_t denominator) {
  const uint32_t terms = static_cast<uint32_t>(numerator >> 1) |
                         static_cast<uint32_t>(denominator >> 1) << 16;
  char *const bytes = reinterpret_cast<char *>(at);
  std::memcpy(bytes, &stepandtable, walkedstepbytes);
  std::memcpy(bytes + walkedstepbytes, &terms, sizeof terms);
}

// On step N, the odd part an octave lower, at 2 to the `exponent2` - 1, is
// on the unison: a ratio above 1/1 there belongs to its row. The part comes
// by value, so that the walk need not keep it in memory for a call it
// seldom makes.
[[gnu::noinline]] void placeonunison(const placingrule &rule, filling &unison,
                                     const oddpart part, int64_t exponent2) {
  ratio lower;
  if (!withtwo(part.numerator, part.denominator, exponent2 - 1,
               rule.largestterm, lower) ||
      lower.numerator <= lower.denominator)
    return;
  const candidate c = makecandidate(0, lower, part.table);
  if (unison.places == 1)
    offer<false, true>(unison, 0, c);
  else
    offer<false, false>(unison, 0, c);
}

// The step in 1..N of a part whose steps, by the val or by its size, are
// `partstep`, and the exponent of 2 that puts it there. Instead of walking
// every exponent of 2 inside every odd part, as the plain search of the
// whole box does, take the one exponent that can put the step in 1..N: each
// unit of it moves the step by exactly N, under a val as on the nearest
// steps, since round(N log2 2r) = round(N log2 r) + N. The one below it puts
// the same odd part on step 0 when it lands on N. A candidate that the box
// holds but the walk skips has a numerator or denominator above the largest
// term and could never be kept.
// The steps come lifted by whole octaves, so that they are never below 1,
// and one unsigned division gives both.
[[gnu::always_inline]] inline int64_t stepof(const placingrule &rule,
                                             int64_t partstep,
                                             int64_t &exponent2) {
  const uint64_t below = static_cast<uint64_t>(partstep - 1);
  const uint64_t octaves = below / static_cast<uint32_t>(rule.n);
  exponent2 = rule.lift - static_cast<int64_t>(octaves);
  return static_cast<int64_t>(below - octaves * static_cast<uint32_t>(rule.n)) +
         1;
}

// The candidate of such a part on its step, if it has one.
[[gnu::always_inline]] inline bool candidateof(const placingrule &rule,
                                               const oddpart &part,
                                               int64_t partstep, candidate &c) {
  int64_t exponent2;
  const int64_t step = stepof(rule, partstep, exponent2);
  ratio value;
  if (!withtwo(part.numerator, part.denominator, exponent2, rule.largestterm,
               value))
    return false;
  c = makecandidate(static_cast<int32_t>(step), value, part.table);
  return true;
}

// What the walk leaves of a part, as a part with its steps.
[[gnu::always_inline]] inline oddpart walkedof(const candidate *at,
                                               int64_t &partstep) {
  const char *const bytes = reinterpret_cast<const char *>(at);
  int64_t stepandtable;
  uint32_t terms;
  std::memcpy(&stepandtable, bytes, walkedstepbytes);
  std::memcpy(&terms, bytes + walkedstepbytes, sizeof terms);
  partstep = stepandtable >> walkedtablebits;
  return {(terms & 0xffff) * 2 + 1, (terms >> 16) * 2 + 1, 0, 0,
          static_cast<int32_t>(stepandtable & ((1 << walkedtablebits) - 1))};
}

// The walk keeps fewer values alive where it only leaves each part for
// placing, each where a candidate from it could go, and they are placed
// after it in a loop of their own, which counts the values of the two
// lowest digits of the steps kept for their sort. What it changes it keeps in
// locals, where the candidates it writes cannot alias them. The parts that land
// on the unison as well are placed there first, in a loop of their own, as the
// call would cost the other loop its registers.
void placewalked(const placingrule &rule, int64_t fromstep, int64_t tostep,
                 filling &unison, kept &later) {
  const int64_t walked = later.visited;
  candidate *const candidates = later.candidates;
  for (int64_t i = 0; rule.unison && i < walked; ++i) {
    int64_t partstep;
    const oddpart part = walkedof(candidates + i, partstep);
    int64_t exponent2;
    if (stepof(rule, partstep, exponent2) == rule.n)
      placeonunison(rule, unison, part, exponent2);
  }
  int *const counts = later.counts;
  const int topshift = later.digits.shift;
  int64_t found = 0;
  // Where only some steps are wanted, the others are left out here, so that
  // the sort has fewer to move.
  const uint64_t span = static_cast<uint64_t>(tostep - fromstep);
  const auto keep = [&](auto some) {
    for (int64_t i = 0; i < walked; ++i) {
      int64_t partstep;
      const oddpart part = walkedof(candidates + i, partstep);
      candidate c;
      if (!candidateof(rule, part, partstep, c)) continue;
      if (decltype(some)::value &&
          static_cast<uint64_t>(c.step - fromstep) > span)
        continue;
      candidates[found++] = c;
      ++counts[static_cast<uint32_t>(c.step) >> topshift];
    }
  };
  if (fromstep == 1 && tostep == rule.n)
    keep(std::false_type());
  else
    keep(std::true_type());
  later.found = found;
}

// The places of the step at `index` of the tables as candidates of `step`,
// up to `count` places a table: each place that the table below does not
// hold is a candidate of its table, and the simplest of them up to each
// table are again its places.
candidate *candidatesof(const tableentry *tables, int64_t stride,
                        int limitcount, int places, int count, int64_t index,
                        int32_t step, candidate *to) {
  const tableentry *below = nullptr;
  for (int t = 0; t < limitcount; ++t) {
    const tableentry *own = tables + t * stride + index * places;
    for (int j = 0; j < count && !isempty(own[j]); ++j) {
      bool held = false;
      for (int k = 0; below && k < count && !held; ++k)
        held = below[k].value.numerator == own[j].value.numerator &&
               below[k].value.denominator == own[j].value.denominator;
      if (!held) *to++ = makecandidate(step, own[j].value, t);
    }
    below = own;
  }
  return to;
}

// The whole octaves that lift the steps of every part above 0: by its
// size, a part is within 17 octaves of 1/1, as its terms are below 2^17;
// by the val, its steps are at most each exponent's bound times the prime's
// steps.
int64_t liftof(const oddprime *odd, int count, int32_t n, bool direct) {
  if (direct) return 18;
  int64_t lift = 2;
  for (int p = 0; p < count; ++p) {
    const int64_t steps = odd[p].steps < 0 ? -odd[p].steps : odd[p].steps;
    lift += odd[p].bound * (steps / n + 1);
  }
  return lift;
}

// Walks the odd parts where nothing bounds the walk and leaves each for
// placing: one instance of the walk for any number of places a step.
void leaveparts(const oddprime *odd, int count, int32_t largest, int32_t n,
                bool direct, int64_t lifted, kept &later) {
  const complexity unbounded[maxlimits] = {
      emptycomplexity, emptycomplexity, emptycomplexity, emptycomplexity,
      emptycomplexity, emptycomplexity, emptycomplexity, emptycomplexity};
  const auto walk = [&](auto directtype) {
    constexpr bool bysize = decltype(directtype)::value;
    const auto leave = [ n, lifted ](const oddpart &part, candidate *&at)
        __attribute__((always_inline)) {
      const int64_t partstep =
          bysize ? roundedsteps(n, part.logarithm) + lifted : part.step;
      leavewalked(at++, partstep * (1 << walkedtablebits) + part.table,
                  part.numerator, part.denominator);
    };
    candidate *at = later.candidates;
    walkoddparts<bysize, false>(odd, count, largest, unbounded,
                                bysize ? 0 : lifted, leave, at);
    later.visited = at - later.candidates;
  };
  if (direct)
    walk(std::true_type());
  else
    walk(std::false_type());
}

// Walks the odd parts where the tables of every step bound the walk, and
// offers each candidate to them as it is found, so that they tighten it:
// one instance of the walk for any number of places a step.
void placeparts(const oddprime *odd, int count, int32_t largest,
                const placingrule &rule, int64_t lifted, filling &steps,
                int64_t &visited) {
  const auto walk = [&](auto directtype) {
    constexpr bool bysize = decltype(directtype)::value;
    const auto place = [&rule, lifted, &steps ](
        const oddpart &part, int64_t &visits) __attribute__((always_inline)) {
      ++visits;
      candidate c;
      if (!candidateof(rule, part,
                       bysize ? roundedsteps(rule.n, part.logarithm) + lifted
                              : part.step,
                       c))
        return;
      if (steps.places == 1)
        offer<true, true>(steps, c.step - 1, c);
      else
        offer<true, false>(steps, c.step - 1, c);
    };
    walkoddparts<bysize, true>(odd, count, largest, steps.bounding->bounds,
                               bysize ? 0 : lifted, place, visited);
  };
  if (rule.direct)
    walk(std::true_type());
  else
    walk(std::false_type());
}

// Walks the odd parts and keeps a candidate from each. The order of
// visiting cannot change the tables: places are ordered by complexity, then
// by nearness and then by size, an order in which no two ratios tie. Where
// the tables of every step are held, they bound the walk as they fill.
void searchwith(searchcursor &cursor, const searchscope &scope,
                const mapping &map, int32_t n, tableentry *tables,
                candidate *candidates) {
  const int32_t largestodd = std::min(scope.largestterm, scope.oddlimit);
  oddprime odd[maxprimes];
  const int oddcount = oddprimesof(scope, map, largestodd, odd);
  const placingrule rule = {n, scope.largestterm, scope.direct, scope.unison,
                            liftof(odd, oddcount, n, scope.direct)};
  const int64_t lifted = rule.lift * n;
  if (isbounded(scope, n)) {
    std::fill(tables, tables + tableentries(scope, n), emptyentry);
    tablebounds bounding;
    filling steps =
        fillingof(tables, static_cast<int64_t>(n) * scope.places,
                  scope.limitcount, scope.places, n, 1, n, &bounding);
    int64_t visited = 0;
    placeparts(odd, oddcount, largestodd, rule, lifted, steps, visited);
    cursor.visited = static_cast<int>(visited);
    // Each of them is a part's, so they are no more than the parts. Only
    // the first place of each table is needed: placerow takes the places
    // from the tables, and with one place a step there is no other.
    cursor.tables = tables;
    cursor.tablestride = steps.stride;
    candidate *end = candidates;
    for (int64_t step = cursor.fromstep; step <= cursor.tostep; ++step)
      end = candidatesof(tables, steps.stride, scope.limitcount, scope.places,
                         1, step - 1, static_cast<int32_t>(step), end);
    *end = makecandidate(nostep, {0, 0}, 0);
    cursor.next = candidates;
    cursor.end = end;
    return;
  }
  filling unison = fillingof(cursor.unison, scope.places, scope.limitcount,
                             scope.places, 1, 0, n, nullptr);
  const int64_t parts = oddparts[primecountof(scope) - 1];
  const radix digits = radixof(n, parts);
  int *const counts =
      reinterpret_cast<int *>(candidates + parts + 1 + spareof(parts));
  int *const starts = counts + (1 << topdigitbits);
  std::fill(counts, counts + (1 << digits.bits), 0);
  kept later = {candidates, 0, 0, digits, counts};
  leaveparts(odd, oddcount, largestodd, n, scope.direct, lifted, later);
  placewalked(rule, cursor.fromstep, cursor.tostep, unison, later);
  cursor.visited = static_cast<int>(later.visited);
  // In order, the steps wanted are those between two bounds.
  sortbystep(candidates, candidates + parts + 1, spareof(parts), later.digits,
             counts, starts);
  const candidate *const sorted = candidates;
  const auto below = [](const candidate &c, int64_t step) {
    return c.step < step;
  };
  cursor.next =
      std::lower_bound(sorted, sorted + later.found, cursor.fromstep, below);
  cursor.end = std::lower_bound(cursor.next, sorted + later.found,
                                cursor.tostep + 1, below);
  candidates[cursor.end - candidates] = makecandidate(nostep, {0, 0}, 0);
}

template <bool single>
void placerowof(const searchcursor &cursor, const candidate *begin,
                const candidate *end, tableentry *row) {
  const int places = single ? 1 : cursor.places;
  std::fill(row, row + cursor.limitcount * places, emptyentry);
  filling f = fillingof(row, places, cursor.limitcount, places, 1, begin->step,
                        cursor.n, nullptr);
  for (const candidate *c = begin; c != end; ++c)
    offer<false, single>(f, 0, *c);
}

}  // namespace

void startsearch(searchcursor &cursor, const searchscope &scope,
                 const mapping &map, int32_t n, tableentry *tables,
                 candidate *candidates) {
  assert(scope.limitcount >= 1 && scope.limitcount <= maxlimits &&
         primecountof(scope) >= 2 && "the limits are odd primes of the basis");
  assert(scope.places >= 1 && scope.places <= maxplaces &&
         "the unison's tables hold every place");
  cursor.n = n;
  cursor.limitcount = scope.limitcount;
  cursor.places = scope.places;
  cursor.next = cursor.end = candidates;
  cursor.visited = 0;
  cursor.tables = nullptr;
  cursor.tablestride = 0;
  cursor.fromstep = std::max<int64_t>(1, scope.fromstep);
  cursor.tostep = std::min<int64_t>(n, scope.tostep);
  if (scope.unison)
    std::fill(cursor.unison, cursor.unison + scope.limitcount * scope.places,
              emptyentry);
  if (n <= 0) return;
  searchwith(cursor, scope, map, n, tables, candidates);
}

// A candidate goes to each table from its own up, as in the tables of the
// walk, so that the places of a step come out as they would there.
rowplaces placerow(const searchcursor &cursor, const candidate *begin,
                   const candidate *end, tableentry *room) {
  int lowest = cursor.limitcount;
  for (const candidate *c = begin; c != end; ++c)
    lowest = std::min(lowest, tableof(*c));
  if (cursor.tables && begin->step >= 1)
    return {cursor.tables + (begin->step - 1) * cursor.places,
            cursor.tablestride, lowest};
  if (cursor.places == 1)
    placerowof<true>(cursor, begin, end, room);
  else
    placerowof<false>(cursor, begin, end, room);
  return {room, cursor.places, lowest};
}

candidate *unisoncandidates(const searchcursor &cursor, candidate *to) {
  candidate *const end =
      candidatesof(cursor.unison, cursor.places, cursor.limitcount,
                   cursor.places, cursor.places, 0, 0, to);
  *end = makecandidate(nostep, {0, 0}, 0);
  return end;
}

bool startratios(stepratios &r, const searchscope &scope, const mapping &map,
                 int32_t n, int64_t last) {
  searchscope one = scope;
  one.places = 1;
  one.unison = false;
  one.fromstep = 1;
  one.tostep = std::max<int64_t>(last, 1);
  r.candidates = static_cast<candidate *>(std::malloc(
      sizeof(candidate) * (1 + static_cast<size_t>(candidatespace(one, n)))));
  r.tables = static_cast<tableentry *>(std::malloc(
      sizeof(tableentry) * static_cast<size_t>(tableentries(one, n))));
  if (r.candidates == nullptr || r.tables == nullptr) return false;
  startsearch(r.cursor, one, map, n, r.tables, r.candidates);
  r.at = r.cursor.next;
  return true;
}

void freeratios(stepratios &r) {
  std::free(r.candidates);
  std::free(r.tables);
}

ratio ratioon(stepratios &r, int64_t step) {
  while (r.at->step != nostep && r.at->step < step) r.at = stepend(r.at);
  if (r.at->step != step) return {0, 0};
  const candidate *end = stepend(r.at);
  const rowplaces row = placerow(r.cursor, r.at, end, r.room);
  const int top = r.cursor.limitcount - 1;
  const tableentry &entry = row.first[top * row.stride];
  return isempty(entry) ? ratio{0, 0} : entry.value;
}
