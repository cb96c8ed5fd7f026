// Keys as the console's readers see them, decoded from whatever the system
// delivers: a terminal's bytes and escape sequences on POSIX, key events on
// Windows. For the key reader, the decoder, the line editor and the console.
#pragma once

#include <cstddef>
#include <cstdint>

enum class KeyKind : unsigned char {
  character,  // a printable character: `bytes` holds it (UTF-8: up to 4)
  control,    // a control byte that is no editing key: `bytes` holds it, and
              // it goes into the line as any character does
  special,    // a function, cursor or other key without a character
  backspace,  // 7Fh or 08h
  deleteKey,  // Delete
  left,
  right,
  home,
  end,
  enter,       // CR, LF, or CR LF
  eraseLine,   // Ctrl-U
  eraseWord,   // Ctrl-W
  redraw,      // Ctrl-L: clear the screen and show the line again
  endOfFile,   // Ctrl-D (Ctrl-Z on Windows): end of input on an empty line
  inputEnded,  // no key will come: the terminal is gone
  continued,   // the program was stopped and continued: put the screen back
  resized,     // the terminal's size may have changed: read the width again and redraw
};

struct Key {
  KeyKind kind = KeyKind::inputEnded;
  // The code a key read returns: the byte typed, the first byte of a
  // character, or 27 for a key that sends a sequence.
  unsigned char code = 0;
  unsigned char length = 0;  // bytes of a character or a control byte
  unsigned char bytes[4] = {};
};
