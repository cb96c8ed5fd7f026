/*
 * Judges dates and ticks as bytes with an explicit length, so a zero byte inside a text does not
 * end it. Both date paths begin with the same test of the first eight bytes: hasDateForm then
 * looks at what follows, while readLogDate turns the digits into numbers and reports how many
 * bytes it used. Typed input goes through these same readers and is narrowed further, a date by
 * the calendar and the log's years, a tick by its length.
 */
#include "ticklog/record_rules.h"

#include "text/decimal.h"
#include "ticklog/tick_record.h"

namespace {

bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// The two digits at `at` as a number.
int twoDigitsAt(const unsigned char* text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// "dd/dd/dd" in the first eight of the `length` bytes: a shorter text never.
bool startsWithDateForm(const unsigned char* text, size_t length) {
  // Has to come first, since the tests below read as far as text[7].
  if (length < 8) return false;
  const bool digits = isDigit(text[0]) && isDigit(text[1]) && isDigit(text[3]) && isDigit(text[4]) &&
                      isDigit(text[6]) && isDigit(text[7]);
  return digits && text[2] == '/' && text[5] == '/';
}

}  // namespace

bool hasDateForm(const char* date, size_t length) {
  const unsigned char* text = reinterpret_cast<const unsigned char*>(date);
  if (!startsWithDateForm(text, length)) return false;
  for (size_t at = 8; at < length; ++at) {
    if (text[at] <= ' ' || text[at] >= 0x7F) return false;
  }
  return true;
}

void putLogYears(TextWriter& out) {
  putNumber(out, kFirstLogYear);
  put(out, " to ");
  putNumber(out, kLastLogYear);
}

size_t readLogDate(const char* text, size_t length, LogDate& date) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  if (!startsWithDateForm(bytes, length)) return 0;
  date.month = twoDigitsAt(bytes, 0);
  date.day = twoDigitsAt(bytes, 3);
  // The length is tested before bytes[10] is read. A fifth digit makes it a two-digit year again:
  // "01/08/93250" gives 1993 and 8, "01/08/9325" gives 9325 and 10.
  const bool fourDigits =
      length >= 10 && isDigit(bytes[8]) && isDigit(bytes[9]) && (length == 10 || !isDigit(bytes[10]));
  if (fourDigits) {
    date.year = twoDigitsAt(bytes, 6) * 100 + twoDigitsAt(bytes, 8);
    return 10;
  }
  date.year = yearOfTwoDigits(twoDigitsAt(bytes, 6));
  return 8;
}

bool readTickInput(const char* tickLine, size_t length, int16_t& tickValue) {
  // A number or nothing: blanks, an optional sign, digits, blanks. A typed
  // "3OO" or "1,250" is refused rather than stored as 3 or 1.
  const unsigned char* text = reinterpret_cast<const unsigned char*>(tickLine);
  size_t at = 0;
  auto skipBlanks = [&] {
    while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
  };
  skipBlanks();
  const DecimalScan number = scanDecimal(text + at, length - at);
  at += number.length;
  skipBlanks();
  // Comparing with the length catches whatever follows the number: in "12 3" the scan and the
  // blank end at 3 of 4. The test of exact has to hold before magnitude is used as the value.
  if (number.digits == 0 || at != length || !number.exact) return false;
  // Widened before the sign is applied, so "-32768" becomes -32768, which the range takes, while
  // 32768 is refused.
  const int64_t value = number.negative ? -int64_t{number.magnitude} : int64_t{number.magnitude};
  if (!isTypedTickValue(value)) return false;
  tickValue = static_cast<int16_t>(value);
  return true;
}

bool isTypedDate(const char* line, size_t length) {
  // mm/dd/yy or mm/dd/yyyy, read whole: nothing after the year.
  LogDate date;
  // An empty line gets past the first comparison, 0 bytes read of 0, and is refused by the year,
  // which is still 0.
  return readLogDate(line, length, date) == length && isLogYear(date.year) &&
         isCalendarDay(date.year, date.month, date.day);
}

bool readTypedTick(const char* line, size_t length, int16_t& tickValue) {
  return length < kTickTextSize && readTickInput(line, length, tickValue);
}
