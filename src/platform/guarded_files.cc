// The files that the ways out of the process cut back: one table for every
// system, which their handlers read.
#include <cstdlib>

#include "platform/system.h"

namespace sys {

GuardedFile guardedFiles[kGuardedFiles];

void guardFile(Handle handle, int64_t length) {
  for (GuardedFile& guard : guardedFiles) {
    if (guard.used && guard.handle == handle) {
      guard.length = length;
      return;
    }
  }
  for (GuardedFile& guard : guardedFiles) {
    if (!guard.used) {
      guard.handle = handle;
      guard.length = length;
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

}  // namespace sys
