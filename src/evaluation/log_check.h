// The lines of TICK.PRN to look at, the check's rules in one home: each
// line that the evaluation would not read as one plain record, or whose
// record looks mistyped (a date off the calendar, a day named above, a date
// earlier than that of the dated record before, a tick the dialogue would
// not take), gets one message, its points joined by "; ", the cause of a
// slip first; the tenth record's line also gets a seed of the trend that
// wraps. They use the rules the program itself reads, writes and evaluates
// the log by, and change no file. zephalon check writes the messages; show
// and evaluate count them for their note.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/text_writer.h"

// What a check of the log found: its records, as the evaluation reads them,
// and its lines to look at.
struct LogFindings {
  int64_t records = 0;
  int64_t lines = 0;
};

// Checks TICK.PRN from its start, under the caller's lock, reading it
// through `log` (which it closes: a reader that reads the log next reads it
// through the same file, whose buffer is then touched once). With `out`,
// each line to look at is written to it as "TICK.PRN:LINE: message" and a
// line end (LINE counts the file's lines from 1, as an editor does);
// without, the lines are only counted. Ends the process when the log cannot
// be opened or read (terminal/failure.h), after writing to `out` what was
// found so far.
LogFindings checkTickLog(TextFile& log, TextWriter* out);

// The same check for a merge, which puts rows between the log's records by
// their dates and copies each line whole: only the lines that keep it out
// are found (a line that is not one record with a calendar date and a
// tick, a day named further up, a date earlier than that of the dated
// record before, an end-of-file mark that hides data), each written with all
// its findings as zephalon check writes it, the first `named` of them;
// `lines` counts them all.
LogFindings checkLogForMerge(TextFile& log, TextWriter& out, int64_t named);

// The readers' note of the lines to look at, on standard error, when there
// are any: "zephalon: note: TICK.PRN has 2 lines to look at; see zephalon
// check" ("1 line").
void noteLinesToLookAt(int64_t lines);
