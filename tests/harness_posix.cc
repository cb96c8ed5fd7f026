// The harness's ways of starting the program and of putting obstacles in
// its way, on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"

bool placeObstacle(const char* name, Obstacle obstacle) {
  switch (obstacle) {
    case Obstacle::directory: return mkdir(name, 0755) == 0;
    case Obstacle::fullDisk: return symlink("/dev/full", name) == 0;
  }
  return false;
}

namespace {
std::string readAll(int fd) {
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
  return bytes;
}
}  // namespace

namespace {
// The program's command, through the emulator of a cross build.
std::vector<std::string> programWords(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  std::istringstream emulator(ZEPHALON_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
  words.push_back(ZEPHALON_PROGRAM);
  words.insert(words.end(), args.begin(), args.end());
  return words;
}
}  // namespace

RunResult runProgramOnTerminal(const std::string& keys, const char* term) {
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) throw std::runtime_error("no terminal");
  const std::string side = ptsname(terminal);
  struct winsize size = {};
  size.ws_col = 80;
  size.ws_row = 24;
  ioctl(terminal, TIOCSWINSZ, &size);
  std::vector<std::string> words = programWords({});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    setsid();
    int own = open(side.c_str(), O_RDWR);  // the session's controlling terminal
    dup2(own, 0);
    dup2(own, 1);
    dup2(own, 2);
    if (own > 2) close(own);
    close(terminal);
    if (term != nullptr) {
      setenv("TERM", term, 1);
    } else {
      unsetenv("TERM");
    }
    alarm(60);  // a program that never ends dies of SIGALRM: status 142
    execvp(argv[0], argv.data());
    _exit(127);
  }
  RunResult result;
  bool typed = false;
  for (;;) {
    struct pollfd wanted = {terminal, POLLIN, 0};
    if (poll(&wanted, 1, 60000) <= 0) break;
    char chunk[4096];
    ssize_t got = ::read(terminal, chunk, sizeof chunk);
    if (got <= 0) break;  // the program has ended: its side is closed
    result.out.append(chunk, static_cast<size_t>(got));
    if (!typed && result.out.find("Selection(1-4): ") != std::string::npos) {
      // The keys go in once the program reads them in its own mode, which
      // echoes nothing: typed before, the terminal itself would echo them.
      struct termios mode;
      for (int waited = 0; waited < 2000 && tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ECHO) != 0; ++waited) {
        usleep(5000);
      }
      typed = true;
      if (::write(terminal, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) break;
    }
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult runProgram(const std::string& input, const std::vector<std::string>& args) {
  std::string inputPath = ".zephalon-test-input";
  std::string errorPath = ".zephalon-test-error";
  std::ofstream(inputPath, std::ios::binary) << input;
  int outPipe[2];
  if (pipe(outPipe) != 0) throw std::runtime_error("pipe failed");

  std::vector<std::string> words = programWords(args);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    int in = open(inputPath.c_str(), O_RDONLY);
    int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(outPipe[1], 1);
    dup2(error, 2);
    close(error);
    close(outPipe[0]);
    close(outPipe[1]);
    close(in);
    alarm(60);  // a program that never ends dies of SIGALRM: status 142
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  RunResult result;
  result.out = readAll(outPipe[0]);
  close(outPipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  unlink(inputPath.c_str());
  std::ifstream errors(errorPath, std::ios::binary);
  std::ostringstream errorBytes;
  errorBytes << errors.rdbuf();
  result.err = errorBytes.str();
  unlink(errorPath.c_str());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

