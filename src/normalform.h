// The normal forms of integer rows and the lattices they make: the kernel
// of a mapping, reduced, and the exact check that a basis generates all of
// it; the rank and the minors of rows; the saturated mapping of a set of
// commas in Hermite normal form, and the intervals its generators stand
// for; and the echelon by column operations that these are made with.
#ifndef EDORATIOS_NORMALFORM_H_
#define EDORATIOS_NORMALFORM_H_

#include <cstdint>

#include "lattice.h"

// A basis of the kernel in Z^k of `count` independent rows of k entries:
// k - count vectors, each mapped to 0 by every row, that generate every
// vector so mapped, reduced with LLL in the inner product `g`. All its
// arithmetic is exact integer arithmetic checked for overflow, but for the
// choice of what to reduce by, which may be rounded; so where a number would
// not fit, it says so rather than give a wrong basis. With no rows, the
// unit vectors.
latticestatus kernelbasis(const latticerow *rows, int count, int k,
                          const gram &g, latticebasis &basis);
latticestatus kernelbasis(const int64_t *map, int k, const gram &g,
                          latticebasis &basis);

// The rank of `count` integer rows of `k` entries, exactly, or -1 where a
// number of the elimination would leave 128 bits.
int rankof(const latticerow *rows, int count, int k);

// The determinant of the columns in the bit mask `mask` of `count` rows of
// k entries, exactly; false where a number would leave 128 bits.
bool minorof(const latticerow *rows, int count, int k, int mask,
             signedwide &det);

// Whether `basis` is a basis of the kernel of the `count` rows: each vector
// maps to 0, there are k - count of them, and their (k - count)-minors are,
// up to one sign, the complementary count-minors of the rows over their
// greatest common divisor, as those of the whole kernel are and those of a
// lattice of index d are d times.
latticestatus generateskernel(const latticerow *rows, int count, int k,
                              const latticebasis &basis);
latticestatus generateskernel(const int64_t *map, int k,
                              const latticebasis &basis);

// The mapping of a temperament whose commas are `commas`: every integer val
// that sends them all to 0, a basis of k - commas.count rows in Hermite
// normal form (each row's first entry positive, the entries above it
// reduced below it, zeros below), which is saturated, as the vals of a
// kernel are: no common factor can be taken out of any of their
// combinations.
latticestatus saturatedmapping(const latticebasis &commas, int k,
                               latticebasis &mapping);

// The Hermite normal form of `count` independent rows, in place.
latticestatus hermiteform(latticerow *rows, int count, int k);

// For a saturated mapping of `count` rows, a vector for each row that the
// mapping sends to 1 in that row and 0 in the others: the intervals that
// the generators stand for, each near 0 by the vectors of the kernel, so
// that a tuning taken at it keeps its digits.
latticestatus preimagesof(const latticerow *rows, int count, int k,
                          latticerow *preimages);

// The echelon of rows by column operations: Euclid's algorithm on the
// entries of each row in turn, each step done to the columns of a
// unimodular matrix as well, until one entry alone is left, the pivot. The
// work is in 128 bits, as the matrix's entries grow as the products of the
// quotients of every row eliminated, past 64 bits for two rows of counts
// near 10^12. `images` are the rows times the columns, `count` of them of
// `width` entries; `skip` marks the pivots' columns, which take no part in
// the rows after.
typedef signedwide widevector[maxelements];

struct columnwork {
  int width;
  int count;
  widevector columns[maxelements];  // the unimodular matrix, a column each
  widevector inverse[maxelements];  // its inverse, a row each
  widevector images[maxelements];   // rows x columns: images[r][column]
  bool skip[maxelements];
};

void startwork(columnwork &w, const latticerow *rows, int count, int width);

// Brings the rows to a lower echelon, each row 0 past its own pivot but at
// earlier ones, the pivots into `pivots`. latticeoverflow where a number
// would leave 128 bits; latticedependent where a row depends on the ones
// before it.
latticestatus echelon(columnwork &w, int *pivots);

// Whether `a` completes the rows brought to an echelon to part of a basis
// of the lattice: its image under the column operations has entries of no
// common factor off the pivots. False, with `exact` false, where an image
// would leave 128 bits.
bool completesbasis(const columnwork &w, const int64_t *a, bool &exact);

// Each vector a sum of `count` vectors of `from` with the coefficients of
// a row of `coefficients`, false where an entry would leave 64 bits.
template <typename whole>
bool combine(const whole (*coefficients)[maxelements], int rows,
             const latticerow *from, int count, int k, latticerow *to) {
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < k; ++i) {
      signedwide sum = 0;
      for (int v = 0; v < count; ++v) {
        signedwide product = 0;
        if (!checkedproduct(coefficients[r][v], from[v][i], product) ||
            __builtin_add_overflow(sum, product, &sum))
          return false;
      }
      if (sum > INT64_MAX || sum < INT64_MIN) return false;
      to[r][i] = static_cast<int64_t>(sum);
    }
  return true;
}

#endif  // EDORATIOS_NORMALFORM_H_
