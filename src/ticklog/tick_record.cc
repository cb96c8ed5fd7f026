#include "ticklog/tick_record.h"

#include <cstdint>
#include <cstring>

#include "text/decimal.h"
#include "text/word_scan.h"

namespace {

const unsigned char* skipBlanks(const unsigned char* from) {
  while (isBlankByte(*from)) ++from;
  return from;
}

}  // namespace

int16_t tickValueOf(const char* text) {
  // The text ends at its zero byte, which is no digit: no length is needed.
  const DecimalScan number = scanDecimal(skipBlanks(reinterpret_cast<const unsigned char*>(text)), SIZE_MAX);
  // Only the low 16 bits are kept, and the scan's low 32 bits hold them.
  const uint32_t value = number.negative ? 0u - number.magnitude : number.magnitude;
  return static_cast<int16_t>(value & 0xFFFFu);
}

int parseTickRecord(const char* line, char* dateText, char* tickText) {
  char* const fields[] = {dateText, tickText};
  return scanWords<kDateTextSize - 1, kTickTextSize - 1>(line, fields);
}

bool readTickLine(TextFile& log, char* line, size_t* length) { return readTextLine(log, line, kTickLineSize, length); }

void writeTickRecord(TextFile& log, const char* dateText, int16_t tickValue) {
  // "%8s   %d\n". The pieces gather in the file's buffer and reach the
  // system together.
  size_t dateLength = std::strlen(dateText);
  if (dateLength < 8) writeText(log, "        ", 8 - dateLength);
  writeText(log, dateText, dateLength);
  char value[32] = {' ', ' ', ' '};
  size_t length = 3 + formatDecimal(tickValue, value + 3);
  value[length++] = '\n';
  writeText(log, value, length);
}

int64_t tickRecordLength(const char* dateText, int16_t tickValue) {
  const size_t dateLength = std::strlen(dateText);
  char value[32];
  return static_cast<int64_t>((dateLength < 8 ? 8 : dateLength) + 3 + formatDecimal(tickValue, value) + 2);
}
