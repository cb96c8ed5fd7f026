// Eight bytes at a time: a word holds bytes in memory order, the first in
// its lowest byte, on every processor (on little-endian ones a load or a
// store is a single move).
#pragma once

#include <bit>
#include <cstdint>

namespace byte_words {

// Written out byte by byte: the form compilers turn into a single move.
inline uint64_t load(const void* from) {
  const unsigned char* b = static_cast<const unsigned char*>(from);
  return static_cast<uint64_t>(b[0]) | static_cast<uint64_t>(b[1]) << 8 | static_cast<uint64_t>(b[2]) << 16 |
         static_cast<uint64_t>(b[3]) << 24 | static_cast<uint64_t>(b[4]) << 32 | static_cast<uint64_t>(b[5]) << 40 |
         static_cast<uint64_t>(b[6]) << 48 | static_cast<uint64_t>(b[7]) << 56;
}

inline void store(void* to, uint64_t word) {
  unsigned char* b = static_cast<unsigned char*>(to);
  b[0] = static_cast<unsigned char>(word);
  b[1] = static_cast<unsigned char>(word >> 8);
  b[2] = static_cast<unsigned char>(word >> 16);
  b[3] = static_cast<unsigned char>(word >> 24);
  b[4] = static_cast<unsigned char>(word >> 32);
  b[5] = static_cast<unsigned char>(word >> 40);
  b[6] = static_cast<unsigned char>(word >> 48);
  b[7] = static_cast<unsigned char>(word >> 56);
}

inline uint32_t load4(const void* from) {
  const unsigned char* bytes = static_cast<const unsigned char*>(from);
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void store4(void* to, uint32_t word) {
  unsigned char* b = static_cast<unsigned char*>(to);
  b[0] = static_cast<unsigned char>(word);
  b[1] = static_cast<unsigned char>(word >> 8);
  b[2] = static_cast<unsigned char>(word >> 16);
  b[3] = static_cast<unsigned char>(word >> 24);
}

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;

// A high bit in the first byte of `word` that equals `byte`, and 0 when none
// does. Bits above the first may be wrong, so only the first is used.
inline uint64_t matches(uint64_t word, unsigned char byte) {
  uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHighs;
}

// The position (0 to 7) of the first byte flagged in a mask from matches.
inline unsigned firstMatch(uint64_t mask) { return static_cast<unsigned>(std::countr_zero(mask)) / 8; }

}  // namespace byte_words
