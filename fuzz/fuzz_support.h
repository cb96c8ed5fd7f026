// What the fuzz checks share.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(condition, what)                                           \
  do {                                                                        \
    if (!(condition)) {                                                       \
      std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #condition); \
      std::abort();                                                           \
    }                                                                         \
  } while (0)

namespace fuzz {

// The start of a fuzzing process (LLVMFuzzerInitialize): a folder of its
// own under TMPDIR (or /tmp) made the current one, and removed when the
// process exits. The program's own start (startPlatform) is not made: its
// signal handlers would take the place of libFuzzer's, which save the
// input that crashed and keep the alarm that watches a slow input. POSIX
// only, as libFuzzer's builds here are.
void startFuzzing();

std::string readFile(const char* name);
void writeFile(const char* name, const std::string& bytes);

// Standard output goes to /dev/null while one of these lives.
class QuietOutput {
 public:
  QuietOutput();
  ~QuietOutput();

 private:
  int saved_;
};

// The text a DOS-style reader sees: up to the first 1Ah, without CRs.
std::string textOf(const std::string& bytes);

// The chunks a bounded line read of `size` takes from `text`: up to and
// including each LF, at most size - 1 characters.
std::vector<std::string> chunksOf(const std::string& text, size_t size);

// Splits on CR LF.
std::vector<std::string> splitCrLf(const std::string& bytes);

}  // namespace fuzz
