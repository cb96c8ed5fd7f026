#include "text/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(FormatDecimal, WritesSignedDecimal) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"},           {300, "300"},           {-45, "-45"},
               {32767, "32767"},   {-32768, "-32768"},     {INT32_MIN, "-2147483648"},
               {INT64_MAX, "9223372036854775807"},         {INT64_MIN, "-9223372036854775808"}};
  for (const Case& c : cases) {
    char out[21];
    EXPECT_EQ(formatDecimal(c.value, out), std::string(c.text).size());
    EXPECT_STREQ(out, c.text);
  }
}

TEST(FormatTenThousandths, WritesFourDecimals) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0.0000"},     {7332, "0.7332"},   {-7332, "-0.7332"}, {50000, "5.0000"},
               {-50000, "-5.0000"}, {1, "0.0001"},     {-1, "-0.0001"},    {123456789, "12345.6789"}};
  for (const Case& c : cases) {
    char out[16];
    EXPECT_EQ(formatTenThousandths(c.value, out), std::string(c.text).size());
    EXPECT_STREQ(out, c.text);
  }
}
