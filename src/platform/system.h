// The system calls beneath the platform's portable code (text_file.cc,
// journal.cc, folder_lock.cc, printer.cc, process.cc) and the console's
// (src/terminal): one implementation for each system, system_posix.cc and
// system_win32.cc, which the build picks. The commands use platform.h and
// the console instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace sys {

using Handle = intptr_t;
constexpr Handle kNoHandle = -1;

// The printer stream's file in the current directory.
extern const char* const kPrinterName;

// The system's own word for the help text, or nullptr (systemHelpWord).
extern const char* const kHelpWord;

// ---------------------------------------------------------------- process

// startPlatform's system part (platform.h): the closed standard
// descriptors (handles) opened on the null device, the terminals noted, an
// input terminal put in raw mode when `keyboard`, and the signal handlers
// (console control handler) installed, with the terminal's own mode back
// on every exit path.
void start(bool keyboard);

bool inputIsTerminal();
bool outputIsTerminal();

// What a signal handler (console control handler) calls with the signals
// blocked: every unfinished file truncated (its journal removed once it is
// whole) or removed, the folder's lock released, with async-signal-safe
// calls only. Implemented over the registry in process.cc.
void rollBackRegisteredFiles();

// Blocks the ending signals (on Windows, makes the console control handler
// wait) until unblockSignals. Not nested: enterCriticalSection (process.h)
// counts for them.
void blockSignals();
void unblockSignals();

// Gives the terminal back its own mode and ends the process with `status`.
[[noreturn]] void exitNow(int status);

// A window that closes with the program takes its last message with it: on
// Windows, when the program is alone in its console (started from a
// shortcut or by a double-click, not from a shell) and reads its keys from
// it, says "Press any key to close this window." and waits for a key (keys
// typed before are dropped, and a key that only shifts the others, Shift,
// Ctrl, Alt, is no key here). Elsewhere, or with input from a pipe or a
// file, does nothing.
void holdWindowOpen();

// ------------------------------------------------------------------ files

// The error of the call that failed last: errno on POSIX; on Windows the
// system's error mapped to the errno value of the same meaning, so that
// both systems give the same words for it, but for a sharing violation (a
// file another program holds open, or a range of it that one has locked),
// which POSIX does not know: kUsedByAnotherProgram.
int lastError();

// The system's words for an error of lastError, as strerror gives them.
const char* errorText(int error);

// What opening a file tells beside its handle.
struct Opened {
  int64_t length = 0;      // the file's length
  bool created = false;    // the open made the file
  bool writeOnly = false;  // appending to a file that cannot be read
  int error = 0;           // why it failed (lastError), or kNotRegularFile
};

// The link rule, for the names of the program's files: a link is followed
// only when the user made it, or, for a user other than root, the owner of
// the folder that holds it (on Windows no link, no reparse point, is
// followed). followTrusted follows `name` so, link by link, each one
// checked as it is read, to the path of the file it names (which is no
// link, or is not there), in `path` of kPathRoom bytes. Returns 0, or
// kUntrustedLink (refusedLink tells which link), ELOOP or ENAMETOOLONG.
// The file itself is then opened never through a link, so a link put in
// its place meanwhile is refused too.
int followTrusted(const char* name, char* path);

// The link the rule refused last: its path as the program reached it, what
// it names, and its owner.
struct RefusedLink {
  char link[kPathRoom] = "";
  char target[kPathRoom] = "";
  char owner[64] = "";
  bool isName = false;  // the link is the name itself, not one it leads to
};
const RefusedLink& refusedLink();

// Opens `name` in the current directory in `mode`; kNoHandle when it cannot
// be opened. Only a regular file (or a link to one, by the link rule) is
// opened, and without waiting: a directory, a device or a FIFO is refused
// at once. FileMode::write empties the file once it is known to be a
// regular one; FileMode::temporary creates the file new, never through a
// link (a name that is there already fails). Appending opens for reading
// too where the file allows it.
Handle openFile(const char* name, FileMode mode, Opened& opened);

// Opens `name` for appending, write-only, whatever it is (the printer
// stream may be a device or a spooler's FIFO; a regular file is made when
// nothing is there), links by the link rule, without waiting: a FIFO that
// no process reads fails at once with kNoReader. kNoHandle when it cannot,
// `opened` telling whether the open made it and why it failed.
Handle openStream(const char* name, Opened& opened);

// Writes all `length` bytes to a stream of openStream's, waiting for as
// long as it takes them, but no longer than `patienceMs` for any one byte:
// then it fails with kStalled. False when it fails, `error` telling why.
bool writeStream(Handle handle, const void* data, size_t length, int patienceMs, int& error);

// Reads up to `size` bytes: the bytes read, 0 at the end, -1 on an error.
int64_t readSome(Handle handle, void* buffer, size_t size);

// Where a write goes: at the file's position, or at its end, whatever
// another program appended meanwhile (a file opened for appending, which
// POSIX's O_APPEND does itself and Windows is told with each write).
enum class WriteAt : unsigned char { position, end };

// Writes all `length` bytes, as many calls as the system needs; false when
// it refuses part of them.
bool writeAll(Handle handle, const void* data, size_t length, WriteAt at);

// Writes `length` bytes in exactly one call; false unless it took them all.
bool writeOnce(Handle handle, const void* data, size_t length, WriteAt at);

// What makes a file the one it is, whatever its name or its content: on
// POSIX its device and inode, on Windows its volume's serial number and
// its file index.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
};
bool identityOf(Handle handle, FileIdentity& identity);
// The identity of the file `name` names, links followed; false when there
// is none (or it cannot be had).
bool identityOfName(const char* name, FileIdentity& identity);
// Whether `name` in the current folder is, as it stands now, the very file
// open on `handle` (not a link to it, not another file put in its place).
bool isSameAsName(Handle handle, const char* name);

bool syncFile(Handle handle);
// Asks the system to start writing what the file holds to the disk, and
// returns at once: the file's sync then has less to wait for. Where the
// system has no such call, nothing. (The system does the writing: no
// thread of the program's.)
void startWriteBack(Handle handle);
bool truncateFile(Handle handle, int64_t length);
int64_t fileSize(Handle handle);                                               // -1 when it cannot be had
bool readAt(Handle handle, void* buffer, size_t size, int64_t offset);         // all `size` bytes or false
int64_t readSomeAt(Handle handle, void* buffer, size_t size, int64_t offset);  // bytes read, 0 at the end, -1
bool closeFile(Handle handle);
bool renameFile(const char* from, const char* to);  // replacing `to`
// Removes a name (a link, not what it points to); false when it cannot,
// a name that is not there included.
bool deleteFile(const char* name);
// Opens the regular file `name` (links by the link rule) for appending, to
// truncate it, never making it: kNoHandle when it cannot, `opened` telling
// why (ENOENT when it is not there) and, on success, its length.
// Async-signal-safe.
Handle openToTruncate(const char* name, Opened& opened);
// Makes the entries of `folder` (a file made, renamed or removed) durable.
bool syncFolder(const char* folder);
// Makes `path` (UTF-8) the current folder; false when it cannot.
bool enterFolder(const char* path);
// Whether the file `path` (a path followTrusted gave) may be replaced by a
// regular file: 0 when it is one or is not there, else EISDIR,
// kNotRegularFile or the system's error.
int replaceable(const char* path);
// Whether anything stands under `name` in the current folder: a file, a
// folder, a link (even one to nothing).
bool nameExists(const char* name);
// Gives the file the permissions of the file `like`, when `like` is there.
bool copyPermissions(Handle handle, const char* like);

// The folder's lock: one byte of the file `name`, shared or exclusive, on
// POSIX a record lock (fcntl) and on Windows LockFileEx, both of which the
// system releases when the process ends however it ends. openLockFile
// opens the file never through a link: for an exclusive lock for reading
// and writing, created when missing; for a shared one the same where it
// may, else for reading alone, which a shared lock needs no more than.
// kNoHandle when it cannot, with `error` why: the system's error number,
// or kNotRegularFile for a link, a FIFO or a device (a directory is EISDIR).
Handle openLockFile(const char* name, bool exclusive, int& error);
enum class LockResult { taken, busy, failed };
// The lock on byte `at` (the folder's lock is byte 0; a journal's writer
// holds one far beyond any content, which on Windows would otherwise keep
// the bytes from a reader). An exclusive lock needs a handle open for
// writing; a shared one, for reading.
LockResult lockFile(Handle handle, bool exclusive, bool wait, int64_t at = 0);
void unlockFile(Handle handle, int64_t at = 0);

// ---------------------------------------------------------------- journal

// What stands under a name, seen without following a link, and its owner.
enum class EntryKind : unsigned char { none, regular, link, directory, other };
struct FolderEntry {
  EntryKind kind = EntryKind::none;
  bool ours = true;     // made by the user running the program (on POSIX:
                        // its owner is the effective user; root trusts only
                        // its own)
  char owner[64] = "";  // the owner's name, or "uid N"
  int error = 0;        // why it could not be looked at (lastError)
};
// Looks at `name`; a regular file is also opened for reading, never through
// a link and without waiting, on `handle` (kNoHandle when it cannot be,
// `error` why).
FolderEntry lookAt(const char* name, Handle& handle);
// The owner's name of the folder that holds `path` (the current one for a
// plain name), for a message.
void folderOwnerOf(const char* path, char* out, size_t size);
// Removes the entry `name`, a file, a link or an empty folder (never
// through a link): 0, or the system's error.
int removeEntry(const char* name, EntryKind kind);
// Waits `milliseconds`, a signal that ends the program aside.
void pause(int milliseconds);
// The process's own number, which a journal names its writer by.
int64_t processId();
// The system that writes the journal, as the journal names it.
extern const char* const kSystemName;

// ---------------------------------------------------------------- console

// Reads what standard input has, up to `size` bytes: the bytes read, 0 at
// its end, -1 after an error. Waits as long as it takes. (What a key read
// took beyond its key is the key reader's to hand on first.)
int64_t readInput(void* buffer, size_t size);

// What happened to the input terminal since the last look, each told once:
// the program was stopped and continued (the screen is to be put back), or
// the terminal's size may have changed.
enum class TerminalNews : unsigned char { none, continued, resized };
TerminalNews terminalNews();

// A key pressed at a console that delivers keys as events (Windows): its
// virtual-key code, its UTF-16 character (0 for none) and how many times
// it came.
struct KeyEvent {
  unsigned virtualKey = 0;
  unsigned character = 0;
  unsigned repeats = 1;
};

enum class TerminalInput : unsigned char {
  bytes,        // what the terminal sent (POSIX): `got` bytes in `into`
  keyEvent,     // a key pressed (Windows): `event`
  resized,      // the console's size changed (Windows)
  interrupted,  // a signal came that terminalNews may tell of
  timedOut,     // nothing came within `timeoutMs`
  ended,        // the terminal is gone
};

// Waits up to `timeoutMs` (-1: as long as it takes) for what the input
// terminal delivers next, typed-ahead input first.
TerminalInput readTerminal(unsigned char* into, size_t size, size_t& got, KeyEvent& event, int timeoutMs);

// Whether the terminal carries out cursor movements and erasures. One that
// does not (on POSIX: TERM unset, empty, dumb, emacs or cons25) is sent no
// escape sequence at all: a screen clear becomes a line end, a line is read
// with the terminal's own editing and echo (readInput, in the terminal's
// own mode), and a key is read in raw mode, which it takes from
// startKeyRead to endKeyRead. Elsewhere those two do nothing.
bool terminalMovesCursor();
void startKeyRead();
void endKeyRead();

// A byte that a key read took from the terminal beyond its key, as the
// terminal's own line mode would have handed it on to a line read (CR as
// LF, say): the byte, or -1 when that mode drops it.
int asLineModeByte(unsigned char byte);

// Where a write to the console leaves the cursor, for the exit paths, which
// end the row when it is inside one: told with the write, in one step with
// it that no exit path comes between (on Windows the console's handler
// runs on a thread of its own), so that the row is ended after every echo
// the program has begun, never before one.
enum class RowAfter : unsigned char { unchanged, atStart, inside };

// Writes to standard output, all of it, at once; false when it failed
// (lastError tells why).
bool writeOutput(const char* data, size_t length, RowAfter after = RowAfter::unchanged);
// The same, but a closed pipe is a failure like any other (EPIPE):
// SIGPIPE neither ends the program nor is left pending.
bool writeOutputWithoutSigpipe(const char* data, size_t length, RowAfter after);
bool writeError(const char* data, size_t length);

// Writes an echo to the terminal (standard output when that is the
// terminal too); false when it failed.
bool writeEcho(const char* data, size_t length, RowAfter after);

// Blanks the screen and puts the cursor in the top-left corner.
void clearScreen();

// Height of the terminal, in rows.
size_t terminalRows();

// Width of the terminal, in columns.
size_t terminalColumns();

// Whether the cursor stands at the start of a row, as the console last left
// it; the exit paths end the row when it does not (on a terminal only).
void setCursorAtRowStart(bool atRowStart);

}  // namespace sys
