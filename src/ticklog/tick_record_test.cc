/*
 * Pins down the plain reading and writing rules of the tick log, which the faster reader must
 * match. Conversion and splitting are checked on tables of strings in memory, while the fixture's
 * tests pass real files through the writer and the chunk reader and compare exact bytes.
 */
#include "ticklog/tick_record.h"

#include <gtest/gtest.h>

#include <string>

#include "harness.h"

// Beyond 32767 the expected value is the low 16 bits read as signed: 9999999 less 152 times 65536
// is 38527, and less another 65536 is -27009.
TEST(TickValueOf, ConvertsLikeTheReadingRules) {
  struct Case {
    const char* text;
    int16_t value;
  } cases[] = {
      {"300", 300},
      {"-300", -300},
      {"+300", 300},
      {"0300", 300},
      {"12abc", 12},
      {"abc", 0},
      {"-", 0},
      {"", 0},
      {"32767", 32767},
      {"32768", -32768},
      {"40000", -25536},
      {"65535", -1},
      {"65536", 0},
      {" \t 45", 45},
      {"--5", 0},
      {"+-5", 0},
      {"-32768", -32768},
      {"9999999", -27009},
      {"1 2", 1},
      {"\xE9"
       "5",
       0},
  };
  for (const Case& c : cases) EXPECT_EQ(tickValueOf(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseTickRecord, SplitsLikeElevenAndSevenWideWords) {
  struct Case {
    const char* line;
    int fields;
    const char* date;  // what the destinations hold afterwards
    const char* tick;
  } cases[] = {
      {"01/15/92   300\n", 2, "01/15/92", "300"},
      {"01/02/1990   -45\n", 2, "01/02/1990", "-45"},
      {"\t 01/02/90 \t 7 trailing words\n", 2, "01/02/90", "7"},
      {"01/02/90 x\n", 2, "01/02/90", "x"},
      {"\n", 0, "old-date", "old"},
      {" \t \n", 0, "old-date", "old"},
      {"", 0, "old-date", "old"},
      {"lonely\n", 1, "lonely", "old"},
      {"lonely", 1, "lonely", "old"},
      // A first word over 11 characters: the tick is the rest of that word.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ 5\n", 2, "ABCDEFGHIJK", "LMNOPQR"},
      {"0123456789012 5\n", 2, "01234567890", "12"},
      {"01/02/90 123456789\n", 2, "01/02/90", "1234567"},
      // A zero byte ends the text; bytes from 80h on are word characters.
      {"01/02/90\0 300\n", 1, "01/02/90", "old"},
      {"\xE9t\xE9 12\n", 2, "\xE9t\xE9", "12"},
      {"a\vb\fc\rd\n", 2, "a", "b"},
  };
  for (const Case& c : cases) {
    // Filled anew for each case, so that "old" still standing afterwards shows the split left that
    // field alone.
    char date[kDateTextSize] = "old-date";
    char tick[kTickTextSize] = "old";
    EXPECT_EQ(parseTickRecord(c.line, date, tick), c.fields) << c.line;
    EXPECT_STREQ(date, c.date) << c.line;
    EXPECT_STREQ(tick, c.tick) << c.line;
  }
}

class TickLogFileTest : public ::testing::Test {
 protected:
  // Declared before the log, so it is destroyed after it.
  ScratchDir dir;
  TextFile log;
};

TEST_F(TickLogFileTest, WritesRecordsWithCrLf) {
  ASSERT_TRUE(openTextFile(log, kTickLogName, FileMode::append));
  writeTickRecord(log, "01/15/92", 300);
  writeTickRecord(log, "01/15/92", -45);
  writeTickRecord(log, "01/02/1990", 32767);
  writeTickRecord(log, "1/2/90", -32768);  // shorter than 8: padded in front
  // Records gather in the log's buffer, so the file is compared only once the close has succeeded.
  ASSERT_TRUE(closeTextFile(log));
  EXPECT_EQ(dir.read(kTickLogName), "01/15/92   300\r\n01/15/92   -45\r\n01/02/1990   32767\r\n  1/2/90   -32768\r\n");
}

TEST_F(TickLogFileTest, ReadsLinesInChunksOfEightyThree) {
  std::string longLine(100, 'x');
  std::string exact(83, 'y');
  dir.write(kTickLogName, "a 1\r\n" + longLine + "\r\n" + exact + "\r\nlast");
  ASSERT_TRUE(openTextFile(log, kTickLogName, FileMode::read));
  // CRs are dropped and take no room: 100 x's come as 83, then 17 with the LF, while exactly 83
  // y's leave the LF a chunk of its own.
  std::string chunks[] = {"a 1\n", std::string(83, 'x'), std::string(17, 'x') + "\n", exact, "\n", "last"};
  char line[kTickLineSize];
  for (const std::string& chunk : chunks) {
    ASSERT_TRUE(readTickLine(log, line));
    EXPECT_EQ(std::string(line), chunk);
  }
  // Asked twice, because the end of the data must stay the end on a further read.
  EXPECT_FALSE(readTickLine(log, line));
  EXPECT_FALSE(readTickLine(log, line));
  closeTextFile(log);
}
