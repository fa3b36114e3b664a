#!/usr/bin/env python3
"""How near N * log2(r) can come to a half, for every odd part r of the
primes 3 to 23 with both terms at most 99999 and every N below 2^31.

If |N log2 r - (k + 1/2)| < e, then (2k + 1) / 2N, in lowest terms p/q with
q <= 2^32, lies within 2e/q of log2 r, so it is a convergent p_k/q_k of
log2 r, and then 1/(q_k (a_(k+1) + 2)) < 2e: the partial quotient after it
exceeds 1/(2 e q_k) - 2. This prints the largest partial quotient that
follows a convergent with q_k <= 2^32, over all those r; with it, e is at
least 1/(2 q_k (a_(k+1) + 2)). It also prints the most prime factors, with
their multiplicity, that the numerator and denominator of one r have.
"""
from decimal import Decimal, getcontext
from pathlib import Path
import re
import sys

getcontext().prec = 90
primes = [3, 5, 7, 11, 13, 17, 19, 23]
logs = [Decimal(p).ln() / Decimal(2).ln() for p in primes]
limit = 99999
qmax = 2 ** 32


def oddparts(i, numerator, denominator, exponents):
    if i == len(primes):
        yield exponents
        return
    p = primes[i]
    e = 0
    power = 1
    while numerator * power <= limit:
        yield from oddparts(i + 1, numerator * power, denominator, exponents + [e])
        e += 1
        power *= p
    e = -1
    power = p
    while denominator * power <= limit:
        yield from oddparts(i + 1, numerator, denominator * power, exponents + [e])
        e -= 1
        power *= p


def checkfixedlogs():
    """Each fixed-point logarithm of src/walk.h must be
    floor(log2 p * 2^91): a constant off by a few units moves no test of
    whole tables, so it is checked against the logarithm itself."""
    source = (Path(__file__).parent.parent / "src" / "walk.h").read_text()
    words = re.findall(r"fixedof\((0x[0-9a-f]+), (0x[0-9a-f]+)\)", source)
    if len(words) != len(primes):
        sys.exit(f"expected {len(primes)} fixed-point logarithms in "
                 f"src/walk.h, found {len(words)}")
    for p, log, (high, low) in zip(primes, logs, words):
        fixed = int(high, 16) << 64 | int(low, 16)
        scaled = log * 2 ** 91
        if fixed != int(scaled):
            sys.exit(f"the fixed-point logarithm of {p} is {fixed}, not "
                     f"floor(log2 {p} * 2^91) = {int(scaled)}")
    print(f"the fixed-point logarithms of {primes[0]} to {primes[-1]} are "
          f"floor(log2 p * 2^91)")


checkfixedlogs()
if "--logs" in sys.argv:
    sys.exit(0)

# For each prime and each way its logarithm could move, the (N, r) that the
# least such move misrounds: N = q/2 for a convergent p/q of log2 r with p
# odd and q even lies (q log2 r - p) / 2 from a half.
closest = {}
worst = (0, None, 0)
product = 0
factors = 0
count = 0
for exponents in oddparts(0, 1, 1, []):
    if not any(exponents):
        continue
    count += 1
    factors = max(factors, sum(abs(e) for e in exponents))
    x = sum(e * l for e, l in zip(exponents, logs))
    sign = 1 if x > 0 else -1
    x = abs(x)
    x_0 = x
    # Continued fraction of x; q_(-1) = 0, q_0 = 1.
    q_prev, q = 0, 1
    a = int(x)
    x -= a
    while True:
        x = 1 / x
        a = int(x)
        x -= a
        # a is a_(k+1), following the convergent whose denominator is q.
        if a > worst[0]:
            worst = (a, exponents, q)
        product = max(product, q * (a + 2))
        q_prev, q = q, a * q + q_prev
        p = round(q * x_0)
        if q % 2 == 0 and p % 2 == 1 and q // 2 < 2 ** 31:
            offset = (q * x_0 - p) / 2 * sign  # N log2 r less the half
            n = q // 2
            for i, e in enumerate(exponents):
                if e == 0:
                    continue
                # A move of the logarithm by u units shifts N log2 r by
                # n e u 2^-91; it misrounds once it reaches the half.
                units = abs(offset) * 2 ** 91 / (n * abs(e))
                way = 1 if offset * e < 0 else -1
                if (i, way) not in closest or units < closest[(i, way)][0]:
                    closest[(i, way)] = (units, n, exponents, offset)
        if q > qmax:
            break
print(f"{count} odd parts; largest partial quotient {worst[0]} after a "
      f"convergent with denominator {worst[2]}, exponents of 3..23 {worst[1]}")
print(f"largest q_k (a_(k+1) + 2): {product}; so |N log2 r - (k + 1/2)| > "
      f"{1 / (2 * product):.3e}")
print(f"most prime factors of a numerator and a denominator together: "
      f"{factors}")

print("the least move of each logarithm that misrounds a value (the "
      "fixture of tests/searchtest.cpp):")
for (i, way), (units, n, exponents, offset) in sorted(closest.items()):
    numerator = denominator = 1
    for p, e in zip(primes, exponents):
        if e > 0:
            numerator *= p ** e
        else:
            denominator *= p ** -e
    print(f"  {primes[i]:2} {'raised' if way > 0 else 'lowered'} by "
          f"{float(units):8.0f} units: N = {n}, {numerator}/{denominator}, "
          f"{float(offset):+.2e} from a half")

# The fixed point's comment in src/walk.h holds while its error, less
# than `factors` units of 2^-91 times 2^31, stays below the nearest that a
# value comes to a half.
error = factors * 2 ** 31 / 2 ** 91
if error >= 1 / (2 * product):
    sys.exit(f"the fixed point's error {error:.3e} is not below "
             f"{1 / (2 * product):.3e}")
print(f"the fixed point's error is below {error:.3e}: it cannot misround")
