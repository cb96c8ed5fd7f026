/*
 * Takes the chunks that readTickFields cannot split in place through the plain reading rules, then
 * lays their fields out in the same columns.
 */
#include "ticklog/tick_fields.h"

#include <cstring>

#include "text/word_scan.h"
#include "ticklog/tick_record.h"

int readTickFieldsWordByWord(TextFile& log, char* lineBuffer, DateText& date, TickText& tick, int16_t& tickValue) {
  if (!readTickLine(log, lineBuffer)) return -1;
  char dateText[kDateTextSize];
  char tickText[kTickTextSize];
  int fields = parseTickRecord(lineBuffer, dateText, tickText);
  if (fields >= 1) {
    std::memset(date, ' ', kDateColumns);
    rightAlign(date, kDateColumns, dateText);
  }
  if (fields == 2) {
    // The zero behind the 7 columns is not blanked, since it ends the tick text.
    std::memset(tick, ' ', kTickColumns);
    rightAlign(tick, kTickColumns, tickText);
    tickValue = tickValueOf(tickText);
  }
  return fields;
}
