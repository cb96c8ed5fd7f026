// Eight bytes at a time: a word holds bytes in memory order, the first in
// its lowest byte, on every processor (on little-endian ones a load or a
// store is a single move; others put the bytes in that order). Pure arithmetic, shared by the text-file layer
// and the tick log's reader.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace byte_words {

inline uint64_t load(const void* from) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t word;
    std::memcpy(&word, from, sizeof word);
    return word;
  } else {
    const unsigned char* b = static_cast<const unsigned char*>(from);
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | b[i];
    return word;
  }
}

inline void store(void* to, uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(to, &word, sizeof word);
  } else {
    unsigned char* b = static_cast<unsigned char*>(to);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(word >> 8 * i);
  }
}

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;
constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;

// A high bit in the first byte of `word` that equals `byte`, and 0 when none
// does. Bits above the first may be wrong, so only the first is used.
inline uint64_t matches(uint64_t word, unsigned char byte) {
  uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHighs;
}

// The high bit of every byte of `word` below `limit` (at most 80h), and of
// no other.
constexpr uint64_t bytesBelow(uint64_t word, unsigned char limit) {
  return ~(((word & kLows) + kOnes * (0x80 - limit)) | word) & kHighs;
}

// The high bit of every byte of `word` from `low` to `high` (both at most
// 7Fh), and of no other.
constexpr uint64_t bytesBetween(uint64_t word, unsigned char low, unsigned char high) {
  uint64_t sevenBits = word & kLows;
  uint64_t atLeastLow = sevenBits + kOnes * (0x80 - low);
  uint64_t aboveHigh = sevenBits + kOnes * (0x7F - high);
  return atLeastLow & ~aboveHigh & ~word & kHighs;
}

// A mask of high bits packed into one bit per byte: bit i for byte i.
constexpr uint32_t packHighBits(uint64_t mask) { return static_cast<uint32_t>((mask * 0x0002040810204081u) >> 56); }

// The position (0 to 7) of the first byte flagged in a mask of high bits.
inline unsigned firstMatch(uint64_t mask) { return static_cast<unsigned>(std::countr_zero(mask)) / 8; }

// A mask of the lowest `count` bytes, 0 to 8 of them.
constexpr uint64_t lowBytes(unsigned count) { return count >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1; }

}  // namespace byte_words
