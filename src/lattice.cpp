/*
 * Holds two read-only values for the lattice code: an identity matrix built on its first use, and
 * the primes' base-2 logarithms, filled during static initialization.
 */
#include "lattice.h"

#include <cmath>

const gram &identitygram() {
  static const gram identity = [] {
    gram g = {};
    for (int i = 0; i < maxelements; ++i) g.entries[i][i] = 1;
    return g;
  }();
  return identity;
}

namespace {

long double logofprime(int p) {
  return std::log2(static_cast<long double>(primes[p]));
}

}  // namespace

const long double log2ofprimes[maxprimes] = {
    logofprime(0), logofprime(1), logofprime(2), logofprime(3), logofprime(4),
    logofprime(5), logofprime(6), logofprime(7), logofprime(8)};
