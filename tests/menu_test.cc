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

TEST(Menu, FourEndsAtOnceWithStatus52) {
  ScratchDir dir;
  RunResult run = runProgram("4");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.out, kMenuText);
  EXPECT_FALSE(dir.exists("TICK.PRN"));
  EXPECT_FALSE(dir.exists("OUTPUT"));
}

TEST(Menu, EveryOtherCodeBringsTheMenuBack) {
  ScratchDir dir;
  // Letters, other digits, blank, Enter, Esc, high bytes, a zero byte.
  std::string keys = std::string("aA05 9\n\x1b\xff\xe9", 10) + std::string(1, '\0');
  RunResult run = runProgram(keys + "4");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.out, menus(static_cast<int>(keys.size()) + 1));
}

TEST(Menu, EndOfInputEndsAsOnFour) {
  ScratchDir dir;
  RunResult run = runProgram("");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.out, kMenuText);
  run = runProgram("x");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.out, menus(2));
}

TEST(Menu, DigitAfterOtherKeysActs) {
  ScratchDir dir;
  // A zero then a 1: the zero shows the menu again, the 1 runs the dialogue.
  RunResult run = runProgram(std::string(1, '\0') + "1E\n4");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.out, menus(2) + "\nDate (mm/dd/yy), (E)xit: " + kMenuText);
  EXPECT_EQ(dir.read("TICK.PRN"), "");
}

TEST(Menu, EveryChoiceWithInputAtItsEndEndsPromptly) {
  struct Case {
    const char* input;
    int status;
  } cases[] = {{"", 52}, {"1", 52}, {"2", 52}, {"3", 52}, {"4", 52}, {"12", 52}, {"x", 52}};
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", "01/01/93   300\r\n");
    dir.write("OUTPUT", "   Date        Tick   Indicator\r\n");
    RunResult run = runProgram(c.input);
    EXPECT_EQ(run.status, c.status) << '"' << c.input << '"';
    EXPECT_EQ(dir.read("TICK.PRN"), "01/01/93   300\r\n") << '"' << c.input << '"';
  }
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
