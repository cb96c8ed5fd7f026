#include "ticklog/dialogue.h"

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/text_writer.h"
#include "ticklog/log_append.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"

namespace {

// The log is held in static storage: its buffer is large.
TextFile tickLog;

// Records behind an end-of-file mark that hides what follows it would never
// be read: the dialogue adds none, and says why.
[[noreturn]] void failHidden(int64_t line) {
  char text[160];
  TextWriter out = writerOver(text);
  put(out, "\n");
  putHiddenByEofMark(out, line);
  put(out, "\n");
  failOnConsole(textOf(out));
}

// Adds one record under the folder's lock, the log opened by its name for
// it: another copy of the program may have added to the log meanwhile, or
// an editor saved it as a new file.
void addRecord(void (*lockForRecord)(bool locked), const char* dateLine, int16_t tickValue) {
  lockForRecord(true);
  const LogAddition added = appendRecord(tickLog, dateLine, tickValue);
  if (added.hiddenLine > 0) failHidden(added.hiddenLine);
  if (!added.ok) failOn(added.failure, added.name);
  lockForRecord(false);
}

}  // namespace

void updateData(void (*lockForRecord)(bool locked)) {
  // The log is made when it is missing, and judged before the first
  // prompt, under the lock; it is not held open while the user types.
  lockForRecord(true);
  if (!openTextFile(tickLog, kTickLogName, FileMode::append)) failOn(tickLog);
  int64_t hiddenLine = 0;
  if (findHiddenEofMark(tickLog, hiddenLine)) failHidden(hiddenLine);
  if (hasFailed(tickLog)) failOn(tickLog);
  if (!closeTextFile(tickLog)) failOn(tickLog);
  lockForRecord(false);
  for (;;) {
    consoleWrite("\nDate (mm/dd/yy), (E)xit: ");
    char dateLine[kDateTextSize];
    size_t dateLength = 0;
    LineStatus dateStatus = consoleReadLine(dateLine, sizeof dateLine, dateLength);
    if (dateStatus == LineStatus::endOfInput || dateLine[0] == 'E' || dateLine[0] == 'e') break;
    if (dateStatus == LineStatus::tooLong || !isTypedDate(dateLine, dateLength)) {
      consoleWrite("\n");
      consoleWrite(kDateRefused);
      continue;
    }
    consoleWrite("Tick (ie; 300 or -300): ");
    char tickLine[kTickTextSize];
    size_t tickLength = 0;
    LineStatus tickStatus = consoleReadLine(tickLine, sizeof tickLine, tickLength);
    if (tickStatus == LineStatus::endOfInput) break;
    int16_t tickValue = 0;
    if (tickStatus == LineStatus::tooLong || !readTypedTick(tickLine, tickLength, tickValue)) {
      consoleWrite("\n");
      consoleWrite(kTickRefused);
      continue;
    }
    addRecord(lockForRecord, dateLine, tickValue);
  }
}
