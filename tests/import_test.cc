// zephalon import, run end to end: what each file of readings adds to the
// log, or why nothing was added; and the log's end repaired first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// One import and what it must leave behind. The cases fill the fields by position, so a field put
// in the middle shifts the values after it; `more` has a default and stands last so that a case
// can leave it out. The texts are compared whole, which makes the order of the messages part of
// what is tested.
struct Case {
  const char* what;
  std::string file;
  std::vector<std::string> options;
  std::string log;  // TICK.PRN before; "-" for none
  // 0 when the import went through, even with no record to add; 1 when the readings or their match
  // with the log refuse it; 2 when a column cannot be chosen.
  int status;
  std::string err;
  // Includes the bytes that complete an unfinished last line of the log, such as a CR LF in front
  // of the first new record. It is not looked at when `status` is other than 0.
  std::string added;      // what TICK.PRN gains
  // Begins with its own "; " and has no full stop, since runCases puts the stop behind it.
  std::string more = "";  // the summary's parts after the records added
};

// Last line of the refusals with status 1. A column that cannot be chosen, status 2, ends with
// kTryHelp instead.
const std::string kNothing = "nothing imported\n";
// What follows the notes of rows of days the log lacks.
const std::string kMergeNote =
    "in.csv: zephalon import --merge puts the rows of days TICK.PRN lacks in, each at its place by date\n";
const std::string kTryHelp = "Try 'zephalon --help'.\n";

// Runs each case as `import in.csv OPTIONS` (or, with "-" among the
// options, `import - OPTIONS` with the file as standard input).
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A directory for each case: a log left by an earlier one would be matched with this one's
    // rows and change the outcome.
    ScratchDir dir;
    const bool piped = std::find(c.options.begin(), c.options.end(), "-") != c.options.end();
    // A piped case has no in.csv at all, so its readings can come from standard input alone.
    if (!piped) dir.write("in.csv", c.file);
    if (c.log != "-") dir.write("TICK.PRN", c.log);
    std::vector<std::string> args = {"import"};
    if (!piped) args.push_back("in.csv");
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult run = runProgram(piped ? c.file : "", args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, c.err) << c.what;
    if (!piped) {
      EXPECT_EQ(dir.read("in.csv"), c.file) << c.what;  // never written
    }
    // Checked ahead of the branch on the status, because neither a finished import nor a refused
    // one may leave this file behind.
    EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << c.what;
    const std::string before = c.log == "-" ? "" : c.log;
    if (c.status != 0) {
      // A refusal may not even create the log: where there was none there is still none, and one
      // that was there keeps its bytes, an unfinished last line included.
      EXPECT_EQ(dir.exists("TICK.PRN"), c.log != "-") << c.what;
      if (c.log != "-") {
        EXPECT_EQ(dir.read("TICK.PRN"), before) << c.what;
      }
      // The summary belongs to imports that went through; a refusal speaks on standard error
      // alone.
      EXPECT_EQ(run.out, "") << c.what;
      continue;
    }
    // The old bytes must stand unchanged in front of the new ones. ScratchDir::read gives "" for a
    // file that does not exist, so a case that adds nothing to no log needs no branch of its own.
    EXPECT_EQ(dir.read("TICK.PRN"), before + c.added) << c.what;
    // Counting line ends would go wrong where the log's end is repaired: "\r\n01/05/93   5\r\n"
    // has two of them and one record. The search goes on 3 characters past each find, behind the
    // blanks just counted.
    int records = 0;  // each record holds its one run of three blanks
    for (size_t at = c.added.find("   "); at != std::string::npos; at = c.added.find("   ", at + 3)) ++records;
    const std::string count = std::to_string(records) + (records == 1 ? " record" : " records");
    EXPECT_EQ(run.out, count + " added to TICK.PRN" + c.more + ".\n") << c.what;
  }
}

}  // namespace

// Many of the files hold the same two readings in another spelling, so a case that fails points at
// the one feature it changes. Each must end with status 0 and an empty standard error: nothing in
// these files is worth even a note.
TEST(Import, EachFormOfFileAddsItsRecordsInTheLogsOwnForm) {
  // The gap between the 2nd and the 4th is no fault, and there is a tick of each sign. Whatever
  // the file's separators, quotes, date form or order, the log gets month, day and year in two
  // digits each, three blanks, the tick and CR LF.
  const std::string two = "01/02/93   300\r\n01/04/93   -45\r\n";
  // Two-digit years from 00 to 68 belong to 2000 and later: 12/31/99, 01/01/00 and 2068-12-31
  // therefore rise, and the last is written 12/31/68. A tick column wins over close wherever the
  // two stand. Log lines whose date is no calendar day, 02/30/93 or xx/yy/zz, have no part in the
  // log's latest date, so 01/05/93 may follow 01/04/93. The byte-order mark has a literal of its
  // own because a hex escape would take in the digits after it.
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
      {"readings of 0", "01/02/93,0\n01/04/93,-0.0\n", {}, "-", 0, "", "01/02/93   0\r\n01/04/93   0\r\n"},
      {"standard input", "01/02/93,300\n01/04/93,-45\n", {"-"}, "-", 0, "", two},
  });
}

// The layouts of the sources users download their histories from, each by
// its first lines and a few rows.
TEST(Import, TheLayoutsOfCommonSourcesAreRead) {
  // 1704153600 is 19724 times 86400, which makes it 2024-01-02. Times are rounded down to their
  // day, not towards zero: -86401 lies in the second day before 1970, 12/30/69, and -1 in the day
  // before it, 12/31/69, while 86399 is still 01/01/70.
  const std::string two = "01/02/24   300\r\n01/03/24   -45\r\n";
  runCases({
      {"a finance library's CSV: three header lines",
       "Price,Adj Close,Close,High,Low,Open,Volume\n"
       "Ticker,7203.T,7203.T,7203.T,7203.T,7203.T,7203.T\n"
       "Date,,,,,,\n"
       "2024-01-02,299.5,300.0,301.0,298.0,299.0,1000\n"
       "2024-01-03,-44.5,-45.0,-44.0,-46.0,-45.0,1200\n",
       {},
       "-",
       0,
       "",
       two},
      {"a charting platform's export: Unix seconds",
       "time,open,high,low,close\n1704153600,1,2,0,300\n1704240000,1,2,0,-45\n",
       {},
       "-",
       0,
       "",
       two},
      {"Unix seconds before 1970, the UTC day",
       "time,close\n-86401,5\n-1,6\n86399,7\n",
       {},
       "-",
       0,
       "",
       "12/30/69   5\r\n12/31/69   6\r\n01/01/70   7\r\n"},
      {"an exchange site's Close/Last",
       "Date,Close/Last,Volume,Open,High,Low\n01/02/2024,300,10,1,2,3\n01/03/2024,-45,10,1,2,3\n",
       {},
       "-",
       0,
       "",
       two},
      {"an investing portal's Price",
       "\"Date\",\"Price\",\"Open\",\"High\",\"Low\",\"Vol.\",\"Change %\"\n"
       "\"01/03/2024\",\"-45\",\"1\",\"2\",\"3\",\"1.2K\",\"-0.5%\"\n"
       "\"01/02/2024\",\"300\",\"1\",\"2\",\"3\",\"1.1K\",\"0.5%\"\n",
       {},
       "-",
       0,
       "",
       two},
      {"a central bank's series: the date not first",
       "Tabela;Data;Kurs\n1/A/NBP/2024;2024-01-02;300\n2/A/NBP/2024;2024-01-03;-45\n",
       {"--column", "Kurs"},
       "-",
       0,
       "",
       two},
      {"a date's name in another language",
       "Datum;Schluss\n02.01.2024;300\n03.01.2024;-45\n",
       {"--column", "2"},
       "-",
       0,
       "",
       two},
      {"--date-column by name",
       "x,when,tick\na,2024-01-02,300\nb,2024-01-03,-45\n",
       {"--date-column", "WHEN"},
       "-",
       0,
       "",
       two},
      {"--date-column by number, no header", "300,2024-01-02\n-45,2024-01-03\n", {"--date-column=2"}, "-", 0, "", two},
      {"yyyy/mm/dd", "2024/01/02,300\n2024/1/3,-45\n", {}, "-", 0, "", two},
      {"dd.mm.yyyy, day first always", "02.01.2024;300\n3.1.2024;-45\n", {"--day-first"}, "-", 0, "", two},
      {"an ISO date with a time of day",
       "Date,Close\n2024-01-02 16:00:00,300\n2024-01-03T00:00:00Z,-45\n",
       {},
       "-",
       0,
       "",
       two},
      {"day first by request", "02/01/2024,300\n3/1/24,-45\n", {"--day-first"}, "-", 0, "", two},
      {"a Date and a Time: the date's column is Date",
       "Date,Time,Open,Close\n2024-01-02,16:00,1,300\n2024-01-03,16:00,1,-45\n",
       {},
       "-",
       0,
       "",
       two},
      {"Close over Adj Close and Price",
       "Date,Price,Adj Close,Close\n2024-01-02,1,2,300\n2024-01-03,1,2,-45\n",
       {},
       "-",
       0,
       "",
       two},
      // The decimal mark beside semicolons: settled by the column.
      {"a point that is the decimal mark elsewhere in the column",
       "Date;Close\n2024-01-02;300.000\n2024-01-03;-45.5000\n",
       {},
       "-",
       1,
       "in.csv:3: the tick '-45.5000' has a fraction: a tick is a whole count\n" + kNothing,
       ""},
      {"300.000 settled by 1234.0",
       "Date;Close\n2024-01-02;300.000\n2024-01-03;1234.0\n",
       {},
       "-",
       0,
       "",
       "01/02/24   300\r\n01/03/24   1234\r\n"},
      {"300,000 settled by 5,5 in a tab file",
       "Date\tClose\n2024-01-02\t300,000\n2024-01-03\t-45,0\n",
       {},
       "-",
       0,
       "",
       two},
  });
}

// A record put straight behind "01/04/93   1" would run into that line, so the missing part of its
// CR LF is written first: both bytes where there is no line end, the LF alone after a lone CR.
TEST(Import, TheLogsEndIsRepairedAsTheDialogueRepairsIt) {
  // The repair's bytes stand at the front of `added`, and the summary must still speak of 1
  // record.
  runCases({
      {"no line end", "01/05/93,5\n", {}, "01/04/93   1", 0, "", "\r\n01/05/93   5\r\n"},
      {"a lone CR", "01/05/93,5\n", {}, "01/04/93   1\r", 0, "", "\n01/05/93   5\r\n"},
  });
  // Trailing end-of-file marks go: the records stand where the reader sees
  // them.
  ScratchDir dir;
  dir.write("in.csv", "01/05/93,5\n");
  // runCases expects the log's old bytes to stay in front of the new ones. The two marks do not
  // stay, so this import is run and checked by hand.
  dir.write("TICK.PRN", "01/04/93   1\r\n\x1A\x1A");
  RunResult run = runProgram("", {"import", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The new record takes the place of both marks. Left in front of it, they would hide it from a
  // reader that stops at the first mark.
  EXPECT_EQ(dir.read("TICK.PRN"), "01/04/93   1\r\n01/05/93   5\r\n");
}

// The import goes on past a faulty line, so one run names the faults of several lines, in the
// order of the file. A single fault is enough to keep out the good rows as well: a file goes in as
// a whole or not at all, and `added` is empty throughout.
TEST(Import, EveryLineRefusedIsNamedAndNothingIsAdded) {
  const std::string& nothing = kNothing;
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
      // Each reason in its own words; a fraction whatever the number's size.
      {"a fraction",
       "01/02/93,512.5\n01/03/93,1\n01/04/93,40000.5\n01/05/93,2\n01/06/93,3\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '512.5' has a fraction: a tick is a whole count\n"
       "in.csv:3: the tick '40000.5' has a fraction: a tick is a whole count\n" +
           nothing,
       ""},
      {"a tick out of range",
       "01/02/93,40000\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '40000' is outside -32768 to 32767\n" + nothing,
       ""},
      {"a currency sign",
       "01/02/93,$319\n01/03/93,\xE2\x82\xAC"
       "5\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '$319' has a currency sign: a tick is a whole count, not a price\n"
       "in.csv:2: the tick '\xE2\x82\xAC"
       "5' has a currency sign: a tick is a whole count, not a price\n" +
           nothing,
       ""},
      {"a thousands separator",
       "01/02/93,\"1,250\"\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '1,250' has a thousands separator: a tick is written without one\n" + nothing,
       ""},
      {"both marks beside semicolons",
       "01/02/93;5.881,63\n01/03/93;1.250\n01/04/93;7\n01/05/93;8\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '5.881,63' has a thousands separator: a tick is written without one\n"
       "in.csv:2: the tick '1.250' has a thousands separator: a tick is written without one\n" +
           nothing,
       ""},
      {"12.000 beside semicolons, nothing to settle it",
       "01/02/93;12.000\n01/03/93;7\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '12.000' has a mark before three digits: a thousands separator or a decimal mark? No "
       "other number of its column tells\n" +
           nothing,
       ""},
      {"12.000 beside semicolons, a comma the decimal mark",
       "01/02/93;12.000\n01/03/93;12,0\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '12.000' has a thousands separator: a tick is written without one\n" + nothing,
       ""},
      {"12.000 beside semicolons, a column that shows both marks",
       "01/02/93;12.000\n01/03/93;12,0\n01/04/93;12.0\n",
       {},
       "-",
       1,
       "in.csv:1: the tick '12.000' has a mark before three digits: a thousands separator or a decimal mark? No "
       "other number of its column tells\n" +
           nothing,
       ""},
      {"no date form",
       "Jan 2 1993,5\n",
       {},
       "-",
       1,
       "in.csv:1: the date 'Jan 2 1993' is in no form the import reads (mm/dd/yy, mm/dd/yyyy, yyyy-mm-dd, "
       "yyyy/mm/dd, dd.mm.yyyy)\n" +
           nothing,
       ""},
      {"no date form, day first",
       "01-02-1993,5\n",
       {"--day-first"},
       "-",
       1,
       "in.csv:1: the date '01-02-1993' is in no form the import reads (dd/mm/yy, dd/mm/yyyy, yyyy-mm-dd, "
       "yyyy/mm/dd, dd.mm.yyyy)\n" +
           nothing,
       ""},
      {"no date form in a time column",
       "time,close\n1704153600.5,5\n",
       {},
       "-",
       1,
       "in.csv:2: the date '1704153600.5' is neither Unix seconds nor in a form the import reads (mm/dd/yy, "
       "mm/dd/yyyy, yyyy-mm-dd, yyyy/mm/dd, dd.mm.yyyy)\n" +
           nothing,
       ""},
      {"dates that look day first, one line for the file",
       "10/01/2023,1\n11/01/2023,2\n12/01/2023,3\n13/01/2023,4\n14/01/2023,5\n01/02/2023,6\n",
       {},
       "-",
       1,
       "in.csv:4: the date '13/01/2023' has no month 13: the file's dates look day first; --day-first reads them "
       "so\n" +
           nothing,
       ""},
      {"no calendar day",
       "02/29/93,5\n",
       {},
       "-",
       1,
       "in.csv:1: the date '02/29/93' is no day of the calendar\n" + nothing,
       ""},
      {"a CR alone as the line end, and no line end else",
       "Date,Close\r01/02/93,5\r01/03/93,6\r",
       {},
       "-",
       1,
       "in.csv:1: a CR alone ends lines here (old Mac line ends): convert the file's line ends to LF or CR LF\n" +
           nothing,
       ""},
      {"a CR alone as the line end, a first line that would be a header",
       "Datum;Schluss\r02.01.2024;12,5\r03.01.2024;13,0\r",
       {},
       "-",
       1,
       "in.csv:1: a CR alone ends lines here (old Mac line ends): convert the file's line ends to LF or CR LF\n" +
           nothing,
       ""},
      {"a CR alone in one line",
       "01/02/93,5\n01/03/93,6\r01/04/93,7\n",
       {},
       "-",
       1,
       "in.csv:2: a CR alone ends lines here (old Mac line ends): convert the file's line ends to LF or CR LF\n" +
           nothing,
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
       "in.csv:1: the tick '\\x1b]0;x\\x07' is not a number\n" + nothing,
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
       "in.csv:2: the tick 'x' is not a number\n"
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
       "in.csv:2: the tick 'x' is not a number\n"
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

// Four things can happen to a row matched with the log. A day held with the same tick is skipped,
// a day held with another tick refuses the whole import, a day before the log's latest that the
// log lacks is left out with a note, and a later day is added.
TEST(Import, AnOverlappingHistoryAddsWhatIsNew) {
  // The log holds the 4th, 5th and 7th: it skipped the 6th.
  const std::string log = "01/04/93   1\r\n01/05/93   2\r\n01/07/93   3\r\n";
  const std::string& nothing = kNothing;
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
       "in.csv:2: the date '01/06/93' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n" +
           kMergeNote,
       "01/08/93   4\r\n",
       "; 2 rows already in it; 1 row of a day the log lacks left out"},
      {"days before the log's first are left out too",
       "1993-01-02,7\n1993-01-03,8\n1993-01-04,1\n",
       {},
       log,
       0,
       "in.csv:1: the date '1993-01-02' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n"
       "in.csv:2: the date '1993-01-03' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n" +
           kMergeNote,
       "",
       "; 1 row already in it; 2 rows of days the log lacks left out"},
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
           kMergeNote + nothing,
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
       "in.csv:2: the date '01/06/93' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n" +
           kMergeNote,
       "01/08/93   4\r\n",
       "; 1 row already in it; 1 row of a day the log lacks left out"},
      // The latest date is the log's latest, wherever it stands, not its last line's.
      {"a log whose latest date is not its last line",
       "01/05/93,2\n01/06/93,6\n01/08/93,4\n",
       {},
       "01/04/93   1\r\n01/07/93   3\r\n01/05/93   2\r\n",
       0,
       "in.csv:2: the date '01/06/93' is before the latest date of TICK.PRN, 01/07/93, which lacks it: left out\n" +
           kMergeNote,
       "01/08/93   4\r\n",
       "; 1 row already in it; 1 row of a day the log lacks left out"},
      // Nothing goes in and nothing was there: refused, with its count.
      {"before the latest date of a log out of order",
       "01/04/93,5\n",
       {},
       "01/05/93   1\r\n01/02/93   2\r\n",
       1,
       "in.csv:1: the date '01/04/93' is before the latest date of TICK.PRN, 01/05/93, which lacks it: left out\n" +
           kMergeNote + "in.csv: every row is left out: 1 row of a day the log lacks\n" + nothing,
       ""},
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
       "in.csv:1: the tick 'x' is not a number\n" + nothing,
       ""},
  });
}

// Here the choice of a column is at fault and not a reading, so the status is 2, the second line
// points to the help, and "nothing imported" is not said. The missing log must stay missing.
TEST(Import, AColumnThatCannotBeChosenIsAUsageError) {
  const std::string tryHelp = "Try 'zephalon --help'.\n";
  // Names are matched without regard to case but shown as the header spells them: open finds Open
  // and OPEN, reported as 'Open' (2 and 3). An empty field at the header's end is no column, so
  // "Date,Close," has two and column 3 does not exist. With no header and the date in field 3, the
  // tick's field is not guessed; it has to be given.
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
       "zephalon: in.csv has no column named tick, close or price; choose the tick's with --column (its columns: Date, "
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
      {"a date's name twice",
       "Datum,Close,datum\n01/02/93,1,01/02/93\n",
       {},
       "-",
       2,
       "zephalon: in.csv has two columns named 'Datum' (1 and 3); choose the date's with --date-column N\n" + tryHelp,
       ""},
      {"--date-column beyond the header's columns",
       "Date,Close\n01/02/93,1\n",
       {"--date-column", "3"},
       "-",
       2,
       "zephalon: in.csv has no column 3; its columns: Date, Close\n" + tryHelp,
       ""},
      {"--date-column 0",
       "01/02/93,1\n",
       {"--date-column", "0"},
       "-",
       2,
       "zephalon: --date-column takes a column's name or its number, from 1 to 256\n" + tryHelp,
       ""},
      {"--date-column on the tick's column",
       "Date,Close\n01/02/93,1\n",
       {"--date-column", "2", "--column", "Close"},
       "-",
       2,
       "zephalon: --column names the date's column: the tick needs a column of its own\n" + tryHelp,
       ""},
      {"--date-column beyond the second, no header, no --column",
       "1,2,01/02/93\n",
       {"--date-column", "3"},
       "-",
       2,
       "zephalon: in.csv has no header line: choose the tick's column with --column N\n" + tryHelp,
       ""},
      {"the date's column named twice",
       "Date,Close,date\n01/02/93,1,01/02/93\n",
       {},
       "-",
       2,
       "zephalon: in.csv has two columns named 'Date' (1 and 3); choose the date's with --date-column N\n" + tryHelp,
       ""},
  });
}

// A header of many columns is listed as far as the line has room, then
// counted: the line ends, and the Try line follows, whatever the length of
// FILE's name.
TEST(Import, AUsageErrorListsAHeaderOfAnyWidthWhole) {
  // Date and 63 made names give 64 columns. The message has room for Date and the first 12 of the
  // others, 13 names in all, and counts the remaining 51.
  std::string header = "Date";
  std::string listed = "Date";
  for (int i = 1; i < 64; ++i) {
    const std::string name = "advances_minus_declines_" + std::to_string(i);
    header += "," + name;
    // The 12 depends on the lengths of breadth.csv and of the made names: a change to either can
    // move the place where the list is cut, and the 51 below with it.
    if (i <= 12) listed += ", " + name;
  }
  // The date and 63 commas make 64 fields, so the row is just as wide as the header and the column
  // names are the one thing to complain of.
  const std::string file = header + "\n01/02/93" + std::string(63, ',') + "\n";
  ScratchDir dir;
  dir.write("breadth.csv", file);
  RunResult run = runProgram("", {"import", "breadth.csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "zephalon: breadth.csv has no column named tick, close or price; choose the tick's with --column (its "
            "columns: " +
                listed + ", ... and 51 more)\n" + kTryHelp);
  // The first name has 204 characters and leaves room for part of the list. In the second, 240
  // bytes are shown as four characters each, 960 in all, so the name alone is longer than the 512
  // bytes allowed below.
  std::vector<std::string> names = {std::string(200, 'f') + ".csv"};
  if (!windowsProgram()) names.push_back(std::string(240, '\xff'));  // each byte shown as \xff
  for (const std::string& name : names) {
    dir.write(name, file);
    // Asking for a name the header lacks brings up the other message that lists the columns, with
    // the text of --column in it as well.
    run = runProgram("", {"import", name, "--column", "Volume"});
    EXPECT_EQ(run.status, 2);
    // The bound holds for all of standard error, the Try line included.
    EXPECT_LE(run.err.size(), 512u);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    // The piece taken starts one character before the Try line, to show that a message cut short
    // still ends its own line.
    EXPECT_EQ(run.err.substr(run.err.size() - kTryHelp.size() - 1), "\n" + kTryHelp) << run.err;
    // The longer name can crowd the list out altogether, so the list is looked for with the first
    // name alone.
    if (name == names[0]) {
      EXPECT_NE(run.err.find("'Volume'; its columns: Date, advances"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(" more\n"), std::string::npos) << run.err;
    }
  }
}

// A file that is missing, a directory and a device each end with status 2 before any reading is
// looked at. The message gives the name as typed and then the reason, without the Try line that
// follows a wrong choice of column.
TEST(Import, AFileThatCannotBeOpenedIsNamed) {
  ScratchDir dir;
  // This log must come through each of the failed imports below unchanged.
  dir.write("TICK.PRN", "01/04/93   1\r\n");
  RunResult run = runProgram("", {"import", "missing.csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zephalon: cannot open missing.csv: No such file or directory\n");
  EXPECT_EQ(dir.read("TICK.PRN"), "01/04/93   1\r\n");
  ASSERT_TRUE(placeObstacle("folder.csv", Obstacle::directory));
  run = runProgram("", {"import", "folder.csv"});
  EXPECT_EQ(run.status, 2);
  // The reason behind the colon may differ between systems, so just the beginning is compared:
  // rfind from position 0 finds the text at the very start or not at all.
  EXPECT_EQ(run.err.rfind("zephalon: cannot open folder.csv: ", 0), 0u) << run.err;
  // A device is no regular file, in the same words whether it opens or not.
  const std::vector<std::string> devices = windowsProgram() ? std::vector<std::string>{"NUL", "CON", "nul.csv", "COM1"}
                                                            : std::vector<std::string>{"/dev/null"};
  // Windows takes a device name for the device whatever extension or case it is written in, so
  // nul.csv is no file of readings there.
  for (const std::string& device : devices) {
    run = runProgram("", {"import", device});
    EXPECT_EQ(run.status, 2) << device;
    EXPECT_EQ(run.err, "zephalon: cannot open " + device + ": Not a regular file\n") << device;
  }
  EXPECT_EQ(dir.read("TICK.PRN"), "01/04/93   1\r\n");
}

// "-" is standard input, named so in every message; a file named "-" is ./-.
TEST(Import, StandardInputIsReadByTheSameRules) {
  ScratchDir dir;
  dir.write("TICK.PRN", "01/04/93   1\r\n");
  RunResult run = runProgram("Date,Close\n01/04/93,1\n01/05/93,x\n01/03/93,2\n", {"import", "-"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "standard input:3: the tick 'x' is not a number\n"
            "standard input:4: the date '01/03/93' is not later than '01/05/93' on line 3\n"
            "standard input:4: the date '01/03/93' is before the latest date of TICK.PRN, 01/04/93, which lacks it: "
            "left out\n"
            "standard input: zephalon import --merge puts the rows of days TICK.PRN lacks in, each at its place by "
            "date\n" +
                kNothing);
  // A file that really has the name "-", with another date than the piped text, tells the two
  // sources apart.
  dir.write("-", "01/06/93,6\n");
  run = runProgram("01/05/93,5\n", {"import", "-"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1 record added to TICK.PRN.\n");
  // The empty standard input given here would add 0 records, so the 1 record reported must come
  // from the file.
  run = runProgram("", {"import", "./-"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1 record added to TICK.PRN.\n");
  EXPECT_EQ(dir.read("TICK.PRN"), "01/04/93   1\r\n01/05/93   5\r\n01/06/93   6\r\n");
}

// The file is read before the folder's lock is taken: a record added while
// a slow producer writes it goes in, and the import, matched with the log
// under the lock, finds it there.
TEST(Import, NoOtherCommandWaitsWhileTheFileIsRead) {
  ScratchDir dir;
  dir.write("TICK.PRN", "01/04/93   1\r\n");
  // Declared after `dir` and so destroyed before it: the FIFO's name is relative and has to be
  // removed while the scratch directory is still the current one.
  TypedKeys input("input");
  Started import = input.start({"import", "-"});
  // The first keys open the FIFO, which waits until the import's side is open for reading. From
  // here until close() the import has an input without an end and cannot finish.
  input.type("Date,Close\n01/05/93,5\n");
  // Were the lock held during the reading, this command would wait for an import that is itself
  // waiting for the test's next line.
  const RunResult added = runProgram("", {"add", "01/05/93", "5"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.err, "");
  input.type("01/06/93,6\n");
  // The end of the input. Without it the import would go on reading, and waitFor with it, until
  // the one-minute alarm ended the program.
  input.close();
  const RunResult run = waitFor(import);
  EXPECT_EQ(run.status, 0) << run.err;
  // 01/05/93 was not in the log when the import's row for it was typed, yet it is counted as
  // already there: the log is looked at after the last row has come in.
  EXPECT_EQ(run.out, "1 record added to TICK.PRN; 1 row already in it.\n");
  EXPECT_EQ(dir.read("TICK.PRN"), "01/04/93   1\r\n01/05/93   5\r\n01/06/93   6\r\n");
}

// Days without a reading and days the log's years cannot name are left
// out, each kind counted in the summary; where nothing goes in and nothing
// was there, the import is refused with its counts.
TEST(Import, RowsWithoutAReadingOrOutsideTheYearsAreLeftOut) {
  runCases({
      {"every mark of no value",
       "Date,Close\n1993-01-02,300\n1993-01-03,null\n1993-01-04,\n1993-01-05,NaN\n1993-01-06,.\n1993-01-07,N/A\n"
       "1993-01-08,-\n1993-01-09,-45\n",
       {},
       "-",
       0,
       "in.csv:3: a day without a reading ('null'): left out\n"
       "in.csv:4: a day without a reading (its tick is empty): left out\n"
       "in.csv:5: a day without a reading ('NaN'): left out\n"
       "in.csv:6: a day without a reading ('.'): left out\n"
       "in.csv:7: a day without a reading ('N/A'): left out\n"
       "in.csv:8: a day without a reading ('-'): left out\n",
       "01/02/93   300\r\n01/09/93   -45\r\n",
       "; 6 rows without a reading left out"},
      {"each kind counted, beside rows already in the log",
       "Date,Close\n1962-07-02,1\n1968-12-31,2\n1969-01-01,3\n1969-01-02,null\n1969-01-03,4\n1969-01-04,5\n"
       "2068-12-31,6\n2069-01-01,7\n",
       {},
       "01/01/69   3\r\n01/04/69   5\r\n",
       0,
       "in.csv:2: the date '1962-07-02' is before 1969, the first year of the log's dates: left out\n"
       "in.csv:3: the date '1968-12-31' is before 1969, the first year of the log's dates: left out\n"
       "in.csv:5: a day without a reading ('null'): left out\n"
       "in.csv:9: the date '2069-01-01' is after 2068, the last year of the log's dates: left out\n"
       "in.csv:6: the date '1969-01-03' is before the latest date of TICK.PRN, 01/04/69, which lacks it: left out\n" +
           kMergeNote,
       "12/31/68   6\r\n",
       "; 2 rows already in it; 1 row without a reading, 2 rows dated before 1969, 1 row dated after 2068 and 1 row "
       "of a day the log lacks left out"},
      {"a row outside the years whatever its reading",
       "Date,Close\n1968-12-31,null\n1968-12-31,x\n1993-01-02,5\n",
       {},
       "-",
       0,
       "in.csv:2: the date '1968-12-31' is before 1969, the first year of the log's dates: left out\n"
       "in.csv:3: the date '1968-12-31' is before 1969, the first year of the log's dates: left out\n",
       "01/02/93   5\r\n",
       "; 2 rows dated before 1969 left out"},
      {"Unix milliseconds, every row after 2068: refused",
       "time,close\n1704153600000,300\n1704240000000,-45\n",
       {},
       "-",
       1,
       "in.csv:2: the time '1704153600000' is after 2068, the last year of the log's dates: left out\n"
       "in.csv:3: the time '1704240000000' is after 2068, the last year of the log's dates: left out\n"
       "in.csv: every row is left out: 2 rows dated after 2068\n" +
           kNothing,
       ""},
      {"a column of the wrong kind: nothing but empty fields",
       "Date,Close,Note\n1993-01-02,,x\n1993-01-03,,y\n",
       {},
       "-",
       1,
       "in.csv:2: a day without a reading (its tick is empty): left out\n"
       "in.csv:3: a day without a reading (its tick is empty): left out\n"
       "in.csv: every row is left out: 2 rows without a reading\n" +
           kNothing,
       ""},
      {"a refused line besides",
       "1993-01-02,null\n1993-01-03,x\n",
       {},
       "-",
       1,
       "in.csv:1: a day without a reading ('null'): left out\n"
       "in.csv:2: the tick 'x' is not a number\n" +
           kNothing,
       ""},
      // Lines after the header before the first dated line: passed over
      // when they hold no number where the tick stands; a file of nothing
      // else has no date where its dates are looked for.
      {"a line with a number before the first date is judged",
       "Date,Close\nTotal,5\n1993-01-02,5\n",
       {},
       "-",
       1,
       "in.csv:2: the date 'Total' is in no form the import reads (mm/dd/yy, mm/dd/yyyy, yyyy-mm-dd, yyyy/mm/dd, "
       "dd.mm.yyyy)\n" +
           kNothing,
       ""},
      {"a header and lines without a date",
       "Price,Close\nTicker,X\nDate,\nNote,none\n",
       {},
       "-",
       1,
       "in.csv:2: the date 'Ticker' is in no form the import reads (mm/dd/yy, mm/dd/yyyy, yyyy-mm-dd, yyyy/mm/dd, "
       "dd.mm.yyyy)\n" +
           kNothing,
       ""},
  });
}

// Each kind names its first ten lines, then counts the rest in one line; a
// column of prices says so.
TEST(Import, AThousandFaultyRowsAreToldInAFewLines) {
  // Two files over the same thousand dates: `prices`, whose ticks are refused one and all, and
  // `nulls`, where half the rows have no reading and the import still goes through.
  std::string prices = "Date,Open,Close\n";
  std::string nulls = "Date,Close\n";
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    // Twelve months of 28 days make years of 336 rows, so each date exists and the dates rise
    // without a repeat: row 0 is 1970-01-01 and row 999 is 1972-12-20.
    const int year = 1970 + i / 336, month = i % 336 / 28 + 1, day = i % 28 + 1;
    char line[128];
    // The cents run from 01 to 99 and leave out 00, which would read as a whole count and be
    // accepted. Row 0 has 100.01 under Close; the 1 under Open would be a good tick, so the
    // refusal also shows which column was read.
    std::snprintf(line, sizeof line, "%04d-%02d-%02d,1,%d.%02d\n", year, month, day, 100 + i, i % 99 + 1);
    prices += line;
    // Odd rows are null and even rows are 7, which makes 500 of each.
    std::snprintf(line, sizeof line, "%04d-%02d-%02d,%s\n", year, month, day, i % 2 ? "null" : "7");
    nulls += line;
    if (i < 10) {
      std::snprintf(line, sizeof line, "in.csv:%d: the tick '%d.%02d' has a fraction: a tick is a whole count\n", i + 2,
                    100 + i, i % 99 + 1);
      expected += line;
    }
  }
  // 1000 faults less the ten named leave 990 for the line that counts. The advice to choose
  // another column comes once, after that line.
  runCases({
      {"a file of prices",
       prices,
       {},
       "-",
       1,
       expected +
           "in.csv: ... and 990 more lines whose tick has a fraction\n"
           "in.csv's column 'Close' holds prices with cents; a tick is a whole count (a reading such as 300 or -300): "
           "choose another column with --column\n" +
           kNothing,
       ""},
  });
  ScratchDir dir;
  dir.write("in.csv", nulls);
  const RunResult run = runProgram("", {"import", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Ten lines that name a row and one that counts the others; the note about --merge must not
  // appear, as there is no log to lack a day.
  size_t lines = 0;
  for (char byte : run.err) lines += byte == '\n';
  EXPECT_EQ(lines, 11u) << run.err;
  EXPECT_NE(run.err.find("in.csv:21: a day without a reading ('null'): left out\n"
                         "in.csv: ... and 490 more lines of days without a reading left out\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "500 records added to TICK.PRN; 500 rows without a reading left out.\n");
}

TEST(Import, EveryDayOfTheLogsYearsImportsInOneRun) {
  // Every day from 1969 to 2068, the most one import can add, in a history
  // from 1960 to 2070 with a day without a reading every week: the rows left
  // out take no room. The same records added one by one give the same log.
  std::string file = "Date,Close\n";
  // Built beside `file` in the same pass: the one has ISO dates as a source would give them, the
  // other the bytes the import must write for them.
  std::string log;
  // Counts the days within the log's years alone, from 0. It gives each tick its value and, plus
  // 1, the line its record has in the log.
  int day = 0;
  int before = 0, after = 0, empty = 0;
  // Nine years before the log's first and two after its last are in the file as well: 3288 and 730
  // rows that must be left out.
  for (int year = 1960; year <= 2070; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // February follows the Gregorian rule: 2000 can be divided by 400 and keeps its 29th, or the
      // days after it would be one short.
      const int days[] = {
          31, (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
          31};
      for (int d = 1; d <= days[month - 1]; ++d) {
        char iso[16], typed[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, d);
        // These rows have a good tick, so the year is the one reason to leave them out. They go
        // into neither `log` nor the count of days.
        if (year < 1969 || year > 2068) {
          file += std::string(iso) + ",5\n";
          ++(year < 1969 ? before : after);
          continue;
        }
        std::snprintf(typed, sizeof typed, "%02d/%02d/%02d", month, d, year % 100);
        // Ticks between -1000 and 1000, reckoned before `day` moves on below. The largest product,
        // 36524 times 7919 or 289233556, still fits in a 32-bit int.
        const int value = (day * 7919) % 2001 - 1000;
        // The null row has the same date as the reading written right after it. A date twice is
        // refused among rows that go in, so this import succeeds only if a row left out has no
        // part in the order of the dates. Days 3, 10, 17 and so on get one, 5218 in all.
        if (day++ % 7 == 3) {
          file += std::string(iso) + ",null\n";
          ++empty;
        }
        file += std::string(iso) + "," + std::to_string(value) + ".00\n";
        log += std::string(typed) + "   " + std::to_string(value) + "\r\n";
      }
    }
  }
  // A hundred years of 365 days and 25 leap days, 1972 to 2068. This checks the test's own
  // calendar before the program is judged by it.
  ASSERT_EQ(day, 36525);
  ScratchDir dir;
  dir.write("in.csv", file);
  RunResult run = runProgram("", {"import", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "36525 records added to TICK.PRN; " + std::to_string(empty) + " rows without a reading, " +
                         std::to_string(before) + " rows dated before 1969 and " + std::to_string(after) +
                         " rows dated after 2068 left out.\n");
  EXPECT_EQ(dir.read("TICK.PRN"), log);
  // The same history again is all in the log already.
  run = runProgram("", {"import", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Comparing the beginning is enough here: behind it come the counts of the rows left out, which
  // the first run has checked.
  EXPECT_EQ(run.out.rfind("0 records added to TICK.PRN; 36525 rows already in it; ", 0), 0u) << run.out;
  EXPECT_EQ(dir.read("TICK.PRN"), log);
  // The last day with another tick is refused.
  dir.write("more.csv", "2068-12-31,5\n");
  run = runProgram("", {"import", "more.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "more.csv:1: the date '2068-12-31' is line 36525 of TICK.PRN with " +
                         std::to_string((36524 * 7919) % 2001 - 1000) + ", not 5\nnothing imported\n");
  EXPECT_EQ(dir.read("TICK.PRN"), log);
}

namespace {

// A merge, run in a scratch folder: FILE as in.csv, TICK.PRN (none for
// "-") and an earlier ZEPHALON.BAK; what it says, the log it leaves, and
// the backup: the log as it was when the log changed, else the earlier one.
struct MergeCase {
  const char* what;
  std::string file;
  // "-" means that there is no TICK.PRN, while "" means one that is there and empty; the two cases
  // differ in what becomes of the backup.
  std::string log;
  int status;
  std::string err;
  // Since "" stands for no change, a case cannot ask for an empty log as its result. After a
  // refusal this is left out, and the old log is expected.
  std::string after = "";  // TICK.PRN afterwards: the log as it was unless given
  // Given whole, with its line end. A refusal leaves it at "", because it writes nothing to
  // standard output.
  std::string out = "";    // the summary
};

// Differs from the log of each case, so a backup that was written anew can be told from one left
// alone.
const std::string kEarlierBackup = "01/01/80   1\r\n";

void runMerges(const std::vector<MergeCase>& cases) {
  for (const MergeCase& c : cases) {
    // Puts the case's name on each failure up to the end of this pass, those in the loop over
    // leftover files included.
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("in.csv", c.file);
    if (c.log != "-") dir.write("TICK.PRN", c.log);
    dir.write("ZEPHALON.BAK", kEarlierBackup);
    // The option stands in front of FILE here, where runCases puts its options behind it.
    const RunResult run = runProgram("", {"import", "--merge", "in.csv"});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, c.out);
    const std::string after = c.after.empty() ? c.log : c.after;
    EXPECT_EQ(dir.exists("TICK.PRN"), after != "-");
    if (after != "-") {
      EXPECT_EQ(dir.read("TICK.PRN"), after);
    }
    // A refused merge, and one whose rows are all in the log already, must leave the earlier
    // backup in place. So must a merge that creates the log, as there was no log to keep; that is
    // why "-" is asked about once more in the next line.
    const bool changed = c.status == 0 && after != c.log;
    EXPECT_EQ(dir.read("ZEPHALON.BAK"), changed && c.log != "-" ? c.log : kEarlierBackup);
    // None of these may remain, whether the merge went through, changed nothing or was refused.
    for (const char* left : {"ZEPHALON.JNL", "ZEPHALON.TMP", "TICK.TMP"}) EXPECT_FALSE(dir.exists(left)) << left;
  }
}

// What a merge says of a log it cannot merge into.
const std::string kMergeNeeds =
    "zephalon: a merge needs TICK.PRN's lines each one record with a calendar date and a tick, its dates rising, "
    "nothing hidden behind an end-of-file mark; see zephalon check\n";

}  // namespace

// Where a plain import leaves out an earlier day that the log lacks, a merge puts it in between
// the records around it. The expected logs are written out whole, so a row at the wrong place or a
// changed byte in an old line shows.
TEST(Import, AMergePutsEachRowAtItsPlaceByDate) {
  // The log's own lines, in its forms, with odd spacing and line ends, are
  // copied as they stand; only the rows are in the log's form.
  const std::string log = "  1/4/93\t1  \r\n1993-01-05   2\n01/07/1993   +3\r\n";
  // Matched with the log's 4th, 5th and 7th: 01/02 goes in front of the first record, 01/04 is
  // found as "1/4/93" with its tick of 1, 01/06 goes between the 5th and the 7th, and 01/08 goes
  // behind the last.
  const std::string file = "Date,Close\n1993-01-02,10\n1993-01-04,1\n1993-01-06,6\n1993-01-08,8\n";
  // The summary names the places that got rows and passes over those with none; for a log that was
  // empty or missing it names no place. An end-of-file mark that hides nothing stays at the very
  // end, where a plain import drops it: new records go in front of it, and a record on the mark's
  // own line gets its CR LF first. One conflict or refused row stops the whole merge, even if
  // other rows had a place.
  runMerges({
      {"rows before, between and after", file, log, 0, "",
       "01/02/93   10\r\n  1/4/93\t1  \r\n1993-01-05   2\n01/06/93   6\r\n01/07/1993   +3\r\n01/08/93   8\r\n",
       "3 records added to TICK.PRN (1 before its first record, 1 between its records and 1 after its last); 1 row "
       "already in it.\n"},
      {"newest first", "01/08/93,8\n01/06/93,6\n01/02/93,10\n", log, 0, "",
       "01/02/93   10\r\n  1/4/93\t1  \r\n1993-01-05   2\n01/06/93   6\r\n01/07/1993   +3\r\n01/08/93   8\r\n",
       "3 records added to TICK.PRN (1 before its first record, 1 between its records and 1 after its last).\n"},
      {"between alone, several at one place", "01/02/93,1\n01/03/93,3\n01/04/93,4\n01/06/93,6\n",
       "01/02/93   1\r\n01/06/93   6\r\n", 0, "", "01/02/93   1\r\n01/03/93   3\r\n01/04/93   4\r\n01/06/93   6\r\n",
       "2 records added to TICK.PRN (2 between its records); 2 rows already in it.\n"},
      {"after alone, behind a last line without its line end", "01/08/93,8\n01/09/93,9\n", "01/07/93   7", 0, "",
       "01/07/93   7\r\n01/08/93   8\r\n01/09/93   9\r\n", "2 records added to TICK.PRN (2 after its last).\n"},
      {"after a last line that ends in a CR", "01/08/93,8\n", "01/07/93   7\r", 0, "",
       "01/07/93   7\r\n01/08/93   8\r\n", "1 record added to TICK.PRN (1 after its last).\n"},
      {"before an end-of-file mark that hides nothing, which stays", "01/06/93,6\n01/08/93,8\n", "01/07/93   7\r\n\x1A",
       0, "", "01/06/93   6\r\n01/07/93   7\r\n01/08/93   8\r\n\x1A",
       "2 records added to TICK.PRN (1 before its first record and 1 after its last).\n"},
      {"an end-of-file mark on the last record's line", "01/08/93,8\n", "01/07/93   7\x1A", 0, "",
       "01/07/93   7\r\n01/08/93   8\r\n\x1A", "1 record added to TICK.PRN (1 after its last).\n"},
      {"every row already there: the log untouched", "01/04/93,1\n01/05/93,2\n", log, 0, "", "",
       "0 records added to TICK.PRN; 2 rows already in it.\n"},
      {"a day held with another tick: nothing imported", "01/02/93,10\n01/05/93,20\n01/06/93,6\n", log, 1,
       "in.csv:2: the date '01/05/93' is line 2 of TICK.PRN with 2, not 20\n" + kNothing},
      {"a row refused in the file: nothing imported", "01/02/93,10\n01/06/93,6.5\n", log, 1,
       "in.csv:2: the tick '6.5' has a fraction: a tick is a whole count\n" + kNothing},
      {"rows left out as by any import", "Date,Close\n1962-01-02,5\n1993-01-03,null\n1993-01-06,6\n", log, 0,
       "in.csv:2: the date '1962-01-02' is before 1969, the first year of the log's dates: left out\n"
       "in.csv:3: a day without a reading ('null'): left out\n",
       "  1/4/93\t1  \r\n1993-01-05   2\n01/06/93   6\r\n01/07/1993   +3\r\n",
       "1 record added to TICK.PRN (1 between its records); 1 row without a reading and 1 row dated before 1969 left "
       "out.\n"},
      {"an empty log", "01/06/93,6\n01/07/93,7\n", "", 0, "", "01/06/93   6\r\n01/07/93   7\r\n",
       "2 records added to TICK.PRN.\n"},
      {"no log: an import, with no backup", "01/06/93,6\n01/07/93,7\n", "-", 0, "", "01/06/93   6\r\n01/07/93   7\r\n",
       "2 records added to TICK.PRN.\n"},
  });
}

// A row's place by date is clear only if the log's records rise from line to line. Each refusal
// names the lines of the log that stand in the way, then says what a merge needs, then that
// nothing was imported; the log and the earlier backup stay as they were.
TEST(Import, AMergeNeedsALogOfDatedRecordsInOrder) {
  // Both rows are good, so in the cases that use this file the refusal comes from the log alone.
  const std::string file = "01/02/93,10\n01/06/93,6\n";
  std::string outOfOrder;  // thirteen lines out of order after the first
  // Days 28 down to 16, each earlier than the line before it once the case below puts 01/29/93 in
  // front of them.
  for (int day = 28; day >= 16; --day) outOfOrder += "01/" + std::to_string(day) + "/93   5\r\n";
  std::string named;
  for (int line = 2; line <= 11; ++line) {
    named += "TICK.PRN:" + std::to_string(line) + ": 01/" + std::to_string(30 - line) + "/93 is earlier than line " +
             std::to_string(line - 1) + "'s 01/" + std::to_string(31 - line) + "/93\n";
  }
  runMerges({
      {"a log not in date order", file, "01/05/93   5\r\n01/04/93   4\r\n", 1,
       "TICK.PRN:2: 01/04/93 is earlier than line 1's 01/05/93\n" + kMergeNeeds + kNothing},
      {"a day twice", file, "01/04/93   4\r\n01/04/93   4\r\n", 1,
       "TICK.PRN:2: the same date as line 1\n" + kMergeNeeds + kNothing},
      {"an undated line", file, "01/04/93   4\r\n13/45/93   5\r\n", 1,
       "TICK.PRN:2: 13/45/93 is not a calendar date\n" + kMergeNeeds + kNothing},
      {"a blank line", file, "01/04/93   4\r\n  \r\n01/05/93   5\r\n", 1,
       "TICK.PRN:2: a blank line: a record without date or tick; the report shows no date: no date before it; the "
       "evaluation uses 0: no tick before it\n" +
           kMergeNeeds + kNothing},
      {"a record without a tick, which takes an earlier one's", file, "01/04/93   4\r\n01/05/93\r\n", 1,
       "TICK.PRN:2: only one word: no tick; the evaluation uses 0: no tick before it\n" + kMergeNeeds + kNothing},
      {"a line read as two records", file, "01/04/93   4" + std::string(80, ' ') + "x\r\n", 1,
       "TICK.PRN:1: a line of 93 characters is read as 2 records\n" + kMergeNeeds + kNothing},
      {"data behind an end-of-file mark", file, "01/04/93   4\r\n\x1A" + std::string("01/05/93   5\r\n"), 1,
       "TICK.PRN:2: an end-of-file mark (1Ah) hides the rest of the file from the evaluation\n" + kMergeNeeds +
           kNothing},
      {"a line the check names, but not for the merge, among them", file, "01/04/93   40000\r\n01/03/93   4\r\n", 1,
       "TICK.PRN:2: 01/03/93 is earlier than line 1's 01/04/93\n" + kMergeNeeds + kNothing},
      {"the first ten lines named, the rest counted", file, "01/29/93   5\r\n" + outOfOrder, 1,
       named + "TICK.PRN: ... and 3 more lines to mend\n" + kMergeNeeds + kNothing},
      {"the file's faults and the log's", "01/02/93,x\n", "01/05/93   5\r\n01/04/93   4\r\n", 1,
       "in.csv:1: the tick 'x' is not a number\nTICK.PRN:2: 01/04/93 is earlier than line 1's 01/05/93\n" +
           kMergeNeeds + kNothing},
  });
}

// ZEPHALON.BAK is the log as it was before the latest merge that changed
// it, with the log's permissions, and TICK.PRN a link stays one.
TEST(Import, AMergeKeepsTheLogAsItWasInZephalonBak) {
  // The steps below build on one another in this one directory: what a merge leaves is the log,
  // and the backup, that the next one meets.
  ScratchDir dir;
  dir.write("TICK.PRN", "01/04/93   4\r\n");
  // 01/04/93 is in the log already, but 01/02/93 changes it, and a changed log is what makes a
  // backup due.
  dir.write("in.csv", "01/02/93,2\n01/04/93,4\n");
  RunResult run = runProgram("", {"import", "--merge", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("ZEPHALON.BAK"), "01/04/93   4\r\n");
  // The next merge keeps the log as that one left it; going back is a copy.
  dir.write("in.csv", "01/03/93,3\n");
  run = runProgram("", {"import", "--merge", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The backup goes back one merge, not to the first log: it holds 01/02/93, which the merge
  // before put in.
  EXPECT_EQ(dir.read("ZEPHALON.BAK"), "01/02/93   2\r\n01/04/93   4\r\n");
  EXPECT_EQ(dir.read("TICK.PRN"), "01/02/93   2\r\n01/03/93   3\r\n01/04/93   4\r\n");
  if (windowsProgram()) return;  // no modes, and wine shows a link as its file
  // A log no one else may read has a backup no one else may read, an
  // earlier backup's mode whatever.
  ASSERT_EQ(chmod("TICK.PRN", 0600), 0);
  // The two files get different modes, so 0600 on the next backup shows that it was taken from the
  // log and not kept from the old backup.
  ASSERT_EQ(chmod("ZEPHALON.BAK", 0644), 0);
  dir.write("in.csv", "01/05/93,5\n");
  run = runProgram("", {"import", "--merge", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat status;
  ASSERT_EQ(stat("ZEPHALON.BAK", &status), 0);
  // The mask drops the bits that tell the file's type and leaves the permissions.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat("TICK.PRN", &status), 0);
  // The merged log too must keep the mode of the one it replaces, or a private log would become
  // readable to others.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // A link named TICK.PRN: the file it names is replaced, beside it, and
  // the link stays.
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  ASSERT_EQ(rename("TICK.PRN", "elsewhere/log"), 0);
  // The target is relative to the folder the link stands in. That is the scratch directory, which
  // is also the current one, so both sides of the rename and the link agree.
  ASSERT_EQ(symlink("elsewhere/log", "TICK.PRN"), 0);
  dir.write("in.csv", "01/01/93,1\n");
  run = runProgram("", {"import", "--merge", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // lstat looks at the link itself; stat would follow it and report the log, and a link replaced
  // by a file would go unnoticed.
  ASSERT_EQ(lstat("TICK.PRN", &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(dir.read("elsewhere/log"),
            "01/01/93   1\r\n01/02/93   2\r\n01/03/93   3\r\n01/04/93   4\r\n01/05/93   5\r\n");
  // The backup stands beside the link, not beside the file it names, and holds the log without the
  // row for 01/01/93.
  EXPECT_EQ(dir.read("ZEPHALON.BAK"), "01/02/93   2\r\n01/03/93   3\r\n01/04/93   4\r\n01/05/93   5\r\n");
  // lstat again: stat would also report a regular file if the backup were a link to the log.
  ASSERT_EQ(lstat("ZEPHALON.BAK", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  // The file that takes the log's place is made in the target's folder, so that folder is the one
  // to search for a leftover.
  EXPECT_FALSE(dir.exists("elsewhere/TICK.TMP"));
}

// A history of every day of the log's years merged into a log of every
// other day: the rows go between its records, in the import's fixed table.
TEST(Import, EveryOtherDayOfTheLogsYearsMergesInOneRun) {
  std::string file = "Date,Close\n";
  // Gets the odd days, while `file` and `merged` get each day: the log before the merge, the
  // readings, and the log expected after it.
  std::string log;
  std::string merged;
  int day = 0;
  for (int year = 1969; year <= 2068; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int days[] = {
          31, (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
          31};
      for (int d = 1; d <= days[month - 1]; ++d, ++day) {
        char iso[16], typed[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, d);
        std::snprintf(typed, sizeof typed, "%02d/%02d/%02d", month, d, year % 100);
        // Neighbouring days get different ticks, so a row at the wrong place changes the bytes
        // compared at the end.
        const std::string value = std::to_string((day * 7919) % 2001 - 1000);
        file += std::string(iso) + "," + value + "\n";
        const std::string record = std::string(typed) + "   " + value + "\r\n";
        // The first day, 0, and the last, 36524, are even and so missing from the log. That gives
        // the merge a row for either end besides those between the records.
        if (day % 2 == 1) log += record;
        merged += record;
      }
    }
  }
  ASSERT_EQ(day, 36525);
  ScratchDir dir;
  dir.write("in.csv", file);
  dir.write("TICK.PRN", log);
  const RunResult run = runProgram("", {"import", "--merge", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Of 36525 days 18263 are even and 18262 odd. The even ones less the first and the last leave
  // 18261 between records, and the odd ones are the rows found in the log.
  EXPECT_EQ(run.out,
            "18263 records added to TICK.PRN (1 before its first record, 18261 between its records and 1 after its "
            "last); 18262 rows already in it.\n");
  EXPECT_EQ(dir.read("TICK.PRN"), merged);
  // The backup is compared over its full length, so a copy cut short at some size would show.
  EXPECT_EQ(dir.read("ZEPHALON.BAK"), log);
}
