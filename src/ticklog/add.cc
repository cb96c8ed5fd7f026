#include "ticklog/add.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/text_writer.h"
#include "ticklog/dialogue.h"
#include "ticklog/log_append.h"
#include "ticklog/log_calendar.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"

namespace {

TextFile tickLog;  // static storage: its buffer is large

// What the log holds of the day of a record to be added, read once before
// it is added: its first record of that day, if any, and the dated record
// before the new one (the log's last), for the order of the dates.
struct DayInLog {
  bool held = false;
  DatedRecord first;  // its date text is not kept
  DateBefore before;
};

DayInLog findDayInLog(int32_t day) {
  DayInLog found;
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) {
    if (failureOf(tickLog).error == ENOENT) return found;  // a new log holds no day
    failOn(tickLog);
  }
  forEachDatedRecord(tickLog, [&](const DatedRecord& record) {
    if (!found.held && record.day == day) {
      found.held = true;
      found.first = record;
      found.first.dateText = "";
    }
    noteDateBefore(found.before, record);
  });
  // A log that cannot be read to its end cannot say whether it holds the day.
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  return found;
}

// "zephalon: DATE is line L of TICK.PRN with TICK", the start of what add
// says of a day the log holds.
void putHeldDay(TextWriter& out, const char* date, const DatedRecord& first) {
  put(out, "zephalon: ");
  put(out, date);
  put(out, " is ");
  putHeldRecord(out, first);
}

}  // namespace

int runAdd(const char* date, const char* tick) {
  // Judged before anything is opened: a refused record leaves no trace.
  const size_t dateLength = std::strlen(date);
  if (!isTypedDate(date, dateLength)) {
    errorWrite(kDateRefused);
    return 1;
  }
  int16_t tickValue = 0;
  if (!readTypedTick(tick, std::strlen(tick), tickValue)) {
    errorWrite(kTickRefused);
    return 1;
  }
  LogDate typed;
  readCalendarDate(date, dateLength, typed);  // a typed date is a day of the calendar
  const int32_t day = dayNumberOf(typed);
  const DayInLog found = findDayInLog(day);
  char text[256];
  TextWriter said = writerOver(text);
  if (found.held) {
    // A day goes in once: the same reading again (a scheduled job run
    // twice) is no change, another is refused.
    putHeldDay(said, date, found.first);
    if (holdsTick(found.first, tickValue)) {
      put(said, " already: nothing added\n");
      errorWrite(textOf(said));
      return 0;
    }
    put(said, ", not ");
    putNumber(said, tickValue);
    put(said,
        ": nothing added (to change it: zephalon undo if it is the last record, else an editor, then zephalon "
        "check)\n");
    errorWrite(textOf(said));
    return 1;
  }
  const LogAddition added = appendRecord(tickLog, date, tickValue);
  if (added.hiddenLine > 0) {
    // Behind such an end-of-file mark no reader would ever see the record.
    sayHiddenByEofMark(added.hiddenLine);
    return 1;
  }
  if (!added.ok) failOn(added.failure, added.name);
  if (isEarlierThanBefore(found.before, day)) {
    put(said, "zephalon: note: ");
    put(said, date);
    put(said, " is earlier than line ");
    putNumber(said, found.before.line);
    put(said, "'s ");
    put(said, found.before.text);
    put(said, " (added; see zephalon check)\n");
    errorWrite(textOf(said));
  }
  return 0;
}
