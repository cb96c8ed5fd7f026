// One writer at a time in a folder, run end to end: copies of the program
// started together, and a lock held by the test itself, as another copy
// would hold it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

// ------------------------------------------------- the frame of every command

namespace {

// A clean log of 30 records, and readings that go on from it.
std::string cleanLog(int records) {
  std::string log;
  for (int i = 1; i <= records; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%02d/%02d/93   %d\r\n", (i - 1) / 28 + 1, (i - 1) % 28 + 1, 100 + (i * 37) % 200);
    log += line;
  }
  return log;
}
const std::string kLog = cleanLog(30);
const std::string kReadings = "Date,Close\n1994-01-01,300\n1994-01-02,310\n";

// Every command but --help and --version, and each menu choice: what it
// is given, and whether it only reads.
struct Use {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  bool reads;
  int status;
};
const Use kUses[] = {
    {"add", {"add", "02/01/94", "5"}, "", false, 0},
    {"evaluate", {"evaluate"}, "", false, 0},
    {"print", {"print"}, "", false, 0},
    {"undo", {"undo"}, "n", false, 0},
    {"import", {"import", "more.csv"}, "", false, 0},
    {"export", {"export"}, "", false, 0},
    {"chart", {"chart"}, "", false, 0},
    {"check", {"check"}, "", true, 0},
    {"show", {"show"}, "", true, 0},
    {"choice 1", {}, "1E\n4", false, 52},
    {"choice 2", {}, "24", false, 52},
    {"choice 3", {}, "34", false, 52},
};

// The folder every use finds: a log, a report, a spreadsheet file and the
// readings to import (not a file of the program's).
void prepare(const ScratchDir& dir) {
  dir.write("TICK.PRN", kLog);
  dir.write("OUTPUT", "   Date        Tick   Indicator\r\n");
  dir.write("SPRDSHT.FIL", "1.0000\r\n");
  dir.write("more.csv", kReadings);
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The program's files as they stand.
std::string snapshot(const ScratchDir& dir) {
  std::string all;
  for (const char* name : {"TICK.PRN", "OUTPUT", "SPRDSHT.FIL", "CHART.SVG", "TICKS.CSV", "ZEPHALON.JNL"}) {
    all += std::string(name) + (dir.exists(name) ? "=" + dir.read(name) : " none") + "\n";
  }
  return all + kPrinterFile + (dir.exists(kPrinterFile) ? "=" + dir.read(kPrinterFile) : " none");
}

}  // namespace

// With the lock held exclusive from outside, every command and every menu
// choice says once that it waits, touches nothing meanwhile, and goes on
// when the lock goes.
TEST(FolderFrame, EveryCommandWaitsForAWriterOutside) {
  for (const Use& use : kUses) {
    ScratchDir dir;
    prepare(dir);
    const int held = holdLock(F_WRLCK);
    ASSERT_GE(held, 0);
    const std::string before = snapshot(dir);
    Started program = startProgram(use.input, use.args);
    EXPECT_TRUE(saysItWaits(program)) << use.what;
    EXPECT_EQ(snapshot(dir), before) << use.what << " touched a file while it waited";
    close(held);
    const RunResult run = waitFor(program);
    EXPECT_EQ(run.status, use.status) << use.what << ": " << run.err;
    EXPECT_EQ(run.err, kWaiting) << use.what;
  }
}

// Undo asks without the lock and takes it again for its cut: a lock taken
// from outside while the question stands makes the answer wait, said once,
// with nothing cut meanwhile; once it goes, the record goes. Where its
// output is closed while it waits, the record goes all the same, status 0,
// and standard error says so (a retry must not remove another).
TEST(FolderFrame, UndoTakesTheLockAgainForItsCut) {
  const std::string record = kLog.substr(kLog.rfind('\n', kLog.size() - 2) + 1);
  const std::string shown = record.substr(0, record.size() - 2);
  struct Case {
    const char* name;
    bool closeOutputMeanwhile;
    std::string out;
    std::string err;
  } cases[] = {
      {"its output read", false, "Removed: " + shown + "\n", kWaiting},
      {"its output closed while it waits", true, "",
       kWaiting + "zephalon: removed line 30 of TICK.PRN; cannot write standard output: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    prepare(dir);
    TypedKeys keys("keys");
    Started undo = keys.start({"undo"});
    keys.type("");
    ASSERT_TRUE(waitForOutput(undo, "Remove it? (y/N) ")) << c.name;
    EXPECT_EQ(readFile(undo.errorPath), "") << c.name;
    const int held = holdLock(F_WRLCK);
    ASSERT_GE(held, 0) << c.name << ": undo holds the lock while it asks";
    keys.type("y");
    keys.close();
    EXPECT_TRUE(saysItWaits(undo)) << c.name;
    EXPECT_TRUE(waitForOutput(undo, "Remove it? (y/N) \n")) << c.name;
    const size_t seen = undo.seen.size();
    EXPECT_EQ(dir.read("TICK.PRN"), kLog) << c.name;
    if (c.closeOutputMeanwhile) closeOutput(undo);
    close(held);
    const RunResult run = waitFor(undo);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.out.substr(seen), c.out) << c.name;
    if (!windowsProgram() || !c.closeOutputMeanwhile) {
      EXPECT_EQ(run.err, c.err) << c.name;
    }
    EXPECT_EQ(dir.read("TICK.PRN") + record, kLog) << c.name;
  }
}

// With the lock held shared from outside (another reader), the readers go
// on at once and every writer waits.
TEST(FolderFrame, ReadersShareTheLockAndWritersWaitForThem) {
  for (const Use& use : kUses) {
    ScratchDir dir;
    prepare(dir);
    const int held = holdLock(F_RDLCK);
    ASSERT_GE(held, 0);
    Started program = startProgram(use.input, use.args);
    if (use.reads) {
      const RunResult run = waitFor(program);
      EXPECT_EQ(run.status, use.status) << use.what;
      EXPECT_EQ(run.err, "") << use.what;
      close(held);
      continue;
    }
    EXPECT_TRUE(saysItWaits(program)) << use.what;
    close(held);
    EXPECT_EQ(waitFor(program).status, use.status) << use.what;
  }
}

// --help and --version need nothing of the folder: they neither wait nor
// make a lock file.
TEST(FolderFrame, HelpAndVersionNeedNothingOfTheFolder) {
  {
    ScratchDir dir;
    const int held = holdLock(F_WRLCK);
    ASSERT_GE(held, 0);
    for (const char* word : {"--help", "--version"}) {
      const RunResult run = runProgram("", {word});
      EXPECT_EQ(run.status, 0) << word;
      EXPECT_EQ(run.err, "") << word;
    }
    close(held);
  }
  ScratchDir empty;
  runProgram("", {"--help"});
  runProgram("", {"--version"});
  EXPECT_FALSE(empty.exists("ZEPHALON.LCK"));
}

// In a folder that holds none of the program's files, a command that finds
// nothing leaves it as it was: no lock file, nothing else. The commands
// that add to the log make it, and the lock file with it.
TEST(FolderFrame, AnEmptyFolderStaysEmptyUnlessSomethingIsAdded) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    bool adds;
  } cases[] = {
      {"check", {"check"}, "", 2, false},
      {"show", {"show"}, "", 2, false},
      {"chart", {"chart"}, "", 2, false},
      {"export", {"export"}, "", 2, false},
      {"print", {"print"}, "", 2, false},
      {"undo", {"undo"}, "y", 2, false},
      {"evaluate", {"evaluate"}, "", 2, false},
      {"add refused", {"add", "1/2/93", "5"}, "", 1, false},
      {"import of no file", {"import", "nothing.csv"}, "", 2, false},
      {"import refused", {"import", "-"}, "01/02/93,x\n", 1, false},
      {"import of rows left out", {"import", "-"}, "01/02/93,null\n", 1, false},
      {"the menu left with 4", {}, "4", 52, false},
      {"the menu left with 3", {}, "3", 1, false},
      {"the menu left with 2", {}, "2", 1, false},
      {"add", {"add", "01/02/93", "5"}, "", 0, true},
      {"choice 1", {}, "1E\n4", 52, true},
      {"import", {"import", "-"}, "01/02/93,5\n", 0, true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const RunResult run = runProgram(c.input, c.args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_EQ(std::filesystem::is_empty(dir.path()), !c.adds) << c.what;
    if (c.adds) {
      EXPECT_TRUE(dir.exists("TICK.PRN") && dir.exists("ZEPHALON.LCK")) << c.what;
    }
  }
}

// A lock file that cannot be locked: every writer changes nothing and says
// why (status 1; at the menu "Error opening ZEPHALON.LCK file."), a reader
// reads without it and says so.
TEST(FolderFrame, ALockThatCannotBeTakenRefusesWritersAndNotReaders) {
  struct Obstacle {
    const char* what;
    void (*place)();
    const char* reason;
  } obstacles[] = {
      {"a directory", [] { std::filesystem::create_directory("ZEPHALON.LCK"); }, "Is a directory"},
      {"a link", [] { std::filesystem::create_symlink("elsewhere", "ZEPHALON.LCK"); }, "Not a regular file"},
      {"a FIFO", [] { mkfifo("ZEPHALON.LCK", 0666); }, "Not a regular file"},
  };
  for (const Obstacle& obstacle : obstacles) {
    // What a link or a FIFO is under wine is wine's.
    if (windowsProgram() && std::string(obstacle.what) != "a directory") continue;
    for (const Use& use : kUses) {
      ScratchDir dir;
      prepare(dir);
      obstacle.place();
      const std::string before = snapshot(dir);
      const RunResult run = runProgram(use.input, use.args);
      const std::string why = std::string(use.what) + ", the lock file " + obstacle.what;
      const std::string refused = std::string("zephalon: cannot lock ZEPHALON.LCK: ") + obstacle.reason;
      if (use.reads) {
        EXPECT_EQ(run.status, use.status) << why;
        EXPECT_EQ(run.err, refused + "; reading without it\n") << why;
      } else if (use.args.empty()) {
        EXPECT_EQ(run.status, 1) << why;
        EXPECT_TRUE(endsWith(run.out, "Error opening ZEPHALON.LCK file.\n")) << why << ": " << run.out;
      } else {
        EXPECT_EQ(run.status, 1) << why;
        EXPECT_EQ(run.err, refused + "\n") << why;
      }
      if (!use.reads) {
        EXPECT_EQ(snapshot(dir), before) << why;
      }
    }
  }
}

namespace {

// Readings of every 28th-or-earlier day of 2000 to 2059: an import long
// enough to be caught while it adds them.
std::string manyReadings() {
  std::string readings = "Date,Close\n";
  for (int year = 2000; year < 2060; ++year) {
    for (int day = 1; day <= 28 * 12; ++day) {
      char row[40];
      std::snprintf(row, sizeof row, "%d-%02d-%02d,%d\n", year, (day - 1) / 28 + 1, (day - 1) % 28 + 1, day);
      readings += row;
    }
  }
  return readings;
}

// A run cut off while it adds to `file`: the program started with `args`
// and killed (SIGKILL, nothing settled) once its journal is there and the
// file has grown. The folder then holds what such a run leaves. The moment
// is short, and a loaded machine (two cores, an emulator) lets many runs
// pass it unseen: runs are started again for up to a minute, each on the
// file as it was (written back in place, the same file), since a run that
// ended has added what the next one would add.
bool cutOff(const std::vector<std::string>& args, const std::string& file) {
  const std::string name = file;
  const std::string original = readFile(name);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < giveUp) {
    const size_t before = std::filesystem::file_size(name);
    Started program = startProgram("", args);
    bool caught = false;
    for (int spin = 0; spin < 2000000 && !caught; ++spin) {
      std::error_code error;
      caught = std::filesystem::exists("ZEPHALON.JNL", error) && std::filesystem::file_size(name, error) > before;
      if (!caught && waitpid(program.pid, nullptr, WNOHANG) == program.pid) break;
    }
    if (caught) kill(program.pid, SIGKILL);
    waitFor(program);
    if (caught && std::filesystem::exists("ZEPHALON.JNL")) return true;
    std::filesystem::remove("ZEPHALON.JNL");
    FILE* back = std::fopen(name.c_str(), "wb");
    if (back == nullptr) return false;
    const bool whole = std::fwrite(original.data(), 1, original.size(), back) == original.size();
    if (std::fclose(back) != 0 || !whole) return false;
  }
  return false;
}

}  // namespace

// A journal left by a run cut off (an import in TICK.PRN, an evaluation in
// SPRDSHT.FIL) is rolled back by whichever command finds it, before it
// reads: a reader too.
TEST(FolderFrame, EveryCommandRollsBackAJournalBeforeItReads) {
  const std::string longLog = cleanLog(28 * 12) + bigLog(60000);
  const std::string readings = manyReadings();
  struct Scene {
    const char* cutOff;
    std::vector<std::string> args;
    std::string log;
  } scenes[] = {
      {"TICK.PRN", {"import", "more.csv"}, kLog},
      {"SPRDSHT.FIL", {"evaluate"}, longLog},
  };
  for (const Scene& scene : scenes) {
    ScratchDir dir;
    prepare(dir);
    dir.write("TICK.PRN", scene.log);
    dir.write("more.csv", readings);
    const std::string kept = dir.read(scene.cutOff);
    ASSERT_TRUE(cutOff(scene.args, scene.cutOff)) << scene.cutOff << ": no run was caught with its journal";
    // The scene, put back in place before each use: the journal is bound to
    // the file it was written for, so the file stays the same one.
    const std::string torn = dir.read(scene.cutOff);
    const std::string journal = dir.read("ZEPHALON.JNL");
    const std::string log = dir.read("TICK.PRN");
    ASSERT_GT(torn.size(), kept.size());
    for (const Use& use : kUses) {
      // What the use leaves in a folder that holds the files as they were
      // before the run that was cut off.
      std::string rolledBack;
      RunResult expected;
      {
        ScratchDir clean;
        prepare(clean);
        clean.write("TICK.PRN", scene.log);
        clean.write("more.csv", readings);
        clean.write(scene.cutOff, kept);
        expected = runProgram(use.input, use.args);
        rolledBack = snapshot(clean);
      }
      std::filesystem::current_path(dir.path());
      prepare(dir);
      dir.write("TICK.PRN", log);
      dir.write("more.csv", readings);
      for (const char* made : {"CHART.SVG", "TICKS.CSV"}) std::filesystem::remove(made);
      std::filesystem::remove(kPrinterFile);
      dir.write(scene.cutOff, torn);
      dir.write("ZEPHALON.JNL", journal);
      const std::string why = std::string(use.what) + ", " + scene.cutOff + " cut off";
      const RunResult run = runProgram(use.input, use.args);
      EXPECT_EQ(run.status, expected.status) << why << ": " << run.err;
      EXPECT_EQ(run.out, expected.out) << why;
      EXPECT_TRUE(snapshot(dir) == rolledBack) << why << ": the files are not those of the log rolled back";
    }
    // What export reads is the log rolled back.
    dir.write(scene.cutOff, torn);
    dir.write("ZEPHALON.JNL", journal);
    ASSERT_EQ(runProgram("", {"export"}).status, 0);
    const std::string rows = dir.read("TICKS.CSV");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), std::count(scene.log.begin(), scene.log.end(), '\n') + 1)
        << scene.cutOff;
  }
}

// A journal that names a file no journal may name cuts nothing: whichever
// command finds it removes it, saying so as a subcommand (the menu's
// screen is its own).
TEST(FolderFrame, AJournalForAnotherFileCutsNothing) {
  const std::string body = "ZEPHALON JOURNAL 3\r\nWRITER POSIX 1\r\nNOTES.TXT 0 -\r\nFILE 1 2\r\nTAIL 00000000\r\n";
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", bitwiseCrc32(body));
  const std::string journal = body + "CRC32 " + crc + "\r\n";
  for (const Use& use : kUses) {
    ScratchDir dir;
    prepare(dir);
    dir.write("NOTES.TXT", "my notes\r\n");
    dir.write("ZEPHALON.JNL", journal);
    const RunResult run = runProgram(use.input, use.args);
    EXPECT_EQ(dir.read("NOTES.TXT"), "my notes\r\n") << use.what;
    EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << use.what;
    const std::string said =
        "zephalon: ZEPHALON.JNL is for NOTES.TXT, which no journal may name: removed, nothing cut\n";
    if (use.args.empty()) {
      EXPECT_EQ(run.err, "") << use.what;
      EXPECT_EQ(run.out.find("ZEPHALON.JNL"), std::string::npos) << use.what;
    } else {
      EXPECT_EQ(run.err.rfind(said, 0), 0u) << use.what << ": " << run.err;
    }
  }
}

// A backup put back over the log (cp, in place) after an import was cut
// off is no longer the file the journal was written for: add adds its
// record to the backup and cuts nothing of it.
TEST(FolderFrame, ALogRestoredSinceItsJournalIsNotCut) {
  ScratchDir dir;
  prepare(dir);
  dir.write("more.csv", manyReadings());
  ASSERT_TRUE(cutOff({"import", "more.csv"}, "TICK.PRN"));
  const std::string backup = bigLog(5000);
  dir.write("TICK.PRN", backup);
  const RunResult run = runProgram("", {"add", "01/01/05", "7"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "zephalon: ZEPHALON.JNL is for a TICK.PRN that has changed since: removed, nothing cut\n");
  EXPECT_TRUE(dir.read("TICK.PRN") == backup + "01/01/05   7\r\n");
  EXPECT_FALSE(dir.exists("ZEPHALON.JNL"));
}

// A reader that finds a journal while another reader holds the shared lock
// waits for it before its rollback (which the exclusive lock alone may
// make), touching nothing meanwhile, in a folder it may write; then it rolls
// the journal back and reads.
TEST(FolderFrame, AReaderWaitsForTheOtherReadersBeforeItRollsBack) {
  for (const char* reader : {"check", "show"}) {
    ScratchDir dir;
    prepare(dir);
    dir.write("more.csv", manyReadings());
    ASSERT_TRUE(cutOff({"import", "more.csv"}, "TICK.PRN"));
    const std::string before = snapshot(dir);
    const int held = holdLock(F_RDLCK);
    ASSERT_GE(held, 0);
    Started program = startProgram("", {reader});
    EXPECT_TRUE(saysItWaits(program)) << reader;
    EXPECT_EQ(snapshot(dir), before) << reader << " rolled back under another reader's lock";
    close(held);
    const RunResult run = waitFor(program);
    EXPECT_EQ(run.status, 0) << reader << ": " << run.err;
    EXPECT_EQ(dir.read("TICK.PRN"), kLog) << reader;
    EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << reader;
  }
}

// The lock is the folder's only on the lock file that is in the folder: a
// copy that waited on a lock file removed meanwhile (a clean-up), and put
// back by another copy that now holds it, takes the lock on the new one.
TEST(FolderFrame, ALockOnALockFileRemovedMeanwhileIsTakenAgain) {
  ScratchDir dir;
  prepare(dir);
  const int old = holdLock(F_WRLCK);
  ASSERT_GE(old, 0);
  const std::string before = snapshot(dir);
  Started program = startProgram("", {"evaluate"});
  ASSERT_TRUE(saysItWaits(program));
  std::filesystem::remove("ZEPHALON.LCK");
  const int now = holdLock(F_WRLCK);  // the new one, made and held by another copy
  ASSERT_GE(now, 0);
  close(old);
  usleep(300000);
  EXPECT_EQ(snapshot(dir), before) << "evaluated under a lock file no longer in the folder";
  close(now);
  const RunResult run = waitFor(program);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(snapshot(dir), before);
}
