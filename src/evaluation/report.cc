#include "evaluation/report.h"

#include <cstring>

#include "evaluation/evaluation_state.h"

void writeReportHeader(TextFile& report) { writeText(report, "   Date        Tick   Indicator\n"); }

void writeRecordLine(TextFile& report, const DateField& date, const TickField& tick) {
  char* line = reserveText(report, 2 + kDateColumns + 1 + kTickColumns);
  line[0] = '\r';
  line[1] = '\n';
  std::memcpy(line + 2, date, kDateColumns);
  line[2 + kDateColumns] = ' ';
  std::memcpy(line + 3 + kDateColumns, tick, kTickColumns);
}

namespace {

// Every indicator value is 1334 × S + 3330 × O ten-thousandths, with S from
// -25 to 25 and O from -5 to 5: few enough texts to make them all at once.
constexpr int kSumRange = 25;
constexpr int kOldestRange = 5;
// Each value as the report shows it ("    %.4f", 10 or 11 characters) and as
// the spreadsheet file does ("%.4f", 6 or 7, before its line end).
struct ValueText {
  char report[11];
  char sheet[8];
  unsigned char reportLength;
  unsigned char sheetLength;
};
struct ValueTexts {
  ValueText of[2 * kSumRange + 1][2 * kOldestRange + 1] = {};
  constexpr ValueTexts() {
    for (int sum = -kSumRange; sum <= kSumRange; ++sum) {
      for (int oldest = -kOldestRange; oldest <= kOldestRange; ++oldest) {
        char text[16] = {};
        size_t length = formatIndicator(indicatorTenThousandths(sum, oldest), text);
        ValueText& entry = of[sum + kSumRange][oldest + kOldestRange];
        for (size_t i = 0; i < 4; ++i) entry.report[i] = ' ';
        for (size_t i = 0; i < length; ++i) entry.report[4 + i] = entry.sheet[i] = text[i];
        entry.reportLength = static_cast<unsigned char>(4 + length);
        entry.sheetLength = static_cast<unsigned char>(length);
      }
    }
  }
};
constexpr ValueTexts kValueTexts;

// Copies `length` bytes, `low` <= length <= 2 × `low`, as two moves of `low`
// bytes that overlap in the middle.
template <size_t low>
void copyShort(char* to, const char* from, size_t length) {
  std::memcpy(to, from, low);
  std::memcpy(to + length - low, from + length - low, low);
}

}  // namespace

void writeIndicatorValue(int32_t sum, int32_t oldest) {
  EvaluationState& state = evaluationState;
  const ValueText& value = kValueTexts.of[sum + kSumRange][oldest + kOldestRange];
  copyShort<8>(reserveText(*state.reportStream, value.reportLength), value.report, value.reportLength);
  if (state.sheetLineEndOwed) {
    endLine(*state.sheetStream);
    state.sheetLineEndOwed = false;
  }
  copyShort<4>(reserveText(*state.sheetStream, value.sheetLength), value.sheet, value.sheetLength);
  endLine(*state.sheetStream);
}
