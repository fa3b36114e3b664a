#include "reference.h"

#include <cmath>
#include <sstream>

namespace {

const int primes[6] = {2, 3, 5, 7, 11, 13};
const int bounds[6] = {16, 10, 7, 5, 4, 4};
const int64_t maxterm = 99999;

int64_t power(int64_t base, int exponent) {
  int64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

int limitof(int e7, int e11, int e13) {
  if (e13 != 0) return 3;
  if (e11 != 0) return 2;
  if (e7 != 0) return 1;
  return 0;
}

}  // namespace

std::array<int64_t, 6> referencemapping(int32_t n) {
  const double constants[6] = {1.0,
                               1.584962500721156,
                               2.321928094887361,
                               2.807354922057603,
                               3.459431618637297,
                               3.700439718141091};
  std::array<int64_t, 6> steps{};
  const double x = n;
  steps[0] = static_cast<int64_t>(std::floor(x + 0.5));
  for (int p = 1; p < 6; ++p) {
    const double product = x * constants[p];
    steps[p] = static_cast<int64_t>(std::floor(product + 0.5));
  }
  return steps;
}

template <typename sum>
referencetables referencesearch(int32_t n, int64_t first, int64_t last) {
  referencetables tables;
  tables.first = first;
  if (last < first) return tables;
  for (auto &limit : tables.limits)
    limit.assign(last - first + 1, referenceentry{0, 0, INT64_MAX});

  std::array<sum, 6> m;
  const std::array<int64_t, 6> mapped = referencemapping(n);
  for (int p = 0; p < 6; ++p) m[p] = static_cast<sum>(mapped[p]);
  int64_t powers[6][17];
  for (int p = 0; p < 6; ++p)
    for (int e = 0; e <= bounds[p]; ++e) powers[p][e] = power(primes[p], e);

  sum start = 0;
  for (int p = 0; p < 6; ++p) start -= bounds[p] * m[p];

  // Each level's sum is its own exponent's share added to the sum handed
  // down, so that no sum is formed past the last exponent of a loop.
  for (int e13 = -4; e13 <= 4; ++e13) {
    const sum s13 = start + (e13 + 4) * m[5];
    for (int e11 = -4; e11 <= 4; ++e11) {
      const sum s11 = s13 + (e11 + 4) * m[4];
      for (int e7 = -5; e7 <= 5; ++e7) {
        const sum s7 = s11 + (e7 + 5) * m[3];
        for (int e5 = -7; e5 <= 7; ++e5) {
          const sum s5 = s7 + (e5 + 7) * m[2];
          for (int e3 = -10; e3 <= 10; ++e3) {
            const sum s3 = s5 + (e3 + 10) * m[1];
            for (int e2 = -16; e2 <= 16; ++e2) {
              const sum s = s3 + (e2 + 16) * m[0];
              if (s < first || s > last) continue;
              const int exponents[6] = {e2, e3, e5, e7, e11, e13};
              int64_t numerator = 1;
              int64_t denominator = 1;
              for (int p = 0; p < 6; ++p) {
                if (exponents[p] > 0)
                  numerator *= powers[p][exponents[p]];
                else
                  denominator *= powers[p][-exponents[p]];
              }
              if (numerator > maxterm || denominator > maxterm) continue;
              const int64_t cost = numerator * denominator;
              for (int t = limitof(e7, e11, e13); t < 4; ++t) {
                referenceentry &entry = tables.limits[t][s - first];
                if (cost < entry.cost) entry = {numerator, denominator, cost};
              }
            }
          }
        }
      }
    }
  }
  return tables;
}

template referencetables referencesearch<int32_t>(int32_t, int64_t, int64_t);
template referencetables referencesearch<int64_t>(int32_t, int64_t, int64_t);

const char referencehead[] =
    "<code><nowiki>{| class=\"wikitable\"</nowiki><br>|-<br>| | Step<br>"
    "| | Five limit<br>| | Seven limit<br>| | Eleven limit<br>"
    "| | Thirteen limit<br>";
const char referencefoot[] = "|}</code>";

std::string referencerows(const referencetables &tables) {
  std::ostringstream out;
  for (size_t i = 0; i < tables.limits[0].size(); ++i) {
    out << "|-<br>| | " << tables.first + static_cast<int64_t>(i) << "<br>";
    for (const auto &limit : tables.limits) {
      const referenceentry &entry = limit[i];
      out << "| | ";
      if (entry.numerator == 0 && entry.denominator == 0)
        out << "?";
      else
        out << entry.numerator << "/" << entry.denominator;
      out << "<br>";
    }
  }
  return out.str();
}
