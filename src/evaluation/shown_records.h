// The records a reader of the evaluated log shows, and what it says of a
// log too short for a line: the chart and show pick their records, and word
// those notes, by these alone. Each evaluates the whole log from a fresh
// ring (evaluation_pass.h) and shows all of its records, or with --last N
// the last N.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/text_writer.h"
#include "ticklog/tick_fields.h"

// Why a short log lacks a line: the trend starts with the record after the
// ten that seed it, the indicator's first value with record 24 (the steps
// of indicator.h after those ten).
constexpr const char* kNoTrendNote = "no trend before record 11";
constexpr const char* kNoValueNote = "no indicator value before record 24";

// A record without a date of its own (and none before it either), where a
// date must be said.
constexpr const char* kNoDateText = "(no date)";

// The N of "--last N": a positive whole number in decimal digits (no sign,
// no blanks), as `count`; one beyond any log's length stands for all of it.
// False for anything else, `count` left alone.
bool readLastCount(const char* text, int64_t& count);

// The number of records in TICK.PRN, read through `log`, which is opened
// for it and closed again. Ends the process when the log cannot be opened
// or read (terminal/failure.h).
int64_t countLogRecords(TextFile& log);

// A record's date as a reader names it in its title or summary, on its axis
// and in its readout: a day of the calendar (ticklog/log_calendar.h) as
// mm/dd/yyyy, so that a long log's two-digit years of both centuries read
// in their order (12/31/1999, 01/01/2000); any other text as it stands,
// without the blanks before it. A table shows the date as typed.
struct TitleDate {
  unsigned char bytes[kDateColumns];
  size_t length = 0;
};
TitleDate titleDateOf(const DateText& text);

// How a reader names the records it shows: "N records, " ("1 record, "),
// then the dates of the first and the last of `records` records, "FIRST to
// LAST" ("FIRST" alone for one), each put by `putDate`.
inline void putRecordCount(TextWriter& out, int64_t records) {
  putNumber(out, records);
  put(out, records == 1 ? " record, " : " records, ");
}
template <typename Date, typename PutDate>
void putDateSpan(TextWriter& out, int64_t records, const Date& first, const Date& last, PutDate putDate) {
  putDate(out, first);
  if (records > 1) {
    put(out, " to ");
    putDate(out, last);
  }
}

// The first record shown, counted from 0, of a log of `records` records
// with --last `last` (0: all of them).
constexpr int64_t firstShownRecord(int64_t records, int64_t last) {
  return last > 0 && last < records ? records - last : 0;
}
