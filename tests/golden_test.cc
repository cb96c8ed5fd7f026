// Fixed sessions over fixed logs, compared byte for byte with the files the
// program left when the expected results were made and reviewed. Run on
// every build, whatever the compiler or processor, they show that the
// digits do not depend on either.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

TEST(Golden, SessionsLeaveTheExpectedFiles) {
  std::filesystem::path cases = std::filesystem::path(ZEPHALON_TEST_DATA) / "golden";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(cases)) {
    if (!entry.is_directory()) continue;
    std::string name = entry.path().filename().string();
    std::string prefix = "golden/" + name + "/";
    ScratchDir dir;
    dir.write("TICK.PRN", testData(prefix + "TICK.PRN"));
    RunResult run = runProgram(testData(prefix + "keys"));
    EXPECT_EQ(std::to_string(run.status) + "\n", testData(prefix + "expected.status")) << name;
    for (const char* file : {"TICK.PRN", "OUTPUT", "SPRDSHT.FIL", "PRN"}) {
      // The printer's file has another name on some systems, never other bytes.
      const std::string written = std::string(file) == "PRN" ? kPrinterFile : file;
      EXPECT_EQ(dir.read(written), testData(prefix + "expected." + file)) << name << " " << file;
    }
    ++count;
  }
  EXPECT_GE(count, 1);  // the sessions are found at all
}
