#include "import/import_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields of a line, quotes taken off, or the fault.
std::vector<std::string> fieldsOf(std::string line, Separator separator, SplitFault* fault = nullptr) {
  static SplitLine split;
  splitFields(line.data(), line.size(), separator, split);
  if (fault != nullptr) *fault = split.fault;
  std::vector<std::string> fields;
  for (size_t i = 0; i < split.count && i < kMaxImportFields; ++i) {
    fields.emplace_back(line.data() + split.fields[i].start, split.fields[i].length);
  }
  return fields;
}

}  // namespace

TEST(ImportLine, TheFirstLineChoosesTheSeparator) {
  struct Case {
    std::string line;
    Separator separator;
  } cases[] = {
      {"Date,Close", Separator::comma},  {"01/02/93;300", Separator::semicolon},
      {"01/02/93\t300", Separator::tab}, {"01/02/93   300", Separator::blanks},
      {"a;b,c\td", Separator::comma},  // a comma wins over the others
      {"a\tb;c", Separator::semicolon},  {"", Separator::blanks},
  };
  for (const Case& c : cases) EXPECT_EQ(separatorOf(c.line.data(), c.line.size()), c.separator) << c.line;
}

TEST(ImportLine, FieldsAreSplitAndUnquotedAsRfc4180Has) {
  using V = std::vector<std::string>;
  struct Case {
    std::string line;
    Separator separator;
    V fields;
  } cases[] = {
      {"01/02/93,300", Separator::comma, V{"01/02/93", "300"}},
      {" 01/02/93 , 300 ", Separator::comma, V{"01/02/93", "300"}},
      {"01/02/93,,300", Separator::comma, V{"01/02/93", "", "300"}},
      {"01/02/93,", Separator::comma, V{"01/02/93", ""}},
      {",", Separator::comma, V{"", ""}},
      {"\"01/02/93\",\"300\"", Separator::comma, V{"01/02/93", "300"}},
      {"\"1,250\",x", Separator::comma, V{"1,250", "x"}},
      {"\"say \"\"hi\"\"\",2", Separator::comma, V{"say \"hi\"", "2"}},
      {"\"\"", Separator::comma, V{""}},
      {"\"a\" ,b", Separator::comma, V{"a", "b"}},
      {"01/02/93;300;x", Separator::semicolon, V{"01/02/93", "300", "x"}},
      {"01/02/93\t 300", Separator::tab, V{"01/02/93", "300"}},
      {"01/02/93\t\t300", Separator::tab, V{"01/02/93", "", "300"}},
      {"  01/02/93 \t  300  ", Separator::blanks, V{"01/02/93", "300"}},
      {"\"New York\" 300", Separator::blanks, V{"New York", "300"}},
      {"   ", Separator::blanks, V{}},
  };
  for (const Case& c : cases) {
    SplitFault fault = SplitFault::none;
    EXPECT_EQ(fieldsOf(c.line, c.separator, &fault), c.fields) << c.line;
    EXPECT_EQ(fault, SplitFault::none) << c.line;
  }
}

TEST(ImportLine, AQuoteLeftOpenOrFollowedByTextIsAFault) {
  struct Case {
    std::string line;
    SplitFault fault;
  } cases[] = {
      {"\"01/02/93,300", SplitFault::openQuote},  {"01/02/93,\"300", SplitFault::openQuote},
      {"\"a\"\"", SplitFault::openQuote},         {"\"01/02/93\"x,300", SplitFault::afterCloseQuote},
      {"\"a\" b,c", SplitFault::afterCloseQuote},
  };
  for (const Case& c : cases) {
    SplitFault fault = SplitFault::none;
    fieldsOf(c.line, Separator::comma, &fault);
    EXPECT_EQ(fault, c.fault) << c.line;
  }
}

TEST(ImportLine, FieldsBeyondTheKeptOnesAreStillCounted) {
  std::string line = "01/02/93";
  for (size_t i = 0; i < kMaxImportFields + 10; ++i) line += ",1";
  static SplitLine split;
  splitFields(line.data(), line.size(), Separator::comma, split);
  EXPECT_EQ(split.count, kMaxImportFields + 11);
  EXPECT_EQ(split.fault, SplitFault::none);
}

TEST(ImportLine, EachDateFormIsReadAndJudged) {
  struct Case {
    const char* text;
    DateReading reading;
    int year, month, day;
  } cases[] = {
      {"01/02/93", DateReading::ok, 1993, 1, 2},
      {"1/2/93", DateReading::ok, 1993, 1, 2},
      {"1/12/93", DateReading::ok, 1993, 1, 12},
      {"12/1/93", DateReading::ok, 1993, 12, 1},
      {"01/02/1993", DateReading::ok, 1993, 1, 2},
      {"1/2/1993", DateReading::ok, 1993, 1, 2},
      {"1993-01-02", DateReading::ok, 1993, 1, 2},
      // The two-digit years' window: 69 to 99 and 00 to 68.
      {"01/01/69", DateReading::ok, 1969, 1, 1},
      {"12/31/99", DateReading::ok, 1999, 12, 31},
      {"01/01/00", DateReading::ok, 2000, 1, 1},
      {"12/31/68", DateReading::ok, 2068, 12, 31},
      // Leap years: every fourth, not a century unless divisible by 400.
      {"02/29/96", DateReading::ok, 1996, 2, 29},
      {"02/29/2000", DateReading::ok, 2000, 2, 29},
      {"02/29/97", DateReading::notCalendarDay, 0, 0, 0},
      {"2100-02-29", DateReading::notCalendarDay, 0, 0, 0},
      {"02/30/93", DateReading::notCalendarDay, 0, 0, 0},
      {"04/31/93", DateReading::notCalendarDay, 0, 0, 0},
      {"13/01/93", DateReading::notCalendarDay, 0, 0, 0},
      {"00/10/93", DateReading::notCalendarDay, 0, 0, 0},
      {"01/00/93", DateReading::notCalendarDay, 0, 0, 0},
      {"1993-13-01", DateReading::notCalendarDay, 0, 0, 0},
      // Outside the years the log's dates can name.
      {"12/31/1968", DateReading::outsideYears, 0, 0, 0},
      {"2069-01-01", DateReading::outsideYears, 0, 0, 0},
      {"01/01/1900", DateReading::outsideYears, 0, 0, 0},
      // No form at all.
      {"", DateReading::notADate, 0, 0, 0},
      {"01/02/9", DateReading::notADate, 0, 0, 0},
      {"01/02/993", DateReading::notADate, 0, 0, 0},
      {"01/02/19933", DateReading::notADate, 0, 0, 0},
      {"001/02/93", DateReading::notADate, 0, 0, 0},
      {"01-02-93", DateReading::notADate, 0, 0, 0},
      {"93-01-02", DateReading::notADate, 0, 0, 0},
      {"1993-1-02", DateReading::notADate, 0, 0, 0},
      {"1993-01-2", DateReading::notADate, 0, 0, 0},
      {"1993/01/02", DateReading::notADate, 0, 0, 0},
      {"01/02/93x", DateReading::notADate, 0, 0, 0},
      {"01/02/93 ", DateReading::notADate, 0, 0, 0},
      {"Jan 2 1993", DateReading::notADate, 0, 0, 0},
      {"1993-01-02T00:00", DateReading::notADate, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LogDate date;
    const std::string text = c.text;
    EXPECT_EQ(readImportDate(text.data(), text.size(), date), c.reading) << c.text;
    if (c.reading != DateReading::ok) continue;
    EXPECT_EQ(date.year, c.year) << c.text;
    EXPECT_EQ(date.month, c.month) << c.text;
    EXPECT_EQ(date.day, c.day) << c.text;
  }
}

TEST(ImportLine, TicksFollowTheTypedTicksRuleWithAFractionOfZerosAllowed) {
  struct Case {
    const char* text;
    TickReading reading;
    int16_t tick;
  } cases[] = {
      {"300", TickReading::ok, 300},        {"-300", TickReading::ok, -300},       {"+300", TickReading::ok, 300},
      {" 300 ", TickReading::ok, 300},      {"512.00", TickReading::ok, 512},      {"512.0", TickReading::ok, 512},
      {"-412.000", TickReading::ok, -412},  {"32767", TickReading::ok, 32767},     {"-32768", TickReading::ok, -32768},
      {"512.5", TickReading::fraction, 0},  {"512.01", TickReading::fraction, 0},  {"-1.50", TickReading::fraction, 0},
      {"0", TickReading::notATick, 0},      {"-0.00", TickReading::notATick, 0},   {"32768", TickReading::notATick, 0},
      {"-32769", TickReading::notATick, 0}, {"40000.5", TickReading::notATick, 0}, {"", TickReading::notATick, 0},
      {"abc", TickReading::notATick, 0},    {"300abc", TickReading::notATick, 0},  {"1,250", TickReading::notATick, 0},
      {"1e3", TickReading::notATick, 0},    {"512.", TickReading::notATick, 0},    {".5", TickReading::notATick, 0},
      {"1.2.0", TickReading::notATick, 0},  {"5.0x", TickReading::notATick, 0},    {"- 5", TickReading::notATick, 0},
  };
  for (const Case& c : cases) {
    int16_t tick = 0;
    const std::string text = c.text;
    EXPECT_EQ(readImportTick(text.data(), text.size(), tick), c.reading) << c.text;
    if (c.reading == TickReading::ok) {
      EXPECT_EQ(tick, c.tick) << c.text;
    }
  }
}

TEST(ImportLine, AFirstLineWithoutADateOrANumberIsAHeader) {
  struct Case {
    std::string line;
    bool header;
  } cases[] = {
      {"Date,Close", true},        {"Date,Open,High,Low,Close,Adj Close,Volume", true},
      {"\"date\",\"tick\"", true}, {"01/02/93,300", false},
      {"01/02/93,abc", false},  // a bad first record, named, not skipped
      {"foo,300", false},       // likewise
      {"99/99/99,x", false},    // a date's form is enough
      {"Date,2024", false},        {"Date,-1.5", false},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    static SplitLine split;
    splitFields(line.data(), line.size(), Separator::comma, split);
    EXPECT_EQ(isHeaderLine(line.data(), split), c.header) << c.line;
  }
}

TEST(ImportLine, NamesMatchInAnyCase) {
  EXPECT_TRUE(fieldIsName("Date", 4, "date"));
  EXPECT_TRUE(fieldIsName("CLOSE", 5, "close"));
  EXPECT_TRUE(fieldIsName("adj close", 9, "Adj Close"));
  EXPECT_FALSE(fieldIsName("Dates", 5, "date"));
  EXPECT_FALSE(fieldIsName("Dat", 3, "date"));
  EXPECT_FALSE(fieldIsName("", 0, "date"));
}
