// Replays the committed fuzz corpus (seeds, and every input that once found
// a fault) through the same checks the fuzzers run.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "harness.h"

namespace {
// All inputs of one target run in one directory, as in one fuzzing process:
// the printer stream, once open, stays open for the life of the process.
int replay(const char* target, void (*check)(const uint8_t*, size_t)) {
  ScratchDir dir;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZEPHALON_FUZZ_CORPUS) / target)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string input = bytes.str();
    SCOPED_TRACE(entry.path().string());
    check(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    ++count;
  }
  return count;
}
}  // namespace

TEST(FuzzCorpus, Evaluation) { EXPECT_GT(replay("evaluation", checkEvaluation), 0); }
TEST(FuzzCorpus, Printing) { EXPECT_GT(replay("printing", checkPrinting), 0); }
TEST(FuzzCorpus, Dialogue) { EXPECT_GT(replay("dialogue", checkDialogue), 0); }
TEST(FuzzCorpus, Check) { EXPECT_GT(replay("check", checkCheck), 0); }
TEST(FuzzCorpus, Import) { EXPECT_GT(replay("import", checkImport), 0); }
TEST(FuzzCorpus, Typing) { EXPECT_GT(replay("typing", checkTyping), 0); }

#ifndef _WIN32
namespace {
void libFuzzersHandler(int) {}
}  // namespace

// A fuzzing process starts in a folder of its own under TMPDIR, keeps the
// signal handlers it finds there (libFuzzer's, which save the input that
// crashed and watch a slow one) through its start and each check, and
// leaves nothing behind when it exits.
TEST(FuzzCorpus, AFuzzingProcessKeepsLibFuzzersHandlersAndLeavesNoFolder) {
  ScratchDir dir;
  const int kWatched[] = {SIGALRM, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGINT, SIGTERM, SIGUSR1, SIGPIPE};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setenv("TMPDIR", dir.path().c_str(), 1);
    struct sigaction mark = {};
    mark.sa_handler = libFuzzersHandler;
    sigemptyset(&mark.sa_mask);
    for (int signalNumber : kWatched) sigaction(signalNumber, &mark, nullptr);
    fuzz::startFuzzing();
    if (std::filesystem::current_path().parent_path() != std::filesystem::path(dir.path())) _exit(2);
    const std::string input = "01/02/93   300\r\n01/03/93\n-5\nE\n";
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    for (void (*check)(const uint8_t*, size_t) :
         {checkEvaluation, checkPrinting, checkDialogue, checkCheck, checkImport, checkTyping}) {
      check(bytes, input.size());
    }
    for (int signalNumber : kWatched) {
      struct sigaction now;
      if (sigaction(signalNumber, nullptr, &now) != 0 || now.sa_handler != libFuzzersHandler) _exit(3);
    }
    std::exit(0);  // as libFuzzer ends a run: the process's exit removes the folder
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a fuzzing process left its folder";
}
#endif
