/*
 * Takes an argument of the command line apart by trying its forms in turn, and writes what it
 * finds to the options or the out-parameters. Digits followed by "ed" are an N with an equave, any
 * other whole number is N itself, and only text that is no number is tried as a val with warts. A
 * failure returns through misused(), so the options carry the message and the caller just sees
 * false.
 */
#include "operand.h"

#include <cstdint>
#include <cstring>

#include "exact.h"

bool parsen(const char *text, options &o, valtext &val, equave &named,
            bool &hasnamed) {
  int64_t value = 0;
  const char *ed = text;
  while (*ed >= '0' && *ed <= '9') ++ed;
  // Digits must come first, so a bare "edo" is not taken for this form. For 13edt, `ed` stands at
  // "edt" and the suffix is "t".
  if (ed != text && ed[0] == 'e' && ed[1] == 'd') {
    parseinteger(text, ed, 0, INT64_MAX, value);
    const char *suffix = ed + 2;
    const char *const letters[] = {"o", "t", "f"};
    const char *const intervals[] = {"2", "3", "3/2"};
    // A lone letter is swapped for its interval and then read like any other suffix: 13edt is read
    // as 13ed3, and 13edf as 13ed3/2.
    for (int i = 0; i < 3; ++i)
      if (std::strcmp(suffix, letters[i]) == 0) suffix = intervals[i];
    if (readequave(suffix, suffix + std::strlen(suffix), named) != equaveok)
      return misused(o,
                     "N '%s' divides no interval that edoratios reads: after "
                     "ed comes o, t, f, a ratio above 1 (7, 7/4), cents "
                     "(1901.955c) or phi, as in 13edt",
                     echoof(text).text);
    hasnamed = true;
  } else if (parseinteger(text, INT64_MIN / 100, INT64_MAX / 100, value) ==
             notanumber) {
    valtext warted = {};
    if (!readval(text, maxedo, warted, o.message) || !warted.haswarts)
      return misused(o, "'%s' is not a whole number", echoof(text).text);
    // A val text already here came from --val, since the options are read before the operand.
    if (val.text != nullptr)
      return misused(o,
                     "N '%s' has warts, so it is a val, and --val gives one "
                     "too; give one of them",
                     echoof(text).text);
    val = warted;
    value = warted.n;
  }
  o.n = value;
  o.ntext = text;
  o.hasn = true;
  return true;
}

bool parseequave(const char *text, options &o) {
  switch (readequave(text, text + std::strlen(text), o.request.table.equave)) {
    case equaveok:
      return true;
    case notanequave:
      return misused(o,
                     "invalid --equave '%s': a ratio above 1 (3, 3/2, 9/4), "
                     "cents with c (1901.955c) or phi",
                     echoof(text).text);
    case equavenotabove1:
      return misused(o, "invalid --equave '%s': the equave is above 1/1",
                     echoof(text).text);
    case equavetermpast:
      return misused(o,
                     "invalid --equave '%s': its terms are below 2^31 "
                     "(2147483648), its cents up to 37200 with at most nine "
                     "decimals",
                     echoof(text).text);
  }
  return true;
}
