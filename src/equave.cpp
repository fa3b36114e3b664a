#include "equave.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "numbers.h"

namespace {

const uint64_t termlimit = uint64_t{1} << 31;
const limbs halfstep = {{0, uint64_t{1} << 63, 0, 0, 0}};

constexpr limbs unitsof(uint64_t whole) { return {{0, 0, whole, 0, 0}}; }

// log2 of the golden ratio, rounded down to 128 bits.
const limbs log2phi = {{0xe48fc7426f0c4428u, 0xb1b9d68a8e53425du, 0, 0, 0}};

int comparelimbs(const limbs &a, const limbs &b) {
  const limbs d = subtractlimbs(a, b);
  if (isnegative(d)) return -1;
  for (int i = 0; i < limbcount; ++i)
    if (d.limb[i] != 0) return 1;
  return 0;
}

// a times 2^128, where that stays below 2^319.
limbs shifted(const limbs &a) {
  return {{0, 0, a.limb[0], a.limb[1], a.limb[2]}};
}

// a over b, both above 0, rounded down, a bit at a time.
limbs dividelimbs(const limbs &a, const limbs &b) {
  limbs quotient = limbsof(0);
  limbs rest = limbsof(0);
  for (int bit = 64 * limbcount - 2; bit >= 0; --bit) {
    rest = addlimbs(rest, rest);
    rest.limb[0] |= a.limb[bit / 64] >> (bit % 64) & 1;
    if (comparelimbs(rest, b) >= 0) {
      rest = subtractlimbs(rest, b);
      quotient.limb[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }
  return quotient;
}

long double tolongdouble(const limbs &a) {
  if (isnegative(a)) return -tolongdouble(negatelimbs(a));
  long double value = 0;
  for (int i = limbcount - 1; i >= 0; --i)
    value =
        value * 18446744073709551616.0L + static_cast<long double>(a.limb[i]);
  return std::ldexp(value, -128);
}

// The primes of a whole number below 2^62 and their exponents, by trial
// division; `sign` 1 for a numerator, -1 for a denominator.
struct factored {
  int count;
  int64_t primes[32];
  int64_t exponents[32];
};

void factorinto(factored &f, uint64_t x, int sign) {
  const auto add = [&](uint64_t p, int64_t e) {
    for (int i = 0; i < f.count; ++i)
      if (f.primes[i] == static_cast<int64_t>(p)) {
        f.exponents[i] += e;
        return;
      }
    f.primes[f.count] = static_cast<int64_t>(p);
    f.exponents[f.count++] = e;
  };
  for (uint64_t p = 2; p * p <= x; ++p) {
    int64_t e = 0;
    for (; x % p == 0; x /= p) ++e;
    if (e != 0) add(p, sign * e);
  }
  if (x > 1) add(x, sign);
}

int64_t exponentof(const factored &f, int64_t p) {
  for (int i = 0; i < f.count; ++i)
    if (f.primes[i] == p) return f.exponents[i];
  return 0;
}

// Whether a/b is a rational power of the equave, and which: a and b below
// 2^31.
bool powerof(const equave &e, uint64_t a, uint64_t b, int64_t &numerator,
             int64_t &denominator) {
  factored x = {};
  factorinto(x, a, 1);
  factorinto(x, b, -1);
  int nonzero = 0;
  for (int i = 0; i < x.count; ++i) nonzero += x.exponents[i] != 0;
  if (nonzero == 0) {
    numerator = 0;
    denominator = 1;
    return true;
  }
  if (e.kind == phiequave) return false;
  factored of = {};
  int64_t scale = 1;  // log2 E is the vector of `of` over scale
  if (e.kind == centsequave) {
    of.count = 1;
    of.primes[0] = 2;
    of.exponents[0] = e.units;
    scale = 1200;
    for (int i = 0; i < e.places; ++i) scale *= 10;
  } else {
    factorinto(of, static_cast<uint64_t>(e.numerator), 1);
    factorinto(of, static_cast<uint64_t>(e.denominator), -1);
  }
  // x = E^t with t = exponent of x / exponent of E at any prime of E.
  int pivot = 0;
  while (of.exponents[pivot] == 0) ++pivot;
  const int64_t top = exponentof(x, of.primes[pivot]);
  const int64_t bottom = of.exponents[pivot];
  for (int i = 0; i < x.count; ++i)
    if (x.exponents[i] * bottom != exponentof(of, x.primes[i]) * top)
      return false;
  for (int i = 0; i < of.count; ++i)
    if (exponentof(x, of.primes[i]) * bottom != of.exponents[i] * top)
      return false;
  // log_E x = t, times scale where E is 2^(units / scale).
  numerator = top * scale;
  denominator = bottom;
  const int64_t g = std::gcd(numerator, denominator);
  numerator /= g;
  denominator /= g;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  return true;
}

// log2 h for h from 1 to maxharmonic: from `low` to below `low` + 1 unit.
limbs log2ofharmonic(int32_t h) {
  uint64_t twos = 0;
  for (; h % 2 == 0; h /= 2) ++twos;
  const harmoniclog &l = logof(h);
  return {{l.low, l.high, twos + static_cast<uint64_t>(l.whole), 0, 0}};
}

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// Whole digits from begin to end, up to `high`.
bool readterm(const char *begin, const char *end, uint64_t high,
              uint64_t &value, bool &past) {
  if (begin == end) return false;
  value = 0;
  past = false;
  for (const char *at = begin; at != end; ++at) {
    if (!isdigit(*at)) return false;
    if (value <= high) value = value * 10 + static_cast<uint64_t>(*at - '0');
  }
  past = value > high;
  return true;
}

void nameequave(equave &e) {
  char *at = e.text;
  if (e.kind == phiequave) {
    addtext(at, "φ");
    return;
  }
  if (e.kind == ratioequave) {
    at = addtext(addinteger(at, e.numerator), "/");
    addinteger(at, e.denominator);
    return;
  }
  int64_t scale = 1;
  for (int i = 0; i < e.places; ++i) scale *= 10;
  at = addinteger(at, e.units / scale);
  if (e.places > 0) {
    char digits[24];
    addinteger(digits, scale + e.units % scale);
    at = addtext(addtext(at, "."), digits + 1);
  }
  addtext(at, "c");
}

void setlogs(equave &e) {
  if (e.kind == phiequave) {
    e.low = log2phi;
    e.high = addlimbs(log2phi, limbsof(1));
  } else if (e.kind == centsequave) {
    uint64_t scale = 1200;
    for (int i = 0; i < e.places; ++i) scale *= 10;
    e.low = dividelimb(shifted(limbsof(e.units)), scale);
    e.high = addlimbs(e.low, limbsof(1));
  } else {
    const uint64_t a = static_cast<uint64_t>(e.numerator);
    const uint64_t b = static_cast<uint64_t>(e.denominator);
    const limbs size = subtractlimbs(log2below(a), log2below(b));
    const bool exact = (a & (a - 1)) == 0 && (b & (b - 1)) == 0;
    e.low = exact ? size : subtractlimbs(size, limbsof(8));
    e.high = exact ? size : addlimbs(size, limbsof(8));
  }
  e.octave = e.kind == ratioequave && e.numerator == 2 && e.denominator == 1;
}

}  // namespace

equave octaveequave() {
  static const equave octave = {ratioequave, 2,          1,          0,   0,
                                "2/1",       unitsof(1), unitsof(1), true};
  return octave;
}

// Cents that make a power of 2 below 2^31 are that ratio, so that 1200c is
// the octave itself.
equavestatus readequave(const char *begin, const char *end, equave &e) {
  e = equave{};
  const size_t length = static_cast<size_t>(end - begin);
  if ((length == 3 && std::memcmp(begin, "phi", 3) == 0) ||
      (length == 2 && std::memcmp(begin, "φ", 2) == 0)) {
    e.kind = phiequave;
  } else if (length > 1 && end[-1] == 'c') {
    const char *point = begin;
    while (point != end - 1 && *point != '.') ++point;
    uint64_t whole = 0;
    bool past = false;
    if (!readterm(begin, point, 37200, whole, past)) return notanequave;
    const char *decimals = point == end - 1 ? point : point + 1;
    if (point != end - 1 && decimals == end - 1) return notanequave;
    uint64_t fraction = 0;
    bool fractionpast = false;
    if (decimals != end - 1 &&
        !readterm(decimals, end - 1, UINT32_MAX, fraction, fractionpast))
      return notanequave;
    e.places = static_cast<int>(end - 1 - decimals);
    if (past || e.places > 9) return equavetermpast;
    int64_t scale = 1;
    for (int i = 0; i < e.places; ++i) scale *= 10;
    e.units =
        static_cast<int64_t>(whole) * scale + static_cast<int64_t>(fraction);
    if (e.units == 0) return equavenotabove1;
    if (e.units > 37200 * scale) return equavetermpast;
    e.kind = centsequave;
    while (e.places > 0 && e.units % 10 == 0) {
      e.units /= 10;
      --e.places;
    }
    if (e.places == 0 && e.units % 1200 == 0 && e.units / 1200 <= 30) {
      e.kind = ratioequave;
      e.numerator = int64_t{1} << (e.units / 1200);
      e.denominator = 1;
    }
  } else {
    const char *slash = begin;
    while (slash != end && *slash != '/') ++slash;
    uint64_t a = 0;
    uint64_t b = 1;
    bool past = false;
    bool bpast = false;
    if (!readterm(begin, slash, termlimit, a, past) ||
        (slash != end && !readterm(slash + 1, end, termlimit, b, bpast)))
      return notanequave;
    if (past || bpast || a >= termlimit || b >= termlimit)
      return equavetermpast;
    if (b == 0) return notanequave;
    if (a <= b) return equavenotabove1;
    const uint64_t g = std::gcd(a, b);
    e.kind = ratioequave;
    e.numerator = static_cast<int64_t>(a / g);
    e.denominator = static_cast<int64_t>(b / g);
  }
  nameequave(e);
  setlogs(e);
  return equaveok;
}

bool sameequave(const equave &a, const equave &b) {
  return std::strcmp(a.text, b.text) == 0;
}

char *addedname(char *at, int64_t n, const equave &e) {
  at = addinteger(at, n);
  if (e.kind == ratioequave && e.denominator <= 2 && e.numerator <= 3) {
    const char *const names[] = {"edo", "edt", "edf"};
    return addtext(at, names[e.numerator == 3 ? 1 + (e.denominator == 2) : 0]);
  }
  if (e.kind == ratioequave && e.denominator == 1)
    return addinteger(addtext(at, "ed"), e.numerator);
  return addtext(addtext(at, "ed"), e.text);
}

char *addequalsteps(char *at, int64_t n, const equave &e) {
  at = addtext(addinteger(at, n), n == 1 ? " equal step" : " equal steps");
  if (e.octave) return at;
  at = addtext(addtext(at, " of "), e.text);
  return addtext(addedname(addtext(at, " ("), n, e), ")");
}

char *addnfields(char *at, int64_t n, const equave &e) {
  at = addinteger(addtext(at, "\"n\":"), n);
  if (e.octave) return at;
  return addtext(addtext(addtext(at, ",\"equave\":\""), e.text), "\"");
}

long double log2ofequave(const equave &e) { return tolongdouble(e.low); }

// Each square of y in [1, 2) gives a bit of log2 y: a square of 2 or more
// is a 1, and is halved. y is held to 127 bits below its point and cut each
// time, which only lowers it, so the bits are a lower bound; each cut, of
// at most 2^-127 of y, lowers the logarithm of that square by 1.45 units
// of 2^-127, which weighs 2^-j at the j-th bit: less than 3 units in all,
// and the bits left out less than 1.
limbs log2below(uint64_t x) {
  const int whole = 63 - __builtin_clzll(x);
  if ((x & (x - 1)) == 0) return {{0, 0, static_cast<uint64_t>(whole), 0, 0}};
  unsignedwide y = static_cast<unsignedwide>(x) << (127 - whole);
  unsignedwide bits = 0;
  for (int i = 0; i < 128; ++i) {
    const uint64_t ylow = static_cast<uint64_t>(y);
    const uint64_t yhigh = static_cast<uint64_t>(y >> 64);
    const unsignedwide lowlow = unsignedwide{ylow} * ylow;
    const unsignedwide cross = unsignedwide{ylow} * yhigh;
    const unsignedwide highhigh = unsignedwide{yhigh} * yhigh;
    // y^2 = highhigh 2^128 + 2 cross 2^64 + lowlow, as high and low words.
    unsignedwide low = lowlow;
    unsignedwide high = highhigh;
    for (int twice = 0; twice < 2; ++twice) {
      const unsignedwide part = cross << 64;
      low += part;
      high += (cross >> 64) + (low < part ? 1 : 0);
    }
    bits <<= 1;
    if (high >> 127 != 0) {
      bits |= 1;
      y = high;
    } else {
      y = high << 1 | low >> 127;
    }
  }
  return {{static_cast<uint64_t>(bits), static_cast<uint64_t>(bits >> 64),
           static_cast<uint64_t>(whole), 0, 0}};
}

void takelogs(const equave &e, equavelogs &logs) {
  logs.of = e;
  for (int32_t h = 1; h <= maxharmonic; ++h) {
    equavelog &l = logs.logs[h];
    l.exact =
        powerof(e, static_cast<uint64_t>(h), 1, l.numerator, l.denominator);
    if (l.exact) {
      const limbs num = shifted(limbsof(l.numerator));
      l.low = dividelimb(num, static_cast<uint64_t>(l.denominator));
      l.high = addlimbs(l.low, limbsof(1));
      continue;
    }
    const limbs size = log2ofharmonic(h);
    l.low = dividelimbs(shifted(size), e.high);
    l.high = addlimbs(dividelimbs(shifted(addlimbs(size, limbsof(1))), e.low),
                      limbsof(1));
  }
}

equavelogs *newlogs(const equave &e) {
  equavelogs *logs = static_cast<equavelogs *>(std::malloc(sizeof(equavelogs)));
  if (logs != nullptr) takelogs(e, *logs);
  return logs;
}

namespace {

// N log_E x at its nearest step, exactly, where log_E x is
// numerator / denominator.
equavestep exactstep(int64_t n, int64_t numerator, int64_t denominator) {
  const signedwide twice = 2 * static_cast<signedwide>(n) * numerator;
  signedwide quotient = (twice + denominator) / (2 * denominator);
  if ((twice + denominator) % (2 * denominator) < 0) --quotient;
  const signedwide rest =
      static_cast<signedwide>(n) * numerator - quotient * denominator;
  return {
      static_cast<int64_t>(quotient),
      static_cast<long double>(rest) / static_cast<long double>(denominator)};
}

const signedwide stepbound = signedwide{1} << 62;

}  // namespace

bool nearestinequave(const equavelogs &logs, int64_t n, int32_t h,
                     equavestep &step) {
  const equavelog &l = logs.logs[h];
  if (l.exact) {
    step = exactstep(n, l.numerator, l.denominator);
    return step.steps < stepbound;
  }
  const limbs low =
      addlimbs(timeslimb(l.low, static_cast<uint64_t>(n)), halfstep);
  const limbs high =
      addlimbs(timeslimb(l.high, static_cast<uint64_t>(n)), halfstep);
  const signedwide steps = wholeof(low);
  if (low.limb[4] != 0 || high.limb[4] != 0 || wholeof(high) != steps ||
      steps >= stepbound)
    return false;
  step.steps = static_cast<int64_t>(steps);
  step.offset = std::ldexp(static_cast<long double>(static_cast<signedwide>(
                               restof(low) - restof(halfstep))),
                           -128);
  return true;
}

bool closestcounts(const equavelogs &logs, int64_t n, int64_t *val) {
  for (int p = 0; p < maxprimes; ++p) {
    equavestep s;
    if (!nearestinequave(logs, n, primes[p], s)) return false;
    val[p] = s.steps;
  }
  return true;
}

namespace {

// log_E of a ratio of the primes from their logarithms' bounds, and its
// terms, where they are below 2^31.
struct ratiobounds {
  limbs low;
  limbs high;
  uint64_t numerator;
  uint64_t denominator;
  bool terms;
};

ratiobounds boundsof(const equavelogs &logs, const int *exponents) {
  ratiobounds r = {limbsof(0), limbsof(0), 1, 1, true};
  for (int p = 0; p < maxprimes; ++p) {
    const int e = exponents[p];
    if (e == 0) continue;
    const equavelog &l = logs.logs[primes[p]];
    const uint64_t m = static_cast<uint64_t>(e < 0 ? -e : e);
    if (e > 0) {
      r.low = addlimbs(r.low, timeslimb(l.low, m));
      r.high = addlimbs(r.high, timeslimb(l.high, m));
    } else {
      r.low = subtractlimbs(r.low, timeslimb(l.high, m));
      r.high = subtractlimbs(r.high, timeslimb(l.low, m));
    }
    uint64_t &term = e > 0 ? r.numerator : r.denominator;
    for (uint64_t i = 0; i < m && r.terms; ++i) {
      term *= static_cast<uint64_t>(primes[p]);
      r.terms = term < termlimit;
    }
  }
  return r;
}

}  // namespace

// A ratio that is a rational power of E may lie on a half step, where its
// bounds cannot tell; one that is not never does, and its bounds tell.
bool ratioinequave(const equavelogs &logs, int64_t n, const int *exponents,
                   equavestep &step, long double &size) {
  const ratiobounds r = boundsof(logs, exponents);
  const uint64_t un = static_cast<uint64_t>(n);
  const limbs low = timeslimb(r.low, un);
  const limbs high = timeslimb(r.high, un);
  size = tolongdouble(low);
  const limbs lowup = addlimbs(low, halfstep);
  const signedwide steps = wholeof(lowup);
  if (wholeof(addlimbs(high, halfstep)) == steps && steps < stepbound &&
      steps > -stepbound) {
    step.steps = static_cast<int64_t>(steps);
    step.offset = std::ldexp(static_cast<long double>(static_cast<signedwide>(
                                 restof(lowup) - restof(halfstep))),
                             -128);
    return true;
  }
  int64_t numerator = 0;
  int64_t denominator = 1;
  if (!r.terms ||
      !powerof(logs.of, r.numerator, r.denominator, numerator, denominator))
    return false;
  step = exactstep(n, numerator, denominator);
  size = static_cast<long double>(step.steps) + step.offset;
  return true;
}

bool withinequave(const equavelogs &logs, const int *exponents, bool &within) {
  const ratiobounds r = boundsof(logs, exponents);
  const equave &e = logs.of;
  if (e.kind == ratioequave && r.terms) {
    within = static_cast<unsignedwide>(r.numerator) *
                 static_cast<uint64_t>(e.denominator) <=
             static_cast<unsignedwide>(e.numerator) * r.denominator;
    return true;
  }
  const limbs one = unitsof(1);
  within = comparelimbs(r.high, one) <= 0;
  return within || comparelimbs(r.low, one) > 0;
}

namespace {

// The error of a harmonic's nearest step, in units of 2^-128 of a step:
// from `low` to `high`.
struct errorbounds {
  limbs low;
  limbs high;
  int64_t steps;
};

bool errorof(const equavelogs &logs, int64_t n, int32_t h, errorbounds &e) {
  equavestep step;
  if (!nearestinequave(logs, n, h, step)) return false;
  const equavelog &l = logs.logs[h];
  const limbs whole = shifted(limbsof(step.steps));
  e.steps = step.steps;
  e.low = subtractlimbs(whole, timeslimb(l.high, static_cast<uint64_t>(n)));
  e.high = subtractlimbs(whole, timeslimb(l.low, static_cast<uint64_t>(n)));
  return true;
}

// Whether the errors of a and b lie 1/2 of a step or more apart: 1 if so,
// 0 if not, -1 where the bounds cannot tell. Where their bounds do not
// tell, a/b that is a rational power of E gives the difference exactly; a
// difference of 1/2 is not less than 1/2.
int apart(const equavelogs &logs, int64_t n, int32_t a, const errorbounds &ea,
          int32_t b, const errorbounds &eb) {
  const limbs low = subtractlimbs(ea.low, eb.high);
  const limbs high = subtractlimbs(ea.high, eb.low);
  const limbs minushalf = negatelimbs(halfstep);
  if (comparelimbs(low, halfstep) >= 0 || comparelimbs(high, minushalf) <= 0)
    return 1;
  if (comparelimbs(high, halfstep) < 0 && comparelimbs(low, minushalf) > 0)
    return 0;
  const int32_t g = std::gcd(a, b);
  int64_t numerator = 0;
  int64_t denominator = 1;
  if (!powerof(logs.of, static_cast<uint64_t>(a / g),
               static_cast<uint64_t>(b / g), numerator, denominator))
    return -1;
  // |(sa - sb) - N t| >= 1/2, times 2 denominator.
  signedwide twice =
      2 * (static_cast<signedwide>(ea.steps - eb.steps) * denominator -
           static_cast<signedwide>(n) * numerator);
  if (twice < 0) twice = -twice;
  return twice >= denominator ? 1 : 0;
}

}  // namespace

namespace {

// Puts a step count into an open-addressed table of `mask` + 1 entries,
// where 0 is empty; false if it was there already.
bool insertsteps(uint64_t *table, uint64_t mask, int64_t steps) {
  return insertkey(table, mask,
                   static_cast<uint64_t>(steps) ^ uint64_t{1} << 63);
}

// A new harmonic widens the spread of the errors only where it lies 1/2
// or more from one before it; the bounds of the spread so far tell at once
// for most, and only where they cannot is it held to each.
bool consistentupto(const equavelogs &logs, int64_t n, errorbounds *errors,
                    consistencylimits &limits) {
  limits.consistent = maxharmonic;
  limbs highest = limbsof(0);
  limbs lowest = limbsof(0);
  for (int32_t h = 1; h <= maxharmonic; ++h) {
    errorbounds &e = errors[h];
    if (!errorof(logs, n, h, e)) return false;
    if (comparelimbs(e.high, highest) > 0) highest = e.high;
    if (comparelimbs(e.low, lowest) < 0) lowest = e.low;
    if (comparelimbs(subtractlimbs(highest, lowest), halfstep) < 0) continue;
    for (int32_t j = 1; j < h; ++j) {
      const int verdict = apart(logs, n, h, e, j, errors[j]);
      if (verdict < 0) return false;
      if (verdict == 1) {
        limits.consistent = h - 1;
        return true;
      }
    }
  }
  return true;
}

}  // namespace

// Under consistency a/b lands on the steps of a less those of b; each new
// harmonic brings the ratios to the smaller ones that share no factor with
// it, the others being there already.
bool equaveconsistency(const equavelogs &logs, int64_t n,
                       consistencylimits &limits) {
  errorbounds *errors = static_cast<errorbounds *>(
      std::malloc((maxharmonic + 1) * sizeof(errorbounds)));
  if (errors == nullptr) return false;
  if (!consistentupto(logs, n, errors, limits)) {
    std::free(errors);
    return false;
  }
  const uint64_t q = static_cast<uint64_t>(limits.consistent);
  uint64_t size = 16;
  while (size < 2 * (q * q + 1)) size *= 2;
  uint64_t *table =
      static_cast<uint64_t *>(std::calloc(size, sizeof(uint64_t)));
  if (table == nullptr) {
    std::free(errors);
    return false;
  }
  limits.distinct = limits.consistent;
  insertsteps(table, size - 1, 0);
  for (int32_t h = 2;
       h <= limits.consistent && limits.distinct == limits.consistent; ++h)
    for (int32_t b = 1; b < h; ++b) {
      if (std::gcd(h, b) != 1) continue;
      const int64_t up = errors[h].steps - errors[b].steps;
      if (!insertsteps(table, size - 1, up) ||
          !insertsteps(table, size - 1, -up)) {
        limits.distinct = h - 1;
        break;
      }
    }
  std::free(table);
  std::free(errors);
  return true;
}
