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
  EXPECT_LT(svg.size(), 100000u);  // under 100 KB, as the README promises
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

// Every failure is named, as grep and the like name it, and leaves an
// earlier chart whole and no temporary file behind.
TEST(Chart, FailuresLeaveTheEarlierChartWhole) {
  struct Case {
    const char* name;
    const char* log;      // "missing", "unreadable", or the bytes
    bool temporaryInWay;  // a directory named CHART.TMP
    long long limit;      // a file-size limit (a full disk), or -1
    int status;
    const char* error;  // what standard error starts with
  } cases[] = {
      {"no log", "missing", false, -1, 2, "zephalon: cannot open TICK.PRN: No such file or directory\n"},
      {"a read error", "unreadable", false, -1, 2, "zephalon: cannot read TICK.PRN: Input/output error\n"},
      {"temporary file cannot be made", "01/02/93   300\r\n", true, -1, 1,
       "zephalon: cannot write CHART.TMP: Is a directory\n"},
      {"disk full", "01/02/93   300\r\n", false, 100, 1, "zephalon: cannot write CHART.SVG: "},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string log = c.log;
    if (log == "unreadable") {
      ASSERT_EQ(symlink("/proc/self/mem", "TICK.PRN"), 0);  // a regular file whose reads fail
    } else if (log != "missing") {
      dir.write("TICK.PRN", log);
    }
    dir.write("CHART.SVG", "earlier chart");
    if (c.temporaryInWay) {
      ASSERT_TRUE(placeObstacle("CHART.TMP", Obstacle::directory));
    }
    RunOptions options;
    options.fileSizeLimit = c.limit;
    RunResult run = runProgram("", {"chart"}, options);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err.substr(0, std::string(c.error).size()), c.error) << c.name;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name;  // one line
    EXPECT_EQ(dir.read("CHART.SVG"), "earlier chart") << c.name;
    EXPECT_EQ(dir.exists("CHART.TMP"), c.temporaryInWay) << c.name;
  }
}

// A link planted under the temporary file's name is removed, never written
// through, and the chart takes the place of the earlier one with its
// permissions.
TEST(Chart, ALinkPlantedAsTheTemporaryFileIsNeverFollowed) {
  // Wine shows a POSIX link to a Windows program as the file it points to,
  // and removes that file for it; Windows removes a link itself.
  if (windowsProgram()) GTEST_SKIP() << "wine follows links when it removes them";
  ScratchDir dir;
  dir.write("TICK.PRN", "01/02/93   300\r\n");
  dir.write("precious", "mine");
  ASSERT_EQ(symlink("precious", "CHART.TMP"), 0);
  dir.write("CHART.SVG", "earlier chart");
  ASSERT_EQ(chmod("CHART.SVG", 0604), 0);
  RunResult run = chart();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("precious"), "mine");
  struct stat status;
  ASSERT_EQ(lstat("CHART.SVG", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0604u);
  EXPECT_NE(dir.read("CHART.SVG").find("</svg>"), std::string::npos);
  EXPECT_FALSE(dir.exists("CHART.TMP"));
}
