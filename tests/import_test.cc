// zephalon import, run end to end: what each file of readings adds to the
// log, or why nothing was added; and the log's end repaired first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

struct Case {
  const char* what;
  std::string file;
  std::vector<std::string> options;
  std::string log;  // TICK.PRN before; "-" for none
  int status;
  std::string err;
  std::string added;      // what TICK.PRN gains
  std::string more = "";  // the summary's parts after the records added
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("in.csv", c.file);
    if (c.log != "-") dir.write("TICK.PRN", c.log);
    std::vector<std::string> args = {"import", "in.csv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult run = runProgram("", args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(dir.read("in.csv"), c.file) << c.what;  // never written
    EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << c.what;
    const std::string before = c.log == "-" ? "" : c.log;
    if (c.status != 0) {
      EXPECT_EQ(dir.exists("TICK.PRN"), c.log != "-") << c.what;
      if (c.log != "-") {
        EXPECT_EQ(dir.read("TICK.PRN"), before) << c.what;
      }
      continue;
    }
    EXPECT_EQ(dir.read("TICK.PRN"), before + c.added) << c.what;
    int records = 0;  // each record holds its one run of three blanks
    for (size_t at = c.added.find("   "); at != std::string::npos; at = c.added.find("   ", at + 3)) ++records;
    const std::string count = std::to_string(records) + (records == 1 ? " record" : " records");
    EXPECT_EQ(run.out, count + " added to TICK.PRN" + c.more + ".\n") << c.what;
  }
}

}  // namespace

TEST(Import, EachFormOfFileAddsItsRecordsInTheLogsOwnForm) {
  const std::string two = "01/02/93   300\r\n01/04/93   -45\r\n";
  runCases({
      {"commas", "01/02/93,300\n01/04/93,-45\n", {}, "-", 0, "", two},
      {"CR LF", "01/02/93,300\r\n01/04/93,-45\r\n", {}, "-", 0, "", two},
      {"no last line end", "01/02/93,300\n01/04/93,-45", {}, "-", 0, "", two},
      {"semicolons", "01/02/93;300\n01/04/93;-45\n", {}, "-", 0, "", two},
      {"tabs", "01/02/93\t300\n01/04/93\t-45\n", {}, "-", 0, "", two},
      {"blanks", "  01/02/93   300\n01/04/93 -45  \n", {}, "-", 0, "", two},
      {"quoted", "\"01/02/93\",\"300\"\n\"01/04/93\",\"-45\"\n", {}, "-", 0, "", two},
      {"empty lines skipped", "\n01/02/93,300\n\r\n   \n01/04/93,-45\n\n", {}, "-", 0, "", two},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "01/02/93,300\n01/04/93,-45\n",
       {},
       "-",
       0,
       "",
       two},
      {"every date form",
       "1/2/93,300\n01/04/1993,-45\n1/5/1993,7\n1993-01-06,8\n",
       {},
       "-",
       0,
       "",
       two + "01/05/93   7\r\n01/06/93   8\r\n"},
      {"the century window",
       "12/31/99,1\n01/01/00,2\n2068-12-31,3\n",
       {},
       "-",
       0,
       "",
       "12/31/99   1\r\n01/01/00   2\r\n12/31/68   3\r\n"},
      {"fractions of zeros", "01/02/93,300.00\n01/04/93,-45.0\n", {}, "-", 0, "", two},
      {"newest first, taken in reverse", "01/04/93,-45\n01/02/93,300\n", {}, "-", 0, "", two},
      {"a header of date and tick", "date,tick\n01/02/93,300\n01/04/93,-45\n", {}, "-", 0, "", two},
      {"a data source's export, its closes",
       "Date,Open,High,Low,Close,Adj Close,Volume\n1993-01-02,1,2,3,300.00,4,5\n1993-01-04,1,2,3,-45.00,4,5\n",
       {},
       "-",
       0,
       "",
       two},
      {"a tick column before close", "Close,Tick,DATE\n1,300,01/02/93\n2,-45,01/04/93\n", {}, "-", 0, "", two},
      {"a header of two other names", "Day,Value\n01/02/93,300\n01/04/93,-45\n", {}, "-", 0, "", two},
      {"--column by name, any case",
       "Date,Open,Close\n01/02/93,300,1\n01/04/93,-45,2\n",
       {"--column", "OPEN"},
       "-",
       0,
       "",
       two},
      {"--column by number", "01/02/93,1,300\n01/04/93,2,-45\n", {"--column", "3"}, "-", 0, "", two},
      {"--column=N", "01/02/93,1,300\n01/04/93,2,-45\n", {"--column=3"}, "-", 0, "", two},
      {"after its latest date in any form",
       "01/05/93,5\n",
       {},
       "1993-01-04   1\r\n1/3/93   2\r\n02/30/93   3\r\n",
       0,
       "",
       "01/05/93   5\r\n"},
      {"after the log's latest date",
       "01/05/93,5\n",
       {},
       "01/04/93   1\r\nxx/yy/zz   2\r\n",
       0,
       "",
       "01/05/93   5\r\n"},
      {"empty fields at a line's end do not count",
       "Date,Close,\n01/02/93,300,\n01/04/93,-45, ,\n",
       {},
       "-",
       0,
       "",
       two},
      {"a trailing comma without a header", "01/02/93,300,\n01/04/93,-45,\n", {}, "-", 0, "", two},
      {"a name twice that names neither the date nor the tick",
       "Date,Tick,Close,Close\n01/02/93,300,1,1\n01/04/93,-45,2,2\n",
       {},
       "-",
       0,
       "",
       two},
      {"a header alone", "Date,Close\n", {}, "01/04/93   1\r\n", 0, "", ""},
      {"an empty file", "", {}, "-", 0, "", ""},
  });
}

TEST(Import, TheLogsEndIsRepairedAsTheDialogueRepairsIt) {
  runCases({
      {"no line end", "01/05/93,5\n", {}, "01/04/93   1", 0, "", "\r\n01/05/93   5\r\n"},
      {"a lone CR", "01/05/93,5\n", {}, "01/04/93   1\r", 0, "", "\n01/05/93   5\r\n"},
  });
  // Trailing end marks go: the records stand where the reader sees them.
  ScratchDir dir;
  dir.write("in.csv", "01/05/93,5\n");
  dir.write("TICK.PRN", "01/04/93   1\r\n\x1A\x1A");
  RunResult run = runProgram("", {"import", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("TICK.PRN"), "01/04/93   1\r\n01/05/93   5\r\n");
}

TEST(Import, EveryLineRefusedIsNamedAndNothingIsAdded) {
  const std::string nothing = "nothing imported\n";
  runCases({
      {"more fields without --column",
       "01/02/93,1,250\n",
       {},
       "-",
       1,
       "in.csv:1: more fields than a date and a tick (--column chooses the tick's): '01/02/93,1,250'\n" + nothing,
       ""},
      {"no tick", "01/02/93\n", {}, "-", 1, "in.csv:1: no tick (field 2): '01/02/93'\n" + nothing, ""},
      {"no tick in its column",
       "Date,Close\n01/02/93,1\n01/03/93\n",
       {},
       "-",
       1,
       "in.csv:3: no tick (field 2): '01/03/93'\n" + nothing,
       ""},
      {"no date in its column",
       "Close,Date\n1,01/02/93\n2\n",
       {},
       "-",
       1,
       "in.csv:3: no date (field 2): '2'\n" + nothing,
       ""},
      {"a fraction",
       "01/02/93,512.5\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '512.5' has a fraction: a tick is a whole count\n" + nothing,
       ""},
      {"a tick out of range",
       "01/02/93,40000\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '40000' is not a number from -32768 to 32767 other than 0\n" + nothing,
       ""},
      {"a zero tick",
       "01/02/93,0\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '0' is not a number from -32768 to 32767 other than 0\n" + nothing,
       ""},
      {"a thousands separator",
       "01/02/93,\"1,250\"\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '1,250' is not a number from -32768 to 32767 other than 0\n" + nothing,
       ""},
      {"no date form",
       "1993/01/02,5\n",
       {},
       "-",
       1,
       "in.csv:1: the date '1993/01/02' is not mm/dd/yy, m/d/yy, mm/dd/yyyy, m/d/yyyy or yyyy-mm-dd\n" + nothing,
       ""},
      {"no calendar day",
       "02/29/93,5\n",
       {},
       "-",
       1,
       "in.csv:1: the date '02/29/93' is no day of the calendar\n" + nothing,
       ""},
      {"outside the years",
       "01/02/1968,5\n",
       {},
       "-",
       1,
       "in.csv:1: the date '01/02/1968' is outside 1969 to 2068, the years the log's two-digit years name\n" + nothing,
       ""},
      {"an open quote",
       "\"01/02/93,5\n",
       {},
       "-",
       1,
       "in.csv:1: a quote not closed on its line: '\"01/02/93,5'\n" + nothing,
       ""},
      {"text after a quote",
       "\"01/02/93\"x,5\n",
       {},
       "-",
       1,
       "in.csv:1: more after a closing quote: '\"01/02/93\"x,5'\n" + nothing,
       ""},
      {"a control byte shown safely",
       "01/02/93,\x1b]0;x\a\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '\\x1b]0;x\\x07' is not a number from -32768 to 32767 other than 0\n" + nothing,
       ""},
      {"a line too long",
       "01/02/93," + std::string(5000, '1') + "\n",
       {},
       "-",
       1,
       "in.csv:1: a line longer than 4096 bytes\n" + nothing,
       ""},
      {"every failing line, with good ones between",
       "01/02/93,1\n01/03/93,x\n01/04/93,2\n01/05/93\n01/06/93,3\n",
       {},
       "01/01/93   1\r\n",
       1,
       "in.csv:2: the tick 'x' is not a number from -32768 to 32767 other than 0\n"
       "in.csv:4: no tick (field 2): '01/05/93'\n" +
           nothing,
       ""},
      {"out of order, both lines named",
       "01/02/93,1\n01/04/93,2\n01/03/93,3\n01/05/93,4\n",
       {},
       "-",
       1,
       "in.csv:3: the date '01/03/93' is not later than '01/04/93' on line 2\n" + nothing,
       ""},
      {"a date twice",
       "01/02/93,1\n1993-01-02,2\n",
       {},
       "-",
       1,
       "in.csv:2: the date '1993-01-02' is not later than '01/02/93' on line 1\n" + nothing,
       ""},
      {"newest first but for one",
       "01/05/93,1\n01/04/93,2\n01/06/93,3\n01/03/93,4\n01/02/93,5\n",
       {},
       "-",
       1,
       "in.csv:3: the date '01/06/93' is not earlier than '01/04/93' on line 2 (the file runs newest first)\n" +
           nothing,
       ""},
      // Every fault in one round: the order of the dates is judged over
      // every line whose date reads, whatever else is wrong with it.
      {"out of order beside a bad tick",
       "01/02/93,1\n01/04/93,x\n01/03/93,3\n",
       {},
       "-",
       1,
       "in.csv:2: the tick 'x' is not a number from -32768 to 32767 other than 0\n"
       "in.csv:3: the date '01/03/93' is not later than '01/04/93' on line 2\n" +
           nothing,
       ""},
      {"out of order, the line before it too wide",
       "01/02/93,1\n01/04/93,2,3\n01/03/93,3\n",
       {},
       "-",
       1,
       "in.csv:2: more fields than a date and a tick (--column chooses the tick's): '01/04/93,2,3'\n"
       "in.csv:3: the date '01/03/93' is not later than '01/04/93' on line 2\n" +
           nothing,
       ""},
      {"more fields than the header",
       "Date,Close\n01/02/93,1,250\n",
       {},
       "-",
       1,
       "in.csv:2: more fields than the header's 2 columns: '01/02/93,1,250'\n" + nothing,
       ""},
      {"a data source's export with thousands separators",
       "Date,Open,High,Low,Close,Volume\n01/02/93,1,250,1,260,1,240,1,255,9000\n",
       {},
       "-",
       1,
       "in.csv:2: more fields than the header's 6 columns: '01/02/93,1,250,1,260,1,240,1,255,9000'\n" + nothing,
       ""},
      {"more fields than the header, --column given",
       "Date,Open,Close\n01/02/93,1,2,3\n",
       {"--column", "Open"},
       "-",
       1,
       "in.csv:2: more fields than the header's 3 columns: '01/02/93,1,2,3'\n" + nothing,
       ""},
  });
}

TEST(Import, AnOverlappingHistoryAddsWhatIsNew) {
  // The log holds the 4th, 5th and 7th: it skipped the 6th.
  const std::string log = "01/04/93   1\r\n01/05/93   2\r\n01/07/93   3\r\n";
  const std::string nothing = "nothing imported\n";
  runCases({
      {"the days the log holds with their ticks are skipped",
       "01/04/93,1\n01/05/93,2\n01/07/93,3\n01/08/93,4\n01/09/93,5\n",
       {},
       log,
       0,
       "",
       "01/08/93   4\r\n01/09/93   5\r\n",
       "; 3 rows already in it"},
      {"in another form, with a fraction of zeros",
       "Date,Close\n1993-01-07,3.00\n1993-01-08,4.00\n",
       {},
       log,
       0,
       "",
       "01/08/93   4\r\n",
       "; 1 row already in it"},
      {"a day the log lacks is left out, with a note",
       "01/05/93,2\n01/06/93,9\n01/07/93,3\n01/08/93,4\n",
       {},
       log,
       0,
       "in.csv:2: the date '01/06/93' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n",
       "01/08/93   4\r\n",
       "; 2 rows already in it; 1 row left out"},
      {"days before the log's first are left out too",
       "1993-01-02,7\n1993-01-03,8\n1993-01-04,1\n",
       {},
       log,
       0,
       "in.csv:1: the date '1993-01-02' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n"
       "in.csv:2: the date '1993-01-03' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n",
       "",
       "; 1 row already in it; 2 rows left out"},
      {"a day the log holds with another tick: nothing imported",
       "01/05/93,2\n01/07/93,30\n01/08/93,4\n",
       {},
       log,
       1,
       "in.csv:2: the date '01/07/93' is line 3 of TICK.PRN with 3, not 30\n" + nothing,
       ""},
      {"each of them named, beside a note",
       "01/04/93,-1\n01/06/93,6\n01/07/93,-3\n",
       {},
       log,
       1,
       "in.csv:1: the date '01/04/93' is line 1 of TICK.PRN with 1, not -1\n"
       "in.csv:3: the date '01/07/93' is line 3 of TICK.PRN with 3, not -3\n"
       "in.csv:2: the date '01/06/93' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n" +
           nothing,
       ""},
      {"newest first, overlapping",
       "01/09/93,5\n01/08/93,4\n01/07/93,3\n01/05/93,2\n",
       {},
       log,
       0,
       "",
       "01/08/93   4\r\n01/09/93   5\r\n",
       "; 2 rows already in it"},
      {"newest first, with a day the log lacks",
       "01/08/93,4\n01/06/93,6\n01/05/93,2\n",
       {},
       log,
       0,
       "in.csv:2: the date '01/06/93' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n",
       "01/08/93   4\r\n",
       "; 1 row already in it; 1 row left out"},
      // The latest date is the log's latest, wherever it stands, not its last line's.
      {"a log whose latest date is not its last line",
       "01/05/93,2\n01/06/93,6\n01/08/93,4\n",
       {},
       "01/04/93   1\r\n01/07/93   3\r\n01/05/93   2\r\n",
       0,
       "in.csv:2: the date '01/06/93' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n",
       "01/08/93   4\r\n",
       "; 1 row already in it; 1 row left out"},
      {"before the latest date of a log out of order",
       "01/04/93,5\n",
       {},
       "01/05/93   1\r\n01/02/93   2\r\n",
       0,
       "in.csv:1: the date '01/04/93' is before the latest date of TICK.PRN, 01/05/93, which lacks it: left out\n",
       "",
       "; 1 row left out"},
      {"the log's dates in any form",
       "01/04/93,5\n",
       {},
       "1/3/93   1\r\n1993-01-04   2\r\n",
       1,
       "in.csv:1: the date '01/04/93' is line 2 of TICK.PRN with 2, not 5\n" + nothing,
       ""},
      {"the rows after the latest date go in only with the others",
       "01/04/93,5\n01/05/93,6\n",
       {},
       "01/04/93   1\r\n",
       1,
       "in.csv:1: the date '01/04/93' is line 1 of TICK.PRN with 1, not 5\n" + nothing,
       ""},
      // A day the log holds twice is matched with its first record.
      {"a day twice in the log, its first record's tick",
       "01/04/93,1\n01/05/93,2\n",
       {},
       "01/04/93   1\r\n01/04/93   7\r\n",
       0,
       "",
       "01/05/93   2\r\n",
       "; 1 row already in it"},
      {"a day twice in the log, its later record's tick",
       "01/04/93,7\n",
       {},
       "01/04/93   1\r\n01/04/93   7\r\n",
       1,
       "in.csv:1: the date '01/04/93' is line 1 of TICK.PRN with 1, not 7\n" + nothing,
       ""},
      {"the log's tick as the evaluation reads it",
       "01/04/93,3\n01/05/93,2\n",
       {},
       "01/04/93   +003\r\n",
       0,
       "",
       "01/05/93   2\r\n",
       "; 1 row already in it"},
      {"a record of the log without a tick",
       "01/04/93,5\n",
       {},
       "01/04/93\r\n01/05/93   2\r\n",
       1,
       "in.csv:1: the date '01/04/93' is line 1 of TICK.PRN with no tick, not 5\n" + nothing,
       ""},
      // The log's lines are counted by their line ends: a long line is read
      // as several records, and is still one line.
      {"the log's line, after a long one",
       "01/04/93,4\n",
       {},
       "01/03/93   1   " + std::string(100, 'x') + "\r\n01/04/93   3\r\n",
       1,
       "in.csv:1: the date '01/04/93' is line 2 of TICK.PRN with 3, not 4\n" + nothing,
       ""},
      {"a row with a bad tick is not matched",
       "01/04/93,x\n01/05/93,2\n",
       {},
       log,
       1,
       "in.csv:1: the tick 'x' is not a number from -32768 to 32767 other than 0\n" + nothing,
       ""},
  });
}

TEST(Import, AColumnThatCannotBeChosenIsAUsageError) {
  const std::string tryHelp = "Try 'zephalon --help'.\n";
  runCases({
      {"a name no header has",
       "Date,Open,Close\n01/02/93,1,2\n",
       {"--column", "Volume"},
       "-",
       2,
       "zephalon: in.csv has no column 'Volume'; its columns: Date, Open, Close\n" + tryHelp,
       ""},
      {"a name without a header",
       "01/02/93,1,2\n",
       {"--column", "Close"},
       "-",
       2,
       "zephalon: in.csv has no header line to find the column 'Close' in; give its number\n" + tryHelp,
       ""},
      {"a header naming no tick",
       "Date,Open,High\n01/02/93,1,2\n",
       {},
       "-",
       2,
       "zephalon: in.csv has no column named tick or close; choose the tick's with --column (its columns: Date, "
       "Open, High)\n" +
           tryHelp,
       ""},
      {"column 0",
       "01/02/93,1,2\n",
       {"--column", "0"},
       "-",
       2,
       "zephalon: --column takes a column's name or its number, from 1 to 256\n" + tryHelp,
       ""},
      {"the date's column",
       "01/02/93,1,2\n",
       {"--column", "1"},
       "-",
       2,
       "zephalon: --column names the date's column: the tick needs a column of its own\n" + tryHelp,
       ""},
      {"a number beyond the header's columns",
       "Date,Open,High,Low,Close,Volume\n01/02/93,1,2,3,4,5\n",
       {"--column", "7"},
       "-",
       2,
       "zephalon: in.csv has no column 7; its columns: Date, Open, High, Low, Close, Volume\n" + tryHelp,
       ""},
      {"a number of an empty field at the header's end",
       "Date,Close,\n01/02/93,1\n",
       {"--column", "3"},
       "-",
       2,
       "zephalon: in.csv has no column 3; its columns: Date, Close\n" + tryHelp,
       ""},
      {"the tick's column named twice",
       "Date,Close,Close\n01/02/93,1,2\n",
       {},
       "-",
       2,
       "zephalon: in.csv has two columns named 'Close' (2 and 3); choose the tick's with --column N\n" + tryHelp,
       ""},
      {"the column --column names twice, in any case",
       "Date,Open,OPEN,Close\n01/02/93,1,2,3\n",
       {"--column", "open"},
       "-",
       2,
       "zephalon: in.csv has two columns named 'Open' (2 and 3); choose the tick's with --column N\n" + tryHelp,
       ""},
      {"the date's column named twice",
       "Date,Close,date\n01/02/93,1,01/02/93\n",
       {},
       "-",
       2,
       "zephalon: in.csv has two columns named 'Date' (1 and 3): the date's column must be named once\n" + tryHelp,
       ""},
  });
}

TEST(Import, AFileThatCannotBeOpenedIsNamed) {
  ScratchDir dir;
  dir.write("TICK.PRN", "01/04/93   1\r\n");
  RunResult run = runProgram("", {"import", "missing.csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zephalon: cannot open missing.csv: No such file or directory\n");
  EXPECT_EQ(dir.read("TICK.PRN"), "01/04/93   1\r\n");
  ASSERT_TRUE(placeObstacle("folder.csv", Obstacle::directory));
  run = runProgram("", {"import", "folder.csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("zephalon: cannot open folder.csv: ", 0), 0u) << run.err;
}

TEST(Import, EveryDayOfTheLogsYearsImportsInOneRun) {
  // Every day from 1969 to 2068, the most one import can add; the same
  // records added one by one give the same log.
  std::string file = "Date,Close\n";
  std::string log;
  int day = 0;
  for (int year = 1969; year <= 2068; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int days[] = {
          31, (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
          31};
      for (int d = 1; d <= days[month - 1]; ++d) {
        char iso[16], typed[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, d);
        std::snprintf(typed, sizeof typed, "%02d/%02d/%02d", month, d, year % 100);
        const int tick = (day * 7919) % 2001 - 1000;
        ++day;
        const int value = tick == 0 ? 1 : tick;
        file += std::string(iso) + "," + std::to_string(value) + ".00\n";
        log += std::string(typed) + "   " + std::to_string(value) + "\r\n";
      }
    }
  }
  ASSERT_EQ(day, 36525);
  ScratchDir dir;
  dir.write("in.csv", file);
  RunResult run = runProgram("", {"import", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "36525 records added to TICK.PRN.\n");
  EXPECT_EQ(dir.read("TICK.PRN"), log);
  // The same history again is all in the log already.
  run = runProgram("", {"import", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0 records added to TICK.PRN; 36525 rows already in it.\n");
  EXPECT_EQ(dir.read("TICK.PRN"), log);
  // The last day with another tick is refused.
  dir.write("more.csv", "2068-12-31,5\n");
  run = runProgram("", {"import", "more.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "more.csv:1: the date '2068-12-31' is line 36525 of TICK.PRN with 12, not 5\nnothing imported\n");
  EXPECT_EQ(dir.read("TICK.PRN"), log);
}
