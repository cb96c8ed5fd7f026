// The folder's journal, ZEPHALON.JNL: the file an unfinished addition goes
// to, bound to that file, and the length it is cut back to, kept durably
// while the addition lasts. Five lines of text, each ended by CR LF:
//
//   ZEPHALON JOURNAL 2
//   TICK.PRN 123456 130000     the file, the length to cut back to, the
//                              length once the addition is done (- unknown)
//   FILE 2049 1234567          its identity: device and inode (on Windows
//                              the volume's serial number and the file index)
//   TAIL 1A2B3C4D              the CRC-32 of the 4 KiB (or fewer) before
//                              the length to cut back to
//   CRC32 5E6F7A8B             the CRC-32 of the four lines above
//
// CRC-32 as zip and PNG compute it, in hexadecimal capitals. A journal that
// does not end so is not whole: its own writing was cut off, before
// anything was added after it.
#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/process.h"
#include "platform/system.h"
#include "text/crc32.h"
#include "text/decimal.h"

namespace {

constexpr const char kFirstLine[] = "ZEPHALON JOURNAL 2\r\n";
constexpr const char kOldFirstLine[] = "ZEPHALON JOURNAL";  // every format's start
constexpr size_t kMaxName = 12;          // the 8.3 names of the folder's files
constexpr size_t kJournalSize = 256;     // room for the longest journal
constexpr int64_t kFingerprintSize = 4096;

uint32_t crc32(const char* bytes, size_t length) { return crc32Of(bytes, length); }

const char kHex[] = "0123456789ABCDEF";

// What a journal records of its file.
struct Record {
  char name[kMaxName + 1] = "";
  int64_t keep = 0;
  int64_t final = -1;  // -1: not known
  sys::FileIdentity identity;
  uint32_t tail = 0;
};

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

// The journal's text for `record`; its length.
size_t journalText(char* out, const Record& record) {
  size_t used = 0;
  auto put = [&](const char* text) {
    const size_t count = std::strlen(text);
    std::memcpy(out + used, text, count);
    used += count;
  };
  auto putNumber = [&](uint64_t value) {
    char digits[24];
    const size_t count = formatDecimal(static_cast<int64_t>(value), digits);
    std::memcpy(out + used, digits, count);
    used += count;
  };
  auto putHex = [&](uint32_t value) {
    for (int shift = 28; shift >= 0; shift -= 4) out[used++] = kHex[(value >> shift) & 15];
  };
  put(kFirstLine);
  put(record.name);
  put(" ");
  putNumber(static_cast<uint64_t>(record.keep));
  put(" ");
  if (record.final >= 0) {
    putNumber(static_cast<uint64_t>(record.final));
  } else {
    put("-");
  }
  put("\r\nFILE ");
  putNumber(record.identity.volume);
  put(" ");
  putNumber(record.identity.index);
  put("\r\nTAIL ");
  putHex(record.tail);
  put("\r\n");
  const uint32_t crc = crc32(out, used);
  put("CRC32 ");
  putHex(crc);
  put("\r\n");
  return used;
}

// Reads a journal's text back, strictly: the text this build writes for
// the record it holds, or false.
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

bool takeHex(Reading& r, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 8; ++i, ++r.at) {
    if (r.at == r.end) return false;
    const char* digit = std::strchr(kHex, *r.at);
    if (digit == nullptr || *r.at == '\0') return false;
    value = value << 4 | static_cast<uint32_t>(digit - kHex);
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

JournalVerdict parseJournal(const char* text, size_t size, Record& record) {
  Reading r{text, text + size};
  if (!take(r, kFirstLine)) {
    return size >= sizeof kOldFirstLine - 1 && std::memcmp(text, kOldFirstLine, sizeof kOldFirstLine - 1) == 0 &&
                   std::memchr(text, '\n', size) != nullptr
               ? JournalVerdict::otherFormat
               : JournalVerdict::notWhole;
  }
  const char* name = r.at;
  while (r.at < r.end && *r.at != ' ') ++r.at;
  const size_t nameLength = static_cast<size_t>(r.at - name);
  uint64_t keep = 0, final = 0, volume = 0, index = 0;
  bool finalKnown = true;
  if (!isPlainName(name, nameLength) || !take(r, " ") || !takeNumber(r, keep) || !take(r, " ")) {
    return JournalVerdict::notWhole;
  }
  if (take(r, "-")) {
    finalKnown = false;
  } else if (!takeNumber(r, final)) {
    return JournalVerdict::notWhole;
  }
  uint32_t tail = 0;
  if (!take(r, "\r\nFILE ") || !takeNumber(r, volume) || !take(r, " ") || !takeNumber(r, index) ||
      !take(r, "\r\nTAIL ") || !takeHex(r, tail) || !take(r, "\r\n")) {
    return JournalVerdict::notWhole;
  }
  const size_t body = static_cast<size_t>(r.at - text);
  uint32_t crc = 0;
  if (!take(r, "CRC32 ") || !takeHex(r, crc) || !take(r, "\r\n") || r.at != r.end || crc != crc32(text, body)) {
    return JournalVerdict::notWhole;
  }
  std::memcpy(record.name, name, nameLength);
  record.name[nameLength] = '\0';
  record.keep = static_cast<int64_t>(keep);
  record.final = finalKnown ? static_cast<int64_t>(final) : -1;
  record.identity = sys::FileIdentity{volume, index};
  record.tail = tail;
  return JournalVerdict::rollBack;
}

// Reads the journal's text: its size, or -1 with `finding` set.
int64_t readJournalText(char* text, size_t room, JournalFinding& finding) {
  sys::Opened opened;
  const sys::Handle handle = sys::openFile(kJournalName, FileMode::read, opened);
  if (handle == sys::kNoHandle) {
    if (opened.error == ENOENT) {
      finding.verdict = JournalVerdict::none;
    } else if (opened.error == kNotRegularFile || opened.error == EISDIR) {
      finding.verdict = JournalVerdict::notAFile;
    } else {
      finding.verdict = JournalVerdict::unreadable;
      finding.failure = FileFailure{FileStep::opening, opened.error};
    }
    return -1;
  }
  size_t size = 0;
  for (;;) {
    const int64_t got = sys::readSome(handle, text + size, room - size);
    if (got < 0) {
      finding.verdict = JournalVerdict::unreadable;
      finding.failure = FileFailure{FileStep::reading, sys::lastError()};
      sys::closeFile(handle);
      return -1;
    }
    if (got == 0 || (size += static_cast<size_t>(got)) == room) break;
  }
  sys::closeFile(handle);
  return static_cast<int64_t>(size);
}

// Whether the file open on `handle` is the one `record` was written for,
// and still holds what it held before the addition: the same identity, at
// least the length to cut back to and, where the final length is known, no
// more than it, and the same bytes before that length.
bool isTheFileOf(sys::Handle handle, const Record& record) {
  sys::FileIdentity identity;
  if (!sys::identityOf(handle, identity) || identity.volume != record.identity.volume ||
      identity.index != record.identity.index) {
    return false;
  }
  const int64_t length = sys::fileSize(handle);
  if (length < record.keep || (record.final >= 0 && length > record.final)) return false;
  uint32_t fingerprint = 0;
  return fingerprintOf(handle, record.keep, fingerprint) && fingerprint == record.tail;
}

// Judges the journal; with `handle` given, leaves its file open there (for
// the cut) when the verdict is rollBack.
JournalFinding judge(const char* const* mayName, size_t count, sys::Handle* handle) {
  JournalFinding finding;
  char text[kJournalSize];
  const int64_t size = readJournalText(text, sizeof text, finding);
  if (size < 0) return finding;
  Record record;
  finding.verdict = parseJournal(text, static_cast<size_t>(size), record);
  if (finding.verdict != JournalVerdict::rollBack) return finding;
  std::memcpy(finding.name, record.name, sizeof record.name);
  bool named = false;
  for (size_t i = 0; i < count; ++i) named |= std::strcmp(record.name, mayName[i]) == 0;
  if (!named) {
    finding.verdict = JournalVerdict::notOurs;
    return finding;
  }
  // Opened as the addition opened it, through a link to the file it names:
  // for the cut, or for reading alone where only the verdict is asked for
  // (a reader in a read-only folder).
  sys::Opened opened;
  const sys::Handle file = sys::openFile(record.name, handle != nullptr ? FileMode::append : FileMode::read, opened);
  if (file == sys::kNoHandle) {
    // What cannot be opened for the cut is told by the cut's own failure,
    // but a file that is not there, or is no regular file, is no longer the
    // one the journal was written for.
    const bool gone = opened.error == ENOENT || opened.error == kNotRegularFile || opened.error == EISDIR;
    finding.verdict = gone ? JournalVerdict::changed : JournalVerdict::unreadable;
    finding.failure = FileFailure{FileStep::writing, opened.error};
    return finding;
  }
  if (!isTheFileOf(file, record)) {
    finding.verdict = JournalVerdict::changed;
    sys::closeFile(file);
    return finding;
  }
  finding.length = record.keep;
  if (handle != nullptr) {
    *handle = file;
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

int startJournal(TextFile& file, int64_t finalLength) {
  Record record;
  std::strncpy(record.name, file.name, kMaxName);
  record.keep = file.keepLength;
  record.final = finalLength;
  // A failed call whose system gave no reason still counts as failed.
  auto reason = [] { return sys::lastError() != 0 ? sys::lastError() : EIO; };
  if (std::strlen(file.name) > kMaxName) return ENAMETOOLONG;
  // A file that may be appended to but not read has no content to take a
  // fingerprint of: its journal holds that of nothing, which no rollback
  // that cannot read it either will take for its own.
  if (!sys::identityOf(file.handle, record.identity) ||
      !fingerprintOf(file.handle, file.writeOnly ? 0 : record.keep, record.tail)) {
    // The file itself could not be read: its failure, not the journal's.
    const int error = reason();
    if (!file.failed) file.failure = FileFailure{FileStep::reading, error};
    file.failed = true;
    return error;
  }
  char text[kJournalSize];
  const size_t length = journalText(text, record);
  // One step, which the exit paths wait for: the journal is there and whole,
  // and the file's exit path removes it, or it is not there at all.
  enterCriticalSection();
  // Created new: a journal is never written through a link.
  sys::Opened opened;
  const sys::Handle handle = sys::openFile(kJournalName, FileMode::temporary, opened);
  int error = handle == sys::kNoHandle ? opened.error : 0;
  if (handle != sys::kNoHandle) {
    if (!(sys::writeOnce(handle, text, length, sys::WriteAt::position) && sys::syncFile(handle))) error = reason();
    if (!sys::closeFile(handle) && error == 0) error = reason();
    if (error == 0 && !sys::syncFolder()) error = reason();
    if (error != 0) sys::deleteFile(kJournalName);
  }
  if (error == 0) file.journaled = true;
  leaveCriticalSection();
  return error;
}

JournalFinding judgeJournal(const char* const* mayName, size_t count) { return judge(mayName, count, nullptr); }

JournalRepair rollBackJournal(const char* const* mayName, size_t count) {
  sys::Handle file = sys::kNoHandle;
  JournalRepair repair;
  repair.found = judge(mayName, count, &file);
  const JournalFinding& found = repair.found;
  switch (found.verdict) {
    case JournalVerdict::none: return repair;
    case JournalVerdict::unreadable:
      // The journal, or the file it names, cannot be had: it stays for a
      // rollback that can.
      if (found.name[0] != '\0') {
        std::memcpy(journaledName, found.name, sizeof journaledName);
        return failedRepair(found, journaledName, found.failure.step, found.failure.error);
      }
      return failedRepair(found, kJournalName, found.failure.step, found.failure.error);
    case JournalVerdict::rollBack: {
      const bool cut = cutBackTo(file, found.length);
      const int error = sys::lastError();
      sys::closeFile(file);
      if (!cut) {
        std::memcpy(journaledName, found.name, sizeof journaledName);
        return failedRepair(found, journaledName, FileStep::writing, error);
      }
      break;
    }
    default: break;  // removed, nothing cut
  }
  if (!sys::deleteFile(kJournalName) || !sys::syncFolder()) {
    return failedRepair(found, kJournalName, FileStep::writing, sys::lastError());
  }
  return repair;
}
