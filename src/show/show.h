// zephalon show: the evaluation of TICK.PRN on the screen, writing no file.
// The log is evaluated with the evaluation's own steps from a fresh ring,
// as the chart and the export have it, and its last records are written as
// a table in fixed columns, two blanks apart, under a header:
//
//   Date           Tick   Trend  Indicator
//   02/03/93       -210     201
//   02/04/93        185     126     0.0672
//
// the date as typed (left-aligned in 11 columns, the longest the log's
// reader takes; control bytes and bytes that are no UTF-8 escaped as
// text/escaped_text.h has it, which may push the rest of its row on), the
// tick the evaluation reads and the trend (right-aligned in 6 each), and the
// indicator value with four decimals (right-aligned in 9). A trend or a
// value the record does not have is blank, and a row ends at its last
// value. Then one summary line, of the whole log, its dates named as the
// chart's title names them (evaluation/shown_records.h: a day of the
// calendar with its year in four digits):
//
//   30 records, 01/04/1993 to 02/12/1993; last indicator value 2.7332 on 02/12/1993
//
// where a log is too short for a trend or an indicator value, the notes of
// evaluation/shown_records.h say so in the value's place ("5 records,
// 01/04/1993 to 01/08/1993; no trend before record 11; no indicator value
// before record 24"). An empty log has no table: "no records; ...".
#pragma once

#include <cstdint>

#include "text/text_writer.h"

// The records shown unless --last says how many.
constexpr int64_t kShownByDefault = 10;

struct ShowOptions {
  int64_t last = kShownByDefault;  // the last records shown, this many (evaluation/shown_records.h)
  bool noteLines = true;           // the readers' note of the lines to look at (evaluation/log_check.h)
};

// Writes the table and its summary to `out` and flushes it, under the
// folder's shared lock; then, with `noteLines`, the readers' note on
// standard error where the check would name lines of the log. Returns the
// exit status, 0; ends the process when TICK.PRN cannot be opened or read
// (status 2), as `out`'s sink does when what it is handed cannot be
// written.
int runShow(const ShowOptions& options, TextWriter& out);
