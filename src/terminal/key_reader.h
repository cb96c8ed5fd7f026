// Keys from the input terminal, decoded from what the system delivers: a
// terminal's bytes (key_decoder.h) or a console's key events.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/console_keys.h"

// The next key typed at the input terminal, typed-ahead keys first; a key
// event that came with a repeat count comes that many times.
// KeyKind::continued when the program was stopped and continued meanwhile;
// KeyKind::resized when the terminal's size may have changed;
// KeyKind::inputEnded when the terminal is gone. At a terminal without
// cursor control, what came in with the key up to its Enter (a line sent
// whole) is dropped.
Key readTerminalKey();

// Reads up to `size` bytes for a line at a terminal that edits its own
// lines: first what a key read took beyond its key, as the terminal's own
// line mode would have handed it on, then standard input. The bytes read,
// 0 at the end of input, -1 after an error.
int64_t readTerminalLineBytes(unsigned char* into, size_t size);
