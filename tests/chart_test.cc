// zephalon chart, run end to end: the charts of fixed logs byte for byte,
// any length of log, and the failures, which leave an earlier chart whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {
RunResult chart() { return runProgram("", {"chart"}); }

// A log of `count` records whose dates tell their number: record n (from 1)
// is dated mm/dd/yy with n = (mm - 1) * 3100 + (dd - 1) * 100 + yy, up to
// record 37199. The ticks go up and down between -300 and +300.
std::string numberedLog(int count) {
  std::string log;
  for (int n = 1; n <= count; ++n) {
    char line[32];
    std::snprintf(line, sizeof line, "%02d/%02d/%02d   %d\r\n", n / 3100 + 1, n / 100 % 31 + 1, n % 100,
                  (n * 37) % 601 - 300);
    log += line;
  }
  return log;
}

// The number of a record of numberedLog from its date as the chart shows
// it, with its year of four digits or as typed.
int numberOfDate(const std::string& date) {
  int month = 0, day = 0, year = 0;
  if (std::sscanf(date.c_str(), "%d/%d/%d", &month, &day, &year) != 3) return -1;
  return (month - 1) * 3100 + (day - 1) * 100 + year % 100;
}

// A date of the form mm/dd/yy as the chart shows it, its year of four
// digits: 69 to 99 in 1969 to 1999, 00 to 68 in 2000 to 2068.
std::string withFourDigitYear(const std::string& date) {
  const int year = std::stoi(date.substr(6, 2));
  return date.substr(0, 6) + std::to_string(year >= 69 ? 1900 + year : 2000 + year);
}

// The dates below the panels, with the middle of each.
struct Label {
  double x;
  std::string text;
};

std::vector<Label> dateLabels(const std::string& svg) {
  std::vector<Label> labels;
  const std::string tail = "\" y=\"556\" text-anchor=\"middle\" font-size=\"11\">";
  for (size_t at = svg.find(tail); at != std::string::npos; at = svg.find(tail, at + 1)) {
    const size_t x = svg.rfind("<text x=\"", at) + 9;
    const size_t text = at + tail.size();
    labels.push_back({std::stod(svg.substr(x, at - x)), svg.substr(text, svg.find("</text>", text) - text)});
  }
  return labels;
}

// The one element of the chart that starts with `start`, to its end.
std::string elementOf(const std::string& svg, const std::string& start) {
  const size_t at = svg.find(start);
  if (at == std::string::npos) return "";
  return svg.substr(at, svg.find('>', at) + 1 - at);
}

// The readout of the last record, to the end of its text.
std::string readoutOf(const std::string& svg) {
  const size_t at = svg.find("<text x=\"1160\" y=\"50\"");
  if (at == std::string::npos) return "";
  return svg.substr(at, svg.find("</text>", at) + 7 - at);
}

std::string chartOf(const std::string& log, const std::vector<std::string>& args = {"chart"}) {
  ScratchDir dir;
  dir.write("TICK.PRN", log);
  RunResult run = runProgram("", args);
  EXPECT_EQ(run.status, 0) << run.err;
  return dir.read("CHART.SVG");
}

bool isRoundStep(int step) {
  while (step > 1 && step % 10 == 0) step /= 10;
  return step == 1 || step == 2 || step == 5;
}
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
    // The words after "chart", where the folder has them.
    std::vector<std::string> args = {"chart"};
    if (std::filesystem::exists(entry.path() / "ARGS")) {
      std::istringstream words(testData(prefix + "ARGS"));
      for (std::string word; words >> word;) args.push_back(word);
    }
    RunResult run = runProgram("", args);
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
  EXPECT_LT(svg.size(), 100000u);  // under 100 KB, as the man page promises
  EXPECT_NE(svg.find("TICK.PRN: 200000 records, 01/02/1993 to 01/02/1993</text>"), std::string::npos);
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
  // Drawn a record to a column, each with its own values, still under 100 KB.
  for (const char* last : {"1080", "2160"}) {
    EXPECT_EQ(runProgram("", {"chart", "--last", last}).status, 0);
    EXPECT_LT(dir.read("CHART.SVG").size(), 100000u) << last;
  }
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

// The first and the last record drawn are always labelled with their
// dates; between them, the records whose numbers in the log are multiples
// of one round step, each at least 80 units from the next.
TEST(Chart, DatesLabelTheFirstAndLastRecordAndRoundStepsBetween) {
  const struct {
    int records;
    int last;  // --last, or 0
  } cases[] = {{1, 0},    {2, 0},    {3, 0},    {7, 0},     {24, 0},   {99, 0},   {100, 0},    {101, 0},    {1079, 0},
               {1080, 0}, {1081, 0}, {3000, 0}, {30000, 0}, {3000, 1}, {3000, 7}, {3000, 250}, {3000, 2999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.records << " records, --last " << c.last);
    std::vector<std::string> args = {"chart"};
    if (c.last > 0) args = {"chart", "--last", std::to_string(c.last)};
    const std::vector<Label> labels = dateLabels(chartOf(numberedLog(c.records), args));
    const int drawn = c.last > 0 ? c.last : c.records;
    ASSERT_EQ(labels.size() == 1, drawn == 1);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(numberOfDate(labels.front().text), c.records - drawn + 1);
    EXPECT_EQ(numberOfDate(labels.back().text), c.records);
    for (size_t i = 1; i < labels.size(); ++i) EXPECT_GE(labels[i].x - labels[i - 1].x, 80) << labels[i].text;
    for (const Label& label : labels) {
      EXPECT_GE(label.x, 80);
      EXPECT_LE(label.x, 1160);
    }
    if (labels.size() < 4) continue;
    const int step = numberOfDate(labels[2].text) - numberOfDate(labels[1].text);
    EXPECT_TRUE(isRoundStep(step)) << step;
    for (size_t i = 1; i + 1 < labels.size(); ++i) {
      EXPECT_EQ(numberOfDate(labels[i].text) % step, 0) << labels[i].text;
      if (i > 1) {
        EXPECT_EQ(numberOfDate(labels[i].text) - numberOfDate(labels[i - 1].text), step) << labels[i].text;
      }
    }
  }
}

// The trend begins with the eleventh record and the indicator with the
// twenty-fourth; a panel where most records drawn have none says why.
TEST(Chart, AShortLogSaysWhyALineIsMissing) {
  const struct {
    int records;
    bool trendNote, trendLine;
    bool valueNote, valueLine;
  } cases[] = {
      {1, true, false, true, false},    {10, true, false, true, false}, {11, true, true, true, false},
      {19, true, true, true, false},    {20, false, true, true, false}, {23, false, true, true, false},
      {24, false, true, true, true},    {45, false, true, true, true},  {46, false, true, false, true},
      {3000, false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.records << " records");
    const std::string svg = chartOf(numberedLog(c.records));
    EXPECT_EQ(svg.find(">no trend before record 11</text>") != std::string::npos, c.trendNote);
    EXPECT_EQ(svg.find(">no indicator value before record 24</text>") != std::string::npos, c.valueNote);
    const std::string trend = elementOf(svg, "<path fill=\"none\" stroke=\"#D55E00\"");
    const bool valueLine =
        elementOf(svg, "<path fill=\"none\" stroke=\"#009E73\"").find("d=\"M") != std::string::npos ||
        svg.find("fill=\"#009E73\"/>") != std::string::npos;  // a dot
    EXPECT_EQ(trend.find("d=\"M") != std::string::npos, c.trendLine);
    EXPECT_EQ(valueLine, c.valueLine);
    EXPECT_NE(readoutOf(svg).find(c.trendLine ? ", trend " : ", no trend,"), std::string::npos) << readoutOf(svg);
    EXPECT_NE(readoutOf(svg).find(c.valueLine ? ", indicator " : ", no indicator value<"), std::string::npos)
        << readoutOf(svg);
  }
}

// A date that reads as a day of the log's calendar shows with its year in
// four digits, in the title, on the axis and in the readout alike, so that
// the two centuries of two-digit years read in order; any other date shows
// as typed.
TEST(Chart, DaysOfTheCalendarShowTheirYearInFourDigits) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"01/01/69", "01/01/1969"},   {"12/31/99", "12/31/1999"},     {"01/01/00", "01/01/2000"},
      {"12/31/68", "12/31/2068"},   {"02/29/00", "02/29/2000"},     {"1/2/93", "01/02/1993"},
      {"01/05/1993", "01/05/1993"}, {"12/31/2068", "12/31/2068"},   {"1993-01-04", "01/04/1993"},
      {"02/30/93", "02/30/93"},     {"02/29/1900", "02/29/1900"},   {"01/02/1968", "01/02/1968"},
      {"2069-01-01", "2069-01-01"}, {"01/02/93xyz", "01/02/93xyz"}, {"13/01/93", "13/01/93"},
  };
  for (const auto& c : cases) {
    const std::string svg = chartOf(std::string(c.typed) + "   5\r\n");
    const std::string shown = c.shown;
    EXPECT_NE(svg.find(">TICK.PRN: 1 record, " + shown + "</text>"), std::string::npos) << c.typed;
    const std::vector<Label> labels = dateLabels(svg);
    ASSERT_EQ(labels.size(), 1u) << c.typed;
    EXPECT_EQ(labels[0].text, shown);
    EXPECT_NE(readoutOf(svg).find(">last record " + shown + ": tick 5,"), std::string::npos) << readoutOf(svg);
  }
  // From one century to the next, in order.
  const std::string svg = chartOf("12/31/99   5\r\n01/01/00   6\r\n");
  EXPECT_NE(svg.find(">TICK.PRN: 2 records, 12/31/1999 to 01/01/2000</text>"), std::string::npos);
  const std::vector<Label> labels = dateLabels(svg);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text + " " + labels[1].text, "12/31/1999 01/01/2000");
}

// Bars as wide as a record's column, with a small gap while records are
// few; in a crowded chart the bars meet.
TEST(Chart, BarsAreAsWideAsTheirColumns) {
  const struct {
    int records;
    const char* width;
  } cases[] = {{1, "864"}, {5, "172.8"}, {24, "36"}, {100, "8.7"}, {540, "2"}, {1080, "1"}, {3000, "1"}};
  for (const auto& c : cases) {
    const std::string bars = elementOf(chartOf(numberedLog(c.records)), "<path fill=\"none\" stroke=\"#56B4E9\"");
    EXPECT_NE(bars.find(std::string("stroke-width=\"") + c.width + "\""), std::string::npos)
        << c.records << bars.substr(0, 80);
  }
}

// --last N evaluates the whole log, as the report does, and draws its last
// N records; N of the log's length or more draws it all.
TEST(Chart, LastDrawsTheEndOfTheWholeEvaluation) {
  const std::string log = numberedLog(300);
  ScratchDir dir;
  dir.write("TICK.PRN", log);
  ASSERT_EQ(runProgram("", {"chart"}).status, 0);
  const std::string whole = dir.read("CHART.SVG");
  ASSERT_EQ(runProgram("24").status, 52);  // an evaluation, then the menu's Exit
  const std::string report = dir.read("OUTPUT");
  // The report's last line: the date, the tick and the indicator value.
  const std::string lastLine = report.substr(report.rfind('\n') + 1);
  char date[16], value[16];
  int tick = 0;
  ASSERT_EQ(std::sscanf(lastLine.c_str(), "%15s %d %15s", date, &tick, value), 3) << lastLine;
  const std::string readout = readoutOf(whole);
  EXPECT_NE(readout.find(">last record " + withFourDigitYear(date) + ": tick " + std::to_string(tick) + ", trend "),
            std::string::npos)
      << readout;
  EXPECT_NE(readout.find(std::string(", indicator ") + value + "</text>"), std::string::npos) << readout;

  for (int last : {1, 5, 100, 299}) {
    SCOPED_TRACE(::testing::Message() << "--last " << last);
    RunResult run = runProgram("", {"chart", "--last", std::to_string(last)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
    const std::string svg = dir.read("CHART.SVG");
    const std::string title = "TICK.PRN: the last " + std::to_string(last) + " of 300 records, ";
    EXPECT_NE(svg.find(title), std::string::npos);
    EXPECT_EQ(readoutOf(svg), readout);
    EXPECT_EQ(svg.find("no trend before"), std::string::npos);
    EXPECT_EQ(svg.find("no indicator value before"), std::string::npos);
    EXPECT_EQ(numberOfDate(dateLabels(svg).front().text), 301 - last);
  }
  for (const char* all : {"300", "301", "99999999999999999999999"}) {
    EXPECT_EQ(runProgram("", {"chart", "--last", all}).status, 0);
    EXPECT_EQ(dir.read("CHART.SVG"), whole) << all;
  }
  EXPECT_EQ(runProgram("", {"chart", "--last=5"}).status, 0);
  EXPECT_NE(dir.read("CHART.SVG").find("TICK.PRN: the last 5 of 300 records, "), std::string::npos);
  EXPECT_EQ(dir.read("TICK.PRN"), log);
}

// N is a positive whole number in decimal digits; anything else is named,
// with status 2, and leaves an earlier chart as it was.
TEST(Chart, LastNeedsAPositiveWholeNumber) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"chart", "--last", "0"}, "zephalon: --last needs N, a positive whole number, not '0'\n"},
      {{"chart", "--last", "000"}, "zephalon: --last needs N, a positive whole number, not '000'\n"},
      {{"chart", "--last", "-5"}, "zephalon: --last needs N, a positive whole number, not '-5'\n"},
      {{"chart", "--last", "+5"}, "zephalon: --last needs N, a positive whole number, not '+5'\n"},
      {{"chart", "--last", " 5"}, "zephalon: --last needs N, a positive whole number, not ' 5'\n"},
      {{"chart", "--last", "5x"}, "zephalon: --last needs N, a positive whole number, not '5x'\n"},
      {{"chart", "--last", "1e3"}, "zephalon: --last needs N, a positive whole number, not '1e3'\n"},
      {{"chart", "--last", "0x10"}, "zephalon: --last needs N, a positive whole number, not '0x10'\n"},
      {{"chart", "--last", ""}, "zephalon: --last needs N, a positive whole number, not ''\n"},
      {{"chart", "--last", "\x1b[2J"}, "zephalon: --last needs N, a positive whole number, not '\\x1b[2J'\n"},
      {{"chart", "--last="}, "zephalon: --last needs N, a positive whole number, not ''\n"},
      {{"chart", "--last"}, "zephalon: --last needs N\n"},
      {{"chart", "--last", "5", "--last", "6"}, "zephalon: --last is given twice\n"},
      {{"chart", "--first", "5"}, "zephalon: chart takes no option '--first'\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", numberedLog(30));
    dir.write("CHART.SVG", "earlier chart");
    RunResult run = runProgram("", c.args);
    EXPECT_EQ(run.status, 2) << c.error;
    EXPECT_EQ(run.out, "") << c.error;
    EXPECT_EQ(run.err, std::string(c.error) + "Try 'zephalon --help'.\n");
    EXPECT_EQ(dir.read("CHART.SVG"), "earlier chart") << c.error;
    EXPECT_FALSE(dir.exists("CHART.TMP")) << c.error;
  }
}

// The indicator's extremes, +5 and -5, lie on their gridlines inside the
// lower panel's frame (rows 396 to 540), never on it.
TEST(Chart, TheIndicatorsExtremesLieInsideTheFrame) {
  const std::string svg = chartOf(testData("charts/long/TICK.PRN"));
  const std::string path = elementOf(svg, "<path fill=\"none\" stroke=\"#009E73\"");
  ASSERT_NE(path.find("d=\"M"), std::string::npos);
  double highest = 1e9, lowest = -1e9;
  // Each point is "M x y", "L x y" or "V y": the number before the next
  // letter or the end is a row.
  const std::string points = path.substr(path.find("d=\"") + 3);
  for (size_t at = points.find_first_of("MLV"); at != std::string::npos; at = points.find_first_of("MLV", at + 1)) {
    const size_t end = points.find_first_of("MLV\"", at + 1);
    const std::string point = points.substr(at + 1, end - at - 1);
    const double row = std::stod(point.substr(point.rfind(' ') == std::string::npos ? 0 : point.rfind(' ') + 1));
    highest = std::min(highest, row);
    lowest = std::max(lowest, row);
  }
  EXPECT_EQ(highest, 408);  // +5
  EXPECT_EQ(lowest, 528);   // -5
  EXPECT_NE(svg.find(">5</text>"), std::string::npos);
  EXPECT_NE(svg.find(">-5</text>"), std::string::npos);
}
