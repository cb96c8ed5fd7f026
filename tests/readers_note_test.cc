// The readers' note, run end to end: show and evaluate end with one note on
// standard error of the lines zephalon check names, counted by its rules,
// their status as without it; --quiet leaves the note out and nothing else;
// the menu's choice 2 says nothing of them.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

// The log's lines from line `first` on, counted from 1.
std::string linesFrom(const std::string& log, int first) {
  size_t at = 0;
  for (int line = 1; line < first; ++line) at = log.find('\n', at) + 1;
  return log.substr(at);
}

}  // namespace

TEST(ReadersNote, ShowAndEvaluateNoteTheLinesCheckNames) {
  const std::string log = swingingLog(30);
  const std::string firstLine = log.substr(0, log.find('\n') + 1);
  std::string wrappingSeed;  // ten ticks that sum beyond 32767, named on the tenth line
  for (int day = 1; day <= 12; ++day)
    wrappingSeed += "01/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/93   4000\r\n";
  const struct {
    const char* name;
    std::string log;
    int lines;  // as check counts them
  } cases[] = {
      {"a clean log", log, 0},
      {"an empty log", "", 0},
      {"a line mended wrongly by hand", log + "01/91/27   -45O\r\n", 1},
      {"an empty line left at the end", log + "\r\n", 1},
      {"a record of one word and a blank line", "01/01/93\r\n" + linesFrom(log, 2) + "  \r\n", 2},
      {"every date earlier than the one before", "01/05/93   1\r\n01/04/93   2\r\n01/03/93   3\r\n01/02/93   4\r\n", 3},
      {"the same day twice", log + firstLine, 1},
      {"a seed that wraps", wrappingSeed, 1},
      {"an end-of-file mark that hides data", log + "\x1A" + "01/31/93   5\r\n", 1},
      {"a lone CR and a control byte", "01/01/93   5\r\r\n01/02/93\x07   6\r\n" + linesFrom(log, 3), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("TICK.PRN", c.log);
    const std::string note = linesNoteOfCheck();
    const std::string count = std::to_string(c.lines);
    EXPECT_EQ(note, c.lines == 0 ? ""
                                 : "zephalon: note: TICK.PRN has " + count + (c.lines == 1 ? " line" : " lines") +
                                       " to look at; see zephalon check\n");
    const RunResult shown = runProgram("", {"show"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, note);
    EXPECT_NE(shown.out.find(c.log.empty() ? "no records" : " records, "), std::string::npos) << shown.out;
    // --quiet leaves out the note and nothing else.
    const RunResult quietShown = runProgram("", {"show", "--quiet"});
    EXPECT_EQ(quietShown.status, 0);
    EXPECT_EQ(quietShown.out, shown.out);
    EXPECT_EQ(quietShown.err, "");
    const RunResult quiet = runProgram("", {"evaluate", "--quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    const std::string quietReport = dir.read("OUTPUT");
    const RunResult evaluated = runProgram("", {"evaluate"});
    EXPECT_EQ(evaluated.status, 0);
    EXPECT_EQ(evaluated.out, "");
    EXPECT_EQ(evaluated.err, note);
    EXPECT_EQ(dir.read("OUTPUT"), quietReport);
    // The menu's screen is the menu's alone.
    const RunResult menu = runProgram("24");
    EXPECT_EQ(menu.status, 52);
    EXPECT_EQ(menu.out, std::string(kMenuText) + kMenuText);
    EXPECT_EQ(menu.err, "");
    EXPECT_EQ(dir.read("TICK.PRN"), c.log);
  }
}
