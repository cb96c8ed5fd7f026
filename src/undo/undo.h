// zephalon undo: the last record of TICK.PRN shown, and removed when the
// user says so, for a reading typed wrong.
#pragma once

// Shows the last record the evaluation reads, "Last record, line 5120:
// 12/21/26   -412" (an empty line as "(an empty line)"), asks "Remove it?
// (y/N) " and reads one key. The folder's exclusive lock is held while the
// log is read, not while the user answers, and again for the cut:
// `lockForStep` (the frame's) takes it with true, a journal rolled back
// first, and releases it with false.
//
// y or Y cuts the log back to the start of that line (trailing end-of-file
// marks go with it), once the log by its name is still the file shown, of the
// length read, ending in the bytes shown; else "TICK.PRN changed while undo
// asked: nothing removed.", status 1. The cut is synced and the log closed
// before "Removed: ..." is written. Where the cut, its sync or the close
// fails, the bytes cut are put back and the failure ends the process (status
// 1, the log whole); where they cannot be put back (more than kUndoRoom of
// them, or a write that fails too) the record is gone, and undo says it
// removed it. Any other key, or the end of input, leaves the log alone
// with "Nothing removed.".
//
// Returns 0 for a record removed (its "Removed:" line said on standard
// error where standard output cannot take it: writeStatusLine,
// terminal/failure.h) or nothing removed; 1 for a log changed meanwhile,
// one that holds no record, or one whose end-of-file mark hides lines behind
// it
// ("TICK.PRN:LINE: an end-of-file mark (1Ah) hides the rest of the file
// ..."), each said on standard error and nothing changed. A log that cannot
// be opened or read ends the process (terminal/failure.h), the log whole.
int runUndo(void (*lockForStep)(bool locked));

// The most bytes undo can put back after a failed sync or close of its cut:
// the last record's line and what follows it.
constexpr long kUndoRoom = 64 * 1024;
