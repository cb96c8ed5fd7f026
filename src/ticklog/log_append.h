// Records added at the end of TICK.PRN, as the dialogue, `add` and `import`
// add them: the end of the log made ready first, then the records, durably.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Makes the end of the log, as it stands on disk, ready for records behind
// it. An old editor's end marks there (trailing 1Ah bytes) would hide every
// record added behind them from the reader: they are cut. A last line
// without its line end would run into the first new record and spoil both
// readings: it gets one (a last line that ends in a lone CR gets only its
// LF), in the file's buffer, ahead of the records. False when the log could
// not be read or cut: the file's failure says which.
bool prepareLogEnd(TextFile& log);

// Adds one record durably, as the dialogue adds each: the end made ready,
// then the record in one write, synced to the disk before this returns.
// False on a failure, the log then as it was (but for end marks cut).
bool appendRecord(TextFile& log, const char* dateText, int16_t tickValue);
