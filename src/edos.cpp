#include "edos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "columns.h"
#include "harmonicsinternal.h"
#include "search.h"

#ifndef __EMSCRIPTEN__
#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#define EDORATIOS_THREADS 1
#endif

namespace {

// N of a range are searched this many at a time: a block's rows are kept
// until it is its turn to be written.
const int64_t blocksize = 1 << 14;

// A consistency limit of 9 or more needs |e(3)| < 1/4, as 9 is 3 squared:
// e(9) is 2 e(3), less a whole step when that passes 1/2, and then e(3) and
// e(9) lie more than 1/2 apart. So N whose residual of 3 fails that is no
// record once the record is 9, which rules out half of all N with one
// addition, the residual of 3 being counted up from N to N. Taken a little
// wide, by the most the residual is below its value.
struct threefilter {
  uint64_t bias;
  uint64_t width;
};

threefilter threefilterfor(int64_t largest) {
  const uint64_t quarter = static_cast<uint64_t>(1) << 62;
  const uint64_t margin = static_cast<uint64_t>(largest) + 1;
  return {quarter + margin, 2 * quarter + margin};
}

// The rows of a block of N that the search keeps: every N, those
// consistent (and distinctly so) in the asked odd limits, or, for records,
// each N whose limit is at least that of every smaller N of the block,
// which the writer then holds to the records of the blocks before.
int searchblock(const edosettings &search, int64_t first, int64_t last,
                edorow *rows, uint64_t *table) {
  int count = 0;
  if (search.records == norecords) {
    const int32_t q = std::max(search.consistent, search.distinct);
    for (int64_t n = first; n <= last; ++n) {
      if (q > 1 && !consistentin(n, q)) continue;
      const consistencylimits limits = consistencyof(n, table);
      if (limits.distinct < search.distinct) continue;
      rows[count++] = {n, limits};
    }
    return count;
  }
  const bool distinct = search.records == distinctrecords;
  const threefilter three = threefilterfor(last);
  const uint64_t step3 = logof(3).high;
  uint64_t residual3 = static_cast<uint64_t>(first) * step3;
  int32_t best = 0;
  for (int64_t n = first; n <= last; ++n, residual3 += step3) {
    if (best >= 9 && residual3 + three.bias >= three.width) continue;
    if (firstspread(n, best) <= best) continue;
    const consistencylimits limits = consistencyof(n, table);
    const int32_t limit = distinct ? limits.distinct : limits.consistent;
    if (limit < best) continue;
    best = limit;
    rows[count++] = {n, limits};
  }
  return count;
}

// A block's rows as the writer takes them, in order: for records, only
// those at least as high as every row before.
struct ordered {
  const edosettings *search;
  bool (*put)(void *, const edorow &);
  void *context;
  int32_t best;
};

bool putblock(ordered &out, const edorow *rows, int count) {
  for (int i = 0; i < count; ++i) {
    if (out.search->records != norecords) {
      const int32_t limit = out.search->records == distinctrecords
                                ? rows[i].limits.distinct
                                : rows[i].limits.consistent;
      if (limit < out.best) continue;
      out.best = limit;
    }
    if (!out.put(out.context, rows[i])) return false;
  }
  return true;
}

int64_t blocksof(const edosettings &search) {
  return (search.last - search.first) / blocksize + 1;
}

bool searchalone(const edosettings &search, ordered &out,
                 void (*progress)(void *, int64_t)) {
  edorow *rows = static_cast<edorow *>(std::malloc(sizeof(edorow) * blocksize));
  uint64_t *table =
      static_cast<uint64_t *>(std::calloc(ratiotablesize, sizeof(uint64_t)));
  bool ok = rows != nullptr && table != nullptr;
  for (int64_t b = 0; ok && b < blocksof(search); ++b) {
    const int64_t first = search.first + b * blocksize;
    const int64_t last = std::min(search.last, first + blocksize - 1);
    ok = putblock(out, rows, searchblock(search, first, last, rows, table));
    if (progress) progress(out.context, last);
  }
  std::free(rows);
  std::free(table);
  return ok;
}

#ifdef EDORATIOS_THREADS

// The blocks in flight: each worker takes the next block and fills the
// slot of its number, at most `slots` ahead of the writer, which takes the
// slots in order.
struct slot {
  int64_t block;  // the block whose rows it holds, or -1
  int count;
  edorow *rows;
};

struct workshop {
  const edosettings *search;
  std::mutex lock;
  std::condition_variable changed;
  int64_t next;     // the next block to take
  int64_t written;  // the blocks written
  int64_t blocks;
  bool stop;
  int slotcount;
  slot *slots;
};

void work(workshop &shop) {
  uint64_t *table =
      static_cast<uint64_t *>(std::calloc(ratiotablesize, sizeof(uint64_t)));
  for (;;) {
    std::unique_lock<std::mutex> held(shop.lock);
    if (table == nullptr) shop.stop = true;
    shop.changed.wait(held, [&] {
      return shop.stop || shop.next >= shop.blocks ||
             shop.next < shop.written + shop.slotcount;
    });
    if (shop.stop || shop.next >= shop.blocks) break;
    const int64_t b = shop.next++;
    slot &s = shop.slots[b % shop.slotcount];
    held.unlock();
    const int64_t first = shop.search->first + b * blocksize;
    const int64_t last = std::min(shop.search->last, first + blocksize - 1);
    const int count = searchblock(*shop.search, first, last, s.rows, table);
    held.lock();
    s.count = count;
    s.block = b;
    shop.changed.notify_all();
  }
  shop.changed.notify_all();
  std::free(table);
}

bool searchtogether(const edosettings &search, ordered &out,
                    void (*progress)(void *, int64_t)) {
  workshop shop;
  shop.search = &search;
  shop.next = 0;
  shop.written = 0;
  shop.blocks = blocksof(search);
  shop.stop = false;
  shop.slotcount = 2 * search.jobs;
  slot *slots = static_cast<slot *>(std::calloc(shop.slotcount, sizeof(slot)));
  bool ok = slots != nullptr;
  for (int i = 0; ok && i < shop.slotcount; ++i) {
    slots[i].block = -1;
    slots[i].rows =
        static_cast<edorow *>(std::malloc(sizeof(edorow) * blocksize));
    ok = slots[i].rows != nullptr;
  }
  shop.slots = slots;
  std::thread *workers = nullptr;
  int started = 0;
  if (ok) {
    workers = static_cast<std::thread *>(
        std::malloc(sizeof(std::thread) * search.jobs));
    ok = workers != nullptr;
  }
  for (; ok && started < search.jobs; ++started)
    new (&workers[started]) std::thread(work, std::ref(shop));
  for (int64_t b = 0; ok && b < shop.blocks; ++b) {
    slot &s = slots[b % shop.slotcount];
    std::unique_lock<std::mutex> held(shop.lock);
    shop.changed.wait(held, [&] { return s.block == b || shop.stop; });
    if (s.block != b) {
      ok = false;
      break;
    }
    held.unlock();
    ok = putblock(out, s.rows, s.count);
    if (progress)
      progress(out.context,
               std::min(search.last, search.first + (b + 1) * blocksize - 1));
    held.lock();
    s.block = -1;
    shop.written = b + 1;
    shop.changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> held(shop.lock);
    shop.stop = true;
    shop.changed.notify_all();
  }
  for (int i = 0; i < started; ++i) {
    workers[i].join();
    workers[i].~thread();
  }
  std::free(workers);
  for (int i = 0; slots != nullptr && i < shop.slotcount; ++i)
    std::free(slots[i].rows);
  std::free(slots);
  return ok;
}

#endif

}  // namespace

int availablecores() {
#ifdef EDORATIOS_THREADS
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? static_cast<int>(count) : 1;
#else
  return 1;
#endif
}

bool searchedos(const edosettings &search,
                bool (*put)(void *context, const edorow &row), void *context,
                void (*progress)(void *context, int64_t n)) {
  ordered out = {&search, put, context, 0};
#ifdef EDORATIOS_THREADS
  if (search.jobs > 1 && blocksof(search) > 1)
    return searchtogether(search, out, progress);
#endif
  return searchalone(search, out, progress);
}

namespace {

// The table of equal divisions as it is written: a row's cells from N and
// its limits, and the relative errors of the primes of the limits.
struct edotable {
  columnwriter *writer;
  const tablesettings *table;
  const edosettings *search;
  sink to;
  int primecount;
  bool json;
};

// A limit as its cell: one that reaches the end of the look is at least
// that, in words, or bare in JSON, whose head says where the look stops.
void limitcell(char *cell, int32_t limit, bool json) {
  if (limit >= maxharmonic && !json)
    std::snprintf(cell, cellbytes, "at least %d", maxharmonic);
  else
    integercell(cell, limit);
}

bool putedo(void *context, const edorow &row) {
  const edotable &t = *static_cast<const edotable *>(context);
  char cells[maxcolumns][cellbytes];
  integercell(cells[0], row.n);
  limitcell(cells[1], row.limits.consistent, t.json);
  limitcell(cells[2], row.limits.distinct, t.json);
  for (int p = 1; p < t.primecount; ++p) {
    const harmonicstep step = nearestharmonic(row.n, primes[p]);
    decimalcell(cells[2 + p], -100 * step.offset, 1,
                t.table->form->errors.plus);
  }
  return putcolumns(*t.writer, cells);
}

void edoprogress(void *context, int64_t n) {
  const edotable &t = *static_cast<const edotable *>(context);
  if (t.to.progress) t.to.progress(t.to.context, n);
}

}  // namespace

bool writeedos(const tablesettings &table, const edosettings &search, sink to) {
  const format &f = *table.form;
  const int primecount = primecountof(table.scope);
  char longnames[maxprimes][32];
  char shortnames[maxprimes][32];
  column columns[maxcolumns] = {
      {"N", "n", true},
      {"Consistency limit", "consistency", true},
      {"Distinct consistency limit", "distinct", true}};
  for (int p = 1; p < primecount; ++p) {
    std::snprintf(longnames[p], sizeof longnames[p], "Error of %d (%%)",
                  primes[p]);
    std::snprintf(shortnames[p], sizeof shortnames[p], "relerror%d", primes[p]);
    columns[2 + p] = {longnames[p], shortnames[p], true};
  }
  char caption[160];
  std::snprintf(caption, sizeof caption,
                "Equal divisions of the octave from "
                "%lld to %lld%s",
                static_cast<long long>(search.first),
                static_cast<long long>(search.last),
                search.records == consistencyrecords
                    ? ": records of the consistency limit"
                : search.records == distinctrecords
                    ? ": records of the distinct consistency limit"
                    : "");
  char fields[64];
  std::snprintf(fields, sizeof fields, "\"lookedto\":%d,", maxharmonic);
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  if (writer == nullptr) return false;
  startcolumns(*writer, f, to, caption, columns, 2 + primecount, fields,
               "edos");
  edotable t = {writer, &table, &search, to, primecount, f.head.preamble};
  const bool ok =
      searchedos(search, putedo, &t, edoprogress) && finishcolumns(*writer);
  std::free(writer);
  return ok;
}
