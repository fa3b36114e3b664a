// edoratios: writes the simplest just ratio that each step of an N-step
// division of the octave stands for, in each prime limit. With no arguments
// it reads N from standard input and writes one line of MediaWiki table
// source.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "format.h"
#include "options.h"
#include "search.h"

namespace {

int fail(const char *message, int error = 0) {
  std::cerr << "edoratios: " << message;
  if (error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << '\n';
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  options o = parseoptions(argc, argv);
  switch (o.act) {
    case showhelp:
    case showversion:
      errno = 0;
      if (o.act == showhelp)
        writeusage(std::cout);
      else
        std::cout << "edoratios " EDORATIOS_VERSION "\n";
      return std::cout.flush() ? 0
                               : fail("cannot write to standard output", errno);
    case misuse:
      if (o.message[0] != '\0') std::cerr << "edoratios: " << o.message << '\n';
      std::cerr << "Try 'edoratios --help' for more information.\n";
      return 2;
    case runtable:
      break;
  }
  if (!completesettings(o, std::cin))
    return fail("expected a whole number N on standard input");
  const tablesettings &settings = o.table;

  // malloc reports failure as a null pointer. The nothrow form of new may
  // end the process instead, when no memory is left for the exception it
  // throws and catches inside.
  const tablespace space = spacefor(settings);
  void *candidates = std::malloc(sizeof(candidate) * space.candidates);
  void *tables = std::malloc(sizeof(tableentry) * space.entries);
  void *buffer = std::malloc(space.bytes);
  int status = 0;
  if (candidates == nullptr || tables == nullptr || buffer == nullptr) {
    status = fail("out of memory");
  } else {
    errno = 0;
    if (!writetable(settings, static_cast<candidate *>(candidates),
                    static_cast<tableentry *>(tables),
                    static_cast<char *>(buffer), standardoutput()))
      status = fail("cannot write to standard output", errno);
  }
  std::free(candidates);
  std::free(tables);
  std::free(buffer);
  return status;
}
