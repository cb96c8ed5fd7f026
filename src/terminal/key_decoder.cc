#include "terminal/key_decoder.h"

#include <cstring>

#include "text/utf8.h"

namespace {

constexpr unsigned char kEsc = 0x1B;

// Ctrl-D: the end of input at a POSIX terminal.
constexpr unsigned char kEndOfFile = 0x04;

Key specialKey(KeyKind kind) {
  Key key;
  key.kind = kind;
  key.code = kEsc;
  return key;
}

// The key of a whole CSI sequence ESC [ parameters final.
Key keyOfCsi(const unsigned char* parameters, unsigned count, unsigned char final) {
  switch (final) {
    case 'C': return specialKey(KeyKind::right);
    case 'D': return specialKey(KeyKind::left);
    case 'H': return specialKey(KeyKind::home);
    case 'F': return specialKey(KeyKind::end);
    case '~': {
      unsigned number = 0;
      for (unsigned i = 0; i < count && parameters[i] >= '0' && parameters[i] <= '9'; ++i) {
        number = number * 10 + (parameters[i] - '0');
      }
      switch (number) {
        case 1:
        case 7: return specialKey(KeyKind::home);
        case 4:
        case 8: return specialKey(KeyKind::end);
        case 3: return specialKey(KeyKind::deleteKey);
        default: return specialKey(KeyKind::special);
      }
    }
    default: return specialKey(KeyKind::special);
  }
}

void dropPending(KeyDecoder& decoder, unsigned used) {
  decoder.count = static_cast<unsigned char>(decoder.count - used);
  std::memmove(decoder.pending, decoder.pending + used, decoder.count);
}

}  // namespace

Key keyOfByte(unsigned char byte, unsigned char endOfFile) {
  Key key;
  key.code = byte;
  if (byte == endOfFile) {
    key.kind = KeyKind::endOfFile;
    return key;
  }
  switch (byte) {
    case 0x7F:
    case 0x08: key.kind = KeyKind::backspace; break;
    case '\r':
    case '\n': key.kind = KeyKind::enter; break;
    case 0x15: key.kind = KeyKind::eraseLine; break;  // Ctrl-U
    case 0x17: key.kind = KeyKind::eraseWord; break;  // Ctrl-W
    case 0x01: key.kind = KeyKind::home; break;       // Ctrl-A
    case 0x05: key.kind = KeyKind::end; break;        // Ctrl-E
    case 0x0C: key.kind = KeyKind::redraw; break;     // Ctrl-L
    case kEsc: key.kind = KeyKind::special; break;
    default:
      key.kind = byte < 0x20 ? KeyKind::control : KeyKind::character;
      key.length = 1;
      key.bytes[0] = byte;
  }
  return key;
}

bool continuesEnter(bool& afterCarriageReturn, unsigned char byte) {
  const bool lineFeedOfEnter = afterCarriageReturn && byte == '\n';
  afterCarriageReturn = byte == '\r';
  return lineFeedOfEnter;
}

void feedKeyByte(KeyDecoder& decoder, unsigned char byte) {
  // Full: a CSI sequence's parameters (ESC [ and 14 more), which no key
  // sends so many of. Its ESC [ stays, the parameters held so far go, and
  // so will the rest of them: the final byte ends it as one ignored key.
  if (decoder.count == sizeof decoder.pending) {
    decoder.count = 2;
    decoder.overlong = true;
  }
  if (decoder.overlong && byte >= 0x20 && byte <= 0x3F) return;
  decoder.pending[decoder.count++] = byte;
}

bool keyOfConsoleEvent(unsigned virtualKey, unsigned character, Key& key) {
  // The virtual-key codes of Windows.
  enum : unsigned {
    kShift = 0x10,
    kControl = 0x11,
    kAlt = 0x12,
    kCapsLock = 0x14,
    kLeftWindows = 0x5B,
    kRightWindows = 0x5C,
    kNumLock = 0x90,
    kScrollLock = 0x91,
    kEnd = 0x23,
    kHome = 0x24,
    kLeft = 0x25,
    kRight = 0x27,
    kDelete = 0x2E,
  };
  key = Key{};
  switch (virtualKey) {
    case kShift:
    case kControl:
    case kAlt:
    case kCapsLock:
    case kNumLock:
    case kScrollLock:
    case kLeftWindows:
    case kRightWindows: return false;
    default: break;
  }
  if (character == 0 || isSurrogate(character)) {
    // No character (or half of a pair, no character of the line's).
    key = specialKey(KeyKind::special);
    if (character != 0) return true;
    switch (virtualKey) {
      case kLeft: key.kind = KeyKind::left; break;
      case kRight: key.kind = KeyKind::right; break;
      case kHome: key.kind = KeyKind::home; break;
      case kEnd: key.kind = KeyKind::end; break;
      case kDelete: key.kind = KeyKind::deleteKey; break;
      default: break;
    }
    return true;
  }
  if (character < 0x80) {
    // Ctrl-Z is the end of input on an empty line, as Windows' own programs
    // take it; Ctrl-D is what it is at a POSIX terminal: the end of input on
    // an empty line, else the character under the cursor deleted.
    key = keyOfByte(static_cast<unsigned char>(character), character == kEndOfFile ? kEndOfFile : 0x1A);
    return true;
  }
  key.kind = KeyKind::character;
  key.length = static_cast<unsigned char>(encodeUtf8(character, key.bytes));
  key.code = key.bytes[0];
  if (key.length == 0) key = specialKey(KeyKind::special);  // beyond Unicode: no character
  return true;
}

// The first `count` pending bytes, taken as one key that edits nothing.
bool takeSpecial(KeyDecoder& decoder, Key& key, unsigned count) {
  key = specialKey(KeyKind::special);
  dropPending(decoder, count);
  return true;
}

bool takeKey(KeyDecoder& decoder, Key& key, bool waitedInVain) {
  if (decoder.count > 0 && continuesEnter(decoder.afterCarriageReturn, decoder.pending[0])) dropPending(decoder, 1);
  const unsigned char* bytes = decoder.pending;
  const unsigned count = decoder.count;
  if (count == 0) return false;
  const unsigned char first = bytes[0];

  if (first == kEsc) {
    if (count == 1) return waitedInVain && takeSpecial(decoder, key, 1);  // a lone Esc
    const unsigned char second = bytes[1];
    if (second == '[') {
      // ESC [ parameters (30h-3Fh) intermediates (20h-2Fh) final (40h-7Eh)
      unsigned at = 2;
      while (at < count && bytes[at] >= 0x20 && bytes[at] <= 0x3F) ++at;
      if (at == count) {
        if (!waitedInVain) return false;
        takeSpecial(decoder, key, at);
      } else if (bytes[at] >= 0x40 && bytes[at] <= 0x7E) {
        key = decoder.overlong ? specialKey(KeyKind::special) : keyOfCsi(bytes + 2, at - 2, bytes[at]);
        dropPending(decoder, at + 1);
      } else {
        takeSpecial(decoder, key, at);  // broken off: the rest is keys of its own
      }
      decoder.overlong = false;
      return true;
    }
    if (second == 'O') {
      // ESC O final: the application mode's cursor keys, F1 to F4.
      if (count == 2) return waitedInVain && takeSpecial(decoder, key, 2);
      switch (bytes[2]) {
        case 'C': key = specialKey(KeyKind::right); break;
        case 'D': key = specialKey(KeyKind::left); break;
        case 'H': key = specialKey(KeyKind::home); break;
        case 'F': key = specialKey(KeyKind::end); break;
        default: key = specialKey(KeyKind::special); break;
      }
      dropPending(decoder, 3);
      return true;
    }
    // Alt and a key: Esc and that key's byte, one key.
    return takeSpecial(decoder, key, 2);
  }

  const unsigned length = static_cast<unsigned>(utf8Length(first));
  if (length > 1) {
    unsigned have = 1;
    while (have < count && have < length && utf8Fits(first, have, bytes[have])) ++have;
    if (have == length) {
      key = Key{};
      key.kind = KeyKind::character;
      key.code = first;
      key.length = static_cast<unsigned char>(length);
      std::memcpy(key.bytes, bytes, length);
      dropPending(decoder, length);
      return true;
    }
    if (have == count && !waitedInVain) return false;  // the rest may follow
    // A broken sequence: its bytes are characters of their own.
  }
  key = keyOfByte(first, kEndOfFile);
  dropPending(decoder, 1);
  return true;
}
