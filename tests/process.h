// The tool run as a process: arguments and bytes in on standard input;
// bytes out on standard output and standard error, and the exit status.
#ifndef EDORATIOS_PROCESS_H_
#define EDORATIOS_PROCESS_H_

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

struct outcome {
  std::string out;
  std::string err;
  int status;  // the exit status, or 128 + the signal that ended it
};

std::string readfile(const std::string &path);

// A new file that holds `contents`; its path.
std::string tempfile(const std::string &contents);

int waitfor(pid_t pid);

// Spawns the program with SIGPIPE at its default, as a shell would.
pid_t spawn(const char *program, posix_spawn_file_actions_t *actions,
            const std::vector<std::string> &args = {});

// Runs the program on `input`; a null input closes standard input instead.
// Standard output goes to `outpath`, or to a file that is read back.
outcome run(const char *program, const char *input,
            const char *outpath = nullptr,
            const std::vector<std::string> &args = {});

// The tool without arguments, and with them.
outcome tool(const char *input, const char *outpath = nullptr);
outcome command(const std::vector<std::string> &args, const char *input = "",
                const char *outpath = nullptr);

// A command line the tool must refuse: its arguments and a part of what
// its message says.
struct refusal {
  std::vector<std::string> args;
  const char *says;
};

// Expects each refused as misuse: status 2, nothing on standard output and
// the message on standard error.
void expectrefused(const std::vector<refusal> &cases);

// Expects the tool, run with `args`, to succeed and to write `part`
// somewhere on standard output.
void expectwrites(const std::vector<std::string> &args,
                  const std::string &part);

// The tool with standard output and standard error on one terminal, a
// pseudo-terminal that passes bytes as they are: all it shows, in `out`.
outcome interminal(const std::vector<std::string> &args, const char *input);

// The parts of `text` between its separators, one more than they are.
std::vector<std::string> split(const std::string &text,
                               const std::string &separator);

// What a terminal shows of `bytes`: its lines, where a carriage return
// goes back to the start of the line and ESC [ K clears the rest of it.
std::vector<std::string> shownlines(const std::string &bytes);

// The first `wanted` bytes the tool writes into a pipe, which is then
// closed; and how the tool ended.
outcome firstbytes(const std::vector<std::string> &args, const char *input,
                   size_t wanted);

#endif  // EDORATIOS_PROCESS_H_
