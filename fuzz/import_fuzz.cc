#include <cstring>
#include <string>

#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "import/import_line.h"
#include "ticklog/log_calendar.h"

namespace {

bool isSeparator(char byte, Separator separator) {
  switch (separator) {
    case Separator::comma: return byte == ',';
    case Separator::semicolon: return byte == ';';
    case Separator::tab: return byte == '\t';
    case Separator::blanks: return byte == ' ' || byte == '\t';
  }
  return false;
}

// A date read is a day of the log's years, written in the form it was read
// in it is its text again, and the log's own form of it (mm/dd/yy, as the
// import writes it) reads back as the same day.
void checkDate(const char* text, size_t length) {
  LogDate date;
  DateForm form = kLogDateForm;
  if (readDateOfAnyForm(text, length, date, &form) != DateReading::ok) return;
  char written[16];
  FUZZ_CHECK(std::string(written, putDateOfForm(written, date, form)) == std::string(text, length),
             "a date read, written in its form, is its text");
  FUZZ_CHECK(isLogYear(date.year) && isCalendarDay(date.year, date.month, date.day), "a date read is a day");
  char typed[9] = {static_cast<char>('0' + date.month / 10),     static_cast<char>('0' + date.month % 10), '/',
                   static_cast<char>('0' + date.day / 10),       static_cast<char>('0' + date.day % 10),   '/',
                   static_cast<char>('0' + date.year / 10 % 10), static_cast<char>('0' + date.year % 10),  '\0'};
  LogDate again;
  FUZZ_CHECK(readCalendarDate(typed, 8, again), "the log's form of a date read is a calendar date");
  FUZZ_CHECK(again.year == date.year && again.month == date.month && again.day == date.day,
             "the log's form of a date reads back as the same day");
  FUZZ_CHECK(hasAnyDateForm(text, length), "a date read has a date's form");
}

// A tick read is one the dialogue would take.
void checkTick(const char* text, size_t length) {
  int16_t tick = 0;
  if (readImportTick(text, length, tick) != TickReading::ok) return;
  FUZZ_CHECK(tick != 0, "a tick read is not 0");
  const std::string digits = std::to_string(tick);
  int16_t again = 0;
  FUZZ_CHECK(readTickInput(digits.data(), digits.size(), again) && again == tick, "a tick read is the dialogue's");
  FUZZ_CHECK(looksLikeNumber(text, length) || std::memchr(text, ' ', length) || std::memchr(text, '\t', length),
             "a tick read looks like a number");
}

}  // namespace

void checkImport(const uint8_t* data, size_t size) {
  // The bytes as one line of a file, up to its first LF, at most the
  // longest line taken.
  std::string line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, line.find('\n'));
  if (line.size() > kImportLineSize) line.resize(kImportLineSize);
  const std::string original = line;
  for (Separator separator : {Separator::comma, Separator::semicolon, Separator::tab, Separator::blanks}) {
    line = original;
    static SplitLine split;
    splitFields(line.data(), line.size(), separator, split);
    const size_t kept = split.count < kMaxImportFields ? split.count : kMaxImportFields;
    size_t end = 0;
    for (size_t i = 0; i < kept; ++i) {
      const FieldSpan field = split.fields[i];
      FUZZ_CHECK(field.start >= end && field.start + field.length <= line.size(), "fields in order, in the line");
      end = field.start + field.length;
      const char* text = line.data() + field.start;
      // A field of a line without quotes holds no separator and no
      // padding at its ends.
      if (original.find('"') == std::string::npos) {
        for (size_t at = 0; at < field.length; ++at) {
          FUZZ_CHECK(!isSeparator(text[at], separator), "an unquoted field holds no separator");
        }
        if (field.length > 0) {
          FUZZ_CHECK(text[0] != ' ' && text[field.length - 1] != ' ', "no blank at a field's ends");
        }
      }
      checkDate(text, field.length);
      checkTick(text, field.length);
    }
    if (split.fault == SplitFault::none && original.find('"') == std::string::npos && separator != Separator::blanks) {
      size_t separators = 0;
      for (char byte : original) separators += isSeparator(byte, separator);
      FUZZ_CHECK(split.count == separators + 1, "one field more than separators");
    }
    isHeaderLine(line.data(), split);
  }
  separatorOf(original.data(), original.size());
}
