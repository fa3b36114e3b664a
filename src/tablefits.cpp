#include "tablefits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "columns.h"
#include "optiontable.h"
#include "ratios.h"

int64_t largestn(const options &o) {
  const tablekind kind = o.request.kind;
  return kind == steptable || kind == mostable ? INT32_MAX : maxedo;
}

// The step table takes any N an int holds, as it always has, and a tuning
// file of its steps from 1 to the same; the other tables of one N, from 1
// to their largest.
bool ninrange(options &o, const char *text, bool hasval) {
  const tablekindinfo &kind = tablekinds[o.request.kind];
  if (!kind.ofn) return true;
  if (o.request.kind == steptable && o.request.table.tuning == notuning) {
    if (!o.request.table.equave.octave && o.n > INT32_MAX)
      return misused(o,
                     "'%s' is out of range for the step table of %s (1 to "
                     "2147483647)",
                     echoof(text).text, o.request.table.equave.text);
    if (o.n < INT32_MIN || o.n > INT32_MAX)
      return misused(o,
                     "'%s' is out of range for the %s (1 to 2147483647, or 0 "
                     "and below for its head alone)",
                     echoof(text).text, kind.name);
    return true;
  }
  const bool steps = o.request.kind == steptable;
  if (o.n <= 0 && !hasval)
    return steps ? misused(o, "a tuning file needs an N of 1 or more")
                 : misused(o, "the %s needs an N of 1 or more", kind.name);
  if (o.n > largestn(o))
    return misused(o, "'%s' is out of range for the %s (1 to %lld)",
                   echoof(text).text,
                   steps ? "tuning file of N's steps" : kind.name,
                   static_cast<long long>(largestn(o)));
  return true;
}

namespace {

// Under a val, the ratios may have only the primes it maps.
bool valmapsratios(options &o) {
  const int highest = primecountof(o.request.table.scope) - 1;
  const char *begin = nullptr;
  const char *end = nullptr;
  for (const char *at = o.request.ratios; nextitem(at, begin, end);) {
    interval x;
    int64_t prime = 0;
    const char *bad = nullptr;
    const char *badend = nullptr;
    readinterval(begin, end, x, prime, bad, badend);
    for (int p = highest + 1; p < maxprimes; ++p)
      if (x.exponents[p] != 0)
        return misused(o,
                       "the val maps the primes up to %d, so it puts no "
                       "ratio %s; raise --limits",
                       primes[highest],
                       echoof(begin, static_cast<size_t>(end - begin)).text);
  }
  return true;
}

// The harmonics of the table: the odd primes up to the highest limit, or
// with --odd-limit the odd harmonics up to it, each of which a val must
bool harmonicrows(options &o, bool oddlimit, bool hasval) {
  const searchscope &scope = o.request.table.scope;
  const int primecount = primecountof(scope);
  harmonicsettings &rows = o.request.harmonics;
  rows.count = 0;
  rows.byval = hasval;
  // Where the equave is not the octave, 2 is not 1, and every harmonic
  // from 2 on is a row of its own.
  if (!o.request.table.equave.octave) {
    const int32_t last = oddlimit ? scope.oddlimit : primes[primecount - 1];
    if (oddlimit && (last > maxharmonic || last < 3))
      return misused(o,
                     "invalid --odd-limit '%d' for --harmonics: the harmonics "
                     "are from 3 to %d",
                     last, maxharmonic);
    rows.count = last - 1;
    return true;
  }
  if (!oddlimit) {
    for (int p = 1; p < primecount; ++p)
      rows.harmonics[rows.count++] = primes[p];
    return true;
  }
  if (scope.oddlimit > maxharmonic || scope.oddlimit < 3)
    return misused(o,
                   "invalid --odd-limit '%d' for --harmonics: the harmonics "
                   "are from 3 to %d",
                   scope.oddlimit, maxharmonic);
  for (int32_t h = 3; h <= scope.oddlimit; h += 2) {
    int32_t rest = h;
    for (int p = 1; p < primecount; ++p)
      while (rest % primes[p] == 0) rest /= primes[p];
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

// Without --subgroups, the prime-limit subgroups from 2.3 (or the `first`
// prime) up to the highest limit. Under a val, each element may have only the
// primes it maps: a val of counts for --subgroups needs counts for the primes
// they use, which are then the limits; a val in warts has a count for every
// prime, and the highest limit is raised to the highest prime they use.
bool subgrouprows(options &o, bool listed, const valtext *val, int first) {
  temperamentsettings &rows = o.request.temperament;
  searchscope &scope = o.request.table.scope;
  rows.byval = val != nullptr;
  const equave &e = o.request.table.equave;
  const bool twelfth =
      e.kind == ratioequave && e.numerator == 3 && e.denominator == 1;
  // -l 3.5.7,3.5.7.11 names the subgroups themselves.
  if (!listed && o.subgrouplimits) {
    const equavetables &tables = o.request.stepsubgroups;
    rows.count = 0;
    for (int t = 0; t < tables.count; ++t) {
      subgroup &s = rows.subgroups[rows.count++];
      s = subgroup{};
      for (int p = 0; p < maxprimes; ++p)
        if (tables.primes[t] & (1u << p)) {
          s.elements[s.count].numerator = primes[p];
          s.elements[s.count].denominator = 1;
          s.elements[s.count++].exponents[p] = 1;
        }
    }
    return true;
  }
  if (!listed && twelfth && primecountof(scope) < 3)
    return misused(o,
                   "the limits of the twelfth are of its odd primes, 3.5 and "
                   "up: a limit of 3 leaves 3 alone");
  if (!listed) {
    rows.count = 0;
    for (int count = first + twelfth; count <= primecountof(scope); ++count)
      rows.subgroups[rows.count++] =
          twelfth ? oddprimesubgroup(count) : primesubgroup(count);
  }
  if (val == nullptr) return true;
  int needed = 1;
  int widest = 0;
  for (int r = 0; r < rows.count; ++r)
    if (primesused(rows.subgroups[r]) > needed) {
      needed = primesused(rows.subgroups[r]);
      widest = r;
    }
  if (val->haswarts) {
    if (needed > primecountof(scope))
      scope.limits[scope.limitcount++] = primes[needed - 1];
    return true;
  }
  if (!listed) return true;
  if (val->count < needed) {
    char text[cellbytes];
    subgrouptext(text, rows.subgroups[widest]);
    if (val->count == 1)
      return misused(o,
                     "the val '%s' has a step count for 2 alone, but the "
                     "subgroup %s needs counts for the primes up to %d",
                     echoof(val->text).text, text, primes[needed - 1]);
    return misused(o,
                   "the val '%s' has step counts for the primes up to %d, but "
                   "the subgroup %s needs them up to %d",
                   echoof(val->text).text, primes[val->count - 1], text,
                   primes[needed - 1]);
  }
  scope.limitcount = 0;
  for (int p = 1; p < val->count && p < maxprimes; ++p)
    scope.limits[scope.limitcount++] = primes[p];
  return true;
}

// A tuning file is of N's steps or --just, of --mos with --generator and
// --notes, or of --join with --notes; the options of a scale need one, and
// those of a table's cells mean nothing to it.
bool tuningfits(options &o, const bool *given) {
  const tablesettings &table = o.request.table;
  const tablekind kind = o.request.kind;
  if (table.tuning == notuning) {
    for (const int id :
         {generatoroption, notesoption, periodsoption, justoption, baseoption})
      if (given[id])
        return misused(o, "--%s needs -f scl, kbm, syx, mts or mid",
                       optiontable[id].name);
    return true;
  }
  const char *name = tuningnames[table.tuning];
  if (kind != steptable && kind != mostable && kind != jointable)
    return misused(o,
                   "-f %s writes a scale: of N's steps or --just, of --mos "
                   "with --generator and --notes, or of --join with --notes",
                   name);
  for (const int id :
       {centsoption, relativeoption, countoption, unisonoption, skipemptyoption,
        stepsoption, precisionoption, maxnotesoption, namesoption, tonicoption})
    if (given[id])
      return misused(o, "--%s means nothing to a tuning file",
                     optiontable[id].name);
  if (kind == mostable && !(given[generatoroption] && given[notesoption]))
    return misused(o, "-f %s of --mos needs --generator and --notes", name);
  if (kind == jointable && !given[notesoption])
    return misused(o, "-f %s of --join needs --notes", name);
  if (kind == jointable && given[subgroupsoption] &&
      o.request.temperament.count != 1)
    return misused(o, "-f %s of --join takes one subgroup, not %d", name,
                   o.request.temperament.count);
  if (given[justoption] && table.scope.limitcount != 1)
    return misused(o, "--just takes one limit, -l P, not %d",
                   table.scope.limitcount);
  return true;
}

}  // namespace

// Each option means something to the tables of its mask. One that means
// something to one other table alone needs that table; any other is a
// fault of the table asked for.
bool fitstable(options &o, const bool *given, const valtext *val) {
  const bool hasval = val != nullptr;
  int asked = -1;
  for (int kind = 0; kind < tablekindcount; ++kind) {
    const char *option = tablekinds[kind].option;
    if (option == nullptr || !given[optionnamed(option)]) continue;
    // The best temperaments of a range are of the range of --edos.
    if (kind == edostable && given[joinsoption]) continue;
    if (asked >= 0)
      return misused(o, "--%s and --%s are two tables; ask for one at a time",
                     tablekinds[asked].option, option);
    asked = kind;
  }
  o.request.kind = asked < 0 ? steptable : static_cast<tablekind>(asked);
  const tablekindinfo &kind = tablekinds[o.request.kind];
  if (!given[formatoption])
    o.request.table.form = &formats[formatindex(kind.defaultformat)];
  for (int id = 0; id < optioncount; ++id) {
    unsigned tables = optiontable[id].tables;
    if (!given[id] || (tables & (1u << o.request.kind)) != 0) continue;
    // An option of tables none of which is the step table needs one of
    // their options; --joins is of the range of --edos, which it needs too.
    if ((tables & forsteps) == 0) {
      if (tables & foredos) tables &= ~static_cast<unsigned>(forjoins);
      char needed[256] = "";
      const int count = __builtin_popcount(tables);
      for (int other = 1, listed = 0; other < tablekindcount; ++other) {
        if (!(tables & (1u << other))) continue;
        const char *between = listed == 0           ? ""
                              : listed + 1 == count ? " or "
                                                    : ", ";
        std::snprintf(needed + std::strlen(needed),
                      sizeof needed - std::strlen(needed), "%s--%s", between,
                      tablekinds[other].option);
        ++listed;
      }
      return misused(o, "--%s needs %s", optiontable[id].name, needed);
    }
    return misused(o, "--%s means nothing to the %s", optiontable[id].name,
                   kind.name);
  }
  if (!tuningfits(o, given)) return false;
  const equave &e = o.request.table.equave;
  if (!e.octave &&
      (o.request.kind == jointable || o.request.kind == joinstable))
    return misused(o,
                   "--join%s joins divisions of the octave alone; it takes no "
                   "equave but 2, not %s",
                   o.request.kind == joinstable ? "s" : "", e.text);
  if (!e.octave && o.request.scale.just)
    return misused(o,
                   "--just is of the octave's step table alone, not of %s; "
                   "-f %s writes N's equal steps of it",
                   e.text, tuningnames[o.request.table.tuning]);
  const bool inequave =
      o.request.kind == harmonicstable || o.request.kind == steptable ||
      o.request.kind == edostable || o.request.kind == temperamenttable ||
      o.request.kind == mostable || o.request.kind == ratiotable;
  if (!e.octave && (!inequave || (o.request.table.tuning != notuning &&
                                  o.request.kind != steptable &&
                                  o.request.kind != mostable)))
    return misused(
        o,
        "the %s divides the octave alone, not %s; --harmonics, "
        "--edos, --ratio, --temperament, --mos and the step table, and "
        "their tuning files, take other equaves",
        o.request.table.tuning != notuning ? "tuning file" : kind.name, e.text);
  if (o.twolater[0] != '\0' && (e.octave || o.request.kind != temperamenttable))
    return misused(o, "%s", o.twolater);
  if (e.octave && o.subgrouplimits)
    return misused(o,
                   "--limits takes subgroups, as in 3.5.7, only with an "
                   "--equave other than 2; the octave's are its prime "
                   "limits, as in 5,7");
  if (!e.octave && !o.subgrouplimits)
    o.request.stepsubgroups =
        tablesoflimits(o.request.table.scope, e, given[limitsoption]);
  if (!e.octave && given[namesoption])
    return misused(o,
                   "--names names the steps of the octave by its fifth, "
                   "not those of %s",
                   e.text);
  if (!e.octave && hasval)
    return misused(o,
                   "a val maps the primes by steps of the octave; in %s the "
                   "primes go to their closest counts",
                   e.text);
  if (o.hasn && !ninrange(o, o.ntext, hasval)) return false;
  // The octave's step table has a head alone for N of 0 and below; that of
  // another equave has no step to size.
  if (!e.octave && o.hasn && o.n < 1 && o.request.kind == steptable)
    return misused(o, "the step table of %s needs an N of 1 or more", e.text);
  switch (o.request.kind) {
    case steptable:
    case mostable:
      return true;
    case ratiotable:
      return !hasval || valmapsratios(o);
    case edostable:
      if (o.hasn)
        return misused(o,
                       "--edos takes no N: FIRST..LAST are the N of its rows");
      if (o.request.edos.jobs == 0) o.request.edos.jobs = availablecores();
      return true;
    case joinstable:
      if (!given[edosoption])
        return misused(o, "--joins needs --edos=FIRST..LAST, the N it joins");
      if (o.hasn)
        return misused(o, "--joins takes no N: it joins the N of --edos");
      if (given[subgroupsoption] && o.request.temperament.count != 1)
        return misused(o, "--joins takes one subgroup, not %d",
                       o.request.temperament.count);
      if (o.request.edos.jobs == 0) o.request.edos.jobs = availablecores();
      if (!given[subgroupsoption]) {
        o.request.temperament.count = 1;
        o.request.temperament.subgroups[0] =
            primesubgroup(primecountof(o.request.table.scope));
      }
      return true;
    case jointable:
      if (!subgrouprows(o, given[subgroupsoption], val,
                        std::min(3, primecountof(o.request.table.scope))))
        return false;
      // A scale of the join is of one subgroup: that of the highest limit.
      if (o.request.table.tuning != notuning && !given[subgroupsoption]) {
        o.request.temperament.subgroups[0] =
            o.request.temperament.subgroups[o.request.temperament.count - 1];
        o.request.temperament.count = 1;
      }
      return true;
    case harmonicstable:
      return harmonicrows(o, given[oddlimitoption], hasval);
    case temperamenttable:
      return subgrouprows(o, given[subgroupsoption], val, 2);
    case tablekindcount:
      break;
  }
  return true;
}
