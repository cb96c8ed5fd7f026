#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "harness.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/zero_copy_read.h"

class TextFileTest : public ::testing::Test {
 protected:
  std::string readAllLines(const std::string& bytes, size_t size) {
    dir.write("f", bytes);
    EXPECT_TRUE(openTextFile(file, "f", FileMode::read));
    std::string lines;
    char line[128];
    while (readTextLine(file, line, size)) lines += std::string(line) + "|";
    closeTextFile(file);
    return lines;
  }

  ScratchDir dir;
  TextFile file;
};

TEST_F(TextFileTest, WritingTurnsEveryLineFeedIntoCrLf) {
  ASSERT_TRUE(openTextFile(file, "f", FileMode::write));
  writeText(file, "a\nb\n\nc");
  writeText(file, "\r\n", 2);
  ASSERT_TRUE(closeTextFile(file));
  EXPECT_EQ(dir.read("f"), "a\r\nb\r\n\r\nc\r\r\n");
}

TEST_F(TextFileTest, WritingMoreThanOneBufferKeepsEveryByte) {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(openTextFile(file, "f", FileMode::write));
  writeText(file, text.data(), text.size());
  ASSERT_TRUE(closeTextFile(file));
  std::string expected;
  for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(dir.read("f"), expected);
}

TEST_F(TextFileTest, ReadingDropsCarriageReturnsAndStopsAtEofMark) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t size;
    std::string lines;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", 84, "a\n|b\n|"},
      {"lone cr", "a\rb\r\rc\n", 84, "abc\n|"},
      {"no last line end", "a\nb", 84, "a\n|b|"},
      {"end-of-file mark",
       std::string("a\nb\x1A"
                   "c\nd\n"),
       84, "a\n|b|"},
      {"end-of-file mark first",
       std::string("\x1A"
                   "a\n"),
       84, ""},
      {"empty", "", 84, ""},
      {"bounded", "abcdefg\n", 4, "abc|def|g\n|"},
      {"bound meets line end", "abc\nd", 4, "abc|\n|d|"},
      {"zero byte kept", std::string("a\0b\n", 4), 84, "a|"},
  };
  for (const Case& c : cases) EXPECT_EQ(readAllLines(c.bytes, c.size), c.lines) << c.name;
}

TEST_F(TextFileTest, CrOnABufferBoundaryIsStillDropped) {
  std::string bytes(kTextFileBufferSize - 1, 'x');
  bytes += "\r\ny\r\n";
  dir.write("f", bytes);
  ASSERT_TRUE(openTextFile(file, "f", FileMode::read));
  static char line[kTextFileBufferSize + 8];
  ASSERT_TRUE(readTextLine(file, line, sizeof line));
  EXPECT_EQ(std::string(line), std::string(kTextFileBufferSize - 1, 'x') + "\n");
  ASSERT_TRUE(readTextLine(file, line, sizeof line));
  EXPECT_STREQ(line, "y\n");
  closeTextFile(file);
}

TEST_F(TextFileTest, OpenFailsOnDirectoriesAndMissingFilesAndSaysWhy) {
  EXPECT_FALSE(openTextFile(file, "missing", FileMode::read));
  EXPECT_EQ(failureOf(file).step, FileStep::opening);
  EXPECT_STREQ(reasonOf(failureOf(file)), "No such file or directory");
  ASSERT_TRUE(std::filesystem::create_directory("d"));
  for (FileMode mode :
       {FileMode::read, FileMode::append, FileMode::appendAllOrNothing, FileMode::write, FileMode::temporary}) {
    EXPECT_FALSE(openTextFile(file, "d", mode)) << static_cast<int>(mode);
    EXPECT_EQ(failureOf(file).step, FileStep::opening);
  }
  EXPECT_FALSE(openTextFile(file, "d", FileMode::read));
  EXPECT_STREQ(reasonOf(failureOf(file)), "Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory("d"));
}

// The words of each failure: the system's for its error numbers, the
// program's own for its codes (a sharing violation is Windows' alone: the
// wine_sharing test meets it there).
TEST(TextFileFailure, EachReasonHasItsWords) {
  struct Case {
    int error;
    const char* words;
  } cases[] = {
      {ENOENT, "No such file or directory"},
      {0, "Input/output error"},  // a failure the system gave no reason for
      {kNotRegularFile, "Not a regular file"},
      {kUsedByAnotherProgram, "Used by another program"},
  };
  for (const Case& c : cases) EXPECT_STREQ(reasonOf(FileFailure{FileStep::opening, c.error}), c.words) << c.error;
}

TEST_F(TextFileTest, AppendKeepsWhatTheFileHeld) {
  dir.write("f", "old\r\n");
  ASSERT_TRUE(openTextFile(file, "f", FileMode::append));
  writeText(file, "new\n");
  ASSERT_TRUE(closeTextFile(file));
  EXPECT_EQ(dir.read("f"), "old\r\nnew\r\n");
}

TEST_F(TextFileTest, TheLastByteAndACut) {
  struct Case {
    std::string before;
    int lastByte;
    int64_t cutTo;
    std::string after;
  } cases[] = {
      {"a\r\n\x1A\x1A\x1A", 0x1A, 3, "a\r\n"},
      {"a\r\n", '\n', 3, "a\r\n"},
      {"", -1, 0, ""},
  };
  for (const Case& c : cases) {
    dir.write("f", c.before);
    ASSERT_TRUE(openTextFile(file, "f", FileMode::append));
    EXPECT_EQ(lastByteOfFile(file), c.lastByte) << c.before;
    EXPECT_TRUE(cutTextFile(file, c.cutTo)) << c.before;
    EXPECT_TRUE(closeTextFile(file));
    EXPECT_EQ(dir.read("f"), c.after) << c.before;
  }
}

// What is appended to an all-or-nothing file stays only when the file is
// closed whole; trailing marks dropped meanwhile are put back when it is
// not.
TEST_F(TextFileTest, AllOrNothingAppendsStandOrFallTogether) {
  struct Case {
    const char* name;
    std::string before;
    bool dropMarks;
    bool flush;  // what was added is on the disk already: the rollback must truncate it
    bool rollBack;
    std::string after;
  } cases[] = {
      {"closed", "old\r\n", false, true, false, "old\r\nnew\r\n"},
      {"closed unflushed", "old\r\n", false, false, false, "old\r\nnew\r\n"},
      {"rolled back unflushed", "old\r\n", false, false, true, "old\r\n"},
      {"rolled back after a flush", "old\r\n", false, true, true, "old\r\n"},
      // The end repair's cut is part of the addition: rolled back with it.
      {"marks dropped, rolled back", "old\r\n\x1A", true, true, true, "old\r\n\x1A"},
      {"marks dropped, rolled back unflushed", "old\r\n\x1A", true, false, true, "old\r\n\x1A"},
      {"marks dropped, closed", "old\r\n\x1A", true, true, false, "old\r\nnew\r\n"},
  };
  for (const Case& c : cases) {
    dir.write("f", c.before);
    ASSERT_TRUE(openTextFile(file, "f", FileMode::appendAllOrNothing));
    const int64_t keep = static_cast<int64_t>(c.before.size()) - (c.dropMarks ? 1 : 0);
    if (c.dropMarks) {
      ASSERT_TRUE(noteCut(file, keep));  // the end-of-file mark
    }
    ASSERT_EQ(startJournal(file, keep + 5), 0);  // its final length known, as a record's
    writeText(file, "new\n");
    if (c.flush) {
      ASSERT_TRUE(flushTextFile(file));
      EXPECT_TRUE(dir.exists(kJournalName));  // made with the first write
    } else {
      EXPECT_FALSE(dir.exists(kJournalName));
      EXPECT_EQ(dir.read("f"), c.before) << c.name;  // the cut too waits for it
    }
    if (c.rollBack) {
      rollBackTextFile(file);
    } else {
      EXPECT_TRUE(closeTextFile(file));
    }
    EXPECT_EQ(dir.read("f"), c.after) << c.name;
    EXPECT_FALSE(dir.exists(kJournalName)) << c.name;  // whole again, or whole with what was added
  }
}

// A truncation never makes a file longer: an all-or-nothing file that
// something else cut shorter meanwhile is left as it is, not filled up to
// its length at the open.
TEST_F(TextFileTest, ACutBackNeverMakesAFileLonger) {
  for (const bool repaired : {false, true}) {
    dir.write("f", "old\r\n\x1A");
    ASSERT_TRUE(openTextFile(file, "f", FileMode::appendAllOrNothing));
    if (repaired) {
      ASSERT_TRUE(noteCut(file, 5));
    }
    ASSERT_EQ(startJournal(file), 0);
    writeText(file, "new\n");
    ASSERT_TRUE(flushTextFile(file));
    dir.write("f", "");  // emptied by another program
    rollBackTextFile(file);
    EXPECT_EQ(dir.read("f"), "") << repaired;
  }
}

// An all-or-nothing file that this open made is not left behind when
// nothing of it stands; one that was there stays, if empty.
TEST_F(TextFileTest, ARolledBackFileThatTheOpenMadeGoesAgain) {
  ASSERT_TRUE(openTextFile(file, "made", FileMode::appendAllOrNothing));
  ASSERT_EQ(startJournal(file), 0);
  writeText(file, "new\n");
  ASSERT_TRUE(flushTextFile(file));
  rollBackTextFile(file);
  EXPECT_FALSE(dir.exists("made"));
  dir.write("there", "");
  ASSERT_TRUE(openTextFile(file, "there", FileMode::appendAllOrNothing));
  rollBackTextFile(file);
  EXPECT_TRUE(dir.exists("there"));
}

// A temporary file is made new: something of its name left behind is
// removed first, never written through; it takes the place of its target
// whole, or is removed.
TEST_F(TextFileTest, TemporaryFilesReplaceTheirTargetWholeOrGo) {
  dir.write("target", "old");
  dir.write("tmp", "stale");
  ASSERT_TRUE(openReplacement(file, "target", "tmp", Replace::synced));
  writeText(file, "new\n");
  EXPECT_EQ(dir.read("target"), "old");
  ASSERT_TRUE(replaceWithTemporary(file));
  EXPECT_EQ(dir.read("target"), "new\r\n");
  EXPECT_FALSE(dir.exists("tmp"));

  // A target that is no file is refused at the open, under its own name.
  ASSERT_TRUE(std::filesystem::create_directory("into"));
  EXPECT_FALSE(openReplacement(file, "into", "tmp", Replace::synced));
  EXPECT_EQ(failureOf(file).step, FileStep::opening);
  EXPECT_STREQ(file.name, "into");
  EXPECT_STREQ(reasonOf(failureOf(file)), "Is a directory");
  EXPECT_FALSE(dir.exists("tmp"));
  EXPECT_TRUE(std::filesystem::is_directory("into"));

  for (const Replace replace : {Replace::synced, Replace::unsynced}) {
    for (bool byClose : {false, true}) {
      ASSERT_TRUE(openReplacement(file, "target", "tmp", replace));
      writeText(file, "unfinished\n");
      if (byClose) {
        closeTextFile(file);
      } else {
        rollBackTextFile(file);
      }
      EXPECT_FALSE(dir.exists("tmp")) << byClose;
    }
  }
  EXPECT_EQ(dir.read("target"), "new\r\n");
}

// The buffered bytes are the file's own, CRs included, cut at an end-of-file
// mark, and the zero slack behind them lets a reader load whole words past
// them; taking some leaves readTextLine to go on from there.
TEST_F(TextFileTest, BufferedBytesShowTheFileAsItStandsThenZeros) {
  dir.write("f", std::string("a\r\nbc\r\nd\x1A"
                             "e\n"));
  std::memset(file.buffer, 0xFF, sizeof file.buffer);  // whatever a reused file holds
  ASSERT_TRUE(openTextFile(file, "f", FileMode::read));
  size_t held;
  bufferedBytes(file, held);
  EXPECT_EQ(held, 0u);  // nothing is read before the first line is asked for
  char line[84];
  ASSERT_TRUE(readTextLine(file, line, sizeof line));
  EXPECT_STREQ(line, "a\n");
  const unsigned char* bytes = bufferedBytes(file, held);
  ASSERT_EQ(held, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), held), "bc\r\nd");
  const std::string slack(reinterpret_cast<const char*>(bytes) + held, kTextFileSlack);
  EXPECT_EQ(slack, std::string(kTextFileSlack, '\0'));
  consumeBytes(file, 4);
  ASSERT_TRUE(readTextLine(file, line, sizeof line));
  EXPECT_STREQ(line, "d");
  EXPECT_FALSE(readTextLine(file, line, sizeof line));
  closeTextFile(file);
}

// The program holds at most kMaxRegisteredFiles files at once: one more is not
// opened, as when the system runs out of descriptors, and leaves nothing
// behind; once one of them is closed, the next opens.
TEST_F(TextFileTest, OneFileMoreThanTheProgramHoldsIsNotOpened) {
  static TextFile held[kMaxRegisteredFiles];
  static std::string names[kMaxRegisteredFiles];
  for (int i = 0; i < kMaxRegisteredFiles; ++i) {
    names[i] = "held" + std::to_string(i);
    ASSERT_TRUE(openTextFile(held[i], names[i].c_str(), i % 2 == 0 ? FileMode::write : FileMode::appendAllOrNothing))
        << i;
  }
  EXPECT_FALSE(openTextFile(file, "onemore", FileMode::write));
  EXPECT_EQ(failureOf(file).step, FileStep::opening);
  EXPECT_STREQ(reasonOf(failureOf(file)), "Too many open files");
  EXPECT_FALSE(dir.exists("onemore"));
  ASSERT_TRUE(closeTextFile(held[0]));
  ASSERT_TRUE(openTextFile(file, "onemore", FileMode::write));
  EXPECT_TRUE(closeTextFile(file));
  for (int i = 1; i < kMaxRegisteredFiles; ++i) EXPECT_TRUE(closeTextFile(held[i])) << i;
  EXPECT_TRUE(dir.exists("onemore"));
}
