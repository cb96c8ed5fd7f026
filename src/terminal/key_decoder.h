// Turns a terminal's bytes into keys: escape sequences (cursor and function
// keys, Alt and a key) into one key each, UTF-8 sequences into one
// character, the editing bytes into their keys, and CR, LF and CR LF into
// one Enter each. Pure code, fed one byte at a time, so that a key split
// across two reads decodes alike.
#pragma once

#include "terminal/console_keys.h"

// How long a lone Esc, or a UTF-8 lead byte, waits for the rest of a
// sequence before it counts as a key by itself.
constexpr int kKeySequenceWaitMs = 50;

// The key of a byte typed by itself (or of a character below 80h of a key
// event): a printable character, an editing key (Backspace as 7Fh or 08h,
// Enter as CR or LF, Ctrl-U, Ctrl-W, Ctrl-A and Ctrl-E as Home and End,
// Ctrl-L as redraw, Esc as a key without a character), `endOfFile` (Ctrl-D
// or Ctrl-Z) as the end of input, or another control byte, which is a key
// of kind `control` holding its byte.
Key keyOfByte(unsigned char byte, unsigned char endOfFile);

// The rule of Enter: CR, LF and CR LF are each one Enter, so an LF right
// after a CR belongs to that CR, however the two bytes arrive (in one read
// or in two, in a key read and the line read after it). Called with every
// key's first byte (or character) in turn, `afterCarriageReturn` carrying
// the rule from one to the next; true when `byte` is such an LF, which is
// then no key at all.
bool continuesEnter(bool& afterCarriageReturn, unsigned char byte);

// The key of a key-down event of a console that delivers key events (the
// Windows console): its virtual-key code and its UTF-16 character, 0 for
// none. A key with a character gives its code (Ctrl-Z as the end of
// input); one without gives 27, the editing keys among them as themselves.
// False for a key that is no key alone: Shift, Ctrl, Alt and the locks.
bool keyOfConsoleEvent(unsigned virtualKey, unsigned character, Key& key);

struct KeyDecoder {
  unsigned char pending[16] = {};
  unsigned char count = 0;
  bool afterCarriageReturn = false;  // the last key was a CR (continuesEnter)
  bool overlong = false;             // the sequence held ran longer than `pending`
};

// Adds a byte read from the terminal. Feed one byte at a time and take
// every key it completes before the next, so that only an unfinished key
// is ever held. A sequence longer than the decoder holds (only a CSI's
// parameters run on so: every other key is whole within four bytes) is
// skipped to its final byte and then counts as one key that changes
// nothing, whatever that final byte would mean.
void feedKeyByte(KeyDecoder& decoder, unsigned char byte);

// Forgets the bytes of an unfinished key, which a reader takes back.
inline void forgetPending(KeyDecoder& decoder) {
  decoder.count = 0;
  decoder.overlong = false;
}

// Takes the next whole key from the bytes fed so far. With `waitedInVain`
// (no byte came within kKeySequenceWaitMs), an unfinished sequence counts
// as what it has so far. Returns false when more bytes are needed.
bool takeKey(KeyDecoder& decoder, Key& key, bool waitedInVain);

// Whether bytes of an unfinished key are held.
inline bool keyPending(const KeyDecoder& decoder) { return decoder.count > 0; }
