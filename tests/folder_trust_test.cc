// What a folder holds can harm no file: links among the program's names, a
// ZEPHALON.JNL that is no journal, a journal whose writer still runs, a
// command that fails after it made a file. Run end to end; the rows that
// need another user are in folder_trust_test.sh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace {

std::string logOf(int records) {
  std::string log;
  for (int i = 0; i < records; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%02d/%02d/93   %d\r\n", i % 12 + 1, i % 28 + 1,
                  static_cast<int>((i * 7919LL) % 1001) - 500);
    log += line;
  }
  return log;
}
// A log a check finds nothing to look at in.
std::string cleanLog(int records) {
  std::string log;
  for (int i = 0; i < records; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%02d/%02d/93   %d\r\n", i / 28 + 1, i % 28 + 1, 100 + (i * 37) % 200);
    log += line;
  }
  return log;
}
const std::string kLog = cleanLog(40);
const std::string kReport = "   Date        Tick   Indicator\r\n";

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The program's files as they stand, links as links.
std::string snapshot(const ScratchDir& dir) {
  std::string all;
  for (const char* name :
       {"TICK.PRN", "OUTPUT", "SPRDSHT.FIL", "CHART.SVG", "TICKS.CSV", "ZEPHALON.JNL", "PRN", "PRINTER.TXT",
        "OUTPUT.TMP", "CHART.TMP", "TICKS.TMP", "ZEPHALON.BAK", "ZEPHALON.TMP", "TICK.TMP"}) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(name, error);
    if (!std::filesystem::exists(status)) continue;
    all += std::string(name) +
           (std::filesystem::is_symlink(status) ? " -> " + std::filesystem::read_symlink(name).string()
                                                : "=" + dir.read(name)) +
           "\n";
  }
  return all;
}

}  // namespace

// A link among the program's names to another of the command's files, by
// whatever path, symbolic or hard: nothing is written, and the two are
// named (status 1; at the menu, "Error writing NAME file.").
TEST(FolderTrust, NoCommandWritesAFileUnderAnotherOfItsNames) {
  struct Case {
    const char* name;
    const char* target;
    bool hard;
    std::vector<std::string> args;
    const char* other;
  } cases[] = {
      // (Wine follows its system's links itself: the Windows program sees
      // a file that is another of its files.)
      {"OUTPUT", "TICK.PRN", false, {"evaluate"}, "TICK.PRN"},
      {"OUTPUT", "TICK.PRN", true, {"evaluate"}, "TICK.PRN"},
      {"OUTPUT", "../LOGDIR/TICK.PRN", false, {"evaluate"}, "TICK.PRN"},
      {"OUTPUT", "SPRDSHT.FIL", false, {"evaluate"}, "SPRDSHT.FIL"},
      {"SPRDSHT.FIL", "TICK.PRN", false, {"evaluate"}, "TICK.PRN"},
      {"SPRDSHT.FIL", "TICK.PRN", true, {"evaluate"}, "TICK.PRN"},
      {"TICKS.CSV", "TICK.PRN", false, {"export"}, "TICK.PRN"},
      {"CHART.SVG", "TICK.PRN", false, {"chart"}, "TICK.PRN"},
      {"PRN", "TICK.PRN", false, {"print"}, "TICK.PRN"},
      {"PRN", "OUTPUT", true, {"print"}, "OUTPUT"},
      {"ZEPHALON.BAK", "TICK.PRN", false, {"import", "--merge", "in.csv"}, "TICK.PRN"},
      {"ZEPHALON.BAK", "TICK.PRN", true, {"import", "--merge", "in.csv"}, "TICK.PRN"},
  };
  for (const Case& c : cases) {
    for (const bool menu : {false, true}) {
      if (menu && c.args[0] != "evaluate" && c.args[0] != "print") continue;
      ScratchDir dir;
      dir.write("TICK.PRN", kLog);
      dir.write("SPRDSHT.FIL", "1.0000\r\n");
      dir.write("OUTPUT", kReport);
      dir.write("in.csv", "Date,Close\n1993-01-29,5\n");  // a day before the log's latest that it lacks
      const std::string name = std::string(c.name) == "PRN" ? kPrinterFile : c.name;
      std::filesystem::remove(name);
      std::string target = c.target;
      const size_t folder = target.find("LOGDIR");
      if (folder != std::string::npos) target.replace(folder, 6, std::filesystem::path(dir.path()).filename().string());
      if (c.hard) {
        std::filesystem::create_hard_link(target, name);
      } else {
        std::filesystem::create_symlink(target, name);
      }
      const std::string before = snapshot(dir);
      const std::string why = name + " -> " + c.target + (c.hard ? " (hard)" : "") + (menu ? " at the menu" : "");
      const RunResult run = menu ? runProgram(c.args[0] == "evaluate" ? "24" : "34") : runProgram("", c.args);
      if (menu) {
        EXPECT_EQ(run.status, 1) << why;
        EXPECT_TRUE(endsWith(run.out, "Error writing " + name + " file.\n")) << why << ": " << run.out;
      } else {
        EXPECT_EQ(run.status, 1) << why;
        EXPECT_EQ(run.err, "zephalon: " + name + " is " + c.other + " (a link): nothing written\n") << why;
      }
      EXPECT_EQ(snapshot(dir), before) << why;
    }
  }
}

// The user's own links are followed, where they lead (and a link to
// nothing makes the file where it points), and they stay links. (On
// Windows no link, a reparse point, is followed at all; wine shows the
// program no reparse point, but follows its own system's links itself.)
TEST(FolderTrust, TheUsersOwnLinksAreFollowed) {
  if (windowsProgram()) return;
  ScratchDir dir;
  std::filesystem::create_directory("kept");
  dir.write("kept/log", kLog);
  dir.write("kept/report", "earlier");
  std::filesystem::create_symlink("kept/log", "TICK.PRN");
  std::filesystem::create_symlink("kept/report", "OUTPUT");
  std::filesystem::create_symlink("kept/sheet", "SPRDSHT.FIL");
  const RunResult run = runProgram("", {"evaluate"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("kept/log"), kLog);
  EXPECT_NE(dir.read("kept/report"), "earlier");
  EXPECT_FALSE(dir.read("kept/sheet").empty());
  for (const char* link : {"TICK.PRN", "OUTPUT", "SPRDSHT.FIL"}) {
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
  }
}

namespace {

// The name of the user running the tests, as the program names owners.
std::string userName() {
  const struct passwd* user = getpwuid(geteuid());
  return user != nullptr ? user->pw_name : "uid " + std::to_string(geteuid());
}

}  // namespace

// A ZEPHALON.JNL that is no journal (a link, to a journal or to nothing, a
// folder, a FIFO) is judged once and removed, with nothing cut and a line
// that says what it was; every command goes on, none spins. One that cannot
// be removed (a folder with something in it) refuses writers, saying what
// it is and who may remove it, and readers read the log as it is.
TEST(FolderTrust, AJournalThatIsNoJournalIsSettledOnce) {
  struct Case {
    const char* what;
    void (*place)(const ScratchDir& dir);
    const char* said;  // after "zephalon: ZEPHALON.JNL"
    bool stays;
  } cases[] = {
      {"a link to nothing", [](const ScratchDir&) { std::filesystem::create_symlink("nothing", "ZEPHALON.JNL"); },
       " is a link: removed, nothing cut\n", false},
      {"a link to a journal",
       [](const ScratchDir& dir) {
         dir.write("journal", "ZEPHALON JOURNAL 3\r\n");
         std::filesystem::create_symlink("journal", "ZEPHALON.JNL");
       },
       " is a link: removed, nothing cut\n", false},
      {"a FIFO", [](const ScratchDir&) { mkfifo("ZEPHALON.JNL", 0666); },
       " is not a regular file: removed, nothing cut\n", false},
      {"an empty folder", [](const ScratchDir&) { std::filesystem::create_directory("ZEPHALON.JNL"); },
       " is a directory: removed, nothing cut\n", false},
      {"a folder with a file in it",
       [](const ScratchDir& dir) {
         std::filesystem::create_directory("ZEPHALON.JNL");
         dir.write("ZEPHALON.JNL/notes", "mine");
       },
       " is a directory and cannot be removed (", true},
  };
  struct Use {
    std::vector<std::string> args;
    bool reads;
  } uses[] = {{{"show"}, true}, {{"check"}, true}, {{"evaluate"}, false}, {{"add", "02/01/94", "5"}, false}};
  for (const Case& c : cases) {
    // What a link or a FIFO is under wine is wine's.
    if (windowsProgram() && std::string(c.what).find("folder") == std::string::npos) continue;
    for (const Use& use : uses) {
      ScratchDir dir;
      dir.write("TICK.PRN", kLog);
      c.place(dir);
      const std::string why = std::string(c.what) + ", " + use.args[0];
      const auto started = std::chrono::steady_clock::now();
      const RunResult run = runProgram("", use.args);
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << why;
      const std::string said = std::string("zephalon: ZEPHALON.JNL") + c.said;
      EXPECT_EQ(run.err.rfind(said, 0), 0u) << why << ": " << run.err;
      if (!c.stays) {
        EXPECT_EQ(run.status, 0) << why << ": " << run.err;
        EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << why;
        continue;
      }
      EXPECT_TRUE(std::filesystem::is_directory("ZEPHALON.JNL")) << why;
      EXPECT_EQ(dir.read("ZEPHALON.JNL/notes"), "mine") << why;
      if (!windowsProgram()) {
        EXPECT_NE(run.err.find("its owner (" + userName() + ") may remove it"), std::string::npos) << run.err;
      }
      if (use.reads) {
        EXPECT_EQ(run.status, 0) << why;
        EXPECT_TRUE(endsWith(run.err.substr(0, run.err.find('\n') + 1), "; reading TICK.PRN as it is\n")) << run.err;
      } else {
        EXPECT_EQ(run.status, 1) << why;
        EXPECT_TRUE(endsWith(run.err, "; nothing written\n")) << run.err;
        EXPECT_EQ(dir.read("TICK.PRN"), kLog) << why;
      }
    }
  }
}

// A file a command made is removed again when the command fails: an
// evaluation, an addition, an import and a print on a full disk leave no
// new SPRDSHT.FIL, TICK.PRN or printer stream behind.
TEST(FolderTrust, AFileAFailedCommandMadeIsRemoved) {
  struct Case {
    std::vector<std::string> args;
    const char* made;
    long long limits[4];
  } cases[] = {
      {{"evaluate"}, "SPRDSHT.FIL", {0, 8, 700, 1000}},
      {{"add", "02/01/94", "5"}, "TICK.PRN", {0, 5, 10, 12}},
      {{"import", "more.csv"}, "TICK.PRN", {0, 20, 100, 150}},
      {{"print"}, kPrinterFile, {0, 10, 40, 100}},
  };
  for (const Case& c : cases) {
    for (const long long limit : c.limits) {
      ScratchDir dir;
      if (c.args[0] != "add" && c.args[0] != "import") dir.write("TICK.PRN", kLog);
      dir.write("more.csv", "Date,Close\n1994-01-01,300\n1994-01-02,310\n");
      if (c.args[0] == "print") dir.write("OUTPUT", kReport + "\r\n   01/01/93     100\r\n   01/02/93     200");
      RunOptions options;
      options.fileSizeLimit = limit;
      const RunResult run = runProgram("", c.args, options);
      const std::string why = c.args[0] + " within " + std::to_string(limit) + " bytes";
      EXPECT_EQ(run.status, 1) << why << ": " << run.err;
      EXPECT_FALSE(dir.exists(c.made)) << why;
      EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << why;
    }
  }
}

namespace {

std::string readFile(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
    std::fclose(file);
  }
  return bytes;
}

const std::string kWaiting = "Waiting for another zephalon in this folder...\n";

// What a program's standard error may hold: nothing, or the waiting line
// for each wait, then the readers' note on the lines of the log to look at
// (the log of these tests has its dates round the calendar).
bool onlyWaiting(std::string err) {
  const std::string noteEnd = " lines to look at; see zephalon check\n";
  const size_t note = err.find("zephalon: note: TICK.PRN has ");
  if (note != std::string::npos && err.size() >= noteEnd.size() &&
      err.compare(err.size() - noteEnd.size(), noteEnd.size(), noteEnd) == 0) {
    err.erase(note);
  }
  for (size_t at = 0; at < err.size(); at += kWaiting.size()) {
    if (err.compare(at, kWaiting.size(), kWaiting) != 0) return false;
  }
  return !err.empty();
}

bool saysItWaits(const Started& program) {
  for (int wait = 0; wait < 2000; ++wait) {
    if (readFile(program.errorPath).find(kWaiting) != std::string::npos) return true;
    usleep(5000);
  }
  return false;
}

}  // namespace

// A journal whose writer still runs is never rolled back, even where its
// lock file was removed meanwhile (a clean-up) and another copy takes the
// lock of a new one: that copy, a reader too, waits for the writer, whose
// series comes out whole, and then goes on.
TEST(FolderTrust, ALiveJournalIsNeverRolledBackThoughItsLockFileWasRemoved) {
  const std::string log = logOf(300000);
  const std::string old = "1.5000\r\n";
  std::string series;
  std::string shown;
  {
    ScratchDir alone;
    alone.write("TICK.PRN", log);
    ASSERT_EQ(runProgram("", {"evaluate"}).status, 0);
    series = alone.read("SPRDSHT.FIL");
    shown = runProgram("", {"show"}).out;
  }
  ScratchDir dir;
  dir.write("TICK.PRN", log);
  dir.write("SPRDSHT.FIL", old);
  // The writer, stopped while its series is under way (its journal
  // written: it is locked before that).
  Started writer = startProgram("", {"evaluate"});
  bool caught = false;
  for (int spin = 0; spin < 20000000 && !caught; ++spin) {
    std::error_code error;
    caught = std::filesystem::exists("ZEPHALON.JNL", error) && std::filesystem::file_size("ZEPHALON.JNL", error) > 0;
    if (!caught && spin % 1024 == 0 && waitpid(writer.pid, nullptr, WNOHANG) == writer.pid) break;
  }
  if (caught) kill(writer.pid, SIGSTOP);
  if (!caught || !dir.exists("ZEPHALON.JNL")) {
    kill(writer.pid, SIGCONT);
    waitFor(writer);
    GTEST_SKIP() << "the evaluation ended before its journal was seen: a machine too fast for this log";
  }
  std::filesystem::remove("ZEPHALON.LCK");
  Started evaluation = startProgram("", {"evaluate"});
  Started reader = startProgram("", {"show"});
  EXPECT_TRUE(saysItWaits(evaluation));
  EXPECT_TRUE(saysItWaits(reader));
  EXPECT_TRUE(dir.exists("ZEPHALON.JNL"));
  kill(writer.pid, SIGCONT);
  const RunResult first = waitFor(writer);
  const RunResult second = waitFor(evaluation);
  const RunResult shownNow = waitFor(reader);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(shownNow.status, 0) << shownNow.err;
  EXPECT_TRUE(onlyWaiting(second.err)) << second.err;
  EXPECT_TRUE(onlyWaiting(shownNow.err)) << shownNow.err;
  EXPECT_TRUE(dir.read("SPRDSHT.FIL") == old + series + series) << "not two whole series";
  EXPECT_EQ(shownNow.out, shown);
  EXPECT_FALSE(dir.exists("ZEPHALON.JNL"));
}
