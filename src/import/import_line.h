// The lines of a file of readings that `zephalon import` takes: the fields
// of one line (a comma, a semicolon, a tab or blanks between them, quoted as
// RFC 4180 has it), a date in one of the forms such exports write, and a
// reading. Nothing here reads a file or writes a message: the import does,
// with what these say of each line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ticklog/log_calendar.h"
#include "ticklog/record_rules.h"

// The longest line taken, its line end not counted; a longer one is refused.
constexpr size_t kImportLineSize = 4096;
// The fields of a line that are kept; a line may have more, which are counted.
constexpr size_t kMaxImportFields = 256;

// What separates the fields, one for the whole file.
enum class Separator : unsigned char { comma, semicolon, tab, blanks };

// The separator of a file, from its first line: a comma if that line holds
// one (but beside a semicolon, where every comma stands between digits, as
// a decimal mark does), else a semicolon, else a tab, else blanks.
Separator separatorOf(const char* line, size_t length);

// One field of a line: where its text lies in the line, quotes taken off.
struct FieldSpan {
  size_t start = 0;
  size_t length = 0;
};

enum class SplitFault : unsigned char {
  none,
  openQuote,        // a quoted field not closed on its line
  afterCloseQuote,  // something other than a separator after a closing quote
};

struct SplitLine {
  size_t count = 0;  // every field of the line, also those beyond kMaxImportFields
  size_t width = 0;  // the fields up to the last that is not empty: the line's
                     // width, the empty fields at its end (a trailing comma) not counted
  FieldSpan fields[kMaxImportFields];
  SplitFault fault = SplitFault::none;
};

// Splits the `length` bytes of `line` (no line end) into fields. A quoted
// field ("a ""b"", c") loses its quotes in place, so the line is changed.
// Blanks around a field are not part of it; with blanks as the separator, a
// run of them is one separator and blanks at the ends separate nothing. A
// line of nothing but blanks has no field.
void splitFields(char* line, size_t length, Separator separator, SplitLine& split);

// ------------------------------------------------------------------ dates

// Dates are read by ticklog/log_calendar.h (readFileDate): the forms
// mm/dd/yy, m/d/yy, mm/dd/yyyy, m/d/yyyy (or day first, by request),
// yyyy-mm-dd (a time of day after it allowed), yyyy/mm/dd, dd.mm.yyyy, and
// Unix seconds in a time column.

// ------------------------------------------------------------------ ticks

// What a field of the tick's column holds. A reading is a whole number
// from -32768 to 32767, 0 included; a fraction of zeros after it is allowed
// (512.00, as exports write whole numbers).
enum class TickReading : unsigned char {
  ok,
  noReading,   // empty, or a mark of no value: a day without a reading
  notANumber,  // anything else that is no number
  currency,    // a currency sign before or after the number
  thousands,   // a thousands separator
  fraction,    // a fraction that is not all zeros, whatever the number's size
  outOfRange,  // a whole number outside -32768 to 32767
  ambiguous,   // one mark before exactly three digits where the file's
               // decimal mark is not known ("12.000" beside a semicolon)
};

struct TickField {
  TickReading reading = TickReading::notANumber;
  int16_t tick = 0;             // ok; ambiguous: the value were its mark the decimal one
  bool fraction = false;        // a decimal part that is not all zeros (any reading but ambiguous)
  char decimalMark = 0;         // the decimal mark the number shows ('.' or ','), 0 for none:
                                // what settles the column's mark
  char mark = 0;                // ambiguous: the mark
  bool wholeIfDecimal = false;  // ambiguous: its three digits zeros and its whole part a tick
};

// Reads a whole field as a reading. In a file whose fields a comma
// separates, "." is the decimal mark and "," a thousands separator
// ("5,881.63", quoted); elsewhere a number with both marks has the first
// as its thousands separator, one mark that comes more than once is one,
// a single mark before other than three digits is the decimal mark, and a
// single mark before exactly three digits (12.000, 1,250) is ambiguous:
// the column's other numbers may settle it (settleAmbiguous).
TickField readTickField(const char* text, size_t length, Separator separator);

// What an ambiguous field is, once the column's decimal mark is known
// (0: not known, or its numbers disagree).
TickReading settleAmbiguous(const TickField& field, char columnMark);

// Whether a field is a number of any kind (a sign, digits, a fraction): a
// first line with such a field is no header.
bool looksLikeNumber(const char* text, size_t length);

// ------------------------------------------------------------------ header

// Whether the first line's fields make it a header: none has a date's form
// (hasFileDateForm) or is a number, and one at least names something.
bool isHeaderLine(const char* line, const SplitLine& split, const DateRules& rules);

// Whether a field is `name`, in any case of ASCII letters.
bool fieldIsName(const char* text, size_t length, const char* name);
