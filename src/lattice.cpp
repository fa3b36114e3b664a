#include "lattice.h"

#include <cmath>

bool checkedproduct(signedwide a, signedwide b, signedwide &product) {
  return !__builtin_mul_overflow(a, b, &product);
}

bool subtractmultiple(int64_t *a, const int64_t *b, int64_t q, int k) {
  for (int i = 0; i < k; ++i) {
    int64_t product = 0;
    if (__builtin_mul_overflow(q, b[i], &product) ||
        __builtin_sub_overflow(a[i], product, &a[i]))
      return false;
  }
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
