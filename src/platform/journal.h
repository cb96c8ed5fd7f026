// What the journal (journal.cc, which holds its rules) lends the rest of
// the platform's portable code: the journal's line before each write of an
// addition (text_file.cc), the close that commits an addition, and the
// truncation of an unfinished one, which every exit path makes (process.cc).
// Internal to the platform.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// The journal's part of a write of an appendAllOrNothing file, just before
// it: the write's line, and with the first write the journal itself and
// then the end repair's cut. `last`: the addition's last write. Returns 0,
// or the system's error number (the journal's when file.journal.failed).
int journalWrite(TextFile& file, const unsigned char* bytes, size_t length, bool last);

// Closes an appendAllOrNothing file (closeTextFile, closeKeepingJournal):
// what was added stands only once it is on the disk whole; then, unless
// `keepJournal`, the journal goes. False, the file truncated, when anything
// failed.
bool closeAddition(TextFile& file, bool keepJournal);

// An unfinished addition truncated to what its file was at the open (by its
// handle, or by its name once closed with its journal kept), for
// rollBackUnfinished: true when the file is whole again, or nothing was
// written. Makes only calls a signal handler may make.
bool truncateUnfinished(const TextFile& file);

// The journal of an addition that is whole again removed; its handle
// closed too when `closing` (a signal handler leaves that to the process's
// end). Makes only calls a signal handler may make.
void removeJournal(TextFile& file, bool closing);
