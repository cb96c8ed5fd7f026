// Numbers as text, digit by digit: the same characters on every system,
// whatever its locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The pairs of decimal digits, "00" to "99", two bytes each.
inline constexpr char kDecimalPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Writes `value`, 0 to 99, as two digits ("07"); returns the end.
inline char* putTwoDigits(char* out, int value) {
  std::memcpy(out, kDecimalPairs + 2 * value, 2);
  return out + 2;
}

// Writes `value` in signed decimal ("-" when negative, no padding, no "+")
// and a zero. Returns the number of characters; `out` needs 21 bytes.
constexpr size_t formatDecimal(int64_t value, char* out) {
  uint64_t magnitude = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  size_t length = 0;
  if (value < 0) out[length++] = '-';
  // The digits counted first (at most 19), then written in place from the
  // right, two at a time: half the divisions.
  size_t digits = 1;
  for (uint64_t limit = 10; digits < 19 && magnitude >= limit; limit *= 10) ++digits;
  length += digits;
  out[length] = '\0';
  size_t at = length;
  while (magnitude >= 100) {
    const size_t pair = static_cast<size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    out[--at] = kDecimalPairs[pair + 1];
    out[--at] = kDecimalPairs[pair];
  }
  if (magnitude >= 10) {
    out[--at] = kDecimalPairs[magnitude * 2 + 1];
    out[--at] = kDecimalPairs[magnitude * 2];
  } else {
    out[--at] = static_cast<char>('0' + magnitude);
  }
  return length;
}

// Writes a 16-bit `value` as formatDecimal does, without the zero behind
// it, a lead of one or two digits and then whole pairs; returns the end.
// `out` needs 6 bytes. The export formats two of them for every record.
inline char* putShortDecimal(char* out, int16_t value) {
  if (value < 0) *out++ = '-';
  const uint32_t magnitude = value < 0 ? static_cast<uint32_t>(-int32_t{value}) : static_cast<uint32_t>(value);
  if (magnitude < 10) {
    *out++ = static_cast<char>('0' + magnitude);
    return out;
  }
  if (magnitude < 100) return putTwoDigits(out, static_cast<int>(magnitude));
  const uint32_t low = magnitude % 100;
  const uint32_t high = magnitude / 100;  // 1 to 327
  if (high >= 100) {
    *out++ = static_cast<char>('0' + high / 100);
    out = putTwoDigits(out, static_cast<int>(high % 100));
  } else if (high >= 10) {
    out = putTwoDigits(out, static_cast<int>(high));
  } else {
    *out++ = static_cast<char>('0' + high);
  }
  return putTwoDigits(out, static_cast<int>(low));
}

// The hexadecimal digits, upper case. A letter's lower case is its byte with
// 20h set, which leaves the digits 0 to 9 as they are.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the low `digits` hex digits of `value` (at most 16), upper case,
// or lower case with `lowerCase`; returns the end.
constexpr char* putHexDigits(char* out, uint64_t value, int digits, bool lowerCase = false) {
  const char letterCase = lowerCase ? 0x20 : 0;
  for (int i = digits - 1; i >= 0; --i) *out++ = static_cast<char>(kHexDigits[(value >> (4 * i)) & 15] | letterCase);
  return out;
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

// An optional sign and the decimal digits after it, as read from the start
// of a text: what the log's reader (tickValueOf) and the typed tick's rule
// (readTickInput) both take a number to be.
struct DecimalScan {
  size_t length = 0;       // bytes taken: the sign, if any, and the digits
  size_t digits = 0;       // of them, digits; 0 when none follows the sign
  bool negative = false;   // a "-" came first
  bool exact = true;       // the value is below 2^31 and `magnitude` is all of it;
                           // false from about there on
  uint32_t magnitude = 0;  // the digits' value, modulo 2^32
};

// Scans at most `length` bytes of `text` (a zero byte ends it sooner, being
// no digit): a "+" or "-", then every digit up to the first other byte.
constexpr DecimalScan scanDecimal(const unsigned char* text, size_t length) {
  DecimalScan scan;
  if (length > 0 && (text[0] == '+' || text[0] == '-')) {
    scan.negative = text[0] == '-';
    scan.length = 1;
  }
  // The low 32 bits go on however many digits follow, so that the low 16
  // bits, all that a tick keeps, stay right.
  constexpr uint32_t kExactLimit = (uint32_t{1} << 31) / 10;
  while (scan.length < length && text[scan.length] >= '0' && text[scan.length] <= '9') {
    if (scan.magnitude >= kExactLimit) scan.exact = false;
    scan.magnitude = scan.magnitude * 10 + static_cast<uint32_t>(text[scan.length] - '0');
    ++scan.length;
    ++scan.digits;
  }
  return scan;
}
