// What a good record of the log is, beside what the reader makes of any line
// (tick_record.h): the form of a date the dialogue takes, the calendar and
// the century of the log's two-digit years, and the rule of a typed tick.
// The dialogue, the check and every command that judges or writes dates and
// ticks use these, and no other copy of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/text_writer.h"

// ------------------------------------------------------------------ dates

// The date's form, as the dialogue takes a typed date: digits at positions
// 0, 1, 3, 4, 6 and 7, "/" at 2 and 5, and after position 7 printable ASCII
// only (white space would split the record on reading, a control byte would
// not survive the log, and a byte beyond ASCII would shift the report). It
// says nothing of the calendar: "99/99/99" has the form.
bool hasDateForm(const char* date, size_t length);

// The years a date of the log can name: its two digits read as POSIX's %y
// reads them, 69 to 99 as 1969 to 1999 and 00 to 68 as 2000 to 2068. The
// one home of these years: the import's limit, the check's slots and every
// message that names them are made from this pair.
constexpr int kFirstLogYear = 1969;
constexpr int kLastLogYear = 2068;
static_assert(kLastLogYear - kFirstLogYear == 99, "two digits name a hundred years");
constexpr int yearOfTwoDigits(int twoDigits) {
  constexpr int kFirstCentury = kFirstLogYear / 100 * 100;
  return twoDigits >= kFirstLogYear % 100 ? kFirstCentury + twoDigits : kFirstCentury + 100 + twoDigits;
}
constexpr bool isLogYear(int year) { return year >= kFirstLogYear && year <= kLastLogYear; }

// The log's years as messages name them: "1969 to 2068".
void putLogYears(TextWriter& out);

// The Gregorian calendar: every fourth year a leap year, but not a century
// unless it is divisible by 400.
constexpr bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The days of `month` (1 to 12) in `year`.
constexpr int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Whether month `month` and day `day` of `year` are a day of the calendar.
constexpr bool isCalendarDay(int year, int month, int day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

// The days of the log's years, as many as the dates it can name.
constexpr int kLogYearDays = [] {
  int days = 0;
  for (int year = kFirstLogYear; year <= kLastLogYear; ++year) days += isLeapYear(year) ? 366 : 365;
  return days;
}();

// A date as the log writes it: mm/dd/yy, or mm/dd/yyyy.
struct LogDate {
  int year = 0;  // a two-digit year already put in its century
  int month = 0;
  int day = 0;
};

// Reads a date at the start of the `length` bytes at `text`: two digits,
// "/", two digits, "/", and the year: four digits when exactly four follow
// (mm/dd/yyyy), else two (mm/dd/yy, by yearOfTwoDigits). Returns the bytes
// of the date, 8 or 10, after which anything may follow; or 0 when the text
// starts with neither form. Whether it is a day of the calendar is
// isCalendarDay's to say.
size_t readLogDate(const char* text, size_t length, LogDate& date);

// ------------------------------------------------------------------ ticks

// The typed tick's value: not 0, and within -32768..32767.
constexpr bool isTypedTickValue(int64_t value) { return value != 0 && value >= INT16_MIN && value <= INT16_MAX; }

// The typed tick's rule: a number or nothing. Blanks (spaces and tabs), an
// optional sign, at least one digit, blanks; its value not 0 and within
// -32768..32767. Anything else ("300abc", "1e3", "- 5", a zero byte among
// the `length` characters) is refused, and `tickValue` left alone.
bool readTickInput(const char* tickLine, size_t length, int16_t& tickValue);

// A tick written "0": a reading of 0 as the import writes one (a data
// source's 0 is a reading, where a typed 0 is a slip the dialogue refuses),
// which the check therefore does not name.
inline bool isZeroReading(const char* tickText) { return tickText[0] == '0' && tickText[1] == '\0'; }

// ---------------------------------------------------------- typed records

// A date and a tick as typed, at the dialogue's prompts or to zephalon add.
// The date: mm/dd/yy with nothing after the year, or mm/dd/yyyy with a year
// of the log's window, that is a day of the calendar (a two-digit year put
// in its century by yearOfTwoDigits, so 02/29/00 is 2000's leap day): the
// dialogue takes nothing that the check would name as no date. The tick at
// most 7 characters, by the typed tick's rule.
bool isTypedDate(const char* line, size_t length);
bool readTypedTick(const char* line, size_t length, int16_t& tickValue);
