// The lines of a file of readings that `zephalon import` takes: the fields
// of one line (a comma, a semicolon, a tab or blanks between them, quoted as
// RFC 4180 has it), a date in one of the forms such exports write, and a
// tick. Nothing here reads a file or writes a message: the import does,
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
// one, else a semicolon, else a tab, else blanks.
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

// Dates are read by ticklog/log_calendar.h (readDateOfAnyForm): the forms
// mm/dd/yy, m/d/yy, mm/dd/yyyy, m/d/yyyy and yyyy-mm-dd.

// ------------------------------------------------------------------ ticks

enum class TickReading : unsigned char {
  ok,
  fraction,  // a number with a fraction that is not all zeros (512.5)
  notATick,  // anything else the typed tick's rule refuses
};

// Reads a whole field as a tick: the typed tick's rule (readTickInput), a
// fraction of zeros after it allowed ("512.00", as exports write whole
// numbers).
TickReading readImportTick(const char* text, size_t length, int16_t& tick);

// Whether a field is a number of any kind (a sign, digits, a fraction): a
// first line with such a field is no header.
bool looksLikeNumber(const char* text, size_t length);

// ------------------------------------------------------------------ header

// Whether the first line's fields make it a header: none has a date's form
// (hasAnyDateForm) or is a number, and one at least names something.
bool isHeaderLine(const char* line, const SplitLine& split);

// Whether a field is `name`, in any case of ASCII letters.
bool fieldIsName(const char* text, size_t length, const char* name);

