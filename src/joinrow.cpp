/*
 * Works out the rank-2 temperament that two vals share in a subgroup, and lays it out as the cells
 * of a table row. joinnormsof prepares the norms; joinrowof goes from the two vals to commas, from
 * those to a mapping, and on to tunings, badness and generator; etsof then adds the sequence of
 * divisions from what joinrowof left in the row. filljoin writes the cells in the order of the
 * column tables that joincolumnsof copies from, so a change to one needs the same change in the
 * other. A dependent row carries no mapping or tunings, and filljoin gives it a path of its own.
 */
#include "joinrow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exact.h"
#include "sternbrocot.h"
#include "weilnorm.h"

namespace {

// Cents to four significant digits and at least three decimals, as the
// tables of temperaments write them, unless --precision says how many.
void centscell(char *cell, const tablesettings &table, long double value,
               bool plus) {
  // JSON takes the value through realcell, so neither --precision nor `plus` bears on it.
  if (table.form->kind == jsonformat) {
    realcell(cell, value);
    return;
  }
  decimalcell(cell, value,
              table.decimalsgiven ? table.decimals
                                  : decimalsfor(value, 4, defaultdecimals),
              plus);
}

// A badness to five significant digits, as the pages print the logflat
// badness, or none where the temperament tempers nothing out.
void badnesscell(char *cell, const tablesettings &table, bool defined,
                 long double value) {
  const bool json = table.form->kind == jsonformat;
  // Tested before the format, so that `value` is not read where the badness is undefined.
  if (!defined)
    addtext(cell, json ? "null" : "none: no comma");
  else if (json)
    realcell(cell, value);
  else
    decimalcell(cell, value,
                table.decimalsgiven ? table.decimals
                                    : decimalsfor(value, 5, defaultdecimals),
                false);
}

// The generator reduced by whole periods into the first half of the period:
// gen less whole periods, or a period less that where it is past half,
// which `sign` says, with `periods` those added to sign times gen. Each
// tuning's generator is reduced by its own period, as near half a period
// the tunings may lie either side of it.
long double reduced(long double gen, long double period, int &sign,
                    int64_t &periods) {
  // With a period of 1200, a gen of 1900 gives j = 1 and once = 700, past 600, so sign is -1,
  // periods is 2 and the result is 2400 - 1900 = 500. The floor also serves a negative gen: -500
  // gives j = -1, once = 700, periods 0 and again 500. A gen at exactly half a period keeps the
  // sign 1.
  const long double j = std::floor(gen / period);
  const long double once = gen - j * period;
  sign = once > period / 2 ? -1 : 1;
  periods = static_cast<int64_t>(sign > 0 ? -j : j + 1);
  return sign > 0 ? once : (j + 1) * period - gen;
}

// The order is that in which filljoin steps through its cells. The name must stay first, as it is
// dropped by skipping one entry, and the scales next to last, as filljoin finds their cell by
// counting back from the end.
const column joincolumns[] = {{"Temperament", "temperament", false, 0},
                              {"Subgroup", "subgroup", false, 0},
                              {"Comma basis", "commas", false, 0},
                              {"Mapping", "mapping", false, 0},
                              {"Periods", "periods", true, 0},
                              {"Generator", "generator", false, 0},
                              {"TE period (¢)", "period", true, 0},
                              {"TE generator (¢)", "te", true, 0},
                              {"POTE generator (¢)", "pote", true, 0},
                              {"CTE generator (¢)", "cte", true, 0},
                              {"CWE generator (¢)", "cwe", true, 0},
                              {"TE error (¢)", "error", true, 0},
                              {"Complexity", "complexity", true, 0},
                              {"Simple badness", "simple", true, 0},
                              {"Logflat badness", "logflat", true, 0},
                              {"Pergen", "pergen", false, 0},
                              {"MOS sizes", "mos", false, 0},
                              {"ET sequence", "ets", false, 0}};
const int joincolumncount = sizeof joincolumns / sizeof joincolumns[0];

// The short heads under the group's name, in the order of the four generator columns of
// joincolumns.
const char *const generatornames[] = {"TE", "POTE", "CTE", "CWE"};

// JSON has the commas as ratios and as exponents, and lists as arrays.
const column jsonjoincolumns[] = {
    {"", "temperament", false, 0}, {"", "subgroup", false, 0},
    {"", "commas", true, 0},       {"", "monzos", true, 0},
    {"", "mapping", true, 0},      {"", "periods", true, 0},
    {"", "generator", true, 0},    {"", "period", true, 0},
    {"", "te", true, 0},           {"", "pote", true, 0},
    {"", "cte", true, 0},          {"", "cwe", true, 0},
    {"", "error", true, 0},        {"", "complexity", true, 0},
    {"", "simple", true, 0},       {"", "logflat", true, 0},
    {"", "pergen", true, 0},       {"", "mos", true, 0},
    {"", "ets", true, 0}};
const int jsonjoincolumncount =
    sizeof jsonjoincolumns / sizeof jsonjoincolumns[0];

void fillmos(char *cell, const format &f, const joinrow &row, int maxnotes) {
  const bool json = f.kind == jsonformat;
  char *at = addtext(cell, json ? "[" : "");
  sternbrocot walk = sternbrocotstart();
  mosscale s;
  long double large = 0;
  long double small = 0;
  // The scales depend only on the generator as a fraction of the period, so the walk counts notes
  // in one period. Multiplying by the periods gives notes an octave: 5 notes with 2 periods are
  // listed as 10.
  const long double x = row.te / row.period;
  for (bool first = true; nextscale(walk, x, s, large, small); first = false) {
    // The first size past the bound ends the list, which relies on the walk giving its sizes in
    // rising order.
    if (s.notes * row.periods > maxnotes) break;
    at = addinteger(addtext(at, first  ? ""
                                : json ? ","
                                       : f.cell.listsep),
                    s.notes * row.periods);
  }
  addtext(at, json ? "]" : "");
}

}  // namespace

void joinnormsof(const subgroup &s, joinnorms &norms) {
  norms.te = normof(s);
  norms.plainte = plainisprimes(s);
  // Where the two norms agree the first is copied, and `plainte` lets joinrowof reuse the TE
  // tunings for the badness instead of working them out again.
  norms.plain = norms.plainte ? norms.te : plainnormof(s);
  norms.weil = weilnormof(s);
}

temperamentstatus joinrowof(const subgroup &s, const joinnorms &norms,
                            const subgroupval &a, const subgroupval &b,
                            joinrow &row) {
  const subgroupnorm &norm = norms.te;
  const int k = s.count;
  row.dependent = false;
  row.vals[0] = a;
  row.vals[1] = b;
  temperamentstatus status =
      commabasisof(s, row.vals, 2, row.commas, row.commacount);
  // Dependent vals are a result and not a failure: the status is ok, but the mapping, tunings and
  // generator are left unfilled. Callers must look at row.dependent before they read those.
  if (status == temperamentdependent) {
    row.dependent = true;
    return temperamentok;
  }
  if (status != temperamentok) return status;
  // The mapping is found from the commas and not taken from the vals, so the commas are first
  // copied out as the vectors of a lattice basis, k entries each.
  latticebasis commas = {row.commacount, {}};
  for (int c = 0; c < row.commacount; ++c)
    for (int i = 0; i < k; ++i)
      commas.vectors[c][i] = row.commas[c].elements[i];
  latticestatus lattice = saturatedmapping(commas, k, row.mapping);
  // The preimages need a finished mapping, so they are sought only after it succeeds; a failure of
  // either step comes out at the one return below, where overflow keeps a status of its own.
  if (lattice == latticeok)
    lattice = preimagesof(row.mapping.vectors, 2, k, row.preimages);
  if (lattice != latticeok)
    return lattice == latticeoverflow ? temperamentoverflow
                                      : temperamentnotfull;
  // The count that the mapping's first row, the period's, gives the first element of the subgroup.
  row.periods = row.mapping.vectors[0][0];
  row.tuning = tuningsof(norm, row.vals, 2, row.mapping, row.preimages);
  // Only the error and complexity of these are used, for the badness; the tunings shown in the row
  // stay those of the TE norm.
  const tunings plain = norms.plainte ? row.tuning
                                      : tuningsof(norms.plain, row.vals, 2,
                                                  row.mapping, row.preimages);
  row.bad = badnessof(k, 2, plain.error, plain.complexity);
  pergenof(s, row.mapping, row.pergen);
  int sign = 1;
  int side = 1;
  int64_t periods = 0;
  int64_t added = 0;
  row.period = row.tuning.te[0];
  // `side` and `added` are discarded. Only the TE reduction, further down, keeps its `sign` and
  // `periods`, because generatorratioof must apply the same shift and flip for the ratio to match
  // row.te.
  row.pote = reduced(row.tuning.pote[1], row.tuning.pote[0], side, added);
  row.cte = reduced(row.tuning.cte[1], row.tuning.cte[0], side, added);
  // CWE is CTE in the Weil norm.
  const tunings weil =
      tuningsof(norms.weil, row.vals, 2, row.mapping, row.preimages);
  row.cwe = reduced(weil.cte[1], weil.cte[0], side, added);
  row.te = reduced(row.tuning.te[1], row.period, sign, periods);
  status = generatorratioof(s, row.preimages, row.commas, row.commacount,
                            periods, sign, row.generator);
  if (status != temperamentok) return status;
  return temperamentok;
}

subgroupval secondval(const subgroup &s, const joinsettings &join) {
  return valof(s, join.m, join.mapped ? &join.second : nullptr);
}

void etsof(const subgroup &s, const subgroupnorm &norm, joinrow &row) {
  const int64_t a = row.vals[0].n;
  const int64_t b = row.vals[1].n;
  // The generator here is the unreduced one, which belongs with the second row of row.mapping;
  // row.te may have been flipped or shifted by periods. The row must already have been filled by
  // joinrowof and not be dependent.
  etsequenceof(s, norm, row.mapping, row.tuning.te[1] / row.tuning.te[0],
               etstart(a, b), etend(a, b), row.ets);
}

int mossizesof(const joinrow &row, int64_t bound, int64_t *sizes, int room) {
  int count = 0;
  sternbrocot walk = sternbrocotstart();
  mosscale s;
  long double large = 0;
  long double small = 0;
  const long double x = row.te / row.period;
  // Room is tested first, so a full array ends the walk before another size could be written, and
  // a room of 0 gives a count of 0.
  while (count < room && nextscale(walk, x, s, large, small) &&
         s.notes * row.periods <= bound)
    sizes[count++] = s.notes * row.periods;
  return count;
}

char *addjoinname(char *at, const tablesettings &table,
                  const joinsettings &join) {
  at = addinteger(at, edoof(table));
  // A val written as N alone says no more than N does.
  const char *val = table.valtext;
  // strspn skips the leading digits: "12" ends there and is left out, while "12f" stops at the f
  // and gives "12 (12f)".
  if (val != nullptr && val[std::strspn(val, "0123456789")] != '\0')
    at = addtext(addtext(addtext(at, " ("), val), ")");
  at = addinteger(addtext(at, " & "), join.m);
  if (join.mapped)
    at = addtext(addtext(addtext(at, " ("), join.secondtext), ")");
  return at;
}

int joincolumnsof(const format &f, bool named, column *columns,
                  columngroup &group) {
  const bool json = f.kind == jsonformat;
  const column *from = json ? jsonjoincolumns : joincolumns;
  const int count = json ? jsonjoincolumncount : joincolumncount;
  const int skip = named ? 0 : 1;
  std::memcpy(columns, from + skip, sizeof(column) * (count - skip));
  // Counted from 0, the TE generator is entry 7 of joincolumns, and 6 once the name is dropped;
  // the group spans it and the three after it.
  group = {named ? 7 : 6, 4, "Generator (¢)", generatornames};
  return count - skip;
}

void filljoin(const tablesettings &table, const subgroup &s, const joinrow &row,
              const joinsettings &join, bool named, joincells &cells) {
  const format &f = *table.form;
  const bool json = f.kind == jsonformat;
  const int k = s.count;
  // Must agree with the count that joincolumnsof returns for the same format and `named`.
  const int count =
      (json ? jsonjoincolumncount : joincolumncount) - (named ? 0 : 1);
  for (int i = 0; i < count; ++i) cells.row[i] = cells.cells[i];
  // The scales, next to last, have a cell of their own.
  cells.row[count - 2] = cells.scales;
  // Points at a whole cell, so each ++at moves on by cellbytes to the next column.
  char(*at)[cellbytes] = cells.cells;
  if (named) {
    addtext(*at, row.name);
    ++at;
  }
  subgrouptext(*at++, s);
  if (row.dependent) {
    addtext(*at++, json ? "null" : "none: the vals are dependent here");
    if (json) addtext(*at++, "null");
    // What is left after the cells already written, so one loop serves with or without a name and
    // with the extra JSON column. The scales are set apart, since the row's pointer for them does
    // not lead into this array.
    const int rest = count - static_cast<int>(at - cells.cells);
    for (int i = 0; i < rest; ++i) addtext(*at++, json ? "null" : "");
    addtext(cells.scales, json ? "null" : "");
    return;
  }
  char *commas = addtext(*at, json ? "[" : "");
  for (int c = 0; c < row.commacount; ++c)
    commas = addcomma(addtext(commas, c == 0 ? ""
                                      : json ? ","
                                             : f.cell.listsep),
                      row.commas[c], k, json, false);
  addtext(commas, json ? "]" : "");
  ++at;
  if (json) {
    char *monzos = addtext(*at, "[");
    for (int c = 0; c < row.commacount; ++c)
      monzos = addcomma(addtext(monzos, c == 0 ? "" : ","), row.commas[c], k,
                        true, true);
    addtext(monzos, "]");
    ++at;
  }
  char *mapping = addtext(*at, "[");
  for (int r = 0; r < 2; ++r)
    mapping = addcounts(addtext(mapping, r == 0 ? ""
                                         : json ? ","
                                                : f.cell.listsep),
                        row.mapping.vectors[r], k, json);
  addtext(mapping, "]");
  ++at;
  integercell(*at++, row.periods);
  // A generator not held as a ratio goes into JSON as exponents, through the same call as the
  // monzos.
  if (json && !row.generator.asratio) {
    addcomma(*at, row.generator, k, true, true);
  } else {
    addcomma(addtext(*at, json ? "" : "~"), row.generator, k, json, false);
  }
  ++at;
  centscell(*at++, table, row.period, false);
  centscell(*at++, table, row.te, false);
  centscell(*at++, table, row.pote, false);
  centscell(*at++, table, row.cte, false);
  centscell(*at++, table, row.cwe, false);
  // Error and complexity are measured in the TE norm, but the badness after them in the plain one,
  // so where the norms differ it does not follow from the two figures shown.
  centscell(*at++, table, row.tuning.error, false);
  centscell(*at++, table, row.tuning.complexity, false);
  badnesscell(*at++, table, row.bad.defined, row.bad.simple);
  badnesscell(*at++, table, row.bad.defined, row.bad.logflat);
  // A pergen holds a comma, which CSV quotes.
  const bool quoted = json || quotescommas(f);
  if (row.pergen[0] == '\0')
    addtext(*at, json ? "null" : "");
  else
    addtext(addtext(addtext(*at, quoted ? "\"" : ""), row.pergen),
            quoted ? "\"" : "");
  ++at;
  fillmos(cells.scales, f, row, join.maxnotes);
  // Steps over the cell that cells.scales stands in for, so that the ET sequence lands in the last
  // column.
  ++at;
  char *ets = addtext(*at, json ? "[" : "");
  for (int e = 0; e < row.ets.count && ets != nullptr; ++e) {
    ets = addtext(ets, e == 0 ? "" : json ? "," : f.cell.listsep);
    ets = addtext(ets, json ? "\"" : "");
    // The end given to addwarts lies eight bytes short of the cell's own, which leaves space for
    // the closing quote and bracket.
    ets = addwarts(ets, *at + cellbytes - 8, s, row.ets.vals[e]);
    if (ets != nullptr) ets = addtext(ets, json ? "\"" : "");
  }
  if (ets != nullptr) addtext(ets, json ? "]" : "");
}

void widenjoin(column *columns, int count, const joincells &cells) {
  // Measured through `row`, so that the separate scales cell counts too. A width only grows, so
  // calling this for each row in turn leaves the widest.
  for (int c = 0; c < count; ++c)
    columns[c].width = std::max(
        columns[c].width, textwidth(cells.row[c], std::strlen(cells.row[c])));
}
