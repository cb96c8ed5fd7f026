/*
 * Parses the N of --last, counts the log's records by reading it through, and gives a date its
 * title text; the functions share no state.
 */
#include "evaluation/shown_records.h"

#include <cstring>

#include "terminal/failure.h"
#include "ticklog/log_calendar.h"
#include "ticklog/tick_fields.h"
#include "ticklog/tick_record.h"

bool readLastCount(const char* text, int64_t& count) {
  const size_t length = std::strlen(text);
  int64_t value = 0;
  for (size_t at = 0; at < length; ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    const int64_t digit = text[at] - '0';
    // The limit is tested before multiplying, so nothing overflows; once at INT64_MAX the value
    // stays there, while later characters are still checked.
    value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;  // beyond any log: all of it
  }
  // "000" fails here too: firstShownRecord takes 0 as all records.
  if (length == 0 || value == 0) return false;
  count = value;
  return true;
}

int64_t countLogRecords(TextFile& log) {
  if (!openTextFile(log, kTickLogName, FileMode::read)) failOn(log);
  int64_t records = 0;
  char lineBuffer[kTickLineSize];
  DateText date;
  TickText tick;
  int16_t value = 0;
  clearTickFields(date, tick);
  while (readTickFields(log, lineBuffer, date, tick, value) >= 0) ++records;
  // The loop also ends at a read error, which would otherwise pass for a shorter log.
  if (hasFailed(log)) failOn(log);
  closeTextFile(log);
  return records;
}

TitleDate titleDateOf(const DateText& text) {
  const size_t start = dateTextStart(text);
  TitleDate date;
  LogDate day;
  if (readCalendarDate(text + start, kDateColumns - start, day)) {
    char* const bytes = reinterpret_cast<char*>(date.bytes);
    date.length = static_cast<size_t>(putDateOfForm(bytes, day, kChartDateForm) - bytes);
    return date;
  }
  // No closing zero is added here: length alone bounds the text.
  date.length = kDateColumns - start;
  std::memcpy(date.bytes, text + start, date.length);
  return date;
}
