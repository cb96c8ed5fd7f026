#include "printing/print_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string printed(const std::string& line) {
  char out[kPrinterLineLength];
  formatPrinterLine(line.c_str(), out);
  return std::string(out, sizeof out);
}
}  // namespace

TEST(PrinterLine, ColumnsForEachKindOfReportLine) {
  struct Case {
    const char* line;
    const char* columns;  // the 29 characters behind the line feed
  } cases[] = {
      {"   Date        Tick   Indicator\n", "       Date    Tick Indicator"},
      {"\n", "                             "},
      {"   \t  \n", "                             "},
      {"", "                             "},
      {"   01/02/93     300", "   01/02/93     300          "},
      {"   01/02/93     300    0.3330\n", "   01/02/93     300    0.3330"},
      {"   01/02/93     300    -0.7332", "   01/02/93     300   -0.7332"},
      {"a b c d e", "          a       b         c"},
      {"one two", "        one     two          "},
      // A 13-character first field: its last 2 characters are the second
      // field, and the line's second field is the third, cut to 9.
      {"ABCDEFGHIJKLM 1234567890123", "ABCDEFGHIJK      LM 123456789"},
      {"x y 0123456789abc", "          x       y 012345678"},
      {"x 123456789 z", "          x 1234567        89"},
  };
  for (const Case& c : cases) EXPECT_EQ(printed(c.line), std::string("\n") + c.columns) << c.line;
}
