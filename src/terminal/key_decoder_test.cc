// The key decoder: a terminal's bytes and a console's key events as keys.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys of `bytes` fed one at a time, as a terminal sends them, each key
// taken as soon as it is whole; then, when `waitAtEnd`, what an unfinished
// key counts as once the wait for its rest has run out. `held` gets
// whether the decoder still holds bytes after that.
std::vector<Key> keysOf(const std::string& bytes, bool waitAtEnd, bool& held) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  Key key;
  for (unsigned char byte : bytes) {
    feedKeyByte(decoder, byte);
    while (takeKey(decoder, key, false)) keys.push_back(key);
  }
  if (waitAtEnd && takeKey(decoder, key, true)) keys.push_back(key);
  held = keyPending(decoder);
  return keys;
}

}  // namespace

// Each row's bytes, fed one at a time as a terminal sends them, every key
// taken as soon as it is whole: one key, all its bytes.
TEST(KeyDecoder, KeysForTheKeyRead) {
  struct Case {
    std::string bytes;
    KeyKind kind;
    unsigned char code;
  } cases[] = {
      {"1", KeyKind::character, '1'},
      {"\x1b[15~", KeyKind::special, 27},  // F5: never the 1 or 5 inside it
      {"\x1bOP", KeyKind::special, 27},
      {"\x1b[A", KeyKind::special, 27},
      {"\x1b[C", KeyKind::right, 27},
      {"\x1b[3~", KeyKind::deleteKey, 27},
      {"\xC3\xA9", KeyKind::character, 0xC3},
      {"\x04", KeyKind::endOfFile, 4},
      {"\x7f", KeyKind::backspace, 0x7F},
      {"\r", KeyKind::enter, 13},  // Enter at the menu: code 13
      {"\n", KeyKind::enter, '\n'},
      {"\x0c", KeyKind::redraw, 12},
      {"\x0b", KeyKind::control, 11},
      {"\x1b", KeyKind::special, 27},  // alone, once the wait is over
      // Longer than the decoder holds: skipped to its final byte, one key,
      // which is ignored whatever that final byte would mean.
      {"\x1b[1;2;3;4;5;6;7;89~", KeyKind::special, 27},
      {"\x1b[1;2;3;4;5;6;7;8;9C", KeyKind::special, 27},
      {"\x1b[" + std::string(100, '7') + "~", KeyKind::special, 27},
  };
  for (const Case& c : cases) {
    bool held = false;
    const std::vector<Key> keys = keysOf(c.bytes, true, held);
    ASSERT_EQ(keys.size(), 1u) << c.bytes;
    EXPECT_EQ(keys[0].kind, c.kind) << c.bytes;
    EXPECT_EQ(keys[0].code, c.code) << c.bytes;
    EXPECT_FALSE(held) << c.bytes << ": one key, all its bytes";
  }
}

// CR, LF and CR LF are one Enter each, however the bytes come: an LF right
// after a CR is part of it, in the same read or the next, and after a key
// read as before a line read (one decoder serves both).
TEST(KeyDecoder, EnterIsCrOrLfOrCrLf) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string keys;  // E for Enter, else the character
  } cases[] = {
      {"CR", {"a\rb"}, "aEb"},
      {"LF", {"a\nb"}, "aEb"},
      {"CR LF together", {"a\r\nb"}, "aEb"},
      {"CR LF split across reads", {"a\r", "\nb"}, "aEb"},
      {"CR LF, each alone", {"a", "\r", "\n", "b"}, "aEb"},
      {"two CRs then LF", {"\r\r\n"}, "EE"},
      {"LF then CR", {"\n\r"}, "EE"},
      {"LF LF", {"\n\n"}, "EE"},
      {"CR, a key, LF", {"\ra\n"}, "EaE"},
      {"the key read's Enter, then a line", {"\r", "\n01\r\n"}, "E01E"},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (const std::string& read : c.reads) bytes += read;
    bool held = false;
    std::string keys;
    for (const Key& key : keysOf(bytes, false, held)) {
      keys += key.kind == KeyKind::enter ? 'E' : static_cast<char>(key.code);
    }
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  // The rule alone, for a console that delivers keys rather than bytes.
  bool afterCarriageReturn = false;
  EXPECT_FALSE(continuesEnter(afterCarriageReturn, '\r'));
  EXPECT_TRUE(continuesEnter(afterCarriageReturn, '\n'));
  EXPECT_FALSE(continuesEnter(afterCarriageReturn, '\n'));
}

// The Windows console's key events: the same keys as a terminal's bytes.
TEST(KeyDecoder, KeysOfConsoleEvents) {
  struct Case {
    const char* name;
    unsigned virtualKey, character;
    bool isKey;
    KeyKind kind;
    unsigned char code;
  } cases[] = {
      {"1", 0x31, '1', true, KeyKind::character, '1'},
      {"F5: never a digit", 0x74, 0, true, KeyKind::special, 27},
      {"Left", 0x25, 0, true, KeyKind::left, 27},
      {"Right", 0x27, 0, true, KeyKind::right, 27},
      {"Home", 0x24, 0, true, KeyKind::home, 27},
      {"End", 0x23, 0, true, KeyKind::end, 27},
      {"Delete", 0x2E, 0, true, KeyKind::deleteKey, 27},
      {"Insert", 0x2D, 0, true, KeyKind::special, 27},
      {"Backspace", 0x08, 0x08, true, KeyKind::backspace, 8},
      {"Enter", 0x0D, '\r', true, KeyKind::enter, '\r'},
      {"Esc", 0x1B, 0x1B, true, KeyKind::special, 27},
      {"Ctrl-Z", 0x5A, 0x1A, true, KeyKind::endOfFile, 0x1A},
      {"Ctrl-D as at a POSIX terminal", 0x44, 0x04, true, KeyKind::endOfFile, 4},
      {"Ctrl-U", 0x55, 0x15, true, KeyKind::eraseLine, 0x15},
      {"Ctrl-L", 0x4C, 0x0C, true, KeyKind::redraw, 0x0C},
      {"Tab", 0x09, 0x09, true, KeyKind::control, 0x09},
      {"e acute", 0x45, 0xE9, true, KeyKind::character, 0xC3},
      {"euro sign", 0x45, 0x20AC, true, KeyKind::character, 0xE2},
      {"Shift alone", 0x10, 0, false, KeyKind::special, 0},
      {"Ctrl alone", 0x11, 0, false, KeyKind::special, 0},
      {"Alt alone", 0x12, 0, false, KeyKind::special, 0},
      {"Caps Lock", 0x14, 0, false, KeyKind::special, 0},
  };
  for (const Case& c : cases) {
    Key key;
    EXPECT_EQ(keyOfConsoleEvent(c.virtualKey, c.character, key), c.isKey) << c.name;
    if (!c.isKey) continue;
    EXPECT_EQ(key.kind, c.kind) << c.name;
    EXPECT_EQ(key.code, c.code) << c.name;
  }
  Key euro;
  keyOfConsoleEvent(0x45, 0x20AC, euro);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(euro.bytes), euro.length), "\xE2\x82\xAC");
}
