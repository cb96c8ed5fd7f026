// zephalon import FILE [--column NAME|N] [--date-column NAME|N]
// [--day-first] [--merge]: readings from a CSV or plain text export (or
// from standard input, FILE "-") added to TICK.PRN in the log's own form; a
// history that overlaps the log adds what is new.
//
// FILE is read and judged whole before anything of the folder is touched:
// each line (import_line.h: its fields, its date, its reading), then the
// order of the dates of every line whose date reads, which must rise from
// line to line (a file wholly newest first is taken in reverse). Days
// without a reading and days the log's years cannot name are left out and
// take no room. Then, under the folder's lock (taken by the import itself,
// not while FILE is read), each row is matched by its day with the log: a
// day the log holds with the row's tick is skipped, with another tick
// refused; a day before the log's latest that it lacks is left out; the rows
// after the latest date are added. Each kind of line refused and each kind
// left out is named as FILE:LINE: message on standard error for its first
// few lines, then counted in one line. Any line refused, or every row left
// out, means "nothing imported", status 1, and the log untouched.
// Otherwise the rows that go in are appended behind the log's end repair
// (ticklog/log_append.h), under the journal, synced, and "N records added
// to TICK.PRN; M rows already in it; K rows without a reading ... left
// out." goes to standard output (the parts of no rows left off), status 0.
//
// --merge puts the rows of days the log lacks before its latest date in
// too, each at its place by date, into a log whose every line is one dated
// record with a tick, its dates rising (else it is refused, its lines named
// in the check's words): the log as it was is kept whole in ZEPHALON.BAK,
// then the log is written anew, its own bytes as they stood with the rows
// between its lines, each file by an atomic replace; the summary says how
// many went before the log's first record, between and after its last.
#pragma once

#include "ticklog/record_rules.h"

// The most dated lines one import takes, and so the most records it can
// add: the days of the years the log's dates can name, since each date
// must be later than the one before it. A row left out takes no room.
constexpr int kMaxImportRecords = kLogYearDays;

// The log as it was before the latest merge that changed it.
constexpr const char* kBackupName = "ZEPHALON.BAK";

struct ImportOptions {
  const char* file = "";             // FILE, "-" for standard input
  const char* column = nullptr;      // --column's value, or nullptr
  const char* dateColumn = nullptr;  // --date-column's value, or nullptr
  bool dayFirst = false;             // --day-first
  bool merge = false;                // --merge
};

// Returns the exit status; ends the process on the failures of
// terminal/failure.h (FILE or TICK.PRN that cannot be opened or read:
// status 2; a failed write: status 1; a column that does not exist or a
// header that names one twice: a usage error, status 2). `lockFolder`
// takes the folder's exclusive lock (true) and releases it (false), as the
// frame gives it (app/frame.h, lockFolderForRecord).
int runImport(const ImportOptions& options, void (*lockFolder)(bool locked));
