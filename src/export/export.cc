#include "export/export.h"

#include <cstdint>
#include <cstring>

#include "evaluation/evaluation_pass.h"
#include "evaluation/report.h"
#include "platform/platform.h"
#include "terminal/failure.h"
#include "text/decimal.h"
#include "text/utf8.h"
#include "ticklog/log_calendar.h"
#include "ticklog/tick_fields.h"
#include "ticklog/tick_record.h"

namespace {

constexpr const char* kTemporaryName = "TICKS.TMP";
constexpr const char kHeader[] = "date,typed,tick,trend,indicator\r\n";

// The longest row: a date of 10, a typed text of 11 bytes quoted with every
// byte a doubled quote (24), a tick of 6, a trend of 6, an indicator of 7,
// four commas and CR LF.
constexpr size_t kRowSize = 10 + 24 + 6 + 6 + 7 + 4 + 2;

// The typed text as a field: each byte that begins no whole UTF-8
// character becomes "?"; quoted, its quotes doubled, when it holds a comma
// or a quote (a line break cannot stand in a date word). Returns the end.
char* putTyped(char* to, const unsigned char* text, size_t length) {
  bool plain = true;
  for (size_t at = 0; at < length; ++at)
    plain = plain && text[at] >= ' ' && text[at] < 0x7F && text[at] != ',' && text[at] != '"';
  if (plain) {
    std::memcpy(to, text, length);
    return to + length;
  }
  char shown[kDateColumns];
  size_t count = 0;
  bool quoted = false;
  for (size_t at = 0; at < length;) {
    char32_t code = 0;
    const size_t bytes = decodeUtf8(text + at, length - at, code);
    if (bytes == 0) {
      shown[count++] = '?';
      ++at;
      continue;
    }
    quoted = quoted || code == ',' || code == '"' || code == '\r' || code == '\n';
    std::memcpy(shown + count, text + at, bytes);
    count += bytes;
    at += bytes;
  }
  if (!quoted) {
    std::memcpy(to, shown, count);
    return to + count;
  }
  *to++ = '"';
  for (size_t at = 0; at < count; ++at) {
    if (shown[at] == '"') *to++ = '"';
    *to++ = shown[at];
  }
  *to++ = '"';
  return to;
}

char* putTwoDigits(char* to, int value) {
  to[0] = static_cast<char>('0' + value / 10);
  to[1] = static_cast<char>('0' + value % 10);
  return to + 2;
}

// One record's row.
size_t formatRow(char* row, const PassRecord& record) {
  size_t start = 0;
  while (start < kDateColumns && record.date[start] == ' ') ++start;
  const char* typed = record.date + start;
  const size_t typedLength = kDateColumns - start;
  char* to = row;
  LogDate date;
  if (readCalendarDate(typed, typedLength, date)) {
    to = putTwoDigits(to, date.year / 100);
    to = putTwoDigits(to, date.year % 100);
    *to++ = '-';
    to = putTwoDigits(to, date.month);
    *to++ = '-';
    to = putTwoDigits(to, date.day);
  }
  *to++ = ',';
  to = putTyped(to, reinterpret_cast<const unsigned char*>(typed), typedLength);
  *to++ = ',';
  to += formatDecimal(record.tickValue, to);
  *to++ = ',';
  if (record.phase == PassPhase::main) to += formatDecimal(record.trend, to);
  *to++ = ',';
  if (record.indicator.emitted) {
    to += formatTenThousandths(indicatorTenThousandths(record.indicator.sum, record.indicator.oldest), to);
  }
  *to++ = '\r';
  *to++ = '\n';
  return static_cast<size_t>(to - row);
}

// The files, in static storage: their buffers are large.
TextFile tickLog;
TextFile exportFile;

}  // namespace

int runExport() {
  // TICKS.CSV is a file of the folder: written by one writer at a time.
  lockFolder(FolderLock::exclusive);
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failOn(tickLog);
  // A temporary file that cannot be made is named: something of its name
  // stands in the way.
  if (!openTextFile(exportFile, kTemporaryName, FileMode::temporary)) {
    failWriting(kTemporaryName, reasonOf(failureOf(exportFile)));
  }
  writeBytes(exportFile, kHeader, sizeof kHeader - 1);
  EvaluationState state;
  runEvaluationPass(state, tickLog, [&](const PassRecord& record) {
    char row[kRowSize + 16];  // room for formatDecimal's zero behind the last field
    const size_t length = formatRow(row, record);
    std::memcpy(reserveText(exportFile, length), row, length);
    return !hasFailed(exportFile);
  });
  // A read error is no end of the log: the rows would look whole.
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  // The export replaces an earlier one whole, or not at all.
  if (!replaceWithTemporary(exportFile, kExportName)) failWriting(kExportName, reasonOf(failureOf(exportFile)));
  unlockFolder();
  return 0;
}
