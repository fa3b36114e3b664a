/*
 * Divides limbs by long division from the highest limb down, and prints them by repeating that
 * division, filling a buffer from its end.
 */
#include "limbs.h"

limbs dividelimb(const limbs &a, uint64_t d) {
  limbs quotient;
  unsignedwide rest = 0;
  for (int i = limbcount - 1; i >= 0; --i) {
    // rest stays below d, so each quotient fits one limb.
    const unsignedwide part = rest << 64 | a.limb[i];
    quotient.limb[i] = static_cast<uint64_t>(part / d);
    rest = part % d;
  }
  return quotient;
}

// Nineteen digits at a time, the most that one limb holds, lowest first.
char *putlimbs(char *at, limbs a, int digits) {
  const uint64_t chunk = 10000000000000000000u;
  char text[limbcount * 20 + 20];
  char *const end = text + sizeof text;
  char *first = end;
  for (;;) {
    const limbs high = dividelimb(a, chunk);
    // The remainder is below 2^64, so the lowest limbs alone give it.
    uint64_t low = a.limb[0] - timeslimb(high, chunk).limb[0];
    bool zero = true;
    for (int i = 0; i < limbcount; ++i) zero = zero && high.limb[i] == 0;
    // Lower chunks keep their leading zeros, as 10^19 + 5 needs; the top one stops after its
    // leading digit.
    for (int i = 0; i < 19 && (low != 0 || !zero); ++i, low /= 10)
      *--first = static_cast<char>('0' + low % 10);
    if (zero) break;
    a = high;
  }
  while ((first == end || end - first < digits) && first > text) *--first = '0';
  for (; first != end; ++first) *at++ = *first;
  return at;
}
