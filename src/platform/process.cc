// The process from its start to its end: the console set up, the registry
// of the files whose end the program settles, the one truncation, the
// critical section, and the exit paths: endProcess, and the signal and
// console control handlers (installed by the system files) that call
// rollBackRegisteredFiles.
#include "platform/process.h"

#include <cstring>

#include "platform/journal.h"

namespace {

enum class Registered : unsigned char { nothing, textFile, lock };

struct Entry {
  Registered what = Registered::nothing;
  TextFile* file = nullptr;             // a text file
  sys::Handle handle = sys::kNoHandle;  // the lock
};

// Changed only inside a critical section, so that an exit path finds it whole.
Entry registry[kMaxRegisteredFiles];

int criticalDepth = 0;  // how deep enterCriticalSection is nested (the main thread's own count)

ConsoleUse startedFor = ConsoleUse::keyboard;

bool add(const Entry& added) {
  enterCriticalSection();
  bool room = false;
  for (Entry& entry : registry) {
    if (entry.what != Registered::nothing) continue;
    entry = added;
    room = true;
    break;
  }
  leaveCriticalSection();
  return room;
}

void remove(Registered what, const TextFile* file, sys::Handle handle) {
  enterCriticalSection();
  for (Entry& entry : registry) {
    if (entry.what == what && entry.file == file && entry.handle == handle) entry = Entry{};
  }
  leaveCriticalSection();
}

}  // namespace

void startPlatform(ConsoleUse use) {
  startedFor = use;
  sys::start(use != ConsoleUse::outputOnly);
}

ConsoleUse consoleUse() { return startedFor; }

int enterFolder(const char* path) { return sys::enterFolder(path) ? 0 : sys::lastError(); }

const char* systemHelpWord() { return sys::kHelpWord; }

bool registerTextFile(TextFile& file) { return add(Entry{Registered::textFile, &file, sys::kNoHandle}); }

const char* openUnderAnotherName(const sys::FileIdentity& identity, const char* name) {
  for (const Entry& entry : registry) {
    if (entry.what != Registered::textFile || entry.file->handle == sys::kNoHandle) continue;
    if (std::strcmp(entry.file->name, name) == 0) continue;
    sys::FileIdentity other;
    if (sys::identityOf(entry.file->handle, other) && other.volume == identity.volume &&
        other.index == identity.index) {
      return entry.file->name;
    }
  }
  return nullptr;
}

bool registerLock(sys::Handle handle) { return add(Entry{Registered::lock, nullptr, handle}); }

void unregisterTextFile(TextFile& file) { remove(Registered::textFile, &file, sys::kNoHandle); }

void unregisterLock(sys::Handle handle) { remove(Registered::lock, nullptr, handle); }

void enterCriticalSection() {
  if (criticalDepth++ == 0) sys::blockSignals();
}

void leaveCriticalSection() {
  if (--criticalDepth == 0) sys::unblockSignals();
}

void rollBackUnfinished(TextFile& file, bool closing) {
  const bool open = file.handle != sys::kNoHandle;
  // Truncated and synced before the journal goes: the journal stays until
  // the file no longer needs it.
  const bool whole = truncateUnfinished(file);
  // A file this open made is removed again when it holds nothing: one
  // closed already, by its name, once it is truncated to nothing.
  const bool empty = file.created && file.mode != FileMode::read && file.keepLength == 0 && file.cut.runs == 0 &&
                     (open ? sys::fileSize(file.handle) == 0 : whole);
  if (open && closing) sys::closeFile(file.handle);
  if (file.mode == FileMode::temporary || empty) sys::deleteFile(file.name);
  if (whole) removeJournal(file, closing);
}

void sys::rollBackRegisteredFiles() {
  for (const Entry& entry : registry) {
    if (entry.what != Registered::textFile) continue;
    TextFile& file = *entry.file;
    if (file.mode == FileMode::appendAllOrNothing || file.mode == FileMode::temporary) rollBackUnfinished(file, false);
  }
  for (const Entry& entry : registry) {
    if (entry.what == Registered::lock) unlockFile(entry.handle);
  }
}

void endProcess(int status) {
  // One exit path: a signal or a console event that comes now waits, and
  // the process ends with `status` once its files are settled.
  enterCriticalSection();
  for (Entry& entry : registry) {
    if (entry.what == Registered::textFile) {
      TextFile& file = *entry.file;
      if (file.mode == FileMode::appendAllOrNothing || file.mode == FileMode::temporary) {
        rollBackUnfinished(file, true);  // unfinished: as it was before
      } else {
        // What is buffered is written out, as a normal end writes it.
        if (file.mode != FileMode::read && file.end > 0 && !file.failed) {
          sys::writeAll(file.handle, file.buffer, file.end,
                        file.mode == FileMode::append ? sys::WriteAt::end : sys::WriteAt::position);
        }
        sys::closeFile(file.handle);
      }
    } else if (entry.what == Registered::lock) {
      sys::unlockFile(entry.handle);
      sys::closeFile(entry.handle);
    }
    entry = Entry{};
  }
  // The menu's failure (1, or 2 for a folder of -C that cannot be entered)
  // leaves its message on the screen: in a window of its own, which closes
  // with the program, it stays until a key is pressed. The files are
  // settled and the folder free meanwhile, and a Ctrl-C or the window's
  // close ends the wait as it ends the program.
  if ((status == 1 || status == 2) && startedFor == ConsoleUse::keyboard) {
    leaveCriticalSection();
    sys::holdWindowOpen();
    enterCriticalSection();
  }
  sys::exitNow(status);
}
