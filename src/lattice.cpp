#include "lattice.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

__extension__ typedef __int128 signedwide;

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

}  // namespace

// Fraction-free elimination: every number it keeps is a minor of the rows,
// and every one it forms the difference of two products of minors.
int rankof(const int64_t (*rows)[maxelements], int count, int k) {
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

latticestatus kernelbasis(const int64_t *map, int k, const gram &g,
                          latticebasis &basis) {
  // Euclid's algorithm on the counts, each step done to the columns of a
  // unimodular matrix as well, so that the counts stay the map of its
  // columns: once one count alone is left, the other columns map to 0 and
  // are a basis of the kernel. Rounding each quotient to the nearest keeps
  // the entries within the size of the counts.
  // A quotient rounded to the nearest leaves a count within half the
  // pivot, the least in magnitude, so q times the pivot is at most 1.5
  // times the count it is taken from, and counts below 2^62 stay in 64 bits.
  vector counts;
  vector columns[maxelements];
  for (int i = 0; i < k; ++i)
    if (map[i] <= -(int64_t{1} << 62) || map[i] >= int64_t{1} << 62)
      return latticeoverflow;
  for (int i = 0; i < k; ++i) {
    counts[i] = map[i];
    for (int j = 0; j < k; ++j) columns[i][j] = i == j;
  }
  int pivot = -1;
  for (;;) {
    pivot = -1;
    for (int i = 0; i < k; ++i)
      if (counts[i] != 0 &&
          (pivot < 0 || std::llabs(counts[i]) < std::llabs(counts[pivot])))
        pivot = i;
    if (pivot < 0) return latticenotfull;
    bool left = false;
    for (int i = 0; i < k; ++i) {
      if (i == pivot || counts[i] == 0) continue;
      int64_t q = counts[i] / counts[pivot];
      const int64_t rest = counts[i] % counts[pivot];
      if (2 * std::llabs(rest) > std::llabs(counts[pivot]))
        q += (rest < 0) == (counts[pivot] < 0) ? 1 : -1;
      counts[i] -= q * counts[pivot];
      if (!subtractmultiple(columns[i], columns[pivot], q, k))
        return latticeoverflow;
      left = left || counts[i] != 0;
    }
    if (!left) break;
  }
  basis.count = 0;
  for (int i = 0; i < k; ++i) {
    if (i == pivot) continue;
    for (int j = 0; j < k; ++j) basis.vectors[basis.count][j] = columns[i][j];
    ++basis.count;
  }
  const latticestatus reduced = reduce(basis, g, k);
  if (reduced != latticeok) return reduced;
  return generateskernel(map, k, basis);
}

latticestatus generateskernel(const int64_t *map, int k,
                              const latticebasis &basis) {
  if (basis.count != k - 1) return latticenotfull;
  for (int v = 0; v < basis.count; ++v) {
    signedwide sum = 0;
    for (int i = 0; i < k; ++i) {
      signedwide product = 0;
      if (!checkedproduct(basis.vectors[v][i], map[i], product) ||
          __builtin_add_overflow(sum, product, &sum))
        return latticeoverflow;
    }
    if (sum != 0) return latticenotfull;
  }
  int64_t divisor = 0;
  for (int i = 0; i < k; ++i) divisor = std::gcd(divisor, map[i]);
  if (divisor == 0) return latticenotfull;
  int sign = 0;
  for (int left = 0; left < k; ++left) {
    signedwide minor[maxelements][maxelements];
    for (int v = 0; v < basis.count; ++v)
      for (int i = 0, c = 0; i < k; ++i)
        if (i != left) minor[v][c++] = basis.vectors[v][i];
    signedwide det = 0;
    if (!determinant(minor, k - 1, det)) return latticeoverflow;
    if (left % 2 == 1) det = -det;
    const signedwide want = map[left] / divisor;
    if (det != want && det != -want) return latticenotfull;
    if (want == 0) continue;
    const int here = det == want ? 1 : -1;
    if (sign != 0 && here != sign) return latticenotfull;
    sign = here;
  }
  return latticeok;
}
