// The process's own part of the platform, for its portable code: the
// registry of the files whose end the program settles itself, the rule of
// an unfinished file's end, and the critical section that keeps the exit
// paths from a step that must be whole (process.cc); and what the text
// files lend the journal (text_file.cc). Internal to the platform.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/system.h"

// What a copy that waits for another says, once for each wait, on
// standard error.
inline constexpr char kWaitingMessage[] = "Waiting for another zephalon in this folder...\n";

// Entries the registry has. A command registers four at most (an
// evaluation's log, spreadsheet file and report, and the folder's lock).
// When it is full, a file is not opened, as when the system runs out of
// descriptors: the open fails with EMFILE ("Too many open files"), and
// nothing of it stays.
constexpr int kMaxRegisteredFiles = 8;

// Registers an open text file, whose end then follows its mode: endProcess
// writes out what it buffers and closes it, or rolls it back
// (rollBackUnfinished) when it is unfinished (an appendAllOrNothing or
// temporary file), and every other exit path rolls an unfinished one back.
// False when the registry is full. The registry calls nothing of the files'
// own code: it ends them with the system's calls alone.
bool registerTextFile(TextFile& file);

// Registers the folder's lock, which every exit path releases, after the
// files. False when the registry is full.
bool registerLock(sys::Handle handle);

// Takes a text file or the lock out of the registry, before its handle is
// closed.
void unregisterTextFile(TextFile& file);
void unregisterLock(sys::Handle handle);

// The name of a file the command has open, other than `name`, that is the
// file of `identity`; nullptr for none.
const char* openUnderAnotherName(const sys::FileIdentity& identity, const char* name);

// Whether the file of `identity`, about to be written as `name`, is another
// of the command's files: one of the guarded names (guardNames), or one it
// has open, under another name. Then sameFileName names it.
bool isAnotherFile(const sys::FileIdentity& identity, const char* name);

// Called by every open of a file of the folder (text files, the printer
// stream) before it is made: takes a lock that deferFolderLock deferred,
// when `name` is one of its names and the open may create it (`creating`)
// or it is there.
void beforeOpening(const char* name, bool creating);

// How far a file may be read (limitReading): its length, or -1 for all.
int64_t readLimitOf(const char* name);

// Rolls an unfinished file back, as though what it was given had never
// been written: an appendAllOrNothing file truncated to its length at the
// open (by its name once closed with its journal kept) and its journal
// removed once it is whole again; a temporary file removed; a file the
// open made that holds nothing removed. `closing`: its handle is closed
// too (a signal handler leaves that to the process's end). The one rule of
// rollBackTextFile and of every exit path; makes only calls a signal
// handler may make.
void rollBackUnfinished(TextFile& file, bool closing);

// The first failure of a file, noted (text_file.cc): its step and the
// system's reason; a later one does not replace it.
void noteFailure(TextFile& file, FileStep step, int error);

// A closed text file taken out of the registry and its buffer emptied
// (text_file.cc).
void releaseTextFile(TextFile& file);

// A critical section: a signal or console event that comes before
// leaveCriticalSection is handled only then, and so finds the registry and
// each file's length to truncate to whole. Every change of those, and every
// write of an appendAllOrNothing file, is made inside one (on Windows the
// console control handler runs on a thread of its own and must not cut a file
// back while a write to it is under way). Sections nest.
void enterCriticalSection();
void leaveCriticalSection();
