#include "terminal/key_reader.h"

#include "platform/system.h"
#include "terminal/key_decoder.h"

namespace {

// The bytes the terminal sent, decoded as they are taken from here; what
// is left after a key stays for the next read.
KeyDecoder decoder;
unsigned char keyBytes[256];
size_t keyStart = 0;
size_t keyEnd = 0;

// A key event with a repeat count: the key, and how many more times it came.
Key repeatedKey;
unsigned repeatsLeft = 0;

Key keyOfKind(KeyKind kind) {
  Key key;
  key.kind = kind;
  return key;
}

Key nextKey() {
  if (repeatsLeft > 0) {
    --repeatsLeft;
    return repeatedKey;
  }
  for (;;) {
    switch (sys::terminalNews()) {
      case sys::TerminalNews::continued: return keyOfKind(KeyKind::continued);
      case sys::TerminalNews::resized: return keyOfKind(KeyKind::resized);
      case sys::TerminalNews::none: break;
    }
    Key key;
    if (takeKey(decoder, key, false)) return key;
    if (keyStart == keyEnd) {
      size_t got = 0;
      sys::KeyEvent event;
      // An unfinished sequence waits a moment for its rest, then counts as
      // what it has.
      switch (sys::readTerminal(keyBytes, sizeof keyBytes, got, event, keyPending(decoder) ? kKeySequenceWaitMs : -1)) {
        case sys::TerminalInput::bytes:
          keyStart = 0;
          keyEnd = got;
          break;
        case sys::TerminalInput::keyEvent:
          if (!keyOfConsoleEvent(event.virtualKey, event.character, key)) continue;
          // A console hands a pasted CR LF on as two key events: the LF
          // belongs to the Enter before it, as at a terminal.
          if (continuesEnter(decoder.afterCarriageReturn, key.code)) continue;
          if (event.repeats > 1) {
            repeatedKey = key;
            repeatsLeft = event.repeats - 1;
          }
          return key;
        case sys::TerminalInput::resized: return keyOfKind(KeyKind::resized);
        case sys::TerminalInput::interrupted: continue;
        case sys::TerminalInput::timedOut: takeKey(decoder, key, true); return key;
        case sys::TerminalInput::ended:
          if (takeKey(decoder, key, true)) return key;
          return keyOfKind(KeyKind::inputEnded);
      }
    }
    feedKeyByte(decoder, keyBytes[keyStart++]);
  }
}

// Where the terminal has no cursor control it often sends a whole line at
// once (an editor's shell buffer sends "1" and Enter together): what came
// in with the key, up to and with its Enter, is no key of its own. What
// follows that Enter stays for the reads after.
void dropRestOfLine() {
  // An unfinished key held by the decoder came in with the key too (one
  // too long to hold is dropped whole: its bytes are not all held).
  if (decoder.overlong) {
    forgetPending(decoder);
  } else if (keyStart >= decoder.count) {
    keyStart -= decoder.count;
    forgetPending(decoder);
  }
  bool afterCarriageReturn = decoder.afterCarriageReturn;
  decoder.afterCarriageReturn = false;
  if (keyStart < keyEnd && continuesEnter(afterCarriageReturn, keyBytes[keyStart])) ++keyStart;  // the key's own CR LF
  for (size_t at = keyStart; at < keyEnd; ++at) {
    if (keyBytes[at] != '\r' && keyBytes[at] != '\n') continue;
    size_t end = at + 1;
    if (keyBytes[at] == '\r' && end < keyEnd && keyBytes[end] == '\n') ++end;
    keyStart = end;
    return;
  }
}

}  // namespace

Key readTerminalKey() {
  if (sys::terminalMovesCursor()) return nextKey();
  sys::startKeyRead();
  Key key = nextKey();
  switch (key.kind) {
    case KeyKind::continued:
    case KeyKind::resized:
    case KeyKind::inputEnded: break;
    default: dropRestOfLine(); break;
  }
  sys::endKeyRead();
  return key;
}

int64_t readTerminalLineBytes(unsigned char* into, size_t size) {
  size_t taken = 0;
  while (taken < size && keyStart < keyEnd) {
    const int byte = sys::asLineModeByte(keyBytes[keyStart++]);
    if (byte >= 0) into[taken++] = static_cast<unsigned char>(byte);
  }
  if (taken > 0) return static_cast<int64_t>(taken);
  return sys::readInput(into, size);
}
