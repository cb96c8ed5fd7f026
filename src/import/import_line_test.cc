#include "import/import_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields of a line, quotes taken off, or the fault.
std::vector<std::string> fieldsOf(std::string line, Separator separator, SplitFault* fault = nullptr,
                                  size_t* width = nullptr) {
  static SplitLine split;
  splitFields(line.data(), line.size(), separator, split);
  if (fault != nullptr) *fault = split.fault;
  if (width != nullptr) *width = split.width;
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
      {"01/02/93,300, ,", Separator::comma, V{"01/02/93", "300", "", ""}},
      {",,x,", Separator::comma, V{"", "", "x", ""}},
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
    size_t width = 0;
    EXPECT_EQ(fieldsOf(c.line, c.separator, &fault, &width), c.fields) << c.line;
    EXPECT_EQ(fault, SplitFault::none) << c.line;
    // The width leaves out the empty fields at the end.
    size_t filled = c.fields.size();
    while (filled > 0 && c.fields[filled - 1].empty()) --filled;
    EXPECT_EQ(width, filled) << c.line;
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
  EXPECT_EQ(split.width, kMaxImportFields + 11);
  EXPECT_EQ(split.fault, SplitFault::none);
  line += ",,";
  splitFields(line.data(), line.size(), Separator::comma, split);
  EXPECT_EQ(split.count, kMaxImportFields + 13);
  EXPECT_EQ(split.width, kMaxImportFields + 11);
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
      {"Date,Close", true},
      {"Date,Open,High,Low,Close,Adj Close,Volume", true},
      {"\"date\",\"tick\"", true},
      {"01/02/93,300", false},
      {"01/02/93,abc", false},  // a bad first record, named, not skipped
      {"foo,300", false},       // likewise
      {"99/99/99,x", false},    // a date's form is enough
      {"Date,2024", false},
      {"Date,-1.5", false},
      {",,", false},  // empty fields name nothing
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
