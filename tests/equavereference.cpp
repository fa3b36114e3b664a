/*
 * Checks the nearest step of a ratio by rounding a quadruple-precision logarithm, and falls back
 * to whole-number powers near a half step. There referencestep asks comparepower for signs, which
 * builds both sides with bigpower and bigtimes and hands them to bigcompare.
 */
#include "equavereference.h"

#include <cstddef>

#include "quad.h"

__extension__ typedef unsigned __int128 wide;

big bigof(uint64_t x) {
  big b;
  // Zero gives no digits at all.
  for (; x != 0; x >>= 32) b.push_back(static_cast<uint32_t>(x));
  return b;
}

big bigtimes(const big &a, uint64_t m) {
  big product;
  wide carry = 0;
  for (uint32_t digit : a) {
    // At most about 2^96, so the sum fits in 128 bits.
    carry += static_cast<wide>(digit) * m;
    product.push_back(static_cast<uint32_t>(carry));
    carry >>= 32;
  }
  for (; carry != 0; carry >>= 32)
    product.push_back(static_cast<uint32_t>(carry));
  return product;
}

big bigpower(uint64_t x, int64_t e) {
  // An e of 0 or less leaves 1, so comparepower negates a negative m first.
  big b = bigof(1);
  for (int64_t i = 0; i < e; ++i) b = bigtimes(b, x);
  return b;
}

big bigtimes(const big &a, const big &b) {
  big product(a.size() + b.size() + 1, 0);
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      // Even with all digits at 2^32 - 1 this peaks at 2^64 - 1, so carry stays below 2^32.
      const wide t = static_cast<wide>(a[i]) * b[j] + product[i + j] + carry;
      product[i + j] = static_cast<uint32_t>(t);
      carry = static_cast<uint64_t>(t >> 32);
    }
    for (size_t k = i + b.size(); carry != 0; ++k) {
      const uint64_t t = static_cast<uint64_t>(product[k]) + carry;
      product[k] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  while (!product.empty() && product.back() == 0) product.pop_back();
  return product;
}

int bigcompare(big a, big b) {
  while (!a.empty() && a.back() == 0) a.pop_back();
  while (!b.empty() && b.back() == 0) b.pop_back();
  // With high zeros stripped, the longer number is the larger.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

int comparepower(uint64_t a, uint64_t b, int64_t n, uint64_t p, uint64_t q,
                 int64_t m) {
  if (m >= 0)
    return bigcompare(bigtimes(bigpower(a, 2 * n), bigpower(q, m)),
                      bigtimes(bigpower(p, m), bigpower(b, 2 * n)));
  return bigcompare(bigtimes(bigpower(a, 2 * n), bigpower(p, -m)),
                    bigtimes(bigpower(q, -m), bigpower(b, 2 * n)));
}

int64_t referencestep(uint64_t a, uint64_t b, int64_t n, uint64_t p,
                      uint64_t q) {
  const quad equave =
      q == 0 ? log2q((1 + sqrtq(5)) / 2)
             : log2q(static_cast<quad>(p)) - log2q(static_cast<quad>(q));
  const quad x =
      n * (log2q(static_cast<quad>(a)) - log2q(static_cast<quad>(b))) / equave;
  const quad whole = floorq(x);
  if (q == 0 ||
      fabsq(x - whole - static_cast<quad>(0.5)) >= static_cast<quad>(1e-9))
    return static_cast<int64_t>(floorq(x + static_cast<quad>(0.5)));
  // Starts above the answer and walks down, which needs p > q. For 3 in 97 steps of 9, x is 48.5:
  // k = 50 compares 3^194 with 9^99, then 49 meets 9^97 exactly and stops, so the tie goes up.
  int64_t k = static_cast<int64_t>(whole) + 2;
  while (comparepower(a, b, n, p, q, 2 * k - 1) < 0) --k;
  return k;
}
