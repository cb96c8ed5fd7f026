#include "ticklog/entry.h"

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "ticklog/log_append.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"

namespace {

// The log is held in static storage: its buffer is large.
TextFile tickLog;

}  // namespace

void updateData(void (*holdForRecord)(bool hold)) {
  // Made, when it is missing, under the lock.
  holdForRecord(true);
  if (!openTextFile(tickLog, kTickLogName, FileMode::append)) failChoice(tickLog);
  holdForRecord(false);
  for (;;) {
    consoleWrite("\nDate (mm/dd/yy), (E)xit: ");
    char dateLine[kDateTextSize];
    size_t dateLength = 0;
    LineStatus dateStatus = consoleReadLine(dateLine, sizeof dateLine, dateLength);
    if (dateStatus == LineStatus::endOfInput || dateLine[0] == 'E' || dateLine[0] == 'e') break;
    if (dateStatus == LineStatus::tooLong || !isTypedDate(dateLine, dateLength)) {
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
      consoleWrite(kTickRefused);
      continue;
    }
    // The folder is locked while the record is added, not while the user
    // types: another copy of the program may have added to the log
    // meanwhile, so its end is looked at each time.
    holdForRecord(true);
    if (!appendRecord(tickLog, dateLine, tickValue)) failChoice(tickLog);
    holdForRecord(false);
  }
  if (!closeTextFile(tickLog)) failChoice(tickLog);
}
