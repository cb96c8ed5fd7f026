// The command line around the menu, run end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace {
// The files of a working directory, each with its bytes, to be left alone.
void writeEveryFile(const ScratchDir& dir) {
  dir.write("TICK.PRN", "01/01/93   300\r\n");
  dir.write("OUTPUT", "report");
  dir.write("SPRDSHT.FIL", "0.7332\r\n");
  dir.write(kPrinterFile, "printed");
}
void expectEveryFileAlone(const ScratchDir& dir, const std::string& what) {
  EXPECT_EQ(dir.read("TICK.PRN"), "01/01/93   300\r\n") << what;
  EXPECT_EQ(dir.read("OUTPUT"), "report") << what;
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "0.7332\r\n") << what;
  EXPECT_EQ(dir.read(kPrinterFile), "printed") << what;
}
}  // namespace

TEST(CommandLine, HelpAndVersion) {
  ScratchDir dir;
  RunResult help = runProgram("", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: zephalon [COMMAND]\n", 0), 0u);
  for (const char* command : {"chart", "check", "--help", "--version"}) {
    EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
  }
  EXPECT_EQ(help.err, "");
  RunResult version = runProgram("", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "zephalon 1.0\n");
}

TEST(CommandLine, AnythingElseIsRefusedAndTouchesNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {{{"chartx"}, "chartx"}, {{"-h"}, "-h"}, {{""}, ""}, {{"Check"}, "Check"}, {{"chart", "now"}, "now"}};
  for (const Case& c : cases) {
    ScratchDir dir;
    writeEveryFile(dir);
    RunResult run = runProgram("14", c.args);  // input that would run the menu
    EXPECT_EQ(run.status, 2) << c.named;
    EXPECT_EQ(run.out, "") << c.named;
    EXPECT_EQ(run.err, std::string("zephalon: unknown command '") + c.named + "'\nTry 'zephalon --help'.\n");
    expectEveryFileAlone(dir, c.named);
    EXPECT_FALSE(dir.exists("CHART.SVG")) << c.named;
  }
}

TEST(CommandLine, TheCommandsReadNoInputAndLeaveTheProgramsFilesAlone) {
  for (const char* command : {"chart", "check"}) {
    ScratchDir dir;
    writeEveryFile(dir);
    RunResult run = runProgram("101/02/93\n5\nE\n24", {command});  // the menu's keys, unread
    EXPECT_EQ(run.status, 0) << command;
    expectEveryFileAlone(dir, command);
  }
}

// A text asked for that cannot be written fails the command, as the
// commands beside the menu fail.
TEST(CommandLine, HelpAndVersionIntoAFullDisk) {
  for (const char* option : {"--help", "--version"}) {
    ScratchDir dir;
    RunOptions options;
    options.outputFile = "/dev/full";
    RunResult run = runProgram("", {option}, options);
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_EQ(run.err, "zephalon: cannot write standard output: No space left on device\n") << option;
  }
}
