// The folder's journal, ZEPHALON.JNL: the file an unfinished addition goes
// to and the length it is cut back to, kept durably while the addition
// lasts. Three lines of text, each ended by CR LF:
//
//   ZEPHALON JOURNAL
//   SPRDSHT.FIL 1234
//   CRC32 1A2B3C4D
//
// the second the file's name and the length, the third the CRC-32 (as zip
// and PNG compute it) of the bytes of the first two, in hexadecimal: a
// journal that does not end so is not whole.
#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/process.h"
#include "platform/system.h"
#include "text/decimal.h"

namespace {

constexpr const char kFirstLine[] = "ZEPHALON JOURNAL\r\n";
constexpr size_t kMaxName = 12;       // the 8.3 names of the folder's files
constexpr size_t kJournalSize = 128;  // room for the longest journal

uint32_t crc32(const char* bytes, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

const char kHex[] = "0123456789ABCDEF";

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

// The journal's text for `name` and `length`; its length.
size_t journalText(char* out, const char* name, int64_t length) {
  size_t used = 0;
  auto put = [&](const char* text, size_t count) {
    std::memcpy(out + used, text, count);
    used += count;
  };
  put(kFirstLine, sizeof kFirstLine - 1);
  put(name, std::strlen(name));
  put(" ", 1);
  char digits[24];
  put(digits, formatDecimal(length, digits));
  put("\r\n", 2);
  const uint32_t crc = crc32(out, used);
  put("CRC32 ", 6);
  for (int shift = 28; shift >= 0; shift -= 4) out[used++] = kHex[(crc >> shift) & 15];
  put("\r\n", 2);
  return used;
}

// Reads a journal's text back: false unless it is whole.
bool parseJournal(const char* text, size_t size, char* name, int64_t& length) {
  const size_t first = sizeof kFirstLine - 1;
  if (size < first || std::memcmp(text, kFirstLine, first) != 0) return false;
  const char* at = text + first;
  const char* end = text + size;
  const char* nameStart = at;
  while (at < end && *at != ' ') ++at;
  const size_t nameLength = static_cast<size_t>(at - nameStart);
  if (at == end || !isPlainName(nameStart, nameLength)) return false;
  ++at;
  int64_t value = 0;
  const char* digits = at;
  while (at < end && *at >= '0' && *at <= '9' && at - digits < 18) value = value * 10 + (*at++ - '0');
  if (at == digits || end - at < 2 || at[0] != '\r' || at[1] != '\n') return false;
  at += 2;
  const uint32_t crc = crc32(text, static_cast<size_t>(at - text));
  char expected[16] = "CRC32 ";
  for (int i = 0, shift = 28; shift >= 0; ++i, shift -= 4) expected[6 + i] = kHex[(crc >> shift) & 15];
  expected[14] = '\r';
  expected[15] = '\n';
  if (end - at != 16 || std::memcmp(at, expected, 16) != 0) return false;
  std::memcpy(name, nameStart, nameLength);
  name[nameLength] = '\0';
  length = value;
  return true;
}

char journaledName[kMaxName + 1];  // the file a repair names

JournalRepair failedRepair(const char* name, FileStep step, int error) {
  JournalRepair repair;
  repair.ok = false;
  repair.name = name;
  repair.failure.step = step;
  repair.failure.error = error;
  return repair;
}

}  // namespace

int startJournal(TextFile& file) {
  char text[kJournalSize];
  const size_t length = journalText(text, file.name, file.keepLength);
  // One step, which the ways out wait for: the journal is there and whole,
  // and the file's way out removes it, or it is not there at all.
  holdWaysOut();
  // Created new: a journal is never written through a link.
  sys::Opened opened;
  const sys::Handle handle = sys::openFile(kJournalName, FileMode::temporary, opened);
  int error = handle == sys::kNoHandle ? opened.error : 0;
  if (handle != sys::kNoHandle) {
    // A failed call whose system gave no reason still counts as failed.
    auto reason = [] { return sys::lastError() != 0 ? sys::lastError() : EIO; };
    if (!(sys::writeOnce(handle, text, length, sys::WriteAt::position) && sys::syncFile(handle))) error = reason();
    if (!sys::closeFile(handle) && error == 0) error = reason();
    if (error == 0 && !sys::syncFolder()) error = reason();
    if (error != 0) sys::deleteFile(kJournalName);
  }
  if (error == 0) file.journaled = true;
  releaseWaysOut();
  return error;
}

namespace {

// Reads the journal's text: its size, or -1 with `failure` set.
int64_t journalText(char* text, size_t room, JournalRepair& failure) {
  sys::Opened opened;
  const sys::Handle handle = sys::openFile(kJournalName, FileMode::read, opened);
  if (handle == sys::kNoHandle) {
    failure = failedRepair(kJournalName, FileStep::opening, opened.error);
    return -1;
  }
  size_t size = 0;
  for (;;) {
    const int64_t got = sys::readSome(handle, text + size, room - size);
    if (got < 0) {
      failure = failedRepair(kJournalName, FileStep::reading, sys::lastError());
      sys::closeFile(handle);
      return -1;
    }
    if (got == 0 || (size += static_cast<size_t>(got)) == room) break;
  }
  sys::closeFile(handle);
  return static_cast<int64_t>(size);
}

}  // namespace

JournalEntry readJournal() {
  JournalEntry entry;
  char text[kJournalSize];
  JournalRepair failure;
  const int64_t size = journalText(text, sizeof text, failure);
  if (size >= 0) entry.whole = parseJournal(text, static_cast<size_t>(size), entry.name, entry.length);
  return entry;
}

JournalRepair repairJournal() {
  char text[kJournalSize];
  JournalRepair failure;
  const int64_t size = journalText(text, sizeof text, failure);
  if (size < 0) {
    if (failure.failure.step == FileStep::opening && failure.failure.error == ENOENT) return JournalRepair{};
    // Something else of its name (a FIFO, a device) is no journal.
    if (failure.failure.error == kNotRegularFile && sys::deleteFile(kJournalName)) return JournalRepair{};
    return failure;
  }
  int64_t length = 0;
  // A journal that is not whole was cut off while it was written: nothing
  // was added after it.
  if (parseJournal(text, static_cast<size_t>(size), journaledName, length)) {
    const int error = sys::cutBackFile(journaledName, length);
    if (error != 0) return failedRepair(journaledName, FileStep::writing, error);
  }
  if (!sys::deleteFile(kJournalName) || !sys::syncFolder()) {
    return failedRepair(kJournalName, FileStep::writing, sys::lastError());
  }
  return JournalRepair{};
}
