// zephalon undo, run end to end through a pipe: the record it shows for each
// kind of log end, what a key does, what is left on disk, and its refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {
const std::string kFirst = "01/01/93   300\r\n";

std::string asked(const std::string& shown) { return "Last record, line " + shown + "\nRemove it? (y/N) \n"; }
}  // namespace

TEST(Undo, RemovesTheLastRecordTheEvaluationReads) {
  struct Case {
    const char* name;
    std::string log;
    std::string shown;  // "LINE: RECORD"
    std::string left;   // the log after a y
  } cases[] = {
      {"a whole last line", kFirst + "01/02/93   -5\r\n", "2: 01/02/93   -5", kFirst},
      {"the only record", kFirst, "1: 01/01/93   300", ""},
      {"no last line end", kFirst + "01/02/93   -5", "2: 01/02/93   -5", kFirst},
      {"LF line ends", "01/01/93   300\n01/02/93   -5\n", "2: 01/02/93   -5", "01/01/93   300\n"},
      {"end-of-file marks behind it", kFirst + "01/02/93   -5\r\n\x1A\x1A", "2: 01/02/93   -5", kFirst},
      {"an end-of-file mark right after it", kFirst + "01/02/93   -5\x1A", "2: 01/02/93   -5", kFirst},
      // Line ends and blanks behind an end-of-file mark hide nothing: they go
      // too.
      {"an end-of-file mark and line ends behind it", kFirst + "01/02/93   -5\r\n\x1A\r\n \t", "2: 01/02/93   -5",
       kFirst},
      {"an empty last line", kFirst + "\r\n", "2: (an empty line)", kFirst},
      {"a blank last line", kFirst + "   \r\n", "2:    ", kFirst},
      // A lone CR is dropped by the reader: no record, it goes with the one before.
      {"a lone CR behind it", kFirst + "\r", "1: 01/01/93   300", ""},
      {"a CR inside it", kFirst + "01/02\r/93   -5\r\n", "2: 01/02\\x0d/93   -5", kFirst},
      {"an escape sequence in it", kFirst + "\x1b]0;x\a   5\r\n", "2: \\x1b]0;x\\x07   5", kFirst},
      // Of a long line the evaluation makes several records: the line goes whole.
      {"a line of 100 characters", kFirst + std::string(100, 'x') + "\r\n", "2: " + std::string(60, 'x') + "...",
       kFirst},
  };
  for (const Case& c : cases) {
    for (const char* key : {"y", "Y", "yes\n"}) {
      ScratchDir dir;
      dir.write("TICK.PRN", c.log);
      RunResult run = runProgram(key, {"undo"});
      const std::string record = c.shown.substr(c.shown.find(": ") + 2);
      EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
      EXPECT_EQ(run.out, asked(c.shown) + "Removed: " + record + "\n") << c.name;
      EXPECT_EQ(run.err, "") << c.name;
      EXPECT_EQ(dir.read("TICK.PRN"), c.left) << c.name << ", key " << key;
    }
  }
}

TEST(Undo, AnyOtherKeyOrNoKeyLeavesTheLogAlone) {
  const std::string log = kFirst + "01/02/93   -5\r\n";
  for (const char* key : {"", "n", "N", "\n", "\r\n", "x", " y", "\x1b"}) {
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    RunResult run = runProgram(key, {"undo"});
    EXPECT_EQ(run.status, 0) << "key '" << key << "': " << run.err;
    EXPECT_EQ(run.out, asked("2: 01/02/93   -5") + "Nothing removed.\n") << "key '" << key << "'";
    EXPECT_EQ(dir.read("TICK.PRN"), log) << "key '" << key << "'";
  }
}

TEST(Undo, RefusesALogWithNothingToRemoveOrWithHiddenLines) {
  struct Case {
    const char* name;
    std::string log;
    std::string said;
  } cases[] = {
      {"an empty log", "", "TICK.PRN holds no record.\n"},
      {"only an end-of-file mark", "\x1A\x1A", "TICK.PRN holds no record.\n"},
      {"only a lone CR", "\r", "TICK.PRN holds no record.\n"},
      {"an end-of-file mark before a line", kFirst + "\x1A\r\n01/02/93   -5\r\n",
       "TICK.PRN:2: an end-of-file mark (1Ah) hides the rest of the file from the evaluation; see zephalon check\n"},
      {"an end-of-file mark inside a line", "01/01\x1A/93   300\r\n",
       "TICK.PRN:1: an end-of-file mark (1Ah) hides the rest of the file from the evaluation; see zephalon check\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", c.log);
    RunResult run = runProgram("y", {"undo"});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, c.said) << c.name;
    EXPECT_EQ(dir.read("TICK.PRN"), c.log) << c.name;
  }
  ScratchDir dir;
  RunResult run = runProgram("y", {"undo"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zephalon: cannot open TICK.PRN: No such file or directory\n");
  EXPECT_FALSE(dir.exists("TICK.PRN"));
}

// Undone one after another, the records go from the end, and the log left
// evaluates as the log without them: the same report, the same values.
TEST(Undo, TheLogLeftIsTheLogWithoutItsLastRecords) {
  std::string log = testData("golden/twenty-four/TICK.PRN");
  ScratchDir dir;
  std::string shorter = log;
  for (int i = 0; i < 3; ++i) shorter.erase(shorter.rfind('\n', shorter.size() - 2) + 1);
  dir.write("TICK.PRN", shorter);
  ASSERT_EQ(runProgram("", {"evaluate"}).status, 0);
  const std::string report = dir.read("OUTPUT");
  const std::string sheet = dir.read("SPRDSHT.FIL");
  dir.write("SPRDSHT.FIL", "");
  dir.write("TICK.PRN", log);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(runProgram("y", {"undo"}).status, 0);
  EXPECT_EQ(dir.read("TICK.PRN"), shorter);
  ASSERT_EQ(runProgram("", {"evaluate"}).status, 0);
  EXPECT_EQ(dir.read("OUTPUT"), report);
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), sheet);
}

// An editor beside undo (no zephalon, so the lock does not keep it out)
// that changes the log while undo asks: undo removes nothing and says so,
// and the log stays as the editor left it.
TEST(Undo, RemovesNothingOfALogChangedWhileItAsks) {
  const std::string log = kFirst + "01/02/93   -5\r\n";
  struct Case {
    const char* name;
    void (*edit)(const ScratchDir& dir);
  } cases[] = {
      {"saved as a new file renamed over it",
       [](const ScratchDir& dir) {
         dir.write("saved", kFirst + "01/02/93   -5\r\n");
         std::rename((dir.path() + "/saved").c_str(), (dir.path() + "/TICK.PRN").c_str());
       }},
      {"edited in place, the same length",
       [](const ScratchDir& dir) { dir.write("TICK.PRN", kFirst + "01/02/93   -6\r\n"); }},
      {"added to", [](const ScratchDir& dir) { dir.write("TICK.PRN", kFirst + "01/02/93   -5\r\n01/03/93   7\r\n"); }},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    TypedKeys keys("keys");
    Started undo = keys.start({"undo"});
    keys.type("");
    ASSERT_TRUE(waitForOutput(undo, "Remove it? (y/N) ")) << c.name;
    c.edit(dir);
    const std::string edited = dir.read("TICK.PRN");
    keys.type("y");
    keys.close();
    const RunResult run = waitFor(undo);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, "TICK.PRN changed while undo asked: nothing removed.\n") << c.name;
    EXPECT_EQ(dir.read("TICK.PRN"), edited) << c.name;
  }
}

// Undo asks without the folder's lock: another copy reads and adds while
// the question stands (and undo, its log changed, then removes nothing);
// for the cut it takes the lock again, and waits for it, saying so once.
TEST(Undo, HoldsTheLockOnlyToReadAndToCut) {
  const std::string log = kFirst + "01/02/93   -5\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> other;  // a command run while undo asks, or none
    int otherStatus;
    std::string left;
    int status;
    std::string err;
  } cases[] = {
      {"show", {"show"}, 0, kFirst, 0, ""},
      {"check", {"check"}, 0, kFirst, 0, ""},
      {"add",
       {"add", "01/03/93", "7"},
       0,
       log + "01/03/93   7\r\n",
       1,
       "TICK.PRN changed while undo asked: nothing removed.\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("TICK.PRN", log);
    TypedKeys keys("keys");
    Started undo = keys.start({"undo"});
    keys.type("");
    ASSERT_TRUE(waitForOutput(undo, "Remove it? (y/N) ")) << c.name;
    const RunResult other = runProgram("", c.other);
    EXPECT_EQ(other.status, c.otherStatus) << c.name << ": " << other.err;
    EXPECT_EQ(other.err, "") << c.name << " waited while undo asked";
    keys.type("y");
    keys.close();
    const RunResult run = waitFor(undo);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(dir.read("TICK.PRN"), c.left) << c.name;
  }
}

// The record removed, and only the line that says so cannot be written
// (here a full disk under standard output; a closed pipe in
// FolderFrame.UndoTakesTheLockAgainForItsCut): the removal stands and a
// retry must not remove another record, so undo ends with status 0 and
// says on standard error what it did.
TEST(Undo, ARemovalWhoseLineCannotBeWrittenIsNoFailure) {
  // A last line long enough that a file-size limit which stops the
  // "Removed:" line leaves room for the message on standard error.
  const std::string record = "01/02/93   -5" + std::string(40, ' ');
  ScratchDir dir;
  dir.write("TICK.PRN", kFirst + record + "\r\n");
  const std::string question = asked("2: " + record);
  // Room for the question and the line end after the key, not for more.
  RunOptions options;
  options.outputFile = "out";
  options.fileSizeLimit = static_cast<long long>(question.size());
  const RunResult run = runProgram("y", {"undo"}, options);
  EXPECT_EQ(dir.read("out"), question);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string said = "zephalon: removed line 2 of TICK.PRN; cannot write standard output: ";
  EXPECT_EQ(run.err.rfind(said, 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
  if (!windowsProgram()) {
    EXPECT_EQ(run.err, said + "File too large\n");
  }
  EXPECT_EQ(dir.read("TICK.PRN"), kFirst);
}
