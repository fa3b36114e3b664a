/*
 * Parses a dotted list of ratios into a subgroup whose elements are independent, and derives from
 * it what the rest needs: counts and errors of a val, prime exponents and the Gram matrix. The
 * exponents stored with each element carry most of this, so the subgroups built here from primes
 * fill them in as parsed ones do. The writers at the end append to a buffer and hand back the new
 * end, so that calls chain.
 */
#include "subgroup.h"

#include <numeric>

#include "normalform.h"
#include "numbers.h"
#include "ratios.h"

subgroupstatus readsubgroup(const char *text, const char *end, subgroup &s,
                            const char *&bad, const char *&badend,
                            int64_t &prime, bool anyfirst) {
  s = subgroup{};
  // The elements' exponents are at most 31 over nine primes, so every minor
  // of them is below 93^9 < 2^59 (Hadamard), and the rank is exact.
  latticerow rows[maxelements] = {};
  for (const char *at = text;;) {
    const char *dot = at;
    while (dot != end && *dot != '.') ++dot;
    // Set before any check, so that every failure below points at the element being read.
    bad = at;
    badend = dot;
    if (s.count == maxelements) return toomanyelements;
    givenratio &e = s.elements[s.count];
    switch (readratio(at, dot, e, prime)) {
      case ratiook:
        break;
      case primepast:
        return elementprimepast;
      case termpast:
        return elementtermpast;
      default:
        return notanelement;
    }
    // Both terms must fit 32 bits, whatever readratio accepts.
    if (e.numerator > INT32_MAX || e.denominator > INT32_MAX)
      return elementtermpast;
    // With `anyfirst`, 2 may be left out but not come later; without it, 2 must lead. A second 2
    // in that case passes here and fails the rank test instead.
    const bool two = e.numerator == 2 && e.denominator == 1;
    if (anyfirst ? two && s.count > 0 : !two && s.count == 0)
      return twonotfirst;
    for (int p = 0; p < maxprimes; ++p) rows[s.count][p] = e.exponents[p];
    // The new row must raise the rank: in 2.9.3 the 3 is refused, as three rows then have rank 2.
    if (rankof(rows, s.count + 1, maxprimes) != s.count + 1)
      return dependentelement;
    // Counted only once accepted, so on failure `s` counts just the elements before the bad one.
    ++s.count;
    if (dot == end) break;
    at = dot + 1;
  }
  return s.count < 2 ? toofewelements : subgroupok;
}

bool samesubgroup(const subgroup &a, const subgroup &b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i)
    if (a.elements[i].numerator != b.elements[i].numerator ||
        a.elements[i].denominator != b.elements[i].denominator)
      return false;
  return true;
}

subgroup primesubgroup(int count) {
  subgroup s = {};
  s.count = count;
  for (int p = 0; p < count; ++p) {
    s.elements[p].numerator = primes[p];
    s.elements[p].denominator = 1;
    s.elements[p].exponents[p] = 1;
  }
  return s;
}

subgroup oddprimesubgroup(int count) {
  subgroup s = {};
  s.count = count - 1;
  for (int p = 1; p < count; ++p) {
    s.elements[p - 1].numerator = primes[p];
    s.elements[p - 1].denominator = 1;
    s.elements[p - 1].exponents[p] = 1;
  }
  return s;
}

// This is the place of the highest prime used, not a tally: 2.3.7 gives 4 although 5 is absent. It
// is never below 1.
int primesused(const subgroup &s) {
  int count = 1;
  for (int i = 0; i < s.count; ++i)
    for (int p = 0; p < maxprimes; ++p)
      if (s.elements[i].exponents[p] != 0 && p + 1 > count) count = p + 1;
  return count;
}

void subgrouptext(char *cell, const subgroup &s) {
  char *at = cell;
  for (int i = 0; i < s.count; ++i) {
    if (i > 0) *at++ = '.';
    at = putnumber(at, s.elements[i].numerator);
    if (s.elements[i].denominator != 1) {
      *at++ = '/';
      at = putnumber(at, s.elements[i].denominator);
    }
  }
  *at = '\0';
}

subgroupval valof(const subgroup &s, int64_t n, const mapping *val) {
  subgroupval v = {};
  v.n = n;
  for (int i = 0; i < s.count; ++i) {
    const givenratio &e = s.elements[i];
    const ratiostep nearest = neareststepof(n, e);
    v.counts[i] = nearest.nearest;
    // A val maps an element by its exponents: with 28 steps for 5 and 34 for 7, 7/5 gets 34 - 28 =
    // 6, even where another count is nearer.
    if (val != nullptr) {
      v.counts[i] = 0;
      for (int p = 0; p < maxprimes; ++p)
        v.counts[i] += e.exponents[p] * val->steps[p];
    }
    // The whole steps are subtracted first, so the small offset keeps its precision. For 3 at n
    // 12, nearest 19 and offset about 0.0196, a count of 19 has error -0.0196 and a count of 20
    // has 0.9804.
    v.errors[i] = static_cast<long double>(v.counts[i] - nearest.nearest) -
                  nearest.offset;
  }
  return v;
}

int64_t contorsionof(const subgroupval &v, int k) {
  // Zero is neutral for gcd, so the first count sets the divisor; counts 24 38 56 give 2, and all
  // zeros give 0.
  int64_t divisor = 0;
  for (int i = 0; i < k; ++i) divisor = std::gcd(divisor, v.counts[i]);
  return divisor;
}

primeheights heightsof(const subgroup &s) {
  primeheights h = {};
  h.k = s.count;
  for (int i = 0; i < s.count; ++i)
    for (int p = 0; p < maxprimes; ++p)
      h.exponents[i][p] = s.elements[i].exponents[p];
  for (int p = 0; p < maxprimes; ++p) h.counted[p] = true;
  return h;
}

gram gramof(const subgroup &s) { return gramof(heightsof(s)); }

gram gramof(const primeheights &h) {
  gram g = {};
  // Each prime's exponents are weighted by its log2, hence the square. For 2.3 the diagonal is 1
  // and about 2.512, and the rest 0, as the two share no prime.
  for (int i = 0; i < h.k; ++i)
    for (int j = 0; j < h.k; ++j)
      for (int p = 0; p < maxprimes; ++p)
        if (h.counted[p])
          g.entries[i][j] += static_cast<long double>(h.exponents[i][p]) *
                             h.exponents[j][p] * log2ofprime(p) *
                             log2ofprime(p);
  return g;
}

char *addcomma(char *at, const comma &c, int k, bool json, bool exponents) {
  if (json && !exponents && !c.asratio) return addtext(at, "null");
  // `exponents` overrides the ratio even where the terms fit.
  if (!exponents && c.asratio) {
    if (json) at = addtext(at, "\"");
    at = putnumber(at, static_cast<int64_t>(c.numerator));
    *at++ = '/';
    at = putnumber(at, static_cast<int64_t>(c.denominator));
    return addtext(at, json ? "\"" : "");
  }
  if (json && !exponents) at = addtext(at, "\"");
  at = addtext(at, "[");
  for (int i = 0; i < k; ++i)
    at = addinteger(addtext(at, i == 0              ? ""
                                : json && exponents ? ","
                                                    : " "),
                    c.elements[i]);
  return addtext(at, json && exponents ? "]" : json ? "⟩\"" : "⟩");
}

char *addcounts(char *at, const int64_t *counts, int k, bool json) {
  at = addtext(at, json ? "[" : "⟨");
  for (int i = 0; i < k; ++i)
    at = addinteger(addtext(at, i == 0 ? "" : json ? "," : " "), counts[i]);
  return addtext(at, "]");
}
