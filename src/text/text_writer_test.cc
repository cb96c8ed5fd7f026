/*
 * Checks a TextWriter whose buffer fills up: without a sink the excess is dropped, with one every
 * byte must arrive in order.
 */
#include "text/text_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// A TextSink is a plain function pointer with no state of its own, so the bytes gather in this
// global.
std::string flushed;
void flushToString(const char* bytes, size_t length) { flushed.append(bytes, length); }
}  // namespace

TEST(TextWriter, WithoutASinkKeepsWhatFitsAndNothingBeyond) {
  char buffer[8];
  buffer[7] = 'X';  // the zero's byte: textOf writes it, put never does
  TextWriter writer = writerOver(buffer);
  put(writer, "abc");
  putNumber(writer, -45);
  EXPECT_STREQ(textOf(writer), "abc-45");
  EXPECT_TRUE(fits(writer, 1));
  EXPECT_FALSE(fits(writer, 2));
  // Six of the seven places are taken, so x alone is kept.
  put(writer, "xyz");
  EXPECT_EQ(writer.length, 7u);
  EXPECT_STREQ(textOf(writer), "abc-45x");
  putByte(writer, 'q');
  flushText(writer);  // no sink to flush to: the text stays
  EXPECT_STREQ(textOf(writer), "abc-45x");
}

TEST(TextWriter, WithASinkLosesNothing) {
  flushed.clear();
  char buffer[5];
  TextWriter writer = writerOver(buffer, flushToString);
  std::string expected;
  for (const char* piece : {"a", "bcd", "", "efghijklmnop", "q", "rs"}) {
    EXPECT_TRUE(fits(writer, 100));
    put(writer, piece);
    expected += piece;
    EXPECT_LE(writer.length, 4u);
  }
  putNumber(writer, 1234567890);
  expected += "1234567890";
  // The number's last digit is still in the buffer here; without this flush it would be missing
  // from the comparison.
  flushText(writer);
  EXPECT_EQ(flushed, expected);
  EXPECT_EQ(writer.length, 0u);
}
