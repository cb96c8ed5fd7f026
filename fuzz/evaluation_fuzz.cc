#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "evaluation/evaluation.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "trend_reference.h"

namespace {

// A model of the evaluation written apart from the program, in plain
// arithmetic on whole strings: what a record line and an indicator value
// must be. Only the trend step is borrowed, from the decimal rule of
// trend_reference.h, which the trend's tests hold to the binary arithmetic.

bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// "%11s %7s" of one chunk: the fields it supplies.
int fieldsOf(const std::string& chunk, std::string& date, std::string& tick) {
  const std::string text = chunk.substr(0, chunk.find('\0'));
  std::string* const fields[] = {&date, &tick};
  const size_t widths[] = {11, 7};
  size_t at = 0;
  for (int field = 0; field < 2; ++field) {
    while (at < text.size() && isWhite(text[at])) ++at;
    if (at == text.size()) return field;
    size_t end = at;
    while (end < text.size() && end - at < widths[field] && !isWhite(text[end])) ++end;
    *fields[field] = text.substr(at, end - at);
    at = end;
  }
  return 2;
}

// White space, a sign, digits; the low 16 bits.
int16_t valueOf(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && isWhite(text[at])) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) value = (value * 10 + (text[at] - '0')) % 65536;
  return static_cast<int16_t>(negative ? -value : value);
}

std::string rightAligned(const std::string& text, size_t width) { return std::string(width - text.size(), ' ') + text; }

// The ring of changes lives as long as the process, in the program and so
// here: every input of a fuzzing process runs through both.
struct ChangeRing {
  int changes[5] = {};
  int position = 0;
  long count = 0;
} ring;

// The value of the ring held, in doubles, as "%.4f" writes it.
std::string valueText() {
  int sum = 0;
  for (int change : ring.changes) sum += change;
  const float mean = static_cast<float>(sum / 5.0);
  const int oldest = ring.changes[ring.position];
  const float value = static_cast<float>((oldest - mean) * 0.333 + mean);
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
  return text;
}

// The record lines of the report and the values of the spreadsheet file
// for these chunks.
void model(const std::vector<std::string>& chunks, std::vector<std::string>& lines, std::vector<std::string>& values) {
  std::string dates[5];
  std::string ticks[10];
  int16_t trend = 0;
  long steps = 0;
  int16_t total = 0;
  int16_t totals[6] = {};
  long totalsStored = 0;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const bool seed = i < 10;
    const size_t dateSlot = seed ? i % 5 : (i - 10) % 5;
    const size_t tickSlot = seed ? i : (i - 10) % 10;
    if (i == 10) {
      int16_t sum = 0;
      for (const std::string& tick : ticks) sum = static_cast<int16_t>(sum + valueOf(tick));
      trend = static_cast<int16_t>(sum / 10 + (sum % 10 > 4 ? 1 : 0));
    }
    std::string date;
    std::string tick;
    const int fields = fieldsOf(chunks[i], date, tick);
    if (fields >= 1) dates[dateSlot] = date;
    if (fields == 2) ticks[tickSlot] = tick;
    std::string line = rightAligned(dates[dateSlot], 11) + ' ' + rightAligned(ticks[tickSlot], 7);
    if (!seed) {
      const int16_t previousTick = valueOf(ticks[(tickSlot + 9) % 10]);
      const int16_t before = trend;
      trend = decimalTrendStep(before, previousTick);
      if (++steps > 4) {
        total = static_cast<int16_t>(total + (previousTick > before) - (previousTick < before));
        const long slot = totalsStored % 6;
        totals[slot] = total;
        if (totalsStored >= 5) {
          ring.changes[ring.position] = static_cast<int16_t>(total - totals[(slot + 1) % 6]);
          ring.position = (ring.position + 1) % 5;
          if (++ring.count >= 5) {
            values.push_back(valueText());
            line += "    " + values.back();
          }
        }
        ++totalsStored;
      }
    }
    lines.push_back(line);
  }
}

}  // namespace

void checkEvaluation(const uint8_t* data, size_t size) {
  std::string log(reinterpret_cast<const char*>(data), size);
  fuzz::writeFile("TICK.PRN", log);
  unlink("SPRDSHT.FIL");
  showEvaluation(false);  // as the menu runs it

  std::vector<std::string> expectedLines;
  std::vector<std::string> expectedValues;
  model(fuzz::chunksOf(fuzz::textOf(log), 84), expectedLines, expectedValues);

  const std::string header = "   Date        Tick   Indicator";
  std::string report = fuzz::readFile("OUTPUT");
  if (expectedLines.empty()) {
    FUZZ_CHECK(report == header + "\r\n", "an empty log leaves the header alone");
    return;
  }
  std::vector<std::string> lines = fuzz::splitCrLf(report);
  FUZZ_CHECK(lines.size() == expectedLines.size() + 2, "one record line per chunk read");
  FUZZ_CHECK(lines[0] == header && lines[1].empty(), "header and empty line");
  for (size_t i = 0; i < expectedLines.size(); ++i) {
    FUZZ_CHECK(lines[2 + i] == expectedLines[i], "a record line shows its slots and its value");
  }
  std::vector<std::string> sheet = fuzz::splitCrLf(fuzz::readFile("SPRDSHT.FIL"));
  FUZZ_CHECK(sheet.back().empty() && sheet.size() == expectedValues.size() + 1, "one spreadsheet line per value");
  for (size_t i = 0; i < expectedValues.size(); ++i) {
    FUZZ_CHECK(sheet[i] == expectedValues[i], "each value as modelled");
  }
}
