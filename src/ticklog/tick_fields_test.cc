#include "ticklog/tick_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "harness.h"
#include "ticklog/tick_record.h"

// The evaluation's reader takes most lines straight from the file's buffer
// and splits them eight bytes at a time; every chunk must come out as the
// plain reader and the word-by-word split give it, whatever the line holds
// and wherever it falls in the buffer.
TEST(ReadTickFields, AgreesWithTheWordByWordSplit) {
  ScratchDir dir;
  static TextFile log;  // static storage: its buffer is large
  std::mt19937 random(7);
  const std::string alphabet =
      std::string("      0123456789+-/.xE\xE9\x7F\xFF") + '\t' + '\v' + '\f' + '\x01' + '\x1F' + '\0';
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  std::string bytes;
  const char* shapes[] = {"01/05/93   300", "01/05/93   -45", "  1/2/90   -32768", "12/31/1999   +7", "x"};
  while (bytes.size() < 3 * kTextFileBufferSize) {
    std::string line;
    switch (pick(4)) {
      case 0: line = shapes[pick(5)]; break;  // as the program writes records
      case 1: {                               // words of every width, blanks only
        for (size_t words = pick(4); words > 0; --words) {
          line.append(pick(4), ' ');
          for (size_t n = 1 + pick(14); n > 0; --n) line += "0123456789-+aZ\xE9"[pick(15)];
        }
        line.append(pick(3), ' ');
        break;
      }
      case 2:  // anything, now and then over 83 characters
        for (size_t n = pick(3) == 0 ? pick(200) : pick(24); n > 0; --n) line += alphabet[pick(alphabet.size())];
        break;
      default: line = std::string(pick(2) == 0 ? 82 : 83, pick(2) == 0 ? ' ' : '7'); break;
    }
    bytes += line;
    bytes += pick(8) == 0 ? "\n" : pick(8) == 0 ? "\r" : "\r\n";
  }
  bytes += "01/05/93 12";  // no line end at the end
  dir.write(kTickLogName, bytes);

  static TextFile reference;
  ASSERT_TRUE(openTextFile(log, kTickLogName, FileMode::read));
  ASSERT_TRUE(openTextFile(reference, kTickLogName, FileMode::read));
  DateText date;
  TickText tick;
  clearTickFields(date, tick);
  int16_t value = 0;
  std::string dateText;  // what the slots hold, by the word-by-word split
  std::string tickText;
  char line[kTickLineSize];
  char chunk[kTickLineSize];
  int chunks = 0;
  while (readTickLine(reference, chunk)) {
    char newDate[kDateTextSize];
    char newTick[kTickTextSize];
    int fields = parseTickRecord(chunk, newDate, newTick);
    if (fields >= 1) dateText = newDate;
    if (fields == 2) tickText = newTick;
    ASSERT_EQ(readTickFields(log, line, date, tick, value), fields) << "chunk " << chunks << ": " << chunk;
    ASSERT_EQ(std::string(date, kDateColumns), std::string(kDateColumns - dateText.size(), ' ') + dateText)
        << "chunk " << chunks << ": " << chunk;
    ASSERT_EQ(std::string(tick), std::string(kTickColumns - tickText.size(), ' ') + tickText)
        << "chunk " << chunks << ": " << chunk;
    ASSERT_EQ(value, tickValueOf(tickText.c_str())) << "chunk " << chunks << ": " << chunk;
    ++chunks;
  }
  EXPECT_EQ(readTickFields(log, line, date, tick, value), -1);
  EXPECT_GT(chunks, 20000);
  closeTextFile(reference);
  closeTextFile(log);
}
