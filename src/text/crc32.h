// CRC-32 as zip and PNG compute it (the reflected polynomial EDB88320h),
// a byte at a time from a table of the 256 bytes' CRCs: for the journal's
// checks and fingerprints, and for undo's look at the line it shows.
#pragma once

#include <cstddef>
#include <cstdint>

// Folds `length` bytes into a CRC begun with kCrc32Start; the CRC of the
// bytes is the result of the last call inverted (crc32Of does both).
constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;

namespace crc32_detail {

// The CRC of each byte, made as the program is compiled (no guard, no
// runtime: a constant at namespace scope).
struct Table {
  uint32_t of[256] = {};
  constexpr Table() {
    for (uint32_t byte = 0; byte < 256; ++byte) {
      uint32_t crc = byte;
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
      of[byte] = crc;
    }
  }
};
inline constexpr Table kTable;

}  // namespace crc32_detail

constexpr uint32_t crc32Update(uint32_t crc, const unsigned char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) crc = crc32_detail::kTable.of[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
  return crc;
}

inline uint32_t crc32Of(const void* bytes, size_t length) {
  return ~crc32Update(kCrc32Start, static_cast<const unsigned char*>(bytes), length);
}
