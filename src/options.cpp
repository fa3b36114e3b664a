/*
 * Turns the command line into one options value and fills in what it left open. parseoptions goes
 * through the arguments with getopt_long, hands an option's text to its parser and notes in
 * `given` which options came; what depends on several options, such as the table, the limits and
 * the val, is settled after the loop by fitstable and then applyval. A parser that meets a fault
 * writes a message through misused, which also sets `act` to misuse, and its false ends the
 * reading at that first fault. For a table to be written, completesettings comes next, taking N
 * from the stream if none was given and working out the val, and then stepsofn, which needs that
 * N.
 */
#include "options.h"

#include <getopt.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "columns.h"
#include "ratios.h"
#include "tables.h"

namespace {

// The integer that the characters from `text` to `end` spell: an optional
// sign, then decimal digits and nothing else, from low to high.
enum numberstatus { numberok, notanumber, outofrange };

// Reads the whole text before it looks at the range, so a stray letter after twenty digits gives
// notanumber and not outofrange. `value` is stored for numberok and outofrange alike and left as
// it was for notanumber; parsen relies on that to keep an N that is too large.
numberstatus parseinteger(const char *text, const char *end, int64_t low,
                          int64_t high, int64_t &value) {
  const bool negative = text != end && *text == '-';
  if (text != end && (*text == '+' || *text == '-')) ++text;
  // Empty text and a sign alone both end here, so a missing number in a list or a range is not
  // read as 0.
  if (text == end) return notanumber;
  // Thirty nines stop growing at seventeen of them: 9999999999999999 is still below INT64_MAX /
  // 100 = 92233720368547758 and takes one more digit, 99999999999999999 is above it and takes
  // none. The loop still goes on to the end, to find characters that are no digits.
  int64_t magnitude = 0;
  for (; text != end; ++text) {
    if (*text < '0' || *text > '9') return notanumber;
    // Past INT64_MAX / 100 a number is beyond every range asked for, so it
    // stops growing there, where one more digit cannot overflow.
    if (magnitude <= INT64_MAX / 100) magnitude = magnitude * 10 + *text - '0';
  }
  // The magnitude stays below 10^18, so its negation fits as well.
  value = negative ? -magnitude : magnitude;
  return value < low || value > high ? outofrange : numberok;
}

// The same for text that runs up to its terminating zero.
numberstatus parseinteger(const char *text, int64_t low, int64_t high,
                          int64_t &value) {
  return parseinteger(text, text + std::strlen(text), low, high, value);
}

// Says what is wrong; the command line is misused.
[[gnu::format(printf, 2, 3)]] bool misused(options &o, const char *format,
                                           ...) {
  // The message is cut to the room in `o.message`. Text from the command line goes in as an
  // argument and not as the format, so a percent sign in it is printed as it stands. Returning
  // false lets a parser report and fail in one return statement.
  va_list args;
  va_start(args, format);
  std::vsnprintf(o.message, sizeof o.message, format, args);
  va_end(args);
  o.act = misuse;
  return false;
}

// N as an operand: its range depends on the table, which it is held to
// once the table is known.
bool parsen(const char *text, options &o) {
  // Just notanumber is a fault here. A number past the range comes back as some value still beyond
  // INT64_MAX / 100 in size, which the checks in fitstable refuse once the table is known.
  int64_t value = 0;
  if (parseinteger(text, INT64_MIN / 100, INT64_MAX / 100, value) == notanumber)
    return misused(o, "'%s' is not a whole number", text);
  o.n = value;
  // Points into argv rather than at a copy, so that a message can quote N as it was typed, leading
  // zeros and sign included.
  o.ntext = text;
  o.hasn = true;
  return true;
}

// The step table takes any N an int holds, as it always has; the other
// tables of one N, from 1 to the largest N of a search over N.
bool ninrange(options &o) {
  // Nothing to hold to a range where N was not given as an operand; with --edos any N at all is
  // refused, which fitstable does with a message of its own.
  if (!o.hasn || o.ntext == nullptr || o.kind == edostable) return true;
  if (!tablekinds[o.kind].needsn) {
    if (o.n < INT32_MIN || o.n > INT32_MAX)
      return misused(o, "'%s' is out of range (-2147483648 to 2147483647)",
                     o.ntext);
    return true;
  }
  // Tests the upper end alone. An N below 1 is left to fitstable, or under a val to applyval,
  // where it cannot equal the val's N, which is 1 or more.
  if (o.n > maxedo)
    return misused(o, "'%s' is out of range for the %s (1 to %lld)", o.ntext,
                   tablekinds[o.kind].name, static_cast<long long>(maxedo));
  return true;
}

// Splits the text at its commas and stores each limit as it is accepted, so after a fault the
// scope holds the part before it; parseoptions then stops and the list is not used.
bool parselimits(const char *text, options &o) {
  searchscope &scope = o.table.scope;
  // A second --limits replaces the first rather than adding to it.
  scope.limitcount = 0;
  for (const char *at = text;;) {
    const char *comma = std::strchr(at, ',');
    const char *end = comma ? comma : at + std::strlen(at);
    int64_t value = 0;
    // The digit test comes first because parseinteger takes a sign: without it +5 would pass as 5.
    // An empty entry, as in 5,,7, has `at` equal to `end` and gives -1 without reading a
    // character.
    const int index = at != end && *at >= '0' && *at <= '9' &&
                              parseinteger(at, end, 3, 23, value) == numberok
                          ? primeindex(static_cast<int32_t>(value))
                          : -1;
    // Each limit must be above the one before it, so 5,5 and 7,5 are both refused, and since the
    // values stay within 3 to 23 the list stays short however long the text is. Taking the last
    // entry as the highest limit depends on this order.
    if (index < 1 ||
        (scope.limitcount > 0 && value <= scope.limits[scope.limitcount - 1]))
      return misused(o,
                     "invalid --limits '%s': a rising list drawn from 3, 5, "
                     "7, 11, 13, 17, 19 and 23, such as 5,7,11,13",
                     text);
    scope.limits[scope.limitcount++] = static_cast<int32_t>(value);
    if (!comma) return true;
    at = comma + 1;
  }
}

// A whole number from 1 to `high` for the option `name`.
bool parsebounded(const char *text, options &o, const char *name, int32_t high,
                  int32_t &value) {
  // Read in 64 bits and narrowed after the range test. On a fault `value` is left alone, so the
  // setting keeps its default.
  int64_t parsed = 0;
  if (parseinteger(text, 1, high, parsed) != numberok)
    return misused(o, "invalid --%s '%s': a whole number from 1 to %d", name,
                   text, high);
  value = static_cast<int32_t>(parsed);
  return true;
}

// A val as written: N with warts, each a count of the letters of a prime,
// or the step counts themselves, 2 first, of which the first maxprimes are
// kept. What it means depends on the limits, which may come later.
struct valtext {
  // Points into argv. It is null until readval has run, which is how parseoptions tells whether
  // --val was given.
  const char *text;
  // Says which of the fields below count: `warts` where true, `count` and `steps` where false. `n`
  // is set in both forms.
  bool haswarts;
  int32_t n;
  // Indexed as the primes are: warts[1] for b and 3, up to warts[8] for i and 23. warts[0] stays
  // 0, as the letter a is refused.
  int warts[maxprimes];
  // How many counts were written, even past maxprimes, so that applyval can name the true number
  // when it does not match the limits.
  int count;
  int64_t steps[maxprimes];
};

bool unreadable(options &o, const char *text) {
  return misused(o,
                 "the val '%s' is neither N with warts nor a list of step "
                 "counts",
                 text);
}

// N followed by letters, each a wart that moves one prime to its next
// closest number of steps: b for 3, c for 5 and on to i for 23; or p alone,
// the closest counts.
bool readwarts(const char *text, valtext &v, options &o) {
  // After the next loop this stands at the first character past the digits of N, where the warts
  // begin.
  const char *letters = text;
  while (*letters >= '0' && *letters <= '9') ++letters;
  int64_t n = 0;
  if (parseinteger(text, letters, 1, INT32_MAX, n) != numberok)
    return misused(o, "the val '%s' needs an N from 1 to 2147483647", text);
  v.n = static_cast<int32_t>(n);
  // The warts were zeroed by readval and stay so, which is the same as no letters: 12p and 12 give
  // the same val.
  if (std::strcmp(letters, "p") == 0) return true;
  for (const char *at = letters; *at != '\0'; ++at) {
    if (*at == 'a')
      return misused(o, "the val '%s' has the wart a: 2 always maps to N",
                     text);
    if (*at < 'b' || *at > 'i')
      return misused(o,
                     "the val '%s' has an unknown wart '%c' (b for 3, c "
                     "for 5, and on to i for 23, or p alone)",
                     text, *at);
    // Equal neighbours pass, since a repeated letter is a further wart and not a fault. The first
    // letter is left out because the character before it is a digit of N.
    if (at != letters && *at < at[-1])
      return misused(o, "the val '%s' has its warts out of alphabetical order",
                     text);
    // For 12bb this runs twice with index 1, so the prime 3 has two warts.
    ++v.warts[*at - 'a'];
  }
  return true;
}

// The step counts, separated by commas or spaces and optionally in the
// brackets < and ].
bool readcounts(const char *text, valtext &v, options &o) {
  // Reads one count a turn: spaces, then at most one comma before every count but the first, then
  // the characters up to the next separator. What is left empty between two commas goes to
  // parseinteger as empty text and so is a fault.
  const char *at = text;
  const char *end = text + std::strlen(text);
  // readval has made sure that a text beginning with < ends with ], so taking one character off
  // each end removes just the brackets.
  if (*at == '<') {
    ++at;
    --end;
  }
  for (;;) {
    while (at != end && *at == ' ') ++at;
    if (at == end) break;
    // Just one comma is taken. In 12,,19 the second stands where a count should start, so `start`
    // equals `at` and the val is unreadable; a comma at the very end fails in the same way, and so
    // does one before the first count.
    if (v.count > 0 && *at == ',') {
      ++at;
      while (at != end && *at == ' ') ++at;
    }
    const char *start = at;
    while (at != end && *at != ' ' && *at != ',') ++at;
    int64_t value = 0;
    // The first count is that of 2, which is N itself and so at least 1. Those after it may be 0
    // or negative.
    const int64_t low = v.count == 0 ? 1 : INT32_MIN;
    const numberstatus status = parseinteger(start, at, low, INT32_MAX, value);
    // A first count that is there but bad, whether no number or out of range, is named as a bad N.
    // This has to come before the two general tests, which would otherwise describe it as any
    // other count.
    if (status != numberok && v.count == 0 && start != at)
      return misused(o, "the val '%s' needs an N from 1 to 2147483647", text);
    if (status == outofrange)
      return misused(o,
                     "the val '%s' has the step count %.*s, out of range "
                     "(-2147483648 to 2147483647)",
                     text, static_cast<int>(at - start), start);
    if (status != numberok) return unreadable(o, text);
    // Counts past the last prime are checked and counted but not stored, which keeps the index
    // inside the array.
    if (v.count < maxprimes) v.steps[v.count] = value;
    ++v.count;
  }
  // The first count was held to INT32_MAX, so it fits. With no counts at all, as in <], both `n`
  // and `count` are 0, and applyval refuses the list for its length.
  v.n = static_cast<int32_t>(v.steps[0]);
  return true;
}

// Reads a val as it comes, with every fault that does not depend on the
// limits. A val is N and its warts written together, or a list of step
// counts, N first, bare or in the brackets < and ]; the faults of form that
// neither may have are named first.
bool readval(const char *text, valtext &v, options &o) {
  // Starting afresh makes a later --val replace an earlier one whole, with no warts or counts left
  // over.
  v = valtext{};
  v.text = text;
  const size_t length = std::strlen(text);
  const char last = length > 0 ? text[length - 1] : '\0';
  // True as soon as either end has any bracket, the wrong kinds [ and > too, so that [12 19> is
  // told how a val is bracketed instead of being called unreadable.
  const bool bracketed = length > 0 && (*text == '<' || *text == '[' ||
                                        last == ']' || last == '>');
  if (bracketed && (*text != '<' || last != ']' || length < 2))
    return misused(o,
                   "the val '%s' is not bracketed as a val is: <, the step "
                   "counts, then ], as in <12 19 28 34 42 44]",
                   text);
  const char *body = bracketed ? text + 1 : text;
  while (*body == ' ') ++body;
  // Tested here because parseinteger would take +12 as 12.
  if (*body == '+' || *body == '-')
    return misused(o,
                   "the val '%s' has a sign before its N, which is from 1 to "
                   "2147483647 and written without one",
                   text);
  // Looks past the first number alone: in `17c 40` it stops at the c, and the space then makes it
  // a fault of form, while in `17 27 40` it stops at a space and `letters` is false.
  const char *after = body;
  while (*after >= '0' && *after <= '9') ++after;
  const bool letters =
      (*after >= 'a' && *after <= 'z') || (*after >= 'A' && *after <= 'Z');
  const char *space = std::strchr(text, ' ');
  const char *comma = std::strchr(text, ',');
  if (letters && (bracketed || space || comma))
    return misused(o,
                   "the val '%s' has %s: N and its warts are written "
                   "together, as in 17c",
                   text,
                   bracketed ? "brackets"
                   : space   ? "a space"
                             : "a comma");
  // A bare number such as 12 counts as N with no warts and not as a list of one count, so it
  // stands for the closest counts. Anything else without brackets or separators goes to
  // readcounts, which refuses it at its first entry.
  v.haswarts = !bracketed && !space && !comma && *text >= '0' && *text <= '9';
  return v.haswarts ? readwarts(text, v, o) : readcounts(text, v, o);
}

// The val's mapping of the primes up to the highest limit, once the limits
// and N are known.
bool applyval(const valtext &v, options &o) {
  // Called after fitstable, when --limits has been read wherever it stood on the command line. It
  // checks everything before it changes the mapping, N or `hasval`.
  const searchscope &scope = o.table.scope;
  // The index in `primes` of the highest limit. With a highest limit of 13 it is 5, and a list of
  // counts must have six entries, from 2 to 13.
  const int highest = primecountof(scope) - 1;
  if (v.haswarts) {
    // A wart above the highest limit would change nothing in the table, so it is refused rather
    // than dropped in silence.
    for (int p = highest + 1; p < maxprimes; ++p)
      if (v.warts[p] > 0)
        return misused(o,
                       "the val '%s' has a wart for %d, above the highest "
                       "limit, %d",
                       v.text, primes[p], primes[highest]);
  } else if (v.count != highest + 1) {
    return misused(o,
                   "the val '%s' has %d step count%s; the limits need %d (2 "
                   "to %d)",
                   v.text, v.count, v.count == 1 ? "" : "s", highest + 1,
                   primes[highest]);
  }
  // An N beside the val is allowed if it is the same one. This also catches an N of 0 or less,
  // which fitstable lets through when there is a val.
  if (o.hasn && v.n != o.n)
    return misused(o, "N is %lld, but the val '%s' is for %d",
                   static_cast<long long>(o.n), v.text, v.n);
  o.table.valtext = v.text;
  mapping &val = o.table.val;
  // Primes above the highest limit keep the count 0.
  val = mapping{};
  for (int p = 0; p <= highest; ++p)
    val.steps[p] = v.haswarts ? wartedsteps(v.n, p, v.warts[p]) : v.steps[p];
  // The val supplies N, so with `hasn` set standard input is not read, and with `hasval` set
  // completesettings leaves the mapping as it is here.
  o.n = v.n;
  o.hasn = true;
  o.hasval = true;
  return true;
}

// FIRST..LAST of --steps, from 0 to the largest N; that they are steps of
// N is checked once N is known. Step 0 is the unison's.
// FIRST..LAST, each a whole number from low to high: notanumber where
// either is none, else outofrange where either is out of range.
numberstatus readrange(const char *text, int64_t low, int64_t high,
                       int64_t &first, int64_t &last) {
  // Splits at the first two dots. In 1...5 the second part is .5, which is no number, so the range
  // is refused.
  const char *dots = std::strstr(text, "..");
  if (dots == nullptr) return notanumber;
  const numberstatus a = parseinteger(text, dots, low, high, first);
  // The second end is read even where the first has failed, so that a range with one end out of
  // range and the other no number is reported as malformed, whichever comes first.
  const numberstatus b = parseinteger(dots + 2, low, high, last);
  if (a == notanumber || b == notanumber) return notanumber;
  return a == outofrange ? a : b;
}

bool parsesteps(const char *text, options &o) {
  int64_t first = 0;
  int64_t last = 0;
  // The order matters: the two ends are compared once both are known to have been read.
  if (readrange(text, 0, INT32_MAX, first, last) != numberok || first > last)
    return misused(o,
                   "invalid --steps '%s': FIRST..LAST, whole numbers with 0 "
                   "<= FIRST <= LAST <= N, as in 1..10",
                   text);
  searchscope &scope = o.table.scope;
  scope.fromstep = first;
  scope.tostep = last;
  // The row for step 0 belongs to `unison`, so a range such as 0..5 turns it on without --unison.
  if (first == 0) scope.unison = true;
  return true;
}

// The faults of a ratio's terms, for a `what` of the command line.
bool termsmisused(options &o, ratiostatus status, const char *what, int length,
                  const char *begin, int64_t prime) {
  // For the three faults in which the terms were read but cannot be used. `prime` goes into the
  // message in the last case alone, so for the other two its value does not matter.
  if (status == zeroterm)
    return misused(o, "the %s '%.*s' has a zero term", what, length, begin);
  if (status == termpast)
    return misused(o, "the %s '%.*s' has a term past 2^31 (2147483648)", what,
                   length, begin);
  return misused(o, "the %s '%.*s' has the prime %lld, above 23", what, length,
                 begin, static_cast<long long>(prime));
}

// The ratios of --ratio, each named where it is at fault.
bool parseratios(const char *text, options &o) {
  // Checks the ratios without keeping what it reads: `o.ratios` is the text itself, which is
  // parsed again where the ratios are needed. nextratio moves `at` forward and sets `begin` and
  // `end` around one ratio.
  const char *begin = nullptr;
  const char *end = nullptr;
  for (const char *at = text; nextratio(at, begin, end);) {
    givenratio r;
    int64_t prime = 0;
    // Narrowed because the precision of %.*s in a printf format is an int.
    const int length = static_cast<int>(end - begin);
    const ratiostatus status = readratio(begin, end, r, prime);
    switch (status) {
      case ratiook:
        continue;
      case notaratio:
        return misused(o,
                       "invalid --ratio '%.*s': a ratio is A/B, A:B or A, "
                       "whole numbers, as in 5/4,3:2,7",
                       length, begin);
      case notabove1:
        return misused(o, "the ratio '%.*s' is not above 1/1", length, begin);
      case zeroterm:
      case termpast:
      case primepast:
        return termsmisused(o, status, "ratio", length, begin, prime);
    }
  }
  o.ratios = text;
  return true;
}

// Under a val, the ratios may have only the primes it maps.
bool valmapsratios(options &o) {
  // Reads again the text that parseratios accepted, so the status of readratio needs no look here.
  // It runs from fitstable and not from parseratios because --limits may follow --ratio.
  const int highest = primecountof(o.table.scope) - 1;
  const char *begin = nullptr;
  const char *end = nullptr;
  for (const char *at = o.ratios; nextratio(at, begin, end);) {
    givenratio r;
    int64_t prime = 0;
    readratio(begin, end, r, prime);
    for (int p = highest + 1; p < maxprimes; ++p)
      if (r.exponents[p] != 0)
        return misused(o,
                       "the val maps the primes up to %d, so it puts no "
                       "ratio %.*s; raise --limits",
                       primes[highest], static_cast<int>(end - begin), begin);
  }
  return true;
}

// The subgroups of --subgroups, separated by commas, each named where it
// is at fault, and its element too.
bool parsesubgroups(const char *text, options &o) {
  temperamentsettings &rows = o.temperament;
  rows.count = 0;
  for (const char *at = text;;) {
    const char *comma = std::strchr(at, ',');
    const char *end = comma ? comma : at + std::strlen(at);
    const int length = static_cast<int>(end - at);
    // Tested before the next entry is written, which would otherwise fall outside the array.
    if (rows.count == maxsubgroups)
      return misused(o, "--subgroups lists more than %d subgroups",
                     maxsubgroups);
    // Both stay null where readsubgroup names no element, which makes the length below 0.
    const char *bad = nullptr;
    const char *badend = nullptr;
    int64_t prime = 0;
    const subgroupstatus status =
        readsubgroup(at, end, rows.subgroups[rows.count], bad, badend, prime);
    const int badlength = static_cast<int>(badend - bad);
    switch (status) {
      case subgroupok:
        break;
      case notanelement:
        return misused(o,
                       "invalid subgroup '%.*s': its element '%.*s' is not a "
                       "whole number or a ratio above 1; a subgroup is 2 "
                       "and further elements, with dots, as in 2.3.7/5",
                       length, at, badlength, bad);
      case elementprimepast:
        return misused(o,
                       "the element '%.*s' of the subgroup '%.*s' has the "
                       "prime %lld, above 23",
                       badlength, bad, length, at,
                       static_cast<long long>(prime));
      case twonotfirst:
        return misused(o,
                       "the subgroup '%.*s' starts with '%.*s': its first "
                       "element is 2",
                       length, at, badlength, bad);
      case dependentelement:
        return misused(o,
                       "the element '%.*s' of the subgroup '%.*s' is a "
                       "product of powers of the elements before it",
                       badlength, bad, length, at);
      case toomanyelements:
        return misused(o, "the subgroup '%.*s' has more than %d elements",
                       length, at, maxelements);
      case toofewelements:
        return misused(o,
                       "the subgroup '%.*s' has no element but 2; it needs "
                       "at least two",
                       length, at);
    }
    // Counted after it has been accepted, so the entry at rows.count is free to be overwritten
    // until then.
    ++rows.count;
    if (!comma) return true;
    at = comma + 1;
  }
}

// A comma of --tempers: a ratio A/B, either way up, or the exponents of
// the primes from 2 in brackets, [-4 4 -1> or [-4 4 -1⟩, separated by
// spaces or commas.
bool readcomma(const char *begin, const char *end, int64_t *exponents,
               options &o) {
  // Writes maxprimes exponents, cleared first, so that those a short list does not mention are 0.
  // The bracketed form fills them one by one; the ratio form copies them from what readratio
  // found. Both end in the same test for 1/1.
  const int length = static_cast<int>(end - begin);
  for (int p = 0; p < maxprimes; ++p) exponents[p] = 0;
  static const char ket[] = "⟩";
  // The bracket is several bytes long in UTF-8, so it is compared as bytes at the end of the text,
  // without the terminating zero that sizeof counts.
  const size_t ketlength = sizeof ket - 1;
  if (begin != end && *begin == '[') {
    // Left equal to `end` if no closing bracket is found, in which case the loop below does not
    // run and the comma is refused after it.
    const char *close = end;
    if (end - begin >= 2 && end[-1] == '>')
      close = end - 1;
    else if (static_cast<size_t>(end - begin) > ketlength &&
             std::memcmp(end - ketlength, ket, ketlength) == 0)
      close = end - ketlength;
    int count = 0;
    for (const char *at = begin + 1; close != end;) {
      while (at != close && (*at == ' ' || *at == ',')) ++at;
      if (at == close) break;
      const char *start = at;
      while (at != close && *at != ' ' && *at != ',') ++at;
      int64_t value = 0;
      const numberstatus status =
          parseinteger(start, at, -maxcommaexponent, maxcommaexponent, value);
      if (status == outofrange)
        return misused(o,
                       "the comma '%.*s' has the exponent %.*s, past "
                       "%lld",
                       length, begin, static_cast<int>(at - start), start,
                       static_cast<long long>(maxcommaexponent));
      // A count of -1 marks an entry that is no number, which leads to the same message as an
      // empty or unclosed list.
      if (status != numberok) {
        count = -1;
        break;
      }
      if (count == maxprimes && value != 0)
        return misused(o,
                       "the comma '%.*s' has an exponent for a prime above "
                       "23",
                       length, begin);
      if (count < maxprimes) exponents[count] = value;
      ++count;
    }
    if (close == end || count <= 0)
      return misused(o,
                     "invalid comma '%.*s': a ratio such as 81/80, or the "
                     "exponents of 2, 3, 5 and on, as in [-4 4 -1>",
                     length, begin);
  } else {
    // A ratio below 1/1 is read the other way up.
    givenratio r;
    int64_t prime = 0;
    // Stays at `end` for a whole number such as 7, which has no other way up to try.
    const char *bar = begin;
    while (bar != end && *bar != '/' && *bar != ':') ++bar;
    ratiostatus status = readratio(begin, end, r, prime);
    // notabove1 covers both a ratio below 1/1 and 1/1 itself. 80/81 is read again as 81/80 and
    // passes, while 1/1 turned over is still 1/1 and keeps this status, which the switch then
    // reports.
    if (status == notabove1 && bar != end) {
      // Both terms are read and below 2^31, so their digits but the leading
      // zeros fit here, the other way up, and the parser allocates nothing.
      char flipped[32];
      // Leaves out leading zeros but keeps the last digit whatever it is. Two terms of at most ten
      // digits and the bar need 21 of the 32 characters.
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
        return misused(o,
                       "the comma '%.*s' is 1/1, which every N sends to "
                       "step 0",
                       length, begin);
      case termpast:
      case primepast:
        return termsmisused(o, status, "comma", length, begin, prime);
      // A text that is no ratio and one with a zero term get the same general message here.
      default:
        return misused(o,
                       "invalid comma '%.*s': a ratio such as 81/80, or the "
                       "exponents of 2, 3, 5 and on, as in [-4 4 -1>",
                       length, begin);
    }
    for (int p = 0; p < maxprimes; ++p) exponents[p] = r.exponents[p];
  }
  // One exponent other than 0 is enough. A list such as [0 0> is 1/1 and is refused, since it
  // would be tempered out by every N and so choose nothing.
  for (int p = 0; p < maxprimes; ++p)
    if (exponents[p] != 0) return true;
  return misused(o, "the comma '%.*s' is 1/1, which every N sends to step 0",
                 length, begin);
}

// The commas of --tempers, separated by commas outside brackets.
bool parsetempers(const char *text, options &o) {
  // Finds the end of each comma, trims the spaces around it and leaves the reading to readcomma.
  // The text as typed is kept beside the exponents in `tempers`.
  edosettings &search = o.edos;
  search.commacount = 0;
  search.tempers = text;
  for (const char *at = text;;) {
    const char *end = at;
    // In [-4,4,-1>,81/80 the first two commas are inside the brackets and are passed over; the one
    // after > ends the entry. If a bracket is not closed the entry runs to the end of the text,
    // and readcomma then refuses it.
    for (bool inside = false; *end != '\0' && (inside || *end != ','); ++end)
      if (*end == '[')
        inside = true;
      else if (*end == '>' || std::strncmp(end, "⟩", 3) == 0)
        inside = false;
    const char *begin = at;
    const char *last = end;
    while (begin != last && *begin == ' ') ++begin;
    while (last != begin && last[-1] == ' ') --last;
    // Tested before readcomma writes exponents into the next entry, which must lie inside the
    // array.
    if (search.commacount == maxcommas)
      return misused(o, "--tempers gives more than %d commas", maxcommas);
    if (!readcomma(begin, last, search.commas[search.commacount], o))
      return false;
    ++search.commacount;
    if (*end == '\0') return true;
    at = end + 1;
  }
}

// FIRST..LAST of --edos, 1 <= FIRST <= LAST <= maxedo.
bool parserange(const char *text, options &o) {
  int64_t first = 0;
  int64_t last = 0;
  const numberstatus status = readrange(text, 1, maxedo, first, last);
  if (status == notanumber)
    return misused(o,
                   "invalid --edos '%s': FIRST..LAST, two whole numbers, as "
                   "in 1..100",
                   text);
  // The message spells out maxedo in digits, so a change of that constant must be made here too.
  if (status == outofrange)
    return misused(o,
                   "invalid --edos '%s': FIRST and LAST are from 1 to "
                   "1000000000000",
                   text);
  if (first > last)
    return misused(o, "invalid --edos '%s': FIRST is above LAST", text);
  o.edos.first = first;
  o.edos.last = last;
  return true;
}

// The harmonics of the table: the odd primes up to the highest limit, or
// with --odd-limit the odd harmonics up to it, each of which a val must
// map.
bool harmonicrows(options &o, bool oddlimit, bool hasval) {
  // Checks the rows as it lists them, so that writeharmonics can take them as they are: odd,
  // rising, no more than maxharmonic, and under a val made up of primes it maps.
  const searchscope &scope = o.table.scope;
  const int primecount = primecountof(scope);
  harmonicsettings &rows = o.harmonics;
  rows.count = 0;
  rows.byval = hasval;
  if (!oddlimit) {
    // Begins at index 1 because 2 is mapped exactly to N and has no error to show.
    for (int p = 1; p < primecount; ++p)
      rows.harmonics[rows.count++] = primes[p];
    return true;
  }
  // parseoptions lets --odd-limit go up to maxterm, as the step table needs. The narrower range is
  // tested here, once the table is known, and it also keeps the rows within their array and within
  // the range of nearestharmonic.
  if (scope.oddlimit > maxharmonic || scope.oddlimit < 3)
    return misused(o,
                   "invalid --odd-limit '%d' for --harmonics: the harmonics "
                   "are from 3 to %d",
                   scope.oddlimit, maxharmonic);
  // Steps through odd numbers, so an even limit counts as the odd one below it: 16 ends at 15.
  for (int32_t h = 3; h <= scope.oddlimit; h += 2) {
    // What is left of h once the mapped primes are divided out; 1 means the val can place it. With
    // a highest limit of 13, 45 goes to 15, 5 and 1, while 51 is left at 17. valsteps would pass
    // over such a rest in silence and give a wrong step, so it is refused here.
    int32_t rest = h;
    for (int p = 1; p < primecount; ++p)
      while (rest % primes[p] == 0) rest /= primes[p];
    // With every prime up to 23 already mapped, raising --limits would not help, so this case must
    // be told apart before the message that advises it.
    if (hasval && rest != 1 && primecount == maxprimes)
      return misused(o,
                     "a val maps no prime above 23, so it puts no harmonic "
                     "%d of --odd-limit=%d",
                     h, scope.oddlimit);
    if (hasval && rest != 1)
      return misused(o,
                     "the val maps the primes up to %d, so it puts no "
                     "harmonic %d of --odd-limit=%d; raise --limits",
                     primes[primecount - 1], h, scope.oddlimit);
    rows.harmonics[rows.count++] = h;
  }
  return true;
}

// Without --subgroups, the prime-limit subgroups from 2.3 up to the highest
// limit; under a val, each element may have only the primes it maps.
bool subgrouprows(options &o, bool listed, bool hasval) {
  // Sets rows.byval in either case. Subgroups from --subgroups were already stored by
  // parsesubgroups and are just checked here.
  temperamentsettings &rows = o.temperament;
  const int primecount = primecountof(o.table.scope);
  rows.byval = hasval;
  if (!listed) {
    rows.count = 0;
    // One row for each count of primes: a highest limit of 13 gives five, from 2.3 to
    // 2.3.5.7.11.13.
    for (int count = 2; count <= primecount; ++count)
      rows.subgroups[rows.count++] = primesubgroup(count);
  }
  // Without a val the loop does not run, since each element then takes its own nearest step and no
  // prime has to be mapped.
  for (int r = 0; hasval && r < rows.count; ++r) {
    const subgroup &s = rows.subgroups[r];
    for (int i = 0; i < s.count; ++i)
      for (int p = primecount; p < maxprimes; ++p)
        if (s.elements[i].exponents[p] != 0) {
          char text[cellbytes];
          subgrouptext(text, s);
          return misused(o,
                         "the val maps the primes up to %d, so it maps no "
                         "element of the subgroup %s; raise --limits",
                         primes[primecount - 1], text);
        }
  }
  return true;
}

// Each option means something to the tables of its mask. One that means
// something to one other table alone needs that table; any other is a
// fault of the table asked for.
bool fitstable(options &o, const bool *given, bool hasval) {
  // Finds the table first, then holds the options and N to it. The order is needed: the default
  // format, the option masks, the range of N and the final checks all depend on `o.kind`. -1
  // stands for no table option, which means the step table.
  int asked = -1;
  for (int kind = 0; kind < tablekindcount; ++kind) {
    const int id = tablekinds[kind].option;
    // A kind with a negative option has no option that asks for it, so it cannot be found here.
    if (id < 0 || !given[id]) continue;
    if (asked >= 0)
      return misused(o, "--%s and --%s are two tables; ask for one at a time",
                     optiontable[tablekinds[asked].option].name,
                     optiontable[id].name);
    asked = kind;
  }
  o.kind = asked < 0 ? steptable : static_cast<tablekind>(asked);
  const tablekindinfo &kind = tablekinds[o.kind];
  if (!given[formatoption])
    o.table.form = &formats[formatindex(kind.defaultformat)];
  for (int id = 0; id < optioncount; ++id) {
    const unsigned tables = optiontable[id].tables;
    // Passes over options that were not given and those whose mask has the bit of this table.
    if (!given[id] || (tables & (1u << o.kind)) != 0) continue;
    // Equality, not a shared bit: the mask must name that table and no other. So --records without
    // --edos is told that it needs --edos, while an option for several tables, such as --val
    // beside --edos, falls to the message after the loop.
    for (int other = 1; other < tablekindcount; ++other)
      if (tables == 1u << other)
        return misused(o, "--%s needs --%s", optiontable[id].name,
                       optiontable[tablekinds[other].option].name);
    return misused(o, "--%s means nothing to the %s", optiontable[id].name,
                   kind.name);
  }
  if (!ninrange(o)) return false;
  // Under a val this is left to applyval, which compares N with the val's own and names both.
  if (kind.needsn && o.hasn && o.n <= 0 && !hasval)
    return misused(o, "the %s needs an N of 1 or more", kind.name);
  switch (o.kind) {
    case steptable:
      return true;
    case ratiotable:
      return !hasval || valmapsratios(o);
    case edostable:
      if (o.hasn)
        return misused(o,
                       "--edos takes no N: FIRST..LAST are the N of its rows");
      // parsebounded accepts nothing below 1, so 0 can only mean that --jobs was not given.
      if (o.edos.jobs == 0) o.edos.jobs = availablecores();
      return true;
    case harmonicstable:
      return harmonicrows(o, given[oddlimitoption], hasval);
    case temperamenttable:
      return subgrouprows(o, given[subgroupsoption], hasval);
    case tablekindcount:
      break;
  }
  return true;
}

}  // namespace

// clang-format off
const optioninfo optiontable[optioncount] = {
    {"format", 'f', "FORMAT",
     "code (the step table's default): one line of\n"
     "  MediaWiki table source inside <code>, which\n"
     "  shows as code;\n"
     "wikitable: the table as MediaWiki source, a line\n"
     "  a table line, header cells as ! (code has | |);\n"
     "markdown: a GitHub-flavoured pipe table;\n"
     "csv, tsv: a header line, then a line a step;\n"
     "json: one object, with the val and the limits;\n"
     "text (the other tables' default): plain columns\n"
     "  to read in a terminal", formatfield, nullptr,
     "Format",
     foralltables},
    {"cents", 'c', nullptr,
     "add each step's size in cents and each ratio's\n"
     "  error: the step's size minus the ratio's", flagfield, nullptr,
     "Sizes and errors in cents",
     forsteps},
    {"relative", 'r', nullptr,
     "add each ratio's error in percent of a step", flagfield, nullptr,
     "Errors in percent of a step",
     forsteps},
    {"limits", 'l', "LIST",
     "the prime limits, a rising list drawn from 3, 5,\n"
     "  7, 11, 13, 17, 19 and 23 (default 5,7,11,13)", primesfield, nullptr,
     "Prime limits",
     foralltables},
    {"val", 0, "VAL",
     "map the primes by VAL rather than each to its\n"
     "  closest number of steps: in wart notation\n"
     "  (17c, 12bb; 12p for the closest counts), or\n"
     "  its step counts, 2 first\n"
     "  (17,27,40,48,59,63 or \"<17 27 40 48 59 63]\");\n"
     "  N is the val's", textfield, nullptr, "Val",
     forsteps | forharmonics | forratios | fortemperaments},
    {"direct", 'd', nullptr,
     "put each ratio on the step nearest its size,\n"
     "  not where the val's counts add up to", flagfield, nullptr,
     "Each ratio on its nearest step",
     forsteps},
    {"count", 'n', "K",
     "up to K ratios a cell, 1 to 16 (default 1),\n"
     "  the simplest first", numberfield, nullptr, "Ratios a cell",
     forsteps},
    {"odd-limit", 0, "L",
     "only ratios whose numerator and denominator\n"
     "  have odd parts of at most L, 1 to 99999", numberfield, nullptr,
     "Odd limit",
     forsteps | forharmonics},
    {"max-term", 0, "K",
     "the largest numerator or denominator, from 1 to\n"
     "  99999 (the default)", numberfield, nullptr, "Largest term",
     forsteps},
    {"unison", 'u', nullptr,
     "add a row for step 0: the simplest ratios above\n"
     "  1/1 on the unison", flagfield, nullptr, "A row for the unison",
     forsteps},
    {"skip-empty", 0, nullptr,
     "only the steps where some table holds a ratio", flagfield, nullptr,
     "Only steps with a ratio",
     forsteps},
    {"steps", 0, "FIRST..LAST",
     "only the steps FIRST to LAST, 0 <= FIRST <= LAST\n"
     "  <= N; step 0 is the unison row", textfield, nullptr,
     "Only these steps",
     forsteps},
    {"precision", 0, "D",
     "D decimals of cents, 1 to 9 (default 3), for\n"
     "  the steps' sizes and the errors", numberfield, nullptr,
     "Decimals of cents",
     forsteps | forharmonics | forratios | fortemperaments},
    {"harmonics", 0, nullptr,
     "the harmonics table of N instead: the error of\n"
     "  each odd prime up to the highest limit, or of\n"
     "  each odd harmonic up to --odd-limit, 3 to 999,\n"
     "  on its nearest step (or the val's), and N's\n"
     "  consistency limits", flagfield, nullptr, "The harmonics table instead",
     forharmonics},
    {"ratio", 0, "R[,R...]",
     "a table of the ratios R instead (5/4, 3:2, 7 or\n"
     "  9/4, terms to 2^31, primes to 23): each one's\n"
     "  size, its step under the val and its nearest\n"
     "  step, their errors, and its limits", textfield, nullptr,
     "Look up ratios instead",
     forratios},
    {"edos", 0, "FIRST..LAST",
     "a table of the equal divisions FIRST to LAST\n"
     "  instead, 1 to 10^12: each N's consistency\n"
     "  limits and the relative error of each prime", textfield, nullptr,
     "Search the divisions instead",
     foredos},
    {"consistent", 0, "Q",
     "with --edos, only N consistent in the Q-odd-limit,\n"
     "  1 to 999", numberfield, nullptr, "Only N consistent to",
     foredos},
    {"distinct", 0, "Q",
     "with --edos, only N distinctly consistent in the\n"
     "  Q-odd-limit, 1 to 999", numberfield, nullptr,
     "Only N distinctly consistent to",
     foredos},
    {"records", 0, "KIND",
     "with --edos, only N whose consistency limit (or\n"
     "  with KIND distinct, distinct limit) is at least\n"
     "  that of every smaller N of the range", textfield, "consistency,distinct",
     "Only records",
     foredos},
    {"jobs", 'j', "K",
     "with --edos, search on K threads (default: every\n"
     "  core the process may use)", noformfield, nullptr, "Threads",
     foredos},
    {"temperament", 0, nullptr,
     "the table of what N tempers instead: in each\n"
     "  subgroup, the mapping, a basis of the commas it\n"
     "  sends to step 0, and the TE tuning and error",
     flagfield, nullptr, "What N tempers instead",
     fortemperaments},
    {"subgroups", 0, "LIST",
     "with --temperament, these subgroups, such as\n"
     "  2.3.7,2.9.7/5 (default: 2.3, 2.3.5 and on up to\n"
     "  the highest limit)", textfield, nullptr, "Subgroups",
     fortemperaments},
    {"tempers", 0, "C[,C...]",
     "with --edos, only N whose nearest counts of the\n"
     "  primes send each comma C to step 0: 81/80 or\n"
     "  [-4 4 -1>", textfield, nullptr, "Only N tempering out",
     foredos},
    {"help", 'h', nullptr, "show this help and exit", noformfield, nullptr,
     "Help",
     foralltables},
    {"version", 'V', nullptr, "show the version and exit", noformfield, nullptr,
     "Version",
     foralltables},
};
// clang-format on

namespace {

// getopt_long's value for an option: its letter, or a number past every
// character.
int idof(int index) {
  // Letters are below 256, so the two kinds of value cannot meet, and the index of an option
  // without a letter can still be told from its value.
  return optiontable[index].letter != 0 ? optiontable[index].letter
                                        : 256 + index;
}

// The inverse of idof. It gives -1 for the question mark that getopt_long returns on a fault,
// which takes parseoptions to its default case.
int indexof(int id) {
  for (int i = 0; i < optioncount; ++i)
    if (idof(i) == id) return i;
  return -1;
}

// An array and not a literal, because argv[0] is a pointer to characters that may be changed.
char programname[] = "edoratios";

}  // namespace

// The list of options is made from optiontable, so an option added there appears here without
// further work. The text around it is fixed and writes some constants out in digits, such as 999
// for maxharmonic, which must be kept in step by hand.
void writeusage(std::ostream &out) {
  out << "Usage: edoratios [OPTION]... [N]\n"
         "  or:  edoratios --harmonics [OPTION]... [N]\n"
         "  or:  edoratios --edos=FIRST..LAST [OPTION]...\n"
         "  or:  edoratios --ratio=R[,R...] [OPTION]... [N]\n"
         "  or:  edoratios --temperament [OPTION]... [N]\n"
         "Write the simplest just ratio that each step of the division of "
         "the\n"
         "octave into N equal steps stands for, in each prime limit; or how "
         "well\n"
         "N approximates the harmonics; or the consistency of every N of a "
         "range;\n"
         "or where N puts the ratios asked for; or what N tempers.\n"
         "With no N and no --val, read N from standard input.\n"
         "\n";
  for (const optioninfo &info : optiontable) {
    char first[64];
    // An option without a letter gets blanks in its place, so that the long names line up. An
    // argument that may be left out opens with [= and is closed by the next statement, as in
    // --records[=KIND].
    std::snprintf(first, sizeof first, "  %c%c%c --%s%s%s",
                  info.letter ? '-' : ' ', info.letter ? info.letter : ' ',
                  info.letter ? ',' : ' ', info.name,
                  !info.argument ? ""
                  : info.choices ? "[="
                                 : "=",
                  info.argument ? info.argument : "");
    if (info.choices) std::strcat(first, "]");
    out << first;
    // The help begins in the 24th column, each later line too, and a line
    // that begins with two spaces hangs under the first.
    // An option too long for its column has its help on the next line.
    if (std::strlen(first) >= 23) out << "\n" << std::string(23, ' ');
    // Pads to 23 characters: `  -f, --format=FORMAT` has 21 and gets two blanks. One of 23 or
    // more, such as --steps=FIRST..LAST at 25, has had its new line and indent already, and this
    // loop adds nothing.
    for (size_t column = std::strlen(first); column < 23; ++column) out << ' ';
    for (const char *line = info.help; *line != '\0';) {
      const char *end = std::strchr(line, '\n');
      if (end == nullptr) end = line + std::strlen(line);
      // The first line of the help follows the option's name or its indent; each further one needs
      // the 23 blanks itself.
      if (line != info.help) out << "                       ";
      out.write(line, end - line);
      out << '\n';
      // Past the line break, or on the terminating zero, which ends the loop.
      line = *end == '\n' ? end + 1 : end;
    }
  }
  out << "\n"
         "For the step table N may be 0 or negative, which gives its head and "
         "foot\n"
         "and no rows; write -- before a negative N, as in: edoratios -- -3. "
         "The\n"
         "harmonics, ratio and temperament tables need an N of 1 or more.\n"
         "\n"
         "Examples:\n"
         "  edoratios -f text -c 12        the table of 12 steps to read, "
         "with errors\n"
         "  edoratios -f wikitable 12      a table of 12 steps that renders "
         "on a wiki\n"
         "  edoratios --val=17c            the 17c val: 5 maps to 40 steps, "
         "not 39\n"
         "  edoratios -l 3 -c -f csv 12    the 3-limit of 12, with errors in "
         "cents\n"
         "  edoratios -d -n 3 --odd-limit=15 12\n"
         "                                 the 15-odd-limit interval table of "
         "12\n"
         "  edoratios -u -n 5 -l 5 12      the simplest commas that 12 "
         "tempers out\n"
         "  edoratios --harmonics 12       the error of each prime harmonic "
         "of 12\n"
         "  edoratios --ratio=5/4,3/2,7/4 31\n"
         "                                 where 31 puts three ratios, and "
         "how far off\n"
         "  edoratios --temperament -f text 31\n"
         "                                 the commas 31 tempers out, and "
         "its TE tuning\n"
         "  edoratios --edos=1..200 --tempers=81/80,126/125\n"
         "                                 the N to 200 that temper out both "
         "commas\n"
         "  edoratios --edos=1..1000 --records\n"
         "                                 the N to 1000 at least as "
         "consistent as\n"
         "                                 every smaller one\n"
         "\n"
         "A harmonic's error is its nearest step less N log2 of it. N is "
         "consistent\n"
         "in the q-odd-limit when the errors of the odd harmonics up to q "
         "spread\n"
         "by less than half a step, so that their nearest steps give the "
         "nearest\n"
         "step of every ratio between them; distinctly so when, besides, no "
         "two\n"
         "different such ratios land on the same step modulo N. Its "
         "consistency\n"
         "limits are the largest such q, looked for up to 999.\n"
         "\n"
         "A subgroup, such as 2.3.7 or 2.9.7/5, is the intervals made of its "
         "elements;\n"
         "N's mapping gives each element its nearest step (or under --val "
         "the sum\n"
         "of its primes' counts), and tempers out a comma that it sends to "
         "step 0.\n"
         "The temperament table gives a basis of those commas, reduced by "
         "LLL in\n"
         "the Tenney-weighted norm, and the TE tuning: the multiple of the "
         "mapping\n"
         "nearest just with each prime weighted by 1/log2 p, its octave's "
         "stretch\n"
         "and its RMS error.\n"
         "\n"
         "Exit status: 0 if the table was written, also when the step "
         "table's N is\n"
         "0 or less or standard input starts with no number, which reads as "
         "0; 1 if\n"
         "standard input held nothing but white space, was closed or could "
         "not be\n"
         "read, another table's N from it was below 1, a row of the "
         "temperament\n"
         "table could not be made exactly, or memory or writing failed; 2 "
         "for\n"
         "a bad command line.\n";
}

bool readn(std::istream &in, int32_t &n) {
  in >> std::ws;
  // Nothing but white space, or a stream that cannot be read, is told apart from text that is no
  // number: this returns false and leaves n alone, while such text goes on and reads as 0.
  if (in.peek() == std::char_traits<char>::eof()) return false;
  int value = 0;
  in >> value;  // 0 if no number begins here, the nearer end if too big
  n = value;
  return true;
}

// Must follow completesettings, since nof takes N from the table's settings and N may have come
// from standard input.
bool stepsofn(options &o) {
  const searchscope &scope = o.table.scope;
  // INT64_MAX is the mark of no --steps. parsesteps accepts at most INT32_MAX, so no range that
  // was given can be mistaken for it.
  if (o.kind != steptable || scope.tostep == INT64_MAX ||
      scope.tostep <= nof(o.table))
    return true;
  return misused(o, "--steps goes to step %lld, past N, %d",
                 static_cast<long long>(scope.tostep), nof(o.table));
}

// False means that no N could be read, and nothing else. Call it on options whose `act` is
// runtable: the table, and a val if there is one, must already be settled.
bool completesettings(options &o, std::istream &in) {
  // The rows of this table are themselves the N, so there is none to read and no one mapping to
  // make.
  if (o.kind == edostable) return true;
  if (!o.hasn) {
    int32_t n = 0;
    if (!readn(in, n)) return false;
    // An N from the stream comes after the checks of fitstable and so has been held to the range
    // of an int alone; it may still be 0 or negative.
    o.n = n;
  }
  // applyval has filled in the mapping, and working it out again would undo the warts.
  if (o.hasval) return true;
  // mappingof takes 32 bits, so the test has to come before the cast. An N past it can only be an
  // operand, which ninrange has kept to maxedo, the largest that nearestharmonic takes.
  if (o.n <= INT32_MAX) {
    o.table.val = mappingof(static_cast<int32_t>(o.n));
    return true;
  }
  // Past 2^31 - 1, where the tool's constants were never used, each prime
  // maps to its closest count.
  o.table.val = mapping{};
  // The octave is N steps exactly. The loop starts at 3 because nearestharmonic is for odd
  // harmonics.
  o.table.val.steps[0] = o.n;
  for (int p = 1; p < maxprimes; ++p)
    o.table.val.steps[p] = nearestharmonic(o.n, primes[p]).steps;
  return true;
}

// Nothing here allocates, so that even a run short of memory reads its
// command line and says what it is short of.
options parseoptions(int argc, char **argv) {
  // All fields start at zero, so the message is empty until misused writes one. The result is
  // complete in every case: the caller looks at `act` to see whether to write a table, show
  // something or report a fault.
  options o = {};
  o.act = runtable;
  o.table.form = &formats[0];
  o.table.decimals = defaultdecimals;
  o.table.scope = defaultscope();
  // getopt names the program after argv[0] in its messages: let that be
  // the tool's name, whatever path it was started by.
  if (argc > 0) argv[0] = programname;
  // One entry more than there are options: being static it starts as zeros, and a zero entry is
  // what ends the list for getopt_long.
  static option longoptions[optioncount + 1];
  // Room for a letter and a colon for each option, and the terminating zero.
  static char shortoptions[2 * optioncount + 1];
  char *letters = shortoptions;
  for (int i = 0; i < optioncount; ++i) {
    const optioninfo &info = optiontable[i];
    // Optional arguments are those of options with a list of choices. getopt takes such an
    // argument only when it is joined by =.
    const int argument = !info.argument ? no_argument
                         : info.choices ? optional_argument
                                        : required_argument;
    longoptions[i] = {info.name, argument, nullptr, idof(i)};
    if (info.letter == 0) continue;
    *letters++ = info.letter;
    // One colon means a required argument. That is enough, as --records, whose argument is
    // optional, has no letter and does not reach this line.
    if (info.argument) *letters++ = ':';
  }
  *letters = '\0';
  valtext val = {};
  searchscope &scope = o.table.scope;
  o.edos = edosettings{};
  o.edos.first = o.edos.last = 1;
  o.edos.consistent = o.edos.distinct = 1;
  o.edos.records = norecords;
  // By index in optiontable. This is how later checks tell an option that was given from a setting
  // that merely has its default value.
  bool given[optioncount] = {};
  // In the GNU getopt 0, rather than 1, also resets its inner state, so the scan starts afresh.
  // With opterr set it prints its own messages for unknown options and missing arguments.
  optind = 0;
  opterr = 1;
  for (;;) {
    // The GNU version moves operands behind the options as it goes, so N may stand before or
    // between them, and after the loop optind is at the first operand.
    const int c = getopt_long(argc, argv, shortoptions, longoptions, nullptr);
    if (c == -1) break;
    bool ok = true;
    // The index is -1 when getopt reports a fault, so it is tested before it is used on the array.
    if (indexof(c) >= 0) given[indexof(c)] = true;
    switch (indexof(c)) {
      case formatoption: {
        const int index = formatindex(optarg);
        if (index < 0)
          ok = misused(o,
                       "invalid format '%s' (code, wikitable, markdown, csv, "
                       "tsv, json or text)",
                       optarg);
        else
          o.table.form = &formats[index];
        break;
      }
      case centsoption:
        o.table.cents = true;
        break;
      case relativeoption:
        o.table.relative = true;
        break;
      case limitsoption:
        ok = parselimits(optarg, o);
        break;
      case valoption:
        ok = readval(optarg, val, o);
        break;
      case directoption:
        scope.direct = true;
        break;
      case countoption:
        ok = parsebounded(optarg, o, "count", maxplaces, scope.places);
        break;
      case oddlimitoption:
        ok = parsebounded(optarg, o, "odd-limit", maxterm, scope.oddlimit);
        break;
      case maxtermoption:
        ok = parsebounded(optarg, o, "max-term", maxterm, scope.largestterm);
        break;
      case unisonoption:
        scope.unison = true;
        break;
      case skipemptyoption:
        o.table.skipempty = true;
        break;
      case stepsoption:
        ok = parsesteps(optarg, o);
        break;
      case precisionoption:
        ok =
            parsebounded(optarg, o, "precision", maxdecimals, o.table.decimals);
        break;
      // Nothing to store: fitstable finds these two in `given`.
      case harmonicsoption:
      case temperamentoption:
        break;
      case subgroupsoption:
        ok = parsesubgroups(optarg, o);
        break;
      case tempersoption:
        ok = parsetempers(optarg, o);
        break;
      case ratiooption:
        ok = parseratios(optarg, o);
        break;
      case edosoption:
        ok = parserange(optarg, o);
        break;
      case consistentoption:
        ok = parsebounded(optarg, o, "consistent", maxharmonic,
                          o.edos.consistent);
        break;
      case distinctoption:
        ok = parsebounded(optarg, o, "distinct", maxharmonic, o.edos.distinct);
        break;
      case recordsoption:
        // optarg is null for --records without =, which means the first kind.
        if (optarg == nullptr || std::strcmp(optarg, "consistency") == 0)
          o.edos.records = consistencyrecords;
        else if (std::strcmp(optarg, "distinct") == 0)
          o.edos.records = distinctrecords;
        else
          ok = misused(o,
                       "invalid --records '%s': consistency (the default) or "
                       "distinct",
                       optarg);
        break;
      case jobsoption:
        ok = parsebounded(optarg, o, "jobs", 1024, o.edos.jobs);
        break;
      // Returns at once, so whatever follows on the command line is not looked at; a fault before
      // it has already ended the reading.
      case helpoption:
        o.act = showhelp;
        return o;
      case versionoption:
        o.act = showversion;
        return o;
      // The message stays empty here, and main then prints just the hint about --help, so the
      // fault is not named twice.
      default:
        o.act = misuse;  // getopt has said what is wrong
        return o;
    }
    if (!ok) return o;
  }
  if (optind < argc && !parsen(argv[optind], o)) {
    // --records takes its kind only after =, as getopt reads an optional
    // argument: written apart, the kind is read as N.
    const char *kind = argv[optind];
    // parsen has already written its message and set `act`; this call writes a more helpful one
    // over it.
    if (given[recordsoption] && (std::strcmp(kind, "distinct") == 0 ||
                                 std::strcmp(kind, "consistency") == 0))
      misused(o, "'%s' is not a whole number; write --records=%s", kind, kind);
    return o;
  }
  // Checked after the first operand has been read, so a bad first one is reported before an extra
  // second one.
  if (optind + 1 < argc) {
    misused(o, "extra operand '%s'", argv[optind + 1]);
    return o;
  }
  // Tested after the loop so that the order of the two options does not matter.
  if (val.text && scope.direct) {
    misused(o,
            "--direct puts each ratio on its nearest step, so it takes no "
            "--val");
    return o;
  }
  // Before applyval, so that a val given to a table that takes none is refused for that reason and
  // not for its length or its N.
  if (!fitstable(o, given, val.text != nullptr)) return o;
  if (val.text && !applyval(val, o)) return o;
  return o;
}
