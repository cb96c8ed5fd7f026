/*
 * appendRecord has prepareLogEnd look at the log's end before each record, then returns what
 * commitTextFile reports.
 */
#include "ticklog/log_append.h"

#include "ticklog/tick_record.h"

bool prepareLogEnd(TextFile& log) {
  int lastByte = lastByteOfFile(log);
  if (lastByte == 0x1A && dropTrailingBytes(log, 0x1A)) lastByte = lastByteOfFile(log);
  // Asked before lastByte is used to choose a line end.
  if (hasFailed(log)) return false;
  if (lastByte == '\r') {
    writeBytes(log, "\n", 1);
  } else if (lastByte >= 0 && lastByte != '\n') {
    writeText(log, "\n");
  }
  return true;
}

bool appendRecord(TextFile& log, const char* dateText, int16_t tickValue) {
  if (!prepareLogEnd(log)) return false;
  writeTickRecord(log, dateText, tickValue);
  return commitTextFile(log);
}
