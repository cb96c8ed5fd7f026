/*
 * Compares the decimal writers and the scanner with fixed tables, and the two integer writers with
 * a second source over many values: formatDecimal with std::to_string, putShortDecimal with
 * formatDecimal. The latter comparison therefore rests on the former.
 */
#include "text/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(FormatDecimal, WritesSignedDecimal) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {300, "300"},
               {-45, "-45"},
               {32767, "32767"},
               {-32768, "-32768"},
               {INT32_MIN, "-2147483648"},
               {INT64_MAX, "9223372036854775807"},
               {INT64_MIN, "-9223372036854775808"}};
  for (const Case& c : cases) {
    // INT64_MIN fills this exactly: a sign, 19 digits and the zero.
    char out[21];
    EXPECT_EQ(formatDecimal(c.value, out), std::string(c.text).size());
    EXPECT_STREQ(out, c.text);
  }
  // Every count of digits, odd and even, at its edges, and a stretch of
  // every value around zero.
  std::vector<int64_t> values;
  // The bound keeps `power *= 10` and `10 * power - 1` from overflowing. The last power used is
  // 10^17, so this loop reaches 18 digits; the 19-digit values are in the table above.
  for (int64_t power = 1; power <= INT64_MAX / 10; power *= 10) {
    // For power 100 this gives 99, 100, 101 and 999, each with its negative: 99 skips the pair
    // loop in formatDecimal, 100 goes through it once.
    for (int64_t value : {power - 1, power, power + 1, 10 * power - 1}) values.insert(values.end(), {value, -value});
  }
  for (int64_t value = -20000; value <= 20000; ++value) values.push_back(value);
  for (int64_t value : values) {
    char out[21];
    const size_t length = formatDecimal(value, out);
    ASSERT_EQ(std::string(out, length), std::to_string(value));
    ASSERT_EQ(out[length], '\0');
  }
}

// -7332 and -1 have a whole part of 0, which carries no sign, so the "-" has to be written
// separately; 1 shows that the decimals keep their leading zeros.
TEST(FormatTenThousandths, WritesFourDecimals) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0.0000"},       {7332, "0.7332"}, {-7332, "-0.7332"}, {50000, "5.0000"},
               {-50000, "-5.0000"}, {1, "0.0001"},    {-1, "-0.0001"},    {123456789, "12345.6789"}};
  for (const Case& c : cases) {
    char out[16];
    EXPECT_EQ(formatTenThousandths(c.value, out), std::string(c.text).size());
    EXPECT_STREQ(out, c.text);
  }
}

// `exact` is decided before each digit is added, against 2^31 / 10 = 214748364. With 2147483647
// the first nine digits already reach that limit, so the last one clears the flag although the
// value fits; 214748363 stays exact. 4294967596 is 2^32 + 300 and leaves 300.
TEST(ScanDecimal, TakesASignAndTheDigitsAfterIt) {
  struct Case {
    std::string text;
    size_t length, digits;
    bool negative, exact;
    uint32_t magnitude;
  } cases[] = {
      {"300", 3, 3, false, true, 300},
      {"-45 x", 3, 2, true, true, 45},
      {"+7", 2, 1, false, true, 7},
      {"0300", 4, 4, false, true, 300},
      {"12abc", 2, 2, false, true, 12},
      {"abc", 0, 0, false, true, 0},
      {"-", 1, 0, true, true, 0},
      {"+-5", 1, 0, false, true, 0},
      {" 5", 0, 0, false, true, 0},  // white space is the caller's to skip
      {"", 0, 0, false, true, 0},
      {std::string("12\0"
                   "3",
                   4),
       2, 2, false, true, 12},
      {"2147483647", 10, 10, false, false, 2147483647u},  // near 2^31: no longer told exact
      {"214748363", 9, 9, false, true, 214748363u},
      {"4294967596", 10, 10, false, false, 300u},  // the low 32 bits
      {"99999999999999999999", 20, 20, false, false, 1661992959u},
  };
  for (const Case& c : cases) {
    const DecimalScan scan = scanDecimal(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size());
    EXPECT_EQ(scan.length, c.length) << c.text;
    EXPECT_EQ(scan.digits, c.digits) << c.text;
    EXPECT_EQ(scan.negative, c.negative) << c.text;
    EXPECT_EQ(scan.exact, c.exact) << c.text;
    EXPECT_EQ(scan.magnitude, c.magnitude) << c.text;
  }
  // Only `length` bytes are looked at.
  EXPECT_EQ(scanDecimal(reinterpret_cast<const unsigned char*>("12345"), 3).magnitude, 123u);
}

// The export's 16-bit writer writes every value as formatDecimal does.
TEST(PutShortDecimal, WritesEveryValueAsFormatDecimal) {
  // The counter is wider than the 16 bits under test, so it can step past INT16_MAX and end the
  // loop.
  for (int32_t value = INT16_MIN; value <= INT16_MAX; ++value) {
    char expected[21];
    const size_t length = formatDecimal(value, expected);
    char out[8];
    // No zero is written behind the digits, so the text's length comes from the returned end.
    const char* end = putShortDecimal(out, static_cast<int16_t>(value));
    ASSERT_EQ(std::string(out, static_cast<size_t>(end - out)), std::string(expected, length)) << value;
  }
}
