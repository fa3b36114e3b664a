/*
 * Runs the tool as a child process and gathers its exit status and output for the tests. The ways
 * to run it differ in where its output goes: files, a pipe closed early, or a pseudo-terminal.
 * Each sets up the descriptors as spawn actions, starts the child through spawn and reaps it with
 * waitfor. Input goes through temporary files, which are removed after the run and once more at
 * exit should a run stop half way. The helpers at the end check or cut up what came back.
 */
#include "process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// POSIX leaves this declaration to the program; spawn passes it on, so that a child runs in the
// test's own environment.
extern char **environ;

// A file that can't be opened reads as empty, with no failure of its own.
std::string readfile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file made here is removed when the test program ends, so that a test
// that keeps its file to the end, or fails half way, leaves nothing behind.
static std::vector<std::string> &madefiles() {
  static std::vector<std::string> made;
  return made;
}

static void removemadefiles() {
  for (const std::string &path : madefiles()) std::remove(path.c_str());
}

std::string tempfile(const std::string &contents) {
  // mkstemp writes the chosen name over the X's, so this must be a writable array.
  char path[] = "/tmp/edoratios-test-XXXXXX";
  const int fd = mkstemp(path);
  // The call to madefiles builds the list before atexit is reached. What is built first is
  // destroyed last, so the list still exists when removemadefiles reads it.
  if (madefiles().empty()) std::atexit(removemadefiles);
  if (fd >= 0) madefiles().push_back(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, contents.data(), contents.size()),
            static_cast<ssize_t>(contents.size()));
  close(fd);
  return path;
}

int waitfor(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  // A signal is reported as shells do it: a child ended by SIGPIPE, 13, gives 141.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

pid_t spawn(const char *program, posix_spawn_file_actions_t *actions,
            const std::vector<std::string> &args) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // A signal that is ignored stays ignored across exec, so without this a test program ignoring
  // SIGPIPE would pass that on, and the child's writes to a closed pipe would return errors and
  // not end it.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char *> argv = {const_cast<char *>(program)};
  // The pointers reach into args, which outlives the call.
  for (const std::string &arg : args)
    argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(
      posix_spawn(&pid, program, actions, &attributes, argv.data(), environ),
      0);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

outcome run(const char *program, const char *input, const char *outpath,
            const std::vector<std::string> &args) {
  const std::string inpath = tempfile(input ? input : "");
  const std::string outfile = outpath ? outpath : tempfile("");
  const std::string errfile = tempfile("");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A null input leaves the child with descriptor 0 closed, unlike an empty string, which gives it
  // an empty file.
  if (input)
    posix_spawn_file_actions_addopen(&actions, 0, inpath.c_str(), O_RDONLY, 0);
  else
    posix_spawn_file_actions_addclose(&actions, 0);
  // There is no O_CREAT, so an outpath from the caller must already exist.
  posix_spawn_file_actions_addopen(&actions, 1, outfile.c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errfile.c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  outcome result;
  // Output goes to files, so the child can't block on a full pipe while it is waited for, and they
  // are complete when read.
  result.status = waitfor(spawn(program, &actions, args));
  posix_spawn_file_actions_destroy(&actions);
  if (!outpath) result.out = readfile(outfile);
  result.err = readfile(errfile);
  std::remove(inpath.c_str());
  if (!outpath) std::remove(outfile.c_str());
  std::remove(errfile.c_str());
  return result;
}

outcome tool(const char *input, const char *outpath) {
  return run(EDORATIOS_PROGRAM, input, outpath);
}

outcome command(const std::vector<std::string> &args, const char *input,
                const char *outpath) {
  return run(EDORATIOS_PROGRAM, input, outpath, args);
}

outcome firstbytes(const std::vector<std::string> &args, const char *input,
                   size_t wanted) {
  const std::string inpath = tempfile(input);
  int pipefds[2];
  EXPECT_EQ(pipe(pipefds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inpath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipefds[1], 1);
  // The child must not hold the reading end, or its writes would still have a reader after the
  // test closes its own.
  posix_spawn_file_actions_addclose(&actions, pipefds[0]);
  const pid_t pid = spawn(EDORATIOS_PROGRAM, &actions, args);
  posix_spawn_file_actions_destroy(&actions);
  // Without this the test would itself keep the pipe open, and read would not see its end.
  close(pipefds[1]);
  outcome result;
  char block[65536];
  // Blocks are kept whole, so the output may be longer than wanted.
  while (result.out.size() < wanted) {
    const ssize_t got = read(pipefds[0], block, sizeof block);
    if (got <= 0) break;
    result.out.append(block, got);
  }
  // Closed before the wait, so that a child still writing meets SIGPIPE and doesn't block for
  // ever.
  close(pipefds[0]);
  result.status = waitfor(pid);
  std::remove(inpath.c_str());
  return result;
}

outcome interminal(const std::vector<std::string> &args, const char *input) {
  const std::string inpath = tempfile(input);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  const std::string slavepath = ptsname(master);
  const int slave = open(slavepath.c_str(), O_RDWR | O_NOCTTY);
  EXPECT_GE(slave, 0);
  termios raw;
  tcgetattr(slave, &raw);
  // Raw mode stops the terminal from turning each line feed into a carriage return and line feed,
  // so the bytes arrive as the tool wrote them.
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inpath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addclose(&actions, master);
  const pid_t pid = spawn(EDORATIOS_PROGRAM, &actions, args);
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  outcome result;
  char block[65536];
  // Read to the end before the wait, since a full terminal buffer would block the child. Both its
  // output streams arrive here, mixed, and err stays empty.
  for (;;) {
    const ssize_t got = read(master, block, sizeof block);
    if (got <= 0) break;  // EIO once the tool has closed the terminal
    result.out.append(block, got);
  }
  close(master);
  result.status = waitfor(pid);
  std::remove(inpath.c_str());
  return result;
}

// Plays the bytes as a terminal would, where later text overwrites earlier: "abc", a carriage
// return and "X" show as "Xbc". The cursor never passes the end of the line.
std::vector<std::string> shownlines(const std::string &bytes) {
  std::vector<std::string> lines;
  std::string line;
  size_t cursor = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r') {
      cursor = 0;
    } else if (c == '\n') {
      lines.push_back(line);
      line.clear();
      cursor = 0;
    } else if (c == '\x1b' && bytes.compare(i, 3, "\x1b[K") == 0) {
      line.resize(cursor);
      // The loop's own step takes the third byte of the sequence.
      i += 2;
    } else {
      if (cursor < line.size())
        line[cursor] = c;
      else
        line.push_back(c);
      ++cursor;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A refusal is exit status 2, nothing on standard output and the expected words on standard error.
void expectrefused(const std::vector<refusal> &cases) {
  for (const refusal &m : cases) {
    const outcome result = command(m.args);
    const std::string name = testing::PrintToString(m.args);
    EXPECT_EQ(result.status, 2) << name;
    EXPECT_EQ(result.out, "") << name;
    EXPECT_NE(result.err.find(m.says), std::string::npos)
        << name << ": " << result.err;
  }
}

void expectwrites(const std::vector<std::string> &args,
                  const std::string &part) {
  const outcome result = command(args);
  const std::string name = testing::PrintToString(args);
  EXPECT_EQ(result.status, 0) << name << ": " << result.err;
  EXPECT_NE(result.out.find(part), std::string::npos)
      << name << ": " << result.out;
}

std::vector<std::string> split(const std::string &text,
                               const std::string &separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(separator, from);
    // At the last piece, npos - from is more than what is left, so substr takes the rest. Empty
    // pieces are kept: "a\n" split at line breaks gives "a" and "". The separator must not be
    // empty, or from would not move on.
    parts.push_back(text.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + separator.size();
  }
}
