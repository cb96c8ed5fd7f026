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

// The form of a date, its parts read but not judged, and how it is written.
bool readDateForm(const char* text, size_t length, LogDate& date, DateForm& form) {
  size_t at = 0;
  int first = 0;
  if (!readDigits(text, length, at, 1, 4, first) || at >= length) return false;
  if (text[at] == '-') {
    // yyyy-mm-dd
    if (at != 4) return false;
    date.year = first;
    ++at;
    const size_t monthAt = at;
    if (!readDigits(text, length, at, 2, 2, date.month) || at != monthAt + 2 || at >= length || text[at] != '-') {
      return false;
    }
    ++at;
    if (!readDigits(text, length, at, 2, 2, date.day) || at != length) return false;
    form = kIsoDateForm;
    return true;
  }
  // m/d/yy, mm/dd/yyyy and the forms between
  if (at > 2 || text[at] != '/') return false;
  const size_t monthDigits = at;
  date.month = first;
  ++at;
  const size_t dayAt = at;
  if (!readDigits(text, length, at, 1, 2, date.day) || at >= length || text[at] != '/') return false;
  const size_t dayDigits = at - dayAt;
  ++at;
  const size_t yearAt = at;
  int year = 0;
  if (!readDigits(text, length, at, 2, 4, year) || at != length) return false;
  const size_t yearDigits = at - yearAt;
  if (yearDigits == 3) return false;
  form = DateForm{.monthDigits = static_cast<unsigned char>(monthDigits),
                  .dayDigits = static_cast<unsigned char>(dayDigits),
                  .yearDigits = static_cast<unsigned char>(yearDigits),
                  .iso = 0};
  date.year = yearDigits == 4 ? year : yearOfTwoDigits(year);
  return true;
}

}  // namespace

DateReading readDateOfAnyForm(const char* text, size_t length, LogDate& date, DateForm* form) {
  LogDate read;
  DateForm readForm = kLogDateForm;  // mm/dd/yy, unless another form is read
  // The two forms most often read are taken at once: mm/dd/yy, the log's
  // own, and yyyy-mm-dd.
  const auto digit = [&](size_t at) { return isDigit(text[at]); };
  if (length == 8 && digit(0) && digit(1) && text[2] == '/' && digit(3) && digit(4) && text[5] == '/' && digit(6) &&
      digit(7)) {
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
  } else if (!readDateForm(text, length, read, readForm)) {
    return DateReading::notADate;
  }
  if (form != nullptr) *form = readForm;
  if (!isCalendarDay(read.year, read.month, read.day)) return DateReading::notCalendarDay;
  if (!isLogYear(read.year)) return DateReading::outsideYears;
  date = read;
  return DateReading::ok;
}

bool hasAnyDateForm(const char* text, size_t length) {
  LogDate date;
  DateForm form = kLogDateForm;
  return readDateForm(text, length, date, form);
}

char* putDateOfForm(char* to, const LogDate& date, DateForm form) {
  if (form.iso) return putIsoDate(to, date);
  // A part of one digit is one below ten: the form was read so.
  const auto part = [&](int value, unsigned digits) {
    if (digits == 1) {
      *to++ = static_cast<char>('0' + value);
    } else {
      to = putTwoDigits(to, value);
    }
  };
  part(date.month, form.monthDigits);
  *to++ = '/';
  part(date.day, form.dayDigits);
  *to++ = '/';
  if (form.yearDigits == 4) to = putTwoDigits(to, date.year / 100);
  return putTwoDigits(to, date.year % 100);
}
