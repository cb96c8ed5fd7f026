// The main menu, run end to end through pipes.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {
std::string menus(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kMenuText;
  return text;
}
}  // namespace

// Every way the menu ends: 4, or input that ends at the menu or in a
// choice. Status 52, and no file made or changed that the choice does not.
TEST(Menu, EveryEndIsStatus52) {
  struct Case {
    const char* input;
    bool withFiles;  // a log and a report there first
    int menus;       // the menus shown, where nothing else is (0: not looked at)
  } cases[] = {
      {"4", false, 1}, {"", false, 1}, {"x", false, 2}, {"4", true, 1}, {"", true, 1},
      {"x", true, 2},  {"1", true, 0}, {"2", true, 0},  {"3", true, 0}, {"12", true, 0},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string log = "01/01/93   300\r\n";
    if (c.withFiles) {
      dir.write("TICK.PRN", log);
      dir.write("OUTPUT", "   Date        Tick   Indicator\r\n");
    }
    RunResult run = runProgram(c.input);
    const std::string what = std::string("\"") + c.input + (c.withFiles ? "\" with files" : "\"");
    EXPECT_EQ(run.status, 52) << what;
    if (c.menus > 0) {
      EXPECT_EQ(run.out, menus(c.menus)) << what;
    }
    if (c.withFiles) {
      EXPECT_EQ(dir.read("TICK.PRN"), log) << what;
    } else {
      EXPECT_FALSE(dir.exists("TICK.PRN")) << what;
      EXPECT_FALSE(dir.exists("OUTPUT")) << what;
    }
  }
}

// Keys typed after the program has ended go nowhere, and the test goes on:
// the harness meets the pipe that nobody reads as a failed write, not as a
// SIGPIPE that would end the test binary.
TEST(Menu, KeysTypedAfterItEndedGoNowhere) {
  ScratchDir dir;
  TypedKeys keys("keys");
  Started program = keys.start();
  keys.type("4");
  EXPECT_EQ(waitFor(program).status, 52);
  keys.type("1");
  keys.close();
  EXPECT_FALSE(dir.exists("TICK.PRN"));
}

TEST(Menu, EveryOtherCodeBringsTheMenuBack) {
  ScratchDir dir;
  // Letters, other digits, blank, Enter, Esc, high bytes, a zero byte.
  std::string keys = std::string("aA05 9\n\x1b\xff\xe9", 10) + std::string(1, '\0');
  RunResult run = runProgram(keys + "4");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.out, menus(static_cast<int>(keys.size()) + 1));
}

TEST(Menu, DigitAfterOtherKeysActs) {
  ScratchDir dir;
  // A zero then a 1: the zero shows the menu again, the 1 runs the dialogue.
  RunResult run = runProgram(std::string(1, '\0') + "1E\n4");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.out, menus(2) + "\nDate (mm/dd/yy), (E)xit: " + kMenuText);
  EXPECT_EQ(dir.read("TICK.PRN"), "");
}

// Standard input and output are files too: a console that cannot be written
// ends the program with status 1 and nothing said (where could it be?), a
// read error on its input (a directory given as input) is no end of input.
TEST(Menu, AConsoleThatFailsEndsTheProgram) {
  {
    ScratchDir dir;
    RunOptions options;
    options.outputFile = "/dev/full";
    RunResult run = runProgram("101/02/93\n5\nE\n4", {}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(dir.exists("TICK.PRN"));
  }
  {
    ScratchDir dir;
    RunOptions options;
    options.inputFile = ".";
    RunResult run = runProgram("", {}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(kMenuText) + "Error reading standard input.\n");
  }
}

// A standard descriptor closed by whoever started the program is no place
// for a file: the prompts never go into the log, nor a message into a
// report.
TEST(Menu, ClosedStandardDescriptorsTakeNoFile) {
  if (windowsProgram()) GTEST_SKIP() << "wine gives a program a handle whose writes fail";
  {
    ScratchDir dir;
    RunOptions options;
    options.outputClosed = true;
    RunResult run = runProgram("101/04/93\n300\nE\n4", {}, options);
    EXPECT_EQ(run.status, 52);
    EXPECT_EQ(dir.read("TICK.PRN"), "01/04/93   300\r\n");
    run = runProgram("2", {}, options);
    EXPECT_EQ(run.status, 52);
    EXPECT_EQ(dir.read("OUTPUT"), "   Date        Tick   Indicator\r\n\r\n   01/04/93     300");
  }
  {
    ScratchDir dir;  // no log: the message goes nowhere, and no file is made
    RunOptions options;
    options.outputClosed = true;
    EXPECT_EQ(runProgram("2", {}, options).status, 1);
    EXPECT_FALSE(dir.exists("OUTPUT"));
    EXPECT_FALSE(dir.exists("SPRDSHT.FIL"));
    options.errorClosed = true;
    EXPECT_EQ(runProgram("", {"check"}, options).status, 2);
    EXPECT_EQ(dir.read("ZEPHALON.LCK"), "");  // "cannot open TICK.PRN" did not go there
  }
}
