// What the ways out of the process undo: one table for every system, which
// their handlers read.
#include <cstdlib>

#include "platform/system.h"

namespace sys {

GuardedFile guardedFiles[kGuardedFiles];

void guardFile(Handle handle, int64_t length, const char* removeName) {
  for (GuardedFile& guard : guardedFiles) {
    if (guard.used && guard.handle == handle) {
      guard.length = length;
      guard.removeName = removeName;
      return;
    }
  }
  for (GuardedFile& guard : guardedFiles) {
    if (!guard.used) {
      guard.handle = handle;
      guard.length = length;
      guard.removeName = removeName;
      guard.used = 1;  // last: a handler sees the entry only when whole
      return;
    }
  }
  abort();  // more unfinished files than the program ever holds
}

void releaseFile(Handle handle) {
  for (GuardedFile& guard : guardedFiles) {
    if (guard.used && guard.handle == handle) guard.used = 0;
  }
}

void undoGuardedFiles() {
  for (GuardedFile& guard : guardedFiles) {
    if (!guard.used) continue;
    // Cut back and synced before the journal goes: the journal stays until
    // the file no longer needs it.
    const bool whole = guard.length < 0 || (truncateFile(guard.handle, guard.length) && syncFile(guard.handle));
    if (whole && guard.removeName != nullptr) deleteFile(guard.removeName);
  }
}

}  // namespace sys
