#include "ticklog/entry.h"

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "ticklog/tick_record.h"

namespace {

bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// The log is held in static storage: its buffer is large.
TextFile tickLog;

}  // namespace

bool isValidDate(const char* dateLine, size_t length) {
  const unsigned char* date = reinterpret_cast<const unsigned char*>(dateLine);
  // "dd/dd/dd": a shorter line always fails.
  if (length < 8) return false;
  const bool digits = isDigit(date[0]) && isDigit(date[1]) && isDigit(date[3]) && isDigit(date[4]) &&
                      isDigit(date[6]) && isDigit(date[7]);
  if (!digits || date[2] != '/' || date[5] != '/') return false;
  // A blank after the eighth character would make the reader take the rest
  // as the tick text, a control byte (a zero byte too) would not survive
  // the log, and a byte beyond ASCII would shift the report's columns.
  for (size_t at = 8; at < length; ++at) {
    if (date[at] <= ' ' || date[at] >= 0x7F) return false;
  }
  return true;
}

bool isCalendarDate(const char* dateLine) {
  auto number = [&](int at) { return (dateLine[at] - '0') * 10 + (dateLine[at + 1] - '0'); };
  const int month = number(0);
  const int day = number(3);
  const int year = number(6);
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  return !(month == 2 && day == 29 && year % 4 != 0);
}

bool readTickInput(const char* tickLine, size_t length, int16_t& tickValue) {
  // A number or nothing: blanks, an optional sign, digits, blanks. A typed
  // "3OO" or "1,250" is refused rather than stored as 3 or 1.
  const unsigned char* at = reinterpret_cast<const unsigned char*>(tickLine);
  const unsigned char* const end = at + length;
  auto skipBlanks = [&] {
    while (at < end && (*at == ' ' || *at == '\t')) ++at;
  };
  skipBlanks();
  bool negative = false;
  if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
  // A typed line holds at most 7 characters, so this cannot overflow.
  int32_t magnitude = 0;
  const unsigned char* digits = at;
  while (at < end && isDigit(*at)) magnitude = magnitude * 10 + (*at++ - '0');
  const bool anyDigit = at != digits;
  skipBlanks();
  if (!anyDigit || at != end) return false;
  int32_t value = negative ? -magnitude : magnitude;
  if (value == 0 || value < INT16_MIN || value > INT16_MAX) return false;
  tickValue = static_cast<int16_t>(value);
  return true;
}

void updateData() {
  if (!openTextFile(tickLog, kTickLogName, FileMode::append)) failAtMenu(tickLog);
  for (;;) {
    consoleWrite("\nDate (mm/dd/yy), (E)xit: ");
    char dateLine[kDateTextSize];
    size_t dateLength = 0;
    LineStatus dateStatus = consoleReadLine(dateLine, sizeof dateLine, dateLength);
    if (dateStatus == LineStatus::endOfInput || dateLine[0] == 'E' || dateLine[0] == 'e') break;
    if (dateStatus == LineStatus::tooLong || !isValidDate(dateLine, dateLength)) {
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
