// The dialogue, run end to end through pipes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "harness.h"

namespace {
const std::string kDatePrompt = "\nDate (mm/dd/yy), (E)xit: ";
const std::string kTickPrompt = "Tick (ie; 300 or -300): ";
const std::string kDateError = "\nError in Date input.\n";
const std::string kTickError = "\nError in Tick input.\n";

// One dialogue from menu choice 1 to E and menu choice 4.
RunResult dialogue(const std::string& lines) { return runProgram("1" + lines + "E\n4"); }

std::string screen(const std::string& dialogueText) {
  return std::string(kMenuText) + dialogueText + kDatePrompt + kMenuText;
}
}  // namespace

TEST(Dialogue, AcceptedRecordsAreAppendedInOrder) {
  ScratchDir dir;
  dir.write("TICK.PRN", "01/01/90   5\r\n");
  RunResult run = dialogue("01/15/92\n300\r\n01/16/92\r\n-45\n01/02/1990\n+300\n");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.out, screen(kDatePrompt + kTickPrompt + kDatePrompt + kTickPrompt + kDatePrompt + kTickPrompt));
  EXPECT_EQ(dir.read("TICK.PRN"), "01/01/90   5\r\n01/15/92   300\r\n01/16/92   -45\r\n01/02/1990   300\r\n");
}

TEST(Dialogue, ExitAtTheFirstPrompt) {
  const char* exits[] = {"E\n", "e\n", "Exit\n", "end\n", "Eaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"};
  for (const char* exitLine : exits) {
    ScratchDir dir;
    RunResult run = runProgram(std::string("1") + exitLine + "4");
    EXPECT_EQ(run.status, 52) << exitLine;
    EXPECT_EQ(run.out, std::string(kMenuText) + kDatePrompt + kMenuText) << exitLine;
    EXPECT_EQ(dir.read("TICK.PRN"), "") << exitLine;  // created empty
  }
  ScratchDir dir;
  dir.write("TICK.PRN", "keep\r\n\x1A");
  EXPECT_EQ(dialogue("").status, 52);
  EXPECT_EQ(dir.read("TICK.PRN"), "keep\r\n\x1A");  // untouched, end-of-file mark too
}

TEST(Dialogue, RefusedDatesAndTicksWriteNothing) {
  struct Case {
    std::string lines;
    std::string shown;
  } cases[] = {
      {std::string("01/02/90\0\n", 10), kDateError},  // a zero byte would be dropped from the log
      {"01/02/90\xE9\n", kDateError},                 // beyond ASCII: the report's columns would shift
      {"\n", kDateError},
      {" E\n", kDateError},
      {"1/2/90\n", kDateError},
      {"01-02-90\n", kDateError},
      {"01/02/9x\n", kDateError},
      {"01/02/90 x\n", kDateError},
      {"01/02/90abcd\n", kDateError},  // 12 characters
      {"01/02/90\n0\n", kTickPrompt + kTickError},
      {"01/02/90\n-0\n", kTickPrompt + kTickError},
      {"01/02/90\nabc\n", kTickPrompt + kTickError},
      {"01/02/90\n\n", kTickPrompt + kTickError},
      {"01/02/90\n65536\n", kTickPrompt + kTickError},
      {"01/02/90\n40000\n", kTickPrompt + kTickError},
      {"01/02/90\n12345678\n", kTickPrompt + kTickError},  // 8 characters
      // A mistyped tick is refused, never stored as the digits before the typo.
      {"01/02/90\n3OO\n", kTickPrompt + kTickError},
      {"01/02/90\n1,250\n", kTickPrompt + kTickError},
      {"01/02/90\n1e3\n", kTickPrompt + kTickError},
      {"01/02/90\n300abc\n", kTickPrompt + kTickError},
      {std::string("01/02/90\n300\0x\n", 15), kTickPrompt + kTickError},  // a zero byte is no line end
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    RunResult run = dialogue(c.lines);
    EXPECT_EQ(run.status, 52) << c.lines;
    EXPECT_EQ(run.out, screen(kDatePrompt + c.shown)) << c.lines;
    EXPECT_EQ(dir.read("TICK.PRN"), "") << c.lines;
  }
}

TEST(Dialogue, AfterATickErrorTheDateIsAskedAgain) {
  ScratchDir dir;
  RunResult run = dialogue("01/02/90\n0\n01/03/90\n7\n");
  EXPECT_EQ(run.out, screen(kDatePrompt + kTickPrompt + kTickError + kDatePrompt + kTickPrompt));
  EXPECT_EQ(dir.read("TICK.PRN"), "01/03/90   7\r\n");
}

TEST(Dialogue, LongLinesAreConsumedWhole) {
  ScratchDir dir;
  // The rest of an over-long line must not become the next answer.
  std::string longDate = "01/02/90" + std::string(200, '9') + "\n";
  RunResult run = dialogue(longDate + "01/02/90\n3000000000\n01/04/90\n9\n");
  EXPECT_EQ(run.out,
            screen(kDatePrompt + kDateError + kDatePrompt + kTickPrompt + kTickError + kDatePrompt + kTickPrompt));
  EXPECT_EQ(dir.read("TICK.PRN"), "01/04/90   9\r\n");
}

TEST(Dialogue, TicksAreStoredAsTheirValue) {
  ScratchDir dir;
  dialogue("12/31/99\n0300\n01/01/00\n 300 \n01/02/1990\n  -7\n01/02/90\n32767\n01/02/90\n-32768\n01/03/90\n+300\n");
  EXPECT_EQ(dir.read("TICK.PRN"),
            "12/31/99   300\r\n01/01/00   300\r\n01/02/1990   -7\r\n01/02/90   32767\r\n01/02/90   -32768\r\n"
            "01/03/90   300\r\n");
}

TEST(Dialogue, EndOfInputClosesTheLogWithWhatWasAccepted) {
  struct Case {
    const char* input;
    const char* log;
  } cases[] = {
      {"101/02/90\n5\n", "01/02/90   5\r\n"},                             // at the date prompt
      {"101/02/90\n5\n01/03/90\n", "01/02/90   5\r\n"},                   // at the tick prompt
      {"101/02/90\n5\n01/03/90\n6", "01/02/90   5\r\n01/03/90   6\r\n"},  // last line without LF
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    RunResult run = runProgram(c.input);
    EXPECT_EQ(run.status, 52) << c.input;
    EXPECT_EQ(dir.read("TICK.PRN"), c.log) << c.input;
    ASSERT_GE(run.out.size(), std::string(kMenuText).size());
    EXPECT_EQ(run.out.substr(run.out.size() - std::string(kMenuText).size()), kMenuText) << c.input;
  }
}

// Trailing end-of-file marks go and a last line gets its line end before the
// first record added; E alone leaves the log untouched.
TEST(Dialogue, TheFirstRecordFollowsAWholeLastLine) {
  struct Case {
    std::string before;
    const char* typed;
    std::string after;
  } cases[] = {
      {"01/01/90   5\r\n\x1A\x1A", "01/02/90\n6\n01/03/90\n7\n", "01/01/90   5\r\n01/02/90   6\r\n01/03/90   7\r\n"},
      {"01/01/90   5", "01/02/90\n6\n01/03/90\n7\n", "01/01/90   5\r\n01/02/90   6\r\n01/03/90   7\r\n"},
      {"01/01/90   5\x1A", "01/02/90\n6\n", "01/01/90   5\r\n01/02/90   6\r\n"},
      {"01/01/90   5", "", "01/01/90   5"},
      {"01/01/90   5\r", "01/02/90\n6\n", "01/01/90   5\r\n01/02/90   6\r\n"},  // only the LF it lacks
      // What an old editor leaves behind its end-of-file mark goes with it.
      {"01/01/90   5\r\n\x1A\r\n \t\x1A", "01/02/90\n6\n", "01/01/90   5\r\n01/02/90   6\r\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", c.before);
    dialogue(c.typed);
    EXPECT_EQ(dir.read("TICK.PRN"), c.after) << c.before;
  }
}

TEST(Dialogue, FailuresEndTheProgramWithStatus1) {
  {
    ScratchDir dir;
    ASSERT_EQ(mkdir("TICK.PRN", 0755), 0);
    RunResult run = runProgram("14");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(kMenuText) + "Error opening TICK.PRN file.\n");
  }
  // A full disk: a file-size limit that the first record meets, or before
  // it the journal of its addition.
  std::string log;
  for (int day = 1; day <= 28; ++day)
    log += "01/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/90   5\r\n";
  struct Full {
    long long limit;
    const char* named;
  } fulls[] = {{static_cast<long long>(log.size()) + 5, "TICK.PRN"}, {20, "ZEPHALON.JNL"}};
  for (const Full& full : fulls) {
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    RunOptions options;
    options.fileSizeLimit = full.limit;
    RunResult run = runProgram("1E\n4", {}, options);
    EXPECT_EQ(run.status, 52);  // nothing to write, nothing fails
    run = runProgram("102/02/90\n5\nE\n4", {}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(kMenuText) + kDatePrompt + kTickPrompt + "Error writing " + full.named + " file.\n");
    EXPECT_TRUE(dir.read("TICK.PRN") == log) << full.named;  // no part of the record stays
    EXPECT_FALSE(dir.exists("ZEPHALON.JNL")) << full.named;
  }
}

// The log is a regular file in the dialogue too: a device or a FIFO is
// refused when the dialogue starts, not at the first record's sync.
TEST(Dialogue, ALogThatIsNoRegularFileIsRefusedAtOnce) {
  if (windowsProgram()) GTEST_SKIP() << "devices and FIFOs are POSIX's";
  for (const char* kind : {"/dev/null", "/dev/full", "fifo"}) {
    ScratchDir dir;
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(mkfifo("TICK.PRN", 0644), 0);
    } else {
      ASSERT_EQ(symlink(kind, "TICK.PRN"), 0);
    }
    RunResult run = runProgram("101/02/90\n5\nE\n4");
    EXPECT_EQ(run.status, 1) << kind;
    EXPECT_EQ(run.out, std::string(kMenuText) + "Error opening TICK.PRN file.\n") << kind;
  }
}

// The log is opened for each record, not held while the user types: a
// record typed after an editor saved the log (a new file renamed over it)
// goes into the file the editor saved, and so does one after an edit in
// place.
TEST(Dialogue, ARecordGoesIntoTheLogAsAnEditorLeftIt) {
  const std::string edited = "01/01/90   5\r\n01/02/90   60\r\n";
  for (const bool renamed : {true, false}) {
    ScratchDir dir;
    dir.write("TICK.PRN", "01/01/90   5\r\n");
    TypedKeys keys("keys");
    Started program = keys.start();
    keys.type("101/02/90\n6\n");
    ASSERT_TRUE(waitForOutput(program, kDatePrompt, 2)) << renamed;  // the first record is in
    ASSERT_EQ(dir.read("TICK.PRN"), "01/01/90   5\r\n01/02/90   6\r\n");
    if (renamed) {
      dir.write("saved", edited);
      ASSERT_EQ(std::rename((dir.path() + "/saved").c_str(), (dir.path() + "/TICK.PRN").c_str()), 0);
    } else {
      dir.write("TICK.PRN", edited);
    }
    keys.type("01/03/90\n7\nE\n4");
    keys.close();
    EXPECT_EQ(waitFor(program).status, 52) << renamed;
    EXPECT_EQ(dir.read("TICK.PRN"), edited + "01/03/90   7\r\n") << renamed;
  }
}
