// Numbers as text, digit by digit: the same characters on every system,
// whatever its locale.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes `value` in signed decimal ("-" when negative, no padding, no "+")
// and a zero. Returns the number of characters; `out` needs 21 bytes.
constexpr size_t formatDecimal(int64_t value, char* out) {
  uint64_t magnitude = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char digits[20] = {};
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  out[length] = '\0';
  return length;
}

// Writes a number given in ten-thousandths as "%.4f" writes it: a "-" when
// negative, the whole part, the point, four decimals, and a zero. Returns
// the number of characters; `out` needs 16 bytes.
constexpr size_t formatTenThousandths(int32_t tenThousandths, char* out) {
  size_t length = 0;
  int64_t magnitude = tenThousandths;
  if (magnitude < 0) {
    out[length++] = '-';
    magnitude = -magnitude;
  }
  length += formatDecimal(magnitude / 10000, out + length);
  const int64_t fraction = magnitude % 10000;
  out[length++] = '.';
  out[length++] = static_cast<char>('0' + fraction / 1000);
  out[length++] = static_cast<char>('0' + fraction / 100 % 10);
  out[length++] = static_cast<char>('0' + fraction / 10 % 10);
  out[length++] = static_cast<char>('0' + fraction % 10);
  out[length] = '\0';
  return length;
}
