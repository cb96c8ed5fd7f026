// The report file OUTPUT and the spreadsheet file SPRDSHT.FIL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "evaluation/indicator.h"
#include "platform/platform.h"
#include "ticklog/tick_fields.h"

constexpr const char* kReportName = "OUTPUT";
constexpr const char* kSheetName = "SPRDSHT.FIL";

// "   Date        Tick   Indicator\n"
void writeReportHeader(TextFile& report);

// "\n%11s %7s": a line end, the date right-aligned in 11 columns, a blank,
// the tick right-aligned in 7; the fields hold the texts so aligned.
void writeRecordLine(TextFile& report, const DateField& date, const TickField& tick);

// The indicator value of the change sum S and the oldest change O as
// "    %.4f" behind the current record line of the report, then as "%.4f\n",
// a line of the spreadsheet file (the state's two streams). S lies in
// -25..25 and O in -5..5.
void writeIndicatorValue(int32_t sum, int32_t oldest);

// A value in ten-thousandths as "%.4f" writes it: a "-" when negative, the
// whole part, the point, four decimals, and a zero. Returns the length;
// `out` needs 16 bytes. No locale is consulted.
constexpr size_t formatIndicator(int32_t tenThousandths, char* out) {
  size_t length = 0;
  uint32_t magnitude = static_cast<uint32_t>(tenThousandths);
  if (tenThousandths < 0) {
    out[length++] = '-';
    magnitude = 0u - magnitude;
  }
  char digits[12] = {};
  size_t count = 0;
  uint32_t whole = magnitude / 10000;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (count > 0) out[length++] = digits[--count];
  uint32_t fraction = magnitude % 10000;
  out[length++] = '.';
  out[length++] = static_cast<char>('0' + fraction / 1000);
  out[length++] = static_cast<char>('0' + fraction / 100 % 10);
  out[length++] = static_cast<char>('0' + fraction / 10 % 10);
  out[length++] = static_cast<char>('0' + fraction % 10);
  out[length] = '\0';
  return length;
}
