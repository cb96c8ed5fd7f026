#include "evaluation/report.h"

#include <cstring>

#include "evaluation/evaluation_state.h"
#include "platform/byte_words.h"
#include "ticklog/tick_record.h"

void writeReportHeader(TextFile& report) { writeText(report, "   Date        Tick   Indicator\n"); }

namespace {

constexpr uint64_t kBlanks = 0x2020202020202020u;

// The position of the first zero byte of a word (8 when there is none).
unsigned firstZero(uint64_t word) {
  uint64_t zeros = byte_words::matches(word, 0);
  return zeros == 0 ? 8 : byte_words::firstMatch(zeros);
}

// The first `length` bytes of `word` (length 0 to 8) right-aligned in 8
// bytes, blanks in front.
uint64_t rightAligned(uint64_t word, unsigned length) {
  if (length == 0) return kBlanks;
  if (length == 8) return word;
  return (word << (8 * (8 - length))) | (kBlanks >> (8 * length));
}

// The date right-aligned in columns 1 to 11 of `line`, from the date slot's
// 12 bytes (the text, its zero, and whatever follows); columns 12 on may be
// scribbled on. `line` holds blanks in columns 1 to 11.
void putDate(char* line, const char* dateSlot) {
  uint64_t low = byte_words::load(dateSlot);
  uint32_t high = byte_words::load4(dateSlot + 8);
  unsigned length = firstZero(low);
  if (length < 8) {
    byte_words::store(line + 3, rightAligned(low, length));
    return;
  }
  length = 8 + firstZero(high);  // the slot's zero lies within its 12 bytes
  if (length > 11) length = 11;
  byte_words::store(line + 11 - length, low);
  byte_words::store4(line + 19 - length, high);  // ends by column 15
}

// A blank and the tick text right-aligned in 7 columns, as 8 bytes, from
// the tick slot's 8 bytes.
uint64_t blankAndTick(const char* tickSlot) {
  uint64_t word = byte_words::load(tickSlot);
  unsigned length = firstZero(word);
  if (length > 7) length = 7;  // a slot always holds its zero
  return rightAligned(word, length);
}

}  // namespace

void writeRecordLine(TextFile& report, const char* dateText, const char* tickText) {
  endLine(report);
  char* line = reserveText(report, 19);
  std::memset(line, ' ', 11);
  putDate(line, dateText);
  byte_words::store(line + 11, blankAndTick(tickText));  // columns 12 to 19, after the date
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
