// The page's way into the tool: the command line's own parser and writer,
// with the table's blocks and the progress handed to the page as they come,
// and the options described for the page's form.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "format.h"
#include "options.h"
#include "optiontable.h"
#include "search.h"
#include "settingsofn.h"
#include "tables.h"
#include "usage.h"

// The page's handlers, in the worker that runs the tool.
EM_JS(void, sendblock, (const char *data, size_t size),
      { self.edoratiosblock(data, size); });
EM_JS(void, sendprogress, (double step), { self.edoratiosprogress(step); });
EM_JS(void, sendmessage, (const char *text),
      { self.edoratiosmessage(UTF8ToString(text)); });

namespace {

// The writer's blocks are gathered into larger ones for the page: each
// block it gets costs a message between threads and a blob, far more than
// the copy here.
const size_t pageblock = 1 << 20;
std::vector<char> staged;

bool toflush(void *) {
  if (!staged.empty()) sendblock(staged.data(), staged.size());
  staged.clear();
  return true;
}

bool toblock(void *, const char *data, size_t size) {
  staged.insert(staged.end(), data, data + size);
  return staged.size() < pageblock || toflush(nullptr);
}

void toprogress(void *, int64_t step) {
  sendprogress(static_cast<double>(step));
}

// The text as a JSON string.
std::string quoted(const char *text) {
  std::string out = "\"";
  for (const char *at = text; *at != '\0'; ++at) {
    if (*at == '"' || *at == '\\') out += '\\';
    if (*at == '\n') {
      out += "\\n";
      continue;
    }
    out += *at;
  }
  return out + "\"";
}

// Writes the table of the options, through the page's handlers.
int writeall(const options &o) {
  staged.clear();
  const sink page = {toblock, toflush, nullptr, toprogress, nullptr};
  char problem[256] = "";
  const bool written = writetableof(o.request, page, problem, sizeof problem);
  // A table written may come with a note, as the command line's does.
  if (problem[0] != '\0')
    sendmessage((std::string("edoratios: ") + problem).c_str());
  return written || problem[0] == '\0' ? 0 : 1;
}

}  // namespace

extern "C" {

// Runs the tool on `count` arguments, one after another in `args` each
// with its NUL, and on `input` as standard input; returns the exit status.
// Misuse is said through the page's message handler, in the command line's
// words. Of a step table, writes only the part `part` of `parts` of its
// steps, as even as may be, so that workers side by side each write a part
// of one file; the steps of any other table are written whole by part 0.
EMSCRIPTEN_KEEPALIVE int edoratiosrunpart(char *args, int count,
                                          const char *input, int part,
                                          int parts) {
  std::vector<char *> argv = {const_cast<char *>("edoratios")};
  for (int i = 0; i < count; ++i) {
    argv.push_back(args);
    args += std::strlen(args) + 1;
  }
  argv.push_back(nullptr);
  options o = parseoptions(count + 1, argv.data());
  switch (o.act) {
    case showhelp:
    case showversion: {
      std::ostringstream text;
      if (o.act == showhelp)
        writeusage(text);
      else
        text << "edoratios " EDORATIOS_VERSION "\n";
      const std::string bytes = text.str();
      sendblock(bytes.data(), bytes.size());
      return 0;
    }
    case misuse: {
      const std::string message = o.message[0] != '\0'
                                      ? std::string("edoratios: ") + o.message
                                      : std::string();
      if (!message.empty()) sendmessage(message.c_str());
      sendmessage("Try 'edoratios --help' for more information.");
      return 2;
    }
    case runtable:
      break;
  }
  std::istringstream in(input);
  if (!completesettings(o, in)) {
    sendmessage(o.message[0] != '\0'
                    ? (std::string("edoratios: ") + o.message).c_str()
                    : "edoratios: expected a whole number N on standard input");
    return 1;
  }
  if (!stepsofn(o) || !tuningofn(o)) {
    sendmessage((std::string("edoratios: ") + o.message).c_str());
    if (o.ninput) return 1;
    sendmessage("Try 'edoratios --help' for more information.");
    return 2;
  }
  // The page has one thread.
  o.request.edos.jobs = 1;
  if (parts == 1) return writeall(o);
  // Only a step table of a step a part or more is split, and never where
  // empty steps are left out, as a part could then have no rows, and the
  // rows after it would not know that theirs is the first.
  searchscope &scope = o.request.table.scope;
  const int64_t first = firststepof(scope);
  const int64_t last = std::min<int64_t>(scope.tostep, nof(o.request.table));
  const int64_t size = last - first + 1;
  if (o.request.kind != steptable || o.request.table.skipempty ||
      o.request.table.tuning != notuning || size < parts)
    return part == 0 ? writeall(o) : 0;
  scope.fromstep = first + size * part / parts;
  scope.tostep = first + size * (part + 1) / parts - 1;
  o.request.table.laterpart = part > 0;
  o.request.table.earlierpart = part < parts - 1;
  return writeall(o);
}

// The options as the page's form asks for them, the formats, the primes
// that may be limits and the version, as JSON.
EMSCRIPTEN_KEEPALIVE const char *edoratiosoptions() {
  static std::string json;
  if (!json.empty()) return json.c_str();
  static const char *const fields[] = {"",       "flag",   "format",
                                       "primes", "number", "text"};
  json = "{\"version\":\"" EDORATIOS_VERSION "\",\"options\":[";
  for (int i = 0; i < optioncount; ++i) {
    const optioninfo &info = optiontable[i];
    const char letter[2] = {info.letter, '\0'};
    json += std::string(i == 0 ? "" : ",") + "{\"name\":" + quoted(info.name) +
            ",\"letter\":" + quoted(letter) +
            ",\"argument\":" + quoted(info.argument ? info.argument : "") +
            ",\"help\":" + quoted(info.help) +
            ",\"field\":" + quoted(fields[info.field]) +
            ",\"choices\":" + quoted(info.choices ? info.choices : "") +
            ",\"label\":" + quoted(info.label) +
            ",\"optional\":" + (info.optional ? "true" : "false") +
            ",\"tables\":[";
    for (int k = 0, listed = 0; k < tablekindcount; ++k)
      if (info.tables & (1u << k))
        json += std::string(listed++ == 0 ? "" : ",") + std::to_string(k);
    json += "]}";
  }
  json += "],\"tables\":[";
  for (int k = 0; k < tablekindcount; ++k) {
    const tablekindinfo &kind = tablekinds[k];
    json += std::string(k == 0 ? "" : ",") +
            "{\"option\":" + quoted(kind.option ? kind.option : "") +
            ",\"label\":" + quoted(kind.label) +
            ",\"format\":" + quoted(kind.defaultformat) +
            ",\"ofn\":" + (kind.ofn ? "true" : "false") + "}";
  }
  // Every format that writes a tuning file, each a download of the page.
  json += "],\"tunings\":[";
  for (int f = scalafile; f <= standardmidifile; ++f)
    json += std::string(f == scalafile ? "" : ",") + quoted(tuningnames[f]);
  json += "],\"formats\":[";
  for (int i = 0; i < formatcount; ++i)
    json += std::string(i == 0 ? "" : ",") + quoted(formats[i].name);
  json += "],\"purposes\":[";
  for (int i = 0; i < formatcount; ++i)
    json += std::string(i == 0 ? "" : ",") + quoted(formats[i].purpose);
  json += "],\"primes\":[";
  for (int p = 1; p < maxprimes; ++p)
    json += (p == 1 ? "" : ",") + std::to_string(primes[p]);
  json += "],\"limitnames\":[";
  for (int p = 1; p < maxprimes; ++p)
    json += (p == 1 ? "" : ",") + std::string(quoted(limitname(primes[p])));
  return (json += "]}").c_str();
}
}
