// Quadruple precision for the references of the tests, from GCC's
// libquadmath, whose header clang does not take: the functions they use,
// declared here.
#ifndef EDORATIOS_TESTS_QUAD_H_
#define EDORATIOS_TESTS_QUAD_H_

typedef __float128 quad;

extern "C" quad log2q(quad);
extern "C" quad floorq(quad);
extern "C" quad fabsq(quad);
extern "C" quad sqrtq(quad);

#endif  // EDORATIOS_TESTS_QUAD_H_
