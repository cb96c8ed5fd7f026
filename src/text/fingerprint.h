// A 64-bit fingerprint of a run of bytes, cheap enough for every byte an
// addition writes: four lanes, each taking every fourth eight-byte word (in
// memory order, byte_words.h, so the same on every processor) by an xor and
// a multiply by an odd constant, a step that never maps two words to one
// state; at the end the lanes, the words left over and the length are
// mixed (splitmix64's finalizer). It tells the bytes a program wrote from
// bytes an editor put there; it is no defence against someone who sets
// out to match it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/byte_words.h"

struct Fingerprint {
  uint64_t lane[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u};
  unsigned char carry[32] = {};  // the bytes of a group of four words not yet whole
  size_t carried = 0;
  uint64_t length = 0;
};

namespace fingerprint_detail {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;

inline void takeGroup(uint64_t (&lane)[4], const unsigned char* group) {
  for (int i = 0; i < 4; ++i) lane[i] = (lane[i] ^ byte_words::load(group + 8 * i)) * kMultiplier;
}

constexpr uint64_t mix(uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
  return value ^ (value >> 31);
}

}  // namespace fingerprint_detail

inline void updateFingerprint(Fingerprint& print, const unsigned char* bytes, size_t count) {
  using fingerprint_detail::takeGroup;
  print.length += count;
  if (print.carried > 0) {
    const size_t take = count < 32 - print.carried ? count : 32 - print.carried;
    std::memcpy(print.carry + print.carried, bytes, take);
    print.carried += take;
    bytes += take;
    count -= take;
    if (print.carried < 32) return;
    takeGroup(print.lane, print.carry);
    print.carried = 0;
  }
  // The lanes in locals: the bytes may alias anything, the lanes too.
  uint64_t lane[4] = {print.lane[0], print.lane[1], print.lane[2], print.lane[3]};
  for (; count >= 32; bytes += 32, count -= 32) takeGroup(lane, bytes);
  for (int i = 0; i < 4; ++i) print.lane[i] = lane[i];
  std::memcpy(print.carry, bytes, count);
  print.carried = count;
}

// The fingerprint of every byte given so far.
inline uint64_t fingerprintValue(const Fingerprint& print) {
  using namespace fingerprint_detail;
  uint64_t lane[4] = {print.lane[0], print.lane[1], print.lane[2], print.lane[3]};
  if (print.carried > 0) {
    unsigned char group[32] = {};
    std::memcpy(group, print.carry, print.carried);
    takeGroup(lane, group);
  }
  uint64_t value = mix(print.length);
  for (uint64_t word : lane) value = mix(value ^ mix(word));
  return value;
}
