// The prime basis, the mapping of an N-step division of the octave onto it,
// and the search for the simplest ratio of every step in each prime limit.
#ifndef EDORATIOS_SEARCH_H_
#define EDORATIOS_SEARCH_H_

#include <cstdint>

#include "exact.h"

// A just ratio; 0/0 is the empty ratio and means that no ratio was found.
struct ratio {
  int32_t numerator;
  int32_t denominator;
};

// The product of a ratio's numerator and denominator: smaller is simpler.
typedef int64_t complexity;
const complexity emptycomplexity = INT64_MAX;

// The largest numerator or denominator a ratio may ever have.
const int32_t maxterm = 99999;

// A search uses the primes of the basis up to its highest limit; every odd
// one may be a limit.
const int maxlimits = maxprimes - 1;

// The primes whose default counts come from constants of their own, 2 to
// 13, as the tool has always mapped them.
const int constantprimes = 6;

// Close to the base-2 logarithms of those primes; 1 for 2, which maps to N.
extern const double mapconstants[constantprimes];

// The step counts of the primes, 2 first: a val. They are 64-bit so that no
// step sum can overflow for any N an int can hold.
struct mapping {
  int64_t steps[maxprimes];
};

// What a search looks for: the limits to fill a table each for, rising odd
// primes; the largest numerator or denominator, from 1 to maxterm, and the
// largest odd part of either; the places of a table for each step, from 1
// to maxplaces, the simplest ratios first; whether each ratio lands on its
// nearest step rather than where the val puts it; whether step 0, the
// unison, has tables too; and the steps wanted, from 0 (the unison, if it
// has tables, then 1) up: no window past them is filled, nor any before
// them but the first. It uses the primes up to its highest limit.
struct searchscope {
  int limitcount;
  int32_t limits[maxlimits];
  int32_t largestterm;
  int32_t oddlimit;
  int places;
  bool direct;
  bool unison;
  int64_t fromstep;
  int64_t tostep;
};

// The first step a table of the scope has a row for.
inline int64_t firststepof(const searchscope &scope) {
  return scope.unison && scope.fromstep == 0
             ? 0
             : (scope.fromstep > 1 ? scope.fromstep : 1);
}

// The most places a step may have.
const int maxplaces = 16;

// The 5-, 7-, 11- and 13-limit within 99999, one ratio a step, by the val.
searchscope defaultscope();

// The number of primes a scope uses: 2 and the odd ones up to its highest
// limit.
inline int primecountof(const searchscope &scope) {
  return primeindex(scope.limits[scope.limitcount - 1]) + 1;
}

// The default mapping: 2 to 13 each to the closest whole number of steps to
// N times its constant, in double precision, as the tool has always mapped
// them; 17, 19 and 23 each to the closest count to N log2 p, exactly.
mapping mappingof(int32_t n);

// The val's name in wart notation (17c), from N's closest counts of its
// primes up to the `count`-th: N alone where every count is the closest.
// False, with no name, where a count lies too far from its closest for a
// few warts to reach it.
bool valname(int64_t n, const mapping &val, int count, char *name, int size);

// The step nearest to the size of n/d in an N-step division, round(N *
// log2(n / d)), exactly, for terms of primes up to 23 within maxterm.
int64_t neareststep(int32_t n, ratio r);

// The steps are written a window at a time, and only the first window of
// a small N is ever held as tables, so that memory does not grow with N.
const int windowsteps = 4096;

struct tableentry {
  ratio value;
  complexity cost;
};

// An entry that no ratio has reached.
inline bool isempty(const tableentry &entry) {
  return entry.value.denominator == 0;
}

// A ratio that the search found, on the step in 1..N where the mapping puts
// it, or on 0, the unison, and the lowest table it belongs to, below its
// denominator's bits: 12 bytes, so that a quarter million of them take
// less memory and the sort moves less.
const int candidatetablebits = 3;
struct candidate {
  int32_t step;
  int32_t numerator;
  int32_t denominatorandtable;
};
static_assert(maxlimits <= 1 << candidatetablebits &&
                  maxterm < INT32_MAX >> candidatetablebits,
              "a candidate's denominator and table share an int");

inline candidate makecandidate(int32_t step, ratio value, int32_t table) {
  return {step, value.numerator,
          value.denominator * (1 << candidatetablebits) + table};
}

inline int32_t denominatorof(const candidate &c) {
  return c.denominatorandtable >> candidatetablebits;
}

inline ratio valueof(const candidate &c) {
  return {c.numerator, denominatorof(c)};
}

inline int32_t tableof(const candidate &c) {
  return c.denominatorandtable & ((1 << candidatetablebits) - 1);
}

// The complexity of a candidate's ratio, by which the simplest is found.
inline complexity costof(const candidate &c) {
  return static_cast<complexity>(c.numerator) * denominatorof(c);
}

// A search done. It walks the odd parts once and keeps a candidate from
// each that lands on a step wanted, in the order of their steps, and one of
// step nostep past the last; a step's tables are then the simplest of its
// candidates in each (placerow). The candidates are lent by the caller, and
// the tables that bound the walk of a small N as well: there, the tables
// are the steps' places, and each step's candidates are the first place of
// each table that the table below does not hold.
const int32_t nostep = -1;

struct searchcursor {
  int32_t n;
  int limitcount;
  int places;
  const candidate *next;  // the candidates of the steps not yet written
  const candidate *end;
  int64_t fromstep;  // the steps wanted, within 1..N
  int64_t tostep;
  int visited;  // odd parts the walk looked at, for the bench
  // Where the walk was bounded, its tables, `tablestride` entries apart,
  // with the places of step s at s - 1; or null.
  const tableentry *tables;
  int64_t tablestride;
  // The places of step 0 in each table, when the scope has the unison.
  tableentry unison[maxlimits * maxplaces];
};

// The entries a search of N needs for the tables that bound its walk.
int64_t tableentries(const searchscope &scope, int32_t n);

// The number of candidates a search of N needs room for.
int candidatespace(const searchscope &scope, int32_t n);

// Searches N under the mapping `map` (its first primecountof(scope)
// counts). `tables` has room for tableentries(scope, n), `candidates` for
// candidatespace(scope, n).
void startsearch(searchcursor &cursor, const searchscope &scope,
                 const mapping &map, int32_t n, tableentry *tables,
                 candidate *candidates);

// The end of the candidates from `begin` on that share its step.
inline const candidate *stepend(const candidate *begin) {
  const candidate *c = begin + 1;
  while (c->step == begin->step) ++c;
  return c;
}

// The places of each table for the candidates from `begin` to `end`, which
// share a step: table t's begin `stride` entries after table t - 1's, from
// `first`; `lowest` is the lowest table that holds a ratio.
struct rowplaces {
  const tableentry *first;
  int64_t stride;
  int lowest;
};

// They are made in `room`, of limitcount * places entries, unless the
// tables that bounded the walk hold them.
rowplaces placerow(const searchcursor &cursor, const candidate *begin,
                   const candidate *end, tableentry *room);

// The unison's places as candidates of step 0, into `to`, which has room
// for unisonspace, and one of step nostep past them; returns their end.
// placerow makes the unison's places of them again.
const int unisonspace = maxlimits * maxplaces + 1;
candidate *unisoncandidates(const searchcursor &cursor, candidate *to);

// The simplest ratio of each step, in rising steps from 1 to `last`: a
// search of one place, whose simplest ratio of a step is in its highest
// limit's table. It holds its candidates and tables until freeratios.
struct stepratios {
  searchcursor cursor;
  const candidate *at;
  tableentry room[maxlimits * maxplaces];
  candidate *candidates;
  tableentry *tables;
};

// False where memory failed; freeratios is owed either way.
bool startratios(stepratios &r, const searchscope &scope, const mapping &map,
                 int32_t n, int64_t last);
void freeratios(stepratios &r);

// The simplest ratio of `step`, at or past the steps asked for before, or
// the empty ratio.
ratio ratioon(stepratios &r, int64_t step);

#endif  // EDORATIOS_SEARCH_H_
