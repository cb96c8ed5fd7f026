#include "text/byte_words.h"

#include <gtest/gtest.h>

// The byte tests must flag exactly the bytes they name, whatever stands in
// the other seven: a carry or borrow from a neighbour would move a word
// boundary or a line end.
TEST(ByteWords, EveryByteInEveryPlaceAmongAnyNeighbours) {
  const unsigned char neighbours[] = {0x00, 0x09, 0x1F, 0x20, 0x21, 0x2F, 0x30, 0x39, 0x3A, 0x7F, 0x80, 0xA0, 0xFF};
  for (unsigned char around : neighbours) {
    for (int place = 0; place < 8; ++place) {
      for (int byte = 0; byte < 256; ++byte) {
        unsigned char bytes[8];
        for (unsigned char& b : bytes) b = around;
        bytes[place] = static_cast<unsigned char>(byte);
        const uint64_t word = byte_words::load(bytes);
        uint64_t below20 = 0;
        uint64_t below21 = 0;
        uint64_t digits = 0;
        for (int i = 0; i < 8; ++i) {
          const uint64_t high = uint64_t{0x80} << 8 * i;
          if (bytes[i] < 0x20) below20 |= high;
          if (bytes[i] < 0x21) below21 |= high;
          if (bytes[i] >= '0' && bytes[i] <= '9') digits |= high;
        }
        ASSERT_EQ(byte_words::bytesBelow(word, 0x20), below20) << byte << " at " << place << " among " << +around;
        ASSERT_EQ(byte_words::bytesBelow(word, 0x21), below21) << byte << " at " << place << " among " << +around;
        ASSERT_EQ(byte_words::bytesBetween(word, '0', '9'), digits) << byte << " at " << place << " among " << +around;
        uint32_t packed = 0;
        for (int i = 0; i < 8; ++i) packed |= ((below21 >> (8 * i + 7)) & 1) << i;
        ASSERT_EQ(byte_words::packHighBits(below21), packed);
      }
    }
  }
}
