// zephalon undo: the last record of TICK.PRN shown, and removed when the
// user says so, for a reading typed wrong.
#pragma once

// Under the folder's exclusive lock, held from the reading of the log to
// its cut and after the journal's repair: shows the last record the
// evaluation reads, "Last record, line 5120: 12/21/26   -412" (an empty
// line as "(an empty line)"), asks "Remove it? (y/N) " and reads one key.
// y or Y cuts the log back to the start of that line (trailing end marks
// go with it), synced to the disk before "Removed: ..." is written; any
// other key, or the end of input, leaves the log alone with "Nothing
// removed.". Returns 0 either way; 1 for a log that holds no record, or one
// whose end mark hides lines behind it ("TICK.PRN:LINE: a 1Ah hides the
// rest of the file; see zephalon check"), each said on standard error and
// nothing changed. A log that cannot be opened, read or cut ends the
// process (terminal/failure.h), the log whole.
int runUndo();
