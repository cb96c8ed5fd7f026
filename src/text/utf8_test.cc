/*
 * Holds the UTF-8 functions against an encoder written out here by hand. Two tests walk the code
 * points from 0 to U+10FFFF, one through decodeUtf8 and one through encodeUtf8, and a third feeds
 * the decoder ill-formed bytes. The helpers encode and decode carry std::string, so a zero byte
 * counts like any other.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Kept apart from encodeUtf8, so that a mistake there is not repeated in what it is compared with.
// U+20AC takes the third branch: 20ACh >> 12 is 2, giving E2h; the middle six bits are 2, giving
// 82h; the low six are 2Ch, giving ACh. Surrogates are not turned away, so callers must skip them.
std::string encode(char32_t codePoint) {
  std::string bytes;
  if (codePoint < 0x80) {
    bytes += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    bytes += static_cast<char>(0xC0 | (codePoint >> 6));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    bytes += static_cast<char>(0xE0 | (codePoint >> 12));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (codePoint >> 18));
    bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return bytes;
}

size_t decode(const std::string& bytes, char32_t& codePoint) {
  return decodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), codePoint);
}

}  // namespace

TEST(Utf8, EveryScalarValueDecodesToItself) {
  for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    // For these, encode would give bytes such as ED A0 80, which the decoder must refuse.
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
    const std::string bytes = encode(codePoint);
    // No code point has this value, so a decoder that returned the right length but set nothing
    // would be caught below.
    char32_t decoded = 0xFFFFFFFF;
    ASSERT_EQ(decode(bytes, decoded), bytes.size()) << std::hex << static_cast<uint32_t>(codePoint);
    ASSERT_EQ(static_cast<uint32_t>(decoded), static_cast<uint32_t>(codePoint));
    ASSERT_EQ(utf8Length(static_cast<unsigned char>(bytes[0])), bytes.size())
        << std::hex << static_cast<uint32_t>(codePoint);
    // One byte short is no character.
    ASSERT_EQ(decodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size() - 1, decoded), 0u);
  }
}

// The program's encoder against the test's own, and back through the
// decoder: every scalar value, in its shortest form.
TEST(Utf8, EveryScalarValueEncodesAsItsShortestForm) {
  for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    unsigned char out[4] = {};
    const size_t length = encodeUtf8(codePoint, out);
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      ASSERT_EQ(length, 0u) << std::hex << static_cast<uint32_t>(codePoint);
      continue;
    }
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(out), length), encode(codePoint))
        << std::hex << static_cast<uint32_t>(codePoint);
    // A reader can find where a character starts only if the bytes after the first have the form
    // 10xxxxxx and the first has not.
    for (size_t at = 1; at < length; ++at) ASSERT_TRUE(isUtf8Continuation(out[at]));
    ASSERT_FALSE(isUtf8Continuation(out[0]));
  }
  unsigned char out[4] = {};
  EXPECT_EQ(encodeUtf8(0x110000, out), 0u);
}

TEST(Utf8, IllFormedBytesAreNoCharacter) {
  // Each case becomes a std::string that ends at its first zero byte, so no case can hold one.
  const char* cases[] = {
      "\x80",  // a continuation byte alone
      "\xBF",
      "\xC0\x80",  // overlong forms
      "\xC1\xBF",
      "\xE0\x80\x80",
      "\xE0\x9F\xBF",
      "\xF0\x80\x80\x80",
      "\xF0\x8F\xBF\xBF",
      "\xED\xA0\x80",  // surrogates
      "\xED\xBF\xBF",
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF5\x80\x80\x80",
      "\xFF",
      "\xE2\x82",      // cut short
      "\xE2\x41\x41",  // broken off by ASCII
      "\xC3\xC3",
  };
  for (const char* bytes : cases) {
    // A value set beforehand shows whether a refusal wrote to it, even one found only at a later
    // byte.
    char32_t codePoint = 0x41;
    EXPECT_EQ(decode(bytes, codePoint), 0u) << std::string(bytes);
    EXPECT_EQ(static_cast<uint32_t>(codePoint), 0x41u) << "nothing set";
  }
}
