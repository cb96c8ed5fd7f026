// Report printing, menu choice 3, run end to end through pipes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
  for (int day = 1; day <= 24; ++day) log += "01/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/93   300\r\n";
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
      {"fewer fields after three", "a b c\r\nd\r\n", columns("          a       b         c") + columns("          d                  ")},
      {"58 characters", std::string(58, 'x') + "\r\n", columns("xxxxxxxxxxx xxxxxxx xxxxxxxxx")},
      {"59 characters", std::string(59, 'x') + "\r\n", columns("xxxxxxxxxxx xxxxxxx xxxxxxxxx") + kBlankLine},
      {"60 characters", std::string(60, 'x') + "\r\n",
       columns("xxxxxxxxxxx xxxxxxx xxxxxxxxx") + columns("          x                  ")},
      {"end mark", "a\r\n\x1A" "b\r\n", columns("          a                  ")},
      {"zero byte", std::string("a\0b c\r\nd\r\n", 9), columns("          a                  ") + columns("          d                  ")},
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
