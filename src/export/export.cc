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

// The room a row is formatted in: the longest row, and the whole words
// that a field is moved in, which may run past its end into room that the
// next field writes over.
constexpr size_t kRowRoom = kRowSize + 8;

// The typed text as a field: each byte that begins no whole UTF-8
// character becomes "?"; quoted, its quotes doubled, when it holds a comma
// or a quote (a line break cannot stand in a date word). Returns the end.
// The texts of nearly every log take formatRow's quicker way, and only
// those: texts of printable ASCII without a comma or a quote.
[[gnu::noinline]] char* putTyped(char* to, const unsigned char* text, size_t length) {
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

// The high bit of every byte of `word` that is not a blank.
constexpr uint64_t notBlanks(uint64_t word) {
  using namespace byte_words;
  const uint64_t x = word ^ (kOnes * ' ');
  return (((x & kLows) + kLows) | x) & kHighs;
}

// The high bit of every byte of `word` that cannot stand in a field as it
// is: a control byte, DEL, a byte of 80h or above, a comma or a quote. 0
// when there is none (other bits may be wrong when there is one).
constexpr uint64_t notPlain(uint64_t word) {
  using namespace byte_words;
  const uint64_t comma = word ^ (kOnes * ',');
  const uint64_t quote = word ^ (kOnes * '"');
  return (~bytesBetween(word, ' ', '~') | ((comma - kOnes) & ~comma) | ((quote - kOnes) & ~quote)) & kHighs;
}

// One record's row, in `row`, which has kRowRoom bytes. Returns its length. Made
// in the pass's own loop, so that the record's values stay where the pass
// holds them.
[[gnu::always_inline]] inline size_t formatRow(char* row, const PassRecord& record) {
  using byte_words::load;
  // The date field is its typed text behind blanks, in 11 of 16 bytes: the
  // 5 beyond count as blanks.
  const uint64_t low = load(record.date);
  const uint64_t high = (load(record.date + 8) & byte_words::lowBytes(kDateColumns - 8)) |
                        (byte_words::kOnes * ' ' & ~byte_words::lowBytes(kDateColumns - 8));
  const uint64_t lowText = notBlanks(low);
  const uint64_t highText = notBlanks(high);
  const size_t start = lowText != 0    ? byte_words::firstMatch(lowText)
                       : highText != 0 ? 8 + byte_words::firstMatch(highText)
                                       : kDateColumns;
  const char* typed = record.date + start;
  const size_t typedLength = kDateColumns - start;
  char* to = row;
  LogDate date;
  if (readCalendarDate(typed, typedLength, date)) to = putIsoDate(to, date);
  *to++ = ',';
  if ((notPlain(low) | notPlain(high)) == 0) {
    // Printable ASCII, blanks in front: the text as it stands, moved as one
    // word from where it starts (and a second for its last eight bytes,
    // when it is longer).
    const size_t from = start < 8 ? start : 8;
    byte_words::store(to, load(record.date + from) >> (8 * (start - from)));
    if (typedLength > 8) byte_words::store(to + typedLength - 8, load(record.date + kDateColumns - 8));
    to += typedLength;
  } else {
    to = putTyped(to, reinterpret_cast<const unsigned char*>(typed), typedLength);
  }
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
    failWriting(exportFile.name, reasonOf(failureOf(exportFile)));
  }
  writeBytes(exportFile, kHeader, sizeof kHeader - 1);
  EvaluationState state;
  runEvaluationPass(
      state, tickLog, [&](const PassRecord& record) __attribute__((always_inline)) {
        // The row is put straight into the file's buffer, in room for the
        // longest, and the room it leaves is given back.
        char* row = reserveText(exportFile, kRowRoom);
        giveBackText(exportFile, kRowRoom - formatRow(row, record));
        return !hasFailed(exportFile);
      });
  // A read error is no end of the log: the rows would look whole.
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  // The export replaces an earlier one whole, or not at all.
  if (!replaceWithTemporary(exportFile)) failWriting(kExportName, reasonOf(failureOf(exportFile)));
  return 0;
}
