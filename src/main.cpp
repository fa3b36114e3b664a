// edoratios: reads N from standard input and writes, as one line of
// MediaWiki table source, the simplest 5-, 7-, 11- and 13-limit ratio that
// each step of the N-step division of the octave stands for.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "search.h"

namespace {

const char head[] =
    "<code><nowiki>{| class=\"wikitable\"</nowiki><br>|-<br>| | Step<br>"
    "| | Five limit<br>| | Seven limit<br>| | Eleven limit<br>"
    "| | Thirteen limit<br>";
const char foot[] = "|}</code>";
const char rowstart[] = "|-<br>| | ";
const char cellstart[] = "<br>| | ";
const char emptycells[] = "<br>| | ?<br>| | ?<br>| | ?<br>| | ?<br>";
const char rowend[] = "<br>";

// The table is formatted into this buffer and handed to the stream in large
// blocks. A row takes at most 100 bytes, so maxrow leaves room for the foot.
const size_t outputsize = 1 << 16;
const size_t maxrow = 128;

struct output {
  char *data;
  char *end;
};

template <size_t size>
char *put(char *at, const char (&text)[size]) {
  std::memcpy(at, text, size - 1);
  return at + size - 1;
}

char *putnumber(char *at, int64_t value) {
  return std::to_chars(at, at + 20, value).ptr;
}

char *putcell(char *at, const tableentry &entry) {
  if (entry.value.numerator == 0 && entry.value.denominator == 0) {
    *at = '?';
    return at + 1;
  }
  at = putnumber(at, entry.value.numerator);
  *at = '/';
  return putnumber(at + 1, entry.value.denominator);
}

// Every candidate is offered to the 13-limit table, so a step whose 13-limit
// entry is empty is empty in all four.
char *putrow(char *at, int64_t step, const limittable *tables, int index) {
  at = putnumber(put(at, rowstart), step);
  if (tables[limitcount - 1].entries[index].cost == emptycomplexity)
    return put(at, emptycells);
  for (int t = 0; t < limitcount; ++t)
    at = putcell(put(at, cellstart), tables[t].entries[index]);
  return put(at, rowend);
}

bool writeout(output &out, char *at) {
  std::cout.write(out.data, at - out.data);
  return static_cast<bool>(std::cout);
}

// Writes the rows of steps first..first+count-1; false if writing failed.
bool putrows(output &out, char *&at, int64_t first, int count,
             const limittable *tables) {
  for (int i = 0; i < count; ++i) {
    if (out.end - at < static_cast<ptrdiff_t>(maxrow)) {
      if (!writeout(out, at)) return false;
      at = out.data;
    }
    at = putrow(at, first + i, tables, i);
  }
  return true;
}

// Reads N as `std::cin >> int` does. False when the input ends before
// anything but white space, where there is no number to read at all.
bool readn(int32_t &n) {
  std::cin >> std::ws;
  if (std::cin.peek() == std::char_traits<char>::eof()) return false;
  int value = 0;
  std::cin >> value;  // 0 if no number begins here, the nearer end if too big
  n = value;
  return true;
}

int fail(const char *message) {
  std::cerr << "edoratios: " << message << '\n';
  return 1;
}

int failwrite(int error) {
  std::string message = "cannot write to standard output";
  if (error != 0) message += std::string(": ") + std::strerror(error);
  return fail(message.c_str());
}

}  // namespace

int main() {
  int32_t n = 0;
  if (!readn(n)) return fail("expected a whole number N on standard input");

  candidate *candidates = new (std::nothrow) candidate[maxcandidates];
  limittable *tables = new (std::nothrow) limittable[limitcount];
  char *buffer = new (std::nothrow) char[outputsize];
  if (candidates == nullptr || tables == nullptr || buffer == nullptr)
    return fail("out of memory");

  const mapping map = mappingof(n);
  const candidate *next = candidates;
  const candidate *end = candidates + findcandidates(n, map, candidates);

  output out = {buffer, buffer + outputsize};
  char *at = put(buffer, head);
  errno = 0;
  for (int64_t first = 1; first <= n; first += windowsteps) {
    const int count =
        static_cast<int>(std::min<int64_t>(windowsteps, n - first + 1));
    next = filltables(next, end, first, count, tables);
    if (!putrows(out, at, first, count, tables)) return failwrite(errno);
  }
  at = put(at, foot);
  if (!writeout(out, at) || !std::cout.flush()) return failwrite(errno);
  return 0;
}
