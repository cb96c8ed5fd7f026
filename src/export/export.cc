#include "export/export.h"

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
// or a quote (a line break cannot stand in a date text). Returns the end.
char* putTyped(char* to, const unsigned char* text, size_t length) {
  // Most texts are printable ASCII without a comma or a quote: the field is
  // the text as it stands.
  size_t plain = 0;
  while (plain < length && text[plain] >= ' ' && text[plain] <= '~' && text[plain] != ',' && text[plain] != '"') {
    to[plain] = static_cast<char>(text[plain]);
    ++plain;
  }
  if (plain == length) return to + length;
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

// One record's row, in `row`, which has kRowSize bytes. Returns its length.
size_t formatRow(char* row, const PassRecord& record) {
  const size_t start = dateTextStart(record.date);
  const char* typed = record.date + start;
  const size_t typedLength = kDateColumns - start;
  char* to = row;
  LogDate date;
  if (readCalendarDate(typed, typedLength, date)) to = putIsoDate(to, date);
  *to++ = ',';
  to = putTyped(to, reinterpret_cast<const unsigned char*>(typed), typedLength);
  *to++ = ',';
  to = putShortDecimal(to, record.tickValue);
  *to++ = ',';
  if (record.phase == PassPhase::main) to = putShortDecimal(to, record.trend);
  *to++ = ',';
  if (record.indicator.emitted) {
    // The value as SPRDSHT.FIL has it, its line end and all.
    using namespace value_texts;
    const ValueText& value = kValueTexts.of[record.indicator.sum + kSumRange][record.indicator.oldest + kOldestRange];
    copyShort<8>(to, value.sheet, value.sheetLength);
    return static_cast<size_t>(to + value.sheetLength - row);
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
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failOn(tickLog);
  // A temporary file that cannot be made is named: something of its name
  // stands in the way (a target that is no file is named itself).
  if (!openReplacement(exportFile, kExportName, kTemporaryName, Replace::synced)) {
    failIfRefused(failureOf(exportFile), exportFile.name);
    failWriting(exportFile.name, reasonOf(failureOf(exportFile)));
  }
  writeBytes(exportFile, kHeader, sizeof kHeader - 1);
  EvaluationState state;
  runEvaluationPass(state, tickLog, [&](const PassRecord& record) {
    // The row is put straight into the file's buffer, in room for the
    // longest, and the room it leaves is given back.
    char* row = reserveText(exportFile, kRowSize);
    giveBackText(exportFile, kRowSize - formatRow(row, record));
    return !hasFailed(exportFile);
  });
  // A read error is no end of the log: the rows would look whole.
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  // The export replaces an earlier one whole, or not at all.
  if (!replaceWithTemporary(exportFile)) failWriting(kExportName, reasonOf(failureOf(exportFile)));
  return 0;
}
