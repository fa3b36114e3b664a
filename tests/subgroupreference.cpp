#include "subgroupreference.h"

#include <cmath>
#include <utility>

element elementof(const std::string &text) {
  element e = {std::stoll(text), 1, {}};
  const size_t bar = text.find('/');
  if (bar != std::string::npos) e.b = std::stoll(text.substr(bar + 1));
  for (int p = 0; p < 9; ++p) {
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
