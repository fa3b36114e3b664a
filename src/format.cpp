#include "format.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <iterator>

#include "aligned.h"
#include "emptyrows.h"
#include "numbers.h"
#include "runcopy.h"
#include "stepcells.h"

namespace {

// The buffer's bytes from `from` to `at` as the next slice.
void closeslice(output &out, const char *at) {
  if (at != out.from)
    out.slices[out.slicecount++] = {out.from,
                                    static_cast<size_t>(at - out.from)};
  out.from = at;
}

// Sends the slices and the buffer's bytes after them, in one call where
// the sink takes slices, and starts the buffer anew at `at`.
bool sendrows(output &out, char *&at) {
  outputblock &o = out.buffer;
  bool sent = true;
  if (out.slicecount == 0) {
    o.at = at;
    sent = sendblock(o);
  } else {
    closeslice(out, at);
    if (o.to.writeslices) {
      sent = o.to.writeslices(o.to.context, out.slices, out.slicecount);
    } else {
      for (int i = 0; i < out.slicecount && sent; ++i)
        sent = o.to.write(o.to.context, out.slices[i].data, out.slices[i].size);
    }
  }
  out.slicecount = 0;
  out.blockpending = false;
  o.at = o.data;
  out.from = o.data;
  at = o.at;
  return sent;
}

// The bytes of the block from `begin` to `end` as the next slice, the
// buffer's before them closed first; one that goes on from the last slice
// lengthens it. Where the slices are all but full, they go out first.
[[gnu::always_inline]] inline bool putslice(output &out, char *&at,
                                            const char *begin,
                                            const char *end) {
  if (out.slicecount + 2 >= static_cast<int>(std::size(out.slices)) &&
      !sendrows(out, at))
    return false;
  if (at != out.from) {
    closeslice(out, at);
  } else if (out.slicecount > 0) {
    textslice &last = out.slices[out.slicecount - 1];
    if (last.data + last.size == begin) {
      last.size += static_cast<size_t>(end - begin);
      out.blockpending = true;
      return true;
    }
  }
  out.slices[out.slicecount++] = {begin, static_cast<size_t>(end - begin)};
  out.blockpending = true;
  return true;
}

// Counts a decimal up by one where its lowest digits, from `low` on, have
// carried: the digit before them, and those it carries into, the point
// passed over; false where the number needs a digit more.
bool carryinto(char *low) {
  char *at = low - 1;
  for (; *at == '9' || *at == '.'; --at)
    if (*at == '9') *at = '0';
  if (*at < '0' || *at > '9') return false;
  ++*at;
  return true;
}

// Writes the `group` lowest digits of a size from their number.
template <int group>
[[gnu::always_inline]] inline void putgroup(char *at, int64_t value) {
  if (group > 4) {
    const int64_t high = value / 10000;
    std::memcpy(at, quads.digits + 4 * high + 8 - group, group - 4);
    std::memcpy(at + group - 4, quads.digits + 4 * (value - high * 10000), 4);
  } else {
    std::memcpy(at, quads.digits + 4 * value + 4 - group, group);
  }
}

// The rows from `s` to `stop` moved on by numbers of `group` digits, up to
// where the block must be laid out anew; null where writing failed. The
// rows are taken in runs that neither number carries in, nor the buffer
// fills, each a loop of a few instructions a row.
template <int group, bool fewchunks>
[[gnu::always_inline]] inline char *putsizedrun(output &out, char *to,
                                                int64_t &s, int64_t stop) {
  emptyblock &b = out.block;
  char *const blockend = out.buffer.end;
  const int64_t twon = out.cents.twon;
  const int64_t sizestep = b.sizestep;
  const int64_t sizeremainder = b.sizeremainder;
  int64_t groupsize = 1;
  for (int k = 0; k < group; ++k) groupsize *= 10;
  const char *const row = b.text;
  const int length = b.offsets[1];
  char *const steplow = b.text + b.digitstart + b.digitcount - 2;
  char *const sizelow = b.text + b.heads[0] - group;
  int64_t steppair = (steplow[0] - '0') * 10 + (steplow[1] - '0');
  int64_t sizegroup = 0;
  for (int k = 0; k < group; ++k) sizegroup = sizegroup * 10 + sizelow[k] - '0';
  int64_t remainder = b.remainders[0];
  bool laidanew = false;
  while (s <= stop && !laidanew) {
    if (to > blockend && !sendrows(out, to)) return nullptr;
    // Rows whose numbers stay within their digits, and the buffer's room.
    int64_t rows =
        std::min<int64_t>({stop - s + 1, 99 - steppair,
                           (groupsize - 1 - sizegroup) / (sizestep + 1),
                           (blockend - to) / length + 1});
    const char *digits = quads.digits + 2;
    for (s += rows; rows > 0; --rows) {
      if (fewchunks) {
        for (int k = 0; k < 3; ++k)
          *reinterpret_cast<chunk *>(to + k * runcopy) =
              *reinterpret_cast<const chunk *>(row + k * runcopy);
        to += length;
      } else {
        to = copychunks(to, row, length);
      }
      remainder += sizeremainder;
      const bool carry = remainder >= twon;
      remainder -= carry ? twon : 0;
      sizegroup += sizestep + (carry ? 1 : 0);
      ++steppair;
      std::memcpy(steplow, digits + 4 * steppair, 2);
      putgroup<group>(sizelow, sizegroup);
    }
    if (s > stop) break;
    // The row of step s, moved on where a number carries.
    if (to > blockend && !sendrows(out, to)) return nullptr;
    to = copychunks(to, row, length);
    ++s;
    remainder += sizeremainder;
    sizegroup += sizestep;
    if (remainder >= twon) {
      remainder -= twon;
      ++sizegroup;
    }
    if (++steppair == 100) {
      steppair = 0;
      laidanew = !carryinto(steplow);
    }
    std::memcpy(steplow, digits + 4 * steppair, 2);
    if (sizegroup >= groupsize) {
      sizegroup -= groupsize;
      laidanew = !carryinto(sizelow) || laidanew;
    }
    putgroup<group>(sizelow, sizegroup);
  }
  b.first = s;
  b.remainders[0] = remainder;
  if (laidanew) layblock(out, s);
  return to;
}

template <int group = 1>
[[gnu::always_inline]] inline char *putsizedrunof(output &out, char *to,
                                                  int64_t &s, int64_t stop,
                                                  int g, bool fewchunks) {
  if constexpr (group < 8)
    if (g != group)
      return putsizedrunof<group + 1>(out, to, s, stop, g, fewchunks);
  return fewchunks ? putsizedrun<group, true>(out, to, s, stop)
                   : putsizedrun<group, false>(out, to, s, stop);
}

// The rows from `step` to `stop`, none with a candidate, of a block of one
// row with its size: a row at a time, each the block's, moved on in place.
// The step's two lowest digits, and the size's lowest two, four or eight, are
// counted as numbers and written from a table of their digits, so that
// only every hundredth step, or so, carries into the digits above them.
// What a step changes is kept in locals, where the bytes written cannot
// alias them. A row whose size moves by more than its lowest digits hold,
// or whose step has one digit, is moved on by movedblock; false where
// writing failed.
[[gnu::noinline]] EDORATIOS_WIDE bool putsizedrows(output &out, char *&at,
                                                   int64_t &step,
                                                   int64_t stop) {
  emptyblock &b = out.block;
  char *const blockend = out.buffer.end;
  const int64_t sizestep = b.sizestep;
  // The fewest of the size's decimals, at most eight, that a step moves on
  // without a carry past them: two, four, eight, or all.
  int group = 0;
  for (int g : {2, 4, 8, std::min(out.cents.decimals, 8)}) {
    int64_t size = 1;
    for (int k = 0; k < g; ++k) size *= 10;
    if (group == 0 && g <= out.cents.decimals && sizestep + 1 < size) group = g;
  }
  char *to = at;
  int64_t s = step;
  while (s <= stop) {
    if (group == 0 || b.digitcount < 2) {
      // Moved on digit by digit.
      if (to > blockend && !sendrows(out, to)) return false;
      to = copychunks(to, b.text, b.offsets[1]);
      b.first = s++;
      movedblock(out);
      continue;
    }
    to = putsizedrunof(out, to, s, stop, group, b.offsets[1] <= 3 * runcopy);
    if (to == nullptr) return false;
  }
  step = s;
  at = to;
  return true;
}

// The cells of the row of `step`, which has candidates from `c` on, and its
// end; `c` moves past them. A single candidate in plain fields, most rows
// that hold a ratio, is written here.
template <bool single>
[[gnu::always_inline]] inline char *putcandidate(char *at, output &out,
                                                 int64_t step,
                                                 const candidate *&c) {
  const candidate *shown = c;
  const candidate *stepends = c + 1;
  if (c[1].step == step) {
    stepends = stepend(c);
    shown = single ? shownalone(c, stepends) : nullptr;
  }
  if (single && out.layout.plain && shown) {
    at =
        putonecandidate<false>(at, out, out.settings->scope.limitcount, *shown);
  } else if (single && out.layout.onecopy && shown) {
    out.step = step;
    at = putonecandidate<true>(at, out, out.settings->scope.limitcount, *shown);
  } else {
    out.step = step;
    at = putcells(at, out, c, stepends);
  }
  c = stepends;
  return at;
}

// A row laid out on its own: the first, where it starts apart from the
// rest, and each row of a table that leaves out the steps with no ratio.
template <bool single>
char *putonerow(char *at, output &out, int64_t step, const candidate *&c,
                bool first) {
  const stepsize size =
      out.settings->cents ? sizeofstep(out.cents, step) : stepsize{0, 0};
  at = layhead(at, out, step, first, size).end;
  if (c->step != step)
    return copyrun(at, out.layout.emptytail, out.layout.emptytaillength);
  return putcandidate<single>(at, out, step, c);
}

// At a large N most steps have no candidate. A run of them up to the next
// candidate or the end of the block is one slice of its rows, and a
// candidate's row starts with a slice of its head there, which the run's
// lengthens; its cells are written into the buffer. Each pass of the loop
// puts one of the two, so that it costs a few instructions for many rows
// rather than for each, and the rows are not copied: the slices go out in
// one call, before the block is moved on.
// It writes the steps `first` to `last` from the candidates from `next`
// on, in order of step, and moves `next` past those it used. With
// `single`, the steps have one place each, and the compiler knows it.
template <bool single>
[[gnu::always_inline]] inline bool putrowsof(output &out,
                                             const candidate *&next,
                                             int64_t first, int64_t last) {
  emptyblock &b = out.block;
  char *const blockend = out.buffer.end;
  char *at = out.buffer.at;
  const candidate *c = next;
  int64_t step = first;
  if (out.firstrow) {
    out.firstrow = false;
    if (out.firstdiffers) at = putonerow<single>(at, out, step++, c, true);
  }
  if (step <= last && (step < b.first || step >= b.first + b.span)) {
    if (out.blockpending && !sendrows(out, at)) return false;
    layblock(out, step);
  }
  while (step <= last) {
    if (at > blockend && !sendrows(out, at)) return false;
    if (b.span == 1) {
      const uint64_t nextstep = static_cast<uint64_t>(c->step);
      const int64_t stop = nextstep <= static_cast<uint64_t>(last)
                               ? static_cast<int64_t>(nextstep) - 1
                               : last;
      if (!putsizedrows(out, at, step, stop)) return false;
      if (step > last) break;
      at = copychunks(at, b.text, b.heads[0]);
      at = putcandidate<single>(at, out, step++, c);
      nextblock(out);
      continue;
    }
    const int64_t blocklast = b.first + b.span - 1;
    int64_t stop = std::min(last, blocklast);
    // Past the last candidate comes one of step nostep, -1, which is read
    // as the largest of all.
    const uint64_t nextstep = static_cast<uint64_t>(c->step);
    if (nextstep <= static_cast<uint64_t>(stop))
      stop = static_cast<int64_t>(nextstep) - 1;
    const int i = static_cast<int>(step - b.first);
    // A short run, or a head alone, is copied: that costs less than a
    // slice.
    const int begin = b.offsets[i];
    const int end = stop >= step ? b.offsets[stop - b.first + 1] : b.heads[i];
    if (end - begin <= 4 * runcopy)
      at = copyshort(at, b.text + begin, end - begin);
    else if (!putslice(out, at, b.text + begin, b.text + end))
      return false;
    if (stop >= step)
      step = stop + 1;
    else
      at = putcandidate<single>(at, out, step++, c);
    assert(at + runbytes - out.buffer.end <= out.maxrow &&
           "a row stays within the room kept for it");
    if (step > blocklast) {
      if (out.blockpending && !sendrows(out, at)) return false;
      nextblock(out);
    }
  }
  out.buffer.at = at;
  next = c;
  return true;
}

EDORATIOS_WIDE bool putrowssingle(output &out, const candidate *&next,
                                  int64_t first, int64_t last) {
  return putrowsof<true>(out, next, first, last);
}

EDORATIOS_WIDE bool putrowsmany(output &out, const candidate *&next,
                                int64_t first, int64_t last) {
  return putrowsof<false>(out, next, first, last);
}

// Where the steps with no ratio are left out, the rows go from candidate to
// candidate, each laid out on its own, so that the table costs what it
// writes.
template <bool single>
[[gnu::noinline]] bool putskippedof(output &out, const candidate *&next,
                                    int64_t last) {
  char *const blockend = out.buffer.end;
  char *at = out.buffer.at;
  const candidate *c = next;
  while (c->step != nostep && c->step <= last) {
    if (at > blockend && !sendrows(out, at)) return false;
    at = putonerow<single>(at, out, c->step, c, out.firstrow);
    out.firstrow = false;
  }
  out.buffer.at = at;
  next = c;
  return true;
}

// With names, each row differs from the next past its step, so that each is
// laid out on its own.
template <bool single>
[[gnu::noinline]] bool putnamedof(output &out, const candidate *&next,
                                  int64_t first, int64_t last) {
  char *const blockend = out.buffer.end;
  char *at = out.buffer.at;
  const candidate *c = next;
  for (int64_t step = first; step <= last; ++step) {
    if (at > blockend && !sendrows(out, at)) return false;
    at = putonerow<single>(at, out, step, c, out.firstrow);
    out.firstrow = false;
  }
  out.buffer.at = at;
  next = c;
  return true;
}

bool putrows(output &out, const candidate *&next, int64_t first, int64_t last) {
  const bool single = out.layout.places == 1;
  if (out.settings->names != nonames && !out.settings->skipempty)
    return single ? putnamedof<true>(out, next, first, last)
                  : putnamedof<false>(out, next, first, last);
  if (out.settings->skipempty)
    return single ? putskippedof<true>(out, next, last)
                  : putskippedof<false>(out, next, last);
  return single ? putrowssingle(out, next, first, last)
                : putrowsmany(out, next, first, last);
}

// The row of the unison, from the places the search has filled.
bool putunison(output &out, const searchcursor &cursor) {
  candidate unison[unisonspace];
  unisoncandidates(cursor, unison);
  const candidate *next = unison;
  return putrows(out, next, 0, 0);
}

int fieldsof(const tablesettings &settings) {
  const int kinds = 1 + (settings.cents ? 1 : 0) + (settings.relative ? 1 : 0);
  return kinds * settings.scope.limitcount;
}

// The most a row with ratios of these settings can take, with what its
// fixed-size copies may write past it: the head, every field with its
// ratios and their padding in text, and the row end; or a run of the ten
// rows of the block. The row loop keeps this much free.
ptrdiff_t maxrowin(const tablesettings &settings) {
  const int fields = fieldsof(settings);
  const int places = settings.scope.places;
  const int maxfield = fieldbytes + 2 * piecebytes + places * maxitem +
                       (settings.form->kind == textformat ? 24 : 0);
  // Names and notes, each with its start, and in text padded to the widest.
  const ptrdiff_t names =
      settings.names != nonames
          ? 2 * (2 * piecebytes + 2 * (namecellbytes + notecellbytes))
          : 0;
  const ptrdiff_t cells =
      headbytes + names + fields * maxfield + piecebytes + 2 * runbytes;
  return std::max<ptrdiff_t>(cells, blockbytes);
}

// The buffer that the table is formatted into before it goes out, past a
// block of output of many rows, holds the text of the block of rows.
const size_t minoutputsize = 1 << 16;

size_t outputsize(const tablesettings &settings) {
  return minoutputsize + static_cast<size_t>(maxrowin(settings));
}

// Columns in text are two spaces apart, but where a table would pass a
// terminal's 80 columns: there, as many gaps as bring it within them are of
// one space, from the first on, those by the numbers of the steps and sizes
// first, where they read apart the best.
int narrowgaps(const fieldlayout &layout, const output &names,
               const tablesettings &settings) {
  const int terminal = 80;
  int width = layout.stepwidth;
  int gaps = 0;
  if (settings.cents) {
    width += 2 + layout.centswidth;
    ++gaps;
  }
  if (settings.names != nonames) {
    width += 4 + names.namewidth + names.notewidth;
    gaps += 2;
  }
  for (int t = 0; t < settings.scope.limitcount; ++t) {
    width += 2 + layout.fieldwidths[t];
    ++gaps;
  }
  return width > terminal && width - gaps <= terminal ? width - terminal : 0;
}

// Lays out the table and writes its head into `buffer`, of
// outputsize(settings) + blockbytes bytes, which go to `to`.
void startoutput(output &out, const tablesettings &settings, char *buffer,
                 sink to) {
  const format &f = *settings.form;
  out.settings = &settings;
  out.buffer.to = to;
  out.buffer.data = buffer;
  out.maxrow = maxrowin(settings);
  out.buffer.end = buffer + minoutputsize;
  out.slicecount = 0;
  out.from = buffer;
  out.blockpending = false;
  out.block.text = buffer + outputsize(settings);
  out.block.first = -maxspan;
  out.block.span = 1;
  out.layout.places = settings.scope.places;
  out.layout.annotated =
      f.errors.place == errorsincell && (settings.cents || settings.relative);
  out.layout.lists = out.layout.places > 1;
  out.pieces.firstrowstart = pieceof(f.row.first);
  out.pieces.rowstart = pieceof(f.row.later);
  out.pieces.centsstart = pieceof(f.row.cents);
  out.pieces.ratioopen = pieceof(f.cell.open);
  out.pieces.ratioclose = pieceof(f.cell.close);
  out.pieces.listsep = pieceof(f.cell.listsep);
  out.pieces.listopen = pieceof(f.cell.listopen);
  out.pieces.listclose = pieceof(f.cell.listclose);
  out.pieces.erroropen = pieceof(f.errors.open);
  out.pieces.errorsep = pieceof(f.errors.sep);
  out.pieces.percent = pieceof(f.errors.percent);
  out.pieces.errorclose = pieceof(f.errors.close);
  out.pieces.rowend = pieceof(f.row.end);
  out.layout.aligned = f.kind == textformat;
  if (f.kind == textformat) {
    // Each column as wide as the most its cells can take, from the
    // settings, or its name; two spaces between columns.
    aligncolumn columns[maxaligned];
    steptextcolumns(settings.scope, settings.val, nof(settings),
                    {settings.cents, settings.relative, settings.decimals},
                    columns);
    int column = 0;
    out.layout.stepwidth = std::max(columns[column++].width, 4);
    if (settings.cents)
      out.layout.centswidth = std::max(columns[column++].width, 5);
    for (int t = 0; t < settings.scope.limitcount; ++t)
      out.layout.fieldwidths[t] = std::max(
          columns[column + t].width,
          static_cast<int>(std::strlen(limitname(settings.scope.limits[t]))));
  }
  if (settings.names != nonames) {
    startnotation(out.naming, nof(settings), fifthof(settings), settings.tonic);
    // In text, the names' columns as wide as their widest cell, of the
    // steps written, or of all where the table may be written in parts.
    const int64_t first = measured(settings) ? firststepof(settings.scope) : 0;
    const int64_t last =
        measured(settings)
            ? std::min<int64_t>(settings.scope.tostep, nof(settings))
            : nof(settings);
    const cellwidths widths =
        f.kind == textformat
            ? widestcells(out.naming, first, last, settings.names)
            : cellwidths{0, 0};
    out.namewidth = std::max(widths.names, 5);
    out.notewidth = std::max(widths.notes, 5);
  }
  centscounter &c = out.cents;
  c.decimals = settings.decimals;
  c.scale = decimalscale(settings.decimals);
  c.octaves = 2400 * c.scale;
  c.twon = std::max<int64_t>(2 * static_cast<int64_t>(nof(settings)), 1);
  if (f.kind == textformat && measured(settings)) measurefields(out);
  if (f.kind == textformat) {
    out.layout.narrowgaps = narrowgaps(out.layout, out, settings);
    out.pieces.centsstart = pieceof(textgap(out.layout, 1));
  }
  layfields(out);
  out.firstrow = !settings.laterpart;
  out.firstdiffers = std::strcmp(f.row.first, f.row.later) != 0;
  out.buffer.at = settings.laterpart     ? buffer
                  : f.kind == textformat ? puttexthead(buffer, out)
                                         : puthead(buffer, out);
}

// Writes the foot and sends out what is left; false if writing failed.
bool finishoutput(output &out) {
  char *at = out.buffer.at;
  if (!out.settings->earlierpart) at = puttext(at, out.settings->form->foot);
  const sink &to = out.buffer.to;
  return sendrows(out, at) && (to.flush == nullptr || to.flush(to.context));
}

}  // namespace

tablespace spacefor(const tablesettings &settings) {
  return {
      1 + static_cast<size_t>(candidatespace(settings.scope, nof(settings))),
      static_cast<size_t>(tableentries(settings.scope, nof(settings))),
      outputsize(settings) + blockbytes};
}

// The rows go out a window of steps at a time, from the first that holds
// a step wanted, and the sink hears of each; where the steps with no ratio
// are left out, only of the windows that hold a candidate, and of the last.
bool writetable(const tablesettings &settings, candidate *candidates,
                tableentry *tables, char *buffer, sink to) {
  searchcursor cursor;
  startsearch(cursor, settings.scope, settings.val, nof(settings), tables,
              candidates);
  output out;
  out.cursor = &cursor;
  startoutput(out, settings, buffer, to);
  if (settings.scope.unison && settings.scope.fromstep == 0 &&
      nof(settings) > 0 && !putunison(out, cursor))
    return false;
  const candidate *next = cursor.next;
  // Where only the steps with a ratio are written, a window is of many
  // steps, as its rows are few.
  const int64_t window = settings.skipempty ? windowsteps << 8 : windowsteps;
  const auto windowof = [window](int64_t step) {
    return (step - 1) / window * window + 1;
  };
  for (int64_t first = windowof(cursor.fromstep);
       cursor.fromstep <= cursor.tostep && first <= cursor.tostep;) {
    const int64_t last = std::min<int64_t>(first + window - 1, cursor.n);
    if (!putrows(out, next, std::max(first, cursor.fromstep),
                 std::min(last, cursor.tostep)))
      return false;
    first += window;
    if (settings.skipempty)
      first = next->step == nostep ? std::max(first, windowof(cursor.tostep))
                                   : std::max(first, windowof(next->step));
    if (to.progress)
      to.progress(to.context, std::min<int64_t>(first - 1, cursor.n));
  }
  return finishoutput(out);
}
