#include "reduction.h"

#include <cmath>
#include <utility>

namespace {

long double innerproduct(const int64_t *a, const int64_t *b, const gram &g,
                         int k) {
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

}  // namespace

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

const int reducesteps = 100000;

latticestatus reducebasis(latticebasis &b, const gram &g, int k) {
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
