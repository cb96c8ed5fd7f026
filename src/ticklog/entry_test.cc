/*
 * Sets out which typed dates and ticks isValidDate and readTickInput accept, in tables of accepted
 * and refused text. Both take the length beside the text, which lets the tests put zero bytes
 * inside it.
 */
#include "ticklog/entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(IsValidDate, AcceptsTwoDigitsSlashTwoDigitsSlashTwoDigits) {
  // The form alone counts, not the calendar: 99/99/99 passes. More printable characters may follow
  // the eighth, but no blank.
  const std::string accepted[] = {"01/15/92", "99/99/99", "00/00/00", "01/02/1990", "01/02/90xyz", "01/02/90~!"};
  for (const std::string& date : accepted) EXPECT_TRUE(isValidDate(date.c_str(), date.size())) << date;
  const std::string refused[] = {
      "",           "1/2/90",     "01-02-90",     "01/02/9",      "0A/02/90",     "01/02/9x",
      " 01/02/90",  "01/02/90 x", "01/02/90\t",   "01/02/90\x7F", "01/02/90\x01", "012/02/90",
      "E1/02/90",   "01/0/290",
      std::string("01/02/90\0", 9),    // a zero byte would be dropped from the record
      std::string("01/02/90\0x", 10),  //
      "01/02/90\xE9",                  // beyond ASCII: the report's columns would shift
      "01/02/90\xC3\xA9",              // UTF-8
      std::string("01/0\0/90", 8),     // a zero byte among the eight
  };
  for (const std::string& date : refused) EXPECT_FALSE(isValidDate(date.c_str(), date.size())) << date;
}

TEST(ReadTickInput, TakesNonZeroValuesInSixteenBits) {
  // The limits are those of int16_t, -32768 to 32767. Blanks and tabs may stand on either side of
  // the number.
  struct Case {
    const char* text;
    int16_t value;
  } accepted[] = {{"300", 300},        {"-300", -300}, {"+300", 300},      {"0300", 300},
                  {"  12", 12},         {"\t-7", -7},   {" 300 ", 300},     {"300\t", 300},
                  {"32767", 32767},     {"-32768", -32768}, {"-0001", -1}};
  for (const Case& c : accepted) {
    int16_t value = 0;
    EXPECT_TRUE(readTickInput(c.text, std::strlen(c.text), value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // Zero is refused however it is written. 65536 would become 0 if cut to sixteen bits, and 40000
  // would become -25536, so the range must be judged before the value is narrowed.
  const char* refused[] = {"0",     "-0",   "00",  "",     "abc", "65536", "40000", "32768", "-32769", "9999999",
                           "+",     "- 5",  "3OO", "1,250", "-45O", "1e3",  "300abc", "1x2",  "12 3",   "\v300",
                           "300\r", "+-5", " "};
  for (const char* text : refused) {
    // No accepted case gives 99, so finding it afterwards shows that the refusal left the caller's
    // value alone.
    int16_t value = 99;
    EXPECT_FALSE(readTickInput(text, std::strlen(text), value)) << text;
    EXPECT_EQ(value, 99) << text;
  }
  // A zero byte typed after the digits is no end of the line.
  int16_t value = 99;
  // The lengths are given by hand, since strlen would stop at 3 and pass a plain "300".
  EXPECT_FALSE(readTickInput("300\0x", 5, value));
  EXPECT_FALSE(readTickInput("300\0", 4, value));
  EXPECT_EQ(value, 99);
}
