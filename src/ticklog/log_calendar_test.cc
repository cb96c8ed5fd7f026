/*
 * Tests of reading dates and writing them back, driven by tables of a text, the reading expected
 * of it and its day. In the first two tables a text that reads as a date also yields the form it
 * was found in, and that form goes straight to the writer, so one row checks both directions. The
 * log's own reader is set apart from the reader of other files' dates, since some texts are a date
 * to one and nothing to the other. The last test also takes each day of the log's hundred years
 * through two writers and back.
 */
#include "ticklog/log_calendar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The readings have an order: form first, then calendar, then years. "2100-02-29" is no leap day
// and also lies past 2068, and it is expected as notCalendarDay, so the calendar has to be judged
// before the years.
TEST(LogCalendar, EachDateFormIsReadAndJudged) {
  struct Case {
    const char* text;
    DateReading reading;
    // Compared for the ok rows only; the zeros in the other rows are fillers.
    int year, month, day;
  } cases[] = {
      {"01/02/93", DateReading::ok, 1993, 1, 2},
      {"1/2/93", DateReading::ok, 1993, 1, 2},
      {"1/12/93", DateReading::ok, 1993, 1, 12},
      {"12/1/93", DateReading::ok, 1993, 12, 1},
      {"01/02/1993", DateReading::ok, 1993, 1, 2},
      {"1/2/1993", DateReading::ok, 1993, 1, 2},
      {"1993-01-02", DateReading::ok, 1993, 1, 2},
      // The two-digit years' window: 69 to 99 and 00 to 68.
      {"01/01/69", DateReading::ok, 1969, 1, 1},
      {"12/31/99", DateReading::ok, 1999, 12, 31},
      {"01/01/00", DateReading::ok, 2000, 1, 1},
      {"12/31/68", DateReading::ok, 2068, 12, 31},
      // Leap years: every fourth, not a century unless divisible by 400.
      {"02/29/96", DateReading::ok, 1996, 2, 29},
      {"02/29/2000", DateReading::ok, 2000, 2, 29},
      {"02/29/97", DateReading::notCalendarDay, 0, 0, 0},
      {"2100-02-29", DateReading::notCalendarDay, 0, 0, 0},
      {"02/30/93", DateReading::notCalendarDay, 0, 0, 0},
      {"04/31/93", DateReading::notCalendarDay, 0, 0, 0},
      {"13/01/93", DateReading::notCalendarDay, 0, 0, 0},
      {"00/10/93", DateReading::notCalendarDay, 0, 0, 0},
      {"01/00/93", DateReading::notCalendarDay, 0, 0, 0},
      {"1993-13-01", DateReading::notCalendarDay, 0, 0, 0},
      // Outside the years the log's dates can name.
      {"12/31/1968", DateReading::beforeLogYears, 0, 0, 0},
      {"2069-01-01", DateReading::afterLogYears, 0, 0, 0},
      {"01/01/1900", DateReading::beforeLogYears, 0, 0, 0},
      // No form at all.
      {"", DateReading::notADate, 0, 0, 0},
      {"01/02/9", DateReading::notADate, 0, 0, 0},
      {"01/02/993", DateReading::notADate, 0, 0, 0},
      {"01/02/19933", DateReading::notADate, 0, 0, 0},
      {"001/02/93", DateReading::notADate, 0, 0, 0},
      {"01-02-93", DateReading::notADate, 0, 0, 0},
      {"93-01-02", DateReading::notADate, 0, 0, 0},
      {"1993-1-02", DateReading::notADate, 0, 0, 0},
      {"1993-01-2", DateReading::notADate, 0, 0, 0},
      {"1993/01/02", DateReading::notADate, 0, 0, 0},
      {"01/02/93x", DateReading::notADate, 0, 0, 0},
      {"01/02/93 ", DateReading::notADate, 0, 0, 0},
      {"Jan 2 1993", DateReading::notADate, 0, 0, 0},
      {"1993-01-02T00:00", DateReading::notADate, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LogDate date;
    // The day alone does not settle the text: "1/2/93" and "01/02/93" are both 2 January 1993. The
    // form has to carry the missing zeros and the width of the year, or the write below could not
    // give the text back.
    DateForm form = kLogDateForm;
    const std::string text = c.text;
    EXPECT_EQ(readDateOfAnyForm(text.data(), text.size(), date, &form), c.reading) << c.text;
    // Nothing is asked of date and form after a refusal, so neither is looked at.
    if (c.reading != DateReading::ok) continue;
    EXPECT_EQ(date.year, c.year) << c.text;
    EXPECT_EQ(date.month, c.month) << c.text;
    EXPECT_EQ(date.day, c.day) << c.text;
    // Written in the form it was read in, the day is its text again.
    char written[16];
    // The writer's result marks where the string ends, so no terminator is needed in the buffer.
    // Its 16 bytes hold the longest form here, which has ten characters.
    EXPECT_EQ(std::string(written, putDateOfForm(written, date, form)), text);
  }
}

// A file's forms beside the log's: read by its rules, each written back
// in its form as its text (but for what follows an ISO date, and Unix
// seconds, written as their day).
TEST(LogCalendar, AFilesDatesAreReadInEveryFormItMayHave) {
  // The default rules read a slashed date month first: "01/02/93" is 2 January.
  const DateRules monthFirst{};
  // Turns round only the slashed dates that end in the year: "02/01/93" becomes 2 January, while
  // "1993-01-02" and "02.01.1993" read as they do under monthFirst.
  const DateRules dayFirst{.dayFirst = true};
  // A bare whole number is a date under these rules only. Its day is the count over 86400, rounded
  // down: 1704153600 gives 19724 days after 1 January 1970, which is 2 January 2024. Rounding
  // toward zero would leave -1 in 1970, where the table expects 31 December 1969.
  const DateRules time{.unixSeconds = true};
  // The hint of the other order goes one way. "13/01/2023" under monthFirst is looksDayFirst, but
  // "01/13/2023" under dayFirst is plain notCalendarDay, although it would be a day if read month
  // first.
  struct Case {
    const char* text;
    DateRules rules;
    DateReading reading;
    int year, month, day;
    const char* written;  // nullptr: the text itself
  } cases[] = {
      {"01/02/93", monthFirst, DateReading::ok, 1993, 1, 2, nullptr},
      {"1993-01-02", monthFirst, DateReading::ok, 1993, 1, 2, nullptr},
      {"1993/01/02", monthFirst, DateReading::ok, 1993, 1, 2, nullptr},
      {"1993/1/2", monthFirst, DateReading::ok, 1993, 1, 2, nullptr},
      {"02.01.1993", monthFirst, DateReading::ok, 1993, 1, 2, nullptr},
      {"2.1.1993", monthFirst, DateReading::ok, 1993, 1, 2, nullptr},
      {"02.01.1993", dayFirst, DateReading::ok, 1993, 1, 2, nullptr},  // day first always
      {"2024-01-02 16:00:00", monthFirst, DateReading::ok, 2024, 1, 2, "2024-01-02"},
      {"2024-01-02T00:00:00Z", monthFirst, DateReading::ok, 2024, 1, 2, "2024-01-02"},
      {"2024-01-02T23:59:60.5+05:30", monthFirst, DateReading::ok, 2024, 1, 2, "2024-01-02"},
      {"2024-01-02 09:30", monthFirst, DateReading::ok, 2024, 1, 2, "2024-01-02"},
      {"2024-01-02T09:30-0500", monthFirst, DateReading::ok, 2024, 1, 2, "2024-01-02"},
      {"02/01/93", dayFirst, DateReading::ok, 1993, 1, 2, nullptr},
      {"2/1/1993", dayFirst, DateReading::ok, 1993, 1, 2, nullptr},
      {"13/01/2023", dayFirst, DateReading::ok, 2023, 1, 13, nullptr},
      {"1993-01-02", dayFirst, DateReading::ok, 1993, 1, 2, nullptr},
      // A month over 12 whose day-first reading is a day: the file looks
      // day first; one that is no day either way is no day.
      {"13/01/2023", monthFirst, DateReading::looksDayFirst, 0, 0, 0, nullptr},
      {"31/12/99", monthFirst, DateReading::looksDayFirst, 0, 0, 0, nullptr},
      {"13/45/2023", monthFirst, DateReading::notCalendarDay, 0, 0, 0, nullptr},
      {"30/02/2023", monthFirst, DateReading::notCalendarDay, 0, 0, 0, nullptr},
      {"01/13/2023", dayFirst, DateReading::notCalendarDay, 0, 0, 0, nullptr},
      {"1993/02/30", monthFirst, DateReading::notCalendarDay, 0, 0, 0, nullptr},
      {"30.02.1993", monthFirst, DateReading::notCalendarDay, 0, 0, 0, nullptr},
      // Unix seconds in a time column: the UTC day, negative before 1970.
      {"0", time, DateReading::ok, 1970, 1, 1, "1970-01-01"},
      {"1704153600", time, DateReading::ok, 2024, 1, 2, "2024-01-02"},
      {"1704239999", time, DateReading::ok, 2024, 1, 2, "2024-01-02"},
      {"-1", time, DateReading::ok, 1969, 12, 31, "1969-12-31"},
      {"-31536000", time, DateReading::ok, 1969, 1, 1, "1969-01-01"},
      {"-31536001", time, DateReading::beforeLogYears, 0, 0, 0, nullptr},
      {"3155760000", time, DateReading::afterLogYears, 0, 0, 0, nullptr},     // 2070-01-01
      {"1704153600000", time, DateReading::afterLogYears, 0, 0, 0, nullptr},  // milliseconds
      {"-99999999999999999999", time, DateReading::beforeLogYears, 0, 0, 0, nullptr},
      {"2024-01-02", time, DateReading::ok, 2024, 1, 2, nullptr},  // a time column may hold dates
      {"1704153600", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"1704153600.5", time, DateReading::notADate, 0, 0, 0, nullptr},
      // No form.
      {"2024-01-02T", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"2024-01-02 24:00", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"2024-01-02 16:000", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"2024-01-02T16:00:00 UTC", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"2024-01-02x", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"93/01/02", monthFirst, DateReading::notCalendarDay, 0, 0, 0, nullptr},  // month 93
      {"02.01.93", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"2.1.1993.", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"1993/001/02", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      // Separators mixed within a date.
      {"1993/01-02", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"02.01/1993", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"01/02.93", monthFirst, DateReading::notADate, 0, 0, 0, nullptr},
      {"-", time, DateReading::notADate, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    LogDate date;
    DateForm form = kLogDateForm;
    const std::string text = c.text;
    EXPECT_EQ(readFileDate(text.data(), text.size(), c.rules, date, form), c.reading) << c.text;
    // The form test has to agree with the full reading on each row: false for notADate and true
    // for the rest, even for "13/45/2023", which is no day, and for "1704153600000", which is past
    // the log's years.
    EXPECT_EQ(hasFileDateForm(text.data(), text.size(), c.rules), c.reading != DateReading::notADate) << c.text;
    if (c.reading != DateReading::ok) continue;
    EXPECT_TRUE(date.year == c.year && date.month == c.month && date.day == c.day) << c.text;
    // Sized for what is written, not for what was read: "2024-01-02T23:59:60.5+05:30" has 27
    // characters, but only its ten of the day come back.
    char written[16];
    EXPECT_EQ(std::string(written, putDateOfForm(written, date, form)), c.written ? c.written : c.text);
  }
  // The log's own reading takes none of a file's forms.
  for (const char* text : {"1993/01/02", "02.01.1993", "2024-01-02 16:00:00"}) {
    LogDate date;
    // Called without the form argument, which a caller that needs no more than the reading and the
    // day may leave out.
    EXPECT_EQ(readDateOfAnyForm(text, std::strlen(text), date), DateReading::notADate) << text;
  }
}

// A caller that needs a real day still has to read the date: "99/99/99" passes here with month 99
// and day 99.
TEST(LogCalendar, HasAnyDateFormSaysNothingOfTheCalendar) {
  for (const char* text : {"01/02/93", "99/99/99", "0/0/00", "9999-99-99", "1/2/1993"}) {
    EXPECT_TRUE(hasAnyDateForm(text, std::strlen(text))) << text;
  }
  // "1993/01/02" is refused because this function knows the log's own forms; hasFileDateForm is
  // the one that takes it.
  for (const char* text : {"", "Date", "01/02/9", "1993/01/02", "01/02/93x", "300"}) {
    EXPECT_FALSE(hasAnyDateForm(text, std::strlen(text))) << text;
  }
}

// Two parts: four days with their exact texts spelled out, then a round trip over the whole range.
// The round trip alone would also pass if writer and reader shared a mistake, such as month and
// day swapped in both; the spelled texts rule that out.
TEST(LogCalendar, EachDayIsWrittenInBothFormsAndReadBackTheSame) {
  struct Case {
    LogDate date;
    const char* logForm;
    const char* iso;
  } cases[] = {
      {{1969, 1, 1}, "01/01/69", "1969-01-01"},
      {{1993, 1, 2}, "01/02/93", "1993-01-02"},
      {{2000, 2, 29}, "02/29/00", "2000-02-29"},
      {{2068, 12, 31}, "12/31/68", "2068-12-31"},
  };
  for (const Case& c : cases) {
    char text[16];
    EXPECT_EQ(std::string(text, putLogDate(text, c.date)), c.logForm);
    EXPECT_EQ(std::string(text, putIsoDate(text, c.date)), c.iso);
  }
  // Every day of the log's years, both ways round.
  int days = 0;
  // The range must stay within these two constants, because the two-digit form cannot bring back a
  // day outside them: the digits 68 are read as 2068, so a day of 1968 would return a century
  // late.
  for (int year = kFirstLogYear; year <= kLastLogYear; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // The count goes up in the loop's own step, so it counts days and not texts, although each
      // day is written twice.
      for (int day = 1; day <= daysInMonth(year, month); ++day, ++days) {
        // Both writers share one signature, which lets one loop body serve them. The reader is not
        // told which of them wrote the text and has to find the form itself.
        for (auto put : {putLogDate, putIsoDate}) {
          char text[16];
          // The writer returns the address just past its last character, so the difference is the
          // length: 8 for "01/02/93" and 10 for "1993-01-02".
          const size_t length = static_cast<size_t>(put(text, LogDate{year, month, day}) - text);
          LogDate read;
          // ASSERT and not EXPECT, so that the first failing day ends the test; a broken reader
          // could otherwise report 73050 texts.
          ASSERT_TRUE(readCalendarDate(text, length, read)) << std::string(text, length);
          ASSERT_TRUE(read.year == year && read.month == month && read.day == day) << std::string(text, length);
        }
      }
    }
  }
  // Catches a loop that passes over days. The count comes from the month lengths, while
  // kLogYearDays is added up from 365 or 366 a year, and both must give 36525.
  EXPECT_EQ(days, kLogYearDays);
}
