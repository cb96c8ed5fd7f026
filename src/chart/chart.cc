#include "chart/chart.h"

#include <cstdint>
#include <cstring>

#include "evaluation/evaluation_pass.h"
#include "evaluation/report.h"
#include "platform/platform.h"
#include "terminal/failure.h"
#include "text/decimal.h"
#include "ticklog/tick_fields.h"
#include "ticklog/tick_record.h"

namespace {

// The drawing's frame, in the units of its view box (1200 by 600).
constexpr int64_t kWidth = 1200;
constexpr int64_t kHeight = 600;
constexpr int64_t kLeft = 80;      // the panels' left edge
constexpr int64_t kPlotWidth = 1080;
constexpr int64_t kUpperTop = 64;
constexpr int64_t kUpperHeight = 300;
constexpr int64_t kLowerTop = 396;
constexpr int64_t kLowerHeight = 144;
constexpr int64_t kLabelRow = 566;
constexpr int kMaxLabels = 10;

// One column of the drawing per record, or, for a longer log, one per unit
// of the panels' width, each with the smallest and largest of its records.
constexpr int64_t kMaxColumns = kPlotWidth;

struct Column {
  int16_t tickLow, tickHigh;
  int16_t trendLow, trendHigh;
  int32_t valueLow, valueHigh;  // the oscillator in ten-thousandths
  bool hasTick, hasTrend, hasValue;
};
Column columns[kMaxColumns];

// Colours that stay apart for colour-blind readers.
constexpr const char* kTickColour = "#56B4E9";    // sky blue
constexpr const char* kTrendColour = "#D55E00";   // vermillion
constexpr const char* kValueColour = "#009E73";   // bluish green
constexpr const char* kAxisColour = "#777777";

TextFile tickLog;  // static storage: the buffers are large
TextFile chartFile;
constexpr const char* kTemporaryName = "CHART.TMP";

// ------------------------------------------------------------- writing

// The drawing goes to the file's own buffer piece by piece.
void put(const char* piece, size_t length) { writeText(chartFile, piece, length); }
void put(const char* piece) { put(piece, std::strlen(piece)); }
void putNumber(int64_t value) {
  char digits[24];
  put(digits, formatDecimal(value, digits));
}
// A coordinate held in tenths of a unit, as "12.3" (or "12" when whole).
void putTenths(int64_t tenths) {
  if (tenths < 0) {
    put("-");
    tenths = -tenths;
  }
  putNumber(tenths / 10);
  if (tenths % 10 != 0) {
    const char digit[] = {'.', static_cast<char>('0' + tenths % 10)};
    put(digit, 2);
  }
}
// A date from the log (at most 11 bytes), escaped.
void putLogText(const unsigned char* bytes, size_t length) {
  char escaped[6 * kDateColumns + 8];
  put(escaped, appendXmlText(escaped, 0, sizeof escaped, bytes, length));
}

// ------------------------------------------------------------- scaling

// `value` of the range low..high (high > low) as a row of a panel `top`
// to `top + height`, in tenths, high at the top.
int64_t rowOf(int64_t value, int64_t low, int64_t high, int64_t top, int64_t height) {
  return top * 10 + ((high - value) * height * 10 + (high - low) / 2) / (high - low);
}

// The middle of column `column` of `count`, in tenths.
int64_t middleOf(int64_t column, int64_t count) {
  return kLeft * 10 + ((2 * column + 1) * kPlotWidth * 10) / (2 * count);
}

// The text of a date field, without the blanks before it.
struct DateText {
  unsigned char bytes[kDateColumns];
  size_t length = 0;
};
DateText dateTextOf(const DateField& field) {
  DateText date;
  size_t start = 0;
  while (start < kDateColumns && field[start] == ' ') ++start;
  date.length = kDateColumns - start;
  std::memcpy(date.bytes, field + start, date.length);
  return date;
}

// A record without a date of its own (none before it either) shows so.
void putTitleDate(const DateText& date) {
  if (date.length == 0) {
    put("(no date)");
  } else {
    putLogText(date.bytes, date.length);
  }
}

// ------------------------------------------------------------- drawing

void putText(int64_t x10, int64_t y10, const char* attributes) {
  put("<text x=\"");
  putTenths(x10);
  put("\" y=\"");
  putTenths(y10);
  put("\"");
  put(attributes);
  put(">");
}

void putAxisLabel(int64_t value, int64_t y10) {
  putText((kLeft - 8) * 10, y10 + 40, " text-anchor=\"end\"");
  putNumber(value);
  put("</text>\n");
}

void putFrame(int64_t top, int64_t height, int64_t zeroRow10) {
  put("<rect x=\"");
  putNumber(kLeft);
  put("\" y=\"");
  putNumber(top);
  put("\" width=\"");
  putNumber(kPlotWidth);
  put("\" height=\"");
  putNumber(height);
  put("\" fill=\"none\" stroke=\"");
  put(kAxisColour);
  put("\" stroke-width=\"1\"/>\n<path d=\"M");
  putNumber(kLeft);
  put(" ");
  putTenths(zeroRow10);
  put("H");
  putNumber(kLeft + kPlotWidth);
  put("\" stroke=\"");
  put(kAxisColour);
  put("\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n");
}

// A series as one path: in each column its smallest and largest value,
// joined to the next column's; a column without a value breaks the line.
template <typename Low, typename High, typename Has>
void putSeries(int64_t count, const char* colour, const char* width, Low low, High high, Has has, int64_t rangeLow,
               int64_t rangeHigh, int64_t top, int64_t height) {
  put("<path fill=\"none\" stroke=\"");
  put(colour);
  put("\" stroke-width=\"");
  put(width);
  put("\" stroke-linejoin=\"round\" d=\"");
  bool drawing = false;
  for (int64_t column = 0; column < count; ++column) {
    if (!has(columns[column])) {
      drawing = false;
      continue;
    }
    const int64_t x = middleOf(column, count);
    const int64_t first = rowOf(high(columns[column]), rangeLow, rangeHigh, top, height);
    const int64_t second = rowOf(low(columns[column]), rangeLow, rangeHigh, top, height);
    put(drawing ? "L" : "M");
    putTenths(x);
    put(" ");
    putTenths(first);
    if (second != first) {
      put("V");
      putTenths(second);
    }
    drawing = true;
  }
  put("\"/>\n");
  // A value alone between gaps makes no line: it is a dot.
  for (int64_t column = 0; column < count; ++column) {
    const bool alone = has(columns[column]) && (column == 0 || !has(columns[column - 1])) &&
                       (column + 1 == count || !has(columns[column + 1])) &&
                       low(columns[column]) == high(columns[column]);
    if (!alone) continue;
    put("<circle cx=\"");
    putTenths(middleOf(column, count));
    put("\" cy=\"");
    putTenths(rowOf(low(columns[column]), rangeLow, rangeHigh, top, height));
    put("\" r=\"3\" fill=\"");
    put(colour);
    put("\"/>\n");
  }
}

}  // namespace

size_t appendXmlText(char* out, size_t used, size_t room, const unsigned char* text, size_t length) {
  auto add = [&](const char* piece, size_t pieceLength) {
    if (pieceLength > room - used) return false;
    std::memcpy(out + used, piece, pieceLength);
    used += pieceLength;
    return true;
  };
  for (size_t at = 0; at < length;) {
    const unsigned char byte = text[at];
    const char* escaped = nullptr;
    switch (byte) {
      case '&': escaped = "&amp;"; break;
      case '<': escaped = "&lt;"; break;
      case '>': escaped = "&gt;"; break;
      case '"': escaped = "&quot;"; break;
      case '\'': escaped = "&apos;"; break;
      default: break;
    }
    if (escaped != nullptr) {
      if (!add(escaped, std::strlen(escaped))) break;
      ++at;
      continue;
    }
    if (byte < 0x80) {
      const char plain = byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
      if (!add(&plain, 1)) break;
      ++at;
      continue;
    }
    // A whole, shortest UTF-8 character of XML's range, or "?" for the byte.
    size_t count = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3 : byte >= 0xF0 && byte <= 0xF4 ? 4 : 0;
    uint32_t code = count == 2 ? byte & 0x1F : count == 3 ? byte & 0x0F : byte & 0x07;
    bool whole = count > 0 && at + count <= length;
    for (size_t i = 1; whole && i < count; ++i) {
      whole = (text[at + i] & 0xC0) == 0x80;
      code = code << 6 | (text[at + i] & 0x3F);
    }
    if (whole) {
      const uint32_t smallest = count == 2 ? 0x80 : count == 3 ? 0x800 : 0x10000;
      whole = code >= smallest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE &&
              code != 0xFFFF;
    }
    if (whole) {
      if (!add(reinterpret_cast<const char*>(text + at), count)) break;
      at += count;
    } else {
      if (!add("?", 1)) break;
      ++at;
    }
  }
  return used;
}

int runChart() {
  // The chart is a file of the folder: written by one writer at a time.
  lockFolder(FolderLock::exclusive);
  // First the number of records, for the columns; then the evaluation.
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failOn(tickLog);
  int64_t records = 0;
  {
    char lineBuffer[kTickLineSize];
    DateField date;
    TickField tick;
    int16_t value = 0;
    clearTickFields(date, tick);
    while (readTickFields(tickLog, lineBuffer, date, tick, value) >= 0) ++records;
  }
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failOn(tickLog);

  const int64_t columnCount = records < kMaxColumns ? records : kMaxColumns;
  for (int64_t column = 0; column < columnCount; ++column) columns[column] = Column{};
  // Labels at records an equal step apart, from the first, at most ten.
  const int64_t labelStep = records <= 1 ? 1 : (records - 1 + kMaxLabels - 2) / (kMaxLabels - 1);
  const int labelCount = records == 0 ? 0 : static_cast<int>((records - 1) / labelStep + 1);
  int64_t labelRecord[kMaxLabels];
  DateText labelText[kMaxLabels];
  for (int label = 0; label < labelCount; ++label) labelRecord[label] = label * labelStep;
  DateText firstDate;
  DateText lastDate;

  EvaluationState state;  // a fresh ring, as the first evaluation of a run has
  IndicatorRun run;
  static EvaluationWindows windows;
  WindowPositions positions;
  startPass(windows, positions);
  int64_t index = 0;
  int nextLabel = 0;
  for (; index < records; ++index) {
    const bool mainPhase = index >= kSeedRecords;
    if (index == kSeedRecords) endSeedPhase(windows, positions, state);
    if (readRecord(windows, positions, tickLog) < 0) break;
    const DateField& date = recordDate(windows, positions);
    const int16_t tick = recordTickValue(windows, positions);
    IndicatorValue value;
    if (mainPhase) {
      value = stepRecord(windows, positions, state, run);
    } else {
      endSeedRecord(positions);
    }
    Column& column = columns[index * columnCount / records];
    if (!column.hasTick || tick < column.tickLow) column.tickLow = tick;
    if (!column.hasTick || tick > column.tickHigh) column.tickHigh = tick;
    column.hasTick = true;
    if (mainPhase) {
      const int16_t trend = state.trendValue;
      if (!column.hasTrend || trend < column.trendLow) column.trendLow = trend;
      if (!column.hasTrend || trend > column.trendHigh) column.trendHigh = trend;
      column.hasTrend = true;
    }
    if (value.emitted) {
      const int32_t tenThousandths = indicatorTenThousandths(value.sum, value.oldest);
      if (!column.hasValue || tenThousandths < column.valueLow) column.valueLow = tenThousandths;
      if (!column.hasValue || tenThousandths > column.valueHigh) column.valueHigh = tenThousandths;
      column.hasValue = true;
    }
    if (index == 0) firstDate = dateTextOf(date);
    if (index == records - 1) lastDate = dateTextOf(date);
    while (nextLabel < labelCount && labelRecord[nextLabel] == index) labelText[nextLabel++] = dateTextOf(date);
  }
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  records = index;  // the log may have shrunk meanwhile

  // The upper panel's range: every tick and trend, and zero.
  int64_t low = 0;
  int64_t high = 0;
  for (int64_t c = 0; c < columnCount; ++c) {
    const Column& column = columns[c];
    if (column.hasTick) {
      if (column.tickLow < low) low = column.tickLow;
      if (column.tickHigh > high) high = column.tickHigh;
    }
    if (column.hasTrend) {
      if (column.trendLow < low) low = column.trendLow;
      if (column.trendHigh > high) high = column.trendHigh;
    }
  }
  if (high == low) high = low + 1;

  // A temporary file that cannot be made is named: something of its name
  // stands in the way.
  if (!openTextFile(chartFile, kTemporaryName, FileMode::temporary)) {
    failWriting(kTemporaryName, reasonOf(failureOf(chartFile)));
  }
  put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  put("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ");
  putNumber(kWidth);
  put(" ");
  putNumber(kHeight);
  put("\" font-family=\"sans-serif\" font-size=\"12\">\n");
  put("<title>TICK.PRN</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");

  // The title line: how many records, from which date to which.
  putText(kWidth * 5, 280, " text-anchor=\"middle\" font-size=\"16\"");
  put("TICK.PRN: ");
  if (records == 0) {
    put("no records");
  } else {
    putNumber(records);
    put(records == 1 ? " record, " : " records, ");
    putTitleDate(firstDate);
    if (records > 1) {
      put(" to ");
      putTitleDate(lastDate);
    }
  }
  put("</text>\n");

  // The legend.
  struct Entry {
    const char* colour;
    const char* name;
  } legend[] = {{kTickColour, "tick"}, {kTrendColour, "trend"}, {kValueColour, "oscillator"}};
  int64_t legendX = kLeft;
  for (const Entry& entry : legend) {
    put("<path d=\"M");
    putNumber(legendX);
    put(" 46h18\" stroke=\"");
    put(entry.colour);
    put("\" stroke-width=\"3\"/>\n");
    putText((legendX + 24) * 10, 500, "");
    put(entry.name);
    put("</text>\n");
    legendX += 120;
  }

  // The upper panel: ticks from zero, the trend over them.
  const int64_t upperZero = rowOf(0, low, high, kUpperTop, kUpperHeight);
  putFrame(kUpperTop, kUpperHeight, upperZero);
  putAxisLabel(high, kUpperTop * 10);
  // Zero gets a label of its own where it does not crowd the others.
  if (upperZero - kUpperTop * 10 >= 140 && (kUpperTop + kUpperHeight) * 10 - upperZero >= 140) {
    putAxisLabel(0, upperZero);
  }
  putAxisLabel(low, (kUpperTop + kUpperHeight) * 10);
  if (records == 0) {
    putText(kWidth * 5, (kUpperTop + kUpperHeight / 2) * 10, " text-anchor=\"middle\"");
    put("no records</text>\n");
  }
  if (columnCount > 0) {
    // Bars of most of a column's width, up to four units; in a crowded
    // chart, of the whole width, so that the bars meet.
    const int64_t columnTenths = kPlotWidth * 10 / columnCount;
    const int64_t barTenths = columnTenths <= 20 ? columnTenths : columnTenths * 6 / 10;
    put("<path fill=\"none\" stroke=\"");
    put(kTickColour);
    put("\" stroke-width=\"");
    putTenths(barTenths > 40 ? 40 : barTenths);
    put("\" d=\"");
    for (int64_t c = 0; c < columnCount; ++c) {
      const Column& column = columns[c];
      if (!column.hasTick) continue;
      const int64_t top = column.tickHigh > 0 ? column.tickHigh : 0;
      const int64_t bottom = column.tickLow < 0 ? column.tickLow : 0;
      if (top == bottom) continue;  // a tick of zero: no bar
      put("M");
      putTenths(middleOf(c, columnCount));
      put(" ");
      putTenths(rowOf(top, low, high, kUpperTop, kUpperHeight));
      put("V");
      putTenths(rowOf(bottom, low, high, kUpperTop, kUpperHeight));
    }
    put("\"/>\n");
    putSeries(
        columnCount, kTrendColour, "1.5", [](const Column& c) { return c.trendLow; },
        [](const Column& c) { return c.trendHigh; }, [](const Column& c) { return c.hasTrend; }, low, high, kUpperTop,
        kUpperHeight);
  }

  // The lower panel: the oscillator on its fixed scale, -5 to +5.
  constexpr int64_t kValueRange = 50000;  // 5 in ten-thousandths
  putFrame(kLowerTop, kLowerHeight, rowOf(0, -kValueRange, kValueRange, kLowerTop, kLowerHeight));
  putAxisLabel(5, kLowerTop * 10);
  putAxisLabel(0, rowOf(0, -kValueRange, kValueRange, kLowerTop, kLowerHeight));
  putAxisLabel(-5, (kLowerTop + kLowerHeight) * 10);
  if (columnCount > 0) {
    putSeries(
        columnCount, kValueColour, "1.5", [](const Column& c) { return c.valueLow; },
        [](const Column& c) { return c.valueHigh; }, [](const Column& c) { return c.hasValue; }, -kValueRange,
        kValueRange, kLowerTop, kLowerHeight);
  }

  // The axis of record order, with dates from the log.
  for (int label = 0; label < labelCount && label < nextLabel; ++label) {
    const int64_t column = labelRecord[label] * columnCount / records;
    putText(middleOf(column, columnCount), kLabelRow * 10, " text-anchor=\"middle\" font-size=\"11\"");
    putLogText(labelText[label].bytes, labelText[label].length);
    put("</text>\n");
  }
  put("</svg>\n");

  // The chart replaces an earlier one whole, or not at all.
  if (!replaceWithTemporary(chartFile, kChartName)) failWriting(kChartName, reasonOf(failureOf(chartFile)));
  unlockFolder();
  return 0;
}
