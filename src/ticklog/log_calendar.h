// Which dates of the log are days of the calendar: a date text that is
// wholly mm/dd/yy or mm/dd/yyyy, within the years the log's dates can name,
// and a real day of that year. The import orders its records after the
// latest such date of the log; the export writes each one's ISO 8601 form.
#pragma once

#include <cstddef>

#include "ticklog/record_rules.h"

inline bool readCalendarDate(const char* text, size_t length, LogDate& date) {
  return length > 0 && readLogDate(text, length, date) == length && isLogYear(date.year) &&
         isCalendarDay(date.year, date.month, date.day);
}
