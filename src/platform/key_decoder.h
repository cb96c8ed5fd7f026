// Turns a terminal's bytes into keys: escape sequences (cursor and function
// keys, Alt and a key) into one key each, UTF-8 sequences into one
// character, and the editing bytes into their keys. Pure code, fed one byte
// at a time, so that a key split across two reads decodes alike.
#pragma once

#include "platform/console_keys.h"

// How long a lone Esc, or a UTF-8 lead byte, waits for the rest of a
// sequence before it counts as a key by itself.
constexpr int kKeySequenceWaitMs = 50;

// The key of a byte typed by itself (or of a character below 80h of a key
// event): a printable character, an editing key (Backspace as 7Fh or 08h,
// Enter as CR or LF, Ctrl-U, Ctrl-W, Ctrl-A and Ctrl-E as Home and End, Esc
// as a key without a character), `endOfFile` (Ctrl-D or Ctrl-Z) as the end
// of input, or another control byte.
Key keyOfByte(unsigned char byte, unsigned char endOfFile);

// The key of a key-down event of a console that delivers key events (the
// Windows console): its virtual-key code and its UTF-16 character, 0 for
// none. A key with a character gives its code (Ctrl-Z as the end of
// input); one without gives 27, the editing keys among them as themselves.
// False for a key that is no key alone: Shift, Ctrl, Alt and the locks.
bool keyOfConsoleEvent(unsigned virtualKey, unsigned character, Key& key);

struct KeyDecoder {
  unsigned char pending[16] = {};
  unsigned char count = 0;
};

// Adds a byte read from the terminal.
void feedKeyByte(KeyDecoder& decoder, unsigned char byte);

// Takes the next whole key from the bytes fed so far. With `waitedInVain`
// (no byte came within kKeySequenceWaitMs), an unfinished sequence counts
// as what it has so far. Returns false when more bytes are needed.
bool takeKey(KeyDecoder& decoder, Key& key, bool waitedInVain);

// Whether bytes of an unfinished key are held.
inline bool keyPending(const KeyDecoder& decoder) { return decoder.count > 0; }
