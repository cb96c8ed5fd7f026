// zephalon check, run end to end: the lines it names, the message for each,
// the lines it leaves alone, its summary and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"

namespace {
const std::string kClean = "01/01/93   300\r\n";  // line 1 of every case below
RunResult check() { return runProgram("", {"check"}); }
}  // namespace

TEST(Check, NamesEachSuspectLine) {
  struct Case {
    std::string line;     // line 2 of the log, after a clean record
    std::string message;  // what line 2 gets, or "" for nothing
  } cases[] = {
      {"01/02/93   -45\r\n", ""},
      {"01/02/1993   7\r\n", ""},
      {"  01/02/93 \t 7  \r\n", ""},  // any white space around the words
      {"02/29/96   7\r\n", ""},       // a leap year
      {"02/29/1996   7\r\n", ""},     // the same, its year in four digits
      {"12/31/68   7\r\n", ""},       // 68 is 2068, the window's last year
      {"12/31/93   7\r\n", ""},       // the last day of the year
      {"02/29/00   7\r\n", ""},       // 2000, a leap year of the Gregorian calendar
      {"01/02/93   +300\r\n", ""},    // the value it shows
      {"01/02/93   7\n", ""},         // LF alone is a line end too
      {"\r\n",
       "an empty line: a record without date or tick; the report shows no date: no date before it; the evaluation uses "
       "0: no tick before it"},
      {"   \t\r\n",
       "a blank line: a record without date or tick; the report shows no date: no date before it; the evaluation uses "
       "0: no tick before it"},
      {"01/02/93\r\n", "only one word: no tick; the evaluation uses 0: no tick before it"},
      {"01/02/93   7   x\r\n", "more than two words: 'x' and what follows is ignored"},
      {"01/02/1993xy   7\r\n", "a first word of 12 characters is read as the date '01/02/1993x' and the tick 'y'"},
      {"01/02/93   12345678\r\n", "the tick '12345678' is cut to '1234567'; the tick '1234567' is read as -10617"},
      {std::string(83, 'x') + "\r\n", "a line of 83 characters is read as 2 records"},
      {"1/2/93   7\r\n", "the date '1/2/93' does not have the form mm/dd/yy"},
      {"13/45/92   7\r\n", "13/45/92 is not a calendar date"},
      {"02/29/93   7\r\n", "02/29/93 is not a calendar date"},
      {"02/29/2100   7\r\n", "02/29/2100: the year 2100 is outside 1969 to 2068"},
      {"02/29/1993   7\r\n", "02/29/1993 is not a calendar date"},
      {"01/08/93250\r\n",
       "01/08/93250: characters after the year '250'; only one word: no tick; the evaluation uses 0: no tick before "
       "it"},
      {"01/02/93x   7\r\n", "01/02/93x: characters after the year 'x'"},
      {"01/02/19935   7\r\n", "01/02/19935: characters after the year '935'"},
      {"13/45/1993x   7\r\n", "13/45/1993x: characters after the year 'x'; 13/45/1993 is not a calendar date"},
      {"01/08/9325   7\r\n", "01/08/9325: the year 9325 is outside 1969 to 2068"},
      {"12/31/1968   7\r\n", "12/31/1968: the year 1968 is outside 1969 to 2068"},
      {"01/08/9325x   7\r\n", "01/08/9325x: characters after the year 'x'; the year 9325 is outside 1969 to 2068"},
      {"01/02/83   7\r\n", "01/02/83 is earlier than line 1's 01/01/93"},
      {"01/01/69   7\r\n", "01/01/69 is earlier than line 1's 01/01/93"},  // 69 is 1969
      {"12/31/1992   7\r\n", "12/31/1992 is earlier than line 1's 01/01/93"},
      {"04/31/93   7\r\n", "04/31/93 is not a calendar date"},
      {"12/32/93   7\r\n", "12/32/93 is not a calendar date"},
      {"00/10/93   7\r\n", "00/10/93 is not a calendar date"},
      {"01/02/93   40000\r\n", "the tick '40000' is read as -25536"},
      {"01/02/93   3x\r\n", "the tick '3x' is read as 3"},
      {"01/02/93   0\r\n", ""},  // a reading of 0, as the import writes one
      {"01/02/93   -0\r\n", "the tick '-0' is read as 0"},
      {"01/02/93   00\r\n", "the tick '00' is read as 0"},
      {"01/02/93   abc\r\n", "the tick 'abc' is read as 0"},
      {"01/01/93   5\r\n", "the same date as line 1"},
      {"01/01/1993   5\r\n", "the same date as line 1"},  // the same day in the other form
      {"01/02/93   7\r\r\n", "a carriage return without its line feed"},
      {"01/02/93\r   7\r\n", "a carriage return without its line feed"},
      {std::string("01/02/93   7\0x\r\n", 16), "a zero byte: nothing after it is read"},
      {"01/02/93   7\x07\r\n", "a control byte 07h; the tick '7\\x07' is read as 7"},
      // Bytes that are no UTF-8 show escaped, as undo and the command line
      // show them; a UTF-8 character as itself.
      {"01/03/93\xff\xfe   5\r\n", "the date '01/03/93\\xff\\xfe' does not have the form mm/dd/yy"},
      {"01/03/93   \xc3\xa9\r\n", "the tick '\xc3\xa9' is read as 0"},
      // Control bytes wherever eight bytes at a time might step over them.
      {"01/02/93\x0b    -4500\r\n", "a control byte 0Bh"},
      {"01/02/93   12345\x7f\r\n", "a control byte 7Fh; the tick '12345\\x7f' is read as 12345"},
      {"\x7f"
       "01/02/93   7\r\n",
       "a control byte 7Fh; the date '\\x7f01/02/93' does not have the form mm/dd/yy"},
      {"01/02/93   -4500\x1b\r\n", "a control byte 1Bh; the tick '-4500\\x1b' is read as -4500"},
      {"01/02/93   -4500 \r\r\n", "a carriage return without its line feed"},
      // A lost line feed: the cause first, then what follows from it.
      {"01/09/93   150\r01/10/93   200\r\n",
       "a carriage return without its line feed; the tick '15001/10/93' is cut to '15001/1'; the tick '15001/1' is "
       "read "
       "as 15001; more than two words: '200' and what follows is ignored"},
      {"01/02/93\x1A   7\r\n01/03/93   8\r\n",
       "an end-of-file mark (1Ah) hides the rest of the file from the evaluation; only one word: no tick; the "
       "evaluation uses 0: no tick before it"},
      {"01/02/93   7\x1A"
       "more\r\n",
       "an end-of-file mark (1Ah) hides the rest of the file from the evaluation"},
      {"01/02/93   7\r\n\x1A", ""},  // an old editor's end-of-file mark at the very end
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", kClean + c.line);
    RunResult run = check();
    const bool suspect = !c.message.empty();
    std::string expected = suspect ? "TICK.PRN:2: " + c.message + "\n" : "";
    // Everything before the summary line.
    ASSERT_FALSE(run.out.empty()) << c.line;
    const size_t lastLine = run.out.rfind('\n', run.out.size() - 2);
    EXPECT_EQ(lastLine == std::string::npos ? "" : run.out.substr(0, lastLine + 1), expected) << c.line;
    EXPECT_EQ(run.status, suspect ? 1 : 0) << c.line;
    EXPECT_EQ(run.err, "") << c.line;
  }
}

TEST(Check, CountsRecordsAndLinesAndLeavesEveryFileAlone) {
  ScratchDir dir;
  const std::string log = "01/01/93   1\r\n01/01/93   2\r\n\r\n01/04/93   4\r\n" + std::string(90, 'y') + "\r\nlast";
  dir.write("TICK.PRN", log);
  RunResult run = check();
  EXPECT_EQ(run.out,
            "TICK.PRN:2: the same date as line 1\n"
            "TICK.PRN:3: an empty line: a record without date or tick; the report shows no date: no date before "
            "it; the evaluation uses 0: no tick before it\n"
            "TICK.PRN:5: a line of 90 characters is read as 2 records\n"
            "TICK.PRN:6: the date 'last' does not have the form mm/dd/yy; only one word: no tick; the evaluation "
            "uses 0: no tick before it\n"
            "7 records, 4 lines to look at\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(dir.read("TICK.PRN"), log);
  for (const char* file : {"OUTPUT", "SPRDSHT.FIL", "PRN", "CHART.SVG"}) EXPECT_FALSE(dir.exists(file)) << file;

  dir.write("TICK.PRN", "01/01/93   1\r\n");
  run = check();
  EXPECT_EQ(run.out, "1 record, 0 lines to look at\n");
  EXPECT_EQ(run.status, 0);
  dir.write("TICK.PRN", "");
  EXPECT_EQ(check().out, "0 records, 0 lines to look at\n");
}

// Slips of several kinds in one log, each named on its own line, in the
// order of the log: the findings the man page shows.
TEST(Check, ALogWithSlipsOfSeveralKinds) {
  ScratchDir dir;
  std::string log;
  for (int day = 1; day <= 16; ++day) {
    char line[32];
    std::snprintf(line, sizeof line, "01/%02d/93   %d\r\n", day, day <= 10 ? 4000 : 300);
    log += line;
  }
  log += "13/45/92   300\r\n01/16/93   300\r\n01/02/83   300\r\n01/20/93250\r\n01/21/93   300\r\n";
  dir.write("TICK.PRN", log);
  RunResult run = check();
  EXPECT_EQ(run.out,
            "TICK.PRN:10: the first ten ticks sum to 40000, beyond 32767: the trend starts from -2553\n"
            "TICK.PRN:17: 13/45/92 is not a calendar date\n"
            "TICK.PRN:18: the same date as line 16\n"
            "TICK.PRN:19: 01/02/83 is earlier than line 18's 01/16/93\n"
            "TICK.PRN:20: 01/20/93250: characters after the year '250'; only one word: no tick; the evaluation uses "
            "4000, the tick of line 10\n"
            "21 records, 5 lines to look at\n");
  EXPECT_EQ(run.status, 1);
}

// The dates of a whole log: a day seen anywhere above, however far, and a
// date earlier than that of the record before (only records with a day of
// the calendar count for either).
TEST(Check, NamesDatesSeenAboveAndDatesOutOfOrder) {
  ScratchDir dir;
  std::string log;
  // Every day from 01/01/1969 to 12/31/2068, a record each: 36,525 days,
  // the whole window, none repeated and all in order (06/15/2040 on line
  // 26,099).
  int records = 0;
  for (int year = 1969; year <= 2068; ++year) {
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= days[month - 1]; ++day) {
        char line[32];
        std::snprintf(line, sizeof line, "%02d/%02d/%02d   7\r\n", month, day, year % 100);
        log += line;
        ++records;
      }
    }
  }
  dir.write("TICK.PRN", log);
  RunResult run = check();
  EXPECT_EQ(run.out, std::to_string(records) + " records, 0 lines to look at\n");
  EXPECT_EQ(run.status, 0);

  log +=
      "01/02/1969   7\r\n"  // the second line of the log, in the other form
      "13/01/93   7\r\n"    // no day: neither seen nor out of order
      "\r\n"
      "06/15/2040   7\r\n";
  dir.write("TICK.PRN", log);
  run = check();
  const std::string line = std::to_string(records + 1);
  EXPECT_EQ(run.out, "TICK.PRN:" + line + ": the same date as line 2; 01/02/1969 is earlier than line " +
                         std::to_string(records) + "'s 12/31/68\n" + "TICK.PRN:" + std::to_string(records + 2) +
                         ": 13/01/93 is not a calendar date\n" + "TICK.PRN:" + std::to_string(records + 3) +
                         ": an empty line: a record without date or tick; the report shows the date 12/29/68 of line " +
                         std::to_string(records - 2) + "; the evaluation uses 7, the tick of line " +
                         std::to_string(records - 7) + "\n" + "TICK.PRN:" + std::to_string(records + 4) +
                         ": the same date as line 26099\n" + std::to_string(records + 4) +
                         " records, 4 lines to look at\n");
  EXPECT_EQ(run.status, 1);
}

// The check knows the log's days as the import and add do, by the one
// reading of a record's date (the whole date text, in any of the forms the
// import reads), and a record's day out of order by the one rule: earlier
// than that of the dated record before it. A line read as several records
// has the days of its records too.
TEST(Check, KnowsTheDaysOfTheLogAsTheImportAndAddDo) {
  // 95 characters: the records 06/01/95 and, in its 84th, 06/03/95.
  const std::string longLine = "06/01/95   5" + std::string(71, ' ') + "06/03/95   6\r\n";
  const struct {
    const char* name;
    std::string log;
    std::string out;
  } cases[] = {
      {"m/d/yy", "06/01/95   5\r\n6/5/95   4\r\n06/03/95   9\r\n",
       "TICK.PRN:2: the date '6/5/95' does not have the form mm/dd/yy\n"
       "TICK.PRN:3: 06/03/95 is earlier than line 2's 6/5/95\n"},
      {"yyyy-mm-dd", "06/01/95   5\r\n1995-06-05   4\r\n06/05/95   9\r\n",
       "TICK.PRN:2: the date '1995-06-05' does not have the form mm/dd/yy\n"
       "TICK.PRN:3: the same date as line 2\n"},
      {"characters after the year: no day", "06/08/95   5\r\n06/05/95x   4\r\n06/06/95   3\r\n",
       "TICK.PRN:2: 06/05/95x: characters after the year 'x'\n"
       "TICK.PRN:3: 06/06/95 is earlier than line 1's 06/08/95\n"},
      {"the record before, not the latest", "06/08/95   5\r\n06/05/95   4\r\n06/06/95   3\r\n",
       "TICK.PRN:2: 06/05/95 is earlier than line 1's 06/08/95\n"},
      {"a line of several records", longLine + "06/02/95   3\r\n06/01/95   3\r\n",
       "TICK.PRN:1: a line of 95 characters is read as 2 records\n"
       "TICK.PRN:2: 06/02/95 is earlier than line 1's 06/03/95\n"
       "TICK.PRN:3: the same date as line 1; 06/01/95 is earlier than line 2's 06/02/95\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", c.log);
    const RunResult run = check();
    EXPECT_EQ(run.status, 1) << c.name;
    const size_t summary = run.out.rfind("records, ");
    ASSERT_NE(summary, std::string::npos) << c.name;
    EXPECT_EQ(run.out.substr(0, run.out.rfind('\n', summary) + 1), c.out) << c.name;
  }
}

// A CR is lone unless an LF follows it, also where one read of the log
// ends and the next begins (the check reads 64 KiB at a time): the line
// whose CR stands at each of `at` and the bytes around it.
TEST(Check, ACarriageReturnWhereAReadOfTheLogEnds) {
  struct Case {
    size_t at;         // the CR's place in the file, from 0
    const char* tail;  // what follows the tick of its line
    bool lone;
  } cases[] = {
      {65534, "\r\n", false},  {65535, "\r\n", false},  {65536, "\r\n", false},
      {65534, "\r\r\n", true}, {65535, "\r\r\n", true}, {65536, "\r\r\n", true},
  };
  for (const Case& c : cases) {
    // Records of days that follow one another (the 1st to the 28th of each
    // month), the last before the CR's line padded with blanks to put the
    // CR in its place.
    int day = 0;
    auto date = [&] {
      char text[16];
      std::snprintf(text, sizeof text, "%02d/%02d/%04d", day / 28 % 12 + 1, day % 28 + 1, 1969 + day / (12 * 28));
      ++day;
      return std::string(text);
    };
    std::string log;
    while (log.size() + 100 < c.at) log += date() + "   7\r\n";
    const size_t rest = c.at - log.size() - 2 * 11 - 2;  // the blanks of the two lines left, a date and "7" each
    log += date() + std::string(rest / 2, ' ') + "7\r\n";
    log += date() + std::string(rest - rest / 2, ' ') + "7" + c.tail;
    ASSERT_EQ(log.find('\r', log.size() - std::strlen(c.tail)), c.at);
    const int line = day;
    log += date() + "   7\r\n";
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    RunResult run = check();
    const std::string summary = std::to_string(day) + " records, " + (c.lone ? "1 line" : "0 lines") + " to look at\n";
    EXPECT_EQ(
        run.out,
        c.lone ? "TICK.PRN:" + std::to_string(line) + ": a carriage return without its line feed\n" + summary : summary)
        << c.at;
  }
}

// The first ten ticks seed the trend with their sum cut to 16 bits: a sum
// beyond -32768..32767 is named on the tenth record's line, with the seed
// the evaluation then starts from.
TEST(Check, NamesASeedThatWraps) {
  struct Case {
    std::vector<std::string> ticks;  // of records 1 to 10, "" for a blank line
    std::string message;             // what line 10 gets, or ""
  } cases[] = {
      {std::vector<std::string>(10, "3276"), ""},  // 32760: within the range
      {std::vector<std::string>(10, "4000"),
       "the first ten ticks sum to 40000, beyond 32767: the trend starts from -2553"},
      {std::vector<std::string>(10, "-4000"),
       "the first ten ticks sum to -40000, beyond -32768: the trend starts from 2554"},
      {{"9000", "9000", "9000", "9000", "", "", "", "", "", "-1"},  // a blank line leaves its slot empty
       "the first ten ticks sum to 35999, beyond 32767: the trend starts from -2953"},
      {{"9000", "9000", "9000", "9000"}, ""},  // a log of four records has no tenth
      // The tenth line not as the program writes it (a tab after its tick).
      {{"4000", "4000", "4000", "4000", "4000", "4000", "4000", "4000", "4000", "4000\t"},
       "the first ten ticks sum to 40000, beyond 32767: the trend starts from -2553"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::string log;
    for (size_t i = 0; i < c.ticks.size(); ++i) {
      log += c.ticks[i].empty()
                 ? "\r\n"
                 : "01/" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "/93   " + c.ticks[i] + "\r\n";
    }
    log += "02/01/93   5\r\n";
    dir.write("TICK.PRN", log);
    const std::string out = check().out;
    const size_t at = out.find("TICK.PRN:10: ");
    if (c.message.empty()) {
      EXPECT_EQ(at, std::string::npos) << out;
    } else {
      ASSERT_NE(at, std::string::npos) << out;
      EXPECT_EQ(out.substr(at + 13, out.find('\n', at) - at - 13), c.message);
    }
  }
}

// A log that cannot be opened or read, or findings that cannot be written,
// are errors of the check, status 2 (its 1 means "lines to look at"),
// named as grep and the like name them.
TEST(Check, WhatCannotBeReadOrWrittenIsAnErrorOfItsOwn) {
  struct Case {
    const char* name;
    const char* log;  // "missing", "directory", "unreadable" or the bytes
    const char* outputFile;
    const char* error;
  } cases[] = {
      {"no log", "missing", "", "zephalon: cannot open TICK.PRN: No such file or directory\n"},
      {"a directory", "directory", "", "zephalon: cannot open TICK.PRN: Is a directory\n"},
      {"a read error", "unreadable", "", "zephalon: cannot read TICK.PRN: Input/output error\n"},
      {"a full disk, clean log", "01/01/93   1\r\n", "/dev/full",
       "zephalon: cannot write standard output: No space left on device\n"},
      {"a full disk, findings", "\r\n", "/dev/full",
       "zephalon: cannot write standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string log = c.log;
    if (log == "directory") {
      ASSERT_EQ(mkdir("TICK.PRN", 0755), 0);
    } else if (log == "unreadable") {
      ASSERT_EQ(symlink("/proc/self/mem", "TICK.PRN"), 0);  // a regular file whose reads fail
    } else if (log != "missing") {
      dir.write("TICK.PRN", log);
    }
    RunOptions options;
    options.outputFile = c.outputFile;
    RunResult run = runProgram("", {"check"}, options);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, c.error) << c.name;
  }
}

// Standard output meeting a file-size limit: the line cut there is all it
// gets, and the check says why. (Standard error, a file too, stays below
// the limit.)
TEST(Check, AFileSizeLimitOnItsOutput) {
  ScratchDir dir;
  dir.write("TICK.PRN", "\r\n\r\n\r\n01/02/93   7\r\n");
  RunOptions options;
  options.outputFile = "findings";
  options.fileSizeLimit = 100;
  RunResult run = runProgram("", {"check"}, options);
  EXPECT_EQ(run.status, 2);
  const std::string findings =
      "TICK.PRN:1: an empty line: a record without date or tick; the report shows no date: no date before it; "
      "the evaluation uses 0: no tick before it\n";
  EXPECT_EQ(dir.read("findings"), findings.substr(0, 100));
  if (!windowsProgram()) {
    EXPECT_EQ(run.err, "zephalon: cannot write standard output: File too large\n");  // wine words it otherwise
  }
}

// A record without a tick is evaluated, and shown in the report, with the
// tick its ring slot last got, ten records before; one without a date shows
// the date five records before. The check says which, and the report shows
// just that, at every place in the rings, an empty first slot included.
TEST(Check, SaysWhatTheEvaluationUsesForAMissingField) {
  for (int at = 1; at <= 23; ++at) {
    std::string log;
    for (int record = 1; record <= 24; ++record) {
      char line[32];
      if (record == at) {
        std::snprintf(line, sizeof line, "01/%02d/93\r\n", record);  // one word: no tick
      } else if (record == at + 1) {
        std::snprintf(line, sizeof line, "\r\n");  // neither date nor tick
      } else {
        std::snprintf(line, sizeof line, "01/%02d/93   %d\r\n", record, 100 + record);
      }
      log += line;
    }
    // With the tick of the first record left out too, the slot of the
    // record ten after it holds nothing yet.
    if (at == 11) log.replace(0, log.find('\n') + 1, "01/01/93\r\n");
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    const std::string findings = check().out;
    ASSERT_EQ(runProgram("", {"evaluate"}).status, 0) << at;
    const std::string report = dir.read("OUTPUT");
    // The record line of record `n` in the report: the date in columns 1 to
    // 11, the tick in 13 to 19.
    auto recordLine = [&](int n) {
      size_t start = 0;
      for (int line = 0; line < n + 1; ++line) start = report.find('\n', start) + 1;
      return report.substr(start, 19);
    };
    auto shownTick = [&](int n) {
      const std::string tick = recordLine(n).substr(12);
      const size_t first = tick.find_first_not_of(' ');
      return first == std::string::npos ? std::string("0") : tick.substr(first);
    };
    auto shownDate = [&](int n) {
      const std::string date = recordLine(n).substr(0, 11);
      const size_t first = date.find_first_not_of(' ');
      return first == std::string::npos ? std::string() : date.substr(first);
    };
    // Record `at` uses the tick of the record ten before it, when that one
    // had a tick (record 1 has none in the case at 11).
    const int tickFrom = at > 10 && at != 11 ? at - 10 : 0;
    const std::string usesOne = tickFrom == 0 ? "the evaluation uses 0: no tick before it"
                                              : "the evaluation uses " + std::to_string(100 + tickFrom) +
                                                    ", the tick of line " + std::to_string(tickFrom);
    EXPECT_NE(findings.find("TICK.PRN:" + std::to_string(at) + ": only one word: no tick; " + usesOne + "\n"),
              std::string::npos)
        << at << ": " << findings;
    EXPECT_EQ(shownTick(at), tickFrom == 0 ? "0" : std::to_string(100 + tickFrom)) << at;
    // The empty line after it: the date of five records before, and the
    // tick of ten before.
    const int blank = at + 1;
    const int dateFrom = blank > 5 ? blank - 5 : 0;
    const int blankTickFrom = blank > 10 ? blank - 10 : 0;
    std::string date = dateFrom == 0 ? "" : recordLine(dateFrom).substr(3, 8);
    const std::string shows = dateFrom == 0
                                  ? "the report shows no date: no date before it"
                                  : "the report shows the date " + date + " of line " + std::to_string(dateFrom);
    EXPECT_NE(
        findings.find("TICK.PRN:" + std::to_string(blank) + ": an empty line: a record without date or tick; " + shows),
        std::string::npos)
        << at << ": " << findings;
    EXPECT_EQ(shownDate(blank), date) << at;
    if (blankTickFrom > 0 && blankTickFrom != at && !(at == 11 && blankTickFrom == 1)) {
      EXPECT_NE(findings.find("the evaluation uses " + std::to_string(100 + blankTickFrom) + ", the tick of line " +
                              std::to_string(blankTickFrom) + "\n"),
                std::string::npos)
          << at;
      EXPECT_EQ(shownTick(blank), std::to_string(100 + blankTickFrom)) << at;
    }
  }
}
