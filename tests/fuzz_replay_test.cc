// Replays the committed fuzz corpus (seeds, and every input that once found
// a fault) through the same checks the fuzzers run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_checks.h"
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
