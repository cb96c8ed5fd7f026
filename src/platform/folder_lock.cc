// The folder's lock, its deferral in a folder that holds none of the
// program's files, and the limit a reader puts on a log it reads unlocked.
#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/process.h"
#include "platform/system.h"

namespace {

// The lock file while the lock is held; closed, it is released.
sys::Handle lockHandle = sys::kNoHandle;

// A deferred lock: the names that take it when opened, and how.
const char* const* deferredNames = nullptr;
size_t deferredCount = 0;
void (*takeDeferred)() = nullptr;

// A log read unlocked, up to the length a journal keeps.
const char* limitedName = nullptr;
int64_t limitedLength = -1;

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

int lockFolder(FolderLock kind) {
  if (lockHandle != sys::kNoHandle) return 0;
  // Taken now: a deferred lock needs no later turn.
  takeDeferred = nullptr;
  const bool exclusive = kind == FolderLock::exclusive;
  for (bool waited = false;;) {
    int error = 0;
    const sys::Handle handle = sys::openLockFile(kLockName, exclusive, error);
    if (handle == sys::kNoHandle) return error;
    // Released on every exit path, after the files are settled.
    if (!registerLock(handle)) {
      sys::closeFile(handle);
      return EMFILE;
    }
    sys::LockResult result = sys::lockFile(handle, exclusive, false);
    if (result == sys::LockResult::busy) {
      if (!waited) sys::writeError(kWaitingMessage, sizeof kWaitingMessage - 1);
      waited = true;
      result = sys::lockFile(handle, exclusive, true);
    }
    if (result != sys::LockResult::taken) {
      error = sys::lastError() != 0 ? sys::lastError() : ENOLCK;
      unregisterLock(handle);
      sys::closeFile(handle);
      return error;
    }
    // The lock is the folder's only on the lock file that is in the folder:
    // one removed or replaced meanwhile (by a clean-up, say) locks nobody
    // out, and the lock is taken again on the one there now.
    if (sys::isSameAsName(handle, kLockName)) {
      lockHandle = handle;
      return 0;
    }
    unregisterLock(handle);
    sys::unlockFile(handle);
    sys::closeFile(handle);
  }
}

void unlockFolder() {
  takeDeferred = nullptr;
  if (lockHandle == sys::kNoHandle) return;
  unregisterLock(lockHandle);
  sys::unlockFile(lockHandle);
  sys::closeFile(lockHandle);
  lockHandle = sys::kNoHandle;
}

void deferFolderLock(const char* const* names, size_t count, void (*take)()) {
  deferredNames = names;
  deferredCount = count;
  takeDeferred = take;
}

bool nameExists(const char* name) { return sys::nameExists(name); }

void limitReading(const char* name, int64_t length) {
  limitedName = name;
  limitedLength = length;
}

void beforeOpening(const char* name, bool creating) {
  if (takeDeferred == nullptr) return;
  for (size_t i = 0; i < deferredCount; ++i) {
    if (!same(name, deferredNames[i])) continue;
    // A read of a file that is not there fails and changes nothing.
    if (!creating && !sys::nameExists(name)) return;
    void (*const take)() = takeDeferred;
    takeDeferred = nullptr;
    take();
    return;
  }
}

int64_t readLimitOf(const char* name) { return limitedName != nullptr && same(name, limitedName) ? limitedLength : -1; }
