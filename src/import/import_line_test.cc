#include "import/import_line.h"

#include <gtest/gtest.h>

#include <cstring>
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
      {"Date,Close", Separator::comma},
      {"01/02/93;300", Separator::semicolon},
      {"01/02/93\t300", Separator::tab},
      {"01/02/93   300", Separator::blanks},
      {"a;b,c\td", Separator::comma},               // a comma wins over the others
      {"01/02/93;5.881,63", Separator::semicolon},  // but for commas between digits beside semicolons
      {"01/02/93;5,5;1,", Separator::comma},
      {"a\tb;c", Separator::semicolon},
      {"", Separator::blanks},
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

// In "a"" the last two quotes are a doubled one, so the field is still open at the end. Blanks may
// follow a closing quote, but the b after them is a fault.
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

// A reading is a whole number, 0 included, a fraction of zeros allowed;
// anything else has its own reason. In a comma file "." is the decimal
// mark; elsewhere the marks say which is which, or leave it open.
TEST(ImportLine, EachTickHasItsReadingOrItsReason) {
  constexpr Separator comma = Separator::comma;
  constexpr Separator semicolon = Separator::semicolon;
  constexpr Separator tab = Separator::tab;
  using R = TickReading;
  struct Case {
    const char* text;
    Separator separator;
    R reading;
    int16_t tick;
    bool fraction;
    char decimalMark;  // what the number settles of its column
  } cases[] = {
      {"300", comma, R::ok, 300, false, 0},
      {"-300", comma, R::ok, -300, false, 0},
      {"+300", comma, R::ok, 300, false, 0},
      {" 300 ", comma, R::ok, 300, false, 0},
      {"0300", comma, R::ok, 300, false, 0},
      {"0", comma, R::ok, 0, false, 0},
      {"0.0", comma, R::ok, 0, false, 0},
      {"-0.00", comma, R::ok, 0, false, 0},
      {"512.00", comma, R::ok, 512, false, 0},
      {"-412.000", comma, R::ok, -412, false, 0},
      {"32767", comma, R::ok, 32767, false, 0},
      {"-32768", comma, R::ok, -32768, false, 0},
      // Days without a reading.
      {"", comma, R::noReading, 0, false, 0},
      {"  ", comma, R::noReading, 0, false, 0},
      {"null", comma, R::noReading, 0, false, 0},
      {"NaN", comma, R::noReading, 0, false, 0},
      {"N/A", comma, R::noReading, 0, false, 0},
      {"#N/A", comma, R::noReading, 0, false, 0},
      {"NA", comma, R::noReading, 0, false, 0},
      {".", comma, R::noReading, 0, false, 0},
      {"-", comma, R::noReading, 0, false, 0},
      // Each reason of its own, whatever the number's size.
      {"512.5", comma, R::fraction, 0, true, 0},
      {"0.92", comma, R::fraction, 0, true, 0},
      {"40000.5", comma, R::fraction, 0, true, 0},
      {"-1.50", comma, R::fraction, 0, true, 0},
      {"32768", comma, R::outOfRange, 0, false, 0},
      {"-32769", comma, R::outOfRange, 0, false, 0},
      {"1234567890123", comma, R::outOfRange, 0, false, 0},
      {"$273.36", comma, R::currency, 0, true, 0},
      {"$319", comma, R::currency, 319, false, 0},
      {"-$5", comma, R::currency, -5, false, 0},
      {"$-5", comma, R::currency, -5, false, 0},
      {"12,50 \xE2\x82\xAC", semicolon, R::currency, 0, true, ','},
      {"\xC2\xA3"
       "7",
       comma, R::currency, 7, false, 0},
      {"5,881.63", comma, R::thousands, 0, true, 0},
      {"1,250", comma, R::thousands, 0, false, 0},
      {"1,250,000", comma, R::thousands, 0, false, 0},
      {"5.881,63", semicolon, R::thousands, 0, true, ','},
      {"1.234.567", tab, R::thousands, 0, false, ','},
      {"1,234,567", semicolon, R::thousands, 0, false, '.'},
      // Not a number at all.
      {"abc", comma, R::notANumber, 0, false, 0},
      {"300abc", comma, R::notANumber, 0, false, 0},
      {"1e3", comma, R::notANumber, 0, false, 0},
      {"512.", comma, R::notANumber, 0, false, 0},
      {".5", comma, R::notANumber, 0, false, 0},
      {"1.2.0", comma, R::notANumber, 0, false, 0},
      {"5.0x", comma, R::notANumber, 0, false, 0},
      {"- 5", comma, R::notANumber, 0, false, 0},
      {"12,5", comma, R::notANumber, 0, false, 0},  // a comma in a comma file groups thousands
      {"1,23.5", comma, R::notANumber, 0, false, 0},
      {"$", comma, R::notANumber, 0, false, 0},
      {"1.2,3.4", semicolon, R::notANumber, 0, false, 0},
      // A single mark: the decimal one, but before exactly three digits of
      // a whole part that could be grouped.
      {"12,5", semicolon, R::fraction, 0, true, ','},
      {"12.50", tab, R::fraction, 0, true, '.'},
      {"12,0", semicolon, R::ok, 12, false, ','},
      {"1234.000", semicolon, R::ok, 1234, false, '.'},  // no group of thousands has four digits
      {"0.500", semicolon, R::fraction, 0, true, '.'},   // nor starts with 0
      {"12.000", semicolon, R::ambiguous, 12, false, 0},
      {"-12,000", tab, R::ambiguous, -12, false, 0},
      {"1,250", semicolon, R::ambiguous, 1, false, 0},
      {"12.000", comma, R::ok, 12, false, 0},  // beside a comma the point is the decimal mark
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    const TickField field = readTickField(text.data(), text.size(), c.separator);
    EXPECT_EQ(field.reading, c.reading) << c.text;
    if (c.reading == R::ok || c.reading == R::ambiguous) {
      EXPECT_EQ(field.tick, c.tick) << c.text;
    }
    EXPECT_EQ(field.fraction, c.fraction) << c.text;
    EXPECT_EQ(field.decimalMark, c.decimalMark) << c.text;
  }
}

// An ambiguous tick, once its column's decimal mark is known: whole where
// its mark is that, a thousands separator where it is the other, and
// refused as ambiguous where the column does not tell.
TEST(ImportLine, AnAmbiguousMarkIsSettledByItsColumn) {
  const auto settled = [](const char* text, char columnMark) {
    const TickField field = readTickField(text, std::strlen(text), Separator::semicolon);
    EXPECT_EQ(field.reading, TickReading::ambiguous) << text;
    return settleAmbiguous(field, columnMark);
  };
  EXPECT_EQ(settled("12.000", '.'), TickReading::ok);
  EXPECT_EQ(settled("12.000", ','), TickReading::thousands);
  EXPECT_EQ(settled("12.000", 0), TickReading::ambiguous);
  EXPECT_EQ(settled("12,000", ','), TickReading::ok);
  EXPECT_EQ(settled("1,250", ','), TickReading::fraction);
  EXPECT_EQ(settled("1,250", '.'), TickReading::thousands);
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
      {"02.01.2024,x", false},  // in any of a file's forms
      {"2024-01-02 16:00:00,x", false},
      {"Date,2024", false},
      {"Date,-1.5", false},
      {",,", false},  // empty fields name nothing
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    static SplitLine split;
    splitFields(line.data(), line.size(), Separator::comma, split);
    EXPECT_EQ(isHeaderLine(line.data(), split, DateRules{}), c.header) << c.line;
  }
}

// The whole name must match: neither a longer field, nor a prefix, nor an empty one will do.
// Capitals may stand on either side.
TEST(ImportLine, NamesMatchInAnyCase) {
  EXPECT_TRUE(fieldIsName("Date", 4, "date"));
  EXPECT_TRUE(fieldIsName("CLOSE", 5, "close"));
  EXPECT_TRUE(fieldIsName("adj close", 9, "Adj Close"));
  EXPECT_FALSE(fieldIsName("Dates", 5, "date"));
  EXPECT_FALSE(fieldIsName("Dat", 3, "date"));
  EXPECT_FALSE(fieldIsName("", 0, "date"));
}
