// zephalon import FILE [--column NAME|N]: readings from a CSV or plain text
// export added to TICK.PRN in the log's own form; a history that overlaps
// the log adds what is new.
//
// Every line of FILE is judged first (import_line.h: its fields, its date,
// its tick), then the order of the dates of every line whose date reads,
// which must rise from line to line (a file wholly newest first is taken in
// reverse). Then each row is matched by its day with the log: a day the log
// holds with the row's tick is skipped, with another tick refused; a day
// before the log's latest that it lacks is left out, with a note; the rows
// after the latest date are added. Any line refused is named as FILE:LINE:
// message on standard error, then "nothing imported", status 1, and the log
// is untouched. Otherwise the rows that go in are appended behind the log's
// end repair (ticklog/log_append.h), under the journal, synced, and "N
// records added to TICK.PRN; M rows already in it; K rows left out." goes to
// standard output (the parts of no rows left off), status 0.
#pragma once

#include "ticklog/record_rules.h"

// The most dated lines one import takes, and so the most records it can
// add: the days of the years the log's dates can name, since each date
// must be later than the one before it.
constexpr int kMaxImportRecords = kLogYearDays;

// `column` is --column's value, or nullptr. Returns the exit status; ends
// the process on the failures of terminal/failure.h (FILE or TICK.PRN that
// cannot be opened or read: status 2; a failed write: status 1; a column
// that does not exist or a header that names one twice: a usage error,
// status 2).
int runImport(const char* fileName, const char* column);
