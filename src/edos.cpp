#include "edos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "columns.h"
#include "edoshead.h"
#include "harmonics.h"
#include "lattice.h"
#include "search.h"

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#define EDORATIOS_THREADS 1
#endif

namespace {

powerfilter powerfilterfor(int32_t h, int32_t limit, int64_t largest) {
  int k = 0;
  for (int64_t power = h; power <= limit; power *= h) ++k;
  if (k < 2) return {0, UINT64_MAX};  // passes every residual
  const uint64_t half = static_cast<uint64_t>(1) << 63;
  const uint64_t bound = half / k + (half % k != 0 ? 1 : 0);
  const uint64_t margin = static_cast<uint64_t>(largest) + 1;
  return {bound + margin, 2 * bound + margin - 1};
}

}  // namespace

// Bit k of an arc's word is set where the arc meets the residuals that
// pass, taken back k steps. Set over a run of arcs, it toggles where the
// run starts and after where it ends, and each word is the XOR of the
// toggles up to it.
void maybemasksfor(const powerfilter &filter, uint64_t step,
                   maybemasks &masks) {
  const uint64_t arc = static_cast<uint64_t>(1) << arcshift;
  // A run of nearly the whole circle could end in the arc it starts in;
  // such a filter passes nearly every N, and its words pass all.
  if (filter.top >= UINT64_MAX - arc) {
    std::fill(masks, masks + arcs, UINT64_MAX);
    return;
  }
  uint64_t toggles[arcs + 1] = {};
  for (int k = 0; k < 64; ++k) {
    const uint64_t bit = static_cast<uint64_t>(1) << k;
    const uint64_t from = 0 - filter.bias - static_cast<uint64_t>(k) * step;
    const uint64_t to = from + filter.top;
    if (to < from) toggles[0] ^= bit;  // the run goes round past 0
    toggles[arcof(from)] ^= bit;
    toggles[arcof(to) + 1] ^= bit;
  }
  uint64_t word = 0;
  for (int a = 0; a < arcs; ++a) masks[a] = word ^= toggles[a];
}

spreadplan planfor(int32_t limit, int64_t largest) {
  spreadplan plan = {};
  for (int i = 0; i < filteredcount; ++i) {
    plan.filters[i] = powerfilterfor(filtered[i], limit, largest);
    plan.steps[i] = filtered[i] <= limit ? logof(filtered[i]).high : 0;
    if (filtered[i] * filtered[i] <= limit) plan.sifting = i + 1;
  }
  plan.limit = limit;
  plan.margin = static_cast<uint64_t>(largest) + 1;
  for (int32_t h : harmonicsbyprimes.harmonics)
    if (h <= limit && h > 7) plan.fractions[plan.count++] = logof(h).high;
  // Taken two at a time: a last one is taken twice.
  if (plan.count % 2 == 1) {
    plan.fractions[plan.count] = plan.fractions[plan.count - 1];
    ++plan.count;
  }
  plan.below = watchfor(plan.margin).below;
  plan.above = (static_cast<uint64_t>(1) << 63) + plan.margin;
  return plan;
}

void sievefor(const spreadplan &plan, maybemasks *masks) {
  for (int i = 0; i < plan.sifting; ++i)
    maybemasksfor(plan.filters[i], plan.steps[i], masks[i]);
}

// The consistency limit of N if it is at least the plan's odd limit, or
// -1, where N has passed the words of the filters, with the 64-bit
// residuals of 3, 5 and 7 given. The extremes are kept in locals, two
// residuals taken between tests of the spread: most N are past the verdict
// at the first or second prime above 7, and a test a residual costs as much
// as taking it.
[[gnu::always_inline]] inline int32_t planlimit(int64_t n,
                                                const spreadplan &plan,
                                                uint64_t early3,
                                                uint64_t early5,
                                                uint64_t early7) {
  const auto lower = [](int64_t a, int64_t b) { return a < b ? a : b; };
  const auto higher = [](int64_t a, int64_t b) { return a > b ? a : b; };
  const int64_t t3 = static_cast<int64_t>(early3);
  const int64_t t5 = static_cast<int64_t>(early5);
  const int64_t t7 = static_cast<int64_t>(early7);
  int64_t lowest = lower(lower(0, t3), lower(t5, t7));
  int64_t highest = higher(higher(0, t3), higher(t5, t7));
  const uint64_t below = plan.below;
  const uint64_t un = static_cast<uint64_t>(n);
  const uint64_t *f = plan.fractions;
  const uint64_t *const end = f + plan.count;
  // 3, 5 and 7 seldom decide, where the words let N through: the first
  // two primes above them are taken before the spread is first tested.
  if (f != end) {
    do {
      const int64_t a = quickresidual(un, f[0]);
      const int64_t b = quickresidual(un, f[1]);
      lowest = lower(lowest, lower(a, b));
      highest = higher(highest, higher(a, b));
      f += 2;
    } while (static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest) <=
                 below &&
             f != end);
  }
  // Most are surely above 1/2 here, which needs no call.
  const uint64_t spread =
      static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest);
  if (spread >= plan.above &&
      highest <= INT64_MAX - static_cast<int64_t>(plan.margin))
    return -1;
  const spreadwatch w = {lowest, highest, below, plan.margin};
  return limitatleast(n, w, plan.limit);
}

namespace {

// A block of every N is at most this long, which the walk of the counts of
// --tempers relies on (below).
const int64_t everyblock = 1 << 12;
static_assert(everyblock <= 1 << 12,
              "tests/harmoniclogs.py bounds the walk's error for 2^12 N");

// N of a range are searched this many at a time: a block's rows are kept
// until it is its turn to be written. A block of records keeps few of its
// N, so it may be larger, and threads meet less often.
int64_t blocksizeof(const edosettings &search) {
  return search.records == norecords ? everyblock : 1 << 20;
}

// The nearest counts of the odd primes of the first comma, N after N, and
// with them the comma's steps: a count goes up by the whole part of log2 p,
// and by one more where the fraction of N log2 p + 1/2 carries. The
// fraction is kept in its high 64 bits, which start at each block from the
// exact residual and lose less than a unit of 2^-64 a step: within a block
// of everyblock N they stay less than 2^-51.9 of a step below their value,
// while N log2 p for the primes 3 to 23 keeps more than 2^-51.4 from every
// half for N up to 10^13 (tests/harmoniclogs.py works it out from the
// continued fractions, and CI checks it), so every carry falls where the
// exact count steps. The comma's steps are summed modulo 2^64, which costs
// what a plain sum does for exponents of any size: an N that the sum puts
// at 0 is tested exactly (tempersexactly). The other commas are tested
// only at the N that temper the first out, which are few, so that several
// commas cost what one does.
struct temperwalk {
  int count;
  uint64_t fraction[maxprimes];
  uint64_t step[maxprimes];
  // The comma's steps at the current N; what each N adds to them but for
  // the carries; and what the carry of each prime adds.
  uint64_t sum;
  uint64_t base;
  uint64_t carried[maxprimes];
};

uint64_t wrapped(int64_t value) { return static_cast<uint64_t>(value); }

void startwalk(temperwalk &walk, const int64_t *comma, int64_t n) {
  walk.count = 0;
  walk.sum = wrapped(comma[0]) * wrapped(n);
  walk.base = wrapped(comma[0]);
  for (int p = 1; p < maxprimes; ++p) {
    if (comma[p] == 0) continue;
    const harmoniclog &l = logof(primes[p]);
    const int i = walk.count++;
    const int64_t steps = nearestharmonic(n, primes[p]).steps;
    const unsignedwide fraction =
        static_cast<unsignedwide>(exactresidual(n, primes[p])) +
        (static_cast<unsignedwide>(1) << 127);
    walk.fraction[i] = static_cast<uint64_t>(fraction >> 64);
    walk.step[i] = l.high;
    walk.sum += wrapped(comma[p]) * wrapped(steps);
    walk.base += wrapped(comma[p]) * wrapped(l.whole);
    walk.carried[i] = wrapped(comma[p]);
  }
}

// Whether the nearest counts at N send the comma to 0, in 128 bits, which
// hold the sum of any 64-bit exponents times counts below 2^43.
bool tempersexactly(const int64_t *comma, int64_t n) {
  signedwide sum = signedwide{comma[0]} * n;
  for (int p = 1; p < maxprimes; ++p)
    if (comma[p] != 0)
      sum += signedwide{comma[p]} * nearestharmonic(n, primes[p]).steps;
  return sum == 0;
}

// From N = `n` + 1 on to the first N up to `last` that tempers the first
// comma out, or last + 1; the walk ends at the N returned. The loop is
// unrolled for the number of the comma's odd primes, its state in
// registers.
template <int count>
int64_t scanfirst(temperwalk &walk, int64_t n, int64_t last) {
  std::array<uint64_t, count> fraction;
  std::array<uint64_t, count> step;
  std::array<uint64_t, count> carried;
  for (int i = 0; i < count; ++i) {
    fraction[i] = walk.fraction[i];
    step[i] = walk.step[i];
    carried[i] = walk.carried[i];
  }
  const uint64_t base = walk.base;
  uint64_t sum = walk.sum;
  const int64_t from = n;
  while (n < last) {
    ++n;
    sum += base;
    for (int i = 0; i < count; ++i) {
      const bool carry =
          __builtin_add_overflow(fraction[i], step[i], &fraction[i]);
      sum += carried[i] & (0 - static_cast<uint64_t>(carry));
    }
    if (sum == 0) break;
  }
  for (int i = 0; i < count; ++i) walk.fraction[i] = fraction[i];
  walk.sum = sum;
  return sum == 0 && n > from ? n : last + 1;
}

template <int count = 0>
int64_t scanfirstof(temperwalk &walk, int64_t n, int64_t last) {
  if constexpr (count < maxprimes - 1)
    if (walk.count > count) return scanfirstof<count + 1>(walk, n, last);
  return scanfirst<count>(walk, n, last);
}

// Whether the nearest counts at N send every comma to 0, where the walk
// of the first has its sum at 0 modulo 2^64.
bool tempersothers(const edosettings &search, int64_t n) {
  for (int c = 0; c < search.commacount; ++c)
    if (!tempersexactly(search.commas[c], n)) return false;
  return true;
}

// The first N past `n` up to `last` that tempers every comma out, or
// last + 1; with no commas, every N is the next.
inline int64_t nexttempering(temperwalk &walk, const edosettings &search,
                             int64_t n, int64_t last) {
  if (search.commacount == 0) return n + 1;
  do n = scanfirstof(walk, n, last);
  while (n <= last && !tempersothers(search, n));
  return n;
}

// Whether N passes the filters of the asked odd limits and commas, given
// its limits.
bool passesfilters(const edosettings &search, int64_t n,
                   const consistencylimits &limits) {
  return limits.consistent >= search.consistent &&
         limits.distinct >= search.distinct && tempersall(search, n);
}

// The records of a block from `n` on, as searchblock keeps them, under one
// plan, which holds until a record raises the limit: then the N after it,
// or last + 1.
template <int count>
int64_t searchplan(const edosettings &search, const spreadplan &plan,
                   const maybemasks *masks, int64_t n, int64_t last,
                   int32_t &best, edorow *rows, int &kept, uint64_t *table) {
  const bool distinct = search.records == distinctrecords;
  const uint64_t *const steps = plan.steps;
  for (int64_t word = n; word <= last; word += 64) {
    uint64_t maybe = maybeat<count>(masks, steps, static_cast<uint64_t>(word));
    if (last - word < 63)
      maybe &= (static_cast<uint64_t>(2) << (last - word)) - 1;
    for (; maybe != 0; maybe &= maybe - 1) {
      const int64_t m = word + __builtin_ctzll(maybe);
      // The spread of every odd harmonic up to the limit decides, the
      // powers of the filtered harmonics among them, which the words only
      // sift.
      const uint64_t um = static_cast<uint64_t>(m);
      consistencylimits limits = {
          planlimit(m, plan, um * steps[0], um * steps[1], um * steps[2]), 0};
      if (limits.consistent < 0) continue;
      limits.distinct = distinctlimit(m, limits.consistent, table);
      const int32_t limit = distinct ? limits.distinct : limits.consistent;
      if (limit < best || !passesfilters(search, m, limits)) continue;
      rows[kept++] = {m, limits};
      if (limit > best) {
        best = limit;
        return m + 1;
      }
    }
  }
  return last + 1;
}

// The records of a block, as searchblock keeps them.
int searchrecords(const edosettings &search, int64_t first, int64_t last,
                  int32_t floor, edorow *rows, uint64_t *table) {
  const int32_t q = std::max(search.consistent, search.distinct);
  int count = 0;
  int32_t best = floor;
  maybemasks masks[filteredcount];
  for (int64_t n = first; n <= last;) {
    const spreadplan plan = planfor(std::max(best, q), last);
    sievefor(plan, masks);
    int64_t (*const searchwith[])(const edosettings &, const spreadplan &,
                                  const maybemasks *, int64_t, int64_t,
                                  int32_t &, edorow *, int &, uint64_t *) = {
        searchplan<0>, searchplan<1>, searchplan<2>,
        searchplan<3>, searchplan<4>, searchplan<5>};
    static_assert(filteredcount == 5, "a search of each count of filters");
    n = searchwith[plan.sifting](search, plan, masks, n, last, best, rows,
                                 count, table);
  }
  return count;
}

// The rows of a block of N that the search keeps: every N, those
// consistent (and distinctly so) in the asked odd limits, or, for records,
// each N whose limit is at least `floor` and that of every smaller N of the
// block, which the writer then holds to the records of the blocks before.
// The floor is the record of the blocks written so far, which the record
// of the blocks before this one can only pass.
int searchblock(const edosettings &search, int64_t first, int64_t last,
                int32_t floor, edorow *rows, uint64_t *table) {
  int count = 0;
  // No N of the block is kept unless it is consistent in this odd limit.
  const int32_t q = std::max(search.consistent, search.distinct);
  if (search.records == norecords) {
    temperwalk walk;
    if (search.commacount > 0) startwalk(walk, search.commas[0], first);
    int64_t n = tempersall(search, first)
                    ? first
                    : nexttempering(walk, search, first, last);
    for (; n <= last; n = nexttempering(walk, search, n, last)) {
      const int32_t consistent = limitatleast(n, watchupto(n, q), q);
      if (consistent < 0) continue;
      const consistencylimits limits = {consistent,
                                        distinctlimit(n, consistent, table)};
      if (limits.distinct < search.distinct) continue;
      rows[count++] = {n, limits};
    }
    return count;
  }
  return searchrecords(search, first, last, floor, rows, table);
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
  return (search.last - search.first) / blocksizeof(search) + 1;
}

bool searchalone(const edosettings &search, ordered &out,
                 void (*progress)(void *, int64_t)) {
  const int64_t blocksize = blocksizeof(search);
  edorow *rows = static_cast<edorow *>(std::malloc(sizeof(edorow) * blocksize));
  uint64_t *table =
      static_cast<uint64_t *>(std::calloc(ratiotablesize, sizeof(uint64_t)));
  bool ok = rows != nullptr && table != nullptr;
  for (int64_t b = 0; ok && b < blocksof(search); ++b) {
    const int64_t first = search.first + b * blocksize;
    const int64_t last = std::min(search.last, first + blocksize - 1);
    ok = putblock(out, rows,
                  searchblock(search, first, last, out.best, rows, table));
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
  int32_t best;  // the record of the blocks written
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
    const int32_t floor = shop.best;
    held.unlock();
    const int64_t blocksize = blocksizeof(*shop.search);
    const int64_t first = shop.search->first + b * blocksize;
    const int64_t last = std::min(shop.search->last, first + blocksize - 1);
    const int count =
        searchblock(*shop.search, first, last, floor, s.rows, table);
    held.lock();
    s.count = count;
    s.block = b;
    shop.changed.notify_all();
  }
  shop.changed.notify_all();
  std::free(table);
}

void *worker(void *shop) {
  work(*static_cast<workshop *>(shop));
  return nullptr;
}

bool searchtogether(const edosettings &search, ordered &out,
                    void (*progress)(void *, int64_t)) {
  workshop shop;
  shop.search = &search;
  shop.next = 0;
  shop.written = 0;
  shop.blocks = blocksof(search);
  shop.best = 0;
  shop.stop = false;
  shop.slotcount = 2 * search.jobs;
  const int64_t blocksize = blocksizeof(search);
  slot *slots = static_cast<slot *>(std::calloc(shop.slotcount, sizeof(slot)));
  bool ok = slots != nullptr;
  for (int i = 0; ok && i < shop.slotcount; ++i) {
    slots[i].block = -1;
    slots[i].rows =
        static_cast<edorow *>(std::malloc(sizeof(edorow) * blocksize));
    ok = slots[i].rows != nullptr;
  }
  shop.slots = slots;
  // Threads are made with pthread_create, which says when it cannot make
  // one, where std::thread would throw: the search goes on with the
  // threads it has, or on this one if it has none.
  pthread_t *workers = nullptr;
  int started = 0;
  if (ok) {
    workers =
        static_cast<pthread_t *>(std::malloc(sizeof(pthread_t) * search.jobs));
    ok = workers != nullptr;
  }
  while (ok && started < search.jobs &&
         pthread_create(&workers[started], nullptr, worker, &shop) == 0)
    ++started;
  const bool alone = ok && started == 0;
  ok = ok && started > 0;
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
    shop.best = out.best;
    shop.changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> held(shop.lock);
    shop.stop = true;
    shop.changed.notify_all();
  }
  for (int i = 0; i < started; ++i) pthread_join(workers[i], nullptr);
  std::free(workers);
  for (int i = 0; slots != nullptr && i < shop.slotcount; ++i)
    std::free(slots[i].rows);
  std::free(slots);
  return alone ? searchalone(search, out, progress) : ok;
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

namespace {

// The N to which the rises are known.
const int64_t risesto = maxsearch;

// Each rise of the consistency limit from N = 1 to risesto, as one search
// of the whole range found them (the records of the README, and the tests
// check those to 10^7 against the search).
const knownrecord rises[] = {{1, 3},
                             {3, 5},
                             {4, 7},
                             {5, 9},
                             {22, 11},
                             {26, 13},
                             {29, 15},
                             {58, 17},
                             {80, 19},
                             {94, 23},
                             {282, 29},
                             {311, 41},
                             {17461, 45},
                             {20567, 57},
                             {253389, 59},
                             {625534, 67},
                             {759630, 73},
                             {2157429, 77},
                             {2901533, 131},
                             {70910024, 135},
                             {5407372813, 155},
                             {235412929395, 165},
                             {670565529904, 171},
                             {1431242646036, 177}};

}  // namespace

knownrecord highestupto(int64_t last) {
  if (last > risesto) return {last, maxharmonic};
  knownrecord best = rises[0];
  for (const knownrecord &r : rises)
    if (r.n <= last) best = r;
  return best;
}

int64_t lasttempering(const edosettings &search) {
  int64_t last = maxsearch;
  for (int c = 0; c < search.commacount; ++c) {
    const int64_t *e = search.commas[c];
    long double size = 0;
    long double slack = 0;
    long double magnitude = 0;
    for (int p = 0; p < maxprimes; ++p) {
      const long double term = static_cast<long double>(e[p]) * log2ofprime(p);
      size += term;
      magnitude += std::fabs(term);
      if (p > 0) slack += std::fabs(static_cast<long double>(e[p]));
    }
    // |N log2 c| <= slack / 2 where c is tempered out; one more step of
    // room covers the rounding of the sizes, and the size is taken as small
    // as its rounding may have made it too large, which for the exponents
    // of a comma near 1/1 may be all of it.
    const long double least = std::fabs(size) - magnitude * 1e-17L;
    if (least <= 0) continue;
    const long double bound = slack / (2 * least) + 1;
    if (bound < static_cast<long double>(last))
      last = static_cast<int64_t>(bound);
  }
  return last;
}

bool tempersall(const edosettings &search, int64_t n) {
  for (int c = 0; c < search.commacount; ++c)
    if (!tempersexactly(search.commas[c], n)) return false;
  return true;
}

bool searchedos(const edosettings &asked,
                bool (*put)(void *context, const edorow &row), void *context,
                void (*progress)(void *context, int64_t n)) {
  // No N past the last that may temper the commas is looked at. The walk
  // takes the comma of the fewest odd primes, whose loop is the cheapest.
  edosettings search = asked;
  const auto primesof = [](const int64_t *comma) {
    int count = 0;
    for (int p = 1; p < maxprimes; ++p) count += comma[p] != 0 ? 1 : 0;
    return count;
  };
  for (int c = 1; c < search.commacount; ++c)
    if (primesof(search.commas[c]) < primesof(search.commas[0]))
      std::swap(search.commas[c], search.commas[0]);
  if (search.commacount == maxprimes) return true;
  search.last = std::min(search.last, lasttempering(search));
  if (search.last < search.first) return true;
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
  bool unflushed;  // rows written since the last block was done
  bool anyrow;
};

bool putedo(void *context, const edorow &row) {
  edotable &t = *static_cast<edotable *>(context);
  char cells[maxcolumns][cellbytes];
  t.unflushed = true;
  t.anyrow = true;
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

// Once a block is done, every row written so far is certain, a record
// too, since every smaller N has been looked at: it goes out at once, so
// that a search stopped by a signal keeps every row it had found.
void edoprogress(void *context, int64_t n) {
  edotable &t = *static_cast<edotable *>(context);
  if (t.unflushed) flushcolumns(*t.writer);
  t.unflushed = false;
  if (t.to.progress) t.to.progress(t.to.context, n);
}

}  // namespace

bool writeedos(const tablesettings &table, const edosettings &search, sink to) {
  const format &f = *table.form;
  const int primecount = primecountof(table.scope);
  char names[maxprimes][2][32];
  // A limit's cell is at most "at least 999", a relative error "-50.0".
  char last[24];
  integercell(last, search.last);
  const int limitwidth = 9 + 3;
  column columns[maxcolumns] = {
      {"N", "n", true, static_cast<int>(std::strlen(last))},
      {"Consistency limit", "consistency", true, limitwidth},
      {"Distinct consistency limit", "distinct", true, limitwidth}};
  errorcolumns(columns + 3, 1, primecount, names);
  // The caption and JSON's fields say what shaped the rows: the range, each
  // filter and the records.
  char tempers[temperstextbytes];
  temperstext(tempers, search);
  char commas[1024] = "[";
  for (int c = 0; c < search.commacount; ++c) {
    char *at = commas + std::strlen(commas);
    at = addtext(at, c == 0 ? "[" : ",[");
    for (int p = 0; p < maxprimes; ++p)
      at = addinteger(addtext(at, p == 0 ? "" : ","), search.commas[c][p]);
    addtext(at, "]");
  }
  std::strcat(commas, "]");
  char filters[cellbytes];
  filtertext(filters, sizeof filters, search, "odd-limit", tempers);
  const char *records = recordsname(search.records);
  char caption[2 * cellbytes];
  std::snprintf(caption, sizeof caption,
                "Equal divisions of the octave from %lld to %lld%s%s%s%s",
                static_cast<long long>(search.first),
                static_cast<long long>(search.last), filters,
                records ? ": records of the " : "",
                search.records == distinctrecords ? "distinct " : "",
                records ? "consistency limit" : "");
  char fields[2 * cellbytes];
  std::snprintf(fields, sizeof fields,
                "\"first\":%lld,\"last\":%lld,\"consistent\":%d,"
                "\"distinct\":%d,\"tempers\":%s%s%s,%s%s%s\"records\":%s%s%s,"
                "\"lookedto\":%d,",
                static_cast<long long>(search.first),
                static_cast<long long>(search.last), search.consistent,
                search.distinct, search.tempers ? "\"" : "null", tempers,
                search.tempers ? "\"" : "", search.tempers ? "\"commas\":" : "",
                search.tempers ? commas : "", search.tempers ? "," : "",
                records ? "\"" : "null", records ? records : "",
                records ? "\"" : "", maxharmonic);
  columnwriter *writer =
      static_cast<columnwriter *>(std::malloc(sizeof(columnwriter)));
  if (writer == nullptr) return false;
  startcolumns(*writer, f, to, caption, columns, 2 + primecount, fields,
               "edos");
  // The head goes out at once, so that a search stopped before its first
  // row still leaves a table.
  bool ok = flushcolumns(*writer);
  // Where no N up to the range's last can pass, that is known at once.
  const knownrecord known = highestupto(search.last);
  const int32_t asked = std::max(search.consistent, search.distinct);
  char note[256] = "No N of the range passes.";
  if (asked > known.limit) {
    std::snprintf(note, sizeof note,
                  "No N up to %lld is %sconsistent in the %d-odd-limit: the "
                  "highest consistency limit up to there is %d, first at "
                  "N = %lld.",
                  static_cast<long long>(search.last),
                  search.distinct > search.consistent ? "distinctly " : "",
                  asked, known.limit, static_cast<long long>(known.n));
  }
  edotable t = {writer, &table, &search, to, primecount, f.kind == jsonformat,
                false,  false};
  ok = ok &&
       (asked > known.limit || searchedos(search, putedo, &t, edoprogress));
  if (ok && !t.anyrow) ok = putnote(*writer, note);
  ok = ok && finishcolumns(*writer);
  std::free(writer);
  return ok;
}
