/*
 * Tests the rules from form to meaning: digits and slashes, the century of a two-digit year, the
 * calendar, a date read from the front of a text, and then typed dates and ticks. Many cases sit a
 * step to either side of a limit, such as 32767 and 32768 for a tick or 1968 and 1969 for a year.
 * Texts that hold a zero byte are given with their length, since a C string would end there.
 */
#include "ticklog/record_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The form is a matter of bytes alone: "99/99/99" passes and "1/2/90" does not, although only the
// second could name a day.
TEST(HasDateForm, TwoDigitsSlashTwoDigitsSlashTwoDigitsThenPrintableAscii) {
  const std::string accepted[] = {"01/15/92", "99/99/99", "00/00/00", "01/02/1990", "01/02/90xyz", "01/02/90~!"};
  for (const std::string& date : accepted) EXPECT_TRUE(hasDateForm(date.c_str(), date.size())) << date;
  // Strings that know their size, because some hold a zero byte. The ninth byte of "01/02/90\0"
  // counts in size(); strlen would stop at 8 and the text would pass.
  const std::string refused[] = {
      "",
      "1/2/90",
      "01-02-90",
      "01/02/9",
      "0A/02/90",
      "01/02/9x",
      " 01/02/90",
      "01/02/90 x",
      "01/02/90\t",
      "01/02/90\x7F",
      "01/02/90\x01",
      "012/02/90",
      "E1/02/90",
      "01/0/290",
      std::string("01/02/90\0", 9),    // a zero byte would be dropped from the record
      std::string("01/02/90\0x", 10),  //
      "01/02/90\xE9",                  // beyond ASCII: the report's columns would shift
      "01/02/90\xC3\xA9",              // UTF-8
      std::string("01/0\0/90", 8),     // a zero byte among the eight
  };
  for (const std::string& date : refused) EXPECT_FALSE(hasDateForm(date.c_str(), date.size())) << date;
}

// The seam lies between 68 and 69: one step down in the digits goes from 1969 to 2068.
TEST(YearOfTwoDigits, FollowsThePosixWindow) {
  struct Case {
    int twoDigits, year;
  } cases[] = {{69, 1969}, {70, 1970}, {93, 1993}, {99, 1999}, {0, 2000}, {1, 2001}, {26, 2026}, {68, 2068}};
  for (const Case& c : cases) EXPECT_EQ(yearOfTwoDigits(c.twoDigits), c.year) << c.twoDigits;
  // Takes in all the hundred values, so that no pair of digits outside the cases above can land
  // beyond the window.
  for (int twoDigits = 0; twoDigits < 100; ++twoDigits) EXPECT_TRUE(isLogYear(yearOfTwoDigits(twoDigits)));
  // 9325 is a year readLogDate does return, for "01/08/9325", so isLogYear is what keeps it out of
  // the log.
  for (int year : {1968, 2069, 1900, 9325}) EXPECT_FALSE(isLogYear(year)) << year;
}

TEST(LogYears, AreAHundredYearsOfDaysNamedOneWay) {
  // The year 2000 is among the 25 because it is divisible by 400; a rule that refused all
  // centuries would give 24.
  EXPECT_EQ(kLogYearDays, 100 * 365 + 25);  // 25 leap years, 1972 to 2068
  char text[32];
  TextWriter out = writerOver(text);
  putLogYears(out);
  EXPECT_STREQ(textOf(out), "1969 to 2068");
}

// The calendar is judged without regard to the log's years. The window holds a single century
// year, 2000, which is a leap year, so the centuries that are not have to come from outside it, as
// 1900 and 2100 do.
TEST(IsCalendarDay, GregorianMonthsAndLeapYears) {
  // Months 0 and 13 also guard an array: daysInMonth looks up month - 1, so isCalendarDay has to
  // refuse such a month before it asks for its days.
  struct Case {
    int year, month, day;
    bool calendarDay;
  } cases[] = {
      {1993, 1, 31, true},  {1993, 1, 32, false},  {1993, 2, 28, true},  {1993, 2, 29, false},  {1993, 3, 31, true},
      {1993, 4, 30, true},  {1993, 4, 31, false},  {1993, 5, 31, true},  {1993, 6, 30, true},   {1993, 6, 31, false},
      {1993, 7, 31, true},  {1993, 8, 31, true},   {1993, 9, 30, true},  {1993, 9, 31, false},  {1993, 10, 31, true},
      {1993, 11, 30, true}, {1993, 11, 31, false}, {1993, 12, 31, true}, {1993, 12, 32, false}, {1993, 12, 1, true},
      {1993, 0, 10, false}, {1993, 13, 1, false},  {1993, 1, 0, false},  {1992, 2, 29, true},   {1996, 2, 29, true},
      {2000, 2, 29, true},  {2024, 2, 29, true},   {2068, 2, 29, true},  {1900, 2, 29, false},  {2100, 2, 29, false},
      {2400, 2, 29, true},  {1969, 2, 29, false},  {2001, 2, 29, false}, {1992, 2, 30, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isCalendarDay(c.year, c.month, c.day), c.calendarDay) << c.year << "-" << c.month << "-" << c.day;
  }
}

// The returned length tells a caller where the rest of the text starts: for "01/08/93 7" it is 8,
// the position of the blank before the 7.
TEST(ReadLogDate, TwoOrFourDigitYearsAndWhateverFollows) {
  struct Case {
    std::string text;
    size_t length;  // of the date read, 0 for none
    int year, month, day;
  } cases[] = {
      {"01/15/92", 8, 1992, 1, 15},
      {"12/31/68", 8, 2068, 12, 31},
      {"01/01/69", 8, 1969, 1, 1},
      {"02/29/00", 8, 2000, 2, 29},
      {"99/99/99", 8, 1999, 99, 99},  // the form alone: the calendar is another question
      {"02/29/1992", 10, 1992, 2, 29},
      {"12/31/2068x", 10, 2068, 12, 31},
      {"01/08/9325", 10, 9325, 1, 8},
      {"01/08/93250", 8, 1993, 1, 8},  // five digits: a two-digit year and more
      {"01/08/932", 8, 1993, 1, 8},
      {"01/08/93 7", 8, 1993, 1, 8},
      {"1/8/93", 0, 0, 0, 0},
      {"01-08-93", 0, 0, 0, 0},
      {"01/08/9", 0, 0, 0, 0},
      {"0x/08/93", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LogDate date;
    EXPECT_EQ(readLogDate(c.text.c_str(), c.text.size(), date), c.length) << c.text;
    if (c.length == 0) continue;
    EXPECT_EQ(date.year, c.year) << c.text;
    EXPECT_EQ(date.month, c.month) << c.text;
    EXPECT_EQ(date.day, c.day) << c.text;
  }
  // Only the bytes given are looked at: the first eight of a longer date.
  LogDate date;
  // Cut to eight bytes the text is "02/29/19", so the year is 19 and becomes 2019. That year has
  // no 29 February, which readLogDate leaves to isCalendarDay.
  EXPECT_EQ(readLogDate("02/29/1992", 8, date), 8u);
  EXPECT_EQ(date.year, 2019);
}

// The dialogue and add take a day of the calendar in one of the log's two
// forms, and nothing the check would name as no date.
TEST(IsTypedDate, ADayOfTheCalendarInTheLogsForm) {
  // "02/29/00" passes because 00 is put in 2000, a leap year; "02/29/1900" in the other list ends
  // in the same two digits and is refused.
  const std::string accepted[] = {"01/15/92",   "12/31/99",   "01/01/00",   "02/29/92",   "02/29/00",  "02/29/68",
                                  "01/02/1990", "01/01/1969", "12/31/2068", "02/29/2000", "02/29/2068"};
  for (const std::string& date : accepted) EXPECT_TRUE(isTypedDate(date.c_str(), date.size())) << date;
  // "12/29/266" begins with a good date: readLogDate uses eight of its nine bytes, and it is that
  // difference in length that refuses it.
  const std::string refused[] = {
      "12/29/266",  // a year of three digits
      "12/30/26x",  // something after the year
      "01/02/90xyz", "01/02/90 ", "13/45/92",   "02/29/93",   "04/31/93",   "00/10/93",
      "01/00/93",    "99/99/99",  "00/00/00",   "02/29/1900", "02/29/2100",
      "01/01/1968",  // before the window
      "01/01/2069",  // after it
      "1/2/90",      "01-02-90",  "2021-03-04", "",           "01/02/199",
  };
  for (const std::string& date : refused) EXPECT_FALSE(isTypedDate(date.c_str(), date.size())) << date;
}

// Length is no limit here: the long row of zeros before 300 is taken, and only readTypedTick
// counts characters.
TEST(ReadTickInput, TakesNonZeroValuesInSixteenBits) {
  struct Case {
    const char* text;
    int16_t value;
  } accepted[] = {{"300", 300},     {"-300", -300},     {"+300", 300},  {"0300", 300},
                  {"  12", 12},     {"\t-7", -7},       {" 300 ", 300}, {"300\t", 300},
                  {"32767", 32767}, {"-32768", -32768}, {"-0001", -1},  {"00000000000000300", 300}};
  for (const Case& c : accepted) {
    int16_t value = 0;
    EXPECT_TRUE(readTickInput(c.text, std::strlen(c.text), value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // These fail for different reasons. "0" and "-0" are numbers with the one value not allowed,
  // "\v300" and "300\r" hold white space that is no blank by this rule, and the last two would
  // pass as 300 if their upper bits were dropped.
  const char* refused[] = {"0",
                           "-0",
                           "00",
                           "",
                           "abc",
                           "65536",
                           "40000",
                           "32768",
                           "-32769",
                           "9999999",
                           "+",
                           "- 5",
                           "3OO",
                           "1,250",
                           "-45O",
                           "1e3",
                           "300abc",
                           "1x2",
                           "12 3",
                           "\v300",
                           "300\r",
                           "+-5",
                           " ",
                           "4294967596",             // 300 modulo 2^32
                           "18446744073709551916"};  // 300 modulo 2^64
  for (const char* text : refused) {
    // 99 is a marker that no text in the list spells, so a value stored before the refusal would
    // show.
    int16_t value = 99;
    EXPECT_FALSE(readTickInput(text, std::strlen(text), value)) << text;
    EXPECT_EQ(value, 99) << text;
  }
  // A zero byte typed after the digits is no end of the line.
  int16_t value = 99;
  // A length of 5 takes in the zero byte and the x. Measured by strlen the same text would be 3
  // long and pass as 300.
  EXPECT_FALSE(readTickInput("300\0x", 5, value));
  EXPECT_FALSE(readTickInput("300\0", 4, value));
  EXPECT_EQ(value, 99);
}
