// edoratios: writes the simplest just ratio that each step of an N-step
// division of the octave stands for, in each prime limit. With no arguments
// it reads N from standard input and writes one line of MediaWiki table
// source.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "format.h"
#include "options.h"
#include "settingsofn.h"
#include "slices.h"
#include "tables.h"
#include "usage.h"

namespace {

int fail(const char *message, int error = 0) {
  std::cerr << "edoratios: " << message;
  if (error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << '\n';
  return 1;
}

// Why standard input gave no N: it is closed, a directory, unreadable, or
// holds nothing but white space.
int failedinput() {
  struct stat status;
  if (fstat(STDIN_FILENO, &status) != 0)
    return fail("standard input is closed, so there is no N to read");
  if (S_ISDIR(status.st_mode))
    return fail("standard input is a directory, not a whole number N");
  if (std::cin.bad()) return fail("cannot read standard input");
  return fail("expected a whole number N on standard input");
}

double now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Standard output as the tables' sink. A search over N that takes more than
// a second says on a terminal how far it has come and how long it has left,
// on a line that is cleared before the next rows come, which then go out at
// once, so that the line cannot come back in front of them. The last byte
// written says whether the table ended its line.
struct terminal {
  int64_t first;
  int64_t last;
  double started;
  double shownat;
  bool shown;
  bool progress;
  char lastbyte;
  // Whether the stream holds bytes that a writev must come after.
  bool streamed;
};

bool tostandardoutput(void *context, const char *data, size_t size) {
  terminal &t = *static_cast<terminal *>(context);
  if (size > 0) t.lastbyte = data[size - 1];
  if (t.shown) {
    std::cerr << "\r\x1b[K" << std::flush;
    t.shown = false;
  }
  std::cout.write(data, static_cast<std::streamsize>(size));
  t.streamed = true;
  if (t.progress) std::cout.flush();
  return static_cast<bool>(std::cout);
}

// The slices of a block in one writev, after what the stream holds.
bool slicestostandardoutput(void *context, const textslice *slices, int count) {
  terminal &t = *static_cast<terminal *>(context);
  if (t.streamed && !std::cout.flush()) return false;
  t.streamed = false;
  if (t.shown) {
    std::cerr << "\r\x1b[K" << std::flush;
    t.shown = false;
  }
  if (!writeallslices(STDOUT_FILENO, slices, count)) return false;
  for (int i = count - 1; i >= 0; --i)
    if (slices[i].size > 0) {
      t.lastbyte = slices[i].data[slices[i].size - 1];
      break;
    }
  return true;
}

bool flushstandardoutput(void *) {
  return static_cast<bool>(std::cout.flush());
}

void showprogress(void *context, int64_t n) {
  terminal &line = *static_cast<terminal *>(context);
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
    return o.message[0] != '\0' ? fail(o.message) : failedinput();
  if (!stepsofn(o) || !tuningofn(o)) {
    if (o.ninput) return fail(o.message);
    std::cerr << "edoratios: " << o.message << '\n'
              << "Try 'edoratios --help' for more information.\n";
    return 2;
  }
  terminal line = {o.request.edos.first,
                   o.request.edos.last,
                   now(),
                   0,
                   false,
                   tablekinds[o.request.kind].progress && isatty(STDERR_FILENO),
                   '\n',
                   false};
  const sink to = {tostandardoutput, flushstandardoutput, &line,
                   line.progress ? showprogress : nullptr,
                   slicestostandardoutput};
  // MIDI messages are bytes for a synthesizer, which a terminal would show
  // as noise: what each tuning file says of that, none for text.
  const char *const binary[standardmidifile + 1] = {
      nullptr,
      nullptr,
      nullptr,
      "a MIDI bulk dump is binary; send it to a file, as in -f syx "
      "> tuning.syx",
      "MIDI tuning changes are binary; send them to a file or a MIDI "
      "port, as in -f mts > changes.syx",
      "a MIDI file is binary; send it to a file, as in -f mid > scale.mid"};
  if (binary[o.request.table.tuning] != nullptr && isatty(STDOUT_FILENO))
    return fail(binary[o.request.table.tuning]);
  char problem[512] = "";
  errno = 0;
  bool written = writetableof(o.request, to, problem, sizeof problem);
  int error = errno;
  if (line.shown) std::cerr << "\r\x1b[K" << std::flush;
  // The step table's code is one line with no end; on a terminal it gets
  // one, so that the prompt comes on a line of its own. Files and pipes
  // get its bytes as they are.
  if (written && line.lastbyte != '\n' && isatty(STDOUT_FILENO)) {
    written = static_cast<bool>(std::cout << '\n' << std::flush);
    error = errno;
  }
  // A table written may come with a note, such as the keys a MIDI dump
  // left as they were.
  if (written && problem[0] != '\0')
    std::cerr << "edoratios: " << problem << '\n';
  if (written) return 0;
  return problem[0] != '\0' ? fail(problem)
                            : fail("cannot write to standard output", error);
}
