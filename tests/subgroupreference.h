// What the plain references of the temperament tables share: the elements
// of a subgroup, each a/b with its exponents of the primes to 23, the
// determinant of a small matrix in quadruple precision and of an integer
// one exactly, and whether integer vectors are part of a basis.
#ifndef EDORATIOS_SUBGROUPREFERENCE_H_
#define EDORATIOS_SUBGROUPREFERENCE_H_

#include <cstdint>
#include <string>
#include <vector>

typedef __float128 quad;
__extension__ typedef __int128 wide;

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

// The exact determinant of a small integer matrix, by cofactors along the
// first row: slow and plain.
wide cofactordeterminant(const std::vector<std::vector<wide>> &m);

// Whether integer vectors of k entries are part of a basis of Z^k: their
// maximal minors have no common factor. A kernel is a direct summand of
// Z^k, so this is whether they are part of a basis of the kernel too.
bool partofabasis(const std::vector<std::vector<int64_t>> &vectors, size_t k);

#endif  // EDORATIOS_SUBGROUPREFERENCE_H_
