#include "reduction.h"

#include <cmath>
#include <utility>

namespace {

// The vector times the inner product, each entry of it a row of g times
// the vector, which each inner product with the vector shares.
void imageof(const int64_t *b, const gram &g, int k, long double *image) {
  for (int i = 0; i < k; ++i) {
    long double row = 0;
    for (int j = 0; j < k; ++j)
      row += g.entries[i][j] * static_cast<long double>(b[j]);
    image[i] = row;
  }
}

long double innerproduct(const int64_t *a, const long double *image, int k) {
  long double sum = 0;
  for (int i = 0; i < k; ++i)
    if (a[i] != 0) sum += static_cast<long double>(a[i]) * image[i];
  return sum;
}

// The coefficients and the orthogonal part's length of vector i, from the
// vectors and the rows before it, which depend on those vectors alone: a
// row worked out again from the same vectors is the same, so the rows that
// a step leaves as they were are kept.
void orthogonalrow(const latticebasis &b,
                   const long double (*images)[maxelements], int k, int i,
                   orthogonal &o) {
  for (int j = 0; j < i; ++j) {
    long double dot = innerproduct(b.vectors[i], images[j], k);
    for (int l = 0; l < j; ++l) dot -= o.mu[j][l] * o.mu[i][l] * o.length[l];
    o.mu[i][j] = dot / o.length[j];
  }
  long double length = innerproduct(b.vectors[i], images[i], k);
  for (int l = 0; l < i; ++l) length -= o.mu[i][l] * o.mu[i][l] * o.length[l];
  o.length[i] = length;
}

}  // namespace

void orthogonalize(const latticebasis &b, const gram &g, int k, orthogonal &o) {
  long double images[maxelements][maxelements];
  for (int i = 0; i < b.count; ++i) {
    imageof(b.vectors[i], g, k, images[i]);
    orthogonalrow(b, images, k, i, o);
  }
}

const int reducesteps = 100000;

latticestatus reducebasis(latticebasis &b, const gram &g, int k) {
  orthogonal o;
  long double images[maxelements][maxelements];
  // The rows of o, and the images, that hold for the vectors as they are.
  int known = 0;
  int at = 1;
  for (int steps = 0; at < b.count; ++steps) {
    if (steps > reducesteps) return latticeunreduced;
    for (; known <= at; ++known) {
      imageof(b.vectors[known], g, k, images[known]);
      orthogonalrow(b, images, k, known, o);
    }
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
    if (changed) {
      known = at;
      continue;
    }
    const long double mu = o.mu[at][at - 1];
    if (o.length[at] < (0.99L - mu * mu) * o.length[at - 1]) {
      for (int i = 0; i < k; ++i)
        std::swap(b.vectors[at][i], b.vectors[at - 1][i]);
      known = at - 1;
      at = at > 1 ? at - 1 : 1;
    } else {
      ++at;
    }
  }
  return latticeok;
}
