// The folder's journal, ZEPHALON.JNL, in one home: its rules, its format,
// the files it may name, the writes it guards (the end repair's cut among
// them), the close that commits an addition, the truncation of one that
// fails, and the rollback of one a run cut off left. The frame
// (app/frame.cc) chooses when to roll back; everything else is here.
//
// The rules, each held by the tests named after it:
//
//  (1) A journal names one file, and only one of kJournaled (TICK.PRN,
//      SPRDSHT.FIL): a journal for any other name is removed with nothing
//      cut.  [FolderFrame.AJournalForAnotherFileCutsNothing]
//  (2) No byte of an addition reaches its file before that write's line is
//      in the journal (writeBuffer ends the program otherwise).  [durability]
//  (3) The journal, made new and never through a link, with the first
//      write's line where the final length is known, is synced, then the
//      folder, before the addition's first byte and before the end repair's
//      cut.  [durability]
//  (4) The end repair's cut is part of the addition: recorded in the head's
//      CUT line, made only with the first write, and put back whenever the
//      addition is truncated or rolled back.
//      [TextFileTest.AllOrNothingAppendsStandOrFallTogether, folder_guard]
//  (5) Each later write's line comes before the write, synced where the
//      final length is known (a record, an import); a series' lines are not,
//      so its rollback takes what follows the last line for the series'.
//      [durability, Journal.ARollbackCutsOnlyWhatTheAdditionWrote]
//  (6) All the addition's data is synced before its journal is removed.
//      [durability]
//  (7) An addition that fails (a write, a sync, a close, its journal's own
//      write) or meets any exit path is truncated to its file's length at the
//      open, what the repair cut put back, and synced, and only then is its
//      journal removed; a file the addition made is removed again; a truncation
//      never makes a file longer than it was.
//      [TextFilePosix.FailedWritesAreReportedAndLeaveNothingBehind,
//      TextFilePosix.TheEndOfTheProcessTruncatesUnfinishedFiles,
//      TextFileTest.ACutBackNeverMakesAFileLonger,
//      FolderTrust.AFileAFailedCommandMadeIsRemoved, command_faults]
//  (8) An addition that stands or falls with a later step (a series with
//      the report's replace) is closed synced with its journal kept, and
//      only after that step finished (its journal removed) or cancelled (cut
//      back).  [durability, command_faults]
//  (9) A journal's writer holds a lock on kLiveByte of it from its making to
//      its removal, which comes before its close: a journal whose writer
//      lives is waited for, never rolled back, whoever's it is; one found
//      empty is looked at again.  [Journal.ALiveJournalIsLeftAlone,
//      Journal.AJournalFoundEmptyIsLookedAtAgain,
//      FolderTrust.ALiveJournalIsNeverRolledBackThoughItsLockFileWasRemoved,
//      durability]
// (10) The rollback runs under the folder's exclusive lock, before anything
//      else touches the folder's files, for every command that reads or
//      writes them.  [FolderFrame.EveryCommandRollsBackAJournalBeforeItReads,
//      FolderFrame.AReaderWaitsForTheOtherReadersBeforeItRollsBack]
// (11) ZEPHALON.JNL is looked at without a link followed: one that is a link,
//      a directory, no regular file or another user's is never rolled back,
//      but removed with nothing cut.
//      [Journal.ARollbackCutsOnlyWhatTheAdditionWrote,
//      FolderTrust.AJournalThatIsNoJournalIsSettledOnce, folder_trust]
// (12) The rollback cuts only the file the journal was written for, opened
//      by the link rule: a regular file of its identity, the CRC-32 of its
//      4 KiB before the length to truncate to unchanged, and after that only
//      bytes the addition wrote, whole or torn where a write may stop (its
//      fingerprints). Any other journal is removed with nothing cut.
//      [Journal.ARollbackCutsOnlyWhatTheAdditionWrote,
//      FolderFrame.ALogRestoredSinceItsJournalIsNotCut]
// (13) Another system's journal, whose identity of the file this one cannot
//      check, is rolled back only for a length to truncate to above 0 and a
//      final length it records.
//      [Journal.ARollbackCutsOnlyWhatTheAdditionWrote]
// (14) A file the rollback cuts is synced before the journal is removed, and
//      the folder after.  [durability]
// (15) A rollback that cannot be made fails a writer, naming its file, and
//      keeps the journal for a rollback that can; a journal not to roll back
//      that cannot be removed refuses writers, and a reader reads the log as
//      it is.  [folder_guard,
//      Journal.ARollbackThatCannotBeDoneFailsAndSaysWhere,
//      FolderTrust.AJournalThatIsNoJournalIsSettledOnce, folder_trust]
// (16) A reader that may not make the rollback (a read-only folder, a log it
//      may not write, no exclusive lock to be had) reads TICK.PRN only as far
//      as the journal keeps it, and says so.  [folder_guard]
//
// The format: the file an unfinished addition goes to, bound to that file,
// the length it is truncated to, what the repair of its end cut, and what
// each write of the addition added. Lines of text, each ended by CR LF: a
// head, written with the first write's line (a series' at its start, as its
// length is not known),
//
//   ZEPHALON JOURNAL 3
//   WRITER POSIX 4242          the system that wrote it (or WINDOWS), and
//                              its process, which holds a lock on the
//                              journal while it lives
//   TICK.PRN 123456 130000     the file, the length to truncate to, the
//                              length once the addition is done (- unknown)
//   FILE 2049 1234567          its identity: device and inode (on Windows
//                              the volume's serial number and the file index)
//   TAIL 1A2B3C4D              the CRC-32 of the 4 KiB (or fewer) before
//                              the length to truncate to
//   CUT 1A*2 0D 0A             what the end repair cut behind that length,
//                              as runs of a byte in hexadecimal (none: no line)
//   CRC32 5E6F7A8B             the CRC-32 of the lines above
//
// then one line for each write, before it is made:
//
//   ADD 123456 130000 LAST 0123456789ABCDEF ... CRC32 9ABCDEF0
//
// the write's first and last offset and whether it ends the addition (LAST)
// or not (MORE); the fingerprint (text/fingerprint.h) of the bytes added
// from the length to truncate to up to each multiple of 4 KiB inside the
// write, where a kill or a power cut may tear it, and up to its end; and the
// line's own CRC-32. CRC-32 as zip and PNG compute it, in hexadecimal
// capitals. A head that does not end so is not whole: its own writing was
// cut off, before anything was added after it. An ADD line that is not whole
// ends the lines that count. The head (with the first ADD line where the
// final length is known) is synced, with the folder, before the first
// write; so is each later ADD line when the final length is known (a
// series' lines are not: its rollback then takes what follows the last line
// for the series', as a power cut may have lost lines the series' bytes
// outlived).
#include "platform/journal.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/process.h"
#include "platform/system.h"
#include "text/crc32.h"
#include "text/decimal.h"
#include "text/escaped_text.h"
#include "text/fingerprint.h"
#include "text/text_writer.h"

namespace {

constexpr const char kFirstLine[] = "ZEPHALON JOURNAL 3\r\n";
constexpr const char kOldFirstLine[] = "ZEPHALON JOURNAL";  // every format's start
constexpr size_t kMaxName = 12;                             // the 8.3 names of the folder's files
constexpr size_t kLineRoom = 1280;                          // room for the longest line, an ADD line's
constexpr int64_t kFingerprintSize = 4096;
constexpr int64_t kPage = 4096;  // where a write may be torn
// The byte a journal's writer locks while it lives: beyond any content, as
// a lock on Windows keeps its bytes from every other reader.
constexpr int64_t kLiveByte = int64_t{1} << 40;

// ------------------------------------------------------------- the text

// A line read back; one written is put together in a Message of the same
// room (text_writer.h), which keeps what fits.
struct Line {
  char text[kLineRoom];
  size_t length = 0;
};
using LineText = Message<kLineRoom + 1>;

// The line's CRC-32 and its end: " CRC32 XXXXXXXX" (or, for the head, on a
// line of its own).
void seal(TextWriter& line, const char* before) {
  const uint32_t crc = crc32Of(line.bytes, line.length);
  put(line, before);
  putHex(line, crc, 8);
  put(line, "\r\n");
}

// Reading a journal's text back, strictly: the text this build writes, or
// false.
struct Reading {
  const char* at;
  const char* end;
};

bool take(Reading& r, const char* text) {
  const size_t count = std::strlen(text);
  if (static_cast<size_t>(r.end - r.at) < count || std::memcmp(r.at, text, count) != 0) return false;
  r.at += count;
  return true;
}

bool takeNumber(Reading& r, uint64_t& value) {
  const char* digits = r.at;
  value = 0;
  // At most 19 digits: no overflow, and far beyond any length or number here.
  while (r.at < r.end && *r.at >= '0' && *r.at <= '9' && r.at - digits < 19) value = value * 10 + (*r.at++ - '0');
  return r.at > digits && !(r.at - digits > 1 && digits[0] == '0');
}

bool takeHex(Reading& r, uint64_t& value, int digits) {
  value = 0;
  for (int i = 0; i < digits; ++i, ++r.at) {
    if (r.at == r.end) return false;
    const void* digit = std::memchr(kHexDigits, *r.at, 16);
    if (digit == nullptr) return false;
    value = value << 4 | static_cast<uint64_t>(static_cast<const char*>(digit) - kHexDigits);
  }
  return true;
}

// Whether the name is a plain name of the current folder: no path, no
// drive, nothing hidden.
bool isPlainName(const char* name, size_t length) {
  if (length == 0 || length > kMaxName || name[0] == '.') return false;
  for (size_t i = 0; i < length; ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// Whether the name is one of the journal's bytes of an end run: the bytes
// behind an end-of-file mark that the repair cuts.
bool isRunByte(uint64_t byte) { return byte == 0x1A || byte == '\r' || byte == '\n' || byte == ' ' || byte == '\t'; }

// The only files a journal may name: those the program appends to as a
// whole (an import's records, a series).
const char* const kJournaled[] = {kTickLogName, kSheetName};

// ------------------------------------------------------------ the writer

// The fingerprint of a file's content before `length`: the CRC-32 of the
// 4 KiB (or fewer) that end there. False when they cannot be read.
bool fingerprintOf(sys::Handle handle, int64_t length, uint32_t& fingerprint) {
  unsigned char bytes[kFingerprintSize];
  const int64_t from = length > kFingerprintSize ? length - kFingerprintSize : 0;
  const size_t count = static_cast<size_t>(length - from);
  if (count > 0 && !sys::readAt(handle, bytes, count, from)) return false;
  fingerprint = crc32Of(bytes, count);
  return true;
}

// The ADD line of a write of `bytes` from `from` on, the addition's
// fingerprint taken on over them.
void addLine(TextWriter& line, Fingerprint& print, int64_t from, const unsigned char* bytes, size_t count, bool last) {
  put(line, "ADD ");
  putNumber(line, from);
  put(line, " ");
  putNumber(line, from + static_cast<int64_t>(count));
  put(line, last ? " LAST" : " MORE");
  int64_t at = from;
  const int64_t to = from + static_cast<int64_t>(count);
  for (int64_t page = (from / kPage + 1) * kPage;; page += kPage) {
    const int64_t stop = page < to ? page : to;
    updateFingerprint(print, bytes + (at - from), static_cast<size_t>(stop - at));
    at = stop;
    put(line, " ");
    putHex(line, fingerprintValue(print), 16);
    if (stop == to) break;
  }
  seal(line, " CRC32 ");
}

int reason() { return sys::lastError() != 0 ? sys::lastError() : EIO; }

int makeJournal(JournalState& journal, const char* text, size_t length);

// The journal made with `text`, then the repair's cut, which the journal
// can undo. Returns 0, or why not (the journal's failure told so).
int beginOnDisk(TextFile& file, const char* text, size_t length) {
  JournalState& journal = file.journal;
  if (const int error = makeJournal(journal, text, length); error != 0) {
    journal.failed = true;
    return error;
  }
  if (journal.cutPending) {
    if (!sys::truncateFile(file.handle, file.keepLength)) return reason();
    journal.cutPending = false;
  }
  return 0;
}

// Makes the journal new (never through a link), locked for as long as its
// writer lives, with `text`, synced with the folder. Returns 0 or why not;
// a journal that fails is not left behind.
int makeJournal(JournalState& journal, const char* text, size_t length) {
  sys::Opened opened;
  const sys::Handle handle = sys::openFile(kJournalName, FileMode::temporary, opened);
  if (handle == sys::kNoHandle) return opened.error;
  int error = 0;
  if (sys::lockFile(handle, true, false, kLiveByte) != sys::LockResult::taken) error = reason();
  if (error == 0 && !(sys::writeOnce(handle, text, length, sys::WriteAt::position) && sys::syncFile(handle))) {
    error = reason();
  }
  if (error == 0 && !sys::syncFolder(".")) error = reason();
  if (error != 0) {
    sys::deleteFile(kJournalName);
    sys::closeFile(handle);
    return error;
  }
  journal.handle = handle;
  journal.written = true;
  return 0;
}

// The journal removed, then its handle closed, which lets go of its lock.
// False when it could not be removed.
bool endJournal(TextFile& file) {
  JournalState& journal = file.journal;
  if (!journal.written) return true;
  // Removed before the writer lets go of it: a copy that waits for it then
  // finds it gone, never a finished addition's journal to roll back.
  const bool removed = sys::deleteFile(kJournalName);
  const int error = sys::lastError();
  sys::closeFile(journal.handle);
  journal.handle = sys::kNoHandle;
  journal.written = false;
  if (!removed) errno = error;
  return removed;
}

}  // namespace

int startJournal(TextFile& file, int64_t finalLength) {
  JournalState& journal = file.journal;
  if (std::strlen(file.name) > kMaxName) return ENAMETOOLONG;
  // A file that may be appended to but not read has no content to take a
  // fingerprint of: its journal holds that of nothing, which no rollback
  // that cannot read it either will take for its own.
  sys::FileIdentity identity;
  uint32_t tail = 0;
  if (!sys::identityOf(file.handle, identity) ||
      !fingerprintOf(file.handle, file.writeOnly ? 0 : file.keepLength, tail)) {
    // The file itself could not be read: its failure, not the journal's.
    const int error = reason();
    if (!file.failed) file.failure = FileFailure{FileStep::reading, error};
    file.failed = true;
    return error;
  }
  LineText headText;
  TextWriter& head = headText.writer;
  put(head, kFirstLine);
  put(head, "WRITER ");
  put(head, sys::kSystemName);
  put(head, " ");
  putNumber(head, sys::processId());
  put(head, "\r\n");
  put(head, file.name);
  put(head, " ");
  putNumber(head, file.keepLength);
  put(head, " ");
  if (finalLength >= 0) {
    putNumber(head, finalLength);
  } else {
    put(head, "-");
  }
  put(head, "\r\nFILE ");
  putNumber(head, static_cast<int64_t>(identity.volume));
  put(head, " ");
  putNumber(head, static_cast<int64_t>(identity.index));
  put(head, "\r\nTAIL ");
  putHex(head, tail, 8);
  put(head, "\r\n");
  if (file.cut.runs > 0) {
    put(head, "CUT");
    for (int k = 0; k < file.cut.runs; ++k) {
      put(head, " ");
      putHex(head, file.cut.byte[k], 2);
      if (file.cut.count[k] > 1) {
        put(head, "*");
        putNumber(head, file.cut.count[k]);
      }
    }
    put(head, "\r\n");
  }
  seal(head, "CRC32 ");
  if (head.length > kJournalHeadRoom) return EOVERFLOW;
  enterCriticalSection();
  std::memcpy(journal.head, head.bytes, head.length);
  journal.headLength = head.length;
  journal.finalLength = finalLength;
  journal.addedTo = file.keepLength;
  journal.print = Fingerprint{};
  journal.failed = false;
  file.journaled = true;
  // A series, whose length is not known before its first write, has its
  // journal made now, before the report it is made beside has filled the
  // disk's caches: the sync then waits for less. Its lines follow.
  int error = finalLength < 0 ? beginOnDisk(file, journal.head, journal.headLength) : 0;
  if (error != 0) {
    if (!file.failed) file.failure = FileFailure{FileStep::writing, error};
    file.failed = true;
  }
  leaveCriticalSection();
  return error;
}

int journalWrite(TextFile& file, const unsigned char* bytes, size_t length, bool last) {
  JournalState& journal = file.journal;
  LineText lineText;
  TextWriter& line = lineText.writer;
  const int64_t from = journal.addedTo;
  last = last || (journal.finalLength >= 0 && from + static_cast<int64_t>(length) >= journal.finalLength);
  addLine(line, journal.print, from, bytes, length, last);
  journal.addedTo = from + static_cast<int64_t>(length);
  if (!journal.written) {
    // The head and the first write's line in one write, synced with the
    // folder before anything is added; then the repair's cut.
    char text[kJournalHeadRoom + kLineRoom];
    std::memcpy(text, journal.head, journal.headLength);
    std::memcpy(text + journal.headLength, line.bytes, line.length);
    return beginOnDisk(file, text, journal.headLength + line.length);
  }
  // A later write's line goes first, synced where the addition's final
  // length is known: so its bytes never outlive it.
  if (!sys::writeAll(journal.handle, line.bytes, line.length, sys::WriteAt::end) ||
      (journal.finalLength >= 0 && !sys::syncFile(journal.handle))) {
    journal.failed = true;
    return reason();
  }
  return 0;
}

const char* failedName(const TextFile& file) { return file.journal.failed ? kJournalName : file.name; }

// ------------------------------------------------------- the end repair

namespace {

// The bytes at the file's end that may stand behind an end-of-file mark,
// end-of-file marks among them, and the first end-of-file mark of them, -1
// for none.
struct EndRun {
  int64_t start = 0;
  int64_t mark = -1;
};

// Reads the file back from its end. False when it could not be read (the
// file's failure says why); a file that may be written but not read has no
// end-of-file mark to find.
bool findEndRun(TextFile& file, const EndRule& rule, EndRun& run) {
  run.start = lengthOfFile(file);
  if (run.start < 0) return false;
  unsigned char bytes[4096];
  while (run.start > 0) {
    const int64_t count = run.start < int64_t{sizeof bytes} ? run.start : int64_t{sizeof bytes};
    const int64_t from = run.start - count;
    if (readFileAt(file, bytes, static_cast<size_t>(count), from) != count) return !hasFailed(file);
    int64_t at = count;
    for (; at > 0 && !rule.hides(bytes[at - 1]); --at) {
      if (bytes[at - 1] == 0x1A) run.mark = from + at - 1;
    }
    run.start = from + at;
    if (at > 0) break;
  }
  return true;
}

// The line of the file's first end-of-file mark before `end`, or 0 for none.
// False when the file could not be read. The lines are counted only once a
// mark is found: the spreadsheet file, read whole before each evaluation's
// first value, grows with every evaluation.
bool findMarkBefore(TextFile& file, int64_t end, int64_t& markLine) {
  markLine = 0;
  static unsigned char bytes[64 * 1024];
  int64_t mark = -1;
  for (int64_t offset = 0; offset < end && mark < 0;) {
    const int64_t wanted = end - offset < int64_t{sizeof bytes} ? end - offset : int64_t{sizeof bytes};
    const int64_t got = readFileAt(file, bytes, static_cast<size_t>(wanted), offset);
    if (got <= 0) return !hasFailed(file);
    if (const void* found = std::memchr(bytes, 0x1A, static_cast<size_t>(got))) {
      mark = offset + (static_cast<const unsigned char*>(found) - bytes);
    }
    offset += got;
  }
  if (mark < 0) return true;
  int64_t line = 1;
  for (int64_t offset = 0; offset < mark;) {
    const int64_t wanted = mark - offset < int64_t{sizeof bytes} ? mark - offset : int64_t{sizeof bytes};
    const int64_t got = readFileAt(file, bytes, static_cast<size_t>(wanted), offset);
    if (got <= 0) return !hasFailed(file);
    for (int64_t i = 0; i < got; ++i) line += bytes[i] == '\n';
    offset += got;
  }
  markLine = line;
  return true;
}

}  // namespace

bool noteCut(TextFile& file, int64_t length) {
  const int64_t end = lengthOfFile(file);
  if (end < 0) return false;
  CutRun cut;
  unsigned char bytes[4096];
  for (int64_t at = length; at < end;) {
    const int64_t want = end - at < int64_t{sizeof bytes} ? end - at : int64_t{sizeof bytes};
    const int64_t got = readFileAt(file, bytes, static_cast<size_t>(want), at);
    if (got <= 0) {
      if (!file.failed) noteFailure(file, FileStep::reading, EIO);
      return false;
    }
    for (int64_t i = 0; i < got; ++i) {
      if (cut.runs > 0 && cut.byte[cut.runs - 1] == bytes[i]) {
        ++cut.count[cut.runs - 1];
        continue;
      }
      if (cut.runs == kMaxCutRuns) {
        noteFailure(file, FileStep::writing, EOVERFLOW);
        return false;
      }
      cut.byte[cut.runs] = bytes[i];
      cut.count[cut.runs++] = 1;
    }
    at += got;
  }
  cut.length = end - length;
  enterCriticalSection();
  file.cut = cut;
  file.keepLength = length;
  file.journal.cutPending = cut.runs > 0;
  leaveCriticalSection();
  return true;
}
bool prepareFileEnd(TextFile& file, const EndRule& rule, int64_t* hiddenLine) {
  EndRun run;
  if (!findEndRun(file, rule, run)) return false;
  if (hiddenLine != nullptr) {
    if (!findMarkBefore(file, run.start, *hiddenLine)) return false;
    if (*hiddenLine > 0) return true;
  }
  int lastByte = -1;
  if (run.mark >= 0) {
    if (!noteCut(file, run.mark)) return false;
    unsigned char byte = 0;
    if (run.mark > 0 && readFileAt(file, &byte, 1, run.mark - 1) == 1) lastByte = byte;
  } else {
    lastByte = lastByteOfFile(file);
  }
  if (hasFailed(file)) return false;
  const char* const lineEnd = lineEndAfter(lastByte, rule);
  writeBytes(file, lineEnd, std::strlen(lineEnd));
  return true;
}
bool findHiddenEofMark(TextFile& log, int64_t& hiddenLine) {
  hiddenLine = 0;
  EndRun run;
  return findEndRun(log, kLogEndRule, run) && findMarkBefore(log, run.start, hiddenLine) && hiddenLine > 0;
}

// --------------------------------------------------------- the truncation

namespace {

// Writes the run at the end of the file open on `handle` (for appending);
// false when it could not.
bool writeCutRun(sys::Handle handle, const CutRun& run) {
  unsigned char block[256];
  for (int k = 0; k < run.runs; ++k) {
    std::memset(block, run.byte[k], sizeof block);
    for (int64_t left = run.count[k]; left > 0;) {
      const size_t part = left < int64_t{sizeof block} ? static_cast<size_t>(left) : sizeof block;
      if (!sys::writeAll(handle, block, part, sys::WriteAt::end)) return false;
      left -= static_cast<int64_t>(part);
    }
  }
  return true;
}

// Truncates a file to `length`, puts `cut` back behind it when given (what
// an end repair cut there), and syncs it, never making it longer than it
// was before the addition (one found shorter is left so): the program's one
// truncation, for a failed commit, a close or rollBackTextFile, every exit
// path and the journal's rollback. Makes only calls a signal handler may
// make. False when it could not.
bool truncateHandle(sys::Handle handle, int64_t length, const CutRun* cut) {
  const int64_t size = sys::fileSize(handle);
  if (size < 0) return false;
  const bool restore = cut != nullptr && cut->runs > 0 && size >= length;
  if ((size > length || restore) && !sys::truncateFile(handle, length)) return false;
  if (restore && !writeCutRun(handle, *cut)) return false;
  return sys::syncFile(handle);
}

// The same for the regular file `name` (links by the link rule), when it
// is longer than `length` (or as long, with `run` to put back): a file that
// is not there is left so. Returns 0, or why it could not. Makes only calls
// a signal handler may make.
int truncateNamed(const char* name, int64_t length, const CutRun* run) {
  sys::Opened opened;
  const sys::Handle handle = sys::openToTruncate(name, opened);
  if (handle == sys::kNoHandle) return opened.error == ENOENT ? 0 : opened.error;
  int error = 0;
  const bool restore = run != nullptr && run->runs > 0;
  if (opened.length > length || (restore && opened.length == length)) {
    if (!sys::truncateFile(handle, length) || (restore && !writeCutRun(handle, *run)) || !sys::syncFile(handle)) {
      error = sys::lastError();
    }
  }
  if (!sys::closeFile(handle) && error == 0) error = sys::lastError();
  return error;
}

// An appendAllOrNothing file back to what it was at the open: nothing to do
// before its first write, which makes the journal and the repair's cut.
bool truncateAddition(const TextFile& file) {
  if (!file.journal.written) return true;
  return truncateHandle(file.handle, file.keepLength, &file.cut);
}

}  // namespace

bool truncateUnfinished(const TextFile& file) {
  if (file.mode != FileMode::appendAllOrNothing || !file.journal.written) return true;
  // One closed with its journal kept (closeKeepingJournal) is truncated by
  // its name.
  return file.handle != sys::kNoHandle ? truncateAddition(file)
                                       : truncateNamed(file.name, file.keepLength, &file.cut) == 0;
}

void removeJournal(TextFile& file, bool closing) {
  if (!file.journal.written) return;
  sys::deleteFile(kJournalName);
  if (closing) sys::closeFile(file.journal.handle);
}

// ----------------------------------------------------------- the commit

// The journal goes with the signals blocked (a critical section), so that
// none can come between the addition made whole and its journal removed.
bool closeAddition(TextFile& file, bool keepJournal) {
  // The last write is told so in its journal's line.
  file.journal.closing = true;
  bool ok = file.journaled ? syncTextFile(file) : flushTextFile(file);
  enterCriticalSection();
  bool whole = ok || truncateAddition(file);  // whole: as it was, or with all that was added
  const sys::Handle handle = file.handle;
  // A kept addition stays in the registry, closed, until it is finished or
  // cancelled: an exit path meanwhile cuts it back by its name.
  bool kept = ok && keepJournal && file.journal.written;
  if (kept) {
    file.handle = sys::kNoHandle;
  } else {
    releaseTextFile(file);
  }
  if (!sys::closeFile(handle)) {
    noteFailure(file, FileStep::writing, sys::lastError());
    // The handle is gone, whatever the close says: the file is truncated by
    // its name.
    if (ok && file.journal.written) whole = truncateNamed(file.name, file.keepLength, &file.cut) == 0;
    ok = false;
    if (kept) unregisterTextFile(file);
    kept = false;
  }
  if (kept) {
    leaveCriticalSection();
    return true;
  }
  // What this open made goes again when it holds nothing once truncated.
  if (!ok && whole && file.created && file.keepLength == 0 && file.cut.runs == 0) sys::deleteFile(file.name);
  // Else the journal is left for its rollback. A journal that cannot be
  // removed (for good) would take the addition off at the next start: so
  // it goes now, and the command has failed. The folder is not synced for
  // it: that would make the file system write out first whatever else it
  // holds for the folder (a report just written, say); a journal that a
  // power cut brings back only takes off again what its file got.
  if (whole && !endJournal(file) && ok) {
    noteFailure(file, FileStep::writing, sys::lastError());
    truncateNamed(file.name, file.keepLength, &file.cut);
    ok = false;
  }
  file.journaled = false;
  leaveCriticalSection();
  return ok;
}

bool closeKeepingJournal(TextFile& file) {
  if (file.handle == sys::kNoHandle) return true;
  return closeAddition(file, true);
}

bool finishAddition(TextFile& file) {
  if (!file.journaled) return true;
  enterCriticalSection();
  bool ok = endJournal(file);
  // A journal that cannot be removed (for good) would take the addition
  // off at the next start: so it goes now, and the command has failed.
  if (!ok) {
    noteFailure(file, FileStep::writing, sys::lastError());
    truncateNamed(file.name, file.keepLength, &file.cut);
  }
  file.journaled = false;
  unregisterTextFile(file);
  leaveCriticalSection();
  return ok;
}

void cancelAddition(TextFile& file) {
  if (!file.journaled) return;
  enterCriticalSection();
  rollBackUnfinished(file, true);
  file.journaled = false;
  file.journal.written = false;
  unregisterTextFile(file);
  leaveCriticalSection();
}

// --------------------------------------------------------- the rollback

namespace {

// The journal, read a line at a time.
struct JournalText {
  sys::Handle handle = sys::kNoHandle;
  char buffer[4096];
  size_t start = 0;
  size_t end = 0;
  bool failed = false;
};

// The next line, CR LF and all, in `line`; false at the end, or for a line
// that does not end so within the room.
bool nextLine(JournalText& text, Line& line) {
  line.length = 0;
  for (;;) {
    if (text.start == text.end) {
      const int64_t got = sys::readSome(text.handle, text.buffer, sizeof text.buffer);
      if (got < 0) text.failed = true;
      if (got <= 0) return false;
      text.start = 0;
      text.end = static_cast<size_t>(got);
    }
    const char byte = text.buffer[text.start++];
    if (line.length == sizeof line.text) return false;
    line.text[line.length++] = byte;
    if (byte == '\n') return line.length >= 2 && line.text[line.length - 2] == '\r';
  }
}

// What a journal's head records.
struct Head {
  bool ourSystem = true;
  char name[kMaxName + 1] = "";
  int64_t keep = 0;
  int64_t final = -1;  // -1: not known
  sys::FileIdentity identity;
  uint32_t tail = 0;
  CutRun cut;
};

JournalVerdict readHead(JournalText& text, Head& head) {
  Line line;
  char body[1024];
  size_t bodyLength = 0;
  auto keep = [&](const Line& l) {
    if (bodyLength + l.length > sizeof body) return false;
    std::memcpy(body + bodyLength, l.text, l.length);
    bodyLength += l.length;
    return true;
  };
  if (!nextLine(text, line)) {
    const bool old = line.length >= sizeof kOldFirstLine - 1 &&
                     std::memcmp(line.text, kOldFirstLine, sizeof kOldFirstLine - 1) == 0 && line.length > 0 &&
                     line.text[line.length - 1] == '\n';
    return old ? JournalVerdict::otherFormat : JournalVerdict::notWhole;
  }
  if (line.length != sizeof kFirstLine - 1 || std::memcmp(line.text, kFirstLine, line.length) != 0) {
    const bool old =
        line.length >= sizeof kOldFirstLine - 1 && std::memcmp(line.text, kOldFirstLine, sizeof kOldFirstLine - 1) == 0;
    return old ? JournalVerdict::otherFormat : JournalVerdict::notWhole;
  }
  keep(line);
  // WRITER SYSTEM PROCESS
  if (!nextLine(text, line) || !keep(line)) return JournalVerdict::notWhole;
  {
    Reading r{line.text, line.text + line.length};
    uint64_t process = 0;
    if (!take(r, "WRITER ")) return JournalVerdict::notWhole;
    const char* system = r.at;
    while (r.at < r.end && *r.at != ' ') ++r.at;
    const size_t systemLength = static_cast<size_t>(r.at - system);
    if (systemLength == 0 || !take(r, " ") || !takeNumber(r, process) || !take(r, "\r\n")) {
      return JournalVerdict::notWhole;
    }
    head.ourSystem =
        systemLength == std::strlen(sys::kSystemName) && std::memcmp(system, sys::kSystemName, systemLength) == 0;
  }
  // NAME KEEP FINAL
  if (!nextLine(text, line) || !keep(line)) return JournalVerdict::notWhole;
  {
    Reading r{line.text, line.text + line.length};
    const char* name = r.at;
    while (r.at < r.end && *r.at != ' ') ++r.at;
    const size_t nameLength = static_cast<size_t>(r.at - name);
    uint64_t keepLength = 0, final = 0;
    if (!isPlainName(name, nameLength) || !take(r, " ") || !takeNumber(r, keepLength) || !take(r, " ")) {
      return JournalVerdict::notWhole;
    }
    if (take(r, "-")) {
      head.final = -1;
    } else if (takeNumber(r, final)) {
      head.final = static_cast<int64_t>(final);
    } else {
      return JournalVerdict::notWhole;
    }
    if (!take(r, "\r\n")) return JournalVerdict::notWhole;
    std::memcpy(head.name, name, nameLength);
    head.name[nameLength] = '\0';
    head.keep = static_cast<int64_t>(keepLength);
  }
  // FILE VOLUME INDEX
  if (!nextLine(text, line) || !keep(line)) return JournalVerdict::notWhole;
  {
    Reading r{line.text, line.text + line.length};
    uint64_t volume = 0, index = 0;
    if (!take(r, "FILE ") || !takeNumber(r, volume) || !take(r, " ") || !takeNumber(r, index) || !take(r, "\r\n")) {
      return JournalVerdict::notWhole;
    }
    head.identity = sys::FileIdentity{volume, index};
  }
  // TAIL CRC
  if (!nextLine(text, line) || !keep(line)) return JournalVerdict::notWhole;
  {
    Reading r{line.text, line.text + line.length};
    uint64_t tail = 0;
    if (!take(r, "TAIL ") || !takeHex(r, tail, 8) || !take(r, "\r\n")) return JournalVerdict::notWhole;
    head.tail = static_cast<uint32_t>(tail);
  }
  // [CUT RUNS] CRC32
  if (!nextLine(text, line)) return JournalVerdict::notWhole;
  if (line.length > 4 && std::memcmp(line.text, "CUT ", 4) == 0) {
    if (!keep(line)) return JournalVerdict::notWhole;
    Reading r{line.text + 3, line.text + line.length};
    while (take(r, " ")) {
      uint64_t byte = 0, count = 1;
      if (head.cut.runs == kMaxCutRuns || !takeHex(r, byte, 2) || !isRunByte(byte)) return JournalVerdict::notWhole;
      if (take(r, "*") && (!takeNumber(r, count) || count < 2)) return JournalVerdict::notWhole;
      head.cut.byte[head.cut.runs] = static_cast<unsigned char>(byte);
      head.cut.count[head.cut.runs++] = static_cast<int64_t>(count);
      head.cut.length += static_cast<int64_t>(count);
    }
    if (!take(r, "\r\n") || r.at != r.end || head.cut.runs == 0) return JournalVerdict::notWhole;
    if (!nextLine(text, line)) return JournalVerdict::notWhole;
  }
  Reading r{line.text, line.text + line.length};
  uint64_t crc = 0;
  if (!take(r, "CRC32 ") || !takeHex(r, crc, 8) || !take(r, "\r\n") || r.at != r.end ||
      crc != crc32Of(body, bodyLength)) {
    return JournalVerdict::notWhole;
  }
  return JournalVerdict::rollBack;
}

// What the ADD lines tell of the bytes the addition wrote, for the file's
// length now (`length`): the fingerprint the bytes up to it must have when
// it is a place a write may have stopped at, and the last place announced.
struct Added {
  int64_t announced = 0;     // the end of the last write announced
  uint64_t atAnnounced = 0;  // the fingerprint up to it
  int64_t final = -1;        // the end of the LAST write, when one is announced
  bool atLength = false;     // `length` is a place a write may have stopped at
  uint64_t fingerprint = 0;  // ... and the bytes up to it have this fingerprint
};

void readAdded(JournalText& text, int64_t keep, int64_t length, Added& added) {
  added.announced = keep;
  Line line;
  while (added.final < 0 && nextLine(text, line)) {
    // Its CRC first: a line not whole ends the lines that count.
    if (line.length < 17) return;
    const char* mark = line.text + line.length - 17;
    Reading crcText{mark, line.text + line.length};
    if (!take(crcText, " CRC32 ")) return;
    uint64_t crc = 0;
    if (!takeHex(crcText, crc, 8) || !take(crcText, "\r\n") ||
        crc != crc32Of(line.text, static_cast<size_t>(mark - line.text))) {
      return;
    }
    Reading r{line.text, mark};
    uint64_t from = 0, to = 0;
    if (!take(r, "ADD ") || !takeNumber(r, from) || !take(r, " ") || !takeNumber(r, to)) return;
    const bool last = take(r, " LAST");
    if (!last && !take(r, " MORE")) return;
    if (static_cast<int64_t>(from) != added.announced || to <= from) return;
    int64_t page = (static_cast<int64_t>(from) / kPage + 1) * kPage;
    uint64_t value = 0;
    for (;; page += kPage) {
      const int64_t stop = page < static_cast<int64_t>(to) ? page : static_cast<int64_t>(to);
      if (!take(r, " ") || !takeHex(r, value, 16)) return;
      if (stop == length) {
        added.atLength = true;
        added.fingerprint = value;
      }
      if (stop == static_cast<int64_t>(to)) break;
    }
    if (r.at != r.end) return;
    added.announced = static_cast<int64_t>(to);
    added.atAnnounced = value;
    if (last) added.final = added.announced;
  }
}

// The fingerprint of the file's bytes from `from` up to `to`, and of those
// up to `middle` on the way (when it lies between). False when they cannot
// be read.
bool fingerprintsOf(sys::Handle handle, int64_t from, int64_t to, int64_t middle, uint64_t& atEnd, uint64_t& atMiddle) {
  static unsigned char bytes[64 * 1024];
  Fingerprint print;
  atMiddle = fingerprintValue(print);
  for (int64_t at = from; at < to;) {
    int64_t stop = to - at < int64_t{sizeof bytes} ? to : at + int64_t{sizeof bytes};
    if (middle > at && middle < stop) stop = middle;
    if (!sys::readAt(handle, bytes, static_cast<size_t>(stop - at), at)) return false;
    updateFingerprint(print, bytes, static_cast<size_t>(stop - at));
    at = stop;
    if (at == middle) atMiddle = fingerprintValue(print);
  }
  atEnd = fingerprintValue(print);
  return true;
}

// Whether the file's bytes from `from` up to `to` are the first bytes of
// the run `cut`: what a repair cut, or began to put back.
bool holdsCutRun(sys::Handle handle, int64_t from, int64_t to, const CutRun& cut) {
  if (cut.runs == 0 || to - from > cut.length) return false;
  unsigned char bytes[256];
  int runAt = 0;
  int64_t inRun = 0;
  for (int64_t at = from; at < to;) {
    const size_t count = to - at < int64_t{sizeof bytes} ? static_cast<size_t>(to - at) : sizeof bytes;
    if (!sys::readAt(handle, bytes, count, at)) return false;
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] != cut.byte[runAt]) return false;
      if (++inRun == cut.count[runAt]) {
        ++runAt;
        inRun = 0;
      }
    }
    at += static_cast<int64_t>(count);
  }
  return true;
}

// Whether the journal's writer holds its lock: it still runs.
bool isLive(sys::Handle journal) {
  if (sys::lockFile(journal, false, false, kLiveByte) == sys::LockResult::busy) return true;
  sys::unlockFile(journal, kLiveByte);
  return false;
}

// Judges the journal; with `handle` given, leaves its file open there (for
// the cut) when the verdict is rollBack, and the run to put back in `cut`.
JournalFinding judge(sys::Handle* handle, CutRun* cut, sys::EntryKind& kind) {
  JournalFinding finding;
  JournalText text;
  const sys::FolderEntry entry = sys::lookAt(kJournalName, text.handle);
  kind = entry.kind;
  std::strncpy(finding.owner, entry.owner, sizeof finding.owner - 1);
  switch (entry.kind) {
    case sys::EntryKind::none:
      if (entry.error != ENOENT) {
        finding.verdict = JournalVerdict::unreadable;
        finding.failure = FileFailure{FileStep::opening, entry.error};
      }
      return finding;
    case sys::EntryKind::link: finding.verdict = JournalVerdict::link; return finding;
    case sys::EntryKind::directory: finding.verdict = JournalVerdict::directory; return finding;
    case sys::EntryKind::other: finding.verdict = JournalVerdict::notAFile; return finding;
    case sys::EntryKind::regular: break;
  }
  if (text.handle == sys::kNoHandle) {
    // Another user's that cannot be read is no less another user's.
    finding.verdict = entry.ours ? JournalVerdict::unreadable : JournalVerdict::othersJournal;
    finding.failure = FileFailure{FileStep::opening, entry.error};
    return finding;
  }
  // A live journal is left alone, whoever's it is: this comes first. Its
  // writer makes it, then locks it, then writes it: one still empty may be
  // between the two, and is looked at again a moment later.
  for (int look = 0; !isLive(text.handle); ++look) {
    if (look > 0 || sys::fileSize(text.handle) != 0) break;
    sys::pause(50);
  }
  if (isLive(text.handle)) {
    sys::closeFile(text.handle);
    finding.verdict = JournalVerdict::live;
    return finding;
  }
  if (!entry.ours) {
    sys::closeFile(text.handle);
    finding.verdict = JournalVerdict::othersJournal;
    return finding;
  }
  Head head;
  finding.verdict = readHead(text, head);
  if (text.failed) {
    finding.verdict = JournalVerdict::unreadable;
    finding.failure = FileFailure{FileStep::reading, sys::lastError()};
  }
  if (finding.verdict != JournalVerdict::rollBack) {
    sys::closeFile(text.handle);
    return finding;
  }
  std::memcpy(finding.name, head.name, sizeof head.name);
  bool named = false;
  for (const char* name : kJournaled) named |= std::strcmp(head.name, name) == 0;
  if (!named) {
    sys::closeFile(text.handle);
    finding.verdict = JournalVerdict::notOurs;
    return finding;
  }
  // Opened as the addition opened it, by the link rule: for the cut, or for
  // reading alone where only the verdict is asked for (a reader in a
  // read-only folder).
  sys::Opened opened;
  const sys::Handle file = sys::openFile(head.name, handle != nullptr ? FileMode::append : FileMode::read, opened);
  if (file == sys::kNoHandle) {
    sys::closeFile(text.handle);
    // What cannot be opened for the cut is told by the cut's own failure,
    // but a file that is not there, or is no regular file, is no longer the
    // one the journal was written for, and a link the rule refuses is cut
    // through by no journal.
    const int error = opened.error;
    const bool gone = error == ENOENT || error == kNotRegularFile || error == EISDIR;
    const bool untrusted = error == kUntrustedLink || error == kLinkNotFollowed;
    finding.verdict = untrusted ? JournalVerdict::untrustedFile
                      : gone    ? JournalVerdict::changed
                                : JournalVerdict::unreadable;
    finding.failure = FileFailure{handle != nullptr ? FileStep::writing : FileStep::reading, error};
    return finding;
  }
  // The file the journal was written for, as it was before the addition:
  // its identity (where this system can tell it), no shorter than the
  // length to truncate to, the same bytes before it; and after it only
  // bytes the addition wrote, or what the repair cut.
  bool applies = true;
  sys::FileIdentity identity;
  if (head.ourSystem) {
    applies = sys::identityOf(file, identity) && identity.volume == head.identity.volume &&
              identity.index == head.identity.index;
  } else {
    // The other system's identity cannot be checked here: only a length
    // recorded above 0 and bytes the journal vouches for to a final length.
    applies = head.keep > 0;
  }
  const int64_t length = sys::fileSize(file);
  uint32_t tail = 0;
  applies = applies && length >= head.keep && fingerprintOf(file, head.keep, tail) && tail == head.tail;
  Added added;
  if (applies) readAdded(text, head.keep, length, added);
  sys::closeFile(text.handle);
  const int64_t final = head.final >= 0 ? head.final : added.final;
  if (!head.ourSystem && final < 0) applies = false;
  if (applies && length > head.keep && !holdsCutRun(file, head.keep, length, head.cut)) {
    // Only where a write may have stopped, with the bytes it wrote (a file
    // grown since, or changed, is none), or past the last line of a series,
    // whose lines may have been lost.
    uint64_t atLength = 0, atAnnounced = 0;
    const bool past = length > added.announced;
    if (added.atLength) {
      applies = fingerprintsOf(file, head.keep, length, -1, atLength, atAnnounced) && atLength == added.fingerprint;
    } else if (past && final < 0 && head.ourSystem) {
      // A series whose journal lost the lines of its last writes to a
      // power cut: what was announced must be the series'.
      applies = fingerprintsOf(file, head.keep, length, added.announced, atLength, atAnnounced) &&
                (added.announced == head.keep || atAnnounced == added.atAnnounced);
    } else {
      applies = false;
    }
  }
  if (!applies) {
    sys::closeFile(file);
    finding.verdict = JournalVerdict::changed;
    return finding;
  }
  finding.length = head.keep;
  if (handle != nullptr) {
    *handle = file;
    *cut = head.cut;
  } else {
    sys::closeFile(file);
  }
  return finding;
}

JournalRepair failedRepair(const JournalFinding& found, const char* name, FileStep step, int error) {
  JournalRepair repair;
  repair.ok = false;
  repair.found = found;
  repair.name = name;
  repair.failure = FileFailure{step, error};
  return repair;
}

char journaledName[kMaxName + 1];  // the file a failed cut names

}  // namespace

JournalFinding judgeJournal() {
  sys::EntryKind kind;
  return judge(nullptr, nullptr, kind);
}

JournalRepair rollBackJournal() {
  sys::Handle file = sys::kNoHandle;
  CutRun cut;
  JournalRepair repair;
  sys::EntryKind kind = sys::EntryKind::none;
  repair.found = judge(&file, &cut, kind);
  const JournalFinding& found = repair.found;
  switch (found.verdict) {
    case JournalVerdict::none:
    case JournalVerdict::live: return repair;
    case JournalVerdict::unreadable:
      // The journal, or the file it names, cannot be had: it stays for a
      // rollback that can.
      if (found.name[0] != '\0') {
        std::memcpy(journaledName, found.name, sizeof journaledName);
        return failedRepair(found, journaledName, found.failure.step, found.failure.error);
      }
      return failedRepair(found, kJournalName, found.failure.step, found.failure.error);
    case JournalVerdict::rollBack: {
      const bool truncated = truncateHandle(file, found.length, &cut);
      const int error = sys::lastError();
      sys::closeFile(file);
      if (!truncated) {
        std::memcpy(journaledName, found.name, sizeof journaledName);
        return failedRepair(found, journaledName, FileStep::writing, error);
      }
      break;
    }
    default: break;  // removed, nothing cut
  }
  // Removed only once its file is truncated and synced; the folder synced
  // after, so that a power cut cannot bring it back over a file written
  // since.
  if (const int error = sys::removeEntry(kJournalName, kind); error != 0) {
    JournalRepair failed = failedRepair(found, kJournalName, FileStep::writing, error);
    failed.stays = found.verdict != JournalVerdict::rollBack;
    return failed;
  }
  if (!sys::syncFolder(".")) return failedRepair(found, kJournalName, FileStep::writing, sys::lastError());
  return repair;
}

void waitForJournalWriter() {
  sys::Handle journal = sys::kNoHandle;
  sys::lookAt(kJournalName, journal);
  if (journal == sys::kNoHandle) return;
  sys::writeError(kWaitingMessage, sizeof kWaitingMessage - 1);
  if (sys::lockFile(journal, false, true, kLiveByte) == sys::LockResult::taken) sys::unlockFile(journal, kLiveByte);
  sys::closeFile(journal);
}

void folderOwnerName(char* out, size_t size) { sys::folderOwnerOf(kJournalName, out, size); }

// ------------------------------------------------------------- settling

namespace {

// What a journal that is not rolled back is, after "ZEPHALON.JNL".
void putWhatItIs(TextWriter& line, const JournalFinding& found) {
  switch (found.verdict) {
    case JournalVerdict::notWhole: put(line, " is not whole"); break;
    case JournalVerdict::otherFormat: put(line, " is of a format this zephalon does not write"); break;
    case JournalVerdict::notOurs:
      put(line, " is for ");
      put(line, found.name);
      put(line, ", which no journal may name");
      break;
    case JournalVerdict::changed:
      put(line, " is for a ");
      put(line, found.name);
      put(line, " that has changed since");
      break;
    case JournalVerdict::untrustedFile: {
      const LinkRefusal link = untrustedLink();
      put(line, " is for ");
      put(line, found.name);
      put(line, ", a link another user made (");
      putEscaped(line, link.owner, std::strlen(link.owner));
      put(line, ")");
      break;
    }
    case JournalVerdict::notAFile: put(line, " is not a regular file"); break;
    case JournalVerdict::link: put(line, " is a link"); break;
    case JournalVerdict::directory: put(line, " is a directory"); break;
    case JournalVerdict::othersJournal:
      put(line, " is another user's (");
      putEscaped(line, found.owner, std::strlen(found.owner));
      put(line, ")");
      break;
    default: break;
  }
}

// The settling's note: the line put together, as far as it fits.
void keepNote(JournalSettling& settled, TextWriter& line) {
  const char* const text = textOf(line);
  std::memcpy(settled.note, text, line.length + 1 <= sizeof settled.note ? line.length + 1 : sizeof settled.note);
  settled.note[sizeof settled.note - 1] = '\0';
}

// Why a journal was removed without cutting anything.
void noteWhyRemoved(JournalSettling& settled, const JournalFinding& found) {
  if (found.verdict == JournalVerdict::none || found.verdict == JournalVerdict::rollBack) return;
  char text[512];
  TextWriter line = writerOver(text);
  put(line, "zephalon: ");
  put(line, kJournalName);
  putWhatItIs(line, found);
  put(line, ": removed, nothing cut\n");
  keepNote(settled, line);
}

// A journal not to roll back that cannot be removed (a sticky folder, a
// folder that is not empty): a writer is refused, saying what it is and who
// may remove it; a reader reads the log as it is, and says so.
void noteItStays(JournalSettling& settled, const JournalRepair& repair, bool reader) {
  char owner[64] = "";
  folderOwnerName(owner, sizeof owner);
  char text[768];
  TextWriter line = writerOver(text);
  put(line, "zephalon: ");
  put(line, kJournalName);
  putWhatItIs(line, repair.found);
  put(line, " and cannot be removed (");
  put(line, reasonOf(repair.failure));
  put(line, "): its owner (");
  putEscaped(line, repair.found.owner, std::strlen(repair.found.owner));
  if (std::strcmp(owner, repair.found.owner) != 0) {
    put(line, ") or the folder's owner (");
    putEscaped(line, owner, std::strlen(owner));
  }
  put(line, reader ? ") may remove it; reading " : ") may remove it; nothing written\n");
  if (reader) {
    put(line, kTickLogName);
    put(line, " as it is\n");
  }
  keepNote(settled, line);
}

}  // namespace

JournalSettling settleJournal(bool reader) {
  JournalSettling settled;
  for (;;) {
    const JournalRepair repair = rollBackJournal();
    if (repair.found.verdict == JournalVerdict::live) {
      waitForJournalWriter();
      continue;
    }
    if (repair.stays) {
      noteItStays(settled, repair, reader);
      settled.outcome = reader ? JournalOutcome::left : JournalOutcome::refused;
      settled.name = kJournalName;
      settled.failure = FileFailure{FileStep::opening, repair.failure.error};
      return settled;
    }
    if (!repair.ok && reader && repair.failure.step == FileStep::writing && readsWithout(repair.failure.error) &&
        std::strcmp(repair.name, kJournalName) != 0) {
      const bool limited = readAsJournalKeeps();
      char text[256];
      TextWriter note = writerOver(text);
      put(note, "zephalon: cannot write ");
      put(note, repair.name);
      put(note, ": ");
      put(note, reasonOf(repair.failure));
      put(note, limited ? "; reading it only as far as " : "; reading on, ");
      put(note, kJournalName);
      put(note, limited ? " keeps it\n" : " kept\n");
      keepNote(settled, note);
      settled.outcome = JournalOutcome::left;
      return settled;
    }
    if (!repair.ok) {
      settled.outcome = JournalOutcome::failed;
      settled.name = repair.name;
      settled.failure = repair.failure;
      return settled;
    }
    noteWhyRemoved(settled, repair.found);
    return settled;
  }
}

bool readAsJournalKeeps() {
  const JournalFinding found = judgeJournal();
  const bool limited = found.verdict == JournalVerdict::rollBack && std::strcmp(found.name, kTickLogName) == 0;
  if (limited) limitReading(kTickLogName, found.length);
  return limited;
}
