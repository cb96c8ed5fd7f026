// Report printing, menu choice 3, run end to end through pipes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "harness.h"

namespace {
std::string columns(const std::string& text) { return "\n" + text; }
const std::string kBlankLine = columns(std::string(29, ' '));
RunResult print() { return runProgram("34"); }
}  // namespace

TEST(Printing, EvaluatedReportGoesOutFieldByField) {
  ScratchDir dir;
  std::string log;
  for (int day = 1; day <= 24; ++day)
    log += "01/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/93   300\r\n";
  dir.write("TICK.PRN", log);
  RunResult run = runProgram("234");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.out, std::string(kMenuText) + kMenuText + kMenuText);  // nothing on the screen
  std::string prn = dir.read(kPrinterFile);
  ASSERT_EQ(prn.size(), 26 * 30u);
  EXPECT_EQ(prn.substr(0, 60), columns("       Date    Tick Indicator") + kBlankLine);
  EXPECT_EQ(prn.substr(60, 30), columns("   01/01/93     300          "));
  EXPECT_EQ(prn.substr(prn.size() - 30), columns("   01/24/93     300    0.0000"));
  EXPECT_EQ(prn.find('\r'), std::string::npos);
}

TEST(Printing, OddReportFiles) {
  struct Case {
    const char* name;
    std::string report;
    std::string printed;
  } cases[] = {
      {"empty", "", ""},
      {"header only", "   Date        Tick   Indicator\r\n", columns("       Date    Tick Indicator")},
      {"no last line end", "a b c", columns("          a       b         c")},
      {"fewer fields after three", "a b c\r\nd\r\n",
       columns("          a       b         c") + columns("          d                  ")},
      {"58 characters", std::string(58, 'x') + "\r\n", columns("xxxxxxxxxxx xxxxxxx xxxxxxxxx")},
      {"59 characters", std::string(59, 'x') + "\r\n", columns("xxxxxxxxxxx xxxxxxx xxxxxxxxx") + kBlankLine},
      {"60 characters", std::string(60, 'x') + "\r\n",
       columns("xxxxxxxxxxx xxxxxxx xxxxxxxxx") + columns("          x                  ")},
      {"end mark",
       "a\r\n\x1A"
       "b\r\n",
       columns("          a                  ")},
      {"zero byte", std::string("a\0b c\r\nd\r\n", 9),
       columns("          a                  ") + columns("          d                  ")},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("OUTPUT", c.report);
    RunResult run = print();
    EXPECT_EQ(run.status, 52) << c.name;
    EXPECT_EQ(dir.read(kPrinterFile), c.printed) << c.name;
    EXPECT_EQ(dir.exists(kPrinterFile), !c.printed.empty()) << c.name;
  }
}

TEST(Printing, TwoPrintsGiveTheReportTwice) {
  ScratchDir dir;
  dir.write("OUTPUT", "   Date        Tick   Indicator\r\n\r\n   01/04/93     300");
  std::string once = columns("       Date    Tick Indicator") + kBlankLine + columns("   01/04/93     300          ");
  EXPECT_EQ(runProgram("334").status, 52);
  EXPECT_EQ(dir.read(kPrinterFile), once + once);
  EXPECT_EQ(print().status, 52);  // PRN only grows
  EXPECT_EQ(dir.read(kPrinterFile), once + once + once);
}

TEST(Printing, Failures) {
  {
    ScratchDir dir;
    RunResult run = print();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(kMenuText) + "Can't open OUTPUT file.\n");
    EXPECT_FALSE(dir.exists(kPrinterFile));
  }
  // The printer stream may be any file: a device is written to, and its
  // failures named.
  struct Case {
    Obstacle obstacle;
    const char* message;
  } cases[] = {{Obstacle::directory, "Error opening "}, {Obstacle::fullDisk, "Error writing "}};
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("OUTPUT", "a b c\r\n");
    ASSERT_TRUE(placeObstacle(kPrinterFile, c.obstacle));
    RunResult run = print();
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.out, std::string(kMenuText) + c.message + kPrinterFile + " file.\n");
  }
}

// A report that is no regular file would never end (a device) or never
// open (a FIFO without a writer): refused at once. A read error stops the
// printout where it came, and says so.
TEST(Printing, AReportThatCannotBeReadIsNamed) {
  struct Case {
    const char* report;  // a device, "fifo", or "/proc/self/mem": a file whose reads fail
    const char* message;
  } cases[] = {
      {"/dev/zero", "Can't open OUTPUT file.\n"},
      {"fifo", "Can't open OUTPUT file.\n"},
      {"/proc/self/mem", "Error reading OUTPUT file.\n"},
  };
  for (const Case& c : cases) {
    if (windowsProgram() && c.report[1] != 'p') continue;  // devices and FIFOs are POSIX's
    ScratchDir dir;
    if (std::string(c.report) == "fifo") {
      ASSERT_EQ(mkfifo("OUTPUT", 0644), 0);
    } else {
      ASSERT_EQ(symlink(c.report, "OUTPUT"), 0);
    }
    RunResult run = print();
    EXPECT_EQ(run.status, 1) << c.report;
    EXPECT_EQ(run.out, std::string(kMenuText) + c.message) << c.report;
    EXPECT_FALSE(dir.exists(kPrinterFile)) << c.report;
  }
}

// The printer stream is opened for each print: a printout after the last
// one was sent and moved away goes to a new PRN.
TEST(Printing, EachPrintGoesToThePrinterStreamOfItsTime) {
  ScratchDir dir;
  dir.write("OUTPUT", "a b c\r\n");
  const std::string once = columns("          a       b         c");
  ASSERT_EQ(mkfifo("keys", 0600), 0);
  RunOptions options;
  options.inputFile = "keys";
  Started program = startProgram("", {}, options);
  FILE* keys = std::fopen("keys", "w");
  ASSERT_NE(keys, nullptr);
  std::fputs("3", keys);
  std::fflush(keys);
  for (int wait = 0; wait < 1000 && dir.read(kPrinterFile) != once; ++wait) usleep(10000);
  ASSERT_EQ(dir.read(kPrinterFile), once);
  ASSERT_EQ(rename(kPrinterFile, "sent"), 0);
  std::fputs("34", keys);
  std::fclose(keys);
  RunResult run = waitFor(program);
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(dir.read("sent"), once);
  EXPECT_EQ(dir.read(kPrinterFile), once);
}
