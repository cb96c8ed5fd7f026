#include "check/check.h"

#include <cstring>

#include "evaluation/evaluation_pass.h"
#include "evaluation/shown_records.h"
#include "evaluation/trend.h"
#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/shown_text.h"
#include "text/text_writer.h"
#include "text/word_scan.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"

namespace {

// A failed write of the findings is a failure of the check, status 2: its
// status 1 means "lines to look at".
constexpr int kCheckFailed = 2;
constexpr OwnFailure kCheckFailure{.writeStatus = kCheckFailed};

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
  if (!openTextFile(scanner.raw, kTickLogName, FileMode::read)) failOn(scanner.raw, kCheckFailure);
  if (!openTextFile(scanner.reader, kTickLogName, FileMode::read)) failOn(scanner.reader, kCheckFailure);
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
  bool crPending = false;  // the buffered bytes ended with a CR
  bool lineEnded = false;
  while (!lineEnded && rawBytesLeft(scanner)) {
    line.any = true;
    const unsigned char* at = scanner.rawBytes + scanner.rawStart;
    const unsigned char* const end = scanner.rawBytes + scanner.rawEnd;
    if (crPending && *at != '\n') line.loneCr = true;
    crPending = false;
    while (at < end && !lineEnded) {
      if (scanner.afterMark) {
        lineEnded = *at == '\n';
        scanner.hiddenBytes |= !lineEnded && *at != 0x1A;
        ++at;
        continue;
      }
      // Most bytes are printable: nothing to note.
      while (at < end && *at >= 0x20 && *at != 0x7F) ++at;
      if (at == end) break;
      const unsigned char byte = *at++;
      if (byte == '\n') {
        lineEnded = true;
      } else if (byte == '\r') {
        // A CR is lone unless an LF follows it.
        if (at == end) {
          crPending = true;
        } else if (*at != '\n') {
          line.loneCr = true;
        }
      } else if (byte == 0x1A) {
        line.endMark = true;
        scanner.afterMark = true;
      } else if (byte == 0) {
        line.zeroByte = true;
      } else if (byte != '\t' && line.controlByte < 0) {
        line.controlByte = byte;
      }
    }
    scanner.rawStart = static_cast<size_t>(at - scanner.rawBytes);
  }
  if (crPending) line.loneCr = true;
  return line;
}

// The tick texts of the log's first ten records, as the evaluation's seed
// takes them: a record without a tick leaves its slot empty.
struct SeedTicks {
  TickRing ticks = {};
  int64_t records = 0;  // the records read so far, all of them counted
};

// The evaluation's rings as it reads the log (evaluation_pass.h): the tick
// slot that each record fills is ten records from the last to fill it, the
// date slot five; a record that lacks a field shows and uses what its slot
// last got. Each slot with the line of the record that filled it, 0 for
// none yet.
struct RingSlots {
  char tickText[kTickRingSize][kTickTextSize] = {};
  int64_t tickLine[kTickRingSize] = {};
  char dateText[kDateRingSize][kDateTextSize] = {};
  int64_t dateLine[kDateRingSize] = {};
};

// What a record's slots hold before it fills them: what it shows and uses
// where it lacks a field.
struct SlotsBefore {
  char tickText[kTickTextSize] = "";  // its value is the tick used
  int64_t tickLine = 0;
  char dateText[kDateTextSize] = "";
  int64_t dateLine = 0;
};

// The records the evaluation makes of one line: its pieces, up to the one
// that ends with the line feed.
struct LineRecords {
  char first[kTickLineSize];  // the first piece
  char date[kDateTextSize];   // its fields, as parseTickRecord splits it
  char tick[kTickTextSize];
  int fields = 0;
  size_t pieces = 0;
  size_t characters = 0;     // of the line, its line end not counted
  bool tenthRecord = false;  // the log's tenth record is one of them
  SlotsBefore before;        // of the first piece
};

void readLineRecords(LogScanner& scanner, int64_t lineNumber, LineRecords& line, SeedTicks& seed, RingSlots& rings) {
  char later[kTickLineSize];
  line.first[0] = '\0';
  while (!scanner.readerEnded) {
    char* piece = line.pieces == 0 ? line.first : later;
    size_t length = 0;
    if (!readTickLine(scanner.reader, piece, &length)) {
      scanner.readerEnded = true;
      return;
    }
    const int tickSlot = static_cast<int>(seed.records % kTickRingSize);
    const int dateSlot = static_cast<int>(seed.records % kDateRingSize);
    if (line.pieces == 0) {
      std::memcpy(line.before.tickText, rings.tickText[tickSlot], kTickTextSize);
      line.before.tickLine = rings.tickLine[tickSlot];
      std::memcpy(line.before.dateText, rings.dateText[dateSlot], kDateTextSize);
      line.before.dateLine = rings.dateLine[dateSlot];
    }
    char laterDate[kDateTextSize];
    char laterTick[kTickTextSize];
    char* const date = line.pieces == 0 ? line.date : laterDate;
    char* const tick = line.pieces == 0 ? line.tick : laterTick;
    date[0] = '\0';
    tick[0] = '\0';
    const int fields = parseTickRecord(piece, date, tick);
    if (line.pieces == 0) line.fields = fields;
    if (fields >= 1) {
      std::memcpy(rings.dateText[dateSlot], date, kDateTextSize);
      rings.dateLine[dateSlot] = lineNumber;
    }
    if (fields == 2) {
      std::memcpy(rings.tickText[tickSlot], tick, kTickTextSize);
      rings.tickLine[tickSlot] = lineNumber;
    }
    ++line.pieces;
    if (seed.records < kTickRingSize) {
      if (fields == 2) std::memcpy(seed.ticks[seed.records], tick, kTickTextSize);
      line.tenthRecord = seed.records == kTickRingSize - 1;
    }
    ++seed.records;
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

// Where each day of the log's years was last seen, and the dated record
// before. A day's slot is its year, month and day as a number that grows
// with the date: 31 slots a month, whatever the month's length, so that no
// calendar arithmetic is needed to find it.
constexpr int kDaySlots = (kLastLogYear - kFirstLogYear + 1) * 12 * 31;
constexpr int daySlotOf(const LogDate& date) {
  return ((date.year - kFirstLogYear) * 12 + date.month - 1) * 31 + date.day - 1;
}

struct DateHistory {
  int64_t lineOfDay[kDaySlots];  // the line that last named the day, 0 for none
  int previousDay = -1;          // the slot of the record before with a day of the calendar
  int64_t previousLine = 0;
  char previousText[kDateTextSize] = "";
};

// The day a record's date names: its slot, or -1 for none; and how many
// characters of the date text name it.
struct RecordDay {
  int slot = -1;
  size_t length = 0;
};

// What the date of a record says on its own: its form, anything after its
// year, its year, its day.
RecordDay dateMessages(TextWriter& message, const char* word, size_t length) {
  if (!hasDateForm(word, length)) {
    nextPoint(message);
    put(message, "the date ");
    putQuoted(message, word, length);
    put(message, " does not have the form mm/dd/yy");
    return {};
  }
  LogDate date;
  const size_t dateLength = readLogDate(word, length, date);  // 8 or 10: the form is there
  bool named = false;                                         // the word leads the date's first point
  auto namePoint = [&] {
    nextPoint(message);
    if (!named) {
      put(message, word, length);
      put(message, ": ");
    }
    named = true;
  };
  if (dateLength < length) {
    namePoint();
    put(message, "characters after the year ");
    putQuoted(message, word + dateLength, length - dateLength);
  }
  if (!isLogYear(date.year)) {
    namePoint();
    put(message, "the year ");
    putNumber(message, date.year);
    put(message, " is outside ");
    putLogYears(message);
    return {};
  }
  if (!isCalendarDay(date.year, date.month, date.day)) {
    nextPoint(message);
    put(message, word, dateLength);
    put(message, " is not a calendar date");
    return {};
  }
  return {daySlotOf(date), dateLength};
}

// No day seen yet, for a check from the log's start.
void startDates(DateHistory& history) {
  std::memset(history.lineOfDay, 0, sizeof history.lineOfDay);
  history.previousDay = -1;
  history.previousLine = 0;
  history.previousText[0] = '\0';
}

// What the date of a record says beside the dates above it: a day named
// before, a day earlier than that of the record before.
void orderMessages(TextWriter& message, const char* date, int day, int64_t line, DateHistory& history) {
  int64_t& seen = history.lineOfDay[day];
  if (seen > 0) {
    nextPoint(message);
    put(message, "the same date as line ");
    putNumber(message, seen);
  }
  if (history.previousDay > day) {
    nextPoint(message);
    put(message, date);
    put(message, " is earlier than line ");
    putNumber(message, history.previousLine);
    put(message, "'s ");
    put(message, history.previousText);
  }
  seen = line;
  history.previousDay = day;
  history.previousLine = line;
  std::memcpy(history.previousText, date, sizeof history.previousText);
}

// What a record without a tick is evaluated with: the tick of the record
// that last filled its slot, or 0.
void usedTickMessage(TextWriter& message, const SlotsBefore& before) {
  nextPoint(message);
  put(message, "the evaluation uses ");
  putNumber(message, tickValueOf(before.tickText));
  if (before.tickLine == 0) {
    put(message, ": no tick before it");
    return;
  }
  put(message, ", the tick of line ");
  putNumber(message, before.tickLine);
}

// What the report shows of a record without a date: the date of the record
// that last filled its slot, or none.
void shownDateMessage(TextWriter& message, const SlotsBefore& before) {
  nextPoint(message);
  if (before.dateLine == 0) {
    put(message, "the report shows no date: no date before it");
    return;
  }
  put(message, "the report shows the date ");
  const size_t length = std::strlen(before.dateText);
  if (hasDateForm(before.dateText, length)) {
    put(message, before.dateText, length);
  } else {
    putQuoted(message, before.dateText, length);
  }
  put(message, " of line ");
  putNumber(message, before.dateLine);
}

// What the records of a line say: a line read as several records, a line
// without its two words or with more, a word cut, a date that the dialogue
// would not have taken or that breaks the order of the dates, a tick that
// the dialogue would not have taken. The cause of a slip comes before what
// follows from it: a date run into its tick before "only one word".
void recordMessages(TextWriter& message, const LineRecords& line, int64_t lineNumber, DateHistory& history) {
  if (line.pieces > 1) {
    nextPoint(message);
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
  char dateText[kDateTextSize];
  std::memcpy(dateText, line.date, sizeof dateText);  // cut below at the year
  const char* const tickText = line.tick;
  const int fields = line.fields;
  const bool plainDateWord = fields >= 1 && words.of[0].length <= kDateTextSize - 1;
  if (words.count == 0) {
    nextPoint(message);
    put(message, line.characters == 0 ? "an empty line" : "a blank line");
    put(message, ": a record without date or tick");
    shownDateMessage(message, line.before);
    usedTickMessage(message, line.before);
    return;
  }
  if (!plainDateWord) {
    nextPoint(message);
    put(message, "a first word of ");
    putNumber(message, static_cast<int64_t>(words.of[0].length));
    put(message, " characters is read as the date ");
    putQuoted(message, dateText);
    put(message, " and the tick ");
    putQuoted(message, tickText);
    return;
  }
  // The whole first word is the date.
  const RecordDay day = dateMessages(message, dateText, words.of[0].length);
  if (words.count == 1) {
    nextPoint(message);
    put(message, "only one word: no tick");
    usedTickMessage(message, line.before);
  } else if (words.of[1].length > kTickTextSize - 1) {
    nextPoint(message);
    put(message, "the tick ");
    putQuoted(message, reinterpret_cast<const char*>(words.of[1].start), words.of[1].length);
    put(message, " is cut to ");
    putQuoted(message, tickText);
  }
  int16_t value = 0;
  if (fields == 2 && !isZeroReading(tickText) && !readTickInput(tickText, std::strlen(tickText), value)) {
    nextPoint(message);
    put(message, "the tick ");
    putQuoted(message, tickText);
    put(message, " is read as ");
    putNumber(message, tickValueOf(tickText));
  }
  if (words.count > 2) {
    nextPoint(message);
    put(message, "more than two words: ");
    putQuoted(message, reinterpret_cast<const char*>(words.of[2].start), words.of[2].length);
    put(message, " and what follows is ignored");
  }
  if (day.slot >= 0) {
    dateText[day.length] = '\0';  // the date alone, without what follows its year
    orderMessages(message, dateText, day.slot, lineNumber, history);
  }
}

// On the tenth record's line: a seed whose ten ticks sum beyond the 16-bit
// range, which the evaluation's arithmetic wraps, so that the trend starts
// far from the ticks.
void seedMessages(TextWriter& message, const SeedTicks& seed) {
  const int32_t sum = seedSum(seed.ticks);
  if (sum >= INT16_MIN && sum <= INT16_MAX) return;
  nextPoint(message);
  put(message, "the first ten ticks sum to ");
  putNumber(message, sum);
  put(message, sum > 0 ? ", beyond 32767" : ", beyond -32768");
  put(message, ": the trend starts from ");
  putNumber(message, seedAverage(seed.ticks));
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

// The check's scanner, what it remembers of the records above and the
// buffer of its findings, in static storage (they are large, and a local
// with a guard would cost every start of the program); runCheck hands them
// to each step.
LogScanner theScanner;
DateHistory theDates;
SeedTicks theSeed;
char outBuffer[64 * 1024];

// Room for every point a line can get at once.
constexpr size_t kMessageSize = 1024;

// "TICK.PRN:LINE: ", as editors and compilers write it.
void putLineName(TextWriter& out, int64_t line) {
  put(out, kTickLogName);
  put(out, ":");
  putNumber(out, line);
  put(out, ": ");
}

// A line's findings, with its name in front, when it has any.
bool putFindings(TextWriter& out, int64_t line, const TextWriter& message) {
  if (message.length == 0) return false;
  putLineName(out, line);
  put(out, message.bytes, message.length);
  put(out, "\n");
  return true;
}

}  // namespace

int runCheck() {
  LogScanner& scanner = theScanner;
  startScan(scanner);
  DateHistory& dates = theDates;
  startDates(dates);
  SeedTicks& seed = theSeed;
  seed = SeedTicks{};
  RingSlots rings;
  TextWriter out = writerOver(outBuffer, drainToOutput<kCheckFailed>);
  char lineText[kMessageSize];  // the findings of the line being read
  char markText[kMessageSize];
  TextWriter markMessage = writerOver(markText);  // the line of the end mark, told once the rest is known
  int64_t markLine = 0;                           // 0: no end mark
  int64_t lineNumber = 0;
  int64_t suspects = 0;

  for (;;) {
    const bool hiddenBefore = scanner.afterMark;
    const RawLine raw = readRawLine(scanner);
    if (!raw.any) break;
    ++lineNumber;
    if (hiddenBefore) continue;  // behind an end mark: never read
    TextWriter lineMessage = writerOver(lineText);
    TextWriter& message = raw.endMark ? markMessage : lineMessage;
    LineRecords line;
    readLineRecords(scanner, lineNumber, line, seed, rings);
    // A byte the reader drops or stops at is the cause of what the records
    // then show: it comes first.
    byteMessages(message, raw);
    recordMessages(message, line, lineNumber, dates);
    if (line.tenthRecord) seedMessages(message, seed);
    if (raw.endMark) markLine = lineNumber;  // told below, once it is known what it hides
    if (putFindings(out, lineNumber, lineMessage)) ++suspects;
  }
  char hiddenText[128];
  TextWriter hidden = writerOver(hiddenText);
  if (markLine > 0 && (scanner.hiddenBytes || lineNumber > markLine)) {
    put(hidden, "an end mark (1Ah) hides the rest of the file from the evaluation");
  }
  if (markLine > 0 && hidden.length + markMessage.length > 0) {
    ++suspects;
    putLineName(out, markLine);
    put(out, hidden.bytes, hidden.length);
    if (hidden.length > 0 && markMessage.length > 0) put(out, "; ");
    put(out, markMessage.bytes, markMessage.length);
    put(out, "\n");
  }
  // A read error is no end of the log: no summary would be true.
  for (const TextFile* log : {&scanner.raw, &scanner.reader}) {
    if (hasFailed(*log)) {
      drainText(out);
      failOn(*log, kCheckFailure);
    }
  }
  const int64_t records = seed.records;
  putRecordCount(out, records);
  putNumber(out, suspects);
  put(out, suspects == 1 ? " line to look at\n" : " lines to look at\n");
  drainText(out);
  closeTextFile(scanner.raw);
  closeTextFile(scanner.reader);
  return suspects > 0 ? 1 : 0;
}
