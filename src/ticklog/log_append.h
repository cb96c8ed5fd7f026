// Records added at the end of TICK.PRN, as the dialogue, `add` and `import`
// add them: the log opened by its name for each addition (so that a log an
// editor saved meanwhile is the one added to), its end made ready, then the
// records as one addition under the journal, synced; whatever fails, before
// or after their write, takes them off again.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/text_writer.h"

// "NAME:LINE: an end-of-file mark (1Ah) hides the rest of the file", for the
// end mark on line `line` of the file `name`.
void putHiddenEofMark(TextWriter& out, const char* name, int64_t line);
// The log's: "TICK.PRN:LINE: an end-of-file mark (1Ah) hides the rest of the
// file from the evaluation; see zephalon check".
void putHiddenByEofMark(TextWriter& out, int64_t line);
// The same as a subcommand says it: a line on standard error.
void sayHiddenByEofMark(int64_t line);

// What an addition to the log came to: done, hidden behind an end-of-file
// mark
// (nothing added), or failed, naming the file and the step (the log, or
// the journal).
struct LogAddition {
  bool ok = true;
  int64_t hiddenLine = 0;
  const char* name = "";
  FileFailure failure;
};

// Opens TICK.PRN by its name for an addition of `added` bytes (made when it
// is missing), makes its end ready and starts the journal. On success the
// records may be written, and endAddition ends it; otherwise nothing was
// added and the log is as it was (a log this open made is removed again).
LogAddition beginAddition(TextFile& log, int64_t added);

// Ends an addition: synced, closed, the journal removed. A failure of any
// of those cuts the log back to its length before the addition.
LogAddition endAddition(TextFile& log);

// One record, as the dialogue and `add` add each: opened, written in one
// write, synced and closed, or taken off again.
LogAddition appendRecord(TextFile& log, const char* dateText, int16_t tickValue);
