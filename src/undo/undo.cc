#include "undo/undo.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/crc32.h"
#include "text/escaped_text.h"
#include "text/text_writer.h"
#include "ticklog/log_append.h"
#include "ticklog/tick_record.h"

namespace {

TextFile tickLog;  // static storage: their buffers are large
TextFile cutLog;   // the log shown, held open while undo asks
TextFile nameLog;  // the log by its name when the answer comes
unsigned char bytes[64 * 1024];

// What the log holds at its end, as the evaluation reads it: the reader
// drops every CR and ends the data at the first 1Ah (readTextLine,
// platform.h), so a line is a record when it holds a byte other than CR
// before the data end, its LF included.
struct LastRecord {
  bool found = false;
  int64_t line = 0;   // counted from 1, one per LF
  int64_t start = 0;  // its offset on disk: where the cut goes
  char text[256];     // the start of its line as it stands, for the message
  size_t textLength = 0;
  bool longer = false;   // the line goes on beyond `text`
  int64_t markLine = 0;  // the line of the first 1Ah, 0 for none
  bool hidden = false;   // data stands behind it (log_append.h's hidesData)
  int64_t length = 0;    // the bytes read: the file's length
};

void findLastRecord(TextFile& log, LastRecord& last) {
  int64_t line = 1;
  int64_t lineStart = 0;
  int64_t offset = 0;
  bool lineHasText = false;  // a byte other than CR, before the data end
  char text[sizeof last.text];
  size_t textLength = 0;
  bool longer = false;
  auto recordLine = [&] {
    last.found = true;
    last.line = line;
    last.start = lineStart;
    // The CR of a CR LF (or of a last line cut before its LF) is the line's end.
    if (textLength > 0 && !longer && text[textLength - 1] == '\r') --textLength;
    std::memcpy(last.text, text, textLength);
    last.textLength = textLength;
    last.longer = longer;
  };
  for (;;) {
    const size_t got = readBytes(log, bytes, sizeof bytes);
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i, ++offset) {
      const unsigned char byte = bytes[i];
      if (last.markLine != 0) {
        if (hidesData(byte)) last.hidden = true;
        continue;
      }
      if (byte == 0x1A) {
        last.markLine = line;
        if (lineHasText) recordLine();
        continue;
      }
      if (byte == '\n') {
        recordLine();
        ++line;
        lineStart = offset + 1;
        lineHasText = false;
        textLength = 0;
        longer = false;
        continue;
      }
      lineHasText |= byte != '\r';
      if (textLength < sizeof text) {
        text[textLength++] = static_cast<char>(byte);
      } else {
        longer = true;
      }
    }
  }
  if (last.markLine == 0 && lineHasText) recordLine();
  last.length = offset;
}

// "Last record, line 5120: " or "Removed: ", then the record as its line
// holds it, as a line in `buffer`.
const char* recordLine(char (&buffer)[512], const char* lead, const LastRecord& last, bool withLine) {
  TextWriter out = writerOver(buffer);
  put(out, lead);
  if (withLine) {
    putNumber(out, last.line);
    put(out, ": ");
  }
  if (last.textLength == 0) {
    put(out, "(an empty line)");
  } else {
    // A line longer than `text` holds more characters than show: the cut says so.
    putEscaped(out, last.text, last.textLength);
  }
  put(out, "\n");
  return textOf(out);
}

// The bytes cut, kept to be put back when the cut cannot be finished.
unsigned char cutBytes[kUndoRoom];

// What undo shows, as it stands in the file it will cut: the CRC-32 of the
// bytes from the last record's line to the file's end, which are kept in
// cutBytes when they fit. False when they cannot be read.
bool readTail(TextFile& log, int64_t from, int64_t to, uint32_t& crc) {
  const bool keep = to - from <= kUndoRoom;
  crc = kCrc32Start;
  for (int64_t at = from; at < to;) {
    unsigned char* const into = keep ? cutBytes + (at - from) : bytes;
    const int64_t room = keep ? to - at : std::min<int64_t>(to - at, sizeof bytes);
    const int64_t got = readFileAt(log, into, static_cast<size_t>(room), at);
    if (got <= 0) return false;
    crc = crc32Update(crc, into, static_cast<size_t>(got));
    at += got;
  }
  crc = ~crc;
  return true;
}

// After a cut whose sync or close failed, through `log` (the same file,
// open for appending): true when the log holds the record again, its bytes
// written back whole (or never cut); false when it is cut, without them.
bool putBack(TextFile& log, const LastRecord& last) {
  const int64_t length = lengthOfFile(log);
  if (length == last.length) return true;
  if (length != last.start || last.length - last.start > kUndoRoom) return false;
  writeBytes(log, reinterpret_cast<const char*>(cutBytes), static_cast<size_t>(last.length - last.start));
  if (flushTextFile(log)) {
    syncTextFile(log);
    return true;
  }
  // Part of them back would be a record that was never typed.
  cutTextFile(log, last.start);
  return false;
}

}  // namespace

int runUndo(void (*lockForStep)(bool locked)) {
  lockForStep(true);
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failOn(tickLog);
  LastRecord last;
  findLastRecord(tickLog, last);
  if (hasFailed(tickLog)) failOn(tickLog);
  if (last.hidden) {
    closeTextFile(tickLog);
    sayHiddenByEofMark(last.markLine);
    return 1;
  }
  if (!last.found) {
    closeTextFile(tickLog);
    errorWrite("TICK.PRN holds no record.\n");
    return 1;
  }
  // Opened again for the cut, which a file open for reading cannot take,
  // before the question: a log that cannot be cut is said so at once. What
  // it shows is kept as it stands there.
  if (!openTextFile(cutLog, kTickLogName, FileMode::append)) failOn(cutLog);
  uint32_t shown = 0;
  const bool sameAsRead = isSameFile(tickLog, cutLog) && lengthOfFile(cutLog) == last.length;
  closeTextFile(tickLog);
  if (!readTail(cutLog, last.start, last.length, shown) && hasFailed(cutLog)) failOn(cutLog);
  // No lock while a person answers: the check below finds what changed.
  lockForStep(false);
  char line[512];
  consoleWrite(recordLine(line, "Last record, line ", last, true));
  consoleWrite("Remove it? (y/N) ");
  const int key = consoleReadKey();
  consoleWrite("\n");
  if (key != 'y' && key != 'Y') {
    consoleWrite("Nothing removed.\n");
    return 0;
  }
  // The log by its name must be the file shown, of the length read, ending
  // in the bytes shown, or it is no longer the one asked about: another
  // copy of the program may have added to it, or an editor saved it.
  lockForStep(true);
  if (!openTextFile(nameLog, kTickLogName, FileMode::append)) failOn(nameLog);
  uint32_t now = 0;
  const bool same = sameAsRead && isSameFile(cutLog, nameLog) && lengthOfFile(nameLog) == last.length &&
                    readTail(nameLog, last.start, last.length, now) && now == shown;
  if (hasFailed(nameLog)) failOn(nameLog);
  if (!same) {
    closeTextFile(nameLog);
    closeTextFile(cutLog);
    errorWrite("TICK.PRN changed while undo asked: nothing removed.\n");
    return 1;
  }
  // Cut, synced and closed before it is said: a failure of any of them puts
  // the record back and is said instead, so that what is reported is what
  // the log holds.
  if (!(cutTextFile(nameLog, last.start) && closeTextFile(nameLog))) {
    closeTextFile(nameLog);
    if (putBack(cutLog, last)) failOn(failureOf(nameLog), kTickLogName);
  }
  closeTextFile(cutLog);
  lockForStep(false);
  char done[64];
  TextWriter doneText = writerOver(done);
  put(doneText, "removed line ");
  putNumber(doneText, last.line);
  put(doneText, " of ");
  put(doneText, kTickLogName);
  writeStatusLine(recordLine(line, "Removed: ", last, false), textOf(doneText));
  return 0;
}
