#include "tenorm.h"

#include <cmath>
#include <utility>

namespace {

long double dot(const long double *a, const long double *b, int k) {
  long double sum = 0;
  for (int i = 0; i < k; ++i) sum += a[i] * b[i];
  return sum;
}

// The least-squares coefficients of `count` columns that come closest to
// -target: the normal equations, each column scaled to length 1 where
// there are several, by elimination with partial pivoting.
void closest(const long double (*columns)[maxelements], int count,
             const long double *target, int k, long double *coefficients) {
  long double scale[maxelements];
  long double m[maxelements][maxelements + 1];
  for (int i = 0; i < count; ++i)
    scale[i] = count == 1 ? 1 : 1 / std::sqrt(dot(columns[i], columns[i], k));
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j)
      m[i][j] = dot(columns[i], columns[j], k) * scale[i] * scale[j];
    m[i][count] = -dot(columns[i], target, k) * scale[i];
  }
  for (int c = 0; c < count; ++c) {
    int pivot = c;
    for (int r = c + 1; r < count; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    for (int j = 0; j <= count; ++j) std::swap(m[c][j], m[pivot][j]);
    for (int r = c + 1; r < count; ++r) {
      const long double f = m[r][c] / m[c][c];
      for (int j = c; j <= count; ++j) m[r][j] -= f * m[c][j];
    }
  }
  for (int r = count; r-- > 0;) {
    long double sum = m[r][count];
    for (int j = r + 1; j < count; ++j) sum -= m[r][j] * coefficients[j];
    coefficients[r] = sum / m[r][r];
  }
  for (int r = 0; r < count; ++r) coefficients[r] *= scale[r];
}

// The determinant of a small matrix of reals, by elimination.
long double realdeterminant(long double m[][maxelements], int n) {
  long double det = 1;
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    if (m[pivot][c] == 0) return 0;
    if (pivot != c) {
      for (int j = 0; j < n; ++j) std::swap(m[c][j], m[pivot][j]);
      det = -det;
    }
    det *= m[c][c];
    for (int r = c + 1; r < n; ++r) {
      const long double f = m[r][c] / m[c][c];
      for (int j = c; j < n; ++j) m[r][j] -= f * m[c][j];
    }
  }
  return det;
}

// The TE tuning of the span of the vals: the coefficients `te` of the
// first val's tuning map, J + e0, and of the differences of the others'
// errors from its, and with the octave just, those of the differences alone
// (`cte`, whose first is 0); and the error left, in the dual coordinates.
struct spanfit {
  long double te[maxelements];
  long double cte[maxelements];
  long double left[maxelements];
};

spanfit fitof(const subgroupnorm &norm, const dualval *vals, int rank) {
  const int k = norm.k;
  long double columns[maxelements][maxelements] = {};
  for (int i = 0; i < k; ++i) columns[0][i] = vals[0].anchor[i];
  for (int j = 1; j < rank; ++j)
    for (int i = 0; i < k; ++i)
      columns[j][i] = vals[j].errors[i] - vals[0].errors[i];
  spanfit f = {};
  closest(columns, rank, vals[0].errors, k, f.te);
  if (rank > 1) closest(columns + 1, rank - 1, vals[0].errors, k, f.cte + 1);
  // Vals as many as the elements temper nothing out, and leave no error
  // but that of rounding.
  if (rank == k) return f;
  for (int i = 0; i < k; ++i) {
    f.left[i] = f.te[0] * columns[0][i] + vals[0].errors[i];
    for (int j = 1; j < rank; ++j) f.left[i] += f.te[j] * columns[j][i];
  }
  return f;
}

}  // namespace

void dualcoordinates(const subgroupnorm &norm, const long double *u,
                     long double *z) {
  for (int i = 0; i < norm.k; ++i) {
    long double x = u[i];
    for (int l = 0; l < i; ++l) x -= norm.factor[i][l] * z[l];
    z[i] = x / norm.factor[i][i];
  }
}

long double octavesof(const givenratio &e) {
  long double size = 0;
  for (int p = 0; p < maxprimes; ++p) size += e.exponents[p] * log2ofprime(p);
  return size;
}

subgroupnorm normof(const subgroup &s) { return normofgram(s, gramof(s)); }

subgroupnorm normofgram(const subgroup &s, const gram &g) {
  subgroupnorm norm = {};
  const int k = s.count;
  norm.k = k;
  norm.g = g;
  for (int i = 0; i < k; ++i) norm.sizes[i] = octavesof(s.elements[i]);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j <= i; ++j) {
      long double sum = norm.g.entries[i][j];
      for (int l = 0; l < j; ++l) sum -= norm.factor[i][l] * norm.factor[j][l];
      norm.factor[i][j] = i == j ? std::sqrt(sum) : sum / norm.factor[j][j];
    }
  long double units[maxelements][maxelements];
  for (int i = 0; i < k; ++i) {
    long double unit[maxelements] = {};
    unit[i] = 1;
    dualcoordinates(norm, unit, units[i]);
  }
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) norm.inverse[i][j] = dot(units[i], units[j], k);
  return norm;
}

dualval dualof(const subgroupnorm &norm, const subgroupval &v) {
  long double a[maxelements];
  long double e[maxelements];
  for (int i = 0; i < norm.k; ++i) {
    e[i] = v.errors[i] / static_cast<long double>(v.n);
    a[i] = norm.sizes[i] + e[i];
  }
  dualval d;
  dualcoordinates(norm, a, d.anchor);
  dualcoordinates(norm, e, d.errors);
  return d;
}

int minorsof(const latticebasis &rows, int k, signedwide *minors) {
  int count = 0;
  for (int mask = 0; mask < (1 << k); ++mask) {
    if (__builtin_popcount(static_cast<unsigned>(mask)) != rows.count) continue;
    int columns[2] = {0, 0};
    for (int i = 0, c = 0; i < k && c < 2; ++i)
      if (mask & (1 << i)) columns[c++] = i;
    const int64_t *a = rows.vectors[0];
    const int64_t *b = rows.vectors[1];
    // A join has two rows and N alone one, whose minors are its counts.
    minors[count++] = rows.count == 1
                          ? signedwide{a[columns[0]]}
                          : signedwide{a[columns[0]]} * b[columns[1]] -
                                signedwide{a[columns[1]]} * b[columns[0]];
  }
  return count;
}

long double errorof(const subgroupnorm &norm, const dualval *vals, int rank) {
  const spanfit f = fitof(norm, vals, rank);
  return 1200 * std::sqrt(dot(f.left, f.left, norm.k) / norm.k);
}

// det(M G^-1 M^T) by the Cauchy-Binet formula, a sum over the pairs of
// subsets of the columns of the minors of M, which are whole numbers and
// exact, times those of G^-1: no rounding of nearly parallel rows enters.
compoundnorm compoundof(const subgroupnorm &norm, int rank) {
  const int k = norm.k;
  compoundnorm c = {};
  c.rank = rank;
  int masks[36];
  for (int mask = 0; mask < (1 << k); ++mask)
    if (__builtin_popcount(static_cast<unsigned>(mask)) == rank)
      masks[c.count++] = mask;
  for (int a = 0; a < c.count; ++a)
    for (int b = 0; b < c.count; ++b) {
      long double m[maxelements][maxelements];
      for (int i = 0, ri = 0; i < k; ++i) {
        if (!(masks[a] & (1 << i))) continue;
        for (int j = 0, cj = 0; j < k; ++j)
          if (masks[b] & (1 << j)) m[ri][cj++] = norm.inverse[i][j];
        ++ri;
      }
      c.entries[a][b] = realdeterminant(m, rank);
    }
  return c;
}

long double complexityof(const subgroupnorm &norm, const compoundnorm &c,
                         const signedwide *minors) {
  long double sum = 0;
  for (int a = 0; a < c.count; ++a) {
    if (minors[a] == 0) continue;
    long double row = 0;
    for (int b = 0; b < c.count; ++b)
      row += c.entries[a][b] * static_cast<long double>(minors[b]);
    sum += static_cast<long double>(minors[a]) * row;
  }
  return std::sqrt(sum) /
         std::pow(static_cast<long double>(norm.k), c.rank / 2.0L);
}

tunings tuningsof(const subgroupnorm &norm, const subgroupval *vals, int rank,
                  const latticebasis &mapping, const latticerow *preimages) {
  // Every tuning of the temperament is a tuning map in the span of its
  // vals. Taken from the first val's, J + e0 for the elements' sizes J and
  // that val's errors e0, and the differences of the others' errors, which
  // are small and known exactly from the nearest steps, no size is lost to
  // N log2 e taken from a count, however large N: the error of the tuning
  // x (J + e0) + e0 + sum c_j (e_j - e0) is small in small terms.
  const int k = norm.k;
  // The larger N's val first: its errors are the smaller, and the small
  // terms then lose no digits to a preimage far from 0.
  subgroupval swapped[2];
  if (rank == 2 && vals[1].n > vals[0].n) {
    swapped[0] = vals[1];
    swapped[1] = vals[0];
    vals = swapped;
  }
  dualval duals[maxelements];
  for (int j = 0; j < rank; ++j) duals[j] = dualof(norm, vals[j]);
  const spanfit f = fitof(norm, duals, rank);
  tunings t = {};
  t.stretch = 1200 * f.te[0];
  t.error = 1200 * std::sqrt(dot(f.left, f.left, k) / k);
  // A generator's size is the tuning map at the interval it stands for:
  // (1 + x) times its count under the first val over N, plus the small
  // terms.
  const long double n0 = static_cast<long double>(vals[0].n);
  const int generators = preimages != nullptr ? mapping.count : 1;
  for (int r = 0; r < generators; ++r) {
    long double steps = 1;
    long double small[maxelements] = {};
    if (preimages != nullptr) {
      signedwide count = 0;
      for (int i = 0; i < k; ++i)
        count += static_cast<signedwide>(vals[0].counts[i]) * preimages[r][i];
      steps = static_cast<long double>(count);
      for (int j = 1; j < rank; ++j)
        for (int i = 0; i < k; ++i)
          small[j] += (vals[j].errors[i] / static_cast<long double>(vals[j].n) -
                       vals[0].errors[i] / n0) *
                      static_cast<long double>(preimages[r][i]);
    }
    long double tuned = (1 + f.te[0]) * steps / n0;
    long double constrained = steps / n0;
    for (int j = 1; j < rank; ++j) {
      tuned += f.te[j] * small[j];
      constrained += f.cte[j] * small[j];
    }
    t.te[r] = 1200 * tuned;
    t.pote[r] = 1200 * tuned / (1 + f.te[0]);
    t.cte[r] = 1200 * constrained;
  }
  signedwide minors[36];
  minorsof(mapping, k, minors);
  t.complexity = complexityof(norm, compoundof(norm, mapping.count), minors);
  return t;
}
