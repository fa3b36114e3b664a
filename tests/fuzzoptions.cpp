// libFuzzer target for the command line and the reader: the input is an
// argument vector and standard input, split at NUL bytes, the last part
// being standard input. Whatever it is, the parser says what to do, the
// reader takes N, and a table of a small N is written in full.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "format.h"
#include "options.h"
#include "search.h"
#include "settingsofn.h"
#include "tables.h"

namespace {

struct written {
  size_t bytes;
  std::string last;  // the last bytes, to check the foot
};

bool keep(void *context, const char *data, size_t size) {
  written &w = *static_cast<written *>(context);
  w.bytes += size;
  w.last.append(data, size);
  if (w.last.size() > 64) w.last.erase(0, w.last.size() - 64);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0')
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  const std::string input = parts.back();
  parts.pop_back();
  std::vector<char *> argv = {const_cast<char *>("edoratios")};
  for (std::string &part : parts) argv.push_back(&part[0]);
  argv.push_back(nullptr);
  options o = parseoptions(static_cast<int>(argv.size() - 1), argv.data());
  if (o.act != runtable) return 0;
  std::istringstream in(input);
  if (!completesettings(o, in)) return 0;
  // The checks of steps and tuning files against N, as the tool makes them.
  if (!stepsofn(o) || !tuningofn(o)) return 0;
  const tablesettings &settings = o.request.table;
  // A tuning file ends its last line, a MIDI dump or its real-time
  // changes their last message.
  const std::string foot =
      settings.tuning == midifile || settings.tuning == realtimefile
          ? std::string("\xF7")
      : settings.tuning == standardmidifile ? std::string("\xFF\x2F\x00", 3)
      : settings.tuning != notuning         ? std::string("\n")
      : settings.form->kind == jsonformat && o.request.kind != steptable
          ? std::string("\n]}\n")
          : std::string(settings.form->foot);
  const auto endswithfoot = [&foot](const written &w) {
    return w.last.size() >= foot.size() &&
           w.last.compare(w.last.size() - foot.size(), foot.size(), foot) == 0;
  };
  // Tables whose rows grow with N or the range, which stream for any, are
  // written whole only for a small one.
  if (o.request.kind == edostable &&
      o.request.edos.last - o.request.edos.first > 3000)
    return 0;
  if (o.request.kind == joinstable &&
      o.request.edos.last - o.request.edos.first > 100)
    return 0;
  if (o.request.kind == steptable && nof(settings) > 3000) return 0;
  if (o.request.kind == mostable && edoof(settings) > 3000) return 0;
  written w = {0, ""};
  char problem[256] = "";
  const bool ok =
      writetableof(o.request, sink{keep, nullptr, &w, nullptr, nullptr},
                   problem, sizeof problem);
  // A table that cannot be made says why and writes nothing.
  if (!ok && (problem[0] == '\0' || w.bytes != 0)) std::abort();
  if (ok && !endswithfoot(w)) std::abort();
  return 0;
}
