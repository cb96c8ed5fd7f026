// Which dates are days of the calendar, in the forms the program reads:
// the log's, mm/dd/yy, m/d/yy, mm/dd/yyyy, m/d/yyyy (the month and the day
// each of one digit or two) and yyyy-mm-dd; and beside them, in a file of
// readings, yyyy/mm/dd, dd.mm.yyyy (always day first), yyyy-mm-dd followed
// by a time of day, the slash forms day first where the file is read so,
// and Unix seconds in a time column. Each is a real day of the Gregorian
// calendar within the years the log's dates can name (kFirstLogYear to
// kLastLogYear; two-digit years put in their century by yearOfTwoDigits).
// A day is written out in the log's form, in ISO 8601 or in the form it
// was read in. The import reads its files' dates by these rules, matches
// them with the log's dates, quotes them as its file has them and writes
// them in the log's form; the export writes each record's day in ISO 8601
// by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "text/decimal.h"
#include "text/text_writer.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"

// A day as one number that orders days as the calendar does: yyyymmdd; and
// the day such a number names.
constexpr int32_t dayNumberOf(const LogDate& date) { return date.year * 10000 + date.month * 100 + date.day; }
constexpr LogDate dateOfDayNumber(int32_t day) { return LogDate{day / 10000, day / 100 % 100, day % 100}; }

enum class DateReading : unsigned char {
  ok,
  notADate,        // none of the forms
  notCalendarDay,  // the form, but no day of the calendar (02/30/93)
  beforeLogYears,  // a day, but before the years the log's dates can name
  afterLogYears,   // a day, but after them
  looksDayFirst,   // read month first, a month over 12 whose day-first reading is a day (13/01/2023)
};

// How a date of one of the forms is written: its order, and the digits of
// its month and of its day (1 or 2) and of its year (2 or 4). A day written
// in the form it was read in (putDateOfForm) is the text it was read from,
// so a message can quote a date it kept only as a day: but for a time of
// day after a date, which is not kept, and Unix seconds, written as their
// day in ISO 8601.
enum class DateStyle : unsigned char {
  monthFirst,  // mm/dd/yy and its kin
  dayFirst,    // dd/mm/yy and its kin (--day-first)
  iso,         // yyyy-mm-dd, with or without a time of day after it
  isoSlashes,  // yyyy/mm/dd
  dotted,      // dd.mm.yyyy
  unixTime,    // seconds since 1970-01-01 00:00 UTC
};
struct DateForm {
  unsigned char style : 3;  // a DateStyle
  unsigned char monthDigits : 2;
  unsigned char dayDigits : 2;
  unsigned char fourDigitYear : 1;
};
constexpr DateForm dateFormOf(DateStyle style, int monthDigits, int dayDigits, bool fourDigitYear) {
  return DateForm{.style = static_cast<unsigned char>(style),
                  .monthDigits = static_cast<unsigned char>(monthDigits),
                  .dayDigits = static_cast<unsigned char>(dayDigits),
                  .fourDigitYear = fourDigitYear};
}
constexpr DateForm kLogDateForm = dateFormOf(DateStyle::monthFirst, 2, 2, false);   // mm/dd/yy
constexpr DateForm kIsoDateForm = dateFormOf(DateStyle::iso, 2, 2, true);           // yyyy-mm-dd
constexpr DateForm kChartDateForm = dateFormOf(DateStyle::monthFirst, 2, 2, true);  // mm/dd/yyyy
inline DateStyle styleOf(DateForm form) { return static_cast<DateStyle>(form.style); }

// Reads the whole of the `length` bytes at `text` as a date of the log's
// forms; `form`, when given, gets its form (whenever the text has one).
DateReading readDateOfAnyForm(const char* text, size_t length, LogDate& date, DateForm* form = nullptr);

// Whether the text has one of the log's forms, a day of the calendar or not.
bool hasAnyDateForm(const char* text, size_t length);

// How a file of readings has its dates: its slash forms day first
// (--day-first), and whether its column is a time column, whose whole
// numbers are Unix seconds, the day being the UTC day of the stamp (a
// stamp at a midnight east of UTC is the day before).
struct DateRules {
  bool dayFirst = false;
  bool unixSeconds = false;
};

// Reads the whole of the `length` bytes at `text` as a date of a file of
// readings: the log's forms and the file's. `form` gets its form whenever
// the text has one. A date read month first whose month is over 12 and
// whose day-first reading is a day of the calendar looks day first.
DateReading readFileDate(const char* text, size_t length, const DateRules& rules, LogDate& date, DateForm& form);

// Whether the text has one of a file's forms, a day of the calendar or not.
bool hasFileDateForm(const char* text, size_t length, const DateRules& rules);

// Whether the text is a date of one of the forms and a day of the log's years.
inline bool readCalendarDate(const char* text, size_t length, LogDate& date) {
  return readDateOfAnyForm(text, length, date) == DateReading::ok;
}

// A day written out: its characters at `to`, no zero behind them, and their
// end returned. The day is one of the log's years (isLogYear).
// mm/dd/yy, as the log holds a date: 8 characters.
inline char* putLogDate(char* to, const LogDate& date) {
  to = putTwoDigits(to, date.month);
  *to++ = '/';
  to = putTwoDigits(to, date.day);
  *to++ = '/';
  return putTwoDigits(to, date.year % 100);
}
// yyyy-mm-dd, ISO 8601, as the export and the import's messages write a
// day: 10 characters.
inline char* putIsoDate(char* to, const LogDate& date) {
  to = putTwoDigits(to, date.year / 100);
  to = putTwoDigits(to, date.year % 100);
  *to++ = '-';
  to = putTwoDigits(to, date.month);
  *to++ = '-';
  return putTwoDigits(to, date.day);
}
// The day in `form`: at most 10 characters.
char* putDateOfForm(char* to, const LogDate& date, DateForm form);

// A record of the log whose date is a day of the calendar, as the reading
// rules (tick_record.h) take it and readCalendarDate reads its whole date
// text: its day, its line (counted by line ends, so a long line read in
// chunks is one line), its date text, and its tick when it has one. The
// import, add and the check know the log's days by this one reading.
struct DatedRecord {
  int32_t day = 0;
  int64_t line = 0;
  const char* dateText = "";
  size_t dateLength = 0;
  bool hasTick = false;
  int16_t tick = 0;
};

// The latest calendar date among the records read so far, as a day number
// (0 while there is none), its line and its text as the log holds it:
// noteLatest takes each record in turn.
struct LatestDate {
  int32_t day = 0;
  int64_t line = 0;
  char text[kDateTextSize] = {};
};
inline void noteLatest(LatestDate& latest, const DatedRecord& record) {
  if (record.day <= latest.day) return;
  latest.day = record.day;
  latest.line = record.line;
  std::memcpy(latest.text, record.dateText, record.dateLength + 1);
}

// A reading of a day the log holds is matched with the log's first record
// of that day, by the import and by add: it is there already when that
// record has the reading's tick (its value as the evaluation reads it);
// with another tick, or none, it differs, and neither puts it in.
inline bool holdsTick(const DatedRecord& first, int16_t tick) { return first.hasTick && first.tick == tick; }

// How both say which record holds the day: "line L of TICK.PRN with TICK"
// ("with no tick" for a record without one).
void putHeldRecord(TextWriter& out, const DatedRecord& first);

// A date out of order, one rule for the check and add: a record whose day
// is earlier than that of the dated record before it (not the latest so
// far, so that one date typed wrong names one line, not every line after
// it). Each names the record it is compared with by its line and its date
// text. noteDateBefore takes each dated record in turn.
struct DateBefore {
  int32_t day = 0;  // 0 while there is none
  int64_t line = 0;
  char text[kDateTextSize] = {};
};
inline bool isEarlierThanBefore(const DateBefore& before, int32_t day) { return before.day > day; }
inline void noteDateBefore(DateBefore& before, const DatedRecord& record) {
  before.day = record.day;
  before.line = record.line;
  std::memcpy(before.text, record.dateText, record.dateLength + 1);
}

// Reads `log`, open for reading, to its end (or a read error: the caller
// asks the file), calling each(const DatedRecord&) for every record whose
// date is a day of the calendar: the one reading of the log's dates that
// the import and add match theirs with.
template <typename Each>
void forEachDatedRecord(TextFile& log, Each&& each) {
  char chunk[kTickLineSize];
  size_t length = 0;
  int64_t lineOfNext = 1;
  while (readTickLine(log, chunk, &length)) {
    DatedRecord record;
    record.line = lineOfNext;
    if (length > 0 && chunk[length - 1] == '\n') ++lineOfNext;
    char dateText[kDateTextSize] = "";
    char tickText[kTickTextSize] = "";
    const int fields = parseTickRecord(chunk, dateText, tickText);
    record.dateText = dateText;
    record.dateLength = std::strlen(dateText);
    LogDate date;
    if (fields == 0 || !readCalendarDate(dateText, record.dateLength, date)) continue;
    record.day = dayNumberOf(date);
    record.hasTick = fields == 2;
    record.tick = tickValueOf(tickText);
    each(static_cast<const DatedRecord&>(record));
  }
}
