// The services the program needs from the system: DOS-style text files,
// the journal, the folder's lock, the printer stream, and the process, from
// its start to its end. The commands are written against this header (and
// the console's, terminal/console.h, which is built on it). Behind it,
// portable code (text_file.cc, journal.cc, folder_lock.cc, printer.cc and
// process.cc, which holds the registry of open files that every exit path
// settles) over a few system calls (system.h), implemented once for each
// system (system_posix.cc, system_win32.cc).
#pragma once

#include <cstddef>
#include <cstdint>

// How a command uses the console; startPlatform's argument.
enum class ConsoleUse {
  keyboard,   // the menu: reads keys; a console that fails ends it quietly
  question,   // a subcommand that asks a question: reads keys, fails as subcommands fail
  outputOnly  // a subcommand that reads no keys: the terminal's mode is left alone
};

// Sets the process up; call once, before anything else here. Closed
// standard descriptors (handles) are opened on the null device, so that no
// file of the program takes their place. A terminal for input is put in raw
// mode for the run when `use` reads keys (no echo, no line editing; its
// signal keys and output processing as they were); one without cursor
// control is in raw mode only while a key is read, and is sent no escape
// sequence; a stop (SIGTSTP) gives the terminal its mode until the
// continue. Signal handlers (on Windows, a console control handler) are
// installed for every signal whose default ends the process, the faults
// included; a signal ignored by whoever started the program stays ignored,
// but for the faults. SIGXFSZ is ignored, so a write beyond a file-size
// limit fails as any other write does. Every exit path (endProcess, or a
// handler, after which the process dies of the same signal) cuts back
// unfinished appendAllOrNothing files, removes temporary files, releases
// the folder's lock, gives the terminal its mode back and ends the row
// when the cursor is not at the start of one.
void startPlatform(ConsoleUse use = ConsoleUse::keyboard);

// What startPlatform was given: the menu, or a subcommand.
ConsoleUse consoleUse();

// The folder the program works in from now on, as `make -C` and `git -C`
// enter theirs (a relative path from the current one). Returns 0, or the
// system's error number.
int enterFolder(const char* path);

// The word that asks for the help text on this system beside --help: "/?"
// on Windows, as its own programs take it; nullptr elsewhere, where "/?"
// may name a file.
const char* systemHelpWord();

// Puts the program's arguments in UTF-8 (on Windows, read again from the
// system's UTF-16 command line; the texts live as long as the process).
// Call once, first thing in main.
void programArguments(int& argc, char**& argv);

// ------------------------------------------------------------- text files

// Every text file is a regular file (or a link to one), opened without
// waiting: a directory, a device or a FIFO is refused at once.
enum class FileMode {
  read,                // an existing file, from its start
  write,               // created, or emptied when it exists
  append,              // created when missing; every write goes to the end
  appendAllOrNothing,  // as append, but what is added stands or falls whole:
                       // any exit path before a successful close cuts the
                       // file back to its length at the open, and so does
                       // the next rollback after a kill -9 or a power cut
                       // (startJournal)
  temporary,           // created new, never through a link (a stale file of
                       // the name is removed first); it replaces its target
                       // (replaceWithTemporary) or is removed on exit
};

constexpr size_t kTextFileBufferSize = 256 * 1024;
// Room for a path that a link names, and its terminating zero.
constexpr size_t kPathRoom = 4096;
// Zero bytes kept after the data buffered for reading. This is the tick
// log's fast reader's contract (ticklog/tick_fields.h), which looks at
// whole words past the end of a short line; nothing else relies on it.
constexpr size_t kTextFileSlack = 32;

// The step of work on a file that failed, and why: the system's error
// number (errorText gives its words), or a code of the program's own for
// what the system's numbers do not say (reasonOf gives the words of each).
enum class FileStep : unsigned char { none, opening, reading, writing };
struct FileFailure {
  FileStep step = FileStep::none;
  int error = 0;
};
constexpr int kNotRegularFile = -2;  // a directory, a device or a FIFO
constexpr int kUsedByAnotherProgram = -6;  // on Windows, a sharing violation: another program holds the file

// A text file in DOS form: written, every "\n" becomes CR LF; read, every
// CR is dropped and a byte 1Ah ends the data. The buffer lives in the
// struct, so a file costs no allocation. Treat the fields as private.
struct TextFile {
  intptr_t handle = -1;  // wide enough for any system's handle
  FileMode mode = FileMode::read;
  const char* name = "";   // as given to openTextFile, which keeps the pointer
  bool failed = false;     // a read or a write has failed
  FileFailure failure;     // the first failure, the open's too
  bool created = false;    // the open made the file
  bool writeOnly = false;  // appending to a file that cannot be read
  bool journaled = false;  // appendAllOrNothing: the journal is written
  bool unsynced = false;   // written to the system since the last sync
  bool dataEnded = false;  // reading: no byte will follow what is buffered
  size_t start = 0;        // reading: first unread byte of `buffer`
  size_t end = 0;          // bytes held in `buffer`
  int64_t keepLength = 0;  // appendAllOrNothing: the length to cut back to
  int64_t readLeft = -1;   // reading: the bytes it may still read (limitReading), -1 for all
  bool syncedReplace = true;  // temporary: synced before it replaces its target
  char target[kPathRoom];     // temporary: the file it replaces, links followed
  char path[kPathRoom];       // temporary: its own path, in its target's folder
  unsigned char buffer[kTextFileBufferSize + kTextFileSlack];
};

// The bytes a file open for writing holds in its buffer, not yet handed to
// the system.
inline size_t pendingBytes(const TextFile& file) { return file.end; }

// Whether a read or a write of the file has failed so far.
inline bool hasFailed(const TextFile& file) { return file.failed; }

// The first failure of the file (of its open, when it could not be
// opened), and the system's words for why.
inline const FileFailure& failureOf(const TextFile& file) { return file.failure; }
const char* reasonOf(const FileFailure& failure);

// Opens `name` (kept as a pointer: it must outlive the file) in the current
// directory. False when it cannot be opened, the file closed and failureOf
// telling why (EMFILE when the registry of open files is full).
bool openTextFile(TextFile& file, const char* name, FileMode mode);

// Reads the next line of a file open for reading: characters up to and
// including the next "\n", but at most size - 1 of them, then a zero. Returns
// false when the data ended before a single character, or when a read error
// came during the read. `length`, when given, gets the characters stored (a
// line may hold zero bytes).
bool readTextLine(TextFile& file, char* line, size_t size, size_t* length = nullptr);

// Reading without copying, for the tick log's fast reader
// (ticklog/tick_fields.h): the buffered bytes not read yet, as on disk (CRs
// and all; the data ends before any 1Ah), `held` of them, followed by at
// least kTextFileSlack zero bytes. `held` is 0 when the buffer is used up;
// the next readTextLine fills it. Valid until the next read of the file.
inline const unsigned char* bufferedBytes(const TextFile& file, size_t& held) {
  held = file.end - file.start;
  return file.buffer + file.start;
}

// Marks the first `count` of the buffered bytes (at most `held`) as read.
inline void consumeBytes(TextFile& file, size_t count) { file.start += count; }

// Reads up to `size` bytes of a file open for reading as they stand on
// disk: no CR is dropped and a 1Ah ends nothing. Returns the bytes read, 0
// at the end (or after a read error, which hasFailed then tells). Not to be
// mixed with readTextLine on one file.
size_t readBytes(TextFile& file, unsigned char* into, size_t size);

// Adds text to the file's buffer, each "\n" as CR LF. Full buffers go to the
// system at once; a failure is remembered and reported by flush and close.
void writeText(TextFile& file, const char* text, size_t length);
void writeText(TextFile& file, const char* text);

// Adds bytes to the file's buffer as they are: no "\n" becomes CR LF.
void writeBytes(TextFile& file, const char* bytes, size_t length);

// Returns room for `length` bytes of text that hold no "\n" (at most
// kTextFileBufferSize) at the end of the file's buffer, to be filled before
// the next call on the file: a way to write text without copying it.
char* reserveTextAfterFlush(TextFile& file, size_t length);
inline char* reserveText(TextFile& file, size_t length) {
  if (kTextFileBufferSize - file.end < length) return reserveTextAfterFlush(file, length);
  char* space = reinterpret_cast<char*>(file.buffer + file.end);
  file.end += length;
  return space;
}

// Gives back the last `count` bytes of the room that reserveText returned
// last, left unfilled: a way to reserve room for the longest text and keep
// only what was written.
inline void giveBackText(TextFile& file, size_t count) { file.end -= count; }

// Ends the current line: the same as writing "\n".
inline void endLine(TextFile& file) {
  char* lineEnd = reserveText(file, 2);
  lineEnd[0] = '\r';
  lineEnd[1] = '\n';
}

// Hands everything buffered to the system. Returns false when this or any
// earlier write of the file failed.
bool flushTextFile(TextFile& file);

// Hands everything buffered to the system and syncs it to the disk.
// Returns false when this or any earlier write of the file failed.
bool syncTextFile(TextFile& file);

// Flushes a file open for writing and closes it. Returns false when any
// write, the flush or the close failed. An appendAllOrNothing file is
// synced before it is closed, and cut back when anything failed; its
// journal then goes. A temporary file is removed (replaceWithTemporary is
// what keeps one). Closing a closed file does nothing.
bool closeTextFile(TextFile& file);

// An addition that stands or falls with a later step (the report's
// replace): closeKeepingJournal closes an appendAllOrNothing file synced
// but keeps its journal (on failure it cuts back, removes it and returns
// false); finishAddition removes the journal (false when it cannot, the
// file then cut back by name); cancelAddition cuts back and removes it.
bool closeKeepingJournal(TextFile& file);
bool finishAddition(TextFile& file);
void cancelAddition(TextFile& file);

// Closes a file without writing what it holds: an appendAllOrNothing file
// is cut back to its length at the open (and its journal removed), a
// temporary file removed, and a file that this open created removed again
// when it holds nothing the program wrote to it.
void abandonTextFile(TextFile& file);

// The folder's rollback journal: while an appendAllOrNothing file is added
// to, which file and the length to cut it back to after a kill -9 or a
// power cut.
constexpr const char* kJournalName = "ZEPHALON.JNL";

// Writes the journal for an appendAllOrNothing file, durably (journal and
// folder synced), after any repair of the file's end and before its first
// write: the file's name, length, identity and fingerprint (CRC-32 of the
// 4 KiB before that length) and, unless -1, `finalLength`, its length once
// the addition is done (journal.cc has the format). Returns 0, or the
// system's error number: the journal could not be written (and is not left
// behind), or, when hasFailed(file), the file could not be read.
int startJournal(TextFile& file, int64_t finalLength = -1);

// What a journal found in the folder is worth.
enum class JournalVerdict : unsigned char {
  none,        // no journal
  rollBack,    // it applies: its file is cut back to `length`
  notWhole,    // its own writing was cut off (or it was changed): nothing was added after it
  otherFormat, // a format this build does not write (1.0's among them)
  notOurs,     // it names a file no journal may name (`name`)
  changed,     // its file (`name`) is not the one it was written for: replaced,
               // restored, cut, grown beyond the addition, or no regular file
  notAFile,    // ZEPHALON.JNL is no regular file (a FIFO, a device, a folder)
  unreadable,  // it cannot be opened or read: `failure` says why
};
struct JournalFinding {
  JournalVerdict verdict = JournalVerdict::none;
  char name[16] = "";  // the file it names, when it names one
  int64_t length = 0;  // rollBack: the length to cut back to
  FileFailure failure;
};

// Reads the journal and judges it against the file it names, as it stands
// now, changing nothing. A journal may name only one of `mayName`.
JournalFinding judgeJournal(const char* const* mayName, size_t count);

// What rollBackJournal did: the finding, and when it failed, the file and
// the step.
struct JournalRepair {
  bool ok = true;
  JournalFinding found;
  const char* name = "";  // the journal, or the file it names
  FileFailure failure;
};

// Under the exclusive lock, before anything else touches the folder's
// files: a journal that applies has its file cut back and synced; every
// journal is then removed and the folder synced. A cut or a removal that
// fails is a failure.
JournalRepair rollBackJournal(const char* const* mayName, size_t count);

// Whether a temporary file is synced before it replaces its target: a file
// that nothing else rebuilds is; a report that the next evaluation rebuilds
// from the log is not (a power cut may then leave the earlier one).
enum class Replace : unsigned char { synced, unsynced };

// Opens `temporary`, the file that is to replace `target` whole by atomic
// replace, in the folder of the file `target` names (a link is followed
// and kept). A target that is no regular file fails the open under its own
// name, a temporary that cannot be made under the temporary's. False on
// failure, told by failureOf.
bool openReplacement(TextFile& file, const char* target, const char* temporary, Replace replace);

// The atomic replace: the temporary synced (Replace::synced), given the
// target's permissions, renamed over it, the folder synced. On failure
// (false, told by failureOf at writing) the temporary is removed and the
// target left as it was.
bool replaceWithTemporary(TextFile& file);

// The file's last byte on disk, 0 to 255, or -1 when it is empty or it
// cannot be read (appended to without reading, or a read error, which
// fails the file).
int lastByteOfFile(TextFile& file);

// Reads up to `size` bytes of a file open for appending, at `offset` on
// disk, as they stand there. Returns the bytes read, 0 at the end; a read
// error fails the file (at reading) and reads as 0. -1 for a file appended
// to without reading.
int64_t readFileAt(TextFile& file, unsigned char* into, size_t size, int64_t offset);

// Whether two open files are the same file (identity, not name): false
// too when either cannot be told.
bool isSameFile(const TextFile& a, const TextFile& b);

// The file's length on disk, or -1 when it cannot be had (which fails the
// file, at reading).
int64_t lengthOfFile(TextFile& file);

// Cuts a file open for appending back to `length` on disk, durably: cut and
// synced before this returns. Returns false when the cut or the sync failed,
// which fails the file (at writing).
bool cutTextFile(TextFile& file, int64_t length);

// ---------------------------------------------------------- folder lock

// One writer at a time in a folder, readers concurrently: an advisory
// lock on byte 0 of ZEPHALON.LCK, on POSIX an fcntl record lock (a write
// lock for a writer, a read lock for a reader), on Windows LockFileEx on
// the same byte. The system releases it when the process ends, however it
// ends; endProcess releases it first. Which commands take it, and how, is
// the frame's (app/frame.h).
constexpr const char* kLockName = "ZEPHALON.LCK";
enum class FolderLock { shared, exclusive };

// Takes the lock, ZEPHALON.LCK made when missing (for a shared lock, a lock
// file that may not be written is opened for reading). While another
// process holds it against this one, says "Waiting for another zephalon in
// this folder..." once on standard error and waits; an ending signal still
// ends the program. Returns 0, or why it cannot be taken: the system's
// error number, or kNotRegularFile for a link, a FIFO or a device of the
// name. Does nothing while the lock is held.
int lockFolder(FolderLock kind);
void unlockFolder();

// For a folder that holds none of the program's files, where a command
// that finds nothing must leave nothing: no lock file is made until one of
// `names` (static texts) is opened by openTextFile or the printer stream.
// Then `take` runs first, before an open that may create the file, or
// before a read of one that is there. Until unlockFolder.
void deferFolderLock(const char* const* names, size_t count, void (*take)());

// Whether anything stands under `name` in the current folder (a file, a
// folder, a link), without opening it.
bool nameExists(const char* name);

// A reader that could not roll a journal back for want of the lock reads
// `name` only up to `length`, as if the journal's cut had been made. Holds
// for every open of `name` for reading from now on.
void limitReading(const char* name, int64_t length);

// --------------------------------------------------------------- printer

enum class PrinterStatus { ok, openFailed, writeFailed };

// Sends bytes to the printer stream as they are: no translation, nothing
// added, nothing held back. The printer stream is a file in the current
// directory (any file: a printer device or a spooler's FIFO too), opened
// for appending on the first write after closePrinter.
PrinterStatus printerWrite(const char* data, size_t length);

// Closes the printer stream, if it is open; false when the close failed.
bool closePrinter();

// Why the last printer call that failed failed: the system's error number.
int printerError();

// The printer stream's file: PRN, or PRINTER.TXT on Windows, where PRN
// names a device, whatever extension follows it.
const char* printerName();

// --------------------------------------------------------------- process

// The normal exit path: every open text file flushed and closed (an
// unfinished appendAllOrNothing file cut back, a temporary file removed),
// the folder's lock released, the terminal's mode restored, then exit with
// `status`, inside a critical section. The menu's failure (1, or 2 for a
// -C folder that cannot be entered) in a window that closes with the
// program first says "Press any key to close this window." and waits.
[[noreturn]] void endProcess(int status);
