#include "pergen.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "numbers.h"

namespace {

// The exponents of the elements whose product is 3, where there are such:
// the elements are independent, so the real solution is the only one, and
// it is checked exactly once rounded.
bool threeof(const subgroup &s, int64_t *x) {
  const int k = s.count;
  long double m[maxprimes][maxelements + 1];
  for (int p = 0; p < maxprimes; ++p) {
    for (int i = 0; i < k; ++i) m[p][i] = s.elements[i].exponents[p];
    m[p][k] = p == 1 ? 1 : 0;
  }
  int pivots[maxelements];
  int row = 0;
  for (int c = 0; c < k && row < maxprimes; ++c) {
    int best = row;
    for (int r = row + 1; r < maxprimes; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[best][c])) best = r;
    if (m[best][c] == 0) return false;
    for (int j = 0; j <= k; ++j) std::swap(m[row][j], m[best][j]);
    for (int r = 0; r < maxprimes; ++r) {
      if (r == row || m[r][c] == 0) continue;
      const long double f = m[r][c] / m[row][c];
      for (int j = 0; j <= k; ++j) m[r][j] -= f * m[row][j];
    }
    pivots[c] = row++;
  }
  for (int c = 0; c < k; ++c)
    x[c] = std::llround(m[pivots[c]][k] / m[pivots[c]][c]);
  for (int p = 0; p < maxprimes; ++p) {
    int64_t sum = 0;
    for (int i = 0; i < k; ++i) sum += x[i] * s.elements[i].exponents[p];
    if (sum != (p == 1 ? 1 : 0)) return false;
  }
  return true;
}

signedwide positivemod(signedwide a, signedwide n) {
  const signedwide r = a % n;
  return r < 0 ? r + n : r;
}

// The inverse of a modulo n, for a and n of no common factor.
signedwide inverseof(signedwide a, signedwide n) {
  signedwide r0 = n, r1 = positivemod(a, n), t0 = 0, t1 = 1;
  while (r1 != 0) {
    const signedwide q = r0 / r1;
    signedwide t = r0 - q * r1;
    r0 = r1;
    r1 = t;
    t = t0 - q * t1;
    t0 = t1;
    t1 = t;
  }
  return positivemod(t0, n);
}

const char *const degrees[] = {"1", "2", "3", "4", "5", "6", "7", "8"};

// The fifths from the unison of the perfect or major interval of each
// degree less whole octaves.
const int basefifths[7] = {0, 2, 4, -1, 1, 3, 5};
const bool perfect[7] = {true, false, false, true, true, false, false};

}  // namespace

char *addpythagorean(char *at, const char *end, int64_t x, int64_t y) {
  int64_t steps = 7 * x + 11 * y;
  const bool down = steps < 0;
  if (down) {
    x = -x;
    y = -y;
    steps = -steps;
  }
  int64_t octaves = steps / 7;
  int degree = static_cast<int>(steps % 7);
  if (degree == 0 && octaves > 0) {
    degree = 7;
    --octaves;
  }
  const int base = degree % 7;
  const int64_t k = (y - basefifths[base]) / 7;
  char quality = 'P';
  int64_t marks = 1;
  if (perfect[base]) {
    quality = k == 0 ? 'P' : k > 0 ? 'A' : 'd';
    marks = k == 0 ? 1 : k > 0 ? k : -k;
  } else {
    quality = k == 0 ? 'M' : k == -1 ? 'm' : k > 0 ? 'A' : 'd';
    marks = k >= -1 && k <= 0 ? 1 : k > 0 ? k : -k - 1;
  }
  if (octaves + marks + 4 > end - at) return nullptr;
  for (int64_t i = 0; i < octaves; ++i) *at++ = 'c';
  for (int64_t i = 0; i < marks; ++i) *at++ = quality;
  if (down) *at++ = '-';
  return addtext(at, degrees[degree]);
}

bool pergenof(const subgroup &s, const latticebasis &mapping, char *text) {
  *text = '\0';
  const int k = s.count;
  int64_t three[maxelements];
  if (!threeof(s, three)) return false;
  const int64_t d = mapping.vectors[0][0];
  signedwide a = 0;
  signedwide b = 0;
  for (int i = 0; i < k; ++i) {
    a += signedwide{mapping.vectors[0][i]} * three[i];
    b += signedwide{mapping.vectors[1][i]} * three[i];
  }
  if (b == 0) return false;
  if (b < 0) b = -b;
  // 2^x 3^y is (d x + a y) periods and b y generators: n = b |y|
  // generators, each plus or minus whole periods, where n divides the
  // periods. The fewest come of the least |y| for which d x = -a y has a
  // solution modulo n, which y = d always has.
  int64_t m = 1;
  signedwide n = b;
  signedwide g = 1;
  for (;; ++m) {
    n = b * m;
    g = widegcd(d, n);
    if ((a * m) % g == 0) break;
    // The multigen of so many fifths has more A or d than the text has
    // room for.
    if (m > 7 * pergenlength + 12) return false;
  }
  if (n > (signedwide{1} << 50)) return false;
  const signedwide step = n / g;
  const long double log3 = std::log2(3.0L);
  bool found = false;
  int64_t bestx = 0;
  int64_t besty = 0;
  long double bestsize = 0;
  for (const int64_t y : {m, -m}) {
    const signedwide r = positivemod(-a * y / g, step);
    const signedwide x0 = positivemod(r * inverseof(d / g, step), step);
    // The least x of its class above -y log2 3: the interval above 1/1.
    const long double floorof = -y * log3;
    signedwide x = x0 + step * static_cast<signedwide>(std::floor(
                                   (floorof - static_cast<long double>(x0)) /
                                   static_cast<long double>(step)));
    while (static_cast<long double>(x) + y * log3 <= 0) x += step;
    while (static_cast<long double>(x - step) + y * log3 > 0) x -= step;
    const long double size = static_cast<long double>(x) + y * log3;
    if (!found || size < bestsize) {
      found = true;
      bestx = static_cast<int64_t>(x);
      besty = y;
      bestsize = size;
    }
  }
  char *at = addtext(text, "(P8");
  if (d > 1) at = addinteger(addtext(at, "/"), d);
  at = addtext(at, ", ");
  if (n == 1) {
    addtext(at, "P5)");
    return true;
  }
  at = addpythagorean(at, text + pergenlength - 24, bestx, besty);
  if (at == nullptr) {
    *text = '\0';
    return false;
  }
  addtext(addinteger(addtext(at, "/"), static_cast<int64_t>(n)), ")");
  return true;
}
