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
// in it is its text again (but for a time of day after it, and Unix
// seconds), and the log's own form of it (mm/dd/yy, as the import writes
// it) reads back as the same day.
void checkDate(const char* text, size_t length, const DateRules& rules) {
  LogDate date;
  DateForm form = kLogDateForm;
  if (readFileDate(text, length, rules, date, form) != DateReading::ok) return;
  char written[16];
  const std::string again(written, putDateOfForm(written, date, form));
  if (styleOf(form) != DateStyle::unixTime) {
    FUZZ_CHECK(std::string(text, length).rfind(again, 0) == 0, "a date read, written in its form, begins its text");
    FUZZ_CHECK(styleOf(form) == DateStyle::iso || again.size() == length, "only an ISO date has more after it");
  }
  FUZZ_CHECK(isLogYear(date.year) && isCalendarDay(date.year, date.month, date.day), "a date read is a day");
  char typed[9] = {static_cast<char>('0' + date.month / 10),     static_cast<char>('0' + date.month % 10), '/',
                   static_cast<char>('0' + date.day / 10),       static_cast<char>('0' + date.day % 10),   '/',
                   static_cast<char>('0' + date.year / 10 % 10), static_cast<char>('0' + date.year % 10),  '\0'};
  LogDate logDay;
  FUZZ_CHECK(readCalendarDate(typed, 8, logDay), "the log's form of a date read is a calendar date");
  FUZZ_CHECK(logDay.year == date.year && logDay.month == date.month && logDay.day == date.day,
             "the log's form of a date reads back as the same day");
  FUZZ_CHECK(hasFileDateForm(text, length, rules), "a date read has a date's form");
}

// A reading taken is a number in range whose digits read back as itself,
// and its text a plain number (a fraction of zeros allowed, either mark).
void checkTick(const char* text, size_t length, Separator separator) {
  const TickField field = readTickField(text, length, separator);
  int16_t tick = field.tick;
  if (field.reading == TickReading::ambiguous) {
    if (settleAmbiguous(field, field.mark) != TickReading::ok) return;
    FUZZ_CHECK(field.wholeIfDecimal, "an ambiguous tick taken is whole");
  } else if (field.reading != TickReading::ok) {
    return;
  }
  FUZZ_CHECK(!field.fraction, "a tick read has no fraction");
  const std::string digits = std::to_string(tick);
  const TickField again = readTickField(digits.data(), digits.size(), separator);
  FUZZ_CHECK(again.reading == TickReading::ok && again.tick == tick, "a tick read reads back as itself");
  std::string plain(text, length);
  for (char& byte : plain) {
    if (byte == ',') byte = '.';
  }
  while (!plain.empty() && (plain.back() == ' ' || plain.back() == '\t')) plain.pop_back();
  const size_t start = plain.find_first_not_of(" \t");
  plain = start == std::string::npos ? "" : plain.substr(start);
  FUZZ_CHECK(looksLikeNumber(plain.data(), plain.size()), "a tick read looks like a number");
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
      for (const DateRules rules : {DateRules{}, DateRules{.dayFirst = true}, DateRules{.unixSeconds = true}}) {
        checkDate(text, field.length, rules);
      }
      checkTick(text, field.length, separator);
    }
    if (split.fault == SplitFault::none && original.find('"') == std::string::npos && separator != Separator::blanks) {
      size_t separators = 0;
      for (char byte : original) separators += isSeparator(byte, separator);
      FUZZ_CHECK(split.count == separators + 1, "one field more than separators");
    }
    isHeaderLine(line.data(), split, DateRules{});
  }
  separatorOf(original.data(), original.size());
}
