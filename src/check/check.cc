#include "check/check.h"

#include <cstring>

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/byte_words.h"
#include "text/text_writer.h"
#include "text/word_scan.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"

namespace {

// A failed write of the findings is a failure of the check, status 2: its
// status 1 means "lines to look at".
constexpr int kCheckFailed = 2;

// ------------------------------------------------------------ the scanner

// The log read twice side by side: as its bytes stand on disk, for the line
// numbers and the bytes the reader drops or stops at, and through the
// evaluation's own reader, for the records it makes of each line.
struct LogScanner {
  TextFile raw;
  TextFile reader;
  unsigned char rawBytes[64 * 1024];
  size_t rawStart = 0;
  size_t rawEnd = 0;
  bool afterMark = false;    // a 1Ah has been seen: the reader sees no more
  bool hiddenBytes = false;  // something other than 1Ah stands behind it
  bool readerEnded = false;
};

// Opens the log twice for a check from its start.
void startScan(LogScanner& scanner) {
  if (!openTextFile(scanner.raw, kTickLogName, FileMode::read)) failOn(scanner.raw, kCheckFailed);
  if (!openTextFile(scanner.reader, kTickLogName, FileMode::read)) failOn(scanner.reader, kCheckFailed);
  scanner.rawStart = 0;
  scanner.rawEnd = 0;
  scanner.afterMark = false;
  scanner.hiddenBytes = false;
  scanner.readerEnded = false;
}

// Refills the buffer of the file's bytes when it is used up; false at the
// end of the file.
bool rawBytesLeft(LogScanner& scanner) {
  if (scanner.rawStart < scanner.rawEnd) return true;
  scanner.rawEnd = readBytes(scanner.raw, scanner.rawBytes, sizeof scanner.rawBytes);
  scanner.rawStart = 0;
  return scanner.rawEnd > 0;
}

// What the bytes of one line of the file hold, beyond its text.
struct RawLine {
  bool any = false;  // the line has a byte at all (its LF included)
  bool zeroByte = false;
  int controlByte = -1;  // the first other control byte, if any
  bool loneCr = false;   // a CR that is not part of CR LF
  bool endMark = false;  // a 1Ah stands in it
};

// Reads the next line of the file's bytes, up to and including its LF.
RawLine readRawLine(LogScanner& scanner) {
  RawLine line;
  bool crPending = false;  // the byte before was a CR
  bool lineEnded = false;
  while (!lineEnded && rawBytesLeft(scanner)) {
    line.any = true;
    const unsigned char* from = scanner.rawBytes + scanner.rawStart;
    const unsigned char* end = scanner.rawBytes + scanner.rawEnd;
    const void* lineFeed = std::memchr(from, '\n', static_cast<size_t>(end - from));
    const unsigned char* stop = lineFeed != nullptr ? static_cast<const unsigned char*>(lineFeed) : end;
    lineEnded = lineFeed != nullptr;
    scanner.rawStart = static_cast<size_t>(stop - scanner.rawBytes) + (lineEnded ? 1 : 0);
    if (scanner.afterMark) {
      for (const unsigned char* at = from; at < stop; ++at) scanner.hiddenBytes |= *at != 0x1A;
      continue;
    }
    const unsigned char* at = from;
    // Eight printable bytes at a time, the usual case.
    while (stop - at >= 8) {
      const uint64_t word = byte_words::load(at);
      if ((byte_words::bytesBelow(word, 0x20) | byte_words::matches(word, 0x7F)) != 0) break;
      if (crPending) line.loneCr = true;
      crPending = false;
      at += 8;
    }
    for (; at < stop; ++at) {
      const unsigned char byte = *at;
      if (scanner.afterMark) {
        if (byte != 0x1A) scanner.hiddenBytes = true;
        continue;
      }
      // Most bytes are printable: nothing to note.
      if (byte >= 0x20 && byte != 0x7F) [[likely]] {
        if (crPending) line.loneCr = true;
        crPending = false;
        continue;
      }
      if (crPending) line.loneCr = true;
      crPending = byte == '\r';
      if (byte == 0x1A) {
        line.endMark = true;
        scanner.afterMark = true;
      } else if (byte == 0) {
        line.zeroByte = true;
      } else if (byte != '\t' && byte != '\r') {
        if (line.controlByte < 0) line.controlByte = byte;
      }
    }
  }
  if (crPending && !lineEnded) line.loneCr = true;
  return line;
}

// The records the evaluation makes of one line: its pieces, up to the one
// that ends with the line feed.
struct LineRecords {
  char first[kTickLineSize];  // the first piece
  size_t pieces = 0;
  size_t characters = 0;  // of the line, its line end not counted
};

void readLineRecords(LogScanner& scanner, LineRecords& line) {
  char later[kTickLineSize];
  line.first[0] = '\0';
  while (!scanner.readerEnded) {
    char* piece = line.pieces == 0 ? line.first : later;
    size_t length = 0;
    if (!readTickLine(scanner.reader, piece, &length)) {
      scanner.readerEnded = true;
      return;
    }
    ++line.pieces;
    const bool lineEnd = length > 0 && piece[length - 1] == '\n';
    line.characters += lineEnd ? length - 1 : length;
    if (lineEnd) return;
  }
}

// ------------------------------------------------------------ messages

// The points of one line's message are joined by "; ".
void nextPoint(TextWriter& message) {
  if (message.length > 0) put(message, "; ");
}

void quote(TextWriter& message, const char* text, size_t length) {
  put(message, "'");
  put(message, text, length);
  put(message, "'");
}

// The first words of a text, by the reading rules' white space; the text
// ends at its zero byte, as it does for the reader.
struct Words {
  TextWord of[3];
  int count = 0;  // up to 3: more than two is all that matters
};

Words wordsOf(const char* text) {
  Words words;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  while (words.count < 3) {
    const TextWord word = findWord(at);
    if (word.length == 0) break;
    words.of[words.count++] = word;
    at = word.start + word.length;
  }
  return words;
}

// The date of the record before, for the date typed twice.
struct LastDate {
  char text[kDateTextSize] = "";
  int64_t line = 0;  // 0: none yet
};

// What the records of a line say: a line read as several records, a line
// without its two words or with more, a word cut, a date or a tick that the
// dialogue would not have taken.
void recordMessages(TextWriter& message, const LineRecords& line, int64_t lineNumber, LastDate& lastDate) {
  if (line.pieces > 1) {
    put(message, "a line of ");
    putNumber(message, static_cast<int64_t>(line.characters));
    put(message, " characters is read as ");
    putNumber(message, static_cast<int64_t>(line.pieces));
    put(message, " records");
  }
  // A line read as several records is named for that alone: its first
  // piece is cut in the middle of the line.
  if (line.pieces != 1) return;
  const Words words = wordsOf(line.first);
  char dateText[kDateTextSize] = "";
  char tickText[kTickTextSize] = "";
  const int fields = parseTickRecord(line.first, dateText, tickText);
  const bool plainDateWord = fields >= 1 && words.of[0].length <= kDateTextSize - 1;
  if (words.count == 0) {
    nextPoint(message);
    put(message, line.characters == 0 ? "an empty line" : "a blank line");
    put(message, ": a record without date or tick");
  } else if (words.count == 1 && fields == 1) {
    nextPoint(message);
    put(message, "only one word: no tick");
  } else if (!plainDateWord) {
    nextPoint(message);
    put(message, "a first word of ");
    putNumber(message, static_cast<int64_t>(words.of[0].length));
    put(message, " characters is read as the date ");
    quote(message, dateText, std::strlen(dateText));
    put(message, " and the tick ");
    quote(message, tickText, std::strlen(tickText));
  } else if (words.count >= 2 && words.of[1].length > kTickTextSize - 1) {
    nextPoint(message);
    put(message, "the tick ");
    quote(message, reinterpret_cast<const char*>(words.of[1].start), words.of[1].length);
    put(message, " is cut to ");
    quote(message, tickText, std::strlen(tickText));
  }
  if (words.count > 2 && plainDateWord) {
    nextPoint(message);
    put(message, "more than two words: ");
    quote(message, reinterpret_cast<const char*>(words.of[2].start), words.of[2].length);
    put(message, " and what follows is ignored");
  }
  if (plainDateWord) {
    const size_t dateLength = words.of[0].length;  // the whole word is the date
    // The calendar is that of the first eight characters, mm/dd/yy.
    LogDate date;
    const bool calendarDay = readLogDate(dateText, 8, date) == 8 && isCalendarDay(date.year, date.month, date.day);
    if (!hasDateForm(dateText, dateLength)) {
      nextPoint(message);
      put(message, "the date ");
      quote(message, dateText, dateLength);
      put(message, " does not have the form mm/dd/yy");
    } else if (!calendarDay) {
      nextPoint(message);
      put(message, dateText, dateLength);
      put(message, " is not a calendar date");
    }
    if (lastDate.line > 0 && std::strcmp(dateText, lastDate.text) == 0) {
      nextPoint(message);
      put(message, "the same date as line ");
      putNumber(message, lastDate.line);
      put(message, " (typed twice?)");
    }
  }
  if (fields >= 1) {
    std::memcpy(lastDate.text, dateText, sizeof lastDate.text);
    lastDate.line = lineNumber;
  }
  int16_t value = 0;
  if (fields == 2 && plainDateWord && !readTickInput(tickText, std::strlen(tickText), value)) {
    nextPoint(message);
    put(message, "the tick ");
    quote(message, tickText, std::strlen(tickText));
    put(message, " is read as ");
    putNumber(message, tickValueOf(tickText));
  }
}

// What the bytes of a line say that its records do not show.
void byteMessages(TextWriter& message, const RawLine& raw) {
  if (raw.zeroByte) {
    nextPoint(message);
    put(message, "a zero byte: nothing after it is read");
  }
  if (raw.controlByte >= 0) {
    static const char kHex[] = "0123456789ABCDEF";
    const char code[] = {kHex[raw.controlByte >> 4], kHex[raw.controlByte & 15], 'h', '\0'};
    nextPoint(message);
    put(message, "a control byte ");
    put(message, code);
  }
  if (raw.loneCr) {
    nextPoint(message);
    put(message, "a carriage return without its line feed");
  }
}

// ------------------------------------------------------------ the output

void drainToOutput(const char* bytes, size_t length) {
  if (const int error = outputWrite(bytes, length); error != 0) failWritingOutput(error, kCheckFailed);
}

// Text as the findings show it: nothing from the log may break the line or
// steer the terminal.
void putShown(TextWriter& out, const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    putByte(out, byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte));
  }
}

// The check's scanner and the buffer of its findings, in static storage
// (they are large, and a local with a guard would cost every start of the
// program); runCheck hands them to each step.
LogScanner theScanner;
char outBuffer[64 * 1024];

// "TICK.PRN:LINE: message", as editors and compilers write it.
void putMessageLine(TextWriter& out, int64_t line, const TextWriter& message) {
  put(out, kTickLogName);
  put(out, ":");
  putNumber(out, line);
  put(out, ": ");
  putShown(out, message.bytes, message.length);
  put(out, "\n");
}

}  // namespace

int runCheck() {
  lockFolder(FolderLock::shared);  // no writer changes the log meanwhile
  LogScanner& scanner = theScanner;
  startScan(scanner);
  TextWriter out = writerOver(outBuffer, drainToOutput);
  char lineText[513];
  char markText[513];
  TextWriter markMessage = writerOver(markText);  // the line of the end mark, told once the rest is known
  int64_t markLine = 0;
  int64_t lineNumber = 0;
  int64_t records = 0;
  int64_t suspects = 0;
  LastDate lastDate;

  for (;;) {
    const bool hiddenBefore = scanner.afterMark;
    const RawLine raw = readRawLine(scanner);
    if (!raw.any) break;
    ++lineNumber;
    if (hiddenBefore) continue;  // behind an end mark: never read
    TextWriter lineMessage = writerOver(lineText);
    TextWriter& message = raw.endMark ? markMessage : lineMessage;
    LineRecords line;
    readLineRecords(scanner, line);
    records += static_cast<int64_t>(line.pieces);
    recordMessages(message, line, lineNumber, lastDate);
    byteMessages(message, raw);
    if (raw.endMark) {
      markLine = lineNumber;  // told below, once it is known what it hides
    } else if (message.length > 0) {
      ++suspects;
      putMessageLine(out, lineNumber, message);
    }
  }
  if (markLine > 0 && (scanner.hiddenBytes || lineNumber > markLine)) {
    nextPoint(markMessage);
    put(markMessage, "an end mark (1Ah) hides the rest of the file from the evaluation");
  }
  if (markLine > 0 && markMessage.length > 0) {
    ++suspects;
    putMessageLine(out, markLine, markMessage);
  }
  // A read error is no end of the log: no summary would be true.
  for (const TextFile* log : {&scanner.raw, &scanner.reader}) {
    if (hasFailed(*log)) {
      drainText(out);
      failOn(*log, kCheckFailed);
    }
  }
  putNumber(out, records);
  put(out, records == 1 ? " record, " : " records, ");
  putNumber(out, suspects);
  put(out, suspects == 1 ? " line to look at\n" : " lines to look at\n");
  drainText(out);
  closeTextFile(scanner.raw);
  closeTextFile(scanner.reader);
  unlockFolder();
  return suspects > 0 ? 1 : 0;
}
