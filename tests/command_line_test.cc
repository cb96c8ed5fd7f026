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
// Within 80 columns, as a terminal shows it (the help is ASCII).
void expectWithin80Columns(const std::string& text, const std::string& what) {
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << what << ": " << text.substr(start, end - start);
  }
}
}  // namespace

TEST(CommandLine, HelpAndVersion) {
  ScratchDir dir;
  RunResult help = runProgram("", {"--help"});
  EXPECT_EQ(help.status, 0);
  // The names people try first give the same help.
  for (const char* name : {"-h", "help"}) {
    const RunResult other = runProgram("", {name});
    EXPECT_EQ(other.status, 0) << name;
    EXPECT_EQ(other.out, help.out) << name;
  }
  EXPECT_EQ(help.out.rfind("Usage: zephalon [-C DIR] [COMMAND [ARGUMENT...]]\n", 0), 0u);
  for (const char* command : {"add", "evaluate", "print", "show", "undo", "chart", "check", "help", "--version"}) {
    EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
  }
  EXPECT_EQ(help.err, "");
  expectWithin80Columns(help.out, "--help");
  RunResult version = runProgram("", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "zephalon 1.0\n");
}

// Every command that --help lists has a help of its own, by three ways of
// asking, status 0, within 80 columns; it touches no file.
TEST(CommandLine, EveryCommandsOwnHelp) {
  ScratchDir dir;
  writeEveryFile(dir);
  const std::string list = runProgram("", {"--help"}).out;
  std::vector<std::string> commands;
  for (size_t at = list.find("\nCommands:\n"); (at = list.find("\n  ", at)) != std::string::npos;) {
    at += 3;
    if (list[at] != ' ') commands.push_back(list.substr(at, list.find_first_of(" \n", at) - at));
  }
  EXPECT_EQ(commands.size(), 11u);
  for (const std::string& command : commands) {
    const RunResult help = runProgram("", {"help", command});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.err, "") << command;
    EXPECT_EQ(help.out.rfind("Usage: zephalon [-C DIR] " + command, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("\nExit status:\n  0  "), std::string::npos) << help.out;
    expectWithin80Columns(help.out, command);
    for (const char* asked : {"--help", "-h"}) {
      const RunResult other = runProgram("", {command, asked});
      EXPECT_EQ(other.status, 0) << command << " " << asked;
      EXPECT_EQ(other.out, help.out) << command << " " << asked;
    }
  }
  // Whatever the command would need or refuse.
  EXPECT_EQ(runProgram("", {"-C", ".", "import", "--column", "x", "--help"}).out,
            runProgram("", {"help", "import"}).out);
  expectEveryFileAlone(dir, "the help");
  EXPECT_FALSE(dir.exists("ZEPHALON.LCK"));
}

TEST(CommandLine, AnythingElseIsRefusedAndTouchesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"chartx"}, "unknown command 'chartx'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-C", ".", "--", "-x"}, "unknown option '-x'"},
      {{""}, "unknown command ''"},
      {{"Check"}, "unknown command 'Check'"},
      {{"foo", "bar"}, "unknown command 'foo'"},
      {{"chart", "now"}, "chart takes no operand 'now'"},
      {{"check", "extra"}, "check takes no operand 'extra'"},
      {{"check", "-C", "."}, "check takes no option '-C': -C comes before the command"},
      {{"-C", ".", "--help", "x"}, "unknown command 'x'"},
      {{"help", "nosuch"}, "unknown command 'nosuch'"},
      {{"help", "check", "show"}, "help takes no second operand 'show'"},
      {{"-C"}, "-C needs DIR, the folder to work in"},
      // Nothing of a word reaches the terminal as it is, and a long one is cut.
      {{"\x1b]0;owned\a"}, "unknown command '\\x1b]0;owned\\x07'"},
      // (Windows takes a command line of at most 32767 characters.)
      {{std::string(windowsProgram() ? 30000 : 100000, 'x')}, "unknown command '" + std::string(60, 'x') + "...'"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    writeEveryFile(dir);
    RunResult run = runProgram("14", c.args);  // input that would run the menu
    EXPECT_EQ(run.status, 2) << c.said;
    EXPECT_EQ(run.out, "") << c.said;
    EXPECT_EQ(run.err, "zephalon: " + c.said + "\nTry 'zephalon --help'.\n");
    expectEveryFileAlone(dir, c.said);
    EXPECT_FALSE(dir.exists("CHART.SVG")) << c.said;
    EXPECT_FALSE(dir.exists("ZEPHALON.LCK")) << c.said;
  }
}

// -C DIR works in DIR, as make -C does; each -C from the one before.
TEST(CommandLine, AFolderOfOnesChoice) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() + "/markets/tick");
  dir.write("markets/tick/TICK.PRN", "01/01/93   300\r\n");
  RunResult run = runProgram("", {"-C", "markets", "-Ctick", "check"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1 record, 0 lines to look at\n");
  // The menu too: choice 2 writes its files there, and nothing here.
  run = runProgram("24", {"-C", "markets/tick"});
  EXPECT_EQ(run.status, 52);
  EXPECT_TRUE(dir.exists("markets/tick/OUTPUT"));
  EXPECT_FALSE(dir.exists("OUTPUT"));
  EXPECT_FALSE(dir.exists("ZEPHALON.LCK"));
}

TEST(CommandLine, AFolderThatCannotBeEnteredIsNamedAndNothingIsTouched) {
  ScratchDir dir;
  writeEveryFile(dir);
  dir.write("plain", "a file");
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"-C", "missing"}, "zephalon: cannot enter missing: No such file or directory\n"},
      {{"-C", "missing", "check"}, "zephalon: cannot enter missing: No such file or directory\n"},
      {{"-C", ".", "-C", "plain", "chart"}, "zephalon: cannot enter plain: Not a directory\n"},
      {{"-C", "\x1b[2J"}, "zephalon: cannot enter \\x1b[2J: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    RunResult run = runProgram("24", c.args);
    EXPECT_EQ(run.status, 2) << c.said;
    EXPECT_EQ(run.out, "") << c.said;
    EXPECT_EQ(run.err, c.said);
    expectEveryFileAlone(dir, c.said);
    EXPECT_FALSE(dir.exists("ZEPHALON.LCK")) << c.said;
    EXPECT_FALSE(dir.exists("CHART.SVG")) << c.said;
  }
}

// "/?" is the help on Windows, as its programs take it; elsewhere a word
// like any other.
TEST(CommandLine, TheSystemsOwnHelpWord) {
  ScratchDir dir;
  RunResult run = runProgram("", {"/?"});
  if (windowsProgram()) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, runProgram("", {"--help"}).out);
  } else {
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zephalon: unknown command '/?'\nTry 'zephalon --help'.\n");
  }
}

TEST(CommandLine, TheCommandsReadNoInputAndLeaveTheProgramsFilesAlone) {
  for (const char* command : {"chart", "check", "show"}) {
    ScratchDir dir;
    writeEveryFile(dir);
    RunResult run = runProgram("101/02/93\n5\nE\n24", {command});  // the menu's keys, unread
    EXPECT_EQ(run.status, 0) << command;
    expectEveryFileAlone(dir, command);
  }
}

// A text asked for that cannot be written fails the command, as the
// subcommands fail.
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
