/*
 * Does schoolbook arithmetic on signed whole numbers and builds from it base-2 logarithms,
 * interval sizes with their error bounds, and rounded decimal cells. The helpers on bare
 * magnitudes ignore signs and may leave zero digits on top; the operations that call them choose
 * the sign and trim the result. Sizes are fixed-point numbers scaled by 2^bits, so the same `bits`
 * must go from referencelog through referencesize to referencecell. The one thing kept between
 * calls is the table of logarithms already worked out.
 */
#include "intervalreference.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Gives each value a single form: zero has no digits and is not negative. The comparisons and the
// tests for empty digits rely on this, so results are trimmed before they are returned.
void trim(bignumber &a) {
  while (!a.digits.empty() && a.digits.back() == 0) a.digits.pop_back();
  if (a.digits.empty()) a.negative = false;
}

int comparemagnitudes(const std::vector<uint32_t> &a,
                      const std::vector<uint32_t> &b) {
  // With no zero digits on top, the longer magnitude is the larger; an untrimmed argument would
  // compare wrongly.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

std::vector<uint32_t> addmagnitudes(const std::vector<uint32_t> &a,
                                    const std::vector<uint32_t> &b) {
  // One digit more than the longer operand takes the last carry; the caller trims it if it stays
  // 0.
  std::vector<uint32_t> sum(std::max(a.size(), b.size()) + 1, 0);
  uint64_t carry = 0;
  for (size_t i = 0; i < sum.size(); ++i) {
    carry += (i < a.size() ? a[i] : 0) + uint64_t{i < b.size() ? b[i] : 0};
    sum[i] = static_cast<uint32_t>(carry);
    carry >>= 32;
  }
  return sum;
}

// a - b for a at least b.
std::vector<uint32_t> subtractmagnitudes(const std::vector<uint32_t> &a,
                                         const std::vector<uint32_t> &b) {
  std::vector<uint32_t> difference(a.size(), 0);
  int64_t borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int64_t d = int64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
    borrow = d < 0 ? 1 : 0;
    // A negative d borrows 2^32 from the next digit: for 2^32 - 1, digits {0, 1} less {1}, the
    // lowest gives -1 + 2^32 = 0xffffffff and the next 1 - 0 - 1 = 0.
    difference[i] = static_cast<uint32_t>(d + (borrow << 32));
  }
  return difference;
}

// a of 0 or more over 2^bits, rounded down.
bignumber shifteddown(const bignumber &a, int bits) {
  bignumber s;
  const size_t skip = static_cast<size_t>(bits / 32);
  for (size_t i = skip; i < a.digits.size(); ++i) {
    uint64_t d = a.digits[i] >> (bits % 32);
    if (bits % 32 != 0 && i + 1 < a.digits.size())
      d |= uint64_t{a.digits[i + 1]} << (32 - bits % 32);
    s.digits.push_back(static_cast<uint32_t>(d));
  }
  trim(s);
  return s;
}

bool bit(const bignumber &a, size_t at) {
  return at / 32 < a.digits.size() && (a.digits[at / 32] >> (at % 32) & 1);
}

}  // namespace

bignumber bigof(int64_t value) {
  bignumber a;
  a.negative = value < 0;
  // Negated as unsigned, since -INT64_MIN does not fit in int64_t; here it gives 2^63.
  uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value)
                         : static_cast<uint64_t>(value);
  a.digits = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
  trim(a);
  return a;
}

bignumber bigsum(const bignumber &a, const bignumber &b) {
  bignumber s;
  // Like signs add; unlike signs take the smaller magnitude from the larger, whose sign wins. For
  // -5 + 5 the sign is first set to negative, and the trim clears it.
  if (a.negative == b.negative) {
    s.negative = a.negative;
    s.digits = addmagnitudes(a.digits, b.digits);
  } else if (comparemagnitudes(a.digits, b.digits) >= 0) {
    s.negative = a.negative;
    s.digits = subtractmagnitudes(a.digits, b.digits);
  } else {
    s.negative = b.negative;
    s.digits = subtractmagnitudes(b.digits, a.digits);
  }
  trim(s);
  return s;
}

bignumber bigdifference(const bignumber &a, const bignumber &b) {
  bignumber minus = b;
  minus.negative = !b.negative;
  // Flipping the sign of a zero b would leave a negative zero, which bigcompare would put below 0.
  trim(minus);
  return bigsum(a, minus);
}

bignumber bigproduct(const bignumber &a, const bignumber &b) {
  bignumber p;
  p.negative = a.negative != b.negative;
  p.digits.assign(a.digits.size() + b.digits.size() + 1, 0);
  for (size_t i = 0; i < a.digits.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.digits.size(); ++j) {
      // Cannot overflow: (2^32 - 1)^2 plus a digit and a carry of at most 2^32 - 1 each is at most
      // 2^64 - 1.
      carry += uint64_t{a.digits[i]} * b.digits[j] + p.digits[i + j];
      p.digits[i + j] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    for (size_t k = i + b.digits.size(); carry != 0; ++k) {
      carry += p.digits[k];
      p.digits[k] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
  }
  trim(p);
  return p;
}

bignumber bigshifted(const bignumber &a, int bits) {
  bignumber s;
  s.negative = a.negative;
  s.digits.assign(static_cast<size_t>(bits / 32), 0);
  uint64_t carry = 0;
  for (uint32_t d : a.digits) {
    // The carry is below 2^(bits % 32) and the shifted digit is 0 in those bits, so the OR adds
    // them.
    carry |= uint64_t{d} << (bits % 32);
    s.digits.push_back(static_cast<uint32_t>(carry));
    carry >>= 32;
  }
  s.digits.push_back(static_cast<uint32_t>(carry));
  trim(s);
  return s;
}

// A bit at a time from the top, as by hand.
bignumber bigfloor(const bignumber &a, const bignumber &d) {
  bignumber q;
  bignumber rest;
  const bignumber divisor = {false, d.digits};
  q.digits.assign(a.digits.size(), 0);
  for (size_t at = a.digits.size() * 32; at-- > 0;) {
    // The rest is below the divisor before each step, so doubled and with the next bit added it is
    // below twice the divisor, and one subtraction is enough.
    rest = bigshifted(rest, 1);
    if (bit(a, at)) rest = bigsum(rest, bigof(1));
    if (bigcompare(rest, divisor) >= 0) {
      rest = bigdifference(rest, divisor);
      q.digits[at / 32] |= uint32_t{1} << (at % 32);
    }
  }
  trim(q);
  if (!a.negative) return q;
  q.negative = true;
  trim(q);
  // The quotient so far is cut towards zero, so a negative one with a rest goes one lower: -7 / 2
  // gives 3 rest 1, then -3 - 1 = -4.
  return rest.digits.empty() ? q : bigdifference(q, bigof(1));
}

int bigcompare(const bignumber &a, const bignumber &b) {
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  const int m = comparemagnitudes(a.digits, b.digits);
  return a.negative ? -m : m;
}

std::string bigdecimal(const bignumber &a) {
  std::string backwards;
  bignumber rest = {false, a.digits};
  const bignumber ten = bigof(10);
  while (!rest.digits.empty()) {
    const bignumber q = bigfloor(rest, ten);
    const bignumber d = bigdifference(rest, bigproduct(q, ten));
    backwards.push_back(
        static_cast<char>('0' + (d.digits.empty() ? 0 : d.digits[0])));
    rest = q;
  }
  if (backwards.empty()) backwards.push_back('0');
  if (a.negative) backwards.push_back('-');
  return std::string(backwards.rbegin(), backwards.rend());
}

bignumber bigpower(int bits) { return bigshifted(bigof(1), bits); }

// y = p / 2^k lies in [1, 2); squared, it doubles log2 y, whose next bit
// is 1 where the square reaches 2. Each square is cut to `working` bits,
// and an error in y grows less than threefold with each square that
// follows, so 800 bits more than those asked for leave 250 to spare.
bignumber referencelog(int p, int bits) {
  // Each logarithm takes `bits` long squarings and is asked for again for many intervals, so
  // results are kept by p and bits.
  static std::map<std::pair<int, int>, bignumber> known;
  const auto found = known.find({p, bits});
  if (found != known.end()) return found->second;
  const int working = 800 + bits;
  int whole = 0;
  while ((2 << whole) <= p) ++whole;
  // 2^whole is the largest power of 2 not above p: for p = 5, whole is 2 and y stands for 5 / 4 =
  // 1.25.
  bignumber y = bigshifted(bigof(p), working - whole);
  const bignumber two = bigpower(working + 1);
  bignumber fraction;
  // For 1.25 the squares are 1.56, 2.44 (halved to 1.22), 1.49 and 2.22, so the first bits are
  // 0101, or 0.3125 of the true 0.3219.
  for (int i = 0; i < bits; ++i) {
    y = shifteddown(bigproduct(y, y), working);
    fraction = bigshifted(fraction, 1);
    if (bigcompare(y, two) >= 0) {
      fraction = bigsum(fraction, bigof(1));
      y = shifteddown(y, 1);
    }
  }
  // For p = 5 and 4 bits this is 2 * 16 + 5 = 37, the floor of 16 * 2.3219.
  return known[{p, bits}] = bigsum(bigshifted(bigof(whole), bits), fraction);
}

bignumber referencesize(int64_t n, const std::vector<int64_t> &exponents,
                        int bits) {
  static const int primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
  bignumber sum;
  for (size_t p = 0; p < exponents.size(); ++p) {
    if (exponents[p] == 0) continue;
    // log2 2 is exactly 1, so the exponent of 2 brings no error; referenceslack leaves it out for
    // that reason. There may be at most nine exponents, one for each prime listed.
    const bignumber log =
        p == 0 ? bigpower(bits) : referencelog(primes[p], bits);
    sum =
        bigsum(sum, bigproduct(bigproduct(bigof(exponents[p]), bigof(n)), log));
  }
  return sum;
}

bignumber referenceslack(int64_t n, const std::vector<int64_t> &exponents,
                         bool positive) {
  bignumber sum;
  for (size_t p = 1; p < exponents.size(); ++p)
    if (exponents[p] != 0 && (exponents[p] > 0) == positive) {
      // The sign is cleared on the bignumber, as -e would overflow for INT64_MIN.
      bignumber e = bigof(exponents[p]);
      e.negative = false;
      sum = bigsum(sum, bigproduct(e, bigof(n)));
    }
  return sum;
}

std::string referencecell(const bignumber &size, int bits, int64_t times,
                          int64_t over, int decimals, bool plus) {
  // Rounding the magnitude and adding the sign later sends halves away from zero: 1.5 gives 2 and
  // -1.5 gives -2.
  const bignumber magnitude =
      bigproduct(bignumber{false, size.digits}, bigof(times));
  const bignumber whole = bigproduct(bigof(over), bigpower(bits));
  // floor(m / D + 1/2) = floor((2m + D) / 2D).
  const bignumber units =
      bigfloor(bigsum(bigshifted(magnitude, 1), whole), bigshifted(whole, 1));
  // `times` must already hold the factor 10^decimals, as 1200000 does for 1200 with 3 places; from
  // here on only the point is placed.
  const std::string digits = bigdecimal(units);
  // At least one digit stands before the point: 7 units with 3 places are padded to 0007 and
  // written 0.007.
  const size_t length =
      std::max(digits.size(), static_cast<size_t>(decimals) + 1);
  std::string cell;
  // Tested on the rounded units, not on the size, so a small negative size is written 0.000
  // without a sign.
  if (!units.digits.empty() && (size.negative || plus))
    cell.push_back(size.negative ? '-' : '+');
  for (size_t i = 0; i < length; ++i) {
    if (decimals > 0 && i == length - static_cast<size_t>(decimals))
      cell.push_back('.');
    cell.push_back(
        i + digits.size() < length ? '0' : digits[i + digits.size() - length]);
  }
  return cell;
}
