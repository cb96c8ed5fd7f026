// The menu's choices as commands (add, evaluate, print), run end to end: the
// files each leaves are those the menu's first choice 1, 2 or 3 leaves after
// a fresh start, byte for byte, and each fails as the commands beside the
// menu fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace {
const char* const kFolderFiles[] = {"TICK.PRN", "OUTPUT", "SPRDSHT.FIL", kPrinterFile, "ZEPHALON.JNL"};

// The logs to try, each with what a log may hold at its end.
struct Log {
  const char* name;
  std::string bytes;
};
std::vector<Log> logs() {
  return {
      {"none", ""},
      {"empty", "\0"},  // replaced below by an empty file
      {"twenty-four", testData("golden/twenty-four/TICK.PRN")},
      {"odd lines", testData("golden/oddlines/TICK.PRN")},
      {"an end mark", testData("golden/endmark/TICK.PRN")},
      {"no last line end", "01/01/93   300\r\n01/02/93   -5"},
      {"a lone CR at the end", "01/01/93   300\r"},
      {"end marks at the end", "01/01/93   300\r\n\x1A\x1A"},
  };
}

// A folder holding `log` (none for "none") and an earlier spreadsheet file.
void lay(const ScratchDir& dir, const Log& log) {
  if (std::string(log.name) != "none") dir.write("TICK.PRN", std::string(log.name) == "empty" ? "" : log.bytes);
  dir.write("SPRDSHT.FIL", "1.0000\r\n");
}

void expectSameFiles(const ScratchDir& command, const ScratchDir& menu, const std::string& what) {
  for (const char* file : kFolderFiles) {
    EXPECT_EQ(command.exists(file), menu.exists(file)) << what << ": " << file;
    EXPECT_EQ(command.read(file), menu.read(file)) << what << ": " << file;
  }
}
}  // namespace

TEST(ChoiceCommands, EvaluateAndPrintLeaveTheFilesOfTheMenusFirstChoice) {
  struct Case {
    std::vector<std::string> commands;
    const char* keys;
  } cases[] = {
      {{"evaluate"}, "24"},
      {{"evaluate", "print"}, "234"},
      {{"print"}, "34"},  // no report yet, or the one a log of its own left
  };
  for (const Case& c : cases) {
    for (const Log& log : logs()) {
      const std::string what = std::string(c.keys) + " on " + log.name;
      ScratchDir menu;
      lay(menu, log);
      menu.write("OUTPUT", "an earlier report\r\n");
      RunResult byMenu = runProgram(c.keys);
      ScratchDir command;
      lay(command, log);
      command.write("OUTPUT", "an earlier report\r\n");
      for (const std::string& name : c.commands) {
        RunResult run = runProgram("4", {name});  // the menu's keys, unread
        // A missing log fails both, each in its own form.
        if (std::string(log.name) == "none" && name == "evaluate") {
          EXPECT_EQ(byMenu.status, 1) << what;
          EXPECT_EQ(run.status, 2) << what;
          EXPECT_EQ(run.err, "zephalon: cannot open TICK.PRN: No such file or directory\n") << what;
          break;
        }
        EXPECT_EQ(run.status, 0) << what << ": " << name << ": " << run.err;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err, "") << what;
      }
      expectSameFiles(command, menu, what);
    }
  }
}

// The ring of changes goes on from one evaluation to the next within one
// run of the menu, so a second choice 2 differs from a second command,
// which starts afresh as every run of the program does.
TEST(ChoiceCommands, EachEvaluateStartsTheRingAfresh) {
  const std::string log = testData("golden/twenty-four/TICK.PRN");
  ScratchDir menu;
  menu.write("TICK.PRN", log);
  ASSERT_EQ(runProgram("24").status, 52);
  const std::string once = menu.read("SPRDSHT.FIL");
  ASSERT_EQ(runProgram("224").status, 52);
  const std::string afterTwoChoices = menu.read("SPRDSHT.FIL");
  ScratchDir command;
  command.write("TICK.PRN", log);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(runProgram("", {"evaluate"}).status, 0);
  EXPECT_EQ(command.read("SPRDSHT.FIL"), once + once + once);
  EXPECT_NE(afterTwoChoices, once + once + once);
}

TEST(ChoiceCommands, AddAppendsWhatTheDialogueWouldForTheSameTwoLines) {
  struct Case {
    std::string date;
    std::string tick;
    const char* refusal;  // nullptr: added
  } cases[] = {
      {"01/15/92", "300", nullptr},
      {"01/15/92", "-300", nullptr},
      {"01/15/92", "+0300", nullptr},
      {"01/15/92", " -7 ", nullptr},
      {"01/02/1990", "32767", nullptr},
      {"02/29/00", "-32768", nullptr},  // 2000's leap day
      // A date the check would name as no date is refused as one of the
      // wrong form is.
      {"99/99/99", "5", "Error in Date input.\n"},
      {"02/29/93", "5", "Error in Date input.\n"},
      {"01/02/90xyz", "5", "Error in Date input.\n"},
      {"12/29/266", "5", "Error in Date input.\n"},
      {"01/01/2069", "5", "Error in Date input.\n"},
      {"1/2/90", "5", "Error in Date input.\n"},
      {"01/02/90 x", "5", "Error in Date input.\n"},
      {"01/02/90abcd", "5", "Error in Date input.\n"},  // 12 characters
      {"E", "5", "Error in Date input.\n"},
      {"", "5", "Error in Date input.\n"},
      {"01/02/90", "0", "Error in Tick input.\n"},
      {"01/02/90", "-0", "Error in Tick input.\n"},
      {"01/02/90", "3OO", "Error in Tick input.\n"},
      {"01/02/90", "1,250", "Error in Tick input.\n"},
      {"01/02/90", "40000", "Error in Tick input.\n"},
      {"01/02/90", "12345678", "Error in Tick input.\n"},  // 8 characters
      {"01/02/90", "", "Error in Tick input.\n"},
  };
  for (const Log& log : logs()) {
    for (const Case& c : cases) {
      const std::string what = c.date + " " + c.tick + " on " + log.name;
      ScratchDir menu;
      lay(menu, log);
      ASSERT_EQ(runProgram("1" + c.date + "\n" + c.tick + "\nE\n4").status, 52) << what;
      ScratchDir command;
      lay(command, log);
      RunResult run = runProgram("4", {"add", c.date, c.tick});
      if (c.refusal == nullptr) {
        EXPECT_EQ(run.status, 0) << what;
        // A date earlier than the log's latest is noted (its own test).
        EXPECT_TRUE(run.err.empty() || run.err.rfind("zephalon: note: ", 0) == 0) << what << ": " << run.err;
        EXPECT_EQ(command.read("TICK.PRN"), menu.read("TICK.PRN")) << what;
      } else {
        // Refused, nothing is written: not even an empty log is made.
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_EQ(run.err, c.refusal) << what;
        EXPECT_EQ(command.exists("TICK.PRN"), std::string(log.name) != "none") << what;
        if (std::string(log.name) != "none") {
          EXPECT_EQ(command.read("TICK.PRN"), std::string(log.name) == "empty" ? "" : log.bytes) << what;
        }
      }
      EXPECT_EQ(run.out, "") << what;
    }
  }
}

TEST(ChoiceCommands, FailuresAreNamedAsBesideTheMenu) {
  // A file the command reads that cannot be opened is status 2; one it
  // writes, status 1 and named as written, whichever command writes it.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* obstacle;  // a directory in the place of this file
    int status;
    std::string said;
  } cases[] = {
      {"print without a report", {"print"}, nullptr, 2, "zephalon: cannot open OUTPUT: No such file or directory\n"},
      {"add to a log that is a folder",
       {"add", "01/02/93", "5"},
       "TICK.PRN",
       2,
       "zephalon: cannot open TICK.PRN: Is a directory\n"},
      {"evaluate into a report that is a folder",
       {"evaluate"},
       "OUTPUT",
       1,
       "zephalon: cannot write OUTPUT: Is a directory\n"},
      {"evaluate into a spreadsheet file that is a folder",
       {"evaluate"},
       "SPRDSHT.FIL",
       1,
       "zephalon: cannot write SPRDSHT.FIL: Is a directory\n"},
      {"chart into a folder", {"chart"}, "CHART.SVG", 1, "zephalon: cannot write CHART.SVG: Is a directory\n"},
      {"export into a folder", {"export"}, "TICKS.CSV", 1, "zephalon: cannot write TICKS.CSV: Is a directory\n"},
      {"print to a printer that is a folder",
       {"print"},
       kPrinterFile,
       1,
       std::string("zephalon: cannot write ") + kPrinterFile + ": Is a directory\n"},
  };
  for (const Case& c : cases) {
    // The folder itself, and a link to one.
    for (const bool link : {false, true}) {
      if (link && c.obstacle == nullptr) continue;
      ScratchDir dir;
      dir.write("TICK.PRN", testData("golden/twenty-four/TICK.PRN"));
      if (c.args[0] == "print" && c.obstacle != nullptr) dir.write("OUTPUT", "   Date        Tick   Indicator\r\n");
      if (c.obstacle != nullptr) {
        std::filesystem::remove(dir.path() + "/" + c.obstacle);
        if (link) {
          std::filesystem::create_directory(dir.path() + "/elsewhere");
          std::filesystem::create_directory_symlink("elsewhere", dir.path() + "/" + c.obstacle);
        } else {
          ASSERT_TRUE(placeObstacle(c.obstacle, Obstacle::directory)) << c.name;
        }
      }
      RunResult run = runProgram("", c.args);
      EXPECT_EQ(run.status, c.status) << c.name << (link ? ", a link" : "");
      EXPECT_EQ(run.err, c.said) << c.name << (link ? ", a link" : "");
      EXPECT_EQ(run.out, "") << c.name;
    }
  }
  // A write that fails: status 1, the file named.
  for (const char* command : {"add", "evaluate"}) {
    ScratchDir dir;
    dir.write("TICK.PRN", testData("golden/twenty-four/TICK.PRN"));
    RunOptions options;
    options.fileSizeLimit = static_cast<long long>(dir.read("TICK.PRN").size());
    std::vector<std::string> args = {command};
    if (std::string(command) == "add") args = {"add", "01/25/93", "5"};
    RunResult run = runProgram("", args, options);
    EXPECT_EQ(run.status, 1) << command;
    const std::string named = std::string(command) == "add" ? "TICK.PRN" : "OUTPUT";
    EXPECT_EQ(run.err.rfind("zephalon: cannot write " + named + ": ", 0), 0u) << command << ": " << run.err;
    EXPECT_EQ(dir.read("TICK.PRN"), testData("golden/twenty-four/TICK.PRN")) << command;
    EXPECT_FALSE(dir.exists("SPRDSHT.FIL") && !dir.read("SPRDSHT.FIL").empty()) << command;
  }
}

// A journal of the 1.0 format, which this build does not write, cuts
// nothing: each command removes it first and says so.
TEST(ChoiceCommands, AJournalOfAnotherFormatIsRemovedWithNothingCut) {
  const std::string log = testData("golden/twenty-four/TICK.PRN");
  const std::string journal = "ZEPHALON JOURNAL\r\nSPRDSHT.FIL 8\r\nCRC32 43085619\r\n";
  ScratchDir once;
  once.write("TICK.PRN", log);
  ASSERT_EQ(runProgram("", {"evaluate"}).status, 0);
  const std::string series = once.read("SPRDSHT.FIL");
  const int checkStatus = runProgram("", {"check"}).status;
  struct Case {
    std::vector<std::string> args;
    std::string sheet;
  } cases[] = {
      {{"add", "01/25/93", "5"}, "1.0000\r\n0.33"},
      {{"print"}, "1.0000\r\n0.33"},
      {{"evaluate"}, "1.0000\r\n0.33\r\n" + series},
      {{"undo"}, "1.0000\r\n0.33"},  // no key: nothing removed
      {{"check"}, "1.0000\r\n0.33"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    dir.write("OUTPUT", "   Date        Tick   Indicator\r\n");
    dir.write("SPRDSHT.FIL", "1.0000\r\n0.33");
    dir.write("ZEPHALON.JNL", journal);
    RunResult run = runProgram("", c.args);
    EXPECT_EQ(run.status, c.args[0] == "check" ? checkStatus : 0) << c.args[0] << ": " << run.err;
    EXPECT_EQ(run.err.rfind("zephalon: ZEPHALON.JNL is of a format this zephalon does not write: removed, nothing cut\n",
                            0),
              0u)
        << c.args[0] << ": " << run.err;
    EXPECT_EQ(dir.read("SPRDSHT.FIL"), c.sheet) << c.args[0];
    EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << c.args[0];
  }
}

// Records added behind an end mark that hides data would never be read:
// the dialogue, add and import add none and say where it stands. Behind
// one that hides only what an editor leaves (line ends, blanks, tabs,
// more end marks), it is cut with all that follows, and the records stand
// where the reader sees them.
TEST(ChoiceCommands, NothingIsAddedWhereNoReaderSeesIt) {
  const std::string said =
      "TICK.PRN:2: an end mark (1Ah) hides the rest of the file from the evaluation; see zephalon check\n";
  struct Way {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
  } ways[] = {
      {"add", {"add", "01/02/93", "200"}, "", 0},
      {"import", {"import", "in.csv"}, "", 0},
      {"the dialogue", {}, "101/02/93\n200\nE\n4", 52},
  };
  struct Log {
    std::string bytes;
    bool hidden;
  } logs[] = {
      {"01/01/93   100\r\n\x1A\r\n01/05/93   7\r\n", true},
      {"01/01/93   100\r\n\x1A\r\n01/05/93   7\r\n\x1A\x1A\r\n", true},  // end marks behind the data too
      {"01/01/93   100\r\n\x1A\r\n \t\x1A", false},
  };
  for (const Way& way : ways) {
    for (const Log& planted : logs) {
      ScratchDir dir;
      const std::string& log = planted.bytes;
      const bool hidden = planted.hidden;
      dir.write("TICK.PRN", log);
      dir.write("in.csv", "01/02/93,200\n");
      const RunResult run = runProgram(way.input, way.args);
      const std::string why =
          std::string(way.name) + (hidden ? ", data hidden in " : ", nothing hidden in ") + testing::PrintToString(log);
      if (!hidden) {
        EXPECT_EQ(run.status, way.status) << why << ": " << run.err;
        EXPECT_EQ(dir.read("TICK.PRN"), "01/01/93   100\r\n01/02/93   200\r\n") << why;
        continue;
      }
      EXPECT_EQ(run.status, 1) << why;
      if (way.args.empty()) {
        EXPECT_EQ(run.out, std::string(kMenuText) + "\n" + said) << why;
      } else {
        EXPECT_EQ(run.err, said) << why;
      }
      EXPECT_EQ(dir.read("TICK.PRN"), log) << why;
      EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << why;
    }
  }
}

// A date that is not later than the log's latest is added, as the dialogue
// adds it, and add says once where it stands; the dialogue says nothing.
TEST(ChoiceCommands, AddNotesADateNotLaterThanTheLogsLatest) {
  const std::string log = "06/01/95   5\r\n06/08/95   7\r\n06/03/95   9\r\nnot a date   4\r\n";
  struct Case {
    const char* date;
    std::string note;
  } cases[] = {
      {"06/09/95", ""},
      {"01/02/83", "zephalon: note: 01/02/83 is earlier than line 2's 06/08/95 (added; see zephalon check)\n"},
      {"06/04/95", "zephalon: note: 06/04/95 is earlier than line 2's 06/08/95 (added; see zephalon check)\n"},
      {"06/03/95", "zephalon: note: 06/03/95 is the same date as line 3 (added; see zephalon check)\n"},
      {"06/08/1995", "zephalon: note: 06/08/1995 is the same date as line 2 (added; see zephalon check)\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    const RunResult run = runProgram("", {"add", c.date, "3"});
    EXPECT_EQ(run.status, 0) << c.date;
    EXPECT_EQ(run.err, c.note) << c.date;
    EXPECT_EQ(dir.read("TICK.PRN"), log + c.date + "   3\r\n") << c.date;
    dir.write("TICK.PRN", log);
    const RunResult typed = runProgram(std::string("1") + c.date + "\n3\nE\n4");
    EXPECT_EQ(typed.err, "") << c.date;
    EXPECT_EQ(dir.read("TICK.PRN"), log + c.date + "   3\r\n") << c.date;
  }
}
