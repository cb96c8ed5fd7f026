#include "chart/chart.h"

#include <cstdint>
#include <cstring>

#include "evaluation/evaluation_pass.h"
#include "evaluation/report.h"
#include "platform/platform.h"
#include "terminal/failure.h"
#include "text/decimal.h"
#include "text/text_writer.h"
#include "text/xml_text.h"
#include "ticklog/tick_fields.h"
#include "ticklog/tick_record.h"

namespace {

// ------------------------------------------------------------- the layout

// The drawing's frame, in the units of its view box (1200 by 600); the
// positions of text are those of its baseline.
constexpr int64_t kWidth = 1200;
constexpr int64_t kHeight = 600;
constexpr int64_t kLeft = 80;  // the panels' left edge
constexpr int64_t kPlotWidth = 1080;
constexpr int64_t kUpperTop = 64;
constexpr int64_t kUpperHeight = 300;
constexpr int64_t kLowerTop = 396;
constexpr int64_t kLowerHeight = 144;
constexpr int64_t kTitleRow = 28;
constexpr int64_t kLegendRow = 46;       // the legend's lines
constexpr int64_t kLegendLine = 18;      // the length of each
constexpr int64_t kLegendNameGap = 24;   // from a line's start to its name
constexpr int64_t kLegendNameDrop = 4;   // from the lines to their names' baseline
constexpr int64_t kLegendSpacing = 120;  // from one entry to the next
constexpr int64_t kAxisLabelGap = 8;     // from a value label's end to the panel
constexpr int64_t kAxisLabelDrop = 4;    // from its row to its baseline
constexpr int64_t kLabelRow = 566;       // the dates below the panels
constexpr int64_t kLabelClearance = 14;  // the least room between two value labels
constexpr int kMaxLabels = 10;
constexpr int64_t kMaxBarTenths = 40;        // the widest bar, 4 units
constexpr int64_t kNarrowColumnTenths = 20;  // columns this narrow get bars as wide as they are;
constexpr int64_t kBarShareTenths = 6;       // wider ones, bars of six tenths of their width
constexpr int64_t kValueRange = 50000;       // the indicator's scale, -5 to +5, in ten-thousandths

// Colours that stay apart for colour-blind readers.
constexpr const char* kTickColour = "#56B4E9";   // sky blue
constexpr const char* kTrendColour = "#D55E00";  // vermillion
constexpr const char* kValueColour = "#009E73";  // bluish green
constexpr const char* kAxisColour = "#777777";

constexpr const char* kTemporaryName = "CHART.TMP";

// ------------------------------------------------------------- gathered

// One column of the drawing per record, or, for a longer log, one per unit
// of the panels' width, each with the smallest and largest of its records.
constexpr int64_t kMaxColumns = kPlotWidth;

struct Column {
  int16_t tickLow, tickHigh;
  int16_t trendLow, trendHigh;
  int32_t valueLow, valueHigh;  // the indicator in ten-thousandths
  bool hasTick, hasTrend, hasValue;
};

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

// What the chart draws of the log, gathered in one pass of the evaluation.
struct Chart {
  int64_t records = 0;
  int64_t columnCount = 0;
  Column columns[kMaxColumns];
  DateText firstDate;
  DateText lastDate;
  // Labels at records an equal step apart, from the first, at most ten.
  int labelCount = 0;
  int64_t labelRecord[kMaxLabels];
  DateText labelText[kMaxLabels];
  // The upper panel's range: every tick and trend, and zero.
  int64_t low = 0;
  int64_t high = 0;
};

void widen(int16_t value, bool& has, int16_t& low, int16_t& high) {
  if (!has || value < low) low = value;
  if (!has || value > high) high = value;
  has = true;
}

// Reads the log twice: first its number of records, for the columns; then
// through the evaluation's pass from a fresh ring, as the first evaluation
// of a run has it. Ends the process when the log cannot be opened or read.
void gather(TextFile& log, Chart& chart) {
  if (!openTextFile(log, kTickLogName, FileMode::read)) failOn(log);
  int64_t records = 0;
  {
    char lineBuffer[kTickLineSize];
    DateField date;
    TickField tick;
    int16_t value = 0;
    clearTickFields(date, tick);
    while (readTickFields(log, lineBuffer, date, tick, value) >= 0) ++records;
  }
  if (hasFailed(log)) failOn(log);
  closeTextFile(log);
  if (!openTextFile(log, kTickLogName, FileMode::read)) failOn(log);

  chart.columnCount = records < kMaxColumns ? records : kMaxColumns;
  for (int64_t column = 0; column < chart.columnCount; ++column) chart.columns[column] = Column{};
  const int64_t labelStep = records <= 1 ? 1 : (records - 1 + kMaxLabels - 2) / (kMaxLabels - 1);
  const int labelCount = records == 0 ? 0 : static_cast<int>((records - 1) / labelStep + 1);
  for (int label = 0; label < labelCount; ++label) chart.labelRecord[label] = label * labelStep;

  EvaluationState state;
  int64_t index = 0;
  auto drawRecord = [&](const PassRecord& record) {
    Column& column = chart.columns[index * chart.columnCount / records];
    widen(record.tickValue, column.hasTick, column.tickLow, column.tickHigh);
    if (record.phase == PassPhase::main) widen(record.trend, column.hasTrend, column.trendLow, column.trendHigh);
    if (record.indicator.emitted) {
      const int32_t tenThousandths = indicatorTenThousandths(record.indicator.sum, record.indicator.oldest);
      if (!column.hasValue || tenThousandths < column.valueLow) column.valueLow = tenThousandths;
      if (!column.hasValue || tenThousandths > column.valueHigh) column.valueHigh = tenThousandths;
      column.hasValue = true;
    }
    if (index == 0) chart.firstDate = dateTextOf(record.date);
    if (index == records - 1) chart.lastDate = dateTextOf(record.date);
    while (chart.labelCount < labelCount && chart.labelRecord[chart.labelCount] == index) {
      chart.labelText[chart.labelCount++] = dateTextOf(record.date);
    }
    return ++index < records;
  };
  if (records > 0) runEvaluationPass(state, log, drawRecord);
  if (hasFailed(log)) failOn(log);
  closeTextFile(log);
  chart.records = index;  // the log may have shrunk meanwhile
}

// ------------------------------------------------------------- laid out

// The upper panel's range: every tick and trend, and zero; never empty.
void layOut(Chart& chart) {
  chart.low = 0;
  chart.high = 0;
  for (int64_t c = 0; c < chart.columnCount; ++c) {
    const Column& column = chart.columns[c];
    if (column.hasTick) {
      if (column.tickLow < chart.low) chart.low = column.tickLow;
      if (column.tickHigh > chart.high) chart.high = column.tickHigh;
    }
    if (column.hasTrend) {
      if (column.trendLow < chart.low) chart.low = column.trendLow;
      if (column.trendHigh > chart.high) chart.high = column.trendHigh;
    }
  }
  if (chart.high == chart.low) chart.high = chart.low + 1;
}

// `value` of the range low..high (high > low) as a row of a panel `top`
// to `top + height`, in tenths, high at the top.
int64_t rowOf(int64_t value, int64_t low, int64_t high, int64_t top, int64_t height) {
  return top * 10 + ((high - value) * height * 10 + (high - low) / 2) / (high - low);
}

// The middle of column `column` of `count`, in tenths.
int64_t middleOf(int64_t column, int64_t count) {
  return kLeft * 10 + ((2 * column + 1) * kPlotWidth * 10) / (2 * count);
}

// ------------------------------------------------------------- written

// A coordinate held in tenths of a unit, as "12.3" (or "12" when whole).
void putTenths(TextWriter& out, int64_t tenths) {
  if (tenths < 0) {
    put(out, "-");
    tenths = -tenths;
  }
  putNumber(out, tenths / 10);
  if (tenths % 10 != 0) {
    const char digit[] = {'.', static_cast<char>('0' + tenths % 10)};
    put(out, digit, 2);
  }
}

void putDate(TextWriter& out, const DateText& date) { putXmlText(out, date.bytes, date.length); }

// A record without a date of its own (none before it either) shows so.
void putTitleDate(TextWriter& out, const DateText& date) {
  if (date.length == 0) {
    put(out, "(no date)");
  } else {
    putDate(out, date);
  }
}

void putText(TextWriter& out, int64_t x10, int64_t y10, const char* attributes) {
  put(out, "<text x=\"");
  putTenths(out, x10);
  put(out, "\" y=\"");
  putTenths(out, y10);
  put(out, "\"");
  put(out, attributes);
  put(out, ">");
}

void putAxisLabel(TextWriter& out, int64_t value, int64_t y10) {
  putText(out, (kLeft - kAxisLabelGap) * 10, y10 + kAxisLabelDrop * 10, " text-anchor=\"end\"");
  putNumber(out, value);
  put(out, "</text>\n");
}

void putFrame(TextWriter& out, int64_t top, int64_t height, int64_t zeroRow10) {
  put(out, "<rect x=\"");
  putNumber(out, kLeft);
  put(out, "\" y=\"");
  putNumber(out, top);
  put(out, "\" width=\"");
  putNumber(out, kPlotWidth);
  put(out, "\" height=\"");
  putNumber(out, height);
  put(out, "\" fill=\"none\" stroke=\"");
  put(out, kAxisColour);
  put(out, "\" stroke-width=\"1\"/>\n<path d=\"M");
  putNumber(out, kLeft);
  put(out, " ");
  putTenths(out, zeroRow10);
  put(out, "H");
  putNumber(out, kLeft + kPlotWidth);
  put(out, "\" stroke=\"");
  put(out, kAxisColour);
  put(out, "\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n");
}

// A series as one path: in each column its smallest and largest value,
// joined to the next column's; a column without a value breaks the line.
template <typename Low, typename High, typename Has>
void putSeries(TextWriter& out, const Chart& chart, const char* colour, Low low, High high, Has has, int64_t rangeLow,
               int64_t rangeHigh, int64_t top, int64_t height) {
  const int64_t count = chart.columnCount;
  const Column* columns = chart.columns;
  put(out, "<path fill=\"none\" stroke=\"");
  put(out, colour);
  put(out, "\" stroke-width=\"1.5\" stroke-linejoin=\"round\" d=\"");
  bool drawing = false;
  for (int64_t column = 0; column < count; ++column) {
    if (!has(columns[column])) {
      drawing = false;
      continue;
    }
    const int64_t first = rowOf(high(columns[column]), rangeLow, rangeHigh, top, height);
    const int64_t second = rowOf(low(columns[column]), rangeLow, rangeHigh, top, height);
    put(out, drawing ? "L" : "M");
    putTenths(out, middleOf(column, count));
    put(out, " ");
    putTenths(out, first);
    if (second != first) {
      put(out, "V");
      putTenths(out, second);
    }
    drawing = true;
  }
  put(out, "\"/>\n");
  // A value alone between gaps makes no line: it is a dot.
  for (int64_t column = 0; column < count; ++column) {
    const bool alone = has(columns[column]) && (column == 0 || !has(columns[column - 1])) &&
                       (column + 1 == count || !has(columns[column + 1])) &&
                       low(columns[column]) == high(columns[column]);
    if (!alone) continue;
    put(out, "<circle cx=\"");
    putTenths(out, middleOf(column, count));
    put(out, "\" cy=\"");
    putTenths(out, rowOf(low(columns[column]), rangeLow, rangeHigh, top, height));
    put(out, "\" r=\"3\" fill=\"");
    put(out, colour);
    put(out, "\"/>\n");
  }
}

// The title line: how many records, from which date to which; the legend.
void putHeading(TextWriter& out, const Chart& chart) {
  put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  put(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ");
  putNumber(out, kWidth);
  put(out, " ");
  putNumber(out, kHeight);
  put(out, "\" font-family=\"sans-serif\" font-size=\"12\">\n");
  put(out, "<title>TICK.PRN</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");

  putText(out, kWidth * 5, kTitleRow * 10, " text-anchor=\"middle\" font-size=\"16\"");
  put(out, "TICK.PRN: ");
  if (chart.records == 0) {
    put(out, "no records");
  } else {
    putNumber(out, chart.records);
    put(out, chart.records == 1 ? " record, " : " records, ");
    putTitleDate(out, chart.firstDate);
    if (chart.records > 1) {
      put(out, " to ");
      putTitleDate(out, chart.lastDate);
    }
  }
  put(out, "</text>\n");

  struct Entry {
    const char* colour;
    const char* name;
  } legend[] = {{kTickColour, "tick"}, {kTrendColour, "trend"}, {kValueColour, "oscillator"}};
  int64_t legendX = kLeft;
  for (const Entry& entry : legend) {
    put(out, "<path d=\"M");
    putNumber(out, legendX);
    put(out, " ");
    putNumber(out, kLegendRow);
    put(out, "h");
    putNumber(out, kLegendLine);
    put(out, "\" stroke=\"");
    put(out, entry.colour);
    put(out, "\" stroke-width=\"3\"/>\n");
    putText(out, (legendX + kLegendNameGap) * 10, (kLegendRow + kLegendNameDrop) * 10, "");
    put(out, entry.name);
    put(out, "</text>\n");
    legendX += kLegendSpacing;
  }
}

// The upper panel: ticks as bars from zero, the trend over them.
void putUpperPanel(TextWriter& out, const Chart& chart) {
  const int64_t upperZero = rowOf(0, chart.low, chart.high, kUpperTop, kUpperHeight);
  putFrame(out, kUpperTop, kUpperHeight, upperZero);
  putAxisLabel(out, chart.high, kUpperTop * 10);
  // Zero gets a label of its own where it does not crowd the others.
  if (upperZero - kUpperTop * 10 >= kLabelClearance * 10 &&
      (kUpperTop + kUpperHeight) * 10 - upperZero >= kLabelClearance * 10) {
    putAxisLabel(out, 0, upperZero);
  }
  putAxisLabel(out, chart.low, (kUpperTop + kUpperHeight) * 10);
  if (chart.records == 0) {
    putText(out, kWidth * 5, (kUpperTop + kUpperHeight / 2) * 10, " text-anchor=\"middle\"");
    put(out, "no records</text>\n");
  }
  if (chart.columnCount == 0) return;
  // Bars of most of a column's width, up to four units; in a crowded
  // chart, of the whole width, so that the bars meet.
  const int64_t columnTenths = kPlotWidth * 10 / chart.columnCount;
  const int64_t barTenths = columnTenths <= kNarrowColumnTenths ? columnTenths : columnTenths * kBarShareTenths / 10;
  put(out, "<path fill=\"none\" stroke=\"");
  put(out, kTickColour);
  put(out, "\" stroke-width=\"");
  putTenths(out, barTenths > kMaxBarTenths ? kMaxBarTenths : barTenths);
  put(out, "\" d=\"");
  for (int64_t c = 0; c < chart.columnCount; ++c) {
    const Column& column = chart.columns[c];
    if (!column.hasTick) continue;
    const int64_t top = column.tickHigh > 0 ? column.tickHigh : 0;
    const int64_t bottom = column.tickLow < 0 ? column.tickLow : 0;
    if (top == bottom) continue;  // a tick of zero: no bar
    put(out, "M");
    putTenths(out, middleOf(c, chart.columnCount));
    put(out, " ");
    putTenths(out, rowOf(top, chart.low, chart.high, kUpperTop, kUpperHeight));
    put(out, "V");
    putTenths(out, rowOf(bottom, chart.low, chart.high, kUpperTop, kUpperHeight));
  }
  put(out, "\"/>\n");
  putSeries(
      out, chart, kTrendColour, [](const Column& c) { return c.trendLow; }, [](const Column& c) { return c.trendHigh; },
      [](const Column& c) { return c.hasTrend; }, chart.low, chart.high, kUpperTop, kUpperHeight);
}

// The lower panel: the indicator on its fixed scale, -5 to +5.
void putLowerPanel(TextWriter& out, const Chart& chart) {
  const int64_t zeroRow = rowOf(0, -kValueRange, kValueRange, kLowerTop, kLowerHeight);
  putFrame(out, kLowerTop, kLowerHeight, zeroRow);
  putAxisLabel(out, 5, kLowerTop * 10);
  putAxisLabel(out, 0, zeroRow);
  putAxisLabel(out, -5, (kLowerTop + kLowerHeight) * 10);
  if (chart.columnCount == 0) return;
  putSeries(
      out, chart, kValueColour, [](const Column& c) { return c.valueLow; }, [](const Column& c) { return c.valueHigh; },
      [](const Column& c) { return c.hasValue; }, -kValueRange, kValueRange, kLowerTop, kLowerHeight);
}

// The axis of record order, with dates from the log.
void putDateAxis(TextWriter& out, const Chart& chart) {
  for (int label = 0; label < chart.labelCount; ++label) {
    const int64_t column = chart.labelRecord[label] * chart.columnCount / chart.records;
    putText(out, middleOf(column, chart.columnCount), kLabelRow * 10, " text-anchor=\"middle\" font-size=\"11\"");
    putDate(out, chart.labelText[label]);
    put(out, "</text>\n");
  }
}

// The files, what the chart gathers and the drawing's buffer, in static
// storage (they are large, and a local with a guard would cost every start
// of the program); runChart hands them to each step.
TextFile tickLog;
TextFile chartFile;
Chart theChart;
char drawingBuffer[16 * 1024];

// The drawing goes through a writer into the temporary file's buffer.
void drainToChart(const char* bytes, size_t length) { writeText(chartFile, bytes, length); }

void writeChart(const Chart& chart) {
  TextWriter out = writerOver(drawingBuffer, drainToChart);
  putHeading(out, chart);
  putUpperPanel(out, chart);
  putLowerPanel(out, chart);
  putDateAxis(out, chart);
  put(out, "</svg>\n");
  drainText(out);
}

}  // namespace

int runChart() {
  // The chart is a file of the folder: written by one writer at a time.
  lockFolder(FolderLock::exclusive);
  Chart& chart = theChart;
  gather(tickLog, chart);
  layOut(chart);
  // A temporary file that cannot be made is named: something of its name
  // stands in the way.
  if (!openTextFile(chartFile, kTemporaryName, FileMode::temporary)) {
    failWriting(kTemporaryName, reasonOf(failureOf(chartFile)));
  }
  writeChart(chart);
  // The chart replaces an earlier one whole, or not at all.
  if (!replaceWithTemporary(chartFile, kChartName)) failWriting(kChartName, reasonOf(failureOf(chartFile)));
  unlockFolder();
  return 0;
}
