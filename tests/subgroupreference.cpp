/*
 * Turns subgroup text into fractions with prime exponents and does small linear algebra on
 * matrices. elementsof hands each dotted piece to elementof; partofabasis gets exact minors from
 * cofactordeterminant, while determinant works in rounded quadruple precision.
 */
#include "subgroupreference.h"

#include <cmath>
#include <utility>

element elementof(const std::string &text) {
  element e = {std::stoll(text), 1, {}};
  // stoll stops at the slash, so 9/7 gives a = 9 here and b = 7 below.
  const size_t bar = text.find('/');
  if (bar != std::string::npos) e.b = std::stoll(text.substr(bar + 1));
  for (int p = 0; p < 9; ++p) {
    // Both terms must be nonzero, since 0 stays divisible and the loop would not end. 9/7 leaves
    // +2 for 3 and -1 for 7.
    for (int64_t x = e.a; x % smallprimes[p] == 0; x /= smallprimes[p])
      ++e.exponents[p];
    for (int64_t x = e.b; x % smallprimes[p] == 0; x /= smallprimes[p])
      --e.exponents[p];
  }
  return e;
}

std::vector<element> elementsof(const std::string &subgroup) {
  std::vector<element> elements;
  for (size_t from = 0;;) {
    const size_t dot = subgroup.find('.', from);
    // For the last piece dot is npos, and the huge length makes substr take the rest.
    elements.push_back(elementof(subgroup.substr(from, dot - from)));
    if (dot == std::string::npos) return elements;
    from = dot + 1;
  }
}

quad determinant(std::vector<std::vector<quad>> m) {
  const size_t n = m.size();
  quad det = 1;
  for (size_t c = 0; c < n; ++c) {
    size_t pivot = c;
    // The largest entry as pivot keeps each factor f within 1 in size, which limits rounding
    // growth.
    for (size_t r = c + 1; r < n; ++r)
      if (fabsl(static_cast<long double>(m[r][c])) >
          fabsl(static_cast<long double>(m[pivot][c])))
        pivot = r;
    if (m[pivot][c] == 0) return 0;
    if (pivot != c) {
      std::swap(m[pivot], m[c]);
      det = -det;
    }
    det *= m[c][c];
    for (size_t r = c + 1; r < n; ++r) {
      const quad f = m[r][c] / m[c][c];
      for (size_t j = c; j < n; ++j) m[r][j] -= f * m[c][j];
    }
  }
  return det;
}

wide cofactordeterminant(const std::vector<std::vector<wide>> &m) {
  const size_t n = m.size();
  // Ends the recursion: a 1 by 1 matrix leaves an empty minor.
  if (n == 0) return 1;
  wide det = 0;
  for (size_t c = 0; c < n; ++c) {
    if (m[0][c] == 0) continue;
    std::vector<std::vector<wide>> minor;
    for (size_t r = 1; r < n; ++r) {
      std::vector<wide> row;
      for (size_t j = 0; j < n; ++j)
        if (j != c) row.push_back(m[r][j]);
      minor.push_back(row);
    }
    const wide term = m[0][c] * cofactordeterminant(minor);
    det += c % 2 == 0 ? term : -term;
  }
  return det;
}

bool partofabasis(const std::vector<std::vector<int64_t>> &vectors, size_t k) {
  const size_t s = vectors.size();
  wide divisor = 0;
  for (unsigned mask = 0; mask < (1u << k); ++mask) {
    // Each mask with s bits picks s of the k columns, so k must stay below 32.
    if (static_cast<size_t>(__builtin_popcount(mask)) != s) continue;
    std::vector<std::vector<wide>> m;
    for (const std::vector<int64_t> &v : vectors) {
      std::vector<wide> row;
      for (size_t i = 0; i < k; ++i)
        if (mask & (1u << i)) row.push_back(v[i]);
      m.push_back(row);
    }
    wide d = cofactordeterminant(m);
    if (d < 0) d = -d;
    // Euclid's algorithm folds each minor into divisor, which starts at 0 and stays 0 for
    // dependent vectors, giving false.
    while (d != 0) {
      const wide rest = divisor % d;
      divisor = d;
      d = rest;
    }
  }
  return divisor == 1;
}
