// zephalon show, run end to end: its rows those of the export and the
// report of the same log, in the columns it documents; the notes of a short
// log; --last; dates shown safely; the failures; and no file written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The fields of a row of TICKS.CSV; the logs here hold no quoted field.
std::vector<std::string> fieldsOf(const std::string& row) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma; (comma = row.find(',', start)) != std::string::npos; start = comma + 1) {
    fields.push_back(row.substr(start, comma - start));
  }
  fields.push_back(row.substr(start));
  return fields;
}

// A row as show's header says it lays one out: the date left-aligned in
// 11 columns, the tick and the trend right-aligned in 6, the indicator
// in 9, two blanks apart, and nothing after the last value.
std::string rowOf(const std::string& date, const std::string& tick, const std::string& trend,
                  const std::string& indicator) {
  char row[128];
  std::snprintf(row, sizeof row, "%-11s  %6s  %6s  %9s", date.c_str(), tick.c_str(), trend.c_str(), indicator.c_str());
  std::string text = row;
  return text.erase(text.find_last_not_of(' ') + 1);
}

const char* const kHeader = "Date           Tick   Trend  Indicator";

// A day as the summary names it, mm/dd/yyyy, from the export's ISO 8601
// date of its record (yyyy-mm-dd).
std::string summaryDate(const std::string& iso) {
  return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4);
}

// The rows that the export's TICKS.CSV gives, in show's layout.
std::vector<std::string> exportedRows(const ScratchDir& dir) {
  EXPECT_EQ(runProgram("", {"export"}).status, 0);
  std::vector<std::string> rows;
  const std::vector<std::string> lines = linesOf(dir.read("TICKS.CSV"));
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = fieldsOf(lines[i]);
    rows.push_back(rowOf(f[1], f[2], f[3], f[4]));
  }
  return rows;
}

RunResult show(const std::vector<std::string>& words = {}) {
  std::vector<std::string> args = {"show"};
  args.insert(args.end(), words.begin(), words.end());
  return runProgram("", args);
}

// Every file of the folder, with its bytes.
std::map<std::string, std::string> filesOf(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    files[name] = dir.read(name);
  }
  return files;
}

}  // namespace

// The rows are the last N of the export, its trend and indicator those of
// a first evaluation, and the report's dates, ticks and values; the
// summary names the whole log.
TEST(Show, ItsRowsAreTheLastOfTheExportAndOfTheReport) {
  ScratchDir dir;
  dir.write("TICK.PRN", swingingLog(30));
  const struct {
    std::vector<std::string> words;
    size_t rows;
  } cases[] = {
      {{}, 10},
      {{"--last", "1"}, 1},
      {{"--last=7"}, 7},
      {{"--last", "29"}, 29},
      {{"--last", "30"}, 30},
      {{"--last", "31"}, 30},
      {{"--last", "99999999999999999999999"}, 30},
  };
  std::vector<RunResult> runs;
  for (const auto& c : cases) runs.push_back(show(c.words));
  // What show wrote, beside the export and the report made after it.
  const std::vector<std::string> rows = exportedRows(dir);
  ASSERT_EQ(rows.size(), 30u);
  ASSERT_EQ(runProgram("", {"evaluate"}).status, 0);
  const std::vector<std::string> report = linesOf(dir.read("OUTPUT"));
  ASSERT_EQ(report.size(), 32u);  // a header, an empty line, a line per record
  const std::vector<std::string> last = fieldsOf(linesOf(dir.read("TICKS.CSV")).back());
  const std::string summary = "30 records, 01/01/1993 to " + summaryDate(last[0]) + "; last indicator value " +
                              last[4] + " on " + summaryDate(last[0]);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const RunResult& run = runs[i];
    SCOPED_TRACE(::testing::Message() << cases[i].rows << " rows");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), cases[i].rows + 2);
    EXPECT_EQ(lines.front(), kHeader);
    EXPECT_EQ(lines.back(), summary);
    for (size_t row = 0; row < cases[i].rows; ++row) {
      const size_t record = 30 - cases[i].rows + row;
      EXPECT_EQ(lines[row + 1], rows[record]);
      // The report's line of that record: its date, its tick, its value.
      std::istringstream words(report[record + 2]);
      std::string date, tick, value;
      words >> date >> tick >> value;
      std::istringstream shown(lines[row + 1]);
      std::string shownDate, shownTick, trend, shownValue;
      shown >> shownDate >> shownTick >> trend >> shownValue;
      EXPECT_EQ(shownDate + " " + shownTick + " " + shownValue, date + " " + tick + " " + value);
    }
  }
  EXPECT_EQ(dir.read("TICK.PRN"), swingingLog(30));
}

// The seed's records have no trend and the first 23 no indicator value:
// their cells are blank, and a log too short for either says why, in the
// chart's words.
TEST(Show, AShortLogSaysWhyAValueIsMissing) {
  const struct {
    int records;
    bool trend, value;  // some record has one
  } cases[] = {
      {0, false, false}, {1, false, false}, {5, false, false}, {10, false, false},
      {11, true, false}, {23, true, false}, {24, true, true},  {30, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.records << " records");
    ScratchDir dir;
    dir.write("TICK.PRN", swingingLog(c.records));
    const RunResult run = show({"--last", "30"});
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> rows = exportedRows(dir);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), c.records == 0 ? 1u : rows.size() + 2);
    std::string summary = "no records";
    std::vector<std::string> last;
    if (c.records > 0) {
      EXPECT_EQ(lines.front(), kHeader);
      for (size_t row = 0; row < rows.size(); ++row) EXPECT_EQ(lines[row + 1], rows[row]);
      const std::string first = fieldsOf(linesOf(dir.read("TICKS.CSV"))[1])[0];
      last = fieldsOf(linesOf(dir.read("TICKS.CSV")).back());
      summary = std::to_string(c.records) + (c.records == 1 ? " record, " : " records, ") + summaryDate(first);
      if (c.records > 1) summary += " to " + summaryDate(last[0]);
    }
    if (!c.trend) summary += "; no trend before record 11";
    if (c.value) {
      ASSERT_NE(last[4], "");
      summary += "; last indicator value " + last[4] + " on " + summaryDate(last[0]);
    } else {
      summary += "; no indicator value before record 24";
    }
    EXPECT_EQ(lines.back(), summary);
  }
}

// N is read by the chart's rule: anything but a positive whole number is
// named, with status 2, and nothing is shown.
TEST(Show, LastNeedsAPositiveWholeNumber) {
  const struct {
    std::vector<std::string> words;
    const char* error;
  } cases[] = {
      {{"--last", "0"}, "zephalon: --last needs N, a positive whole number, not '0'\n"},
      {{"--last", "-5"}, "zephalon: --last needs N, a positive whole number, not '-5'\n"},
      {{"--last", "+5"}, "zephalon: --last needs N, a positive whole number, not '+5'\n"},
      {{"--last", "5x"}, "zephalon: --last needs N, a positive whole number, not '5x'\n"},
      {{"--last", "1e3"}, "zephalon: --last needs N, a positive whole number, not '1e3'\n"},
      {{"--last="}, "zephalon: --last needs N, a positive whole number, not ''\n"},
      {{"--last", "\x1b[2J"}, "zephalon: --last needs N, a positive whole number, not '\\x1b[2J'\n"},
      {{"--last"}, "zephalon: --last needs N\n"},
      {{"--last", "5", "--last", "6"}, "zephalon: --last is given twice\n"},
      {{"now"}, "zephalon: show takes no operand 'now'\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", swingingLog(30));
    const RunResult run = show(c.words);
    EXPECT_EQ(run.status, 2) << c.error;
    EXPECT_EQ(run.out, "") << c.error;
    EXPECT_EQ(run.err, std::string(c.error) + "Try 'zephalon --help'.\n");
  }
}

// A date's control bytes and bytes that are no UTF-8 show as escapes, as
// every word from outside does, in the table and in the summary; its
// columns are those it takes on a terminal (a wide character two).
TEST(Show, DatesAreShownSafely) {
  ScratchDir dir;
  dir.write("TICK.PRN",
            "01/02\x1b[2J   5\r\n"
            "\xff"
            "01/03/93   -6\r\n"
            "\xe6\x97\xa5\xe4\xbb\x98   7\r\n"
            "\xc2\x9b"
            "1m   8\r\n");
  const RunResult run = show();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            std::string(kHeader) +
                "\n"
                "01/02\\x1b[2J       5\n"
                "\\xff01/03/93      -6\n"
                "\xe6\x97\xa5\xe4\xbb\x98              7\n"
                "\\xc2\\x9b1m        8\n"
                "4 records, 01/02\\x1b[2J to \\xc2\\x9b1m; no trend before record 11; no indicator value before "
                "record 24\n");
}

// A log that cannot be opened or read is status 2, standard output that
// cannot be written status 1, each named as grep names it.
TEST(Show, WhatCannotBeReadOrWrittenIsNamed) {
  const struct {
    const char* name;
    std::optional<Obstacle> log;  // in the log's place; none: no log, or the bytes below
    const char* bytes;
    const char* outputFile;
    int status;
    const char* error;
  } cases[] = {
      {"no log", {}, nullptr, "", 2, "zephalon: cannot open TICK.PRN: No such file or directory\n"},
      {"a directory", Obstacle::directory, nullptr, "", 2, "zephalon: cannot open TICK.PRN: Is a directory\n"},
      {"a read error", Obstacle::unreadable, nullptr, "", 2, "zephalon: cannot read TICK.PRN: Input/output error\n"},
      {"a full disk",
       {},
       "01/01/93   1\r\n",
       "/dev/full",
       1,
       "zephalon: cannot write standard output: No space left on device\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (c.log) {
      ASSERT_TRUE(placeObstacle("TICK.PRN", *c.log)) << c.name;
    }
    if (c.bytes != nullptr) dir.write("TICK.PRN", c.bytes);
    RunOptions options;
    options.outputFile = c.outputFile;
    const RunResult run = runProgram("", {"show"}, options);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, c.error) << c.name;
  }
}

// Show writes no file: every file of the folder keeps its bytes and none
// is added; where the folder has no lock file yet, its shared lock makes
// the empty ZEPHALON.LCK, as every command's lock does.
TEST(Show, WritesNoFile) {
  ScratchDir dir;
  dir.write("TICK.PRN", swingingLog(40));
  dir.write("OUTPUT", "report");
  dir.write("SPRDSHT.FIL", "0.7332\r\n");
  dir.write("TICKS.CSV", "export");
  dir.write("CHART.SVG", "chart");
  dir.write(kPrinterFile, "printed");
  dir.write("ZEPHALON.LCK", "");
  const auto before = filesOf(dir);
  ASSERT_EQ(show().status, 0);
  ASSERT_EQ(show({"--last", "40"}).status, 0);
  EXPECT_EQ(filesOf(dir), before);

  ScratchDir alone;
  alone.write("TICK.PRN", swingingLog(40));
  ASSERT_EQ(show().status, 0);
  const std::map<std::string, std::string> after = {{"TICK.PRN", swingingLog(40)}, {"ZEPHALON.LCK", ""}};
  EXPECT_EQ(filesOf(alone), after);
}

// The table shows each record as the evaluation reads it, its date as
// typed; the summary names a day of the calendar in any of the log's date
// forms with its year in four digits, as the chart's title does, so that a
// log of both centuries reads in order, and any other date as it stands.
// A blank line is a record whose date and tick are those its slots last
// got (none here: a blank date, the tick 0); a line of one word a record
// whose tick is its slot's.
TEST(Show, TheSummaryNamesDaysAsTheChartsTitleAndTheRowsAsTyped) {
  const struct {
    const char* name;
    const char* log;
    const char* out;
  } cases[] = {
      {"both centuries", "12/31/99   5\r\n01/01/00   -3\r\n",
       "12/31/99          5\n"
       "01/01/00         -3\n"
       "2 records, 12/31/1999 to 01/01/2000; no trend before record 11; no indicator value before record 24\n"},
      {"the log's date forms", "1/5/27   5\r\n2027-01-06   4\r\n01/07/2027   3\r\n",
       "1/5/27            5\n"
       "2027-01-06        4\n"
       "01/07/2027        3\n"
       "3 records, 01/05/2027 to 01/07/2027; no trend before record 11; no indicator value before record 24\n"},
      {"no day of the calendar", "02/29/93   5\r\n13/45/92   2\r\n",
       "02/29/93          5\n"
       "13/45/92          2\n"
       "2 records, 02/29/93 to 13/45/92; no trend before record 11; no indicator value before record 24\n"},
      {"a blank line and a line of one word", "01/01/93   5\r\n\r\n01/03/93   7\r\n01/04/93\r\n",
       "01/01/93          5\n"
       "                  0\n"
       "01/03/93          7\n"
       "01/04/93          0\n"
       "4 records, 01/01/1993 to 01/04/1993; no trend before record 11; no indicator value before record 24\n"},
      {"a blank last line", "01/01/93   5\r\n01/02/93   6\r\n   \r\n",
       "01/01/93          5\n"
       "01/02/93          6\n"
       "                  0\n"
       "3 records, 01/01/1993 to (no date); no trend before record 11; no indicator value before record 24\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", c.log);
    const RunResult run = show();
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.out, std::string(kHeader) + "\n" + c.out) << c.name;
    EXPECT_EQ(run.err, linesNoteOfCheck()) << c.name;
  }
}

// In the main phase a blank line shows the date of five records before and
// the tick of ten, and a line of one word that tick; their trends are the
// export's, and the summary's last indicator value that of the last record
// with one.
TEST(Show, OddLinesInTheMainPhaseShowWhatTheirSlotsHold) {
  ScratchDir dir;
  std::string log = swingingLog(26);
  log += "\r\n01/27/93\r\n";  // records 27 and 28
  dir.write("TICK.PRN", log);
  const RunResult run = show({"--last", "3"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "zephalon: note: TICK.PRN has 2 lines to look at; see zephalon check\n");
  const std::vector<std::string> rows = exportedRows(dir);
  ASSERT_EQ(rows.size(), 28u);
  const std::vector<std::string> lines = linesOf(run.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], rows[25]);
  EXPECT_EQ(lines[2], rows[26]);
  EXPECT_EQ(lines[3], rows[27]);
  // Record 27 fills the date slot of record 22 and the tick slot of record
  // 17; record 28 the tick slot of record 18.
  const std::vector<std::string> typed = linesOf(swingingLog(26));
  std::istringstream r22(typed[21]), r17(typed[16]), r18(typed[17]);
  std::string date22, tick22, date17, tick17, date18, tick18;
  r22 >> date22 >> tick22;
  r17 >> date17 >> tick17;
  r18 >> date18 >> tick18;
  std::istringstream blank(lines[2]), oneWord(lines[3]);
  std::string shownDate, shownTick;
  blank >> shownDate >> shownTick;
  EXPECT_EQ(shownDate + " " + shownTick, date22 + " " + tick17);
  oneWord >> shownDate >> shownTick;
  EXPECT_EQ(shownDate + " " + shownTick, "01/27/93 " + tick18);
  const std::vector<std::string> last = fieldsOf(linesOf(dir.read("TICKS.CSV")).back());
  ASSERT_NE(last[4], "");
  EXPECT_EQ(lines[4], "28 records, 01/01/1993 to 01/27/1993; last indicator value " + last[4] + " on 01/27/1993");
}
