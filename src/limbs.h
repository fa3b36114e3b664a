// Whole numbers past 128 bits, as five 64-bit limbs in two's complement,
// lowest first: the sizes of intervals whose exponents take all of 64 bits,
// in units of 2^-128 of a step, and the cells written from them.
#ifndef EDORATIOS_LIMBS_H_
#define EDORATIOS_LIMBS_H_

#include <cstdint>

__extension__ typedef unsigned __int128 unsignedwide;
__extension__ typedef __int128 signedwide;

const int limbcount = 5;

// From -2^319 up to 2^319; each operation is taken modulo 2^320.
struct limbs {
  uint64_t limb[limbcount];
};

// A number of 128 bits, its sign carried up.
inline limbs limbsof(signedwide value) {
  const uint64_t sign = value < 0 ? UINT64_MAX : 0;
  const unsignedwide bits = static_cast<unsignedwide>(value);
  return {{static_cast<uint64_t>(bits), static_cast<uint64_t>(bits >> 64), sign,
           sign, sign}};
}

inline limbs addlimbs(const limbs &a, const limbs &b) {
  limbs sum;
  uint64_t carry = 0;
  for (int i = 0; i < limbcount; ++i) {
    const unsignedwide s = unsignedwide{a.limb[i]} + b.limb[i] + carry;
    sum.limb[i] = static_cast<uint64_t>(s);
    carry = static_cast<uint64_t>(s >> 64);
  }
  return sum;
}

inline limbs subtractlimbs(const limbs &a, const limbs &b) {
  limbs difference;
  uint64_t borrow = 0;
  for (int i = 0; i < limbcount; ++i) {
    const unsignedwide d = unsignedwide{a.limb[i]} - b.limb[i] - borrow;
    difference.limb[i] = static_cast<uint64_t>(d);
    borrow = static_cast<uint64_t>(d >> 64) & 1;
  }
  return difference;
}

inline limbs negatelimbs(const limbs &a) {
  return subtractlimbs(limbsof(0), a);
}

inline bool isnegative(const limbs &a) {
  return static_cast<int64_t>(a.limb[limbcount - 1]) < 0;
}

// a times m, for any a.
inline limbs timeslimb(const limbs &a, uint64_t m) {
  limbs product;
  uint64_t carry = 0;
  for (int i = 0; i < limbcount; ++i) {
    const unsignedwide p = unsignedwide{a.limb[i]} * m + carry;
    product.limb[i] = static_cast<uint64_t>(p);
    carry = static_cast<uint64_t>(p >> 64);
  }
  return product;
}

// a of 0 or more divided by d, rounded down; the remainder is dropped.
limbs dividelimb(const limbs &a, uint64_t d);

// a in whole units of 2^128, rounded down, where that fits 128 bits, and
// the rest, from 0 up to 2^128.
inline signedwide wholeof(const limbs &a) {
  return static_cast<signedwide>(static_cast<unsignedwide>(a.limb[3]) << 64 |
                                 a.limb[2]);
}
inline unsignedwide restof(const limbs &a) {
  return static_cast<unsignedwide>(a.limb[1]) << 64 | a.limb[0];
}

// a of 0 or more in decimal digits: at least one, and at least `digits`,
// with leading zeros where it has fewer.
char *putlimbs(char *at, limbs a, int digits);

#endif  // EDORATIOS_LIMBS_H_
