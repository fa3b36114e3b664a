#include "normalform.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "reduction.h"

namespace {

// Fraction-free elimination of `count` rows of k entries in place: every
// number it keeps is a minor of the rows, and every one it forms the
// difference of two products of minors. The rank, or the columns passed
// before the first with no pivot where `togap`, with the sign of the rows'
// swaps; -1 where a number would leave 128 bits.
int fractionfree(signedwide m[][maxelements], int count, int k, bool togap,
                 int &sign) {
  signedwide previous = 1;
  int rank = 0;
  sign = 1;
  for (int c = 0; c < k && rank < count; ++c) {
    int r = rank;
    while (r < count && m[r][c] == 0) ++r;
    if (r == count) {
      if (togap) break;
      continue;
    }
    if (r != rank) {
      for (int j = 0; j < k; ++j) std::swap(m[rank][j], m[r][j]);
      sign = -sign;
    }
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

// The determinant of an n by n matrix, the last pivot of its elimination;
// false where a number leaves 128 bits. That of no rows is 1.
bool determinant(signedwide m[][maxelements], int n, signedwide &det) {
  int sign = 1;
  const int rank = fractionfree(m, n, n, true, sign);
  if (rank < 0) return false;
  det = n == 0 ? 1 : rank < n ? 0 : sign * m[n - 1][n - 1];
  return true;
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

signedwide magnitude(signedwide a) { return a < 0 ? -a : a; }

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

// A quotient rounded to the nearest leaves an entry within half the pivot,
// so q times the pivot is at most 1.5 times the entry it is taken from. The
// pivot, or -1 where every entry is 0.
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
      if (!subtractmultiple(w.columns[i], w.columns[pivot], q, w.width) ||
          !subtractmultiple(w.inverse[pivot], w.inverse[i], -q, w.width))
        return false;
      left = left || counts[i] != 0;
    }
    if (!left) return true;
  }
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

long double squaredlength(const widevector x, int k) {
  long double sum = 0;
  for (int i = 0; i < k; ++i)
    sum += static_cast<long double>(x[i]) * static_cast<long double>(x[i]);
  return sum;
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
      if (!subtractmultiple(x, v, static_cast<signedwide>(c), k)) return false;
      moved = true;
    }
    if (!moved) break;
  }
  for (int i = 0; i < k; ++i)
    if (x[i] != static_cast<int64_t>(x[i])) return false;
  return true;
}
}  // namespace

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

latticestatus echelon(columnwork &w, int *pivots) {
  for (int r = 0; r < w.count; ++r) {
    if (!eliminate(w, r, pivots[r])) return latticeoverflow;
    if (pivots[r] < 0) return latticedependent;
    w.skip[pivots[r]] = true;
  }
  return latticeok;
}

bool completesbasis(const columnwork &w, const int64_t *a, bool &exact) {
  signedwide divisor = 0;
  for (int i = 0; i < w.width; ++i) {
    if (w.skip[i]) continue;
    signedwide c = 0;
    for (int v = 0; v < w.width; ++v) {
      signedwide product = 0;
      if (!checkedproduct(a[v], w.columns[i][v], product) ||
          __builtin_add_overflow(c, product, &c)) {
        exact = false;
        return false;
      }
    }
    divisor = widegcd(divisor, c);
  }
  return divisor == 1;
}

int rankof(const latticerow *rows, int count, int k) {
  signedwide m[maxelements][maxelements];
  for (int r = 0; r < count; ++r)
    for (int c = 0; c < k; ++c) m[r][c] = rows[r][c];
  int sign = 1;
  return fractionfree(m, count, k, false, sign);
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
    const latticestatus reduced = reducebasis(basis, g, k);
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
    // The column work's preimage may be far longer than the kernel's
    // vectors, and a tuning taken at it then loses its digits to
    // cancellation: the one nearer 0 by the kernel is taken where shorter.
    if (k > count) {
      if (kernel.count < 0) {
        const latticestatus found =
            kernelbasis(rows, count, k, identitygram(), kernel);
        if (found != latticeok) return found;
      }
      widevector near;
      for (int i = 0; i < k; ++i) near[i] = x[i];
      if (nearkernel(kernel, k, near) &&
          squaredlength(near, k) < squaredlength(x, k))
        for (int i = 0; i < k; ++i) x[i] = near[i];
    }
    for (int i = 0; i < k; ++i)
      if (x[i] != static_cast<int64_t>(x[i])) return latticeoverflow;
    for (int i = 0; i < k; ++i) preimages[j][i] = static_cast<int64_t>(x[i]);
    for (int r = 0; r < count; ++r) {
      int64_t dot = 0;
      if (!dotof(rows[r], preimages[j], k, dot)) return latticeoverflow;
      if (dot != (r == j ? 1 : 0)) return latticenotfull;
    }
  }
  return latticeok;
}
