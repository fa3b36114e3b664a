/*
 * Settles what a table needs once N is known, then checks the request against it. completesettings
 * comes first: it takes N from the stream if the options have none, then derives the prime counts
 * unless a val was given. stepsofn and tuningofn read N back out of the table settings, not from
 * o.n, so they depend on those being complete. Both return true when their check does not apply,
 * and otherwise hand the refusal to misused, whose result they pass on.
 */
#include "settingsofn.h"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <numeric>

#include "exact.h"
#include "formats.h"
#include "rank2.h"
#include "search.h"
#include "tablefits.h"
#include "tuningfiles.h"
#include "values.h"

// True does not mean that a number was typed: `abc` leaves n at 0, and 3000000000 leaves it at
// 2147483647.
bool readn(std::istream &in, int32_t &n) {
  in >> std::ws;
  if (in.peek() == std::char_traits<char>::eof()) return false;
  int value = 0;
  in >> value;  // 0 if no number begins here, the nearer end if too big
  n = value;
  return true;
}

// With no digits at all it still returns true, with n at 0 and at most a sign in `text`.
bool readwide(std::istream &in, int64_t &n, char *text, size_t textsize) {
  in >> std::ws;
  if (in.peek() == std::char_traits<char>::eof()) return false;
  size_t length = 0;
  // Consumes a character even when `text` is full, always leaving a byte for the terminator, so
  // textsize must be at least 1.
  const auto keep = [&](int c) {
    if (length + 1 < textsize) text[length++] = static_cast<char>(c);
    return in.get();
  };
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') negative = keep(in.peek()) == '-';
  int64_t magnitude = 0;
  for (int c = in.peek(); c >= '0' && c <= '9'; c = in.peek()) {
    // As parseinteger does, it stops growing past every range.
    if (magnitude <= INT64_MAX / 100) magnitude = magnitude * 10 + c - '0';
    // Digits that no longer change the magnitude are still consumed and echoed. The last
    // multiplication starts from at most INT64_MAX / 100, so neither it nor the negation below can
    // overflow.
    keep(c);
  }
  text[length] = '\0';
  n = negative ? -magnitude : magnitude;
  return true;
}

bool stepsofn(options &o) {
  const searchscope &scope = o.request.table.scope;
  // A tostep of INT64_MAX sets no upper end, so it is not held to N. With N at 12, a tostep of 12
  // passes and 13 is refused.
  if (o.request.kind != steptable || scope.tostep == INT64_MAX ||
      scope.tostep <= nof(o.request.table))
    return true;
  return misused(o, "--steps goes to step %lld, past N, %d",
                 static_cast<long long>(scope.tostep), nof(o.request.table));
}

bool tuningofn(options &o) {
  const tablesettings &table = o.request.table;
  if (table.tuning == notuning) return true;
  const int64_t n = edoof(table);
  if (n < 1) return misused(o, "a tuning file needs an N of 1 or more");
  const scalesettings &scale = o.request.scale;
  int64_t sizes[32];
  int count = 0;
  // Joins the sizes found for a message: 5, 7 and 12 become "5, 7 and 12". It stops early once
  // fewer than 25 bytes are left, so a long list is cut between entries.
  const auto listed = [&](char *text, size_t size) {
    char *at = text;
    *at = '\0';
    for (int i = 0; i < count && at + 24 < text + size; ++i)
      at += std::snprintf(at, 24, "%s%lld",
                          i == 0           ? ""
                          : i + 1 == count ? " and "
                                           : ", ",
                          static_cast<long long>(sizes[i]));
  };
  char text[400];
  if (o.request.kind == mostable) {
    if (n % scale.periods != 0 || scale.periods >= n)
      return misused(o, "--periods=%lld does not divide N, %lld, below it",
                     static_cast<long long>(scale.periods),
                     static_cast<long long>(n));
    // The generator is judged within one period: 24 steps in 2 periods give a period of 12, where
    // 5 passes but 6 shares a factor with it.
    const int64_t period = n / scale.periods;
    if (scale.generator >= period || std::gcd(scale.generator, period) != 1)
      return misused(o,
                     "--generator=%lld is no generator of the period of %lld "
                     "steps: it is from 1 to %lld, of no common factor with it",
                     static_cast<long long>(scale.generator),
                     static_cast<long long>(period),
                     static_cast<long long>(period - 1));
    if (!ismos(n, scale.periods, scale.generator, scale.notes, sizes, 32,
               count)) {
      // ismos leaves the sizes it found in `sizes` and `count` even when it refuses, and the two
      // messages are told apart by that count.
      if (count == 0)
        return misused(o,
                       "--generator=%lld makes no moment-of-symmetry scale of "
                       "%lld steps, so there is none of --notes=%lld",
                       static_cast<long long>(scale.generator),
                       static_cast<long long>(n),
                       static_cast<long long>(scale.notes));
      listed(text, sizeof text);
      return misused(o,
                     "--notes=%lld is no moment-of-symmetry scale of %lld "
                     "steps by %lld; its scales have %s notes",
                     static_cast<long long>(scale.notes),
                     static_cast<long long>(n),
                     static_cast<long long>(scale.generator), text);
    }
  }
  if (o.request.kind == jointable) {
    // A join that cannot be made says why where its file is written.
    joinsettings &join = o.request.join;
    // The join is made in place through the reference, so o.request.join holds the result that the
    // checks below read.
    if (makejoin(table, o.request.temperament, join) != temperamentok)
      return true;
    if (join.one.dependent)
      return misused(o,
                     "%lld and %lld join no rank-2 temperament in that "
                     "subgroup, so it has no scale",
                     static_cast<long long>(n),
                     static_cast<long long>(o.request.join.m));
    count = mossizesof(join.one, maxmaxnotes, sizes, 32);
    if (count == 0)
      return misused(o,
                     "the join has no moment-of-symmetry scale of up to %d "
                     "notes, so there is none of --notes=%lld",
                     maxmaxnotes, static_cast<long long>(scale.notes));
    // mossizesof gives only the sizes that exist, so the notes asked for must be found among them.
    if (std::find(sizes, sizes + count, scale.notes) == sizes + count) {
      listed(text, sizeof text);
      return misused(o,
                     "--notes=%lld is no moment-of-symmetry scale of the "
                     "join; its scales have %s notes",
                     static_cast<long long>(scale.notes), text);
    }
  }
  if (scale.just) {
    // The searches of search.h take N as an int32_t, so a larger N passes here without looking for
    // steps that lack a ratio.
    if (n > INT32_MAX) return true;
    const int64_t missing = firststepwithout(table);
    if (missing > 0)
      return misused(o,
                     "step %lld of %lld has no ratio in the %d-limit, so there "
                     "is no just scale of it",
                     static_cast<long long>(missing), static_cast<long long>(n),
                     table.scope.limits[0]);
  }
  return true;
}

bool completesettings(options &o, std::istream &in) {
  if (!tablekinds[o.request.kind].ofn) return true;
  if (!o.hasn) {
    // Set before reading, so that it holds even when the read or the range check fails.
    o.ninput = true;
    // The step table reads N as it always has, as an int; every other
    // table as wide as its operand, held to the operand's range.
    if (o.request.kind == steptable && o.request.table.tuning == notuning) {
      int32_t n = 0;
      if (!readn(in, n)) return false;
      o.n = n;
    } else {
      char text[echobytes + 2];
      if (!readwide(in, o.n, text, sizeof text)) return false;
      // The range check gets the text as well, because n no longer equals what was typed once the
      // number is too long.
      if (!ninrange(o, text, false)) return false;
    }
  }
  // A val from the command line is kept as it is, even when N has just been read.
  if (o.hasval) return true;
  if (o.n <= INT32_MAX) {
    o.request.table.val = mappingof(static_cast<int32_t>(o.n));
    return true;
  }
  // Past 2^31 - 1, where the tool's constants were never used, each prime
  // maps to its closest count.
  o.request.table.val = mapping{};
  // The octave takes exactly N steps, so only the odd primes need a nearest count.
  o.request.table.val.steps[0] = o.n;
  for (int p = 1; p < maxprimes; ++p)
    o.request.table.val.steps[p] = nearestharmonic(o.n, primes[p]).steps;
  return true;
}
