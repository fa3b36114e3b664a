#include "weilnorm.h"

#include <cmath>

subgroupnorm plainnormof(const subgroup &s) {
  gram g = {};
  for (int i = 0; i < s.count; ++i) {
    const long double l = octavesof(s.elements[i]);
    g.entries[i][i] = l * l;
  }
  return normofgram(s, g);
}

bool plainisprimes(const subgroup &s) {
  bool used[maxprimes] = {};
  for (int i = 0; i < s.count; ++i) {
    int count = 0;
    for (int p = 0; p < maxprimes; ++p) {
      if (s.elements[i].exponents[p] == 0) continue;
      if (used[p]) return false;
      used[p] = true;
      ++count;
    }
    if (count != 1) return false;
  }
  return true;
}

long double weilskew(int k) {
  return (1 - 1 / std::sqrt(static_cast<long double>(k + 1))) / k;
}

// X X^T = I - a 11^T with a = 2c - k c^2, whose inverse is
// I + a / (1 - k a) 11^T: the Gram matrix is L (I + b 11^T) L for L =
// diag(log2 e), positive definite, and needs no inverse worked out.
subgroupnorm weilnormof(const subgroup &s) {
  const int k = s.count;
  const long double c = weilskew(k);
  const long double a = 2 * c - k * c * c;
  const long double b = a / (1 - k * a);
  long double l[maxelements];
  for (int i = 0; i < k; ++i) l[i] = octavesof(s.elements[i]);
  gram g = {};
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      g.entries[i][j] = l[i] * l[j] * ((i == j ? 1 : 0) + b);
  return normofgram(s, g);
}
