#include "check/check.h"

#include <cstring>
#include <initializer_list>

#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/byte_words.h"
#include "text/decimal.h"
#include "text/word_scan.h"
#include "ticklog/entry.h"
#include "ticklog/tick_record.h"

namespace {

// The log twice: as its bytes stand on disk, for the line numbers and the
// bytes the reader drops or stops at, and through the evaluation's own
// reader, for the records it makes of each line. Static storage: the
// buffers are large.
TextFile rawLog;
TextFile readerLog;
unsigned char rawBytes[64 * 1024];
size_t rawStart = 0;
size_t rawEnd = 0;

// Refills the buffer of the file's bytes when it is used up; false at the
// end of the file.
bool rawBytesLeft() {
  if (rawStart < rawEnd) return true;
  rawEnd = readBytes(rawLog, rawBytes, sizeof rawBytes);
  rawStart = 0;
  return rawEnd > 0;
}

// What the bytes of one line of the file hold, beyond its text.
struct RawLine {
  bool any = false;         // the line has a byte at all (its LF included)
  bool zeroByte = false;
  int controlByte = -1;     // the first other control byte, if any
  bool loneCr = false;      // a CR that is not part of CR LF
  bool endMark = false;     // a 1Ah stands in it
};

// Reads the next line of the file's bytes, up to and including its LF.
// `afterMark` is set once a 1Ah has been seen (in this line or before).
RawLine readRawLine(bool& afterMark, bool& hiddenBytes) {
  RawLine line;
  bool crPending = false;  // the byte before was a CR
  bool lineEnded = false;
  while (!lineEnded && rawBytesLeft()) {
    line.any = true;
    const unsigned char* from = rawBytes + rawStart;
    const unsigned char* end = rawBytes + rawEnd;
    const void* lineFeed = std::memchr(from, '\n', static_cast<size_t>(end - from));
    const unsigned char* stop = lineFeed != nullptr ? static_cast<const unsigned char*>(lineFeed) : end;
    lineEnded = lineFeed != nullptr;
    rawStart = static_cast<size_t>(stop - rawBytes) + (lineEnded ? 1 : 0);
    if (afterMark) {
      for (const unsigned char* at = from; at < stop; ++at) hiddenBytes |= *at != 0x1A;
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
      if (afterMark) {
        if (byte != 0x1A) hiddenBytes = true;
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
        afterMark = true;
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

// ------------------------------------------------------------ messages

char out[64 * 1024];
size_t outLength = 0;

// A failed write of the findings is a failure of the check, status 2: its
// status 1 means "lines to look at".
constexpr int kCheckFailed = 2;

void flushOut() {
  if (const int error = outputWrite(out, outLength); error != 0) failWritingOutput(error, kCheckFailed);
  outLength = 0;
}

void put(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (outLength == sizeof out) flushOut();
    unsigned char byte = static_cast<unsigned char>(text[i]);
    // Nothing from the log may break the line or steer the terminal.
    out[outLength++] = byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
  }
}
void put(const char* text) { put(text, std::strlen(text)); }
void putNumber(int64_t value) {
  char digits[24];
  put(digits, formatDecimal(value, digits));
}
void endOutLine() {
  if (outLength == sizeof out) flushOut();
  out[outLength++] = '\n';
}

// The messages of one line, joined by "; ".
struct Message {
  char text[512];
  size_t length = 0;
};
void say(Message& message, const char* text, size_t length) {
  if (length > sizeof message.text - message.length) length = sizeof message.text - message.length;
  std::memcpy(message.text + message.length, text, length);
  message.length += length;
}
void say(Message& message, const char* text) { say(message, text, std::strlen(text)); }
void sayNumber(Message& message, int64_t value) {
  char digits[24];
  say(message, digits, formatDecimal(value, digits));
}
void nextPoint(Message& message) {
  if (message.length > 0) say(message, "; ");
}

// ---------------------------------------------------------- the words

// A word of the text, by the reading rules' white space; the text ends at
// its zero byte, as it does for the reader.
struct Words {
  const char* start[3];
  size_t length[3];
  int count = 0;  // up to 3: more than two is all that matters
};

Words wordsOf(const char* text) {
  Words words;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  using word_scan::kClasses;
  while (words.count < 3) {
    while (kClasses.of[*at] == word_scan::kBlank) ++at;
    if (*at == 0) break;
    const unsigned char* begin = at;
    while (kClasses.of[*at] == word_scan::kWord) ++at;
    words.start[words.count] = reinterpret_cast<const char*>(begin);
    words.length[words.count] = static_cast<size_t>(at - begin);
    ++words.count;
  }
  return words;
}

// "TICK.PRN:LINE: message", as editors and compilers write it.
void putMessageLine(int64_t line, const Message& message) {
  put(kTickLogName);
  put(":");
  putNumber(line);
  put(": ");
  put(message.text, message.length);
  endOutLine();
}

void quote(Message& message, const char* text, size_t length) {
  say(message, "'");
  say(message, text, length);
  say(message, "'");
}

}  // namespace

int runCheck() {
  lockFolder(FolderLock::shared);  // no writer changes the log meanwhile
  if (!openTextFile(rawLog, kTickLogName, FileMode::read)) failOn(rawLog, kCheckFailed);
  if (!openTextFile(readerLog, kTickLogName, FileMode::read)) failOn(readerLog, kCheckFailed);
  int64_t lineNumber = 0;
  int64_t records = 0;
  int64_t suspects = 0;
  bool afterMark = false;
  bool hiddenBytes = false;
  bool readerEnded = false;
  int64_t markLine = 0;
  Message markMessage;  // the line of the end mark, told once the rest is known
  char lastDate[kDateTextSize] = "";
  int64_t lastDateLine = 0;

  for (;;) {
    const bool hiddenBefore = afterMark;
    RawLine raw = readRawLine(afterMark, hiddenBytes);
    if (!raw.any) break;
    ++lineNumber;
    if (hiddenBefore) continue;  // behind an end mark: never read
    Message message;

    // The records the evaluation makes of this line: its pieces, up to the
    // one that ends with the line feed.
    char first[kTickLineSize];
    char later[kTickLineSize];
    first[0] = '\0';
    size_t pieces = 0;
    size_t characters = 0;
    while (!readerEnded) {
      char* piece = pieces == 0 ? first : later;
      size_t length = 0;
      if (!readTickLine(readerLog, piece, &length)) {
        readerEnded = true;
        break;
      }
      ++pieces;
      ++records;
      const bool lineEnd = length > 0 && piece[length - 1] == '\n';
      characters += lineEnd ? length - 1 : length;
      if (lineEnd) break;
    }

    if (pieces > 1) {
      say(message, "a line of ");
      sayNumber(message, static_cast<int64_t>(characters));
      say(message, " characters is read as ");
      sayNumber(message, static_cast<int64_t>(pieces));
      say(message, " records");
    }
    // A line read as several records is named for that alone: its first
    // piece is cut in the middle of the line.
    if (pieces == 1) {
      Words words = wordsOf(first);
      char dateText[kDateTextSize] = "";
      char tickText[kTickTextSize] = "";
      const int fields = parseTickRecord(first, dateText, tickText);
      if (words.count == 0) {
        nextPoint(message);
        say(message, characters == 0 ? "an empty line" : "a blank line");
        say(message, ": a record without date or tick");
      } else if (words.count == 1 && fields == 1) {
        nextPoint(message);
        say(message, "only one word: no tick");
      } else if (words.length[0] > kDateTextSize - 1) {
        nextPoint(message);
        say(message, "a first word of ");
        sayNumber(message, static_cast<int64_t>(words.length[0]));
        say(message, " characters is read as the date ");
        quote(message, dateText, std::strlen(dateText));
        say(message, " and the tick ");
        quote(message, tickText, std::strlen(tickText));
      } else if (words.count >= 2 && words.length[1] > kTickTextSize - 1) {
        nextPoint(message);
        say(message, "the tick ");
        quote(message, words.start[1], words.length[1]);
        say(message, " is cut to ");
        quote(message, tickText, std::strlen(tickText));
      }
      if (words.count > 2 && words.length[0] <= kDateTextSize - 1) {
        nextPoint(message);
        say(message, "more than two words: ");
        quote(message, words.start[2], words.length[2]);
        say(message, " and what follows is ignored");
      }
      const bool plainDateWord = fields >= 1 && words.length[0] <= kDateTextSize - 1;
      if (plainDateWord) {
        const size_t dateLength = words.length[0];  // the whole word is the date
        if (!isValidDate(dateText, dateLength)) {
          nextPoint(message);
          say(message, "the date ");
          quote(message, dateText, dateLength);
          say(message, " does not have the form mm/dd/yy");
        } else if (!isCalendarDate(dateText)) {
          nextPoint(message);
          say(message, dateText, dateLength);
          say(message, " is not a calendar date");
        }
        if (lastDateLine > 0 && std::strcmp(dateText, lastDate) == 0) {
          nextPoint(message);
          say(message, "the same date as line ");
          sayNumber(message, lastDateLine);
          say(message, " (typed twice?)");
        }
      }
      if (fields >= 1) {
        std::memcpy(lastDate, dateText, sizeof lastDate);
        lastDateLine = lineNumber;
      }
      int16_t value = 0;
      if (fields == 2 && words.length[0] <= kDateTextSize - 1 && !readTickInput(tickText, std::strlen(tickText), value)) {
        nextPoint(message);
        say(message, "the tick ");
        quote(message, tickText, std::strlen(tickText));
        say(message, " is read as ");
        sayNumber(message, tickValueOf(tickText));
      }
    }
    if (raw.zeroByte) {
      nextPoint(message);
      say(message, "a zero byte: nothing after it is read");
    }
    if (raw.controlByte >= 0) {
      static const char kHex[] = "0123456789ABCDEF";
      const char code[] = {kHex[raw.controlByte >> 4], kHex[raw.controlByte & 15], 'h', '\0'};
      nextPoint(message);
      say(message, "a control byte ");
      say(message, code);
    }
    if (raw.loneCr) {
      nextPoint(message);
      say(message, "a carriage return without its line feed");
    }
    if (raw.endMark) {
      markLine = lineNumber;
      markMessage = message;  // told below, once it is known what it hides
      continue;
    }
    if (message.length == 0) continue;
    ++suspects;
    putMessageLine(lineNumber, message);
  }
  if (markLine > 0 && (hiddenBytes || lineNumber > markLine)) {
    nextPoint(markMessage);
    say(markMessage, "an end mark (1Ah) hides the rest of the file from the evaluation");
  }
  if (markLine > 0 && markMessage.length > 0) {
    ++suspects;
    putMessageLine(markLine, markMessage);
  }
  // A read error is no end of the log: no summary would be true.
  for (const TextFile* log : {&rawLog, &readerLog}) {
    if (hasFailed(*log)) {
      flushOut();
      failOn(*log, kCheckFailed);
    }
  }
  putNumber(records);
  put(records == 1 ? " record, " : " records, ");
  putNumber(suspects);
  put(suspects == 1 ? " line to look at" : " lines to look at");
  endOutLine();
  flushOut();
  closeTextFile(rawLog);
  closeTextFile(readerLog);
  unlockFolder();
  return suspects > 0 ? 1 : 0;
}
