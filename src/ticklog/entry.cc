#include "ticklog/entry.h"

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"

namespace {

// The log is held in static storage: its buffer is large.
TextFile tickLog;

}  // namespace

void updateData() {
  if (!openTextFile(tickLog, kTickLogName, FileMode::append)) failAtMenu(tickLog);
  for (;;) {
    consoleWrite("\nDate (mm/dd/yy), (E)xit: ");
    char dateLine[kDateTextSize];
    size_t dateLength = 0;
    LineStatus dateStatus = consoleReadLine(dateLine, sizeof dateLine, dateLength);
    if (dateStatus == LineStatus::endOfInput || dateLine[0] == 'E' || dateLine[0] == 'e') break;
    if (dateStatus == LineStatus::tooLong || !hasDateForm(dateLine, dateLength)) {
      consoleWrite("\nError in Date input.\n");
      continue;
    }
    consoleWrite("Tick (ie; 300 or -300): ");
    char tickLine[kTickTextSize];
    size_t tickLength = 0;
    LineStatus tickStatus = consoleReadLine(tickLine, sizeof tickLine, tickLength);
    if (tickStatus == LineStatus::endOfInput) break;
    int16_t tickValue = 0;
    if (tickStatus == LineStatus::tooLong || !readTickInput(tickLine, tickLength, tickValue)) {
      consoleWrite("\nError in Tick input.\n");
      continue;
    }
    // The folder is locked while the record is added, not while the user
    // types: another copy of the program may have added to the log
    // meanwhile, so its end is looked at each time.
    lockFolder(FolderLock::exclusive);
    // An old editor's end mark at the end of the log would hide every
    // record added behind it from the reader, and a last line without its
    // line end would run into the new record and spoil both readings.
    int lastByte = lastByteOfFile(tickLog);
    if (lastByte == 0x1A && dropTrailingBytes(tickLog, 0x1A)) lastByte = lastByteOfFile(tickLog);
    if (hasFailed(tickLog)) failAtMenu(tickLog);
    // A last line that ends in a lone CR lacks only its LF.
    if (lastByte == '\r') {
      writeBytes(tickLog, "\n", 1);
    } else if (lastByte >= 0 && lastByte != '\n') {
      writeText(tickLog, "\n");
    }
    writeTickRecord(tickLog, dateLine, tickValue);
    if (!commitTextFile(tickLog)) failAtMenu(tickLog);
    unlockFolder();
  }
  if (!closeTextFile(tickLog)) failAtMenu(tickLog);
}
