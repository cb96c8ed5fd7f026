#include "chart/chart.h"

#include <cstdint>
#include <cstring>

#include "chart/round_steps.h"
#include "evaluation/evaluation_pass.h"
#include "evaluation/report.h"
#include "evaluation/shown_records.h"
#include "platform/platform.h"
#include "terminal/failure.h"
#include "text/decimal.h"
#include "text/text_writer.h"
#include "text/xml_text.h"
#include "ticklog/log_calendar.h"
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
constexpr int64_t kRight = kLeft + kPlotWidth;
constexpr int64_t kUpperTop = 64;
constexpr int64_t kUpperHeight = 300;
constexpr int64_t kLowerTop = 396;
constexpr int64_t kLowerHeight = 144;
constexpr int64_t kTitleRow = 28;
constexpr int64_t kLegendRow = 46;           // the legend's lines
constexpr int64_t kLegendLine = 18;          // the length of each
constexpr int64_t kLegendNameGap = 24;       // from a line's start to its name
constexpr int64_t kLegendNameDrop = 4;       // from the lines to their names' baseline
constexpr int64_t kLegendSpacing = 120;      // from one entry to the next
constexpr int64_t kAxisLabelGap = 8;         // from a value label's end to the panel
constexpr int64_t kAxisLabelDrop = 4;        // from its row to its baseline
constexpr int64_t kNoteInset = 10;           // a panel's note, from its left edge
constexpr int64_t kNoteDrop = 24;            // and from its top to the note's baseline
constexpr int64_t kDateMark = 5;             // the mark below the panels at a labelled record
constexpr int64_t kLabelRow = 556;           // the dates below the panels
constexpr int64_t kLabelSpacing = 80;        // the least room from one date's middle to the next
constexpr int kMaxLabels = 20;               // more than kPlotWidth / kLabelSpacing + 2
constexpr int64_t kMaxValueSteps = 8;        // the upper panel's axis: at most this many steps
constexpr int64_t kNarrowColumnTenths = 20;  // columns this narrow get bars as wide as they are;
constexpr int64_t kBarGapShare = 5;          // wider ones leave a fifth of their width free,
constexpr int64_t kLeastGapTenths = 10;      // a unit at least
// The indicator's scale in ten-thousandths: gridlines at -5, 0 and +5, and
// a frame a unit beyond them, so that its extremes lie inside.
constexpr int64_t kValueGrid = 50000;
constexpr int64_t kValueFrame = 60000;

// Colours that stay apart for colour-blind readers.
constexpr const char* kTickColour = "#56B4E9";   // sky blue
constexpr const char* kTrendColour = "#D55E00";  // vermillion
constexpr const char* kValueColour = "#009E73";  // bluish green
constexpr const char* kAxisColour = "#777777";
constexpr const char* kGridColour = "#DDDDDD";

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

// The last record, as the title area reads it out.
struct LastRecord {
  DateText date;
  int16_t tick = 0;
  int16_t trend = 0;
  int32_t value = 0;  // in ten-thousandths
  bool hasTrend = false;
  bool hasValue = false;
};

// What the chart draws of the log, gathered in one pass of the evaluation.
struct Chart {
  int64_t logRecords = 0;  // in the log
  int64_t firstDrawn = 0;  // the first record drawn, counted from 0
  int64_t records = 0;     // drawn, from firstDrawn on
  int64_t columnCount = 0;
  Column columns[kMaxColumns];
  TitleDate firstDate;
  TitleDate lastDate;
  LastRecord last;
  int64_t trendRecords = 0;  // drawn records with a trend
  int64_t valueRecords = 0;  // and with an indicator value
  // The records whose dates label the axis, counted from firstDrawn.
  int labelCount = 0;
  int64_t labelRecord[kMaxLabels];
  TitleDate labelText[kMaxLabels];
  // The upper panel's axis: every tick and trend drawn, and zero.
  ValueAxis axis = {0, 1, 1};
};

void widen(int16_t value, bool& has, int16_t& low, int16_t& high) {
  if (!has || value < low) low = value;
  if (!has || value > high) high = value;
  has = true;
}

// The middle of column `column` of `count`, in tenths.
int64_t middleOf(int64_t column, int64_t count) {
  return kLeft * 10 + ((2 * column + 1) * kPlotWidth * 10) / (2 * count);
}

// The middle of drawn record `record`, in tenths.
int64_t recordMiddle(const Chart& chart, int64_t record) {
  return middleOf(record * chart.columnCount / chart.records, chart.columnCount);
}

// The records whose dates label the axis: the first and the last drawn,
// and between them those whose number in the log (counted from 1) is a
// multiple of a round step, the smallest that keeps dates apart, wherever
// one leaves room from the first and the last.
void chooseLabels(Chart& chart) {
  const int64_t count = chart.records;
  if (count == 0) return;
  const int64_t step = roundStepAtLeast((kLabelSpacing * count + kPlotWidth - 1) / kPlotWidth);
  const int64_t room = kLabelSpacing * 10;
  const int64_t firstX = recordMiddle(chart, 0);
  const int64_t lastX = recordMiddle(chart, count - 1);
  chart.labelRecord[chart.labelCount++] = 0;
  // The first multiple of the step after the first record, as a number of
  // the log (the first drawn is number firstDrawn + 1).
  for (int64_t number = (chart.firstDrawn + 1) / step * step + step; number < chart.firstDrawn + count;
       number += step) {
    const int64_t record = number - 1 - chart.firstDrawn;
    const int64_t x = recordMiddle(chart, record);
    if (x - firstX >= room && lastX - x >= room && chart.labelCount < kMaxLabels - 1) {
      chart.labelRecord[chart.labelCount++] = record;
    }
  }
  if (count > 1) chart.labelRecord[chart.labelCount++] = count - 1;
}

// Reads the log twice: first its number of records, for the columns and
// the labels; then through the evaluation's pass from a fresh ring, as the
// first evaluation of a run has it, every record evaluated and the last
// `options.last` drawn (all with 0). Ends the process when the log cannot
// be opened or read.
void gather(TextFile& log, const ChartOptions& options, Chart& chart) {
  const int64_t records = countLogRecords(log);
  chart.logRecords = records;
  chart.firstDrawn = firstShownRecord(records, options.last);
  chart.records = records - chart.firstDrawn;
  chart.columnCount = chart.records < kMaxColumns ? chart.records : kMaxColumns;
  for (int64_t column = 0; column < chart.columnCount; ++column) chart.columns[column] = Column{};
  chart.labelCount = 0;
  chooseLabels(chart);
  chart.last = LastRecord{};
  chart.trendRecords = 0;
  chart.valueRecords = 0;
  if (records == 0) return;

  if (!openTextFile(log, kTickLogName, FileMode::read)) failOn(log);
  EvaluationState state;
  const int64_t firstDrawn = chart.firstDrawn;
  const int64_t drawnCount = chart.records;
  int64_t index = 0;
  int label = 0;
  auto drawRecord = [&](const PassRecord& record) {
    const int64_t drawn = index - firstDrawn;
    if (drawn < 0) return ++index < records;  // evaluated, not drawn
    Column& column = chart.columns[drawn * chart.columnCount / drawnCount];
    LastRecord& last = chart.last;
    std::memcpy(last.date, record.date, sizeof last.date);
    last.tick = record.tickValue;
    last.hasTrend = record.phase == PassPhase::main;
    last.trend = record.trend;
    last.hasValue = record.indicator.emitted;
    widen(record.tickValue, column.hasTick, column.tickLow, column.tickHigh);
    chart.trendRecords += last.hasTrend;
    chart.valueRecords += last.hasValue;
    if (last.hasTrend) widen(record.trend, column.hasTrend, column.trendLow, column.trendHigh);
    if (last.hasValue) {
      const int32_t tenThousandths = indicatorTenThousandths(record.indicator.sum, record.indicator.oldest);
      last.value = tenThousandths;
      if (!column.hasValue || tenThousandths < column.valueLow) column.valueLow = tenThousandths;
      if (!column.hasValue || tenThousandths > column.valueHigh) column.valueHigh = tenThousandths;
      column.hasValue = true;
    }
    if (drawn == 0) chart.firstDate = titleDateOf(record.date);
    if (label < chart.labelCount && chart.labelRecord[label] == drawn) {
      chart.labelText[label++] = titleDateOf(record.date);
    }
    return ++index < records;
  };
  runEvaluationPass(state, log, drawRecord);
  if (hasFailed(log)) failOn(log);
  closeTextFile(log);
  // The log may have shrunk meanwhile: what was drawn is what there was.
  chart.records = index > firstDrawn ? index - firstDrawn : 0;
  chart.labelCount = label;
  chart.lastDate = titleDateOf(chart.last.date);
}

// ------------------------------------------------------------- laid out

// The upper panel's axis, in round steps over every tick and trend drawn,
// and zero.
void layOut(Chart& chart) {
  int64_t low = 0;
  int64_t high = 0;
  for (int64_t c = 0; c < chart.columnCount; ++c) {
    const Column& column = chart.columns[c];
    if (column.hasTick) {
      if (column.tickLow < low) low = column.tickLow;
      if (column.tickHigh > high) high = column.tickHigh;
    }
    if (column.hasTrend) {
      if (column.trendLow < low) low = column.trendLow;
      if (column.trendHigh > high) high = column.trendHigh;
    }
  }
  chart.axis = valueAxisOver(low, high, kMaxValueSteps);
}

// `value` of the range low..high (high > low) as a row of a panel `top`
// to `top + height`, in tenths, high at the top.
int64_t rowOf(int64_t value, int64_t low, int64_t high, int64_t top, int64_t height) {
  return top * 10 + ((high - value) * height * 10 + (high - low) / 2) / (high - low);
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

// A record's date; one without a date of its own (none before it either)
// shows so, in the title and on the axis alike.
void putDate(TextWriter& out, const TitleDate& date) {
  if (date.length == 0) {
    put(out, kNoDateText);
  } else {
    putXmlText(out, date.bytes, date.length);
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

// A horizontal line across the panels at `row10`, as part of a path.
void putRule(TextWriter& out, int64_t row10) {
  put(out, "M");
  putNumber(out, kLeft);
  put(out, " ");
  putTenths(out, row10);
  put(out, "H");
  putNumber(out, kRight);
}

// The light gridlines of a panel's axis from `low` to `high` in steps of
// `step`, each labelled; zero and the frame's edges are drawn by others.
void putGrid(TextWriter& out, int64_t low, int64_t high, int64_t step, int64_t labelUnit, int64_t top, int64_t height,
             int64_t frameLow, int64_t frameHigh) {
  put(out, "<path fill=\"none\" stroke=\"");
  put(out, kGridColour);
  put(out, "\" stroke-width=\"1\" d=\"");
  for (int64_t value = low; value <= high; value += step) {
    if (value != 0 && value != frameLow && value != frameHigh)
      putRule(out, rowOf(value, frameLow, frameHigh, top, height));
  }
  put(out, "\"/>\n");
  for (int64_t value = low; value <= high; value += step) {
    putAxisLabel(out, value / labelUnit, rowOf(value, frameLow, frameHigh, top, height));
  }
}

void putFrame(TextWriter& out, int64_t top, int64_t height) {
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
  put(out, "\" stroke-width=\"1\"/>\n");
}

// The zero line, over the bars.
void putZeroLine(TextWriter& out, int64_t row10) {
  put(out, "<path d=\"");
  putRule(out, row10);
  put(out, "\" stroke=\"");
  put(out, kAxisColour);
  put(out, "\" stroke-width=\"1\"/>\n");
}

// Why a panel lacks its line: in its top left corner, on a halo that keeps
// it readable over what the panel shows.
void putNote(TextWriter& out, int64_t top, const char* note) {
  putText(out, (kLeft + kNoteInset) * 10, (top + kNoteDrop) * 10,
          " fill=\"#444444\" stroke=\"#FFFFFF\" stroke-width=\"4\" stroke-linejoin=\"round\" paint-order=\"stroke\"");
  put(out, note);
  put(out, "</text>\n");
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

// The last record read out: its date, tick, trend and indicator value.
void putReadout(TextWriter& out, const Chart& chart) {
  if (chart.records == 0) return;
  const LastRecord& last = chart.last;
  putText(out, kRight * 10, (kLegendRow + kLegendNameDrop) * 10, " text-anchor=\"end\" font-size=\"13\"");
  put(out, "last record ");
  putDate(out, chart.lastDate);
  put(out, ": tick ");
  putNumber(out, last.tick);
  if (last.hasTrend) {
    put(out, ", trend ");
    putNumber(out, last.trend);
  } else {
    put(out, ", no trend");
  }
  if (last.hasValue) {
    char value[16];
    const size_t length = formatTenThousandths(last.value, value);
    put(out, ", indicator ");
    put(out, value, length);
  } else {
    put(out, ", no indicator value");
  }
  put(out, "</text>\n");
}

// The title: how many records, from which date to which; the legend, and
// on its row the readout of the last record.
void putHeading(TextWriter& out, const Chart& chart) {
  put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  put(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ");
  putNumber(out, kWidth);
  put(out, " ");
  putNumber(out, kHeight);
  put(out, "\" font-family=\"sans-serif\" font-size=\"12\">\n");
  put(out, "<title>TICK.PRN</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");

  putText(out, kLeft * 10, kTitleRow * 10, " font-size=\"16\"");
  put(out, "TICK.PRN: ");
  if (chart.records == 0) {
    put(out, "no records");
  } else {
    if (chart.firstDrawn > 0) {
      put(out, "the last ");
      putNumber(out, chart.records);
      put(out, " of ");
    }
    putRecordCount(out, chart.logRecords);
    putDateSpan(out, chart.records, chart.firstDate, chart.lastDate, putDate);
  }
  put(out, "</text>\n");
  putReadout(out, chart);

  struct Entry {
    const char* colour;
    const char* name;
  } legend[] = {{kTickColour, "tick"}, {kTrendColour, "trend"}, {kValueColour, "indicator"}};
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

// A panel says why its line is missing where most of the records drawn
// have no value for it: a short log, or the start of one.
bool mostLack(const Chart& chart, int64_t withValue) { return 2 * withValue < chart.records; }

// The upper panel: ticks as bars from zero, the trend over them.
void putUpperPanel(TextWriter& out, const Chart& chart) {
  const ValueAxis& axis = chart.axis;
  putGrid(out, axis.low, axis.high, axis.step, 1, kUpperTop, kUpperHeight, axis.low, axis.high);
  if (chart.records == 0) {
    putText(out, kWidth * 5, (kUpperTop + kUpperHeight / 2) * 10, " text-anchor=\"middle\"");
    put(out, "no records</text>\n");
  }
  const int64_t zeroRow = rowOf(0, axis.low, axis.high, kUpperTop, kUpperHeight);
  if (chart.columnCount > 0) {
    // Bars as wide as their columns, with a small gap between them; in a
    // crowded chart, of the whole width, so that the bars meet.
    const int64_t columnTenths = kPlotWidth * 10 / chart.columnCount;
    int64_t gapTenths = columnTenths / kBarGapShare;
    if (gapTenths < kLeastGapTenths) gapTenths = kLeastGapTenths;
    const int64_t barTenths = columnTenths <= kNarrowColumnTenths ? columnTenths : columnTenths - gapTenths;
    put(out, "<path fill=\"none\" stroke=\"");
    put(out, kTickColour);
    put(out, "\" stroke-width=\"");
    putTenths(out, barTenths);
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
      putTenths(out, rowOf(top, axis.low, axis.high, kUpperTop, kUpperHeight));
      put(out, "V");
      putTenths(out, rowOf(bottom, axis.low, axis.high, kUpperTop, kUpperHeight));
    }
    put(out, "\"/>\n");
  }
  if (axis.low < 0 && axis.high > 0) putZeroLine(out, zeroRow);
  if (chart.columnCount > 0) {
    putSeries(
        out, chart, kTrendColour, [](const Column& c) { return c.trendLow; },
        [](const Column& c) { return c.trendHigh; }, [](const Column& c) { return c.hasTrend; }, axis.low, axis.high,
        kUpperTop, kUpperHeight);
  }
  if (mostLack(chart, chart.trendRecords)) putNote(out, kUpperTop, kNoTrendNote);
  putFrame(out, kUpperTop, kUpperHeight);
}

// The lower panel: the indicator on its fixed scale, -5 to +5.
void putLowerPanel(TextWriter& out, const Chart& chart) {
  putGrid(out, -kValueGrid, kValueGrid, kValueGrid, 10000, kLowerTop, kLowerHeight, -kValueFrame, kValueFrame);
  putZeroLine(out, rowOf(0, -kValueFrame, kValueFrame, kLowerTop, kLowerHeight));
  if (chart.columnCount > 0) {
    putSeries(
        out, chart, kValueColour, [](const Column& c) { return c.valueLow; },
        [](const Column& c) { return c.valueHigh; }, [](const Column& c) { return c.hasValue; }, -kValueFrame,
        kValueFrame, kLowerTop, kLowerHeight);
  }
  if (mostLack(chart, chart.valueRecords)) putNote(out, kLowerTop, kNoValueNote);
  putFrame(out, kLowerTop, kLowerHeight);
}

// The axis of record order, with dates from the log, each with a mark.
void putDateAxis(TextWriter& out, const Chart& chart) {
  if (chart.labelCount == 0) return;
  put(out, "<path stroke=\"");
  put(out, kAxisColour);
  put(out, "\" stroke-width=\"1\" d=\"");
  for (int label = 0; label < chart.labelCount; ++label) {
    put(out, "M");
    putTenths(out, recordMiddle(chart, chart.labelRecord[label]));
    put(out, " ");
    putNumber(out, kLowerTop + kLowerHeight);
    put(out, "v");
    putNumber(out, kDateMark);
  }
  put(out, "\"/>\n");
  for (int label = 0; label < chart.labelCount; ++label) {
    putText(out, recordMiddle(chart, chart.labelRecord[label]), kLabelRow * 10,
            " text-anchor=\"middle\" font-size=\"11\"");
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
void flushToChart(const char* bytes, size_t length) { writeText(chartFile, bytes, length); }

void writeChart(const Chart& chart) {
  TextWriter out = writerOver(drawingBuffer, flushToChart);
  putHeading(out, chart);
  putUpperPanel(out, chart);
  putLowerPanel(out, chart);
  putDateAxis(out, chart);
  put(out, "</svg>\n");
  flushText(out);
}

}  // namespace

int runChart(const ChartOptions& options) {
  Chart& chart = theChart;
  gather(tickLog, options, chart);
  layOut(chart);
  // A temporary file that cannot be made is named: something of its name
  // stands in the way (a target that is no file is named itself).
  if (!openReplacement(chartFile, kChartName, kTemporaryName, Replace::synced)) {
    failIfRefused(failureOf(chartFile), chartFile.name);
    failWriting(chartFile.name, reasonOf(failureOf(chartFile)));
  }
  writeChart(chart);
  // The chart replaces an earlier one whole, or not at all.
  if (!replaceWithTemporary(chartFile)) failWriting(kChartName, reasonOf(failureOf(chartFile)));
  return 0;
}
