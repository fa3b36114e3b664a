#include "enumeration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "normalform.h"

namespace {

typedef int64_t vector[maxelements];

// Tenney heights and the order of simplicity.
long double heightof(const int64_t *y, const primeheights &h) {
  long double sum = 0;
  for (int p = 0; p < maxprimes; ++p)
    if (h.counted[p])
      sum += static_cast<long double>(std::llabs(y[p])) * log2ofprime(p);
  return sum;
}

// Whether y is simpler than z: lower in Tenney height, or as high with the
// smaller numerator. Heights that floating point cannot tell apart are
// told by the sign of the size of the ratio of their products, exactly;
// two equal ones are the same product.
bool simpler(const int64_t *y, long double hy, const int64_t *z,
             long double hz) {
  if (hy < hz * (1 - 1e-12L)) return true;
  if (hz < hy * (1 - 1e-12L)) return false;
  int64_t d[maxprimes];
  for (int p = 0; p < maxprimes; ++p)
    d[p] = std::llabs(y[p]) - std::llabs(z[p]);
  const int height = signofsize(d);
  if (height != 0) return height < 0;
  for (int p = 0; p < maxprimes; ++p)
    d[p] = std::max<int64_t>(y[p], 0) - std::max<int64_t>(z[p], 0);
  return signofsize(d) < 0;
}

// A search of the lattice points within a bound of a target, by
// Fincke-Pohst enumeration in the Euclidean norm of the weighted exponents
// of the primes, which is at most the Tenney height: every point whose
// height is below the best so far lies within it. The coefficients are
// tried nearest first at each level (Schnorr-Euchner), so that the bound
// falls early. With `symmetric`, of each point and its negative only one,
// and not 0.
// Each point's weighted exponents are summed level by level as well, so
// that its Tenney height is known at once, and most points cost no more.
struct enumeration {
  int m;
  double mu[maxelements][maxelements];
  double length[maxelements];
  double target[maxelements];
  double rows[maxelements][maxprimes];
  double sums[maxelements + 1][maxprimes];
  double holder[maxelements];
  double star[maxelements][maxprimes];
  double across[maxelements + 1][maxprimes];
  double outside;
  double bound;
  bool symmetric;
  int64_t a[maxelements];
  int64_t nodes;
  double (*visit)(void *context, const int64_t *a, double height);
  void *context;
};

const int64_t maxnodes = int64_t{1} << 24;

// The weighted exponents of the primes of a vector of the elements.
void weighted(const int64_t *x, const primeheights &h, long double *r) {
  for (int p = 0; p < maxprimes; ++p) {
    long double sum = 0;
    for (int i = 0; i < h.k; ++i)
      sum += static_cast<long double>(x[i]) * h.exponents[i][p];
    r[p] = h.counted[p] ? sum * log2ofprime(p) : 0;
  }
}

// Each point within `bound` (both of ±a where `symmetric`) is passed to
// `visit`, which may lower the bound.
void startenumeration(enumeration &e, const latticebasis &basis,
                      const primeheights &h, const int64_t *offset,
                      double bound, bool symmetric,
                      double (*visit)(void *, const int64_t *, double),
                      void *context) {
  e.bound = bound;
  e.symmetric = symmetric;
  e.visit = visit;
  e.context = context;
  e.m = basis.count;
  long double star[maxelements][maxprimes];
  long double t[maxprimes];
  weighted(offset, h, t);
  for (int p = 0; p < maxprimes; ++p)
    e.sums[e.m][p] = static_cast<double>(t[p]);
  for (int i = 0; i < e.m; ++i) {
    long double r[maxprimes];
    weighted(basis.vectors[i], h, r);
    for (int p = 0; p < maxprimes; ++p)
      e.rows[i][p] = static_cast<double>(r[p]);
    for (int p = 0; p < maxprimes; ++p) star[i][p] = r[p];
    for (int j = 0; j < i; ++j) {
      long double dot = 0;
      long double length = 0;
      for (int p = 0; p < maxprimes; ++p) {
        dot += r[p] * star[j][p];
        length += star[j][p] * star[j][p];
      }
      const long double mu = dot / length;
      e.mu[i][j] = static_cast<double>(mu);
      for (int p = 0; p < maxprimes; ++p) star[i][p] -= mu * star[j][p];
    }
    long double length = 0;
    long double along = 0;
    for (int p = 0; p < maxprimes; ++p) {
      length += star[i][p] * star[i][p];
      along -= t[p] * star[i][p];
    }
    e.length[i] = static_cast<double>(length);
    e.target[i] = static_cast<double>(along / length);
    long double widest = 0;
    for (int p = 0; p < maxprimes; ++p)
      widest = std::max(widest, std::fabs(star[i][p]));
    e.holder[i] = static_cast<double>(length / widest);
  }
  // The part of the offset outside the lattice's span, which every point
  // has.
  long double outside[maxprimes];
  for (int p = 0; p < maxprimes; ++p) outside[p] = t[p];
  for (int i = 0; i < e.m; ++i) {
    long double dot = 0;
    for (int p = 0; p < maxprimes; ++p) dot += t[p] * star[i][p];
    const long double along = dot / static_cast<long double>(e.length[i]);
    for (int p = 0; p < maxprimes; ++p) outside[p] -= along * star[i][p];
  }
  e.outside = 0;
  for (int p = 0; p < maxprimes; ++p) {
    e.across[e.m][p] = static_cast<double>(outside[p]);
    e.outside += e.across[e.m][p] * e.across[e.m][p];
    for (int i = 0; i < e.m; ++i)
      e.star[i][p] = static_cast<double>(star[i][p]);
  }
  e.nodes = 0;
}

// The whole multiple x of `row` that puts s + x row nearest 0 in the sum of
// absolute values, a convex function of x: the weighted median of the
// points where each term is 0, and then the whole number below or above.
double lineminimum(const double *s, const double *row) {
  double points[maxprimes];
  double weights[maxprimes];
  int count = 0;
  double total = 0;
  for (int p = 0; p < maxprimes; ++p) {
    if (row[p] == 0) continue;
    const double at = -s[p] / row[p];
    int i = count++;
    for (; i > 0 && points[i - 1] > at; --i) {
      points[i] = points[i - 1];
      weights[i] = weights[i - 1];
    }
    points[i] = at;
    weights[i] = std::fabs(row[p]);
    total += weights[i];
  }
  double below = 0;
  for (int i = 0; i < count; ++i) {
    below += weights[i];
    if (2 * below >= total) return points[i];
  }
  return 0;
}

double heightat(const enumeration &e, int64_t x) {
  double height = 0;
  for (int p = 0; p < maxprimes; ++p)
    height += std::fabs(e.sums[1][p] + static_cast<double>(x) * e.rows[0][p]);
  return height;
}

// Whether every point left below `level` is higher than `radius`. They are
// u plus the span of the orthogonal vectors below, u = across[level], to
// which u is orthogonal; for z orthogonal to them too, each has a height of
// at least |<u, z>| / max |z_p|. With z the signs of u less their part in
// that span, <u, z> = |u|_1: a bound near the least height where the span
// and the signs share little, and above |u|^2 / max |u_p| where u's
// entries differ.
bool pastbysigns(const enumeration &e, int level, double radius) {
  const double *u = e.across[level];
  double sign[maxprimes];
  double height = 0;
  for (int p = 0; p < maxprimes; ++p) {
    sign[p] = u[p] > 0 ? 1 : u[p] < 0 ? -1 : 0;
    height += std::fabs(u[p]);
  }
  if (height <= radius) return false;
  double z[maxprimes];
  for (int p = 0; p < maxprimes; ++p) z[p] = sign[p];
  for (int j = 0; j < level; ++j) {
    double along = 0;
    for (int p = 0; p < maxprimes; ++p) along += sign[p] * e.star[j][p];
    const double c = along / e.length[j];
    for (int p = 0; p < maxprimes; ++p) z[p] -= c * e.star[j][p];
  }
  double widest = 0;
  for (int p = 0; p < maxprimes; ++p)
    widest = std::max(widest, std::fabs(z[p]));
  return height > radius * widest;
}

bool enumerate(enumeration &e, int level, double partial) {
  // The last level's points are a line, along which the height is convex:
  // they are walked out from its least, each way until the height passes
  // the bound, which passes over every point of the Euclidean bound that
  // is too high. Of a point and its negative, only the one with x > 0.
  if (level == 0) {
    bool top = e.symmetric;
    for (int i = 1; i < e.m; ++i) top = top && e.a[i] == 0;
    const double at = lineminimum(e.sums[1], e.rows[0]);
    if (std::fabs(at) > 1e18) return false;
    const int64_t low = static_cast<int64_t>(std::floor(at));
    for (const int64_t way : {-1, 1})
      for (int64_t x = way < 0 ? low : low + 1;; x += way) {
        if (top && x <= 0) {
          if (way < 0) break;
          continue;
        }
        const double height = heightat(e, x);
        if (height * height > e.bound) break;
        if (++e.nodes > maxnodes) return false;
        e.a[0] = x;
        for (int p = 0; p < maxprimes; ++p)
          e.sums[0][p] = e.sums[1][p] + static_cast<double>(x) * e.rows[0][p];
        e.bound = e.visit(e.context, e.a, height);
      }
    e.a[0] = 0;
    return true;
  }
  double centre = e.target[level];
  bool top = e.symmetric;
  for (int i = level + 1; i < e.m; ++i) {
    centre -= e.mu[i][level] * static_cast<double>(e.a[i]);
    top = top && e.a[i] == 0;
  }
  if (std::fabs(centre) > 1e18) return false;
  int64_t up = static_cast<int64_t>(std::ceil(centre));
  int64_t down = up - 1;
  bool updone = false;
  bool downdone = top && down < 0;
  while (!updone || !downdone) {
    const bool takeup = downdone || (!updone && up - centre <= centre - down);
    const int64_t x = takeup ? up : down;
    const double off = static_cast<double>(x) - centre;
    const double here = partial + e.length[level] * off * off;
    // Past the squared bound, or past the height that the point's part
    // along this level's orthogonal vector alone gives it (Hoelder).
    const double radius = std::sqrt(e.bound);
    if (here > e.bound || std::fabs(off) * e.holder[level] > radius) {
      (takeup ? updone : downdone) = true;
      continue;
    }
    // And past the height that its part u orthogonal to the levels below
    // gives it, the same whatever they add: at least |u|^2 / max |u_p|.
    double widest = 0;
    for (int p = 0; p < maxprimes; ++p) {
      e.across[level][p] = e.across[level + 1][p] + off * e.star[level][p];
      widest = std::max(widest, std::fabs(e.across[level][p]));
    }
    if (e.outside + here > radius * widest || pastbysigns(e, level, radius)) {
      if (++e.nodes > maxnodes) return false;
      if (takeup)
        ++up;
      else
        downdone = --down < 0 && top;
      continue;
    }
    if (++e.nodes > maxnodes) return false;
    if (takeup)
      ++up;
    else
      downdone = --down < 0 && top;
    e.a[level] = x;
    const double step = static_cast<double>(x);
    for (int p = 0; p < maxprimes; ++p)
      e.sums[level][p] = e.sums[level + 1][p] + step * e.rows[level][p];
    if (!enumerate(e, level - 1, here)) return false;
  }
  e.a[level] = 0;
  return true;
}

bool runenumeration(enumeration &e) {
  for (int i = 0; i < e.m; ++i) e.a[i] = 0;
  return e.m == 0 || enumerate(e, e.m - 1, 0);
}

// The squared bound of the Euclidean norm within which a point may be as
// simple as the best so far, with room for the rounding of both.
double boundof(bool found, long double height) {
  return found ? static_cast<double>(height * height) * (1 + 1e-9) : 1e300;
}

// The greedy choice of the simplest basis: the vectors chosen so far as
// coefficients of the reduced basis, the column operations that bring them
// to an echelon, and the best vector found for the next.
struct basissearch {
  const latticebasis *reduced;
  const primeheights *h;
  int chosen;
  columnwork work;
  int pivots[maxelements];
  bool found;
  bool failed;
  bool inexact;
  vector best;
  int64_t bestprimes[maxprimes];
  long double bestheight;
};

// Whether the chosen vectors and `a` are part of a basis of the lattice;
// where that cannot be told in 128 bits, the search is not exact.
bool completable(basissearch &s, const int64_t *a) {
  bool exact = true;
  const bool completes = completesbasis(s.work, a, exact);
  s.inexact = s.inexact || !exact;
  return completes;
}

// Takes the vector of coefficients `a` if it is simpler than the best and
// completable; the new bound.
double trybasis(void *context, const int64_t *a, double rough) {
  basissearch &s = *static_cast<basissearch *>(context);
  const latticebasis &b = *s.reduced;
  const double kept = boundof(s.found, s.bestheight);
  if (s.found && rough > s.bestheight * (1 + 1e-9)) return kept;
  vector x = {};
  for (int i = 0; i < s.h->k; ++i) {
    signedwide sum = 0;
    for (int v = 0; v < b.count; ++v) sum += signedwide{a[v]} * b.vectors[v][i];
    if (sum > INT64_MAX / 2 || sum < INT64_MIN / 2) {
      s.failed = true;
      return kept;
    }
    x[i] = static_cast<int64_t>(sum);
  }
  int64_t y[maxprimes];
  if (!primesof(x, *s.h, y)) return kept;
  const int sign = signofsize(y);
  if (sign == 0) return kept;
  if (sign < 0)
    for (int p = 0; p < maxprimes; ++p) y[p] = -y[p];
  const long double height = heightof(y, *s.h);
  if (s.found && !simpler(y, height, s.bestprimes, s.bestheight)) return kept;
  if (!completable(s, a)) return kept;
  s.found = true;
  for (int v = 0; v < b.count; ++v) s.best[v] = sign * a[v];
  for (int p = 0; p < maxprimes; ++p) s.bestprimes[p] = y[p];
  s.bestheight = height;
  return boundof(true, height);
}

// The vectors whose image off the pivots is one unit vector are a coset of
// the lattice of the chosen ones, each of them completable: the simplest of
// each coset, as coefficients `offset` plus those of the chosen ones, is a
// bound for the next vector, and for the last, whose image is 1 or -1, the
// answer.
struct chosencoset {
  basissearch *search;
  const signedwide *offset;
  const vector *chosen;
  int count;
};

double trychosen(void *context, const int64_t *z, double rough) {
  chosencoset &c = *static_cast<chosencoset *>(context);
  vector a = {};
  const int m = c.search->reduced->count;
  for (int v = 0; v < m; ++v) {
    signedwide sum = c.offset[v];
    for (int i = 0; i < c.count; ++i) sum += signedwide{z[i]} * c.chosen[i][v];
    if (sum > INT64_MAX / 2 || sum < INT64_MIN / 2)
      return boundof(c.search->found, c.search->bestheight);
    a[v] = static_cast<int64_t>(sum);
  }
  return trybasis(c.search, a, rough);
}

// The coset search: the simplest of offset plus the lattice.
struct cosetsearch {
  const latticebasis *basis;
  const primeheights *h;
  const int64_t *offset;
  bool found;
  vector best;
  int64_t bestprimes[maxprimes];
  long double bestheight;
};

double trycoset(void *context, const int64_t *a, double rough) {
  cosetsearch &s = *static_cast<cosetsearch *>(context);
  const double keep = boundof(s.found, s.bestheight);
  if (s.found && rough > s.bestheight * (1 + 1e-9)) return keep;
  vector x = {};
  for (int i = 0; i < s.h->k; ++i) {
    signedwide sum = s.offset[i];
    for (int v = 0; v < s.basis->count; ++v)
      sum += signedwide{a[v]} * s.basis->vectors[v][i];
    if (sum > INT64_MAX / 2 || sum < INT64_MIN / 2) return keep;
    x[i] = static_cast<int64_t>(sum);
  }
  int64_t y[maxprimes];
  if (!primesof(x, *s.h, y)) return keep;
  const long double height = heightof(y, *s.h);
  if (s.found && !simpler(y, height, s.bestprimes, s.bestheight)) return keep;
  s.found = true;
  for (int i = 0; i < s.h->k; ++i) s.best[i] = x[i];
  for (int p = 0; p < maxprimes; ++p) s.bestprimes[p] = y[p];
  s.bestheight = height;
  return boundof(true, height);
}
}  // namespace

bool primesof(const int64_t *x, const primeheights &h, int64_t *y) {
  for (int p = 0; p < maxprimes; ++p) {
    signedwide sum = 0;
    for (int i = 0; i < h.k; ++i) sum += signedwide{x[i]} * h.exponents[i][p];
    if (sum >= signedwide{1} << 49 || sum <= -(signedwide{1} << 49))
      return false;
    y[p] = static_cast<int64_t>(sum);
  }
  return true;
}

latticestatus simplestbasis(latticebasis &basis, const primeheights &h) {
  const int m = basis.count;
  basissearch s;
  s.reduced = &basis;
  s.h = &h;
  s.failed = false;
  s.inexact = false;
  vector chosen[maxelements];
  latticebasis simplest;
  simplest.count = 0;
  const int64_t zero[maxelements] = {};
  for (s.chosen = 0; s.chosen < m; ++s.chosen) {
    latticerow rows[maxelements];
    for (int c = 0; c < s.chosen; ++c)
      for (int v = 0; v < m; ++v) rows[c][v] = chosen[c][v];
    startwork(s.work, rows, s.chosen, m);
    if (echelon(s.work, s.pivots) != latticeok) return latticeoverflow;
    // A first bound: the simplest of the reduced vectors and of those that
    // complete the chosen ones to a basis, the inverse's rows off the
    // pivots, that may be taken.
    s.found = false;
    for (int v = 0; v < m; ++v) {
      vector a = {};
      a[v] = 1;
      trybasis(&s, a, 0);
    }
    // The cosets of the chosen ones whose image is a unit vector, each
    // searched around the inverse's row that completes them.
    latticebasis span = {s.chosen, {}};
    if (!combine(chosen, s.chosen, basis.vectors, m, h.k, span.vectors))
      return latticeoverflow;
    for (int v = 0; v < m; ++v) {
      if (s.work.skip[v]) continue;
      vector offset = {};
      if (!combine(&s.work.inverse[v], 1, basis.vectors, m, h.k, &offset))
        return latticeoverflow;
      chosencoset c = {&s, s.work.inverse[v], chosen, s.chosen};
      enumeration e;
      startenumeration(e, span, h, offset, 1e300, false, trychosen, &c);
      if (s.chosen == 0)
        trychosen(&c, e.a, 0);
      else if (!runenumeration(e))
        return latticeunsearched;
    }
    if (s.inexact) return latticeoverflow;
    if (!s.found) return s.failed ? latticeoverflow : latticeunsearched;
    // Past the last, whose vector is its coset's simplest, every vector
    // within the bound is looked at.
    if (s.chosen + 1 < m) {
      enumeration e;
      startenumeration(e, basis, h, zero, boundof(true, s.bestheight), true,
                       trybasis, &s);
      if (!runenumeration(e)) return latticeunsearched;
      if (s.inexact) return latticeoverflow;
    }
    for (int v = 0; v < m; ++v) chosen[s.chosen][v] = s.best[v];
  }
  if (!combine(chosen, m, basis.vectors, m, h.k, simplest.vectors))
    return latticeoverflow;
  simplest.count = m;
  basis = simplest;
  return latticeok;
}

latticestatus simplestof(const latticebasis &basis, const int64_t *offset,
                         const primeheights &h, int64_t *best) {
  cosetsearch s = {&basis, &h, offset, false, {}, {}, 0};
  enumeration e;
  startenumeration(e, basis, h, offset, 1e300, false, trycoset, &s);
  if (basis.count == 0) trycoset(&s, e.a, 0);
  if (!runenumeration(e)) return latticeunsearched;
  if (!s.found) return latticeoverflow;
  for (int i = 0; i < h.k; ++i) best[i] = s.best[i];
  return latticeok;
}
