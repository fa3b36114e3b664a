/*
 * Reads integers, ranges, vals and commas from text, and words the message for text that does not
 * fit. The integer and range readers return a status and leave the wording to their caller; the
 * val and comma readers write the message themselves and return false. A val is first checked for
 * faults of form, then goes to one of two readers, for N with warts or for a list of counts, and
 * both take their numbers through parseinteger. User text is quoted in messages through echoof,
 * which bounds its length.
 */
#include "values.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "aligned.h"
#include "ratios.h"

// The result is false so that a reader can write its message and fail in one return statement.
// Only a pointer comes in, so each buffer passed has to hold messagesize bytes; a longer message
// is cut there. Callers pass echoof(...).text of a temporary, which lives until the call is over,
// so that pointer must not be kept.
bool say(char *message, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, messagesize, format, args);
  va_end(args);
  return false;
}

echo echoof(const char *text, size_t length) {
  // Zeroed first, so that the short copy below, which brings no terminator, still ends in one.
  echo e = {};
  if (length <= echobytes) {
    std::memcpy(e.text, text, length);
    return e;
  }
  // The 3 bytes held back are for the ellipsis in UTF-8. Its terminator is copied with it, so the
  // echo's text needs room for echobytes + 1.
  const size_t cut = wholecharacters(text, length, echobytes - 3);
  std::memcpy(e.text, text, cut);
  std::memcpy(e.text + cut, "…", sizeof "…");
  return e;
}

echo echoof(const char *text) { return echoof(text, std::strlen(text)); }

// Takes one optional sign, then digits alone; a sign by itself or an empty text is notanumber and
// leaves value as it was. Out of range, value is still set. The bounds must lie within INT64_MAX /
// 100 either way, because a longer number stops growing just past that: twenty nines stay at
// seventeen. The digits after that are still checked, so a stray letter among them gives
// notanumber.
numberstatus parseinteger(const char *text, const char *end, int64_t low,
                          int64_t high, int64_t &value) {
  const bool negative = text != end && *text == '-';
  if (text != end && (*text == '+' || *text == '-')) ++text;
  if (text == end) return notanumber;
  int64_t magnitude = 0;
  for (; text != end; ++text) {
    if (*text < '0' || *text > '9') return notanumber;
    // Past INT64_MAX / 100 a number is beyond every range asked for, so it
    // stops growing there, where one more digit cannot overflow.
    if (magnitude <= INT64_MAX / 100) magnitude = magnitude * 10 + *text - '0';
  }
  value = negative ? -magnitude : magnitude;
  return value < low || value > high ? outofrange : numberok;
}

numberstatus parseinteger(const char *text, int64_t low, int64_t high,
                          int64_t &value) {
  return parseinteger(text, text + std::strlen(text), low, high, value);
}

// Both ends are read before either is judged, so a malformed end outranks one out of range. "..5"
// fails on its empty first end and "1...5" on ".5". The order of the two ends is not compared.
numberstatus readrange(const char *text, int64_t low, int64_t high,
                       int64_t &first, int64_t &last) {
  const char *dots = std::strstr(text, "..");
  if (dots == nullptr) return notanumber;
  const numberstatus a = parseinteger(text, dots, low, high, first);
  const numberstatus b = parseinteger(dots + 2, low, high, last);
  if (a == notanumber || b == notanumber) return notanumber;
  return a == outofrange ? a : b;
}

namespace {

const char bra[] = "⟨";
const size_t bralength = sizeof bra - 1;

bool unreadable(char *message, const char *text) {
  return say(message,
             "the val '%s' is neither N with warts nor a list of step counts",
             echoof(text).text);
}

bool nmissing(char *message, const char *text, int64_t largest) {
  return say(message, "the val '%s' needs an N from 1 to %lld",
             echoof(text).text, static_cast<long long>(largest));
}

// N followed by letters, each a wart that moves one prime to its next
// closest number of steps: b for 3, c for 5 and on to i for 23; or p alone,
// the closest counts.
bool readwarts(const char *text, int64_t largest, valtext &v, char *message) {
  const char *letters = text;
  while (*letters >= '0' && *letters <= '9') ++letters;
  if (parseinteger(text, letters, 1, largest, v.n) != numberok)
    return nmissing(message, text, largest);
  if (std::strcmp(letters, "p") == 0) return true;
  for (const char *at = letters; *at != '\0'; ++at) {
    if (*at == 'a')
      return say(message, "the val '%s' has the wart a: 2 always maps to N",
                 echoof(text).text);
    if (*at < 'b' || *at > 'i')
      return say(message,
                 "the val '%s' has an unknown wart '%c' (b for 3, c for 5, "
                 "and on to i for 23, or p alone)",
                 echoof(text).text, *at);
    if (at != letters && *at < at[-1])
      return say(message,
                 "the val '%s' has its warts out of alphabetical order",
                 echoof(text).text);
    // The index counts primes from 2 at 0, so b is 1 for 3 and i is 8 for 23. A letter may repeat,
    // as the order test refuses only a fall: 17c gives warts[2] = 1 and 17cc gives 2.
    ++v.warts[*at - 'a'];
  }
  return true;
}

// The step counts from `at` to `end`, separated by commas or spaces.
bool readcounts(const char *text, const char *at, const char *end,
                int64_t largest, valtext &v, char *message) {
  for (;;) {
    while (at != end && *at == ' ') ++at;
    if (at == end) break;
    // One comma is passed over, and only after a count. A leading, doubled or trailing comma
    // therefore leaves an empty piece, which parseinteger refuses: "12,,19" and "12,19," are both
    // unreadable.
    if (v.count > 0 && *at == ',') {
      ++at;
      while (at != end && *at == ' ') ++at;
    }
    const char *start = at;
    while (at != end && *at != ' ' && *at != ',') ++at;
    int64_t value = 0;
    // The first count is where 2 maps, which is N itself, so it has N's range; the later ones may
    // be zero or negative.
    const int64_t low = v.count == 0 ? 1 : -maxcount;
    const int64_t high = v.count == 0 ? largest : maxcount;
    const numberstatus status = parseinteger(start, at, low, high, value);
    if (status != numberok && v.count == 0 && start != at)
      return nmissing(message, text, largest);
    if (status == outofrange)
      return say(message,
                 "the val '%s' has the step count %s, out of range "
                 "(-%lld to %lld)",
                 echoof(text).text,
                 echoof(start, static_cast<size_t>(at - start)).text,
                 static_cast<long long>(maxcount),
                 static_cast<long long>(maxcount));
    if (status != numberok) return unreadable(message, text);
    // Counts past maxprimes are checked and counted but not stored, so count can exceed the number
    // of steps held.
    if (v.count < maxprimes) v.steps[v.count] = value;
    ++v.count;
  }
  v.n = v.steps[0];
  return true;
}

}  // namespace

// The faults of form that neither N with warts nor a list of counts may
// have are named first.
bool readval(const char *text, int64_t largest, valtext &v, char *message) {
  // The readers below add to warts and count and test count for the first entry, so they need them
  // to start at zero.
  v = valtext{};
  v.text = text;
  const size_t length = std::strlen(text);
  const char last = length > 0 ? text[length - 1] : '\0';
  const bool angled = length > 0 && *text == '<';
  const bool opened =
      angled || (length >= bralength && std::memcmp(text, bra, bralength) == 0);
  const size_t open = !opened ? 0 : angled ? 1 : bralength;
  // Any bracket at either end counts, so that a wrong or half pair such as "[12 19]", "<12 19>" or
  // "12 19]" gets the message about brackets.
  const bool bracketed =
      opened || (length > 0 && (*text == '[' || last == ']' || last == '>'));
  if (bracketed && (!opened || last != ']' || length < open + 1))
    return say(message,
               "the val '%s' is not bracketed as a val is: < or ⟨, the step "
               "counts, then ], as in <12 19 28 34 42 44]",
               echoof(text).text);
  const char *body = text + open;
  while (*body == ' ') ++body;
  // parseinteger would take "+12" as 12, so a sign on N has to be refused before it gets there.
  if (*body == '+' || *body == '-')
    return say(message,
               "the val '%s' has a sign before its N, which is from 1 to "
               "%lld and written without one",
               echoof(text).text, static_cast<long long>(largest));
  const char *after = body;
  while (*after >= '0' && *after <= '9') ++after;
  const bool letters =
      (*after >= 'a' && *after <= 'z') || (*after >= 'A' && *after <= 'Z');
  const char *space = std::strchr(text, ' ');
  const char *comma = std::strchr(text, ',');
  if (letters && (bracketed || space || comma))
    return say(message,
               "the val '%s' has %s: N and its warts are written together, "
               "as in 17c",
               echoof(text).text,
               bracketed ? "brackets"
               : space   ? "a space"
                         : "a comma");
  // A bare 17 is read as N with no warts, while "<17]" is a list of one count.
  v.haswarts = !bracketed && !space && !comma && *text >= '0' && *text <= '9';
  if (v.haswarts) return readwarts(text, largest, v, message);
  return readcounts(text, text + open, text + length - (bracketed ? 1 : 0),
                    largest, v, message);
}

// Any status but zeroterm and termpast is reported by prime: a negative value stands for a factor
// left unsplit, shown without its sign, and a positive one for a prime.
bool sayterms(char *message, ratiostatus status, const char *what,
              const char *begin, size_t length, int64_t prime) {
  const echo shown = echoof(begin, length);
  if (status == zeroterm)
    return say(message, "the %s '%s' has a zero term", what, shown.text);
  if (status == termpast)
    return say(message,
               "the %s '%s' has a term past 2^63 - 1 (9223372036854775807)",
               what, shown.text);
  if (prime < 0)
    return say(message,
               "the %s '%s' has the factor %lld, whose primes are above 23",
               what, shown.text, static_cast<long long>(-prime));
  return say(message, "the %s '%s' has the prime %lld, above 23", what,
             shown.text, static_cast<long long>(prime));
}

bool readcomma(const char *begin, const char *end, int64_t *exponents,
               char *message) {
  const size_t length = static_cast<size_t>(end - begin);
  const echo shown = echoof(begin, length);
  for (int p = 0; p < maxprimes; ++p) exponents[p] = 0;
  if (isexponents(begin, end)) {
    const char *bad = nullptr;
    const char *badend = nullptr;
    switch (readexponents(begin, end, exponents, bad, badend)) {
      case ratiook:
        return true;
      case termpast:
        return say(message, "the comma '%s' has the exponent %s, past 64 bits",
                   shown.text,
                   echoof(bad, static_cast<size_t>(badend - bad)).text);
      case primepast:
        return say(message,
                   "the comma '%s' has an exponent for a prime above 23",
                   shown.text);
      case notabove1:
        return say(message,
                   "the comma '%s' is 1/1, which every N sends to step 0",
                   shown.text);
      default:
        return say(
            message,
            "invalid comma '%s': a ratio such as 81/80, or the exponents "
            "of 2, 3, 5 and on, as in [-4 4 -1> or |-4 4 -1>",
            shown.text);
    }
  }
  // A ratio below 1/1 is read the other way up.
  givenratio r;
  int64_t prime = 0;
  const char *bar = begin;
  while (bar != end && *bar != '/' && *bar != ':') ++bar;
  ratiostatus status = readratio(begin, end, r, prime);
  // Without a bar there are no two terms to swap. 80/81 is read again as 81/80 and gives the
  // exponents -4, 4, -1; 1/1 swaps to itself and is still notabove1, which the switch below
  // reports.
  if (status == notabove1 && bar != end) {
    // Both terms are read and below 2^63, so their digits but the leading
    // zeros fit here, the other way up, and the parser allocates nothing.
    char flipped[48];
    // The last digit is kept even when it is 0, so a term never becomes empty. Two terms of at
    // most 19 digits and the slash take 39 of the 48 bytes.
    const auto digits = [](char *at, const char *from, const char *to) {
      while (from != to - 1 && *from == '0') ++from;
      std::memcpy(at, from, static_cast<size_t>(to - from));
      return at + (to - from);
    };
    char *at = digits(flipped, bar + 1, end);
    *at++ = '/';
    at = digits(at, begin, bar);
    status = readratio(flipped, at, r, prime);
  }
  switch (status) {
    case ratiook:
      break;
    case notabove1:
      return say(message,
                 "the comma '%s' is 1/1, which every N sends to step 0",
                 shown.text);
    case termpast:
    case primepast:
      return sayterms(message, status, "comma", begin, length, prime);
    default:
      return say(message,
                 "invalid comma '%s': a ratio such as 81/80, or the "
                 "exponents of 2, 3, 5 and on, as in [-4 4 -1> or |-4 4 -1>",
                 shown.text);
  }
  for (int p = 0; p < maxprimes; ++p) exponents[p] = r.exponents[p];
  return true;
}
