// One writer at a time in a folder, run end to end: copies of the program
// started together, and a lock held by the test itself, as another copy
// would hold it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

namespace {

const std::string kWaiting = "Waiting for another zephalon in this folder...\n";

std::string bigLog(int records) {
  std::string log;
  for (int i = 0; i < records; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%02d/%02d/93   %d\r\n", i % 12 + 1, i % 28 + 1, (i * 7919) % 1001 - 500);
    log += line;
  }
  return log;
}

// What a program's standard error may hold: nothing, or the waiting line
// for each wait.
bool onlyWaiting(const std::string& err) {
  for (size_t at = 0; at < err.size(); at += kWaiting.size()) {
    if (err.compare(at, kWaiting.size(), kWaiting) != 0) return false;
  }
  return true;
}

// What `keys` leave in the files of a folder that holds `log`, run alone.
struct Alone {
  std::string sheet;
  std::string report;
  std::string printed;
};
Alone runAlone(const std::string& log, const std::string& report, const std::string& keys) {
  ScratchDir dir;
  dir.write("TICK.PRN", log);
  if (!report.empty()) dir.write("OUTPUT", report);
  runProgram(keys);
  return {dir.read("SPRDSHT.FIL"), dir.read("OUTPUT"), dir.read(kPrinterFile)};
}

// The lock as another copy holds it: one byte of ZEPHALON.LCK.
int holdLock(short type) {
  int handle = open("ZEPHALON.LCK", O_RDWR | O_CREAT, 0666);
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return handle >= 0 && fcntl(handle, F_SETLK, &lock) == 0 ? handle : -1;
}

std::string readFile(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
    std::fclose(file);
  }
  return bytes;
}

// Waits until the started program says it waits (or gives up).
bool saysItWaits(const Started& program) {
  for (int wait = 0; wait < 2000; ++wait) {
    if (readFile(program.errorPath) == kWaiting) return true;
    usleep(5000);
  }
  return false;
}

int rounds(int native) { return windowsProgram() ? 2 : native; }

}  // namespace

// Two evaluations and a record typed in, started together: the spreadsheet
// file gets two whole series, one after the other, each of the log as it
// was before the record or after it; the log gets the record whole.
TEST(FolderLock, TwoEvaluationsAndAnEntryStartedTogether) {
  const std::string log = bigLog(200000);
  const std::string record = "01/01/94   300\r\n";
  const std::string without = runAlone(log, "", "24").sheet;
  const std::string with = runAlone(log + record, "", "24").sheet;
  ASSERT_FALSE(without.empty());
  const std::string old = "1.5000\r\n";
  for (int round = 0; round < rounds(12); ++round) {
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    dir.write("SPRDSHT.FIL", old);
    std::vector<Started> programs;
    programs.push_back(startProgram("24"));
    programs.push_back(startProgram("101/01/94\n300\nE\n4"));
    programs.push_back(startProgram("24"));
    for (Started& program : programs) {
      RunResult run = waitFor(program);
      EXPECT_EQ(run.status, 52) << "round " << round;
      EXPECT_TRUE(onlyWaiting(run.err)) << run.err;
    }
    EXPECT_EQ(dir.read("TICK.PRN"), log + record) << "round " << round;
    const std::string sheet = dir.read("SPRDSHT.FIL");
    EXPECT_TRUE(sheet == old + without + without || sheet == old + without + with || sheet == old + with + with)
        << "round " << round << ": " << sheet.size() << " bytes, not two whole series";
  }
}

// A print started with an evaluation prints one whole report: the one
// before the evaluation or the one after it.
TEST(FolderLock, APrintDuringAnEvaluationPrintsOneWholeReport) {
  const std::string oldLog = bigLog(30);
  const std::string log = bigLog(40000);
  const Alone before = runAlone(oldLog, "", "234");
  const Alone after = runAlone(log, "", "234");
  for (int round = 0; round < rounds(8); ++round) {
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    dir.write("OUTPUT", before.report);
    Started evaluation = startProgram("24");
    Started print = startProgram("34");
    EXPECT_EQ(waitFor(evaluation).status, 52);
    EXPECT_EQ(waitFor(print).status, 52);
    const std::string printed = dir.read(kPrinterFile);
    EXPECT_TRUE(printed == before.printed || printed == after.printed)
        << "round " << round << ": " << printed.size() << " bytes printed, not a whole report";
  }
}

// A copy that finds the lock taken says so once, waits, and goes on when
// it is free; a copy that does not wait says nothing; readers do not wait
// for each other.
TEST(FolderLock, AWaitIsSaidOnceAndOnlyWhenItWaits) {
  ScratchDir dir;
  dir.write("TICK.PRN", bigLog(24));
  RunResult alone = runProgram("24");
  EXPECT_EQ(alone.status, 52);
  EXPECT_EQ(alone.err, "");
  const std::string report = dir.read("OUTPUT");

  int held = holdLock(F_RDLCK);  // a reader: another check, another print
  ASSERT_GE(held, 0);
  RunResult check = runProgram("", {"check"});
  EXPECT_EQ(check.err, "");
  dir.write("OUTPUT", "changed");
  Started evaluation = startProgram("24");
  EXPECT_TRUE(saysItWaits(evaluation));
  EXPECT_EQ(dir.read("OUTPUT"), "changed");  // nothing touched while it waits
  close(held);                               // the lock goes
  RunResult run = waitFor(evaluation);
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.err, kWaiting);
  EXPECT_EQ(dir.read("OUTPUT"), report);
}

// Waiting, the program still ends on Ctrl-C (SIGINT), as at any other time.
TEST(FolderLock, AWaitEndsOnCtrlC) {
  ScratchDir dir;
  dir.write("TICK.PRN", bigLog(24));
  int held = holdLock(F_WRLCK);
  ASSERT_GE(held, 0);
  Started evaluation = startProgram("24");
  ASSERT_TRUE(saysItWaits(evaluation));
  kill(evaluation.pid, SIGINT);
  RunResult run = waitFor(evaluation);
  // Windows ends a program on Ctrl-C with its own status, C000013Ah.
  EXPECT_EQ(run.status, windowsProgram() ? 0x3A : 128 + SIGINT);
  EXPECT_FALSE(dir.exists("OUTPUT"));
  close(held);
}
