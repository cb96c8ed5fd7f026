// UTF-8 as the console reads and shows it: which bytes make one character,
// which character they make, and the bytes of a character. Only
// well-formed sequences count (no overlong forms, no surrogates, nothing
// beyond U+10FFFF); any other byte is a byte by itself. Every UTF-8 fact of
// the program is here.
#pragma once

#include <cstddef>

// The bytes of a character that begins with `lead`: 1 for ASCII, 2 to 4
// for a lead byte, 0 for a byte that begins none (a continuation byte, C0,
// C1, F5 to FF).
constexpr size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may stand at place `at` (1 to 3) of a character that
// begins with the lead byte `lead`. The second byte's range is narrower
// after E0, ED, F0 and F4, which keeps out overlong forms, surrogates and
// code points beyond U+10FFFF.
constexpr bool utf8Fits(unsigned char lead, size_t at, unsigned char byte) {
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (at == 1) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  return byte >= low && byte <= high;
}

// Decodes the character at the start of `bytes` (`available` of them).
// Returns its length and sets `codePoint`; returns 0 when the bytes begin
// no whole, well-formed character (nothing is set then).
constexpr size_t decodeUtf8(const unsigned char* bytes, size_t available, char32_t& codePoint) {
  if (available == 0) return 0;
  const unsigned char lead = bytes[0];
  const size_t length = utf8Length(lead);
  if (length == 0 || length > available) return 0;
  if (length == 1) {
    codePoint = lead;
    return 1;
  }
  char32_t value = lead & (0x7F >> length);
  for (size_t at = 1; at < length; ++at) {
    if (!utf8Fits(lead, at, bytes[at])) return 0;
    value = (value << 6) | (bytes[at] & 0x3F);
  }
  codePoint = value;
  return length;
}

// Whether `byte` continues a character (10xxxxxx), so that no character
// starts with it.
constexpr bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether the code point is half of a UTF-16 pair, which stands for no
// character by itself and has no UTF-8 form.
constexpr bool isSurrogate(char32_t codePoint) { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }

// Writes the shortest UTF-8 form of `codePoint` to `out` (4 bytes of room)
// and returns its length; 0, writing nothing, for a surrogate or a value
// beyond U+10FFFF.
constexpr size_t encodeUtf8(char32_t codePoint, unsigned char* out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<unsigned char>(codePoint);
    return 1;
  }
  if (isSurrogate(codePoint) || codePoint > 0x10FFFF) return 0;
  const size_t length = codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
  constexpr unsigned char kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (size_t at = length - 1; at > 0; --at) {
    out[at] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    codePoint >>= 6;
  }
  out[0] = static_cast<unsigned char>(kLeads[length] | codePoint);
  return length;
}
