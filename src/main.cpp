// edoratios: writes the simplest just ratio that each step of an N-step
// division of the octave stands for, in each prime limit. With no arguments
// it reads N from standard input and writes one line of MediaWiki table
// source.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "edos.h"
#include "format.h"
#include "harmonics.h"
#include "options.h"
#include "ratios.h"
#include "search.h"

namespace {

int fail(const char *message, int error = 0) {
  std::cerr << "edoratios: " << message;
  if (error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << '\n';
  return 1;
}

double now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A search over N that takes more than a second says on a terminal how far
// it has come and how long it has left.
struct progressline {
  int64_t first;
  int64_t last;
  double started;
  double shownat;
  bool shown;
};

void showprogress(void *context, int64_t n) {
  progressline &line = *static_cast<progressline *>(context);
  const double at = now();
  if (at - line.started < 1 || at - line.shownat < 0.2) return;
  line.shownat = at;
  line.shown = true;
  const double share = static_cast<double>(n - line.first + 1) /
                       static_cast<double>(line.last - line.first + 1);
  const double left = (at - line.started) * (1 - share) / share;
  char text[128];
  std::snprintf(text, sizeof text,
                "\redoratios: N = %lld, %.1f%%, about %.0f s left\x1b[K",
                static_cast<long long>(n), 100 * share, left);
  std::cerr << text << std::flush;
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
  if (!stepsofn(o)) {
    std::cerr << "edoratios: " << o.message << '\n'
              << "Try 'edoratios --help' for more information.\n";
    return 2;
  }
  const tablesettings &settings = o.table;
  // The harmonics table and the table of --ratio are a few rows of N.
  if (o.kind == harmonicstable || o.kind == ratiotable) {
    const bool harmonics = o.kind == harmonicstable;
    if (nof(settings) <= 0)
      return fail(harmonics ? "the harmonics table needs an N of 1 or more"
                            : "the table of --ratio needs an N of 1 or more");
    errno = 0;
    const bool written =
        harmonics ? writeharmonics(settings, o.harmonics, standardoutput())
                  : writeratios(settings, o.ratios, standardoutput());
    return written ? 0 : fail("cannot write to standard output", errno);
  }
  if (o.kind == edostable) {
    progressline line = {o.edos.first, o.edos.last, now(), 0, false};
    sink to = standardoutput();
    if (isatty(STDERR_FILENO)) {
      to.progress = showprogress;
      to.context = &line;
    }
    errno = 0;
    const bool written = writeedos(settings, o.edos, to);
    const int error = errno;
    if (line.shown) std::cerr << "\r\x1b[K" << std::flush;
    return written ? 0 : fail("cannot write to standard output", error);
  }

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
