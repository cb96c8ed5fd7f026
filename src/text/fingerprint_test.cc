// The addition's fingerprint: the same value on every processor and byte
// order (a journal may be rolled back by another machine's build), however
// the bytes are handed to it, and another value for other bytes.
#include "text/fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

uint64_t fingerprintOf(const std::string& bytes, size_t chunk) {
  Fingerprint print;
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    const size_t count = bytes.size() - at < chunk ? bytes.size() - at : chunk;
    updateFingerprint(print, reinterpret_cast<const unsigned char*>(bytes.data()) + at, count);
  }
  return fingerprintValue(print);
}

}  // namespace

TEST(Fingerprint, IsTheSameOnEveryMachineHoweverTheBytesCome) {
  struct Case {
    std::string bytes;
    uint64_t value;
  } cases[] = {
      {"", 0x97DAFEDBADB195A5u},
      {"a", 0x9BA19349529DC424u},
      {"0.3330\r\n", 0xD3E26C0EC77184AAu},
      {"01/02/93   300\r\n01/03/93   -45\r\n0123456789abcdefghijklmnopqrstuvwxyz", 0x7ADF46F3E608F3EFu},
  };
  for (const Case& c : cases) {
    for (const size_t chunk : {size_t{1}, size_t{3}, size_t{31}, size_t{32}, size_t{1000}}) {
      EXPECT_EQ(fingerprintOf(c.bytes, chunk), c.value) << c.bytes << " in chunks of " << chunk;
    }
  }
}

TEST(Fingerprint, TellsOtherBytesApart) {
  const std::string added = std::string(1000, '7') + "0.3330\r\n";
  const uint64_t value = fingerprintOf(added, 1000);
  for (size_t at = 0; at < added.size(); at += 97) {
    std::string changed = added;
    changed[at] ^= 1;
    EXPECT_NE(fingerprintOf(changed, 1000), value) << at;
  }
  EXPECT_NE(fingerprintOf(added + '\0', 1000), value);  // a zero more: the length tells it
  EXPECT_NE(fingerprintOf(added.substr(1), 1000), value);
}
