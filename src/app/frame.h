// The frame every command and every menu choice runs in: what its row of
// the command table says it needs of the folder (FolderNeed) is taken
// before its body runs, a journal left by a run cut off rolled back first,
// and released when the body ends; endProcess releases it on every other
// exit path.
#pragma once

#include "app/command_line.h"

// Runs the row's body in its frame and returns its status.
//  - exclusive: the lock taken, else the command refused (status 1: at the
//    menu "Error opening ZEPHALON.LCK file.", for a subcommand "zephalon:
//    cannot lock ZEPHALON.LCK: REASON"); then the journal rolled back.
//  - shared: the lock taken; a journal found is rolled back under the
//    exclusive lock first. Where the lock cannot be had because the folder
//    is read-only or ZEPHALON.LCK is no lockable file, the reader goes on
//    without it, saying so on standard error, and reads a log that a
//    journal it cannot roll back names only up to the journal's length.
//  - exclusivePerRecord: nothing; the body takes the exclusive lock for
//    each step that writes, and gives it back between them
//    (lockFolderForRecord).
// In a folder that holds none of the program's files no lock file is
// made until the body opens one of them.
int runInFrame(const CommandRow& row, const CommandWords& words);

// The menu's start: a journal left by a run cut off is rolled back, under
// the exclusive lock taken for that alone.
void rollBackAtStart();

// The lock of an exclusivePerRecord body for one step (the dialogue's
// record, undo's reading and its cut, the import's match and addition):
// taken (a journal rolled back, or the program ended as for an exclusive
// body) when `locked`, released otherwise. In a folder that holds none of
// the program's files it is taken once the step opens one of them, as
// runInFrame defers it.
void lockFolderForRecord(bool locked);
