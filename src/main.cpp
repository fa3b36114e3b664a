// edoratios: reads N from standard input and writes, as one line of
// MediaWiki table source, the simplest 5-, 7-, 11- and 13-limit ratio that
// each step of the N-step division of the octave stands for.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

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
// blocks. A row takes at most 100 bytes, so maxrow leaves room for the foot
// and for the fixed-size copies below, which may write past what they keep.
const size_t outputsize = 1 << 16;
const size_t maxrow = 128;

// The number of the current step in decimal, counted up in place: most rows
// change only its last digit, which is far cheaper than converting it anew.
struct decimal {
  char digits[24];
  int length;
};

void increment(decimal &number) {
  int i = number.length - 1;
  while (i >= 0 && number.digits[i] == '9') number.digits[i--] = '0';
  if (i >= 0) {
    ++number.digits[i];
    return;
  }
  std::memmove(number.digits + 1, number.digits, number.length);
  number.digits[0] = '1';
  ++number.length;
}

struct output {
  char *data;
  char *end;
  char *at;
  decimal step;
};

template <size_t size>
char *put(char *at, const char (&text)[size]) {
  std::memcpy(at, text, size - 1);
  return at + size - 1;
}

char *putnumber(char *at, int32_t value) {
  return std::to_chars(at, at + 11, value).ptr;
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
char *putrow(char *at, const decimal &step, const limittable *tables,
             int index) {
  at = put(at, rowstart);
  std::memcpy(at, step.digits, 16);
  at += step.length;
  if (tables[limitcount - 1].entries[index].cost == emptycomplexity)
    return put(at, emptycells);
  for (int t = 0; t < limitcount; ++t)
    at = putcell(put(at, cellstart), tables[t].entries[index]);
  return put(at, rowend);
}

bool writeout(output &out) {
  std::cout.write(out.data, out.at - out.data);
  out.at = out.data;
  return static_cast<bool>(std::cout);
}

// Writes the rows of the `count` steps the tables hold; false if writing
// failed.
bool putrows(output &out, int count, const limittable *tables) {
  for (int i = 0; i < count; ++i) {
    if (out.end - out.at < static_cast<ptrdiff_t>(maxrow) && !writeout(out))
      return false;
    out.at = putrow(out.at, out.step, tables, i);
    increment(out.step);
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

int fail(const char *message, int error = 0) {
  std::cerr << "edoratios: " << message;
  if (error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << '\n';
  return 1;
}

// Searches and writes the whole table; false if writing failed.
bool writetable(int32_t n, candidate *candidates, limittable *tables,
                char *buffer) {
  const mapping map = mappingof(n);
  const candidate *next = candidates;
  const candidate *end = candidates + search(n, map, tables, candidates);
  output out = {buffer, buffer + outputsize, buffer, {"1", 1}};
  out.at = put(out.at, head);
  for (int64_t first = 1; first <= n; first += windowsteps) {
    const int count =
        static_cast<int>(std::min<int64_t>(windowsteps, n - first + 1));
    if (first > 1) next = filltables(next, end, first, count, tables);
    if (!putrows(out, count, tables)) return false;
  }
  out.at = put(out.at, foot);
  return writeout(out) && std::cout.flush();
}

}  // namespace

int main() {
  int32_t n = 0;
  if (!readn(n)) return fail("expected a whole number N on standard input");

  // malloc reports failure as a null pointer. The nothrow form of new may
  // end the process instead, when no memory is left for the exception it
  // throws and catches inside.
  void *candidates = std::malloc(sizeof(candidate) * maxcandidates);
  void *tables = std::malloc(sizeof(limittable) * limitcount);
  void *buffer = std::malloc(outputsize);
  int status = 0;
  if (candidates == nullptr || tables == nullptr || buffer == nullptr) {
    status = fail("out of memory");
  } else {
    errno = 0;
    if (!writetable(n, static_cast<candidate *>(candidates),
                    static_cast<limittable *>(tables),
                    static_cast<char *>(buffer)))
      status = fail("cannot write to standard output", errno);
  }
  std::free(candidates);
  std::free(tables);
  std::free(buffer);
  return status;
}
