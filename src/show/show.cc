#include "show/show.h"

#include <cstring>

#include "evaluation/evaluation_pass.h"
#include "evaluation/log_check.h"
#include "evaluation/report.h"
#include "evaluation/shown_records.h"
#include "platform/platform.h"
#include "terminal/failure.h"
#include "text/char_width.h"
#include "text/decimal.h"
#include "text/escaped_text.h"
#include "text/utf8.h"
#include "ticklog/tick_fields.h"
#include "ticklog/tick_record.h"

namespace {

// The table's columns.
constexpr size_t kDateWidth = kDateColumns;  // the longest date text the reader takes
constexpr size_t kTickWidth = 6;             // -32768
constexpr size_t kTrendWidth = 6;
constexpr size_t kValueWidth = 9;  // its header, "Indicator"; a value is at most "-5.0000"
constexpr const char* kGap = "  ";

void putBlanks(TextWriter& out, size_t count) {
  static constexpr char kBlanks[] = "                ";
  while (count > 0) {
    const size_t part = count < sizeof kBlanks - 1 ? count : sizeof kBlanks - 1;
    put(out, kBlanks, part);
    count -= part;
  }
}

// `length` characters of one column each, right-aligned in `width`.
void putRight(TextWriter& out, const char* text, size_t length, size_t width) {
  if (length < width) putBlanks(out, width - length);
  put(out, text, length);
}

void putNumberRight(TextWriter& out, int64_t value, size_t width) {
  char digits[21];
  putRight(out, digits, formatDecimal(value, digits), width);
}

void putValueRight(TextWriter& out, int32_t tenThousandths, size_t width) {
  char value[16];
  putRight(out, value, formatTenThousandths(tenThousandths, value), width);
}

// The date text as a message shows a word from outside the
// program; returns the columns it takes on a terminal.
size_t putDate(TextWriter& out, const DateText& date) {
  const size_t start = dateTextStart(date);
  char escapedText[4 * kDateColumns + 1];  // every byte escaped
  TextWriter shown = writerOver(escapedText);
  putEscaped(shown, date + start, kDateColumns - start);
  size_t columns = 0;
  for (size_t at = 0; at < shown.length;) {
    char32_t code = 0;
    const size_t bytes = decodeUtf8(reinterpret_cast<const unsigned char*>(shown.bytes) + at, shown.length - at, code);
    columns += bytes == 0 ? 1 : static_cast<size_t>(characterColumns(code));
    at += bytes == 0 ? 1 : bytes;
  }
  put(out, shown.bytes, shown.length);
  return columns;
}

void putHeader(TextWriter& out) {
  put(out, "Date");
  putBlanks(out, kDateWidth - 4);
  put(out, kGap);
  putRight(out, "Tick", 4, kTickWidth);
  put(out, kGap);
  putRight(out, "Trend", 5, kTrendWidth);
  put(out, kGap);
  putRight(out, "Indicator", 9, kValueWidth);
  put(out, "\n");
}

void putRow(TextWriter& out, const PassRecord& record) {
  const size_t dateColumns = putDate(out, record.date);
  if (dateColumns < kDateWidth) putBlanks(out, kDateWidth - dateColumns);
  put(out, kGap);
  putNumberRight(out, record.tickValue, kTickWidth);
  const bool hasTrend = record.phase == PassPhase::main;
  const bool hasValue = record.indicator.emitted;
  if (hasTrend || hasValue) {
    put(out, kGap);
    if (hasTrend) {
      putNumberRight(out, record.trend, kTrendWidth);
    } else {
      putBlanks(out, kTrendWidth);
    }
  }
  if (hasValue) {
    put(out, kGap);
    putValueRight(out, indicatorTenThousandths(record.indicator.sum, record.indicator.oldest), kValueWidth);
  }
  put(out, "\n");
}

// What the summary says of the whole log, gathered as its records pass.
struct Summary {
  int64_t records = 0;
  DateText firstDate;
  DateText lastDate;
  bool hasTrend = false;   // some record has a trend
  bool hasValue = false;   // and an indicator value
  int32_t lastValue = 0;   // the last of them, in ten-thousandths,
  DateText lastValueDate;  // and its record's date
};

// A date of the summary, as the chart's title names it (a day of the
// calendar with its year in four digits); one without a text says so.
void putSummaryDate(TextWriter& out, const DateText& date) {
  if (dateTextStart(date) == kDateColumns) {
    put(out, kNoDateText);
    return;
  }
  const TitleDate named = titleDateOf(date);
  putEscaped(out, reinterpret_cast<const char*>(named.bytes), named.length);
}

// "30 records, 01/04/1993 to 02/12/1993; last indicator value 0.4664 on
// 02/12/1993", or the notes of a log too short for a trend or a value.
void putSummary(TextWriter& out, const Summary& summary) {
  if (summary.records == 0) {
    put(out, "no records");
  } else {
    putRecordCount(out, summary.records);
    putDateSpan(out, summary.records, summary.firstDate, summary.lastDate, putSummaryDate);
  }
  if (!summary.hasTrend) {
    put(out, "; ");
    put(out, kNoTrendNote);
  }
  put(out, "; ");
  if (summary.hasValue) {
    put(out, "last indicator value ");
    putValueRight(out, summary.lastValue, 0);
    put(out, " on ");
    putSummaryDate(out, summary.lastValueDate);
  } else {
    put(out, kNoValueNote);
  }
  put(out, "\n");
}

// The log, in static storage: its buffer is large.
TextFile tickLog;

}  // namespace

int runShow(const ShowOptions& options, TextWriter& out) {
  // The log is read twice: first its number of records (and, for the note,
  // its lines to look at, which the check's count gives with them), then
  // through the evaluation's pass, every record evaluated and the last
  // shown.
  LogFindings found;
  if (options.noteLines) {
    found = checkTickLog(tickLog, nullptr);
  } else {
    found.records = countLogRecords(tickLog);
  }
  const int64_t records = found.records;
  const int64_t firstShown = firstShownRecord(records, options.last);
  Summary summary;
  if (records > 0) {
    if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failOn(tickLog);
    putHeader(out);
    EvaluationState state;
    int64_t index = 0;
    runEvaluationPass(state, tickLog, [&](const PassRecord& record) {
      if (index == 0) std::memcpy(summary.firstDate, record.date, sizeof summary.firstDate);
      std::memcpy(summary.lastDate, record.date, sizeof summary.lastDate);
      summary.hasTrend = summary.hasTrend || record.phase == PassPhase::main;
      if (record.indicator.emitted) {
        summary.hasValue = true;
        summary.lastValue = indicatorTenThousandths(record.indicator.sum, record.indicator.oldest);
        std::memcpy(summary.lastValueDate, record.date, sizeof summary.lastValueDate);
      }
      if (index >= firstShown) putRow(out, record);
      return ++index < records;
    });
    // A read error is no end of the log: the summary would not be true.
    if (hasFailed(tickLog)) failOn(tickLog);
    closeTextFile(tickLog);
    // The log may have shrunk meanwhile: what was shown is what there was.
    summary.records = index;
  }
  putSummary(out, summary);
  flushText(out);
  noteLinesToLookAt(found.lines);
  return 0;
}
