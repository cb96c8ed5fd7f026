#include "ticklog/add.h"

#include <cstring>

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "ticklog/dialogue.h"
#include "ticklog/log_append.h"
#include "ticklog/log_calendar.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"
#include "text/text_writer.h"

namespace {

TextFile tickLog;  // static storage: its buffer is large

// A record that goes in but not at the end of the log's days: dated on a
// day the log holds already, or earlier than its latest. The dialogue takes
// it as typed (the check names it); add says so, once, and adds it.
// Puts the note in `note` (empty when there is none), from the log as it
// stands before the record is added.
void noteWhereTheDateStands(const char* date, size_t dateLength, TextWriter& note) {
  LogDate typed;
  readLogDate(date, dateLength, typed);
  const int32_t day = dayNumberOf(typed);
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) return;  // nothing there to stand beside
  LatestDate latest;
  int64_t sameDayLine = 0;
  forEachDatedRecord(tickLog, [&](const DatedRecord& record) {
    noteLatest(latest, record);
    if (record.day == day && sameDayLine == 0) sameDayLine = record.line;
  });
  const bool read = !hasFailed(tickLog);
  closeTextFile(tickLog);
  if (!read || (sameDayLine == 0 && day > latest.day)) return;
  put(note, "zephalon: note: ");
  put(note, date);
  if (sameDayLine > 0) {
    put(note, " is the same date as line ");
    putNumber(note, sameDayLine);
  } else {
    put(note, " is earlier than line ");
    putNumber(note, latest.line);
    put(note, "'s ");
    put(note, latest.text);
  }
  put(note, " (added; see zephalon check)\n");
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
  char noteText[160];
  TextWriter note = writerOver(noteText);
  noteWhereTheDateStands(date, dateLength, note);
  const LogAddition added = appendRecord(tickLog, date, tickValue);
  if (added.hiddenLine > 0) {
    // Behind such an end mark no reader would ever see the record.
    sayHiddenByEndMark(added.hiddenLine);
    return 1;
  }
  if (!added.ok) failOn(added.failure, added.name);
  if (note.length > 0) errorWrite(textOf(note));
  return 0;
}
