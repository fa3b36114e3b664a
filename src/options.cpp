/*
 * Turns the command line into one options value in stages: defaults, then a getopt_long loop that
 * hands each argument to its reader, then the operand, then the checks that need several options
 * at once. A reader stores its value and returns true, or leaves a message and the act misuse and
 * returns false; parseoptions then returns at once, so the first fault ends the reading. The texts
 * of --val and --join are only parsed in the loop and applied last, because they depend on limits
 * and subgroups that may stand later on the line.
 */
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>

#include "columns.h"
#include "normalform.h"
#include "operand.h"
#include "optiontable.h"
#include "ratios.h"
#include "tablefits.h"
#include "values.h"

// Returns false whatever the message, so that a reader can fail in one statement with `return
// misused(...)`. A later call replaces the message of an earlier one, which parseoptions uses for
// --records.
bool misused(options &o, const char *format, ...) {
  va_list args;
  va_start(args, format);
  // The size given here cuts a long message to the buffer, its NUL included.
  std::vsnprintf(o.message, sizeof o.message, format, args);
  va_end(args);
  o.act = misuse;
  return false;
}

namespace {

// The command line is misused as a reader of values has said.
bool fault(options &o, bool read) {
  // The reader has already written o.message, so only the act is set here; a read that succeeded
  // changes nothing.
  if (!read) o.act = misuse;
  return read;
}

// -l 3.5.7,3.5.7.11: subgroups of the primes, each rising, for the step
// table of an equave other than the octave; the scope's one limit is then
// the highest odd prime of them.
bool parsesubgrouplimits(const char *text, options &o) {
  equavetables &tables = o.request.stepsubgroups;
  // Starting from empty tables lets a repeated --limits replace the one before it instead of
  // adding to it.
  tables = equavetables{};
  int32_t highest = 3;
  for (const char *at = text;;) {
    const char *comma = std::strchr(at, ',');
    const char *end = comma ? comma : at + std::strlen(at);
    unsigned mask = 0;
    int last = -1;
    int elements = 0;
    // The test is <= so that an empty element at the end still gets a turn: after the last dot of
    // "3.5." the item equals `end`, has no digits and is refused. After a proper last element,
    // `item` is end + 1 and the loop stops.
    for (const char *item = at; item <= end;) {
      const char *dot = item;
      while (dot != end && *dot != '.') ++dot;
      int64_t value = 0;
      // The first character has to be a digit, so a sign or an empty element gets -1 without being
      // parsed.
      const int index =
          item != dot && *item >= '0' && *item <= '9' &&
                  parseinteger(item, dot, 2, 23, value) == numberok
              ? primeindex(static_cast<int32_t>(value))
              : -1;
      // An index no higher than the last one is a repeated or falling prime, as in 5.3 or 3.3. The
      // count is tested here as well, so that the write to tables.primes after this loop stays
      // within maxlimits.
      if (index < 0 || index <= last || tables.count == maxlimits)
        return misused(o,
                       "invalid --limits '%s': limits, or subgroups of "
                       "rising primes from 2 to 23 with dots, as in "
                       "3.5.7,3.5.7.11.13",
                       echoof(text).text);
      // One bit for each prime by its index, 2 being index 0: 3.5.7 sets bits 1, 2 and 3, a mask
      // of 14.
      mask |= 1u << index;
      last = index;
      ++elements;
      highest = std::max(highest, static_cast<int32_t>(value));
      item = dot + 1;
    }
    if (elements < 2)
      return misused(o,
                     "invalid --limits '%s': a subgroup has two primes at "
                     "least, as in 3.5",
                     echoof(text).text);
    tables.primes[tables.count++] = mask;
    if (!comma) break;
    at = comma + 1;
  }
  searchscope &scope = o.request.table.scope;
  scope.limitcount = 1;
  scope.limits[0] = highest;
  o.subgrouplimits = true;
  return true;
}

// One dot anywhere makes the whole list a list of subgroups, so the two forms do not mix: in
// 5,3.5.7 the item 5 is then a subgroup of one prime and is refused.
bool parselimits(const char *text, options &o) {
  if (std::strchr(text, '.') != nullptr) return parsesubgrouplimits(text, o);
  searchscope &scope = o.request.table.scope;
  scope.limitcount = 0;
  o.subgrouplimits = false;
  for (const char *at = text;;) {
    const char *comma = std::strchr(at, ',');
    const char *end = comma ? comma : at + std::strlen(at);
    int64_t value = 0;
    const int index = at != end && *at >= '0' && *at <= '9' &&
                              parseinteger(at, end, 3, 23, value) == numberok
                          ? primeindex(static_cast<int32_t>(value))
                          : -1;
    // Each limit has to be above the one before, which also bounds the list: there are eight odd
    // primes from 3 to 23, so no more than eight limits are ever stored.
    if (index < 1 ||
        (scope.limitcount > 0 && value <= scope.limits[scope.limitcount - 1]))
      return misused(o,
                     "invalid --limits '%s': a rising list drawn from 3, 5, "
                     "7, 11, 13, 17, 19 and 23, such as 5,7,11,13",
                     echoof(text).text);
    scope.limits[scope.limitcount++] = static_cast<int32_t>(value);
    if (!comma) return true;
    at = comma + 1;
  }
}

// A whole number from 1 to `high` for the option `name`.
bool parsebounded(const char *text, options &o, const char *name, int32_t high,
                  int32_t &value, int32_t low = 1) {
  int64_t parsed = 0;
  // `value` is written only after the range test, so a misused option leaves its default in place.
  // Both bounds are 32-bit, so the cast below loses nothing.
  if (parseinteger(text, low, high, parsed) != numberok)
    return misused(o, "invalid --%s '%s': a whole number from %d to %d", name,
                   echoof(text).text, low, high);
  value = static_cast<int32_t>(parsed);
  return true;
}

// A whole number from `low` to `high` of 64 bits, for the option `name`.
bool parsewhole(const char *text, options &o, const char *name, int64_t high,
                int64_t &value, int64_t low = 1) {
  if (parseinteger(text, low, high, value) != numberok)
    return misused(o, "invalid --%s '%s': a whole number from %lld to %lld",
                   name, echoof(text).text, static_cast<long long>(low),
                   static_cast<long long>(high));
  return true;
}

// --base=NOTE:HZ: a MIDI note from 0 to 127 and a frequency in hertz from 1
// to 20000, the range that ears hear and synthesizers take.
bool parsebase(const char *text, options &o) {
  const char *colon = std::strchr(text, ':');
  int64_t note = 0;
  char *end = nullptr;
  const long double hz =
      colon != nullptr ? std::strtold(colon + 1, &end) : 0.0L;
  // strtold alone would also take signs, leading spaces, exponents, hexadecimal, inf and nan; the
  // strspn test holds the frequency to digits and points. `end` must have moved and reached the
  // NUL, which refuses an empty number and one with two points.
  const bool read =
      colon != nullptr &&
      parseinteger(text, colon, INT64_MIN + 1, INT64_MAX, note) == numberok &&
      end != colon + 1 && *end == '\0' &&
      std::strspn(colon + 1, "0123456789.") == std::strlen(colon + 1);
  if (!read)
    return misused(o,
                   "invalid --base '%s': NOTE:HZ, a MIDI note and its "
                   "frequency, as in 60:261.6256",
                   echoof(text).text);
  // The note was parsed over a wide range just so that 128:440 gets this message about the range
  // rather than the one about the form.
  if (note < 0 || note > 127 || !(hz >= 1 && hz <= 20000))
    return misused(o,
                   "invalid --base '%s': the note is from 0 to 127 and the "
                   "frequency from 1 to 20000 Hz",
                   echoof(text).text);
  o.request.table.basenote = static_cast<int>(note);
  o.request.table.basehz = hz;
  o.request.table.basegiven = true;
  return true;
}

// A word of two for the option `name`, the first the default, also where
// an optional argument is left out: 0 or 1 by the word, -1 where it is
// neither, which the options then say as misuse.
int parsechoice(const char *text, options &o, const char *name,
                const char *first, const char *second) {
  // A null text is an option written without its argument, as getopt_long passes it for an
  // optional one.
  if (text == nullptr || std::strcmp(text, first) == 0) return 0;
  if (std::strcmp(text, second) == 0) return 1;
  misused(o, "invalid --%s '%s': %s (the default) or %s", name,
          echoof(text).text, first, second);
  return -1;
}

// An odd limit, an odd whole number from 1 to `high`, for the option `name`.
bool parseoddlimit(const char *text, options &o, const char *name, int32_t high,
                   int32_t &value) {
  if (!parsebounded(text, o, name, high, value)) return false;
  // An even value here is at least 2, so the number below it is odd and within range: 16 is
  // answered with 15 as the example.
  if (value % 2 == 0)
    return misused(o,
                   "invalid --%s '%s': an odd limit is odd, a whole number "
                   "from 1 to %d such as %d",
                   name, echoof(text).text, high,
                   value - 1 > 0 ? value - 1 : 1);
  return true;
}

// The val's mapping of the primes up to the highest limit, once the limits
// and N are known.
bool applyval(const valtext &v, options &o) {
  const searchscope &scope = o.request.table.scope;
  // The index of the highest prime, where 2 has index 0: a highest limit of 7 gives 3, and a full
  // val then needs four counts.
  const int highest = primecountof(scope) - 1;
  // With warts, N gives a count for whatever primes the limits need, so only a wart above them is
  // at fault. A val written in full has to have exactly one count for each prime from 2 to the
  // highest limit.
  if (v.haswarts) {
    for (int p = highest + 1; p < maxprimes; ++p)
      if (v.warts[p] > 0)
        return misused(o,
                       "the val '%s' has a wart for %d, above the highest "
                       "limit, %d",
                       echoof(v.text).text, primes[p], primes[highest]);
  } else if (v.count != highest + 1) {
    return misused(o,
                   "the val '%s' has %d step count%s; the limits need %d (2 "
                   "to %d)",
                   echoof(v.text).text, v.count, v.count == 1 ? "" : "s",
                   highest + 1, primes[highest]);
  }
  if (v.n > largestn(o))
    return misused(o, "the val '%s' needs an N from 1 to %lld for the %s",
                   echoof(v.text).text, static_cast<long long>(largestn(o)),
                   tablekinds[o.request.kind].name);
  // An N given as the operand may be repeated by the val but not contradicted. An operand with
  // warts passes, as parsen set o.n from that same val.
  if (o.hasn && v.n != o.n)
    return misused(o, "N is %lld, but the val '%s' is for %lld",
                   static_cast<long long>(o.n), echoof(v.text).text,
                   static_cast<long long>(v.n));
  o.request.table.valtext = v.text;
  mapping &val = o.request.table.val;
  // Cleared first, so that the primes above the highest limit keep a count of 0.
  val = mapping{};
  for (int p = 0; p <= highest; ++p)
    val.steps[p] = v.haswarts ? wartedsteps(v.n, p, v.warts[p]) : v.steps[p];
  // The val supplies N where no operand did: --val=17c by itself sets N to 17.
  o.n = v.n;
  o.hasn = true;
  o.hasval = true;
  return true;
}

// The second val of a join, once the limits are known: M's counts of the
// primes where it has warts or is given in full, which must map every
// element of the subgroups; else each element's nearest count.
bool applyjoin(const valtext &v, options &o) {
  joinsettings &join = o.request.join;
  const temperamentsettings &rows = o.request.temperament;
  const int highest = primecountof(o.request.table.scope) - 1;
  join.m = v.n;
  join.secondtext = v.text;
  bool warted = false;
  for (int p = 0; p < maxprimes; ++p) warted = warted || v.warts[p] > 0;
  const size_t length = std::strlen(v.text);
  // M counts as mapped where its val is written in full, where some prime has a wart, or where its
  // text ends in p. Otherwise only M and its text are kept, and the function returns below with
  // join.second untouched.
  join.mapped = !v.haswarts || warted || v.text[length - 1] == 'p';
  for (int p = highest + 1; v.haswarts && p < maxprimes; ++p)
    if (v.warts[p] > 0)
      return misused(o,
                     "the val '%s' has a wart for %d, above the highest "
                     "limit, %d",
                     echoof(v.text).text, primes[p], primes[highest]);
  if (!join.mapped) return true;
  // How many primes from 2 upward have a count: all up to the highest limit with warts, else as
  // many as the val lists. It is held to maxprimes because it also indexes `primes` below.
  int mapped = v.haswarts ? highest + 1 : std::min(v.count, maxprimes);
  // Refusing 0 here also keeps primes[mapped - 1], in the last message, from reading before the
  // array.
  if (mapped == 0)
    return misused(o,
                   "--join=%s has no step counts: M with warts, as in 27e, or "
                   "a val, as in <19 30 44]",
                   echoof(v.text).text);
  for (int p = 0; p < maxprimes; ++p)
    join.second.steps[p] = p >= mapped  ? 0
                           : v.haswarts ? wartedsteps(v.n, p, v.warts[p])
                                        : v.steps[p];
  // The primes past `mapped` were just given 0 steps, which is no real count, so a subgroup that
  // reaches them is refused. This needs --subgroups to have been read, which is why the join is
  // applied after the option loop.
  for (int r = 0; r < rows.count; ++r)
    if (primesused(rows.subgroups[r]) > mapped) {
      char text[cellbytes];
      subgrouptext(text, rows.subgroups[r]);
      return misused(o,
                     "--join=%s maps the primes up to %d, not those of the "
                     "subgroup %s",
                     echoof(v.text).text, primes[mapped - 1], text);
    }
  return true;
}

bool parsesteps(const char *text, options &o) {
  int64_t first = 0;
  int64_t last = 0;
  // FIRST may equal LAST, which selects one step. LAST is not compared with N here, since N is the
  // operand and is read after the options.
  if (readrange(text, 0, INT32_MAX, first, last) != numberok || first > last)
    return misused(o,
                   "invalid --steps '%s': FIRST..LAST, whole numbers with 0 "
                   "<= FIRST <= LAST <= N, as in 1..10",
                   echoof(text).text);
  searchscope &scope = o.request.table.scope;
  scope.fromstep = first;
  scope.tostep = last;
  // A range from 0 asks for the unison by itself, so --steps=0..5 does not need --unison as well.
  if (first == 0) scope.unison = true;
  return true;
}

// The ratios of --ratio, each named where it is at fault.
bool parseratios(const char *text, options &o) {
  const char *begin = nullptr;
  const char *end = nullptr;
  for (const char *at = text; nextitem(at, begin, end);) {
    if (begin == end)
      return misused(o,
                     "invalid --ratio '%s': an item of the list is empty; "
                     "ratios are separated by commas, as in 5/4,3:2,7",
                     echoof(text).text);
    interval x;
    int64_t prime = 0;
    const char *bad = nullptr;
    const char *badend = nullptr;
    const size_t length = static_cast<size_t>(end - begin);
    const ratiostatus status = readinterval(begin, end, x, prime, bad, badend);
    // Decides only the wording: the same status is explained in terms of exponents for [-4 4 -1>
    // and in terms of a ratio for 5/4.
    const bool exponents = isexponents(begin, end);
    switch (status) {
      case ratiook:
        continue;
      case notaratio:
        return misused(o,
                       exponents
                           ? "invalid --ratio '%s': exponents of 2, 3, 5 and "
                             "on are written [-4 4 -1> or |-4 4 -1>"
                           : "invalid --ratio '%s': a ratio is A/B, A:B or A, "
                             "whole numbers, as in 5/4,3:2,7",
                       echoof(begin, length).text);
      case notabove1:
        return misused(o, "the ratio '%s' is not above 1/1",
                       echoof(begin, length).text);
      case nearunison:
        return misused(o,
                       "the ratio '%s' lies too near 1/1 to tell whether it "
                       "is above it",
                       echoof(begin, length).text);
      case termpast:
        if (exponents)
          return misused(o, "the ratio '%s' has the exponent %s, past 64 bits",
                         echoof(begin, length).text,
                         echoof(bad, static_cast<size_t>(badend - bad)).text);
        return fault(
            o, sayterms(o.message, status, "ratio", begin, length, prime));
      case primepast:
        if (exponents)
          return misused(o,
                         "the ratio '%s' has an exponent for a prime above 23",
                         echoof(begin, length).text);
        return fault(
            o, sayterms(o.message, status, "ratio", begin, length, prime));
      case zeroterm:
        return fault(
            o, sayterms(o.message, status, "ratio", begin, length, prime));
    }
  }
  // This pass only checks the items; the values read into `x` are dropped and the list is kept as
  // a pointer to the argument's own text. It is stored once every item has passed.
  o.request.ratios = text;
  return true;
}

// The subgroups of --subgroups, separated by commas, each named where it
// is at fault, and its element too.
bool parsesubgroups(const char *text, options &o) {
  temperamentsettings &rows = o.request.temperament;
  rows.count = 0;
  for (const char *at = text;;) {
    const char *comma = std::strchr(at, ',');
    const char *end = comma ? comma : at + std::strlen(at);
    const echo group = echoof(at, static_cast<size_t>(end - at));
    // Tested before the read, because the next subgroup is read straight into the slot at
    // rows.count.
    if (rows.count == maxsubgroups)
      return misused(o, "--subgroups lists more than %d subgroups",
                     maxsubgroups);
    const char *bad = nullptr;
    const char *badend = nullptr;
    int64_t prime = 0;
    // The slot is filled before the subgroup is accepted; it joins the list only when rows.count
    // is raised at the end of the round.
    subgroupstatus status =
        readsubgroup(at, end, rows.subgroups[rows.count], bad, badend, prime);
    // Other equaves than the octave need no 2 first, which the table,
    // known later, tells.
    if (status == twonotfirst) {
      const echo first = echoof(bad, static_cast<size_t>(badend - bad));
      const char *bad2 = nullptr;
      const char *badend2 = nullptr;
      // Reads the same text again with a first element other than 2 allowed. If that gets past the
      // first element, the complaint about 2 is put off in o.twolater and the outcome of this read
      // is judged instead, so that a later fault, such as a prime above 23, is still reported at
      // once.
      const subgroupstatus any = readsubgroup(
          at, end, rows.subgroups[rows.count], bad2, badend2, prime, true);
      if (any != twonotfirst) {
        // Only the first such subgroup is remembered, so the message names the earliest one in the
        // list.
        if (o.twolater[0] == '\0')
          std::snprintf(o.twolater, sizeof o.twolater,
                        "the subgroup '%s' starts with '%s': its first "
                        "element is 2",
                        group.text, first.text);
        status = any;
        bad = bad2;
        badend = badend2;
      }
    }
    const echo element = echoof(bad, static_cast<size_t>(badend - bad));
    switch (status) {
      case subgroupok:
        break;
      case elementtermpast:
        return misused(o,
                       "the element '%s' of the subgroup '%s' is out of "
                       "range: its terms are at most 2^31 (2147483648)",
                       element.text, group.text);
      case notanelement:
        return misused(o,
                       "invalid subgroup '%s': its element '%s' is not a "
                       "whole number or a ratio above 1; a subgroup is 2 "
                       "and further elements, with dots, as in 2.3.7/5",
                       group.text, element.text);
      case elementprimepast:
        return misused(o,
                       "the element '%s' of the subgroup '%s' has the "
                       "prime %lld, above 23",
                       element.text, group.text, static_cast<long long>(prime));
      case twonotfirst:
        return misused(o,
                       "the subgroup '%s' starts with '%s': its first "
                       "element is 2",
                       group.text, element.text);
      case dependentelement:
        return misused(o,
                       "the element '%s' of the subgroup '%s' is a "
                       "product of powers of the elements before it",
                       element.text, group.text);
      case toomanyelements:
        return misused(o, "the subgroup '%s' has more than %d elements",
                       group.text, maxelements);
      case toofewelements:
        return misused(o,
                       rows.subgroups[rows.count].elements[0].numerator == 2
                           ? "the subgroup '%s' has no element but 2; it "
                             "needs at least two"
                           : "the subgroup '%s' has one element; it needs "
                             "at least two",
                       group.text);
    }
    // Compares the new subgroup with those already accepted; it is not yet counted itself, so it
    // never meets itself.
    for (int r = 0; r < rows.count; ++r)
      if (samesubgroup(rows.subgroups[r], rows.subgroups[rows.count]))
        return misused(o, "--subgroups lists the subgroup '%s' twice",
                       group.text);
    ++rows.count;
    if (!comma) return true;
    at = comma + 1;
  }
}

// The commas of --tempers, separated by commas outside brackets.
bool parsetempers(const char *text, options &o) {
  edosettings &search = o.request.edos;
  // A repeated --tempers starts over, so the last one given holds.
  search.commacount = 0;
  search.tempers = text;
  const char *begin = nullptr;
  const char *last = nullptr;
  for (const char *at = text; nextitem(at, begin, last);) {
    if (begin == last)
      return misused(o,
                     "invalid --tempers '%s': an item of the list is empty; "
                     "the commas are listed with a comma between two, as in "
                     "81/80,126/125",
                     echoof(text).text);
    int64_t comma[maxprimes];
    if (!readcomma(begin, last, comma, o.message)) return fault(o, false);
    // A comma that the ones before it give adds nothing, and is left out;
    // so the commas kept are never more than the primes, and once they are
    // as many, every other is theirs.
    if (search.commacount < maxcommas) {
      std::memcpy(search.commas[search.commacount], comma, sizeof comma);
      // The commas kept so far are independent, so the rank with the new one is either commacount
      // + 1, when it adds something, or commacount, when it does not. After 81/80, its square
      // 6561/6400 leaves the rank at 1, and its slot is reused by the next comma.
      const int rank = rankof(search.commas, search.commacount + 1, maxprimes);
      // A rank below 0 is one that could not be told. The comma is then kept like an independent
      // one, except in the last slot, where the list would count as full on a guess and every
      // later comma would be skipped.
      if (rank < 0 && search.commacount + 1 == maxcommas)
        return misused(o,
                       "--tempers gives commas of exponents too large to tell "
                       "whether each adds to those before it");
      if (rank != search.commacount) ++search.commacount;
    }
  }
  return true;
}

// FIRST..LAST of --edos, 1 <= FIRST <= LAST <= maxsearch.
bool parserange(const char *text, options &o) {
  int64_t first = 0;
  int64_t last = 0;
  // The results go to locals and reach the settings only after the form, the bounds and the order
  // have each been tested, each with a message of its own.
  const numberstatus status = readrange(text, 1, maxsearch, first, last);
  if (status == notanumber)
    return misused(o,
                   "invalid --edos '%s': FIRST..LAST, two whole numbers, as "
                   "in 1..100",
                   echoof(text).text);
  if (status == outofrange)
    return misused(o,
                   "invalid --edos '%s': FIRST and LAST are from 1 to "
                   "10000000000000",
                   echoof(text).text);
  if (first > last)
    return misused(o, "invalid --edos '%s': FIRST is above LAST",
                   echoof(text).text);
  o.request.edos.first = first;
  o.request.edos.last = last;
  return true;
}

}  // namespace

namespace {

// getopt_long's value for an option: its letter, or a number past every
// character.
int idof(int index) {
  // Numbers from 256 on cannot meet a letter, nor the '?' that getopt_long returns for an error:
  // the option at index 3, without a letter, is 259.
  return optiontable[index].letter != 0 ? optiontable[index].letter
                                        : 256 + index;
}

// The inverse of idof. It gives -1 for a value that belongs to no option, such as '?', which sends
// the switch in parseoptions to its default case.
int indexof(int id) {
  for (int i = 0; i < optioncount; ++i)
    if (idof(i) == id) return i;
  return -1;
}

// An array that can be written to, as argv holds pointers to plain char, and one that outlives the
// call, since argv[0] goes on pointing to it.
char programname[] = "edoratios";

}  // namespace

// Nothing here allocates, so that even a run short of memory reads its
// command line and says what it is short of.
options parseoptions(int argc, char **argv) {
  // Everything starts at zero, false or null, so only the defaults that differ from that are set
  // below.
  options o = {};
  o.act = runtable;
  o.request.table.form = &formats[0];
  o.request.table.decimals = defaultdecimals;
  o.request.table.scope = defaultscope();
  o.request.join.maxnotes = defaultmaxnotes;
  o.request.join.best = defaultbest;
  o.request.scale.periods = 1;
  o.request.table.basenote = 60;
  o.request.table.basehz = 261.6256L;
  o.request.table.basegiven = false;
  o.request.table.equave = octaveequave();
  o.request.table.names = nonames;
  o.request.table.tonic = 'D' - 'A';
  // getopt names the program after argv[0] in its messages: let that be
  // the tool's name, whatever path it was started by.
  if (argc > 0) argv[0] = programname;
  // Static storage starts as zeros, and the one entry more than there are options stays so:
  // getopt_long needs an all-zero entry to end the list. The short form needs at most a letter and
  // a colon for each option, and a NUL.
  static option longoptions[optioncount + 1];
  static char shortoptions[2 * optioncount + 1];
  char *letters = shortoptions;
  for (int i = 0; i < optioncount; ++i) {
    const optioninfo &info = optiontable[i];
    // An option with a set of choices or an optional argument takes it only after =, so that
    // --names by itself means the default choice.
    const int argument = !info.argument                  ? no_argument
                         : info.choices || info.optional ? optional_argument
                                                         : required_argument;
    longoptions[i] = {info.name, argument, nullptr, idof(i)};
    if (info.letter == 0) continue;
    *letters++ = info.letter;
    if (info.argument) *letters++ = ':';
  }
  *letters = '\0';
  // A null text in either of these means that no such val was given; parsen and the checks after
  // the loop go by that.
  valtext val = {};
  valtext second = {};
  searchscope &scope = o.request.table.scope;
  o.request.edos = edosettings{};
  o.request.edos.first = o.request.edos.last = 1;
  o.request.edos.consistent = o.request.edos.distinct = 1;
  o.request.edos.records = norecords;
  // Which options appeared, by their index in optiontable. The settings alone cannot tell, since
  // an option may repeat its default.
  bool given[optioncount] = {};
  // The limits of --consistent and --distinct are odd limits only in the
  // octave, whose equave is known once every option is read.
  const char *consistenttext = nullptr;
  const char *distincttext = nullptr;
  // For glibc, an optind of 0 starts the scan afresh along with its internal state, so
  // parseoptions can be called more than once in a process.
  optind = 0;
  opterr = 1;
  for (;;) {
    const int c = getopt_long(argc, argv, shortoptions, longoptions, nullptr);
    if (c == -1) break;
    bool ok = true;
    int choice = 0;
    if (indexof(c) >= 0) given[indexof(c)] = true;
    switch (indexof(c)) {
      case formatoption: {
        // One option chooses between two kinds of output: a table's form or a tuning file. The
        // name is looked up among both, and it is misuse only where neither has it.
        const int index = formatindex(optarg);
        // Cleared each time, so a later --format=csv undoes an earlier --format=scl.
        o.request.table.tuning = notuning;
        for (int f = scalafile; f <= standardmidifile; ++f)
          if (std::strcmp(optarg, tuningnames[f]) == 0)
            o.request.table.tuning = static_cast<tuningfile>(f);
        if (index < 0 && o.request.table.tuning == notuning)
          ok = misused(o,
                       "invalid format '%s' (code, wikitable, markdown, csv, "
                       "tsv, json, text, scl, kbm, syx, mts or mid)",
                       echoof(optarg).text);
        else if (index >= 0)
          o.request.table.form = &formats[index];
        break;
      }
      case centsoption:
        o.request.table.cents = true;
        break;
      case relativeoption:
        o.request.table.relative = true;
        break;
      case equaveoption:
        ok = parseequave(optarg, o);
        break;
      case limitsoption:
        ok = parselimits(optarg, o);
        break;
      case valoption:
        ok = fault(o, readval(optarg, maxedo, val, o.message));
        break;
      case directoption:
        scope.direct = true;
        break;
      case countoption:
        ok = parsebounded(optarg, o, "count", maxplaces, scope.places);
        break;
      case oddlimitoption:
        ok = parseoddlimit(optarg, o, "odd-limit", maxterm, scope.oddlimit);
        break;
      case maxtermoption:
        ok = parsebounded(optarg, o, "max-term", maxterm, scope.largestterm);
        break;
      case unisonoption:
        scope.unison = true;
        break;
      case skipemptyoption:
        o.request.table.skipempty = true;
        break;
      case stepsoption:
        ok = parsesteps(optarg, o);
        break;
      case precisionoption:
        ok = parsebounded(optarg, o, "precision", maxdecimals,
                          o.request.table.decimals);
        o.request.table.decimalsgiven = true;
        break;
      // These carry no value to store here; that they were given is already noted in `given`,
      // which fitstable receives.
      case harmonicsoption:
      case temperamentoption:
      case mosoption:
        break;
      case joinoption:
        ok = fault(o, readval(optarg, maxedo, second, o.message));
        break;
      case maxnotesoption:
        ok = parsebounded(optarg, o, "max-notes", maxmaxnotes,
                          o.request.join.maxnotes, 2);
        break;
      case joinsoption:
        // Without an argument the default set at the start stays as it is.
        if (optarg != nullptr)
          ok = parsebounded(optarg, o, "joins", maxbest, o.request.join.best);
        break;
      case byoption:
        // A choice of -1 is stored as if it were the first word, but `ok` is then false and the
        // options are returned as misuse.
        choice = parsechoice(optarg, o, "by", "logflat", "simple");
        o.request.join.bysimple = choice == 1;
        ok = choice >= 0;
        break;
      case generatoroption:
        ok = parsewhole(optarg, o, "generator", maxedo,
                        o.request.scale.generator);
        break;
      case notesoption:
        ok = parsewhole(optarg, o, "notes", maxmaxnotes, o.request.scale.notes,
                        2);
        break;
      case periodsoption:
        ok = parsewhole(optarg, o, "periods", maxedo, o.request.scale.periods);
        break;
      case justoption:
        o.request.scale.just = true;
        break;
      case baseoption:
        ok = parsebase(optarg, o);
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
        // The number is held to its range now, and the text is kept so that it can be tested again
        // as an odd limit once the equave is settled.
        consistenttext = optarg;
        ok = parsebounded(optarg, o, "consistent", maxharmonic,
                          o.request.edos.consistent);
        break;
      case distinctoption:
        distincttext = optarg;
        ok = parsebounded(optarg, o, "distinct", maxharmonic,
                          o.request.edos.distinct);
        break;
      case recordsoption:
        choice = parsechoice(optarg, o, "records", "consistency", "distinct");
        o.request.edos.records =
            choice == 1 ? distinctrecords : consistencyrecords;
        ok = choice >= 0;
        break;
      case jobsoption:
        ok = parsebounded(optarg, o, "jobs", 1024, o.request.edos.jobs);
        break;
      case namesoption:
        choice = parsechoice(optarg, o, "names", "short", "long");
        o.request.table.names = choice == 1 ? longnaming : shortnaming;
        ok = choice >= 0;
        break;
      case tonicoption:
        if (std::strlen(optarg) == 1 && *optarg >= 'A' && *optarg <= 'G')
          o.request.table.tonic = *optarg - 'A';
        else
          ok = misused(o,
                       "invalid --tonic '%s': a natural note, one of the "
                       "letters A to G",
                       echoof(optarg).text);
        break;
      case helpoption:
        o.act = showhelp;
        return o;
      case versionoption:
        o.act = showversion;
        return o;
      default:
        o.act = misuse;  // getopt has said what is wrong
        return o;
    }
    // Stopping here keeps the message of the first fault from being replaced by that of a later
    // option.
    if (!ok) return o;
  }
  equave named = {};
  bool hasnamed = false;
  // getopt_long moves the operands behind the options, so N is found at optind wherever it was
  // written. Having no operand is no fault at this point, as --val may give N.
  if (optind < argc && !parsen(argv[optind], o, val, named, hasnamed)) {
    // --records takes its kind only after =, as getopt reads an optional
    // argument: written apart, the kind is read as N.
    const char *kind = argv[optind];
    if (given[recordsoption] && (std::strcmp(kind, "distinct") == 0 ||
                                 std::strcmp(kind, "consistency") == 0))
      misused(o, "'%s' is not a whole number; write --records=%s", kind, kind);
    return o;
  }
  if (optind + 1 < argc) {
    misused(o, "extra operand '%s'", echoof(argv[optind + 1]).text);
    return o;
  }
  // Saying the interval twice is accepted where both agree, as in 13edt with --equave=3.
  if (hasnamed && given[equaveoption] &&
      !sameequave(named, o.request.table.equave)) {
    misused(o, "N '%s' divides %s, but --equave gives %s; give one of them",
            echoof(o.ntext).text, named.text, o.request.table.equave.text);
    return o;
  }
  // This has to come before the test of the octave just below, which would otherwise judge by the
  // default equave and not by the one N names.
  if (hasnamed) o.request.table.equave = named;
  // With 13edt, --consistent=16 stands as a plain whole number; in the octave the same 16 is read
  // again as an odd limit and refused.
  if (o.request.table.equave.octave &&
      ((consistenttext &&
        !parseoddlimit(consistenttext, o, "consistent", maxharmonic,
                       o.request.edos.consistent)) ||
       (distincttext && !parseoddlimit(distincttext, o, "distinct", maxharmonic,
                                       o.request.edos.distinct))))
    return o;
  // Only a range that starts above 0 conflicts, since one from 0 has already switched the unison
  // on.
  if (given[unisonoption] && given[stepsoption] && scope.fromstep > 0) {
    misused(o,
            "--unison adds step 0, which --steps=%lld..%lld leaves out; "
            "write --steps=0..%lld",
            static_cast<long long>(scope.fromstep),
            static_cast<long long>(scope.tostep),
            static_cast<long long>(scope.tostep));
    return o;
  }
  if (given[tonicoption] && !given[namesoption]) {
    misused(o,
            "--tonic is the tonic of the notes of --names; give --names too");
    return o;
  }
  // The val may have come from --val or from the operand, and the message names whichever it was.
  if (val.text && scope.direct) {
    misused(o,
            "--direct puts each ratio on its nearest step, so it takes no "
            "%s",
            given[valoption] ? "--val" : "val, as N with warts is");
    return o;
  }
  // This comes before the vals are applied, because applyval takes its bound on N and its wording
  // from the kind of table, and nothing earlier in this function sets o.request.kind.
  if (!fitstable(o, given, val.text != nullptr ? &val : nullptr)) return o;
  if (val.text && !applyval(val, o)) return o;
  // Applied last, when the limits and the subgroups it is checked against have all been read.
  if (second.text && !applyjoin(second, o)) return o;
  return o;
}
