#include "undo/undo.h"

#include <cstring>

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/shown_text.h"
#include "text/text_writer.h"
#include "ticklog/tick_record.h"

namespace {

TextFile tickLog;  // static storage: its buffer is large
TextFile cutLog;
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
  bool hidden = false;   // a byte other than 1Ah stands behind it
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
        if (byte != 0x1A) last.hidden = true;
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

// "Last record, line 5120: " or "Removed: ", then the record as its line holds it.
void writeRecordLine(const char* lead, const LastRecord& last, bool withLine) {
  char buffer[512];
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
    putShownText(out, last.text, last.textLength);
  }
  put(out, "\n");
  consoleWrite(textOf(out));
}

}  // namespace

int runUndo() {
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failOn(tickLog);
  LastRecord last;
  findLastRecord(tickLog, last);
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  if (last.hidden) {
    char buffer[128];
    TextWriter out = writerOver(buffer);
    put(out, kTickLogName);
    putByte(out, ':');
    putNumber(out, last.markLine);
    put(out, ": a 1Ah hides the rest of the file; see zephalon check\n");
    errorWrite(textOf(out));
    return 1;
  }
  if (!last.found) {
    errorWrite("TICK.PRN holds no record.\n");
    return 1;
  }
  // Opened again for the cut, which a file open for reading cannot take,
  // before the question: a log that cannot be cut is said so at once.
  if (!openTextFile(cutLog, kTickLogName, FileMode::append)) failOn(cutLog);
  writeRecordLine("Last record, line ", last, true);
  consoleWrite("Remove it? (y/N) ");
  const int key = consoleReadKey();
  consoleWrite("\n");
  if (key != 'y' && key != 'Y') {
    consoleWrite("Nothing removed.\n");
    return 0;
  }
  // The lock kept the log from the other copies of the program, not from an
  // editor: a log that changed is no longer the one shown.
  const int64_t length = lengthOfFile(cutLog);
  if (hasFailed(cutLog)) failOn(cutLog);
  if (length != last.length) {
    errorWrite("TICK.PRN changed while undo asked: nothing removed.\n");
    return 1;
  }
  if (!cutTextFile(cutLog, last.start)) failOn(cutLog);
  if (!closeTextFile(cutLog)) failOn(cutLog);
  writeRecordLine("Removed: ", last, false);
  return 0;
}
