// zephalon chart, run end to end: the charts of fixed logs byte for byte,
// any length of log, and the failures, which leave an earlier chart whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace {
RunResult chart() { return runProgram("", {"chart"}); }
}  // namespace

TEST(Chart, FixedLogsGiveTheExpectedCharts) {
  std::filesystem::path cases = std::filesystem::path(ZEPHALON_TEST_DATA) / "charts";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(cases)) {
    if (!entry.is_directory()) continue;
    const std::string prefix = "charts/" + entry.path().filename().string() + "/";
    ScratchDir dir;
    const std::string log = testData(prefix + "TICK.PRN");
    dir.write("TICK.PRN", log);
    RunResult run = chart();
    EXPECT_EQ(run.status, 0) << prefix;
    EXPECT_EQ(run.out + run.err, "") << prefix;
    EXPECT_EQ(dir.read("CHART.SVG"), testData(prefix + "expected.CHART.SVG")) << prefix;
    // Nothing else is touched.
    EXPECT_EQ(dir.read("TICK.PRN"), log) << prefix;
    for (const char* file : {"OUTPUT", "SPRDSHT.FIL", "PRN", "CHART.TMP"}) EXPECT_FALSE(dir.exists(file)) << file;
    ++count;
  }
  EXPECT_GE(count, 1);
}

TEST(Chart, AnEmptyLogSaysSo) {
  ScratchDir dir;
  dir.write("TICK.PRN", "");
  EXPECT_EQ(chart().status, 0);
  const std::string svg = dir.read("CHART.SVG");
  EXPECT_NE(svg.find("TICK.PRN: no records</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<circle"), std::string::npos);
}

TEST(Chart, StaysSmallHoweverLongTheLog) {
  ScratchDir dir;
  std::string log;
  for (int i = 0; i < 200000; ++i) log += i % 7 == 0 ? "01/02/93   -450\r\n" : "01/02/93   300\r\n";
  dir.write("TICK.PRN", log);
  EXPECT_EQ(chart().status, 0);
  const std::string svg = dir.read("CHART.SVG");
  EXPECT_LT(svg.size(), 150000u);
  EXPECT_NE(svg.find("TICK.PRN: 200000 records, 01/02/93 to 01/02/93</text>"), std::string::npos);
  // One bar per unit of the panel's width, and each of them, holding a -450
  // among its 300s, reaches down to -450: no spike disappears.
  const std::string start = "<path fill=\"none\" stroke=\"#56B4E9\"";
  const size_t path = svg.find(start);
  ASSERT_NE(path, std::string::npos);
  const std::string bars = svg.substr(path, svg.find("/>", path) - path);
  size_t count = 0;
  std::string firstBottom;
  for (size_t at = bars.find('M'); at != std::string::npos; at = bars.find('M', at + 1)) {
    const size_t v = bars.find('V', at);
    const std::string bottom = bars.substr(v, bars.find_first_of("M\"", v) - v);
    if (count++ == 0) firstBottom = bottom;
    EXPECT_EQ(bottom, firstBottom) << "bar " << count;
  }
  EXPECT_EQ(count, 1080u);
}

TEST(Chart, FailuresLeaveTheEarlierChartWhole) {
  struct Case {
    const char* name;
    bool log;           // TICK.PRN is there
    int obstacle;       // 0 none, 1 CHART.TMP a directory, 2 CHART.TMP on a full disk
    const char* error;
  } cases[] = {
      {"no log", false, 0, "Error opening TICK.PRN file.\n"},
      {"temporary file cannot be made", true, 1, "Error writing CHART.SVG file.\n"},
      {"disk full", true, 2, "Error writing CHART.SVG file.\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    if (c.log) dir.write("TICK.PRN", "01/02/93   300\r\n");
    dir.write("CHART.SVG", "earlier chart");
    if (c.obstacle == 1) {
      ASSERT_TRUE(placeObstacle("CHART.TMP", Obstacle::directory));
    }
    if (c.obstacle == 2) {
      ASSERT_TRUE(placeObstacle("CHART.TMP", Obstacle::fullDisk));
    }
    RunResult run = chart();
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, c.error) << c.name;
    EXPECT_EQ(dir.read("CHART.SVG"), "earlier chart") << c.name;
  }
}
