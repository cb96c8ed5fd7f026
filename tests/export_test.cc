// zephalon export, run end to end: TICKS.CSV row by row, its values those
// of a first evaluation, and an earlier TICKS.CSV kept whole on a failure.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

const char* const kHeader = "date,typed,tick,trend,indicator\r\n";

// The fields of column `column` (from 0) of each row after the header; the
// rows here hold no quoted field.
std::vector<std::string> columnOf(const std::string& csv, size_t column) {
  std::vector<std::string> values;
  std::istringstream rows(csv);
  std::string row;
  std::getline(rows, row);
  while (std::getline(rows, row)) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    size_t start = 0;
    for (size_t i = 0; i < column; ++i) start = row.find(',', start) + 1;
    values.push_back(row.substr(start, row.find(',', start) - start));
  }
  return values;
}

}  // namespace

TEST(Export, EachRecordIsARowOfItsDateTypedTextTickTrendAndIndicator) {
  struct Case {
    const char* what;
    std::string log;
    std::string rows;
  } cases[] = {
      {"an empty log", "", ""},
      {"the seed phase has no trend", "01/02/93   300\r\n01/04/1993   -45\r\n",
       "1993-01-02,01/02/93,300,,\r\n1993-01-04,01/04/1993,-45,,\r\n"},
      {"ticks of every width",
       "01/01/93   -32768\r\n01/02/93   32767\r\n01/03/93   -1\r\n01/04/93   9\r\n01/05/93   10\r\n01/06/93   "
       "99\r\n01/07/93   100\r\n01/08/93   999\r\n01/09/93   1000\r\n01/10/93   9999\r\n",
       "1993-01-01,01/01/93,-32768,,\r\n1993-01-02,01/02/93,32767,,\r\n1993-01-03,01/03/93,-1,,\r\n1993-01-04,01/04/"
       "93,9,,\r\n1993-01-05,01/05/93,10,,\r\n1993-01-06,01/06/93,99,,\r\n1993-01-07,01/07/93,100,,\r\n1993-01-08,01/"
       "08/93,999,,\r\n1993-01-09,01/09/93,1000,,\r\n1993-01-10,01/10/93,9999,,\r\n"},
      {"every date form read", "1/2/93   1\r\n1993-01-04   2\r\n1/5/1993   3\r\n",
       "1993-01-02,1/2/93,1,,\r\n1993-01-04,1993-01-04,2,,\r\n1993-01-05,1/5/1993,3,,\r\n"},
      {"dates that are no day of the calendar", "02/30/93   1\r\n99/99/99   2\r\n01/02/93xyz   3\r\n",
       ",02/30/93,1,,\r\n,99/99/99,2,,\r\n,01/02/93xyz,3,,\r\n"},
      {"dates outside the log's years", "01/02/1968   1\r\n2069-01-01   2\r\n",
       ",01/02/1968,1,,\r\n,2069-01-01,2,,\r\n"},
      {"a comma and a quote are quoted", "a,b   1\r\nsay\"hi\"   2\r\n", ",\"a,b\",1,,\r\n,\"say\"\"hi\"\"\",2,,\r\n"},
      {"bytes that are no UTF-8", "\xff\xfe\xc3\xa9   1\r\n", ",??\xc3\xa9,1,,\r\n"},
      {"a blank line shows the slots it left", "01/02/93   300\r\n\r\n", "1993-01-02,01/02/93,300,,\r\n,,0,,\r\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", c.log);
    RunResult run = runProgram("", {"export"});
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_EQ(dir.read("TICKS.CSV"), kHeader + c.rows) << c.what;
    EXPECT_EQ(dir.read("TICK.PRN"), c.log) << c.what;
    EXPECT_FALSE(dir.exists("TICKS.TMP")) << c.what;
  }
}

TEST(Export, ItsValuesAreThoseOfAFirstEvaluation) {
  ScratchDir dir;
  dir.write("TICK.PRN", swingingLog(400));
  // An evaluation before it leaves the export as it is: a fresh ring each time.
  ASSERT_EQ(runProgram("", {"evaluate"}).status, 0);
  ASSERT_EQ(runProgram("", {"export"}).status, 0);
  const std::string first = dir.read("TICKS.CSV");
  const std::string sheet = dir.read("SPRDSHT.FIL");
  ASSERT_EQ(runProgram("", {"export"}).status, 0);
  EXPECT_EQ(dir.read("TICKS.CSV"), first);

  // The indicator column, its empty fields left out, is the series that
  // SPRDSHT.FIL got from that first evaluation.
  std::string indicators;
  for (const std::string& value : columnOf(first, 4)) {
    if (!value.empty()) indicators += value + "\r\n";
  }
  EXPECT_FALSE(indicators.empty());
  EXPECT_EQ(indicators, sheet);

  // The ticks are the log's, and a trend from the eleventh record on.
  const std::vector<std::string> ticks = columnOf(first, 2);
  const std::vector<std::string> trends = columnOf(first, 3);
  ASSERT_EQ(ticks.size(), 400u);
  for (size_t i = 0; i < ticks.size(); ++i) {
    const int tick = static_cast<int>(i * 37 % 401) - 200;
    EXPECT_EQ(ticks[i], std::to_string(tick == 0 ? 5 : tick)) << i;
    EXPECT_EQ(trends[i].empty(), i < 10) << i;
  }
}

TEST(Export, AFailureLeavesAnEarlierExportWholeAndNoTemporaryFile) {
  ScratchDir dir;
  dir.write("TICKS.CSV", "an earlier export\r\n");
  RunResult run = runProgram("", {"export"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zephalon: cannot open TICK.PRN: No such file or directory\n");
  EXPECT_EQ(dir.read("TICKS.CSV"), "an earlier export\r\n");

  dir.write("TICK.PRN", swingingLog(2000));
  RunOptions full;
  full.fileSizeLimit = 4096;
  run = runProgram("", {"export"}, full);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("zephalon: cannot write TICKS", 0), 0u) << run.err;
  EXPECT_EQ(dir.read("TICKS.CSV"), "an earlier export\r\n");
  EXPECT_FALSE(dir.exists("TICKS.TMP"));
}
