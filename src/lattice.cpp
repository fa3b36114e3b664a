#include "lattice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numeric>

namespace {

typedef int64_t vector[maxelements];

// a -= q b, false where a number would leave 64 bits.
bool subtractmultiple(vector a, const vector b, int64_t q, int k) {
  for (int i = 0; i < k; ++i) {
    int64_t product = 0;
    if (__builtin_mul_overflow(q, b[i], &product) ||
        __builtin_sub_overflow(a[i], product, &a[i]))
      return false;
  }
  return true;
}

long double innerproduct(const vector a, const vector b, const gram &g, int k) {
  long double sum = 0;
  for (int i = 0; i < k; ++i) {
    if (a[i] == 0) continue;
    long double row = 0;
    for (int j = 0; j < k; ++j)
      row += g.entries[i][j] * static_cast<long double>(b[j]);
    sum += static_cast<long double>(a[i]) * row;
  }
  return sum;
}

// The Gram-Schmidt coefficients of the basis and the squared lengths of
// its orthogonal parts, worked out afresh: the basis is at most eight
// vectors, and a fresh start keeps the rounding of earlier steps out.
struct orthogonal {
  long double mu[maxelements][maxelements];
  long double length[maxelements];
};

void orthogonalize(const latticebasis &b, const gram &g, int k, orthogonal &o) {
  for (int i = 0; i < b.count; ++i) {
    for (int j = 0; j < i; ++j) {
      long double dot = innerproduct(b.vectors[i], b.vectors[j], g, k);
      for (int l = 0; l < j; ++l) dot -= o.mu[j][l] * o.mu[i][l] * o.length[l];
      o.mu[i][j] = dot / o.length[j];
    }
    long double length = innerproduct(b.vectors[i], b.vectors[i], g, k);
    for (int l = 0; l < i; ++l) length -= o.mu[i][l] * o.mu[i][l] * o.length[l];
    o.length[i] = length;
  }
}

// LLL with the usual constants, 0.99 for the exchange and 0.51 for the size
// reduction. The coefficients are floating point, so a size reduction is
// made again until it holds, and the whole is bounded in steps; every
// change to the vectors is an exact integer one, so whatever the rounding,
// they stay a basis of the same lattice.
const int reducesteps = 100000;

latticestatus reduce(latticebasis &b, const gram &g, int k) {
  orthogonal o;
  int at = 1;
  for (int steps = 0; at < b.count; ++steps) {
    if (steps > reducesteps) return latticeunreduced;
    orthogonalize(b, g, k, o);
    bool changed = false;
    for (int j = at - 1; j >= 0; --j) {
      const long double q = std::nearbyint(o.mu[at][j]);
      if (std::fabs(o.mu[at][j]) <= 0.51L || q == 0) continue;
      if (std::fabs(q) > 9.2e18L ||
          !subtractmultiple(b.vectors[at], b.vectors[j],
                            static_cast<int64_t>(q), k))
        return latticeoverflow;
      for (int l = 0; l < j; ++l) o.mu[at][l] -= q * o.mu[j][l];
      o.mu[at][j] -= q;
      changed = true;
    }
    if (changed) continue;
    const long double mu = o.mu[at][at - 1];
    if (o.length[at] < (0.99L - mu * mu) * o.length[at - 1]) {
      for (int i = 0; i < k; ++i)
        std::swap(b.vectors[at][i], b.vectors[at - 1][i]);
      at = at > 1 ? at - 1 : 1;
    } else {
      ++at;
    }
  }
  return latticeok;
}

bool checkedproduct(signedwide a, signedwide b, signedwide &product) {
  return !__builtin_mul_overflow(a, b, &product);
}

// The determinant of an n by n matrix by fraction-free elimination, in
// which every number met is a minor of the matrix; false where one leaves
// 128 bits. That of no rows is 1.
bool determinant(signedwide m[][maxelements], int n, signedwide &det) {
  if (n == 0) {
    det = 1;
    return true;
  }
  signedwide previous = 1;
  int sign = 1;
  for (int p = 0; p + 1 < n; ++p) {
    if (m[p][p] == 0) {
      int r = p + 1;
      while (r < n && m[r][p] == 0) ++r;
      if (r == n) {
        det = 0;
        return true;
      }
      for (int j = 0; j < n; ++j) std::swap(m[p][j], m[r][j]);
      sign = -sign;
    }
    for (int i = p + 1; i < n; ++i)
      for (int j = p + 1; j < n; ++j) {
        signedwide a = 0;
        signedwide c = 0;
        if (!checkedproduct(m[i][j], m[p][p], a) ||
            !checkedproduct(m[i][p], m[p][j], c) ||
            __builtin_sub_overflow(a, c, &a))
          return false;
        m[i][j] = a / previous;
      }
    previous = m[p][p];
  }
  det = sign * m[n - 1][n - 1];
  return true;
}

signedwide widegcd(signedwide a, signedwide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    const signedwide t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// x . y exactly, false where it leaves 64 bits.
bool dotof(const int64_t *x, const int64_t *y, int k, int64_t &dot) {
  signedwide sum = 0;
  for (int i = 0; i < k; ++i) {
    signedwide product = 0;
    if (!checkedproduct(x[i], y[i], product) ||
        __builtin_add_overflow(sum, product, &sum))
      return false;
  }
  if (sum > INT64_MAX || sum < INT64_MIN) return false;
  dot = static_cast<int64_t>(sum);
  return true;
}

// Euclid's algorithm on the entries of a row, each step done to the
// columns of a unimodular matrix as well, until one entry alone is left,
// the pivot. A quotient rounded to the nearest leaves an entry within half
// the pivot, so q times the pivot is at most 1.5 times the entry it is
// taken from. The work is in 128 bits, as the matrix's entries grow as the
// products of the quotients of every row eliminated, past 64 bits for two
// rows of counts near 10^12. `columns` and `rows` (`count` of them, each
// of `width` entries, the columns' images) change with it; `skip` marks
// the columns that take no part. The pivot, or -1 where every entry is 0.
typedef signedwide widevector[maxelements];

struct columnwork {
  int width;
  int count;
  widevector columns[maxelements];  // the unimodular matrix, a column each
  widevector inverse[maxelements];  // its inverse, a row each
  widevector images[maxelements];   // rows x columns: images[r][column]
  bool skip[maxelements];
};

signedwide magnitude(signedwide a) { return a < 0 ? -a : a; }

// a -= q b, false where a number would leave 128 bits.
bool subtractwide(widevector a, const widevector b, signedwide q, int k) {
  for (int i = 0; i < k; ++i) {
    signedwide product = 0;
    if (__builtin_mul_overflow(q, b[i], &product) ||
        __builtin_sub_overflow(a[i], product, &a[i]))
      return false;
  }
  return true;
}

// a / b rounded to the nearest, in 64 bits where both are.
signedwide nearestquotient(signedwide a, signedwide b) {
  signedwide q = 0;
  signedwide rest = 0;
  if (a == static_cast<int64_t>(a) && b == static_cast<int64_t>(b) &&
      a != INT64_MIN) {
    q = static_cast<int64_t>(a) / static_cast<int64_t>(b);
    rest = static_cast<int64_t>(a) % static_cast<int64_t>(b);
  } else {
    q = a / b;
    rest = a % b;
  }
  if (2 * magnitude(rest) > magnitude(b)) q += (rest < 0) == (b < 0) ? 1 : -1;
  return q;
}

bool eliminate(columnwork &w, int row, int &pivot) {
  signedwide *counts = w.images[row];
  const signedwide most = signedwide{1} << 125;
  for (int i = 0; i < w.width; ++i)
    if (!w.skip[i] && (counts[i] <= -most || counts[i] >= most)) return false;
  for (;;) {
    pivot = -1;
    for (int i = 0; i < w.width; ++i)
      if (!w.skip[i] && counts[i] != 0 &&
          (pivot < 0 || magnitude(counts[i]) < magnitude(counts[pivot])))
        pivot = i;
    if (pivot < 0) return true;
    bool left = false;
    for (int i = 0; i < w.width; ++i) {
      if (i == pivot || w.skip[i] || counts[i] == 0) continue;
      const signedwide q = nearestquotient(counts[i], counts[pivot]);
      // column i -= q column pivot, and so row pivot += q row i of the
      // inverse.
      for (int r = 0; r < w.count; ++r) {
        signedwide product = 0;
        if (__builtin_mul_overflow(q, w.images[r][pivot], &product) ||
            __builtin_sub_overflow(w.images[r][i], product, &w.images[r][i]))
          return false;
      }
      if (!subtractwide(w.columns[i], w.columns[pivot], q, w.width) ||
          !subtractwide(w.inverse[pivot], w.inverse[i], -q, w.width))
        return false;
      left = left || counts[i] != 0;
    }
    if (!left) return true;
  }
}

void startwork(columnwork &w, const latticerow *rows, int count, int width) {
  w.width = width;
  w.count = count;
  for (int i = 0; i < width; ++i) {
    w.skip[i] = false;
    for (int j = 0; j < width; ++j) w.columns[i][j] = w.inverse[i][j] = i == j;
  }
  for (int r = 0; r < count; ++r)
    for (int i = 0; i < width; ++i) w.images[r][i] = rows[r][i];
}

// Brings the rows to a lower echelon by column operations: the pivots of
// the rows in turn, each row 0 past its own pivot but at earlier ones.
// False where a number would leave 128 bits; latticedependent where a row
// depends on the ones before it.
latticestatus echelon(columnwork &w, int *pivots) {
  for (int r = 0; r < w.count; ++r) {
    if (!eliminate(w, r, pivots[r])) return latticeoverflow;
    if (pivots[r] < 0) return latticedependent;
    w.skip[pivots[r]] = true;
  }
  return latticeok;
}

// Each vector a sum of `count` vectors of `from` with the coefficients of
// a row of `coefficients`, false where an entry would leave 64 bits.
template <typename whole>
bool combine(const whole (*coefficients)[maxelements], int rows,
             const vector *from, int count, int k, vector *to) {
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < k; ++i) {
      signedwide sum = 0;
      for (int v = 0; v < count; ++v) {
        signedwide product = 0;
        if (!checkedproduct(coefficients[r][v], from[v][i], product) ||
            __builtin_add_overflow(sum, product, &sum))
          return false;
      }
      if (sum > INT64_MAX || sum < INT64_MIN) return false;
      to[r][i] = static_cast<int64_t>(sum);
    }
  return true;
}

// The subsets of `count` of the k columns, as bit masks, in turn; false
// after the last.
bool nextsubset(int &mask, int count, int k) {
  for (++mask; mask < (1 << k); ++mask)
    if (__builtin_popcount(static_cast<unsigned>(mask)) == count) return true;
  return false;
}

// The sign of the permutation that puts the columns of `mask` first and
// the others after, each in order.
int permutationsign(int mask, int k) {
  int inversions = 0;
  for (int s = 0; s < k; ++s)
    if (mask & (1 << s))
      for (int t = 0; t < s; ++t)
        if (!(mask & (1 << t))) ++inversions;
  return inversions % 2 == 0 ? 1 : -1;
}

const gram &identitygram() {
  static const gram identity = [] {
    gram g = {};
    for (int i = 0; i < maxelements; ++i) g.entries[i][i] = 1;
    return g;
  }();
  return identity;
}

long double log2ofprime(int p) {
  static const auto logs = [] {
    struct table {
      long double of[maxprimes];
    } t = {};
    for (int q = 0; q < maxprimes; ++q)
      t.of[q] = std::log2(static_cast<long double>(primes[q]));
    return t;
  }();
  return logs.of[p];
}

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
    if (e.outside + here > radius * widest) {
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

// Whether the chosen vectors and `a` are part of a basis of the lattice:
// the image of `a` under the column operations that bring the chosen ones
// to an echelon has entries of no common factor off their pivots. Where an
// image would leave 128 bits, the search is marked as not exact.
bool completable(basissearch &s, const int64_t *a) {
  signedwide divisor = 0;
  for (int i = 0; i < s.work.width; ++i) {
    if (s.work.skip[i]) continue;
    signedwide c = 0;
    for (int v = 0; v < s.work.width; ++v) {
      signedwide product = 0;
      if (!checkedproduct(a[v], s.work.columns[i][v], product) ||
          __builtin_add_overflow(c, product, &c)) {
        s.inexact = true;
        return false;
      }
    }
    divisor = widegcd(divisor, c);
  }
  return divisor == 1;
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

// Takes from x the vectors of the reduced `kernel` nearest it, plane by
// plane (Babai), until none moves it, so that a preimage whose entries left
// 64 bits comes back within the kernel's own size; false where it does not.
// The coefficients are rounded from long double, so each pass leaves x
// nearer, and every change to it is exact.
bool nearkernel(const latticebasis &kernel, int k, widevector x) {
  orthogonal o;
  orthogonalize(kernel, identitygram(), k, o);
  for (int pass = 0; pass < 16; ++pass) {
    bool moved = false;
    for (int l = kernel.count - 1; l >= 0; --l) {
      long double along[maxelements];
      for (int j = 0; j <= l; ++j) {
        long double dot = 0;
        for (int i = 0; i < k; ++i)
          dot += static_cast<long double>(x[i]) *
                 static_cast<long double>(kernel.vectors[j][i]);
        for (int i = 0; i < j; ++i) dot -= o.mu[j][i] * along[i];
        along[j] = dot;
      }
      const long double c = std::nearbyint(along[l] / o.length[l]);
      if (c == 0) continue;
      if (std::fabs(c) > 1e30L) return false;
      widevector v = {};
      for (int i = 0; i < k; ++i) v[i] = kernel.vectors[l][i];
      if (!subtractwide(x, v, static_cast<signedwide>(c), k)) return false;
      moved = true;
    }
    if (!moved) break;
  }
  for (int i = 0; i < k; ++i)
    if (x[i] != static_cast<int64_t>(x[i])) return false;
  return true;
}

}  // namespace

// Fraction-free elimination: every number it keeps is a minor of the rows,
// and every one it forms the difference of two products of minors.
int rankof(const latticerow *rows, int count, int k) {
  signedwide m[maxelements][maxelements];
  for (int r = 0; r < count; ++r)
    for (int c = 0; c < k; ++c) m[r][c] = rows[r][c];
  signedwide previous = 1;
  int rank = 0;
  for (int c = 0; c < k && rank < count; ++c) {
    int r = rank;
    while (r < count && m[r][c] == 0) ++r;
    if (r == count) continue;
    for (int j = 0; j < k; ++j) std::swap(m[rank][j], m[r][j]);
    for (int i = rank + 1; i < count; ++i) {
      for (int j = c + 1; j < k; ++j) {
        signedwide a = 0;
        signedwide b = 0;
        if (!checkedproduct(m[i][j], m[rank][c], a) ||
            !checkedproduct(m[i][c], m[rank][j], b) ||
            __builtin_sub_overflow(a, b, &a))
          return -1;
        m[i][j] = a / previous;
      }
      m[i][c] = 0;
    }
    previous = m[rank][c];
    ++rank;
  }
  return rank;
}

bool minorof(const latticerow *rows, int count, int k, int mask,
             signedwide &det) {
  signedwide m[maxelements][maxelements];
  for (int r = 0; r < count; ++r)
    for (int i = 0, c = 0; i < k; ++i)
      if (mask & (1 << i)) m[r][c++] = rows[r][i];
  return determinant(m, count, det);
}

latticestatus kernelbasis(const latticerow *rows, int count, int k,
                          const gram &g, latticebasis &basis) {
  // One row at a time: the kernel so far, mapped by the next row, and the
  // kernel of that image, reduced before the next. The image of a reduced
  // basis under a val that is near a multiple of the last is small, so
  // the numbers stay within 64 bits where those of one elimination of all
  // the rows at once would not.
  basis.count = k;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) basis.vectors[i][j] = i == j;
  for (int r = 0; r < count; ++r) {
    latticerow image;
    for (int v = 0; v < basis.count; ++v)
      if (!dotof(rows[r], basis.vectors[v], k, image[v]))
        return latticeoverflow;
    columnwork w;
    startwork(w, &image, 1, basis.count);
    int pivot = -1;
    if (!eliminate(w, 0, pivot)) return latticeoverflow;
    if (pivot < 0) return latticedependent;
    widevector coefficients[maxelements];
    int next = 0;
    for (int i = 0; i < basis.count; ++i) {
      if (i == pivot) continue;
      for (int v = 0; v < basis.count; ++v)
        coefficients[next][v] = w.columns[i][v];
      ++next;
    }
    latticebasis kernel;
    kernel.count = next;
    if (!combine(coefficients, next, basis.vectors, basis.count, k,
                 kernel.vectors))
      return latticeoverflow;
    basis = kernel;
    const latticestatus reduced = reduce(basis, g, k);
    if (reduced != latticeok) return reduced;
  }
  return generateskernel(rows, count, k, basis);
}

latticestatus kernelbasis(const int64_t *map, int k, const gram &g,
                          latticebasis &basis) {
  latticerow row;
  for (int i = 0; i < k; ++i) row[i] = map[i];
  return kernelbasis(&row, 1, k, g, basis);
}

latticestatus generateskernel(const latticerow *rows, int count, int k,
                              const latticebasis &basis) {
  if (basis.count != k - count) return latticenotfull;
  for (int v = 0; v < basis.count; ++v)
    for (int r = 0; r < count; ++r) {
      signedwide sum = 0;
      for (int i = 0; i < k; ++i) {
        signedwide product = 0;
        if (!checkedproduct(basis.vectors[v][i], rows[r][i], product) ||
            __builtin_add_overflow(sum, product, &sum))
          return latticeoverflow;
      }
      if (sum != 0) return latticenotfull;
    }
  signedwide divisor = 0;
  for (int mask = -1; nextsubset(mask, count, k);) {
    signedwide minor = 0;
    if (!minorof(rows, count, k, mask, minor)) return latticeoverflow;
    divisor = widegcd(divisor, minor);
  }
  if (divisor == 0) return latticenotfull;
  int sign = 0;
  const int all = (1 << k) - 1;
  for (int mask = -1; nextsubset(mask, count, k);) {
    signedwide minor = 0;
    signedwide det = 0;
    if (!minorof(rows, count, k, mask, minor) ||
        !minorof(basis.vectors, basis.count, k, all & ~mask, det))
      return latticeoverflow;
    det *= permutationsign(all & ~mask, k);
    const signedwide want = minor / divisor;
    if (det != want && det != -want) return latticenotfull;
    if (want == 0) continue;
    const int here = det == want ? 1 : -1;
    if (sign != 0 && here != sign) return latticenotfull;
    sign = here;
  }
  return latticeok;
}

latticestatus generateskernel(const int64_t *map, int k,
                              const latticebasis &basis) {
  latticerow row;
  for (int i = 0; i < k; ++i) row[i] = map[i];
  return generateskernel(&row, 1, k, basis);
}

latticestatus hermiteform(latticerow *rows, int count, int k) {
  int at = 0;
  for (int c = 0; c < k && at < count; ++c) {
    // Euclid on the column among the rows from `at` on.
    for (;;) {
      int pivot = -1;
      for (int r = at; r < count; ++r)
        if (rows[r][c] != 0 &&
            (pivot < 0 || std::llabs(rows[r][c]) < std::llabs(rows[pivot][c])))
          pivot = r;
      if (pivot < 0) break;
      bool left = false;
      for (int r = at; r < count; ++r) {
        if (r == pivot || rows[r][c] == 0) continue;
        const int64_t q = rows[r][c] / rows[pivot][c];
        if (!subtractmultiple(rows[r], rows[pivot], q, k))
          return latticeoverflow;
        left = left || rows[r][c] != 0;
      }
      if (left) continue;
      for (int i = 0; i < k; ++i) std::swap(rows[at][i], rows[pivot][i]);
      if (rows[at][c] < 0)
        for (int i = 0; i < k; ++i) rows[at][i] = -rows[at][i];
      for (int r = 0; r < at; ++r) {
        int64_t q = rows[r][c] / rows[at][c];
        if (rows[r][c] % rows[at][c] < 0) --q;
        if (!subtractmultiple(rows[r], rows[at], q, k)) return latticeoverflow;
      }
      ++at;
      break;
    }
  }
  return at == count ? latticeok : latticedependent;
}

latticestatus saturatedmapping(const latticebasis &commas, int k,
                               latticebasis &mapping) {
  const latticestatus status =
      kernelbasis(commas.vectors, commas.count, k, identitygram(), mapping);
  if (status != latticeok) return status;
  return hermiteform(mapping.vectors, mapping.count, k);
}

latticestatus preimagesof(const latticerow *rows, int count, int k,
                          latticerow *preimages) {
  columnwork w;
  startwork(w, rows, count, k);
  int pivots[maxelements];
  const latticestatus status = echelon(w, pivots);
  if (status != latticeok) return status;
  for (int r = 0; r < count; ++r)
    if (magnitude(w.images[r][pivots[r]]) != 1) return latticenotfull;
  latticebasis kernel = {-1, {}};
  // The echelon's rows are lower triangular on the pivots with units on
  // the diagonal, so each preimage is a whole combination of the pivots'
  // columns, by substitution forward.
  for (int j = 0; j < count; ++j) {
    signedwide y[maxelements];
    for (int t = 0; t < count; ++t) {
      signedwide sum = t == j ? 1 : 0;
      for (int s = 0; s < t; ++s) {
        signedwide product = 0;
        if (!checkedproduct(w.images[t][pivots[s]], y[s], product) ||
            __builtin_sub_overflow(sum, product, &sum))
          return latticeoverflow;
      }
      y[t] = sum * w.images[t][pivots[t]];
    }
    widevector x = {};
    for (int i = 0; i < k; ++i)
      for (int t = 0; t < count; ++t) {
        signedwide product = 0;
        if (!checkedproduct(y[t], w.columns[pivots[t]][i], product) ||
            __builtin_add_overflow(x[i], product, &x[i]))
          return latticeoverflow;
      }
    bool fits = true;
    for (int i = 0; i < k; ++i)
      fits = fits && x[i] == static_cast<int64_t>(x[i]);
    if (!fits) {
      if (kernel.count < 0) {
        const latticestatus found =
            kernelbasis(rows, count, k, identitygram(), kernel);
        if (found != latticeok) return found;
      }
      if (!nearkernel(kernel, k, x)) return latticeoverflow;
    }
    for (int i = 0; i < k; ++i) preimages[j][i] = static_cast<int64_t>(x[i]);
    for (int r = 0; r < count; ++r) {
      int64_t dot = 0;
      if (!dotof(rows[r], preimages[j], k, dot)) return latticeoverflow;
      if (dot != (r == j ? 1 : 0)) return latticenotfull;
    }
  }
  return latticeok;
}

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
