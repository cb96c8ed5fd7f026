// The system calls beneath the platform's portable code (text_file.cc,
// console.cc): one implementation for each system, system_posix.cc and
// system_win32.cc, which the build picks. Internal to the platform.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

#include "platform/console_keys.h"
#include "platform/platform.h"

namespace sys {

using Handle = intptr_t;
constexpr Handle kNoHandle = -1;

// The printer stream's file in the current directory.
extern const char* const kPrinterName;

// ---------------------------------------------------------------- process

// Notes whether standard input and output are a terminal (a console); puts
// an input terminal into the program's mode (no echo, no line editing,
// signal keys on) and arranges for its own mode to come back on every way
// out; makes a write beyond a file-size limit fail instead of ending the
// process.
// A command that reads no keys (`keyboard` false) leaves the terminal's
// mode alone.
void start(bool keyboard);

bool inputIsTerminal();
bool outputIsTerminal();

// Files to be cut back to `length` if the process is ended by a signal (or
// a console event) before they are released: at most kGuardedFiles. The
// table is the same on every system (guarded_files.cc); each system's
// handler of the ways out cuts back the files it holds.
constexpr int kGuardedFiles = 4;
struct GuardedFile {
  volatile sig_atomic_t used;
  Handle handle;
  int64_t length;
};
extern GuardedFile guardedFiles[kGuardedFiles];
void guardFile(Handle handle, int64_t length);
void releaseFile(Handle handle);

// Gives the terminal back its own mode and ends the process with `status`.
[[noreturn]] void exitNow(int status);

// ------------------------------------------------------------------ files

// Opens `name` in the current directory in `mode`; kNoHandle when it cannot
// be opened. A directory cannot be opened; readRegular refuses anything but
// a regular file, without waiting for a FIFO's writer. `length` gets the
// file's length. Appending opens for reading too where the file allows it.
Handle openFile(const char* name, FileMode mode, int64_t& length);

// Reads up to `size` bytes: the bytes read, 0 at the end, -1 on an error.
int64_t readSome(Handle handle, void* buffer, size_t size);

// Writes all `length` bytes, as many calls as the system needs; false when
// it refuses part of them.
bool writeAll(Handle handle, const void* data, size_t length);

// Writes `length` bytes in exactly one call; false unless it took them all.
bool writeOnce(Handle handle, const void* data, size_t length);

bool syncFile(Handle handle);
bool truncateFile(Handle handle, int64_t length);
int64_t fileSize(Handle handle);  // -1 when it cannot be had
bool readAt(Handle handle, void* buffer, size_t size, int64_t offset);  // all `size` bytes or false
bool closeFile(Handle handle);
bool renameFile(const char* from, const char* to);  // replacing `to`
void deleteFile(const char* name);

// ---------------------------------------------------------------- console

// Reads what standard input has, up to `size` bytes: the bytes read, 0 at
// its end (or after an error). Waits as long as it takes.
int64_t readInput(void* buffer, size_t size);

// The next key typed at the input terminal, typed-ahead keys first.
// KeyKind::continued when the program was stopped and continued meanwhile;
// KeyKind::resized when the terminal's size may have changed;
// KeyKind::inputEnded when the terminal is gone.
Key readTerminalKey();

// Whether the terminal carries out cursor movements and erasures. One that
// does not (on POSIX: TERM unset, empty, dumb, emacs or cons25) is sent no
// escape sequence at all: a screen clear becomes a line end, a line is read
// with the terminal's own editing and echo (readInput, in the terminal's
// own mode), and readTerminalKey takes the program's mode for the one key
// it reads.
bool terminalMovesCursor();

// Writes to standard output, all of it, at once.
void writeOutput(const char* data, size_t length);
void writeError(const char* data, size_t length);

// Writes an echo to the terminal (standard output when that is the
// terminal too).
void writeEcho(const char* data, size_t length);

// Blanks the screen and puts the cursor in the top-left corner.
void clearScreen();

// Height of the terminal, in rows.
size_t terminalRows();

// Width of the terminal, in columns.
size_t terminalColumns();

// Whether the cursor stands at the start of a row, as the console last left
// it; the ways out end the row when it does not (on a terminal only).
void setCursorAtRowStart(bool atRowStart);

}  // namespace sys
