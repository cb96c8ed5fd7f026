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
      {"an end-of-file mark", testData("golden/endmark/TICK.PRN")},
      {"no last line end", "01/01/93   300\r\n01/02/93   -5"},
      {"a lone CR at the end", "01/01/93   300\r"},
      {"end-of-file marks at the end", "01/01/93   300\r\n\x1A\x1A"},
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
        // Choice 2 says nothing of the lines to look at; evaluate notes them.
        EXPECT_EQ(byMenu.err, "") << what;
        EXPECT_EQ(run.err, name == "evaluate" ? linesNoteOfCheck() : "") << what;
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
      // Windows follows no link of the program's names: it is refused as one.
      const std::string said = link && windowsProgram() ? std::string("zephalon: ") + c.obstacle +
                                                              " is a link, which zephalon does not follow on Windows\n"
                                                        : c.said;
      EXPECT_EQ(run.err, said) << c.name << (link ? ", a link" : "");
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
    EXPECT_EQ(
        run.err.rfind("zephalon: ZEPHALON.JNL is of a format this zephalon does not write: removed, nothing cut\n", 0),
        0u)
        << c.args[0] << ": " << run.err;
    EXPECT_EQ(dir.read("SPRDSHT.FIL"), c.sheet) << c.args[0];
    EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << c.args[0];
  }
}

// Records added behind an end-of-file mark that hides data would never be
// read: the dialogue, add and import add none and say where it stands. Behind
// one that hides only what an editor leaves (line ends, blanks, tabs,
// more end-of-file marks), it is cut with all that follows, and the records
// stand where the reader sees them.
TEST(ChoiceCommands, NothingIsAddedWhereNoReaderSeesIt) {
  const std::string said =
      "TICK.PRN:2: an end-of-file mark (1Ah) hides the rest of the file from the evaluation; see zephalon check\n";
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
      {"01/01/93   100\r\n\x1A\r\n01/05/93   7\r\n\x1A\x1A\r\n", true},  // end-of-file marks behind the data too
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

// A day the log holds goes in once: add matches a date with the log's first
// record of that day, in any of the log's date forms, as the import matches
// a row; the same tick is no change, status 0, another is refused, status 1,
// each named by its line. A day the log lacks is added as the dialogue adds
// it, with a note where its date is earlier than that of the dated record
// before it, the one line check then names, compared with the same record.
// The import takes the same rows by the same match, and leaves out a day
// the log lacks before its latest date. The dialogue takes every date.
TEST(ChoiceCommands, AddOfADayTheLogHoldsMatchesItAsTheImportDoes) {
  const std::string log =
      "06/01/95   5\r\n"
      "06/08/95   7\r\n"
      "06/03/95   9\r\n"
      "6/5/95   4\r\n"
      "06/08/95   8\r\n"
      "06/20/95\r\n"
      "not a date   4\r\n"
      "06/12/95   2\r\n";
  enum class Fate { already, differs, added, leftOut };
  struct Case {
    const char* date;
    const char* tick;
    Fate fate;           // of the import's row; add's the same but for leftOut, which add adds
    int line;            // already, differs: the log's first record of the day
    const char* held;    // its tick, as the messages say it
    const char* before;  // added: the record it is earlier than, "LINE's DATE", or nullptr
  } cases[] = {
      {"06/08/95", "7", Fate::already, 2, "7", nullptr},
      {"06/08/95", "8", Fate::differs, 2, "7", nullptr},  // line 5's 8 is not the day's first record
      {"06/08/1995", "7", Fate::already, 2, "7", nullptr},
      {"06/05/95", "4", Fate::already, 4, "4", nullptr},
      {"06/20/95", "3", Fate::differs, 6, "no tick", nullptr},
      {"06/21/95", "3", Fate::added, 0, nullptr, nullptr},
      {"06/13/95", "3", Fate::leftOut, 0, nullptr, nullptr},  // before the latest, after the record before
      {"06/11/95", "3", Fate::leftOut, 0, nullptr, "8's 06/12/95"},
      {"01/02/83", "3", Fate::leftOut, 0, nullptr, "8's 06/12/95"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.tick);
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    const std::string record = std::string(c.date) + "   " + c.tick + "\r\n";
    const RunResult added = runProgram("", {"add", c.date, c.tick});
    const std::string held = std::string("zephalon: ") + c.date + " is line " + std::to_string(c.line) +
                             " of TICK.PRN with " + (c.held != nullptr ? c.held : "");
    switch (c.fate) {
      case Fate::already:
        EXPECT_EQ(added.status, 0);
        EXPECT_EQ(added.err, held + " already: nothing added\n");
        EXPECT_EQ(dir.read("TICK.PRN"), log);
        break;
      case Fate::differs:
        EXPECT_EQ(added.status, 1);
        EXPECT_EQ(added.err, held + ", not " + c.tick +
                                 ": nothing added (to change it: zephalon undo if it is the last record, else an "
                                 "editor, then zephalon check)\n");
        EXPECT_EQ(dir.read("TICK.PRN"), log);
        break;
      case Fate::added:
      case Fate::leftOut: {
        EXPECT_EQ(added.status, 0);
        const std::string note = c.before == nullptr
                                     ? ""
                                     : std::string("zephalon: note: ") + c.date + " is earlier than line " + c.before +
                                           " (added; see zephalon check)\n";
        EXPECT_EQ(added.err, note);
        EXPECT_EQ(dir.read("TICK.PRN"), log + record);
        // The check names the new line exactly when add noted it, and
        // compares it with the same record.
        const RunResult checked = runProgram("", {"check"});
        const std::string named =
            c.before == nullptr ? "" : std::string("TICK.PRN:9: ") + c.date + " is earlier than line " + c.before;
        const size_t at = checked.out.find("TICK.PRN:9: ");
        const std::string found =
            at == std::string::npos ? "" : checked.out.substr(at, checked.out.find('\n', at) - at);
        EXPECT_EQ(found, named) << checked.out;
        break;
      }
    }
    EXPECT_EQ(added.out, "");

    // The import of the same row.
    dir.write("TICK.PRN", log);
    dir.write("in.csv", std::string(c.date) + "," + c.tick + "\n");
    const RunResult imported = runProgram("", {"import", "in.csv"});
    switch (c.fate) {
      case Fate::already:
        EXPECT_EQ(imported.status, 0);
        EXPECT_EQ(imported.out, "0 records added to TICK.PRN; 1 row already in it.\n");
        break;
      case Fate::differs:
        EXPECT_EQ(imported.status, 1);
        EXPECT_EQ(imported.err, std::string("in.csv:1: the date '") + c.date + "' is line " + std::to_string(c.line) +
                                    " of TICK.PRN with " + c.held + ", not " + c.tick + "\nnothing imported\n");
        break;
      case Fate::added:
        EXPECT_EQ(imported.status, 0);
        EXPECT_EQ(imported.out, "1 record added to TICK.PRN.\n");
        break;
      case Fate::leftOut:  // a file of nothing but rows left out is refused
        EXPECT_EQ(imported.status, 1);
        EXPECT_NE(imported.err.find("in.csv: every row is left out: 1 row of a day the log lacks\nnothing imported\n"),
                  std::string::npos)
            << imported.err;
        break;
    }
    EXPECT_EQ(dir.read("TICK.PRN"), c.fate == Fate::added ? log + record : log);

    // The dialogue takes any day of the calendar, held or not, and says
    // nothing.
    dir.write("TICK.PRN", log);
    const RunResult typed = runProgram(std::string("1") + c.date + "\n" + c.tick + "\nE\n4");
    EXPECT_EQ(typed.status, 52);
    EXPECT_EQ(typed.err, "");
    EXPECT_EQ(dir.read("TICK.PRN"), log + record);
  }
}
