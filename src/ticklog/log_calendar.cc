#include "ticklog/log_calendar.h"

namespace {

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

// The digits at `at`, at least `fewest` and at most `most` of them, as a
// number; `at` moves past them. False when there are fewer or more.
bool readDigits(const char* text, size_t length, size_t& at, size_t fewest, size_t most, int& value) {
  size_t count = 0;
  value = 0;
  while (at < length && isDigit(text[at])) {
    if (++count > most) return false;
    value = value * 10 + (text[at++] - '0');
  }
  return count >= fewest;
}

// A date's middle part at `at`, one or two digits, and the `separator`
// after it; `at` moves past both, `digits` counts the part's.
bool readMiddlePart(const char* text, size_t length, size_t& at, char separator, int& value, int& digits) {
  const size_t from = at;
  if (!readDigits(text, length, at, 1, 2, value) || at >= length || text[at] != separator) return false;
  digits = static_cast<int>(at - from);
  ++at;
  return true;
}

// Two digits at `at` (more may follow) as a number, at most `highest`;
// `at` moves past them.
bool readTwoDigits(const char* text, size_t length, size_t& at, int highest) {
  if (length - at < 2 || !isDigit(text[at]) || !isDigit(text[at + 1])) return false;
  const int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  at += 2;
  return value <= highest;
}

// A time of day after a date, from `at` to the end: "T" or a blank, hh:mm,
// :ss and a fraction of a second if given, then "Z" or an offset from UTC
// (+01:00, -0500, +01) if given. Only its form is looked at: the day is the
// date's as written.
bool isTimeOfDay(const char* text, size_t length, size_t at) {
  if (at >= length || (text[at] != 'T' && text[at] != ' ')) return false;
  ++at;
  if (!readTwoDigits(text, length, at, 23) || at >= length || text[at] != ':') return false;
  ++at;
  if (!readTwoDigits(text, length, at, 59)) return false;
  if (at < length && text[at] == ':') {
    ++at;
    if (!readTwoDigits(text, length, at, 60)) return false;
    if (at < length && (text[at] == '.' || text[at] == ',')) {
      ++at;
      const size_t digits = at;
      while (at < length && isDigit(text[at])) ++at;
      if (at == digits) return false;
    }
  }
  if (at == length) return true;
  if (text[at] == 'Z') return at + 1 == length;
  if (text[at] != '+' && text[at] != '-') return false;
  ++at;
  if (!readTwoDigits(text, length, at, 23)) return false;
  if (at < length && text[at] == ':') ++at;
  if (at == length) return true;
  return readTwoDigits(text, length, at, 59) && at == length;
}

// Unix seconds as a day: the whole text a whole number of seconds, an
// optional sign before it; its day is the UTC day, the days before 1970
// counted back (floor division). A number too large for any year named
// here stands for a year far outside them.
bool readUnixSeconds(const char* text, size_t length, LogDate& date) {
  size_t at = 0;
  const bool negative = length > 0 && text[0] == '-';
  if (length > 0 && (text[0] == '-' || text[0] == '+')) ++at;
  if (at == length) return false;
  int64_t seconds = 0;
  bool huge = false;
  for (; at < length; ++at) {
    if (!isDigit(text[at])) return false;
    if (seconds > 100000000000000) huge = true;  // past 3 million years: no need of the rest
    if (!huge) seconds = seconds * 10 + (text[at] - '0');
  }
  if (huge) {
    date = LogDate{negative ? -999999 : 999999, 1, 1};
    return true;
  }
  if (negative) seconds = -seconds;
  int64_t days = seconds / 86400;
  if (seconds % 86400 < 0) --days;
  // The civil date of a count of days from 1970-01-01, in eras of 400
  // years, as the proleptic Gregorian calendar has it.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  date.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  date.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
  return true;
}

// The form of a date, its parts read but not judged, and how it is written:
// the log's forms, and given `file`, a file's too.
bool readDateForm(const char* text, size_t length, const DateRules* file, LogDate& date, DateForm& form) {
  if (file != nullptr && file->unixSeconds && readUnixSeconds(text, length, date)) {
    form = dateFormOf(DateStyle::unixTime, 2, 2, true);
    return true;
  }
  size_t at = 0;
  int first = 0;
  if (!readDigits(text, length, at, 1, 4, first) || at >= length) return false;
  const size_t firstDigits = at;
  if (text[at] == '-') {
    // yyyy-mm-dd, and in a file a time of day after it
    if (firstDigits != 4) return false;
    date.year = first;
    ++at;
    const size_t monthAt = at;
    if (!readDigits(text, length, at, 2, 2, date.month) || at != monthAt + 2 || at >= length || text[at] != '-') {
      return false;
    }
    ++at;
    const size_t dayAt = at;
    if (!readDigits(text, length, at, 2, 2, date.day) || at != dayAt + 2) return false;
    if (at != length && (file == nullptr || !isTimeOfDay(text, length, at))) return false;
    form = kIsoDateForm;
    return true;
  }
  if (file != nullptr && text[at] == '/' && firstDigits == 4) {
    // yyyy/mm/dd
    date.year = first;
    ++at;
    int monthDigits = 0;
    if (!readMiddlePart(text, length, at, '/', date.month, monthDigits)) return false;
    const size_t dayAt = at;
    if (!readDigits(text, length, at, 1, 2, date.day) || at != length) return false;
    form = dateFormOf(DateStyle::isoSlashes, monthDigits, static_cast<int>(at - dayAt), true);
    return true;
  }
  if (file != nullptr && text[at] == '.') {
    // dd.mm.yyyy, day first always
    if (firstDigits > 2) return false;
    date.day = first;
    ++at;
    int monthDigits = 0;
    if (!readMiddlePart(text, length, at, '.', date.month, monthDigits)) return false;
    const size_t yearAt = at;
    if (!readDigits(text, length, at, 4, 4, date.year) || at != length || at != yearAt + 4) return false;
    form = dateFormOf(DateStyle::dotted, monthDigits, static_cast<int>(firstDigits), true);
    return true;
  }
  // m/d/yy, mm/dd/yyyy and the forms between; in a file read day first,
  // d/m/yy and the like
  if (firstDigits > 2 || text[at] != '/') return false;
  ++at;
  int second = 0;
  int secondDigits = 0;
  if (!readMiddlePart(text, length, at, '/', second, secondDigits)) return false;
  const size_t yearAt = at;
  int year = 0;
  if (!readDigits(text, length, at, 2, 4, year) || at != length) return false;
  const size_t yearDigits = at - yearAt;
  if (yearDigits == 3) return false;
  const bool dayFirst = file != nullptr && file->dayFirst;
  date.month = dayFirst ? second : first;
  date.day = dayFirst ? first : second;
  date.year = yearDigits == 4 ? year : yearOfTwoDigits(year);
  form = dayFirst ? dateFormOf(DateStyle::dayFirst, secondDigits, static_cast<int>(firstDigits), yearDigits == 4)
                  : dateFormOf(DateStyle::monthFirst, static_cast<int>(firstDigits), secondDigits, yearDigits == 4);
  return true;
}

// Reads a date of the log's forms, or given `file`, of a file's.
DateReading readDate(const char* text, size_t length, const DateRules* file, LogDate& date, DateForm* form) {
  LogDate read;
  DateForm readForm = kLogDateForm;  // mm/dd/yy, unless another form is read
  // The two forms most often read are taken at once: mm/dd/yy, the log's
  // own, and yyyy-mm-dd.
  const auto digit = [&](size_t at) { return isDigit(text[at]); };
  const bool plain = file == nullptr || (!file->dayFirst && !file->unixSeconds);
  if (plain && length == 8 && digit(0) && digit(1) && text[2] == '/' && digit(3) && digit(4) && text[5] == '/' &&
      digit(6) && digit(7)) {
    read.month = (text[0] - '0') * 10 + (text[1] - '0');
    read.day = (text[3] - '0') * 10 + (text[4] - '0');
    read.year = yearOfTwoDigits((text[6] - '0') * 10 + (text[7] - '0'));
  } else if (length == 10 && digit(0) && digit(1) && digit(2) && digit(3) && text[4] == '-' && digit(5) && digit(6) &&
             text[7] == '-' && digit(8) && digit(9)) {
    // yyyy-mm-dd, as data sources export their dates.
    read.year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    read.month = (text[5] - '0') * 10 + (text[6] - '0');
    read.day = (text[8] - '0') * 10 + (text[9] - '0');
    readForm = kIsoDateForm;
  } else if (!readDateForm(text, length, file, read, readForm)) {
    return DateReading::notADate;
  }
  if (form != nullptr) *form = readForm;
  if (!isCalendarDay(read.year, read.month, read.day)) {
    const bool swapped = file != nullptr && styleOf(readForm) == DateStyle::monthFirst && read.month > 12 &&
                         isCalendarDay(read.year, read.day, read.month);
    return swapped ? DateReading::looksDayFirst : DateReading::notCalendarDay;
  }
  if (read.year < kFirstLogYear) return DateReading::beforeLogYears;
  if (read.year > kLastLogYear) return DateReading::afterLogYears;
  date = read;
  return DateReading::ok;
}

}  // namespace

DateReading readDateOfAnyForm(const char* text, size_t length, LogDate& date, DateForm* form) {
  return readDate(text, length, nullptr, date, form);
}

bool hasAnyDateForm(const char* text, size_t length) {
  LogDate date;
  DateForm form = kLogDateForm;
  return readDateForm(text, length, nullptr, date, form);
}

DateReading readFileDate(const char* text, size_t length, const DateRules& rules, LogDate& date, DateForm& form) {
  return readDate(text, length, &rules, date, &form);
}

void putHeldRecord(TextWriter& out, const DatedRecord& first) {
  put(out, "line ");
  putNumber(out, first.line);
  put(out, " of TICK.PRN with ");
  if (first.hasTick) {
    putNumber(out, first.tick);
  } else {
    put(out, "no tick");
  }
}

bool hasFileDateForm(const char* text, size_t length, const DateRules& rules) {
  LogDate date;
  DateForm form = kLogDateForm;
  return readDateForm(text, length, &rules, date, form);
}

char* putDateOfForm(char* to, const LogDate& date, DateForm form) {
  const DateStyle style = styleOf(form);
  if (style == DateStyle::iso || style == DateStyle::unixTime) return putIsoDate(to, date);
  // A part of one digit is one below ten: the form was read so.
  const auto part = [&](int value, unsigned digits) {
    if (digits == 1) {
      *to++ = static_cast<char>('0' + value);
    } else {
      to = putTwoDigits(to, value);
    }
  };
  const auto year = [&] {
    if (form.fourDigitYear) to = putTwoDigits(to, date.year / 100);
    to = putTwoDigits(to, date.year % 100);
  };
  switch (style) {
    case DateStyle::isoSlashes:
      year();
      *to++ = '/';
      part(date.month, form.monthDigits);
      *to++ = '/';
      part(date.day, form.dayDigits);
      return to;
    case DateStyle::dotted:
    case DateStyle::dayFirst:
      part(date.day, form.dayDigits);
      *to++ = style == DateStyle::dotted ? '.' : '/';
      part(date.month, form.monthDigits);
      *to++ = style == DateStyle::dotted ? '.' : '/';
      year();
      return to;
    default:
      part(date.month, form.monthDigits);
      *to++ = '/';
      part(date.day, form.dayDigits);
      *to++ = '/';
      year();
      return to;
  }
}
