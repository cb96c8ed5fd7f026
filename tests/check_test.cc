// zephalon check, run end to end: the lines it names, the message for each,
// the lines it leaves alone, its summary and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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
      {"02/29/92   7\r\n", ""},       // a leap year
      {"12/31/93   7\r\n", ""},       // the last day of the year
      {"02/29/00   7\r\n", ""},       // 2000, a leap year of the Gregorian calendar
      {"01/02/93   +300\r\n", ""},    // the value it shows
      {"01/02/93   7\n", ""},         // LF alone is a line end too
      {"\r\n", "an empty line: a record without date or tick"},
      {"   \t\r\n", "a blank line: a record without date or tick"},
      {"01/02/93\r\n", "only one word: no tick"},
      {"01/02/93   7   x\r\n", "more than two words: 'x' and what follows is ignored"},
      {"01/02/1993xy   7\r\n", "a first word of 12 characters is read as the date '01/02/1993x' and the tick 'y'"},
      {"01/02/93   12345678\r\n", "the tick '12345678' is cut to '1234567'; the tick '1234567' is read as -10617"},
      {std::string(83, 'x') + "\r\n", "a line of 83 characters is read as 2 records"},
      {"1/2/93   7\r\n", "the date '1/2/93' does not have the form mm/dd/yy"},
      {"13/45/92   7\r\n", "13/45/92 is not a calendar date"},
      {"02/29/93   7\r\n", "02/29/93 is not a calendar date"},
      {"04/31/93   7\r\n", "04/31/93 is not a calendar date"},
      {"12/32/93   7\r\n", "12/32/93 is not a calendar date"},
      {"00/10/93   7\r\n", "00/10/93 is not a calendar date"},
      {"01/02/93   40000\r\n", "the tick '40000' is read as -25536"},
      {"01/02/93   3x\r\n", "the tick '3x' is read as 3"},
      {"01/02/93   0\r\n", "the tick '0' is read as 0"},
      {"01/02/93   abc\r\n", "the tick 'abc' is read as 0"},
      {"01/01/93   5\r\n", "the same date as line 1 (typed twice?)"},
      {"01/02/93   7\r\r\n", "a carriage return without its line feed"},
      {"01/02/93\r   7\r\n", "a carriage return without its line feed"},
      {std::string("01/02/93   7\0x\r\n", 16), "a zero byte: nothing after it is read"},
      {"01/02/93   7\x07\r\n", "the tick '7?' is read as 7; a control byte 07h"},
      {"01/02/93   7\x1A"
       "more\r\n",
       "an end mark (1Ah) hides the rest of the file from the evaluation"},
      {"01/02/93   7\r\n\x1A", ""},  // an old editor's end mark at the very end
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
            "TICK.PRN:2: the same date as line 1 (typed twice?)\n"
            "TICK.PRN:3: an empty line: a record without date or tick\n"
            "TICK.PRN:5: a line of 90 characters is read as 2 records\n"
            "TICK.PRN:6: only one word: no tick; the date 'last' does not have the form mm/dd/yy\n"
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
      "TICK.PRN:1: an empty line: a record without date or tick\n"
      "TICK.PRN:2: an empty line: a record without date or tick\n";
  EXPECT_EQ(dir.read("findings"), findings.substr(0, 100));
  if (!windowsProgram()) {
    EXPECT_EQ(run.err, "zephalon: cannot write standard output: File too large\n");  // wine words it otherwise
  }
}
