// The console: the screen, key reads and line reads, and standard output
// and error, for every command. Through a pipe or a file a key is a byte
// and a line runs to LF; at a terminal keys come decoded (key_reader.h), a
// key read echoes its key, and a line read is the program's own line
// editor (line_editor.h), or the terminal's own line editing where the
// terminal takes no cursor movements. Over the system calls of
// platform/system.h; startPlatform (platform.h) sets the console up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// What ends the program when the console itself fails: a write to standard
// output that fails (a failure at writing) or a read error on standard
// input (at reading), with the system's error. Given once at start, before
// the first read or write, by the layer that words the program's failures
// (terminal/failure.h's failConsole), which the console does not include;
// until then either failure ends the program with status 1 and no word.
// It does not return.
using ConsoleFailure = void (*)(const FileFailure& failure);
void setConsoleFailure(ConsoleFailure failed);

// Blanks the screen and puts the cursor in the top-left corner. Does nothing
// when standard output is not a terminal.
void clearScreen();

// Writes text to standard output at once: nothing is held back in the
// program, so the text is out before the next read starts. When the write
// fails, the console's failure ends the program (setConsoleFailure).
void consoleWrite(const char* text);
void consoleWrite(const char* data, size_t length);

// Writes to standard output at once for a subcommand, which decides what
// a failure means: 0, or the system's error number.
int outputWrite(const char* data, size_t length);

// Writes the line that tells of a change a subcommand has made (its status
// line) to standard output at once: 0, or the system's error number. A
// closed pipe is such an error (EPIPE) and does not end the program by
// SIGPIPE, since the program must still say what it did.
int statusLineWrite(const char* text);

// Writes text to standard error at once. A failure is not reported: there
// is nowhere left to report it.
void errorWrite(const char* text);

// Reads what standard input holds next as its bytes stand, for a command
// that reads a file there (zephalon import -): up to `size` bytes, 0 at its
// end. At a terminal, what is typed in the terminal's own mode, up to the
// end-of-file key. A read error is the console's failure
// (setConsoleFailure).
size_t consoleReadBytes(unsigned char* into, size_t size);

// Returned by consoleReadKey when no further key can be had.
constexpr int kEndOfInput = -1;

// Reads one key and returns its code, 0 to 255, or kEndOfInput.
// On a terminal: takes the next key typed (typed ahead or not) without
// waiting for Enter and echoes it at the cursor, a printable character as
// itself and nothing for any other key; a key that sends a sequence (a
// function or cursor key) counts as one code, 27, a UTF-8 character as its
// first byte, and Enter as 13 (the LF of a CR LF is part of it). After a
// stop and continue, the screen is put back first. At a terminal without
// cursor control, what came in with the key up to its Enter (a line sent
// whole) is dropped. Otherwise: takes the next byte of standard input.
// A read error on standard input (not its end) is the console's failure
// (setConsoleFailure).
int consoleReadKey();

enum class LineStatus {
  complete,    // a whole line was stored
  tooLong,     // the line had more than capacity - 1 characters; all of it
               // was consumed, the first capacity - 1 are stored
  endOfInput,  // input ended before a single byte of a line
};

// Reads one line typed up to Enter and stores it without its line end,
// zero-terminated, in `line` of `capacity` bytes; `length` gets the number of characters stored (a
// zero byte typed counts as one). The line end is LF, or CR LF; a last line
// without LF still counts. The whole line is always consumed. On a terminal
// the line is typed into the program's own line editor (line_editor.h),
// which hands on the bytes a pipe would give for the same typing (Enter is
// CR, LF or CR LF there), echoes them, wraps them at the screen's edge and
// leaves the cursor at the start of the next row, as a terminal's line mode
// would; Ctrl-D on an empty line (Ctrl-Z on Windows) is the end of input.
// A terminal without cursor control reads the line with its own editing
// and echo. A read error ends the program as for consoleReadKey.
LineStatus consoleReadLine(char* line, size_t capacity, size_t& length);
