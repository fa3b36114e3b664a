#include "harmonics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "columns.h"
#include "search.h"

void limitcell(char *cell, int32_t limit, bool json) {
  addinteger(addtext(cell, limit >= maxharmonic && !json ? "at least " : ""),
             limit);
}

namespace {

// The columns of each table of the harmonics across, the first the
// harmonic's own: a long table goes on in further tables of as many.
const int acrosscolumns = 16;

// The step that the val puts an odd harmonic on: the sum of its primes'
// counts, each as often as the prime divides it. Every prime of h is one
// of the val's.
int64_t valsteps(const mapping &val, int32_t h) {
  int64_t steps = 0;
  for (int p = 1; p < maxprimes; ++p)
    for (int32_t rest = h; rest % primes[p] == 0; rest /= primes[p])
      steps += val.steps[p];
  return steps;
}

// A harmonic as the table shows it: its steps, those reduced into the
// octave, the size of those in units of the decimals of a cent, and its error
// in steps.
struct harmonicrow {
  int32_t harmonic;
  int64_t steps;
  int64_t reduced;
  int64_t size;
  long double error;
};

harmonicrow harmonicrowof(const tablesettings &table,
                          const harmonicsettings &rows, int32_t h) {
  const int64_t n = edoof(table);
  const harmonicstep nearest = nearestharmonic(n, h);
  const int64_t steps = rows.byval ? valsteps(table.val, h) : nearest.steps;
  const int64_t reduced = ((steps % n) + n) % n;
  const int64_t scale = decimalscale(table.decimals);
  __extension__ const int64_t size = static_cast<int64_t>(
      (static_cast<__int128>(2400 * scale) * reduced + n) / (2 * n));
  return {h, steps, reduced, size,
          static_cast<long double>(steps - nearest.steps) - nearest.offset};
}

// The same in an equave other than the octave, where the cents of a step
// are those of E over N; false where its nearest step cannot be told.
bool equaverowof(const tablesettings &table, const equavelogs &logs, int32_t h,
                 harmonicrow &row) {
  const int64_t n = edoof(table);
  equavestep nearest;
  if (!nearestinequave(logs, n, h, nearest)) return false;
  const long double step = 1200 * log2ofequave(table.equave) / n;
  row.harmonic = h;
  row.steps = nearest.steps;
  row.reduced = nearest.steps % n;
  row.size = std::llround(static_cast<long double>(row.reduced) * step *
                          decimalscale(table.decimals));
  row.error = -nearest.offset;
  return true;
}

}  // namespace

bool writeharmonics(const tablesettings &table, const harmonicsettings &rows,
                    sink to, char *problem, int problemsize) {
  const format &f = *table.form;
  const int64_t n = edoof(table);
  const bool octave = table.equave.octave;
  uint64_t *ratios =
      static_cast<uint64_t *>(std::calloc(ratiotablesize, sizeof(uint64_t)));
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  equavelogs *logs = octave ? nullptr : newlogs(table.equave);
  if (ratios == nullptr || writer == nullptr || (!octave && logs == nullptr)) {
    std::free(ratios);
    std::free(writer);
    std::free(logs);
    return false;
  }
  consistencylimits limits = {};
  bool told = true;
  if (octave) {
    limits = consistencyof(n, ratios);
  } else {
    told = equaveconsistency(*logs, n, limits);
  }
  std::free(ratios);
  // Each row of an equave is found before any is written, so that a row
  // whose step cannot be told leaves no table begun.
  harmonicrow *found = static_cast<harmonicrow *>(
      std::malloc(sizeof(harmonicrow) * static_cast<size_t>(rows.count + 1)));
  for (int i = 0; told && found != nullptr && i < rows.count; ++i)
    told = octave ? (found[i] = harmonicrowof(table, rows, rows.harmonics[i]),
                     true)
                  : equaverowof(table, *logs, i + 2, found[i]);
  if (found == nullptr || !told) {
    if (!told)
      std::snprintf(problem, static_cast<size_t>(problemsize),
                    "the steps of %lld divisions of %s pass 2^62 or lie too "
                    "near a half step for the logarithms to tell",
                    static_cast<long long>(n), table.equave.text);
    std::free(found);
    std::free(writer);
    std::free(logs);
    return false;
  }
  char limittext[2][cellbytes];
  for (int i = 0; i < 2; ++i) {
    const int32_t limit = i == 0 ? limits.consistent : limits.distinct;
    limitcell(limittext[i], limit, false);
  }
  char caption[512];
  char *at = addtext(caption, "Harmonics of ");
  if (octave)
    at = addtext(addinteger(at, n), n == 1 ? " step" : " steps");
  else
    at = addequavehead(at, table, *logs);
  if (rows.byval) at = addtext(addtext(at, " under the val "), table.valtext);
  at = addtext(addtext(at, octave ? ": consistency limit "
                                  : ": whole-number consistency limit "),
               limittext[0]);
  addtext(addtext(at, ", distinct consistency limit "), limittext[1]);
  char fields[256];
  at = addnfields(fields, n, table.equave);
  if (!octave) {
    char number[64];
    decimalcell(number, 1200 * log2ofequave(table.equave) / n, 9, false);
    at = addtext(addtext(at, ",\"stepcents\":"), number);
    at = addtext(at, ",\"limit\":\"whole\"");
  }
  at = addinteger(addtext(at, ",\"consistency\":"), limits.consistent);
  at = addinteger(addtext(at, ",\"distinct\":"), limits.distinct);
  addtext(addinteger(addtext(at, ",\"lookedto\":"), maxharmonic), ",");
  std::free(logs);
  const long double equavecents = 1200 * log2ofequave(table.equave);
  const bool plus = f.errors.plus;
  char cells[maxcolumns][cellbytes];
  bool ok = true;
  // Tuning pages put the harmonics across, in MediaWiki, and split a long
  // table into further tables of the same rows, as many harmonics each as
  // a table has columns: the caption goes with the first.
  if (f.kind == mediawikiformat) {
    const int each = acrosscolumns - 1;
    for (int first = 0; ok && first < rows.count; first += each) {
      column across[maxcolumns];
      char names[maxcolumns][cellbytes];
      across[0] = {"Harmonic", "harmonic", false, 0};
      const int shown = std::min(rows.count - first, each);
      harmonicrow shownrows[maxcolumns];
      for (int i = 0; i < shown; ++i) {
        integercell(names[i], found[first + i].harmonic);
        across[1 + i] = {names[i], names[i], true, 0};
        shownrows[i] = found[first + i];
      }
      if (first > 0)
        ok = to.write(to.context, f.row.end, std::strlen(f.row.end));
      startcolumns(*writer, f, to, first == 0 ? caption : nullptr, across,
                   1 + shown, "", "");
      for (int kind = 0; kind < 3 && ok; ++kind) {
        addtext(cells[0], kind == 0   ? "Error (¢)"
                          : kind == 1 ? "Error (%)"
                                      : "Steps (reduced)");
        for (int i = 0; i < shown; ++i) {
          const harmonicrow &r = shownrows[i];
          if (kind == 0)
            decimalcell(cells[1 + i], equavecents * r.error / n, table.decimals,
                        plus);
          else if (kind == 1)
            decimalcell(cells[1 + i], 100 * r.error, 1, plus);
          else
            addtext(addinteger(addtext(addinteger(cells[1 + i], r.steps), " ("),
                               r.reduced),
                    ")");
        }
        ok = putcolumns(*writer, cells);
      }
      if (first + each < rows.count) ok = ok && finishcolumns(*writer);
    }
  } else {
    // Where the format has no caption, the limits are columns of their own.
    const bool limitcolumns = f.kind == separatedformat;
    column down[] = {{"Harmonic", "harmonic", true, 0},
                     {"Steps", "steps", true, 0},
                     {"Reduced", "reduced", true, 0},
                     {"Cents", "cents", true, 0},
                     {"Error (¢)", "error", true, 0},
                     {"Error (%)", "relerror", true, 0},
                     {"Consistency limit", "consistency", false, 0},
                     {"Distinct consistency limit", "distinct", false, 0}};
    const int count = limitcolumns ? 8 : 6;
    const auto fill = [&](int i) {
      const harmonicrow &r = found[i];
      integercell(cells[0], r.harmonic);
      integercell(cells[1], r.steps);
      integercell(cells[2], r.reduced);
      decimalscell(cells[3], r.size, table.decimals);
      decimalcell(cells[4], equavecents * r.error / n, table.decimals, plus);
      decimalcell(cells[5], 100 * r.error, 1, plus);
      addtext(cells[6], limittext[0]);
      addtext(cells[7], limittext[1]);
    };
    // The rows are few and quickly found, so text measures them first.
    for (int i = 0; f.kind == textformat && i < rows.count; ++i) {
      fill(i);
      widencolumns(down, count, cells);
    }
    startcolumns(*writer, f, to, caption, down, count, fields, "harmonics");
    for (int i = 0; i < rows.count && ok; ++i) {
      fill(i);
      ok = putcolumns(*writer, cells);
    }
  }
  ok = ok && finishcolumns(*writer);
  std::free(writer);
  std::free(found);
  return ok;
}
