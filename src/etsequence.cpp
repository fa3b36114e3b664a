#include "etsequence.h"

#include <algorithm>
#include <cmath>

#include "numbers.h"

int64_t etstart(int64_t a, int64_t b) { return std::min(a, b); }

int64_t etend(int64_t a, int64_t b) {
  return std::min(a, b) + std::clamp<int64_t>(2 * std::max(a, b), 1000, 10000);
}

namespace {

long double dot(const long double *u, const long double *v, int k) {
  long double sum = 0;
  for (int i = 0; i < k; ++i) sum += u[i] * v[i];
  return sum;
}

}  // namespace

// Most N cannot improve on the sequence, and a plain bound tells them: the
// square of a val's TE error is |J|^2 sin^2 of its angle to J over k. The
// products of J, r1 and r2, worked out once, give it for any a and b where
// a r1 + b r2 loses few digits to cancelling, else its counts do in the
// dual coordinates. Where the sine is small it has lost its digits to the
// difference, and the exact errors of the counts decide, as they do for
// every N that may improve.
void etsequenceof(const subgroup &s, const subgroupnorm &norm,
                  const latticebasis &mapping, long double ratio, int64_t start,
                  int64_t end, etsequence &out) {
  out.count = 0;
  const int k = s.count;
  const int64_t d = mapping.vectors[0][0];
  const int64_t *r1 = mapping.vectors[0];
  const int64_t *r2 = mapping.vectors[1];
  long double zj[maxelements];
  long double z1[maxelements];
  long double z2[maxelements];
  long double u[maxelements];
  long double w[maxelements];
  for (int i = 0; i < k; ++i) {
    u[i] = static_cast<long double>(r1[i]);
    w[i] = static_cast<long double>(r2[i]);
  }
  dualcoordinates(norm, norm.sizes, zj);
  dualcoordinates(norm, u, z1);
  dualcoordinates(norm, w, z2);
  const long double jj = dot(zj, zj, k);
  const long double uj = dot(z1, zj, k);
  const long double wj = dot(z2, zj, k);
  const long double uu = dot(z1, z1, k);
  const long double uw = dot(z1, z2, k);
  const long double ww = dot(z2, z2, k);
  long double best = INFINITY;
  for (int64_t n = (start + d - 1) / d * d; n <= end && out.count < etwanted;
       n += d) {
    const int64_t a = n / d;
    if (a == 1) continue;  // every val sends the generator to periods
    // The nearest b on each side of the TE generator's that does not send
    // it to whole periods.
    int64_t sides[2];
    sides[0] = static_cast<int64_t>(std::floor(a * ratio));
    sides[1] = sides[0] + 1;
    if (sides[0] % a == 0) --sides[0];
    if (sides[1] % a == 0) ++sides[1];
    bool hopeless = true;
    for (int side = 0; side < 2 && hopeless; ++side) {
      const long double x = static_cast<long double>(a);
      const long double y = static_cast<long double>(sides[side]);
      const long double vj = x * uj + y * wj;
      const long double vv = x * x * uu + 2 * x * y * uw + y * y * ww;
      const long double spread =
          x * x * uu + 2 * std::fabs(x * y * uw) + y * y * ww;
      const long double spreadj = std::fabs(x * uj) + std::fabs(y * wj);
      if (vv > 1e-3L * spread && std::fabs(vj) > 1e-3L * spreadj) {
        const long double sine = 1 - vj * vj / (vv * jj);
        if (sine > 1e-8L) {
          hopeless = 1200 * std::sqrt(sine * jj / k) > best * (1 + 1e-6L);
          continue;
        }
      }
      long double v[maxelements];
      long double z[maxelements];
      for (int i = 0; i < k; ++i) {
        const signedwide count =
            signedwide{a} * r1[i] + signedwide{sides[side]} * r2[i];
        const int64_t narrow = static_cast<int64_t>(count);
        v[i] = narrow == count ? static_cast<long double>(narrow)
                               : static_cast<long double>(count);
      }
      dualcoordinates(norm, v, z);
      const long double zv = dot(z, zj, k);
      const long double sine = 1 - zv * zv / (dot(z, z, k) * jj);
      hopeless =
          sine > 1e-8L && 1200 * std::sqrt(sine * jj / k) > best * (1 + 1e-6L);
    }
    if (hopeless) continue;
    const subgroupval nearest = valof(s, n, nullptr);
    long double least = INFINITY;
    subgroupval chosen;
    for (const int64_t b : sides) {
      subgroupval v = nearest;
      bool fits = true;
      for (int i = 0; i < k && fits; ++i) {
        // The products may pass 64 bits where their sum does not.
        const signedwide wide = signedwide{a} * r1[i] + signedwide{b} * r2[i];
        const int64_t count = static_cast<int64_t>(wide);
        fits = count == wide;
        v.counts[i] = count;
        v.errors[i] += static_cast<long double>(count - nearest.counts[i]);
      }
      if (!fits) continue;
      const dualval dual = dualof(norm, v);
      const long double error = errorof(norm, &dual, 1);
      if (error < least) {
        least = error;
        chosen = v;
      }
    }
    // A contorted val has the error of the val it is a multiple of, which
    // rounding may put a hair either side: lower means lower than that.
    if (!(least < best * (1 - 1e-12L))) continue;
    best = least;
    etval &kept = out.vals[out.count++];
    kept.n = n;
    for (int i = 0; i < k; ++i) kept.counts[i] = chosen.counts[i];
  }
}

namespace {

const char primeletters[] = "abcdefghi";

}  // namespace

char *addwarts(char *at, const char *end, const subgroup &s, const etval &v) {
  // Each count's letters, or the val in full past maxwarts of them.
  bool allprimes = true;
  for (int i = 0; i < s.count; ++i) {
    const givenratio &e = s.elements[i];
    allprimes = allprimes && e.denominator == 1 &&
                primeindex(static_cast<int32_t>(e.numerator)) >= 0;
  }
  int64_t times[maxelements];
  int64_t total = 0;
  for (int i = 0; i < s.count; ++i) {
    const ratiostep nearest = neareststepof(v.n, s.elements[i]);
    const int64_t off = v.counts[i] - nearest.nearest;
    const bool sameside = (off > 0) == (nearest.offset > 0);
    const int64_t j = off < 0 ? -off : off;
    times[i] = j == 0 ? 0 : sameside ? 2 * j - 1 : 2 * j;
    total = total + times[i] > maxwarts ? maxwarts + 1 : total + times[i];
  }
  // A count is at most 20 characters with its space.
  if (end - at < 24 * (s.count + 1) + maxwarts) return nullptr;
  if (total > maxwarts) {
    at = addinteger(addtext(at, "⟨"), v.n);
    for (int i = 1; i < s.count; ++i)
      at = addinteger(addtext(at, " "), v.counts[i]);
    return addtext(at, "]");
  }
  at = addinteger(at, v.n);
  for (int i = 0; i < s.count; ++i) {
    const char letter =
        allprimes ? primeletters[primeindex(
                        static_cast<int32_t>(s.elements[i].numerator))]
                  : static_cast<char>('a' + i);
    for (int64_t t = 0; t < times[i]; ++t) *at++ = letter;
  }
  *at = '\0';
  return at;
}
