// The tick entry dialogue, menu choice 1: dates and ticks typed at the
// console become records at the end of TICK.PRN.
#pragma once

#include <cstddef>
#include <cstdint>

// Runs the dialogue until the user types E (or input ends), each record
// added under the folder's exclusive lock. Ends the process with status 1
// when TICK.PRN cannot be opened, read (its end) or written.
void updateData();

// The date test for the `length` characters typed: digits at positions 0,
// 1, 3, 4, 6 and 7, "/" at 2 and 5, and after position 7 printable ASCII
// only (white space would split the record on reading, a control byte would
// not survive the log, and a byte beyond ASCII would shift the report).
bool isValidDate(const char* dateLine, size_t length);

// Whether the date's first eight characters (which pass isValidDate) name a
// day of the calendar: month 1 to 12, the day within its month, 29 February
// only when the year's two digits are divisible by 4. (The dialogue takes
// any digits, as it always has; the log's check names what this refuses.)
bool isCalendarDate(const char* dateLine);

// The tick test: a typed tick is a number or nothing. Blanks (spaces and
// tabs), an optional sign, at least one digit, blanks; its value not 0 and
// within -32768..32767. Anything else ("300abc", "1e3", "- 5", a zero byte
// among the `length` characters) is refused.
bool readTickInput(const char* tickLine, size_t length, int16_t& tickValue);
