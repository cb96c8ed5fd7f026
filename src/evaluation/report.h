// The report file OUTPUT and the spreadsheet file SPRDSHT.FIL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "evaluation/indicator.h"
#include "platform/platform.h"
#include "text/decimal.h"
#include "ticklog/tick_fields.h"

constexpr const char* kReportName = "OUTPUT";
constexpr const char* kReportTemporaryName = "OUTPUT.TMP";  // the report while it is made
// The spreadsheet file's name, kSheetName, is platform.h's: a journal may
// name it.

// "   Date        Tick   Indicator\n"
void writeReportHeader(TextFile& report);

// "\n%11s %7s": a line end, the date right-aligned in 11 columns, a blank,
// the tick right-aligned in 7; the fields hold the texts so aligned.
inline void writeRecordLine(TextFile& report, const DateText& date, const TickText& tick) {
  char* line = reserveText(report, 2 + kDateColumns + 1 + kTickColumns);
  line[0] = '\r';
  line[1] = '\n';
  std::memcpy(line + 2, date, kDateColumns);
  line[2 + kDateColumns] = ' ';
  std::memcpy(line + 3 + kDateColumns, tick, kTickColumns);
}

// The indicator value, in ten-thousandths, for the sum S of the five changes
// and the oldest change O: A + (O - A) × 0.333 with A = S / 5, which is
// 0.1334 × S + 0.333 × O exactly.
constexpr int32_t indicatorTenThousandths(int32_t sum, int32_t oldest) { return 1334 * sum + 3330 * oldest; }

namespace value_texts {

// Every indicator value is 1334 × S + 3330 × O ten-thousandths, with S from
// -25 to 25 and O from -5 to 5: few enough texts to make them all at once.
constexpr int kSumRange = 25;
constexpr int kOldestRange = 5;
// Each value as the report shows it ("    %.4f", 10 or 11 characters) and as
// a line of the spreadsheet file ("%.4f\n" in disk form, 8 or 9 bytes).
struct ValueText {
  char report[11];
  char sheet[9];
  unsigned char reportLength;
  unsigned char sheetLength;
};
struct ValueTexts {
  ValueText of[2 * kSumRange + 1][2 * kOldestRange + 1] = {};
  constexpr ValueTexts() {
    for (int sum = -kSumRange; sum <= kSumRange; ++sum) {
      for (int oldest = -kOldestRange; oldest <= kOldestRange; ++oldest) {
        char text[16] = {};
        size_t length = formatTenThousandths(indicatorTenThousandths(sum, oldest), text);
        ValueText& entry = of[sum + kSumRange][oldest + kOldestRange];
        for (size_t i = 0; i < 4; ++i) entry.report[i] = ' ';
        for (size_t i = 0; i < length; ++i) entry.report[4 + i] = entry.sheet[i] = text[i];
        entry.sheet[length] = '\r';
        entry.sheet[length + 1] = '\n';
        entry.reportLength = static_cast<unsigned char>(4 + length);
        entry.sheetLength = static_cast<unsigned char>(length + 2);
      }
    }
  }
};
inline constexpr ValueTexts kValueTexts;

// Copies `length` bytes, `low` <= length <= 2 × `low`, as two moves of `low`
// bytes that overlap in the middle.
template <size_t low>
void copyShort(char* to, const char* from, size_t length) {
  std::memcpy(to, from, low);
  std::memcpy(to + length - low, from + length - low, low);
}

}  // namespace value_texts

// The indicator value as "    %.4f" behind the current record line of the
// report, then as "%.4f\n", a line of the spreadsheet file.
inline void writeIndicatorValue(TextFile& report, TextFile& sheet, IndicatorValue indicator) {
  using namespace value_texts;
  const ValueText& value = kValueTexts.of[indicator.sum + kSumRange][indicator.oldest + kOldestRange];
  copyShort<8>(reserveText(report, value.reportLength), value.report, value.reportLength);
  copyShort<8>(reserveText(sheet, value.sheetLength), value.sheet, value.sheetLength);
}
