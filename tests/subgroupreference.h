// What the plain references of the temperament tables share: the elements
// of a subgroup, each a/b with its exponents of the primes to 23, and the
// determinant of a small matrix in quadruple precision.
#ifndef EDORATIOS_SUBGROUPREFERENCE_H_
#define EDORATIOS_SUBGROUPREFERENCE_H_

#include <cstdint>
#include <string>
#include <vector>

typedef __float128 quad;

const int smallprimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};

struct element {
  int64_t a;
  int64_t b;
  int exponents[9];
};

element elementof(const std::string &text);

// The elements of a subgroup written as 2.3.7 or 2.9/7.
std::vector<element> elementsof(const std::string &subgroup);

// By elimination with pivoting.
quad determinant(std::vector<std::vector<quad>> m);

#endif  // EDORATIOS_SUBGROUPREFERENCE_H_
