// The folder's lock: one writer at a time in the current folder, readers
// beside each other, through a lock on ZEPHALON.LCK that the system
// releases when the process ends, however it ends.
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/system.h"

namespace {

// The lock file while the lock is held; closed, it is released.
sys::Handle lockHandle = sys::kNoHandle;

}  // namespace

void lockFolder(FolderLock kind) {
  if (lockHandle != sys::kNoHandle) return;
  bool writable = false;
  const sys::Handle handle = sys::openLockFile(kLockName, writable);
  if (handle == sys::kNoHandle) return;  // a folder that cannot hold it
  // Released on every way out, after the files are settled.
  if (!holdLock(handle)) {
    sys::closeFile(handle);
    return;
  }
  // A lock file that cannot be written takes only a shared lock, which
  // still keeps out every writer that can.
  const bool exclusive = kind == FolderLock::exclusive && writable;
  sys::LockResult result = sys::lockFile(handle, exclusive, false);
  if (result == sys::LockResult::busy) {
    static const char kWaiting[] = "Waiting for another zephalon in this folder...\n";
    sys::writeError(kWaiting, sizeof kWaiting - 1);
    result = sys::lockFile(handle, exclusive, true);
  }
  if (result != sys::LockResult::taken) {
    letGoLock(handle);
    sys::closeFile(handle);  // a system that cannot lock: on without it
    return;
  }
  lockHandle = handle;
}

void unlockFolder() {
  if (lockHandle == sys::kNoHandle) return;
  letGoLock(lockHandle);
  sys::unlockFile(lockHandle);
  sys::closeFile(lockHandle);
  lockHandle = sys::kNoHandle;
}
