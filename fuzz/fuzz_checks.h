// Checks run on arbitrary input, by libFuzzer and by the replay of the
// committed corpus in the test suite. Each works in the current directory,
// which must be a scratch directory, and aborts with a message when a
// property does not hold.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as TICK.PRN, evaluated: one record line per chunk read, every
// line 19, 29 or 30 characters wide, one spreadsheet line per value.
void checkEvaluation(const uint8_t* data, size_t size);

// The bytes as TICK.PRN, checked: only well-formed "TICK.PRN:LINE: message"
// lines with lines inside the file, then the summary.
void checkCheck(const uint8_t* data, size_t size);

// The bytes as OUTPUT, printed: one printer line per chunk read, each a
// line feed and 29 characters.
void checkPrinting(const uint8_t* data, size_t size);

// The bytes as typed input to the dialogue: every record it adds is
// read back by the log reader with the date and tick value accepted.
void checkDialogue(const uint8_t* data, size_t size);

// The bytes as one line of a file of readings for the import: its fields in
// order inside the line, an unquoted field without separators, every date
// read a day of the log's years that its mm/dd/yy form reads back as, every
// tick read one the dialogue takes.
void checkImport(const uint8_t* data, size_t size);

// The bytes as typed at a terminal, through the key decoder into the line
// editor on a terminal model of a size the first bytes choose: after every
// key the screen shows the prompt and exactly the editor's line, the cursor
// where the editor has it, and no byte of an escape sequence goes into the
// line (typing_fuzz.cc).
void checkTyping(const uint8_t* data, size_t size);
