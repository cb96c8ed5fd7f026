// The evaluation, menu choice 2, run end to end through pipes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

namespace {

const std::string kHeader = "   Date        Tick   Indicator\r\n";

// A record line of the report as "\n%11s %7s" and "    %s" make it.
std::string line(const std::string& date, const std::string& tick, const std::string& value = "") {
  char text[64];
  std::snprintf(text, sizeof text, "\r\n%11s %7s", date.c_str(), tick.c_str());
  return text + (value.empty() ? "" : "    " + value);
}

std::string record(int day, int tick) {
  char text[32];
  std::snprintf(text, sizeof text, "01/%02d/93   %d\r\n", day, tick);
  return text;
}

std::string dateOf(int day) {
  char text[16];
  std::snprintf(text, sizeof text, "01/%02d/93", day);
  return text;
}

// The 24-record log whose values are known step by step, and three more
// records for a later run.
const std::vector<int> kTicks = {-500, 0,   0,   0,   0,    0, 0,   0,   0,   500, 200, -100, 400, 300,
                                 -200, 100, 600, 500, -300, 0, 250, 450, -50, 350, 100, -400, 300};

std::string log(size_t records) {
  std::string bytes;
  for (size_t i = 0; i < records; ++i) bytes += record(static_cast<int>(i + 1), kTicks[i]);
  return bytes;
}

RunResult evaluate() { return runProgram("24"); }

}  // namespace

TEST(Evaluation, ReportSizesFollowTheRecordCount) {
  struct Case {
    size_t records;
    size_t bytes;
  } cases[] = {{0, 33}, {1, 54}, {10, 243}, {11, 264}, {23, 516}, {24, 547}};
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", log(c.records));
    RunResult run = evaluate();
    EXPECT_EQ(run.status, 52);
    EXPECT_EQ(run.out, std::string(kMenuText) + kMenuText);  // nothing on the screen
    EXPECT_EQ(dir.read("OUTPUT").size(), c.bytes) << c.records << " records";
    EXPECT_EQ(dir.read("SPRDSHT.FIL"), c.records == 24 ? "0.7332\r\n" : "") << c.records << " records";
  }
}

TEST(Evaluation, OneRecordExactly) {
  ScratchDir dir;
  dir.write("TICK.PRN", "01/04/93   300\r\n");
  evaluate();
  EXPECT_EQ(dir.read("OUTPUT"), kHeader + "\r\n   01/04/93     300");
}

TEST(Evaluation, TheTwentyFourRecordLogExactly) {
  ScratchDir dir;
  dir.write("TICK.PRN", log(24));
  evaluate();
  std::string expected = kHeader;
  for (int i = 0; i < 24; ++i) expected += line(dateOf(i + 1), std::to_string(kTicks[i]), i == 23 ? "0.7332" : "");
  EXPECT_EQ(dir.read("OUTPUT"), expected);
}

TEST(Evaluation, OddLinesFillTheWindowsByTheReadingRules) {
  std::string longWord = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 9";
  std::string bytes =
      "\r\n"                          // blank first line
      "01/02/93   2\r\n"              //
      "01/03/93\t\t3\r\n"             // tabs
      "01/0\r4/93   4\r\n"            // CR inside a line
      "01/05/1993x   1234567890\r\n"  // 11 and 7 characters
      + longWord +
      "\r\n"                                 // word over 11
      "\r\n"                                 // blank 7th line
      "lonely\r\n"                           // one word
      + std::string("01/09/93\0 7\r\n", 13)  // zero byte
      + std::string(83, 'x') + "\r\n"        // 83 characters: two records
      + std::string(100, 'y') +
      "\r\n"           // 100: chunks of 83 and 17
      "01/13/93   5";  // no line end
  ScratchDir dir;
  dir.write("TICK.PRN", bytes);
  evaluate();
  std::string expected = kHeader + line("", "") + line("01/02/93", "2") + line("01/03/93", "3") +
                         line("01/04/93", "4") + line("01/05/1993x", "1234567") + line("ABCDEFGHIJK", "LMNOPQR") +
                         line("01/02/93", "") + line("lonely", "") + line("01/09/93", "") +
                         line(std::string(11, 'x'), std::string(7, 'x')) +
                         // main phase: slots start over at 0, date slot 0 last held the 6th record's
                         // and tick slot 0 the blank first line's (nothing)
                         line("ABCDEFGHIJK", "") + line(std::string(11, 'y'), std::string(7, 'y')) +
                         line(std::string(11, 'y'), std::string(6, 'y')) + line("01/13/93", "5");
  EXPECT_EQ(dir.read("OUTPUT"), expected);
}

TEST(Evaluation, EofMarkHidesTheRest) {
  ScratchDir dir;
  dir.write("TICK.PRN", "01/01/93   1\r\n01/02/93   2\x1A\r\n01/03/93   3\r\n");
  evaluate();
  EXPECT_EQ(dir.read("OUTPUT"), kHeader + line("01/01/93", "1") + line("01/02/93", "2"));
}

TEST(Evaluation, TheRingCarriesOverBetweenEvaluationsOfOneRun) {
  ScratchDir dir;
  dir.write("TICK.PRN", log(24));
  // Evaluate, add records 25 to 27 through the dialogue, evaluate again.
  RunResult run = runProgram(
      "2"
      "101/25/93\n100\n01/26/93\n-400\n01/27/93\n300\nE\n"
      "24");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(dir.read("SPRDSHT.FIL"),
            "0.7332\r\n"
            "0.7332\r\n0.7332\r\n0.7332\r\n0.0672\r\n0.7332\r\n0.7332\r\n0.7332\r\n0.4664\r\n");
  std::string report = dir.read("OUTPUT");
  EXPECT_EQ(report.size(), 33 + 27 * 21 + 8 * 10u);
  EXPECT_EQ(report.substr(report.size() - 29), "   01/27/93     300    0.4664");
  // A new run of the program starts with an empty ring.
  evaluate();
  EXPECT_EQ(dir.read("SPRDSHT.FIL").substr(72), "0.7332\r\n0.7332\r\n0.7332\r\n0.4664\r\n");
}

TEST(Evaluation, AShortFirstEvaluationStartsTheNextOneEarly) {
  ScratchDir dir;
  dir.write("TICK.PRN", log(21));
  runProgram(
      "2"
      "101/22/93\n450\n01/23/93\n-50\n01/24/93\n350\nE\n"
      "24");
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "1.0000\r\n1.0000\r\n0.7332\r\n");
}

// A spreadsheet file edited by hand: the first new value starts a line of
// its own and is never hidden behind an end-of-file mark; with no new value
// the file stays as it is.
TEST(Evaluation, TheFirstValueFollowsAWholeLastLineOfTheSpreadsheetFile) {
  struct Case {
    size_t records;
    std::string before;
    std::string after;
  } cases[] = {
      {24, "1.5000", "1.5000\r\n0.7332\r\n"},
      {24, "1.5000\r\n", "1.5000\r\n0.7332\r\n"},
      {24, "1.5000\r\n\x1A", "1.5000\r\n0.7332\r\n"},
      {24, "1.5000\x1A\x1A", "1.5000\r\n0.7332\r\n"},
      {24, "\x1A", "0.7332\r\n"},
      // The log's rule: an end-of-file mark with only end-of-file marks, line
      // ends, blanks and tabs behind it goes with them.
      {24, "1.5\x1A\r\n", "1.5\r\n0.7332\r\n"},
      {24, "1.5\r\n\x1A \x1A\t\r\n", "1.5\r\n0.7332\r\n"},
      {24, "1.5\r", "1.5\r\r\n0.7332\r\n"},  // a lone CR is no line end
      {5, "1.5000", "1.5000"},
      {5, "1.5000\x1A", "1.5000\x1A"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", log(c.records));
    dir.write("SPRDSHT.FIL", c.before);
    EXPECT_EQ(evaluate().status, 52);
    EXPECT_EQ(dir.read("SPRDSHT.FIL"), c.after) << c.before;
  }
}

// An end-of-file mark in the spreadsheet file with values behind it would
// hide every value added from every reader: the evaluation adds none and
// changes nothing, naming the mark's line, at the menu and as a
// subcommand.
TEST(Evaluation, ASpreadsheetFileWhoseEofMarkHidesValuesIsNotAddedTo) {
  const std::string sheet = "1.0000\r\n\x1A\x1A more text";
  for (const bool menu : {true, false}) {
    ScratchDir dir;
    dir.write("TICK.PRN", log(24));
    dir.write("SPRDSHT.FIL", sheet);
    dir.write("OUTPUT", "earlier");
    const RunResult run = menu ? evaluate() : runProgram("", {"evaluate"});
    const std::string said = "SPRDSHT.FIL:2: an end-of-file mark (1Ah) hides the rest of the file\n";
    EXPECT_EQ(run.status, 1) << menu;
    if (menu) {
      EXPECT_EQ(run.out.substr(run.out.size() - said.size()), said);
    } else {
      EXPECT_EQ(run.err, said);
    }
    EXPECT_EQ(dir.read("SPRDSHT.FIL"), sheet);
    EXPECT_EQ(dir.read("OUTPUT"), "earlier");
    EXPECT_FALSE(dir.exists("OUTPUT.TMP") || dir.exists("ZEPHALON.JNL"));
  }
}

// Every file is opened before anything is changed: a file that cannot be
// opened leaves OUTPUT and SPRDSHT.FIL byte for byte as they were, and
// makes neither when it was missing.
TEST(Evaluation, AFileThatCannotBeOpenedChangesNothing) {
  struct Case {
    const char* name;      // the file in the way
    const char* obstacle;  // "missing", "directory", "dangling link", a device, "fifo"
    bool planted;          // OUTPUT and SPRDSHT.FIL there before
  } cases[] = {
      {"TICK.PRN", "missing", true},           {"TICK.PRN", "missing", false},     {"TICK.PRN", "directory", true},
      {"TICK.PRN", "/dev/zero", false},        {"TICK.PRN", "fifo", true},         {"SPRDSHT.FIL", "directory", true},
      {"SPRDSHT.FIL", "dangling link", false}, {"SPRDSHT.FIL", "/dev/null", true}, {"SPRDSHT.FIL", "fifo", false},
      {"OUTPUT", "directory", false},          {"OUTPUT", "directory", true},      {"OUTPUT", "/dev/zero", false},
      {"OUTPUT", "/dev/full", true},           {"OUTPUT", "fifo", false},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + " " + c.obstacle + (c.planted ? ", files planted" : "");
    if (windowsProgram() && c.obstacle[0] != 'd' && c.obstacle[0] != 'm') continue;  // POSIX's own kinds of file
    ScratchDir dir;
    const std::string name = c.name;
    if (name != "TICK.PRN") dir.write("TICK.PRN", log(24));
    if (c.planted && name != "OUTPUT") dir.write("OUTPUT", "earlier report");
    if (c.planted && name != "SPRDSHT.FIL") dir.write("SPRDSHT.FIL", "1.5000\r\n");
    const std::string obstacle = c.obstacle;
    if (obstacle == "directory") {
      ASSERT_TRUE(placeObstacle(c.name, Obstacle::directory));
    } else if (obstacle == "dangling link") {
      ASSERT_EQ(symlink("/nonexistent/folder/file", c.name), 0);
    } else if (obstacle == "fifo") {
      ASSERT_EQ(mkfifo(c.name, 0644), 0);  // no writer, no reader: an open that waited would wait for ever
    } else if (obstacle != "missing") {
      ASSERT_EQ(symlink(c.obstacle, c.name), 0);
    }
    RunResult run = evaluate();
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.out, std::string(kMenuText) + "Error opening " + name + " file.\n") << what;
    for (const char* file : {"OUTPUT", "SPRDSHT.FIL"}) {
      if (name == file) continue;
      if (c.planted) {
        EXPECT_EQ(dir.read(file), file == std::string("OUTPUT") ? "earlier report" : "1.5000\r\n") << what;
      } else {
        EXPECT_FALSE(dir.exists(file)) << file << " made: " << what;
      }
    }
    EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << what;
  }
}

// A full disk under OUTPUT or SPRDSHT.FIL (a file-size limit that one of them
// meets): the failure named, the earlier report whole and the spreadsheet
// file without the series.
TEST(Evaluation, AFileThatCannotBeWrittenIsNamedAndTheSeriesTakenOff) {
  const std::string oldValues = std::string(600, '9') + "\r\n";  // 602 bytes
  struct Case {
    const char* name;
    long long limit;
    std::string sheetBefore;
  } cases[] = {
      {"OUTPUT", 300, "1.5000\r\n"},    // the report of 547 bytes meets it
      {"SPRDSHT.FIL", 602, oldValues},  // the report stays below, the first value meets it
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", log(24));
    dir.write("SPRDSHT.FIL", c.sheetBefore);
    dir.write("OUTPUT", "earlier report");
    RunOptions options;
    options.fileSizeLimit = c.limit;
    RunResult run = runProgram("24", {}, options);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, std::string(kMenuText) + "Error writing " + c.name + " file.\n");
    EXPECT_EQ(dir.read("SPRDSHT.FIL"), c.sheetBefore) << c.name;
    EXPECT_EQ(dir.read("OUTPUT"), "earlier report") << c.name;
    EXPECT_FALSE(dir.exists("ZEPHALON.JNL") || dir.exists("OUTPUT.TMP")) << c.name;
  }
}

// A read error is no end of the log: it is named, and the spreadsheet file
// gets no series that would look whole. (/proc/self/mem reads as a
// regular file whose first read fails.)
TEST(Evaluation, AReadErrorIsNamedAndAddsNothing) {
  ScratchDir dir;
  if (symlink("/proc/self/mem", "TICK.PRN") != 0 || access("/proc/self/mem", F_OK) != 0) GTEST_SKIP();
  dir.write("SPRDSHT.FIL", "1.5000\r\n");
  RunResult run = evaluate();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, std::string(kMenuText) + "Error reading TICK.PRN file.\n");
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "1.5000\r\n");
}

// With the descriptors the program may hold running out at each open in
// turn: the open that fails is named, and nothing is torn or left behind.
TEST(Evaluation, RunningOutOfDescriptorsAtEachOpen) {
  if (windowsProgram()) GTEST_SKIP() << "wine needs descriptors of its own";
  // Below 4 the program cannot be started at all (its libraries are files).
  for (int limit = 4; limit <= 8; ++limit) {
    ScratchDir dir;
    dir.write("TICK.PRN", log(24));
    RunOptions options;
    options.openFileLimit = limit;
    RunResult run = runProgram("24", {}, options);
    const std::string what = "limit " + std::to_string(limit);
    if (run.status == 52) {
      EXPECT_EQ(dir.read("SPRDSHT.FIL"), "0.7332\r\n") << what;
      continue;
    }
    EXPECT_EQ(run.status, 1) << what;
    // Before the menu (the journal cannot even be looked for) or after it.
    const std::string message =
        run.out.rfind(kMenuText, 0) == 0 ? run.out.substr(std::string(kMenuText).size()) : run.out;
    EXPECT_TRUE(message.rfind("Error opening ", 0) == 0 || message.rfind("Error writing ", 0) == 0) << what << message;
    EXPECT_EQ(dir.read("TICK.PRN"), log(24)) << what;
    EXPECT_EQ(dir.read("SPRDSHT.FIL"), "") << what;  // none, or made and left empty by a later failure
    EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << what;
    if (message.rfind("Error opening ", 0) == 0) {
      EXPECT_FALSE(dir.exists("OUTPUT")) << what;
      EXPECT_FALSE(dir.exists("SPRDSHT.FIL")) << what;
    }
  }
}

TEST(Evaluation, ValuesNeverStopHoweverLongTheLog) {
  // Past 32767 main-phase records, and past 32767 stored changes, sixteen-bit
  // counters would wrap and stop the values; every record from 24 on must
  // carry one.
  ScratchDir dir;
  const size_t records = 33000;
  std::string bytes;
  for (size_t i = 0; i < records; ++i) bytes += "01/01/93   300\r\n";
  dir.write("TICK.PRN", bytes);
  EXPECT_EQ(evaluate().status, 52);
  std::string sheet = dir.read("SPRDSHT.FIL");
  EXPECT_EQ(sheet.size(), (records - 23) * 8);
  EXPECT_EQ(sheet.substr(sheet.size() - 8), "0.0000\r\n");
}
