// CRC-32: the standard check value, and the table held to the reckoning bit
// by bit for every byte and for text handed over in pieces.
#include "text/crc32.h"

#include <gtest/gtest.h>

#include <string>

#include "harness.h"

TEST(Crc32, IsTheCrcOfZipAndPng) {
  EXPECT_EQ(crc32Of("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(crc32Of("", 0), 0u);
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(crc32Of(text.data(), 1), bitwiseCrc32(text)) << byte;
  }
  const std::string text = "ZEPHALON JOURNAL 3\r\nWRITER POSIX 1\r\nTICK.PRN 0 -\r\n";
  uint32_t crc = kCrc32Start;
  for (size_t at = 0; at < text.size(); at += 7) {
    const size_t count = text.size() - at < 7 ? text.size() - at : 7;
    crc = crc32Update(crc, reinterpret_cast<const unsigned char*>(text.data()) + at, count);
  }
  EXPECT_EQ(~crc, bitwiseCrc32(text));
}
