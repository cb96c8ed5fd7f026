// The services the program needs from the system: DOS-style text files,
// the journal, the folder's lock, the printer stream, and the process, from
// its start to its end. The commands are written against this header (and
// the console's, terminal/console.h, which is built on it). Behind it,
// portable code (text_file.cc, journal.cc, folder_lock.cc, printer.cc and
// process.cc, which holds the registry of open files that every exit path
// settles) over a few system calls (system.h), implemented once for each
// system (system_posix.cc, system_win32.cc).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "text/fingerprint.h"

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
// handler, after which the process dies of the same signal) truncates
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

// The step of work on a file that failed, and why: the system's error
// number (errorText gives its words), or a code of the program's own for
// what the system's numbers do not say (reasonOf gives the words of each).
enum class FileStep : unsigned char { none, opening, reading, writing };
struct FileFailure {
  FileStep step = FileStep::none;
  int error = 0;
};
constexpr int kNotRegularFile = -2;        // a directory, a device or a FIFO
constexpr int kUntrustedLink = -3;         // a link the link rule does not follow (untrustedLink tells which)
constexpr int kLinkNotFollowed = -4;       // on Windows, a link (a reparse point): none is followed there
constexpr int kSameFile = -5;              // the file is another of the command's files (sameFileName tells which)
constexpr int kNoReader = -6;              // the printer stream: a FIFO that no process reads
constexpr int kStalled = -7;               // the printer stream took nothing for kPrinterPatience seconds
constexpr int kUsedByAnotherProgram = -8;  // on Windows, a sharing violation: another program holds the file

// The bytes the end repair cuts behind a file's data (end-of-file marks and
// blanks), in runs of one byte: an addition that is rolled back puts them
// back, so the file is as it was.
constexpr int kMaxCutRuns = 32;
struct CutRun {
  unsigned char byte[kMaxCutRuns] = {};
  int64_t count[kMaxCutRuns] = {};
  int runs = 0;
  int64_t length = 0;
};

// What an all-or-nothing addition keeps of itself for its journal: the
// journal's head, made by startJournal and written with the first write,
// the fingerprint of what is added so far, and the journal's handle while
// it is there, whose lock tells that its writer is alive.
constexpr size_t kJournalHeadRoom = 1024;
struct JournalState {
  bool written = false;      // ZEPHALON.JNL is there, made by the first write
  bool cutPending = false;   // the end repair's cut is made with the first write
  bool closing = false;      // the write under way is the addition's last
  bool failed = false;       // the journal could not be written (failedName)
  intptr_t handle = -1;      // the journal, open (and locked) while it is there
  int64_t finalLength = -1;  // the length once the addition is done, -1 unknown
  int64_t addedTo = 0;       // the file's length once what was written so far is
  size_t headLength = 0;
  char head[kJournalHeadRoom];
  Fingerprint print;  // of the bytes added so far
};

// A text file in DOS form: written, every "\n" becomes CR LF; read, every
// CR is dropped and a byte 1Ah ends the data. The buffer lives in the
// struct, so a file costs no allocation. Treat the fields as private.
struct TextFile {
  intptr_t handle = -1;  // wide enough for any system's handle
  FileMode mode = FileMode::read;
  const char* name = "";                // as given to openTextFile, which keeps the pointer
  bool failed = false;                  // a read or a write has failed
  FileFailure failure;                  // the first failure, the open's too
  bool created = false;                 // the open made the file
  bool writeOnly = false;               // appending to a file that cannot be read
  bool journaled = false;               // appendAllOrNothing: its journal is begun (startJournal)
  bool unsynced = false;                // written to the system since the last sync
  bool dataEnded = false;               // reading: no byte will follow what is buffered
  size_t start = 0;                     // reading: first unread byte of `buffer`
  size_t end = 0;                       // bytes held in `buffer`
  int64_t keepLength = 0;               // appendAllOrNothing: the length to truncate to
  CutRun cut;                           // appendAllOrNothing: what the end repair cut after keepLength
  JournalState journal;                 // appendAllOrNothing
  int64_t readLeft = -1;                // reading: the bytes it may still read (limitReading), -1 for all
  bool syncedReplace = true;            // temporary: synced before it replaces its target
  const char* permissionsOf = nullptr;  // temporary: the file whose permissions it takes, if not its target
  char target[kPathRoom];               // temporary: the file it replaces, links followed
  char path[kPathRoom];                 // temporary: its own path, in its target's folder
  // kTextFileBufferSize bytes of data, then zero bytes for a reader in
  // place (kTextFileSlack, platform/zero_copy_read.h)
  unsigned char buffer[kTextFileBufferSize + 32];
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
// synced before it is closed, and truncated when anything failed; its
// journal then goes. A temporary file is removed (replaceWithTemporary is
// what keeps one). Closing a closed file does nothing.
bool closeTextFile(TextFile& file);

// Closes a file without writing what it holds: an appendAllOrNothing file
// is truncated to its length at the open (and its journal removed), a
// temporary file removed, and a file that this open created removed again
// when it holds nothing the program wrote to it.
void rollBackTextFile(TextFile& file);

// The link the link rule refused last (kUntrustedLink, kLinkNotFollowed):
// the link as the program reached it, what it names and its owner, and
// whether it is the file's own name.
struct LinkRefusal {
  const char* link;
  const char* target;
  const char* owner;
  bool isName;
};
LinkRefusal untrustedLink();

// The file of the command that a refused open (kSameFile) is.
const char* sameFileName();

// The names whose files no other name of the folder may write to: the
// log's. An open for writing (appending, replacing, the printer stream) of
// a file that is one of these under another name, or another file the
// command has open, fails with kSameFile.
void guardNames(const char* const* names, size_t count);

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

// For a replacement that is a copy of another file (a backup): the
// permissions it is given are those of `name` (a static text), not its
// target's, so that a copy of a file no one else may read is no more open
// than the file.
inline void takePermissionsOf(TextFile& file, const char* name) { file.permissionsOf = name; }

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

// ---------------------------------------------------------------- journal

// The folder's rollback journal, ZEPHALON.JNL, in one home: journal.cc
// holds its rules (numbered at its top, each with the test that holds it),
// its format, the files it may name, the end repair it guards, the commit
// of an addition, its truncation and the rollback. The frame (app/frame.h)
// chooses when to roll back.

// The files an all-or-nothing addition goes to, the only ones a journal
// may name: the log, and the spreadsheet file an evaluation appends its
// series to.
constexpr const char* kTickLogName = "TICK.PRN";
constexpr const char* kSheetName = "SPRDSHT.FIL";

// The journal: while an appendAllOrNothing file is added to, which file, the length to cut it
// back to, what its end repair cut, and what each write added, so that the
// rollback after a kill -9 or a power cut takes off the addition's own
// bytes and nothing else. Its writer holds a lock on it while it lives.
constexpr const char* kJournalName = "ZEPHALON.JNL";

// Begins the journal of an appendAllOrNothing file, after any repair of
// its end and before its first write: the file's name, the length to cut
// it back to (its length, or where the repair's cut goes), its identity and
// fingerprint (CRC-32 of the 4 KiB before that length), the bytes the
// repair cuts and, unless -1, `finalLength`, its length once the addition
// is done. The journal is made with the first write, whose line it holds
// (or, its final length unknown, now), and synced with the folder before
// that write; each later write adds its line first (synced, when the final
// length is known). A journal that cannot be written fails the write (or
// this call), naming the journal (failedName). Returns 0, or the system's
// error number, the file failed (hasFailed(file)).
int startJournal(TextFile& file, int64_t finalLength = -1);

// The name a failure of the file is told under: the file's, or the
// journal's, when it was the journal that failed.
const char* failedName(const TextFile& file);

// An addition that stands or falls with a later step (the report's
// replace): closeKeepingJournal closes an appendAllOrNothing file synced
// but keeps its journal (on failure it truncates, removes it and returns
// false); finishAddition removes the journal (false when it cannot, the
// file then truncated by name); cancelAddition truncates and removes it.
bool closeKeepingJournal(TextFile& file);
bool finishAddition(TextFile& file);
void cancelAddition(TextFile& file);

// ---- The end repair, the first step of an addition, under its journal.

// Whether a byte behind a file's first end-of-file mark (1Ah) is one a reader
// would miss: anything but end-of-file marks, line ends, blanks and tabs,
// which is all an old editor leaves there.
constexpr bool hidesData(unsigned char byte) {
  return byte != 0x1A && byte != '\r' && byte != '\n' && byte != ' ' && byte != '\t';
}

// The one end repair, of the log before an addition and of the spreadsheet
// file before the first value of an evaluation: the file's end, as it stands
// on disk, made ready for lines behind it. Its last run of end-of-file marks
// and of the bytes that `rule.hides` says are no data (what an old editor
// leaves behind its end-of-file mark) is cut at the run's first end-of-file
// mark, as part of the addition: the cut is made with its first write, under
// its journal, and put back by its truncation (noteCut). An end-of-file mark
// before that run hides data: given `hiddenLine`, nothing is cut and the
// first such end-of-file mark's line is set there, since lines added behind
// it would be hidden from every reader; without it, such a mark stays as it
// is. Then a last line without its line end gets CR LF, in the file's buffer
// ahead of what is written next; one that ends in a lone CR only its LF,
// under `rule.loneCrBeginsLineEnd`. False when the file could not be read:
// its failure says why.
struct EndRule {
  bool (*hides)(unsigned char byte);  // a byte behind an end-of-file mark that is data
  bool loneCrBeginsLineEnd;           // a CR at the very end is the first half of CR LF
};
constexpr EndRule kLogEndRule{hidesData, true};
// The spreadsheet file's end rule is the log's (a lone CR at its end is no
// line end, though): an end-of-file mark with data behind it would hide every
// value added, so the evaluation adds none.
constexpr EndRule kSheetEndRule{hidesData, false};
bool prepareFileEnd(TextFile& file, const EndRule& rule, int64_t* hiddenLine);

// The line end a last line that ends in `lastByte` (-1: no line at all)
// gets before lines are put behind it, by the end repair's rule: none after
// an LF, the LF alone after a CR where `rule` takes it for the first half
// of CR LF, else CR LF.
inline const char* lineEndAfter(int lastByte, const EndRule& rule) {
  if (lastByte < 0 || lastByte == '\n') return "";
  return lastByte == '\r' && rule.loneCrBeginsLineEnd ? "\n" : "\r\n";
}

// Whether an end-of-file mark of the log hides data behind it (hidesData):
// false with `hiddenLine` 0 when none does, true with the end-of-file mark's
// line when one does. A log that cannot be read counts as failed (hasFailed).
bool findHiddenEofMark(TextFile& log, int64_t& hiddenLine);

// The end repair's cut of an appendAllOrNothing file back to `length`, as
// part of the addition: the bytes behind it are kept (at most
// kMaxCutRuns runs of one byte, else EOVERFLOW) for the journal, which
// puts them back when the addition is rolled back, and the cut is made with
// the addition's first write. False when they cannot be read, which fails
// the file.
bool noteCut(TextFile& file, int64_t length);

// ---- The rollback.

// What a journal found in the folder is worth.
enum class JournalVerdict : unsigned char {
  none,           // no journal
  rollBack,       // it applies: its file is truncated to `length`, and what the repair cut is put back
  live,           // the copy of the program that writes it still runs: it is left alone
  notWhole,       // its own writing was cut off (or it was changed): nothing was added after it
  otherFormat,    // a format this build does not write (1.0's and 2's among them)
  notOurs,        // it names a file no journal may name (`name`)
  changed,        // its file (`name`) is not the one it was written for (replaced, restored, cut,
                  // grown, no regular file) or holds bytes its addition did not write (an editor's)
  untrustedFile,  // its file is a link the link rule does not follow (untrustedLink)
  notAFile,       // ZEPHALON.JNL is no regular file (a FIFO, a device)
  link,           // ZEPHALON.JNL is a link
  directory,      // ZEPHALON.JNL is a directory
  othersJournal,  // ZEPHALON.JNL is another user's (`owner`)
  unreadable,     // it cannot be opened or read: `failure` says why
};
struct JournalFinding {
  JournalVerdict verdict = JournalVerdict::none;
  char name[16] = "";   // the file it names, when it names one
  int64_t length = 0;   // rollBack: the length to truncate to
  char owner[64] = "";  // whose ZEPHALON.JNL is
  FileFailure failure;
};

// Reads the journal and judges it against the file it names, as it stands
// now, changing nothing.
JournalFinding judgeJournal();

// What rollBackJournal did: the finding, and when it failed, the file and
// the step.
struct JournalRepair {
  bool ok = true;
  bool stays = false;  // a journal not to roll back that cannot be removed (a sticky folder)
  JournalFinding found;
  const char* name = "";  // the journal, or the file it names
  FileFailure failure;
};

// Under the exclusive lock, before anything else touches the folder's
// files: a journal that applies has its file truncated and synced; every
// other journal but a live one is removed without a cut, the folder synced
// after either. A cut or a removal that fails is a failure.
JournalRepair rollBackJournal();

// Waits until the writer of a live journal ends, however it ends.
void waitForJournalWriter();

// The owner of the current folder, by name, for a message.
void folderOwnerName(char* out, size_t size);

// What settling the folder's journal came to (settleJournal), with the
// line it says on standard error when a subcommand runs (`note`, empty for none).
enum class JournalOutcome : unsigned char {
  settled,  // none, rolled back, or removed with nothing cut
  left,     // a reader reads on with the journal left: the log as it is,
            // or only as far as the journal keeps it
  refused,  // a writer refused (`failure` on `name`): a journal not to roll
            // back that cannot be removed
  failed,   // a rollback or a removal failed: `failure` on `name`
};
struct JournalSettling {
  JournalOutcome outcome = JournalOutcome::settled;
  const char* name = "";
  FileFailure failure;
  char note[768] = "";
};

// Under the exclusive lock, before anything else touches the folder's
// files: a journal whose writer lives is waited for, then the journal
// rolled back (rollBackJournal), and a journal removed with nothing cut
// said so. A writer (`reader` false) that cannot settle it is refused or
// fails. A reader that cannot roll it back for want of permission
// (readsWithout) reads the log as the rollback would leave it; one that
// cannot remove a journal not to roll back reads the log as it is.
JournalSettling settleJournal(bool reader);

// For a reader without the exclusive lock: TICK.PRN read only as far as a
// journal that applies to it keeps it (limitReading). True when one does.
bool readAsJournalKeeps();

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

// Why a reader may read without what it cannot have (the lock, a
// rollback): the folder or its medium is read-only, or the file may not be
// written or is no file that can be locked (or another program holds it).
inline bool readsWithout(int error) {
  return error == EROFS || error == EACCES || error == EPERM || error == EISDIR || error == kNotRegularFile ||
         error == kUsedByAnotherProgram || error == ENOLCK;
}

// A reader that could not roll a journal back for want of the lock reads
// `name` only up to `length`, as if the journal's cut had been made. Holds
// for every open of `name` for reading from now on.
void limitReading(const char* name, int64_t length);

// --------------------------------------------------------------- printer

enum class PrinterStatus { ok, openFailed, writeFailed };

// The seconds the printer stream may take no byte at all (a spooler that
// stopped reading, a printer that stopped taking) before a print fails.
constexpr int kPrinterPatience = 10;

// Sends bytes to the printer stream as they are: no translation, nothing
// added, nothing held back. The printer stream is a file in the current
// directory (any file: a printer device or a spooler's FIFO too), opened
// write-only for appending on the first write after closePrinter, and
// never waited for: a FIFO that no process reads fails the open
// (kNoReader), and a stream that takes no byte for kPrinterPatience
// seconds fails the write (kStalled).
PrinterStatus printerWrite(const char* data, size_t length);

// Closes the printer stream, if it is open; false when the close failed,
// and then a file of its name that this print made is removed.
bool closePrinter();

// Closes the printer stream of a print that failed: a file of its name that
// the print made is removed.
void abandonPrinter();

// Why the last printer call that failed failed: the system's error number.
int printerError();

// The printer stream's file: PRN, or PRINTER.TXT on Windows, where PRN
// names a device, whatever extension follows it.
const char* printerName();

// --------------------------------------------------------------- process

// The normal exit path: every open text file flushed and closed (an
// unfinished appendAllOrNothing file truncated, a temporary file removed),
// the folder's lock released, the terminal's mode restored, then exit with
// `status`, inside a critical section. The menu's failure (1, or 2 for a
// -C folder that cannot be entered) in a window that closes with the
// program first says "Press any key to close this window." and waits.
[[noreturn]] void endProcess(int status);
