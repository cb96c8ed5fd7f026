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
const std::vector<int> kTicks = {-500, 0,   0,   0,   0,    0,   0,   0,   0,  500, 200, -100, 400, 300,
                                 -200, 100, 600, 500, -300, 0,   250, 450, -50, 350, 100, -400, 300};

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
  std::string bytes = "\r\n"                                // blank first line
                      "01/02/93   2\r\n"                    //
                      "01/03/93\t\t3\r\n"                   // tabs
                      "01/0\r4/93   4\r\n"                  // CR inside a line
                      "01/05/1993x   1234567890\r\n"        // 11 and 7 characters
                      + longWord + "\r\n"                   // word over 11
                      "\r\n"                                // blank 7th line
                      "lonely\r\n"                          // one word
                      + std::string("01/09/93\0 7\r\n", 13) // zero byte
                      + std::string(83, 'x') + "\r\n"       // 83 characters: two records
                      + std::string(100, 'y') + "\r\n"      // 100: pieces of 83 and 17
                      "01/13/93   5";                       // no line end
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

TEST(Evaluation, EndMarkHidesTheRest) {
  ScratchDir dir;
  dir.write("TICK.PRN", "01/01/93   1\r\n01/02/93   2\x1A\r\n01/03/93   3\r\n");
  evaluate();
  EXPECT_EQ(dir.read("OUTPUT"), kHeader + line("01/01/93", "1") + line("01/02/93", "2"));
}

TEST(Evaluation, TheRingCarriesOverBetweenEvaluationsOfOneRun) {
  ScratchDir dir;
  dir.write("TICK.PRN", log(24));
  // Evaluate, add records 25 to 27 through the dialogue, evaluate again.
  RunResult run = runProgram("2" "101/25/93\n100\n01/26/93\n-400\n01/27/93\n300\nE\n" "24");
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
  runProgram("2" "101/22/93\n450\n01/23/93\n-50\n01/24/93\n350\nE\n" "24");
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "1.0000\r\n1.0000\r\n0.7332\r\n");
}

// A spreadsheet file edited by hand: the first new value starts a line of
// its own and is never hidden behind an end mark; with no new value the
// file stays as it is.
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
      {24, "1.5\x1A" "2\r\n", "1.5\x1A" "2\r\n0.7332\r\n"},  // a mark inside stays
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

TEST(Evaluation, MissingTickLogEndsWithTheHeaderWritten) {
  ScratchDir dir;
  RunResult run = evaluate();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, std::string(kMenuText) + "Error opening TICK.PRN file.\n");
  EXPECT_EQ(dir.read("OUTPUT"), kHeader);
  EXPECT_TRUE(dir.exists("SPRDSHT.FIL"));
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "");
}

TEST(Evaluation, FilesThatCannotBeOpenedOrWritten) {
  const char* const kUntouched = nullptr;  // the file must not exist at all
  struct Case {
    const char* name;
    Obstacle obstacle;
    const char* message;
    const char* sheetAfter;  // SPRDSHT.FIL afterwards, when it is not the obstacle
    int reportSize;          // OUTPUT's size afterwards, when it is not the obstacle
  } cases[] = {
      {"OUTPUT", Obstacle::directory, "Error opening OUTPUT file.\n", kUntouched, -1},
      {"SPRDSHT.FIL", Obstacle::directory, "Error opening SPRDSHT.FIL file.\n", nullptr, 0},  // emptied only
      // A failed evaluation takes its values off the spreadsheet file again.
      {"OUTPUT", Obstacle::fullDisk, "Error writing OUTPUT file.\n", "1.5000\r\n", -1},
      {"SPRDSHT.FIL", Obstacle::fullDisk, "Error writing SPRDSHT.FIL file.\n", nullptr, 547},  // the report is whole
      {"TICK.PRN", Obstacle::directory, "Error opening TICK.PRN file.\n", "1.5000\r\n", 33},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    if (std::string(c.name) != "TICK.PRN") dir.write("TICK.PRN", log(24));
    if (c.sheetAfter != kUntouched) dir.write("SPRDSHT.FIL", "1.5000\r\n");
    ASSERT_TRUE(placeObstacle(c.name, c.obstacle));
    RunResult run = evaluate();
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.out, std::string(kMenuText) + c.message);
    if (std::string(c.name) != "SPRDSHT.FIL") {
      if (c.sheetAfter == kUntouched) {
        EXPECT_FALSE(dir.exists("SPRDSHT.FIL")) << c.message;
      } else {
        EXPECT_EQ(dir.read("SPRDSHT.FIL"), c.sheetAfter) << c.message;
      }
    }
    if (c.reportSize >= 0) {
      EXPECT_EQ(dir.read("OUTPUT").size(), static_cast<size_t>(c.reportSize)) << c.message;
    }
  }
}

// Something that is no file would never end (or never start): the log must
// be a regular file, or a link to one.
TEST(Evaluation, ALogThatIsNoRegularFileIsRefused) {
  for (const char* device : {"/dev/zero", "/dev/full", "/dev/null"}) {
    ScratchDir dir;
    ASSERT_EQ(symlink(device, "TICK.PRN"), 0);
    RunResult run = evaluate();
    EXPECT_EQ(run.status, 1) << device;
    EXPECT_EQ(run.out, std::string(kMenuText) + "Error opening TICK.PRN file.\n") << device;
  }
  ScratchDir dir;
  ASSERT_EQ(mkfifo("TICK.PRN", 0644), 0);  // no writer: an open would wait for ever
  EXPECT_EQ(evaluate().status, 1);
  dir.write("log", log(24));
  ASSERT_EQ(unlink("TICK.PRN"), 0);
  ASSERT_EQ(symlink("log", "TICK.PRN"), 0);
  EXPECT_EQ(evaluate().status, 52);
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "0.7332\r\n");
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
