// The harness's ways of starting the program and of putting obstacles in
// its way, on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

RunResult runProgram(const std::string& input, const std::vector<std::string>& args) {
  std::string inputPath = ".zephalon-test-input";
  std::string errorPath = ".zephalon-test-error";
  std::ofstream(inputPath, std::ios::binary) << input;
  int outPipe[2];
  if (pipe(outPipe) != 0) throw std::runtime_error("pipe failed");

  std::vector<std::string> words;
  std::istringstream emulator(ZEPHALON_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
  words.push_back(ZEPHALON_PROGRAM);
  words.insert(words.end(), args.begin(), args.end());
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

