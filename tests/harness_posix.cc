// The harness's ways of starting the program and of putting obstacles in
// its way, on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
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
    case Obstacle::unreadable: return symlink("/proc/self/mem", name) == 0;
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

// The program's words after the emulator's, if any.
std::vector<std::string> commandOf(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  std::istringstream emulator(ZEPHALON_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
  words.push_back(ZEPHALON_PROGRAM);
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// Input and error files of their own for each program started, so that
// programs started together do not share them.
std::string scratchName(const char* what) {
  static int made = 0;
  return std::string(".zephalon-test-") + what + "-" + std::to_string(getpid()) + "-" + std::to_string(made++);
}

Started start(const std::string& input, const std::vector<std::string>& args, const RunOptions& options) {
  Started started;
  started.inputPath = scratchName("input");
  started.errorPath = scratchName("error");
  std::ofstream(started.inputPath, std::ios::binary) << input;
  int outPipe[2];
  if (pipe(outPipe) != 0) throw std::runtime_error("pipe failed");

  std::vector<std::string> words = commandOf(args);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string limitText = std::to_string(options.fileSizeLimit);

  pid_t child = fork();
  if (child == 0) {
    int in = open(options.inputFile.empty() ? started.inputPath.c_str() : options.inputFile.c_str(), O_RDONLY);
    int error = open(started.errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    if (!options.outputFile.empty()) {
      int out = open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      close(out);
    } else {
      dup2(outPipe[1], 1);
    }
    dup2(error, 2);
    close(error);
    close(outPipe[0]);
    close(outPipe[1]);
    close(in);
    // Nothing of the test runner's reaches the program: it starts with the
    // three standard descriptors alone, as from a shell.
    for (int handle = 3; handle < 1024; ++handle) close(handle);
    if (options.outputClosed) close(1);
    if (options.errorClosed) close(2);
    if (options.fileSizeLimit >= 0) {
      // The program must fail such a write, not die of SIGXFSZ; an emulator
      // that keeps files of its own (wine's prefix) is told the limit, to
      // set it for the program alone.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit), RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      setenv("ZEPHALON_FILE_SIZE_LIMIT", limitText.c_str(), 1);
    }
    if (options.openFileLimit >= 0) {
      struct rlimit limit = {static_cast<rlim_t>(options.openFileLimit), static_cast<rlim_t>(options.openFileLimit)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    alarm(60);  // a program that never ends dies of SIGALRM: status 142
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  started.pid = child;
  started.outFd = outPipe[0];
  return started;
}

}  // namespace

Started startProgram(const std::string& input, const std::vector<std::string>& args, const RunOptions& options) {
  return start(input, args, options);
}

bool waitForOutput(Started& started, const std::string& text, int times) {
  auto count = [&] {
    int found = 0;
    for (size_t at = started.seen.find(text); at != std::string::npos; at = started.seen.find(text, at + 1)) ++found;
    return found;
  };
  for (int turn = 0; turn < 2000 && count() < times; ++turn) {
    struct pollfd wanted = {started.outFd, POLLIN, 0};
    if (poll(&wanted, 1, 10) <= 0) continue;
    char bytes[4096];
    const ssize_t got = read(started.outFd, bytes, sizeof bytes);
    if (got <= 0) break;
    started.seen.append(bytes, static_cast<size_t>(got));
  }
  return count() >= times;
}

void closeOutput(Started& started) {
  // The pipe's only reader gives way to the null device, so that waitFor
  // has a descriptor of its own to read and close.
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  dup2(null, started.outFd);
  close(null);
}

TypedKeys::TypedKeys(const std::string& path) : path_(path) { mkfifo(path.c_str(), 0600); }

Started TypedKeys::start(const std::vector<std::string>& args) const {
  RunOptions options;
  options.inputFile = path_;
  return startProgram("", args, options);
}

TypedKeys::~TypedKeys() {
  close();
  unlink(path_.c_str());
}

void TypedKeys::type(const std::string& keys) {
  if (fd_ == -1) fd_ = open(path_.c_str(), O_WRONLY);
  if (fd_ < 0 || keys.empty()) return;
  // A program that has ended no longer reads: the write fails with EPIPE,
  // where SIGPIPE would end the test binary, and with it the tests after
  // this one. SIGPIPE is ignored for the write alone, so that the programs
  // the harness starts meet it as from a shell.
  struct sigaction ignore = {};
  struct sigaction previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  if (write(fd_, keys.data(), keys.size()) < 0) {
    // The program is gone: what it made of the keys so far is the test's to judge.
  }
  sigaction(SIGPIPE, &previous, nullptr);
}

void TypedKeys::close() {
  if (fd_ == -2) return;
  if (fd_ == -1) fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -2;
}

RunResult waitFor(Started& started) {
  RunResult result;
  result.out = started.seen + readAll(started.outFd);
  close(started.outFd);
  int status = 0;
  waitpid(started.pid, &status, 0);
  unlink(started.inputPath.c_str());
  std::ifstream errors(started.errorPath, std::ios::binary);
  std::ostringstream errorBytes;
  errorBytes << errors.rdbuf();
  result.err = errorBytes.str();
  unlink(started.errorPath.c_str());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult runProgram(const std::string& input, const std::vector<std::string>& args, const RunOptions& options) {
  Started started = start(input, args, options);
  return waitFor(started);
}

RunResult runProgramOnTerminal(const std::string& keys, const char* term) {
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) throw std::runtime_error("no terminal");
  const std::string side = ptsname(terminal);
  struct winsize size = {};
  size.ws_col = 80;
  size.ws_row = 24;
  ioctl(terminal, TIOCSWINSZ, &size);
  std::vector<std::string> words = commandOf({});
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
