// zephalon export: TICK.PRN and what its evaluation makes of it, one row per
// record, in TICKS.CSV (RFC 4180: CR LF, fields quoted where they hold a
// comma, a quote or a line break), for spreadsheets and databases:
//
//   date,typed,tick,trend,indicator
//
// date: the record's date in ISO 8601 (yyyy-mm-dd) when its text is a day
// of the calendar (ticklog/log_calendar.h), else empty; typed: the date
// text as the report shows it, bytes that are no UTF-8 as "?"; tick: the
// tick value the evaluation reads; trend and indicator: the values the
// evaluation gives that record (the indicator with the four decimals of
// SPRDSHT.FIL), empty where it gives none. The log is evaluated with the
// evaluation's own steps from a fresh ring, as a first evaluation of a run
// has it, so the indicator column is the series that SPRDSHT.FIL gets.
#pragma once

constexpr const char* kExportName = "TICKS.CSV";

// Writes TICKS.CSV under the folder's exclusive lock, through the
// temporary file TICKS.TMP. Returns the exit status, 0; ends the process
// when TICK.PRN cannot be opened or read (status 2) or TICKS.CSV cannot be
// written (status 1), leaving any earlier TICKS.CSV whole and no
// temporary file behind.
int runExport();
