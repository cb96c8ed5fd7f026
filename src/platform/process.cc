// The process from its start to its end: the console set up, the registry
// of the files whose end the program settles, the one cut-back, and the
// ways out, endProcess and the handlers of signals and console events
// (which the system files install and which call settleHeldFiles).
#include "platform/process.h"

namespace {

enum class Held : unsigned char { nothing, textFile, lock };

struct Entry {
  Held what = Held::nothing;
  TextFile* file = nullptr;             // a text file
  sys::Handle handle = sys::kNoHandle;  // the lock
};

// Changed only with the ways out held, so that a way out finds it whole.
Entry registry[kMaxHeldFiles];

int holds = 0;  // how deep holdWaysOut is nested (the main thread's own count)

ConsoleUse startedFor = ConsoleUse::keyboard;

bool hold(const Entry& held) {
  holdWaysOut();
  bool room = false;
  for (Entry& entry : registry) {
    if (entry.what != Held::nothing) continue;
    entry = held;
    room = true;
    break;
  }
  releaseWaysOut();
  return room;
}

void letGo(Held what, const TextFile* file, sys::Handle handle) {
  holdWaysOut();
  for (Entry& entry : registry) {
    if (entry.what == what && entry.file == file && entry.handle == handle) entry = Entry{};
  }
  releaseWaysOut();
}

}  // namespace

void startPlatform(ConsoleUse use) {
  startedFor = use;
  sys::start(use != ConsoleUse::outputOnly);
}

ConsoleUse consoleUse() { return startedFor; }

int enterFolder(const char* path) { return sys::enterFolder(path) ? 0 : sys::lastError(); }

const char* systemHelpWord() { return sys::kHelpWord; }

bool holdTextFile(TextFile& file) { return hold(Entry{Held::textFile, &file, sys::kNoHandle}); }

bool holdLock(sys::Handle handle) { return hold(Entry{Held::lock, nullptr, handle}); }

void letGoTextFile(TextFile& file) { letGo(Held::textFile, &file, sys::kNoHandle); }

void letGoLock(sys::Handle handle) { letGo(Held::lock, nullptr, handle); }

bool cutBackTo(sys::Handle handle, int64_t length) {
  const int64_t size = sys::fileSize(handle);
  if (size < 0) return false;
  if (size > length && !sys::truncateFile(handle, length)) return false;
  return sys::syncFile(handle);
}

void holdWaysOut() {
  if (holds++ == 0) sys::blockWaysOut();
}

void releaseWaysOut() {
  if (--holds == 0) sys::unblockWaysOut();
}

void takeBack(TextFile& file, bool closing) {
  const bool open = file.handle != sys::kNoHandle;
  bool whole = true;
  if (file.mode == FileMode::appendAllOrNothing) {
    // Cut back and synced before the journal goes: the journal stays
    // until the file no longer needs it. One closed with its journal kept
    // (closeKeepingJournal) is cut back by its name.
    whole = open ? cutBack(file) : sys::cutBackFile(file.name, file.keepLength) == 0;
  }
  const bool empty = open && file.created && file.mode != FileMode::read && sys::fileSize(file.handle) == 0;
  if (open && closing) sys::closeFile(file.handle);
  if (file.mode == FileMode::temporary || empty) sys::deleteFile(file.name);
  if (whole && file.journaled) sys::deleteFile(kJournalName);
}

void sys::settleHeldFiles() {
  for (const Entry& entry : registry) {
    if (entry.what != Held::textFile) continue;
    TextFile& file = *entry.file;
    if (file.mode == FileMode::appendAllOrNothing || file.mode == FileMode::temporary) takeBack(file, false);
  }
  for (const Entry& entry : registry) {
    if (entry.what == Held::lock) unlockFile(entry.handle);
  }
}

void endProcess(int status) {
  // One exit path: a signal or a console event that comes now waits, and
  // the process ends with `status` once its files are settled.
  holdWaysOut();
  for (Entry& entry : registry) {
    if (entry.what == Held::textFile) {
      TextFile& file = *entry.file;
      if (file.mode == FileMode::appendAllOrNothing || file.mode == FileMode::temporary) {
        takeBack(file, true);  // unfinished: as it was before
      } else {
        // What is buffered is written out, as a normal end writes it.
        if (file.mode != FileMode::read && file.end > 0 && !file.failed) {
          sys::writeAll(file.handle, file.buffer, file.end,
                        file.mode == FileMode::append ? sys::WriteAt::end : sys::WriteAt::position);
        }
        sys::closeFile(file.handle);
      }
    } else if (entry.what == Held::lock) {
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
    releaseWaysOut();
    sys::holdWindowOpen();
    holdWaysOut();
  }
  sys::exitNow(status);
}
