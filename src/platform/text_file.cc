// DOS text files over the system calls of system.h: the same code on every
// system. Each open file is in the process's registry (process.h), which
// settles it on every exit path.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/journal.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/system.h"
#include "platform/zero_copy_read.h"
#include "text/byte_words.h"

namespace {

using byte_words::firstMatch;
using byte_words::matches;

// Copies `length` bytes of text to `out` in disk form, each "\n" as CR LF;
// `out` needs room for 2 × length + 8 bytes (the last 8 may be scribbled
// on). Returns the bytes stored.
size_t toDiskForm(const unsigned char* in, size_t length, unsigned char* out) {
  unsigned char* const start = out;
  const unsigned char* const end = in + length;
  while (end - in >= 8) {
    uint64_t word = byte_words::load(in);
    byte_words::store(out, word);
    uint64_t lineEnds = matches(word, '\n');
    if (lineEnds == 0) {
      in += 8;
      out += 8;
      continue;
    }
    unsigned at = firstMatch(lineEnds);
    out[at] = '\r';
    out[at + 1] = '\n';
    in += at + 1;
    out += at + 2;
  }
  while (in < end) {
    unsigned char byte = *in++;
    if (byte == '\n') *out++ = '\r';
    *out++ = byte;
  }
  return static_cast<size_t>(out - start);
}

// Appended files are written at their end, whatever another program
// appended meanwhile.
sys::WriteAt writeAtOf(FileMode mode) {
  return mode == FileMode::append || mode == FileMode::appendAllOrNothing ? sys::WriteAt::end : sys::WriteAt::position;
}

// Writes the whole buffer; false when the system refused part of it (the
// file then counts as failed).
bool writeBuffer(TextFile& file) {
  const size_t length = file.end;
  file.end = 0;
  if (file.failed) return false;  // what follows a failure would only tear the file
  // What an all-or-nothing file gets must be journaled first: a program
  // that forgot would lose the guard against a kill -9 without a sign.
  if (file.mode == FileMode::appendAllOrNothing && !file.journaled && length > 0) abort();
  file.unsynced = true;
  // An exit path waits for the write of an unfinished file before it cuts
  // the file back: on Windows it comes on a thread of its own. Its
  // journal's part comes first, in the same step.
  const bool unfinished = file.mode == FileMode::appendAllOrNothing;
  if (unfinished) {
    enterCriticalSection();
    if (const int error = journalWrite(file, file.buffer, length, file.journal.closing); error != 0) {
      leaveCriticalSection();
      noteFailure(file, FileStep::writing, error);
      return false;
    }
  }
  const bool written = sys::writeAll(file.handle, file.buffer, length, writeAtOf(file.mode));
  if (unfinished) leaveCriticalSection();
  // A temporary file is synced once it is whole: the system writes out
  // what it was given while the rest is made.
  if (written && file.mode == FileMode::temporary && file.syncedReplace) sys::startWriteBack(file.handle);
  if (written) return true;
  noteFailure(file, FileStep::writing, sys::lastError());
  return false;
}

// Room to put a piece of text in disk form before it joins a buffer.
unsigned char diskForm[2 * 4096 + 8];

// How much one read of the file may take, at most `size`: a file whose
// reading is limited ends at its limit.
size_t readSizeOf(const TextFile& file, size_t size) {
  if (file.readLeft < 0 || file.readLeft >= static_cast<int64_t>(size)) return size;
  return static_cast<size_t>(file.readLeft);
}

void tookBytes(TextFile& file, size_t count) {
  if (file.readLeft >= 0) file.readLeft -= static_cast<int64_t>(count);
}

// Reads the next block of a file open for reading, ending the data at a
// byte 1Ah. (Carriage returns are dropped as lines are taken out.) False
// when no byte is left.
bool fillTextFile(TextFile& file) {
  file.start = 0;
  file.end = 0;
  while (file.end == 0 && !file.dataEnded) {
    int64_t got = sys::readSome(file.handle, file.buffer, readSizeOf(file, kTextFileBufferSize));
    if (got < 0) noteFailure(file, FileStep::reading, sys::lastError());
    if (got <= 0) {
      file.dataEnded = true;
      break;
    }
    size_t length = static_cast<size_t>(got);
    tookBytes(file, length);
    if (void* mark = std::memchr(file.buffer, 0x1A, length)) {
      length = static_cast<size_t>(static_cast<unsigned char*>(mark) - file.buffer);
      file.dataEnded = true;
    }
    file.end = length;
  }
  std::memset(file.buffer + file.end, 0, kTextFileSlack);
  return file.end > 0;
}

bool isWriting(FileMode mode) { return mode != FileMode::read; }

}  // namespace

void noteFailure(TextFile& file, FileStep step, int error) {
  if (!file.failed) {
    file.failure.step = step;
    file.failure.error = error;
  }
  file.failed = true;
}

// Out of the registry, before its handle is closed.
void releaseTextFile(TextFile& file) {
  unregisterTextFile(file);
  file.handle = sys::kNoHandle;
  file.start = file.end = 0;
}

static_assert(kPrinterPatience == 10, "kStalled's words name the seconds");
const char* reasonOf(const FileFailure& failure) {
  switch (failure.error) {
    case kNotRegularFile: return "Not a regular file";
    case kUntrustedLink: return "A link another user made";
    case kLinkNotFollowed: return "A link, which zephalon does not follow on Windows";
    case kSameFile: return "Another of the command's files";
    case kNoReader: return "no process reads it";
    case kStalled: return "it took nothing for 10 seconds";
    case kUsedByAnotherProgram: return "Used by another program";
    default: return sys::errorText(failure.error != 0 ? failure.error : EIO);
  }
}

namespace {

// The names whose files no other name may write to, and the file a refused
// open was.
const char* const* guardedNames = nullptr;
size_t guardedCount = 0;
const char* sameFile = "";

}  // namespace

void guardNames(const char* const* names, size_t count) {
  guardedNames = names;
  guardedCount = count;
}

const char* sameFileName() { return sameFile; }

LinkRefusal untrustedLink() {
  const sys::RefusedLink& link = sys::refusedLink();
  return LinkRefusal{link.link, link.target, link.owner, link.isName};
}

bool isAnotherFile(const sys::FileIdentity& identity, const char* name) {
  for (size_t i = 0; i < guardedCount; ++i) {
    sys::FileIdentity guarded;
    if (std::strcmp(guardedNames[i], name) != 0 && sys::identityOfName(guardedNames[i], guarded) &&
        guarded.volume == identity.volume && guarded.index == identity.index) {
      sameFile = guardedNames[i];
      return true;
    }
  }
  if (const char* other = openUnderAnotherName(identity, name); other != nullptr) {
    sameFile = other;
    return true;
  }
  return false;
}

namespace {

bool openAndRegister(TextFile& file, const char* name, FileMode mode) {
  // A temporary file left by a run that was cut off goes first; a link of
  // its name is removed, never followed.
  if (mode == FileMode::temporary && !sys::deleteFile(name) && sys::lastError() != ENOENT) {
    noteFailure(file, FileStep::opening, sys::lastError());
    return false;
  }
  sys::Opened opened;
  sys::Handle handle = sys::openFile(name, mode, opened);
  // A write the folder's rules refuse fails as a write: nothing is written.
  const bool writing = mode == FileMode::append || mode == FileMode::appendAllOrNothing || mode == FileMode::write;
  const bool refused = opened.error == kUntrustedLink || opened.error == kLinkNotFollowed;
  if (handle == sys::kNoHandle) {
    noteFailure(file, writing && refused ? FileStep::writing : FileStep::opening, opened.error);
    return false;
  }
  // Nothing is written to another of the command's files under this name.
  sys::FileIdentity identity;
  if (writing && sys::identityOf(handle, identity) && isAnotherFile(identity, name)) {
    sys::closeFile(handle);
    noteFailure(file, FileStep::writing, kSameFile);
    return false;
  }
  file.handle = handle;
  file.created = opened.created;
  file.writeOnly = opened.writeOnly;
  file.keepLength = opened.length;
  if (!registerTextFile(file)) {
    // More files than the registry holds: not opened, as when the system
    // runs out of descriptors.
    sys::closeFile(handle);
    if (opened.created) sys::deleteFile(name);
    file.handle = sys::kNoHandle;
    noteFailure(file, FileStep::opening, EMFILE);
    return false;
  }
  return true;
}

}  // namespace

bool openTextFile(TextFile& file, const char* name, FileMode mode) {
  file.name = name;
  file.mode = mode;
  file.failed = false;
  file.failure = FileFailure{};
  file.created = false;
  file.writeOnly = false;
  file.journaled = false;
  file.cut = CutRun{};
  file.journal.written = false;
  file.journal.cutPending = false;
  file.journal.closing = false;
  file.journal.failed = false;
  file.journal.handle = sys::kNoHandle;
  file.unsynced = false;
  file.dataEnded = false;
  file.start = 0;
  file.end = 0;
  file.readLeft = mode == FileMode::read ? readLimitOf(name) : -1;
  file.syncedReplace = true;
  beforeOpening(name, mode != FileMode::read);
  // From the open to the registry in one step: an exit path that came
  // between would leave a file the open made (a temporary one) behind.
  enterCriticalSection();
  const bool opened = openAndRegister(file, name, mode);
  leaveCriticalSection();
  return opened;
}

bool readTextLine(TextFile& file, char* line, size_t size, size_t* length) {
  if (size == 0) return false;
  const size_t limit = size - 1;
  size_t stored = 0;
  const unsigned char* from = file.buffer + file.start;
  const unsigned char* stop = file.buffer + file.end;
  while (stored < limit) {
    if (from == stop) {
      bool filled = fillTextFile(file);
      from = file.buffer;
      stop = file.buffer + file.end;
      if (!filled) break;
    }
    // Eight bytes at a time up to the next CR or LF.
    if (stop - from >= 8 && limit - stored >= 8) {
      uint64_t word = byte_words::load(from);
      byte_words::store(line + stored, word);
      uint64_t special = matches(word, '\r') | matches(word, '\n');
      if (special == 0) {
        stored += 8;
        from += 8;
        continue;
      }
      unsigned at = firstMatch(special);
      stored += at;
      from += at;
      // The usual line end, CR LF, in one step.
      if (from[0] == '\r' && stop - from >= 2 && from[1] == '\n') {
        line[stored++] = '\n';
        from += 2;
        break;
      }
    }
    unsigned char byte = *from++;
    if (byte == '\r') continue;
    line[stored++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }
  file.start = static_cast<size_t>(from - file.buffer);
  line[stored] = '\0';
  if (length != nullptr) *length = stored;
  return stored > 0 && !file.failed;
}

size_t readBytes(TextFile& file, unsigned char* into, size_t size) {
  if (file.dataEnded) return 0;
  int64_t got = sys::readSome(file.handle, into, readSizeOf(file, size));
  if (got < 0) noteFailure(file, FileStep::reading, sys::lastError());
  if (got <= 0) {
    file.dataEnded = true;
    return 0;
  }
  tookBytes(file, static_cast<size_t>(got));
  return static_cast<size_t>(got);
}

void writeText(TextFile& file, const char* text, size_t length) {
  constexpr size_t kChunk = 4096;
  const unsigned char* from = reinterpret_cast<const unsigned char*>(text);
  while (length > 0) {
    size_t take = length < kChunk ? length : kChunk;
    size_t converted = toDiskForm(from, take, diskForm);
    if (kTextFileBufferSize - file.end < converted) writeBuffer(file);
    std::memcpy(file.buffer + file.end, diskForm, converted);
    file.end += converted;
    from += take;
    length -= take;
  }
}

void writeText(TextFile& file, const char* text) { writeText(file, text, std::strlen(text)); }

void writeBytes(TextFile& file, const char* bytes, size_t length) {
  while (length > 0) {
    if (file.end == kTextFileBufferSize) writeBuffer(file);
    const size_t room = kTextFileBufferSize - file.end;
    const size_t take = length < room ? length : room;
    std::memcpy(file.buffer + file.end, bytes, take);
    file.end += take;
    bytes += take;
    length -= take;
  }
}

char* reserveTextAfterFlush(TextFile& file, size_t length) {
  writeBuffer(file);
  char* space = reinterpret_cast<char*>(file.buffer + file.end);
  file.end += length;
  return space;
}

bool flushTextFile(TextFile& file) {
  if (file.handle == sys::kNoHandle) return false;
  if (isWriting(file.mode) && file.end > 0) writeBuffer(file);
  return !file.failed;
}

bool syncTextFile(TextFile& file) {
  if (!flushTextFile(file)) return false;
  // A sync with nothing to sync still waits for the disk on some systems.
  if (!file.unsynced) return true;
  if (!sys::syncFile(file.handle)) noteFailure(file, FileStep::writing, sys::lastError());
  file.unsynced = false;
  return !file.failed;
}

bool closeTextFile(TextFile& file) {
  if (file.handle == sys::kNoHandle) return true;
  if (file.mode == FileMode::temporary) {
    rollBackTextFile(file);
    return false;
  }
  if (file.mode != FileMode::appendAllOrNothing) {
    bool ok = flushTextFile(file);
    if (!sys::closeFile(file.handle) && isWriting(file.mode)) {
      noteFailure(file, FileStep::writing, sys::lastError());
      ok = false;
    }
    releaseTextFile(file);
    return ok;
  }
  return closeAddition(file, false);
}

void rollBackTextFile(TextFile& file) {
  if (file.handle == sys::kNoHandle) return;
  enterCriticalSection();
  rollBackUnfinished(file, true);
  releaseTextFile(file);
  file.journaled = false;
  file.journal.written = false;
  leaveCriticalSection();
}

namespace {

// The folder part of `path`, with its last slash ("dir/"), or nothing.
size_t folderLength(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<size_t>(slash - path + 1);
}

}  // namespace

bool openReplacement(TextFile& file, const char* target, const char* temporary, Replace replace) {
  file.failed = false;
  file.failure = FileFailure{};
  file.handle = sys::kNoHandle;
  file.name = target;
  // Replaced where its links (by the link rule) lead: the links stay.
  if (const int error = sys::followTrusted(target, file.target); error != 0) {
    noteFailure(file, error == kUntrustedLink || error == kLinkNotFollowed ? FileStep::writing : FileStep::opening,
                error);
    return false;
  }
  if (const int error = sys::replaceable(file.target); error != 0) {
    noteFailure(file, error == kLinkNotFollowed ? FileStep::writing : FileStep::opening, error);
    return false;
  }
  sys::FileIdentity identity;
  if (sys::identityOfName(file.target, identity) && isAnotherFile(identity, target)) {
    noteFailure(file, FileStep::writing, kSameFile);
    return false;
  }
  const size_t folder = folderLength(file.target);
  if (folder + std::strlen(temporary) >= kPathRoom) {
    noteFailure(file, FileStep::opening, ENAMETOOLONG);
    return false;
  }
  std::memcpy(file.path, file.target, folder);
  std::strcpy(file.path + folder, temporary);
  const bool opened = openTextFile(file, file.path, FileMode::temporary);
  file.syncedReplace = replace == Replace::synced;
  file.permissionsOf = nullptr;
  return opened;
}

bool replaceWithTemporary(TextFile& file) {
  if (file.handle == sys::kNoHandle) return false;
  bool ok = flushTextFile(file);
  const char* const like = file.permissionsOf != nullptr ? file.permissionsOf : file.target;
  if (ok && !((!file.syncedReplace || sys::syncFile(file.handle)) && sys::copyPermissions(file.handle, like))) {
    noteFailure(file, FileStep::writing, sys::lastError());
    ok = false;
  }
  enterCriticalSection();
  const sys::Handle handle = file.handle;
  if (!sys::closeFile(handle) && ok) {
    noteFailure(file, FileStep::writing, sys::lastError());
    ok = false;
  }
  // The folder the rename was made in is synced for a file that nothing
  // else rebuilds: its new entry is durable before the command says it is
  // done.
  char folder[kPathRoom] = ".";
  if (const size_t length = folderLength(file.target); length > 0) {
    std::memcpy(folder, file.target, length);
    folder[length] = '\0';
  }
  if (ok && !(sys::renameFile(file.name, file.target) && (!file.syncedReplace || sys::syncFolder(folder)))) {
    noteFailure(file, FileStep::writing, sys::lastError());
    ok = false;
  }
  if (!ok) sys::deleteFile(file.name);
  releaseTextFile(file);
  leaveCriticalSection();
  return ok;
}

int lastByteOfFile(TextFile& file) {
  if (file.writeOnly) return -1;
  int64_t length = sys::fileSize(file.handle);
  if (length < 0) noteFailure(file, FileStep::reading, sys::lastError());
  if (length <= 0) return -1;
  unsigned char byte;
  if (!sys::readAt(file.handle, &byte, 1, length - 1)) {
    noteFailure(file, FileStep::reading, sys::lastError());
    return -1;
  }
  return byte;
}

int64_t readFileAt(TextFile& file, unsigned char* into, size_t size, int64_t offset) {
  if (file.writeOnly) return -1;
  const int64_t got = sys::readSomeAt(file.handle, into, size, offset);
  if (got >= 0) return got;
  noteFailure(file, FileStep::reading, sys::lastError());
  return 0;
}

bool isSameFile(const TextFile& a, const TextFile& b) {
  sys::FileIdentity first, second;
  return sys::identityOf(a.handle, first) && sys::identityOf(b.handle, second) && first.volume == second.volume &&
         first.index == second.index;
}

int64_t lengthOfFile(TextFile& file) {
  const int64_t length = sys::fileSize(file.handle);
  if (length < 0) noteFailure(file, FileStep::reading, sys::lastError());
  return length;
}

bool cutTextFile(TextFile& file, int64_t length) {
  if (!sys::truncateFile(file.handle, length) || !sys::syncFile(file.handle)) {
    noteFailure(file, FileStep::writing, sys::lastError());
    return false;
  }
  // What was cut is gone for good: a truncation must not bring it back.
  if (file.keepLength > length) {
    enterCriticalSection();
    file.keepLength = length;
    leaveCriticalSection();
  }
  return true;
}
