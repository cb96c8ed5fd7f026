#include "evaluation/log_check.h"

#include <algorithm>
#include <cstring>

#include "evaluation/evaluation_pass.h"
#include "evaluation/trend.h"
#include "platform/platform.h"
#include "platform/zero_copy_read.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/byte_words.h"
#include "text/escaped_text.h"
#include "text/text_writer.h"
#include "text/word_scan.h"
#include "ticklog/log_calendar.h"
#include "ticklog/record_rules.h"
#include "ticklog/tick_record.h"

namespace {

// ------------------------------------------------------------ the scanner

// The log read twice side by side: as its bytes stand on disk, for the line
// numbers and the bytes the reader drops or stops at, and through the
// evaluation's own reader, for the records it makes of each line. The
// reader's file is the caller's, which reads the log next (its buffer is
// then touched once); the file of the bytes uses no buffer of its own.
struct LogScanner {
  TextFile raw;
  TextFile* reader = nullptr;
  unsigned char rawBytes[64 * 1024];
  size_t rawStart = 0;
  size_t rawEnd = 0;
  size_t rawSkipped = 0;     // bytes of plain lines, taken by the reader alone, that the raw side has still to pass
  bool afterMark = false;    // a 1Ah has been seen: the reader sees no more
  bool hiddenBytes = false;  // something other than 1Ah stands behind it
  bool readerEnded = false;
};

// Opens the log twice for a check from its start, the reader's side in `reader`.
void startScan(LogScanner& scanner, TextFile& reader) {
  scanner.reader = &reader;
  if (!openTextFile(scanner.raw, kTickLogName, FileMode::read)) failOn(scanner.raw);
  if (!openTextFile(reader, kTickLogName, FileMode::read)) failOn(reader);
  scanner.rawStart = 0;
  scanner.rawEnd = 0;
  scanner.rawSkipped = 0;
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
  bool eofMark = false;  // a 1Ah stands in it
};

// Reads the next line of the file's bytes, up to and including its LF,
// after the plain lines the reader took alone.
RawLine readRawLine(LogScanner& scanner) {
  while (scanner.rawSkipped > 0 && rawBytesLeft(scanner)) {
    const size_t step = std::min(scanner.rawSkipped, scanner.rawEnd - scanner.rawStart);
    scanner.rawStart += step;
    scanner.rawSkipped -= step;
  }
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
      // Most bytes are printable: nothing to note. Eight at a time while
      // none of them is a control byte.
      while (end - at >= 8) {
        const uint64_t word = byte_words::load(at);
        if ((byte_words::bytesBelow(word, 0x20) | byte_words::bytesBetween(word, 0x7F, 0x7F)) != 0) break;
        at += 8;
      }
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
        line.eofMark = true;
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
  int tickPos = 0;  // the slots the next record fills
  int datePos = 0;
};

// What a record's slots hold before it fills them: what it shows and uses
// where it lacks a field.
struct SlotsBefore {
  char tickText[kTickTextSize] = "";  // its value is the tick used
  int64_t tickLine = 0;
  char dateText[kDateTextSize] = "";
  int64_t dateLine = 0;
};

// The records the evaluation makes of one line: its chunks, up to the one
// that ends with the line feed.
struct LineRecords {
  char first[kTickLineSize];  // the first chunk
  char date[kDateTextSize];   // its fields, as parseTickRecord splits it
  char tick[kTickTextSize];
  int fields = 0;
  size_t chunks = 0;
  size_t characters = 0;     // of the line, its line end not counted
  bool tenthRecord = false;  // the log's tenth record is one of them
  SlotsBefore before;        // of the first chunk
};

// Where each day of the log's years was last seen, and the dated record
// before (ticklog/log_calendar.h: the one reading of a record's day, and
// the one rule of a date out of order). A day's slot is its year, month and
// day as a number that grows with the date: 31 slots a month, whatever the
// month's length, so that no calendar arithmetic is needed to find it.
constexpr int kDaySlots = (kLastLogYear - kFirstLogYear + 1) * 12 * 31;
constexpr int daySlotOf(const LogDate& date) {
  return ((date.year - kFirstLogYear) * 12 + date.month - 1) * 31 + date.day - 1;
}

// A count needs only whether a day was named: one bit a day, which is all
// it touches. The findings name the line too.
struct DateHistory {
  uint64_t seen[(kDaySlots + 63) / 64];  // the days named so far
  int64_t lineOfDay[kDaySlots];          // where findings are written: the line that last named each
  bool keepsLines = false;
  DateBefore before;
};

bool isSeen(const DateHistory& history, int slot) { return (history.seen[slot / 64] >> (slot % 64) & 1) != 0; }

// A dated record as the check keeps it, with its day's slot.
struct CheckedDay {
  DatedRecord record;
  int slot = 0;
};

// The record on line `line` whose date text `date`, of `length`
// characters, reads as the day `calendar`.
CheckedDay checkedDayOf(const char* date, size_t length, const LogDate& calendar, int64_t line) {
  CheckedDay day;
  day.record.dateText = date;
  day.record.dateLength = length;
  day.record.day = dayNumberOf(calendar);
  day.record.line = line;
  day.slot = daySlotOf(calendar);
  return day;
}

// The record on line `line` with the date text `date`, when that is a day
// of the calendar.
bool readCheckedDay(const char* date, int64_t line, CheckedDay& day) {
  const size_t length = std::strlen(date);
  LogDate calendar;
  if (!readCalendarDate(date, length, calendar)) return false;
  day = checkedDayOf(date, length, calendar, line);
  return true;
}

// A dated record seen, for the dates below it.
void noteDay(DateHistory& history, const CheckedDay& day) {
  history.seen[day.slot / 64] |= uint64_t{1} << (day.slot % 64);
  if (history.keepsLines) {
    history.lineOfDay[day.slot] = day.record.line;
    noteDateBefore(history.before, day.record);
  } else {
    history.before.day = day.record.day;  // the rule's; its line and text are for the words
  }
}

// A chunk's date, when it is a day, seen without a message of its own: the
// chunks of a line read as several records are records too.
void noteChunkDay(DateHistory& history, const char* date, int64_t line) {
  CheckedDay day;
  if (readCheckedDay(date, line, day)) noteDay(history, day);
}

// A record read, as the evaluation takes it: each field it has into the
// slot of its ring that the record's turn has come to, with the record's
// line (where findings are written: a count has no `rings`, since only the
// words of a finding use them), and its tick into the seed while the seed
// lasts. True when it is the log's tenth record. `date` and `tick` are
// texts of kDateTextSize and kTickTextSize bytes.
bool takeRecord(SeedTicks& seed, RingSlots* rings, const char* date, const char* tick, int fields, int64_t line) {
  if (rings != nullptr) {
    const int tickSlot = rings->tickPos;
    const int dateSlot = rings->datePos;
    rings->tickPos = tickSlot + 1 == kTickRingSize ? 0 : tickSlot + 1;
    rings->datePos = dateSlot + 1 == kDateRingSize ? 0 : dateSlot + 1;
    if (fields >= 1) {
      std::memcpy(rings->dateText[dateSlot], date, kDateTextSize);
      rings->dateLine[dateSlot] = line;
    }
    if (fields == 2) {
      std::memcpy(rings->tickText[tickSlot], tick, kTickTextSize);
      rings->tickLine[tickSlot] = line;
    }
  }
  bool tenth = false;
  if (seed.records < kTickRingSize) {
    if (fields == 2) std::memcpy(seed.ticks[seed.records], tick, kTickTextSize);
    tenth = seed.records == kTickRingSize - 1;
  }
  ++seed.records;
  return tenth;
}

// The ring slots a line's first record finds, for what its findings say
// it shows and uses.
void noteSlotsBefore(const RingSlots* rings, LineRecords& line) {
  if (rings == nullptr) return;
  const int tickSlot = rings->tickPos;
  const int dateSlot = rings->datePos;
  std::memcpy(line.before.tickText, rings->tickText[tickSlot], kTickTextSize);
  line.before.tickLine = rings->tickLine[tickSlot];
  std::memcpy(line.before.dateText, rings->dateText[dateSlot], kDateTextSize);
  line.before.dateLine = rings->dateLine[dateSlot];
}

void readLineRecords(LogScanner& scanner, int64_t lineNumber, LineRecords& line, SeedTicks& seed, RingSlots* rings,
                     DateHistory& history) {
  char later[kTickLineSize];
  line.first[0] = '\0';
  while (!scanner.readerEnded) {
    char* chunk = line.chunks == 0 ? line.first : later;
    size_t length = 0;
    if (!readTickLine(*scanner.reader, chunk, &length)) {
      scanner.readerEnded = true;
      return;
    }
    if (line.chunks == 0) noteSlotsBefore(rings, line);
    char laterDate[kDateTextSize];
    char laterTick[kTickTextSize];
    char* const date = line.chunks == 0 ? line.date : laterDate;
    char* const tick = line.chunks == 0 ? line.tick : laterTick;
    date[0] = '\0';
    tick[0] = '\0';
    const int fields = parseTickRecord(chunk, date, tick);
    if (line.chunks == 0) line.fields = fields;
    // A line of one record is judged with its message; one of several has
    // its days seen here.
    if (line.chunks == 1) noteChunkDay(history, line.date, lineNumber);
    if (line.chunks >= 1) noteChunkDay(history, date, lineNumber);
    if (takeRecord(seed, rings, date, tick, fields, lineNumber)) line.tenthRecord = true;
    ++line.chunks;
    const bool lineEnd = length > 0 && chunk[length - 1] == '\n';
    line.characters += lineEnd ? length - 1 : length;
    if (lineEnd) return;
  }
}

// ------------------------------------------------------------ messages

// The points of one line's message, joined by "; ": written into `text`,
// or, for a count, only noted; and whether one of them keeps a merge out
// (a record with no calendar date or no tick, a line of several records,
// a day named above or earlier than the one before; an end-of-file mark that
// hides data keeps it out too): a merge puts rows between the records by
// their dates, and copies each line whole.
struct Points {
  TextWriter* text = nullptr;
  bool any = false;
  bool keepsMergeOut = false;
};

// Whether a rule still has something to add: a count needs only the first
// point of a line.
bool stillWanted(const Points& points) { return points.text != nullptr || !points.any; }

// Starts the next point: where its words go, or nullptr for a count.
TextWriter* nextPoint(Points& points) {
  points.any = true;
  if (points.text != nullptr && points.text->length > 0) put(*points.text, "; ");
  return points.text;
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

// What the date of a record says on its own: its form, anything after its
// year, its year, its day.
void dateMessages(Points& message, const char* word, size_t length) {
  if (!hasDateForm(word, length)) {
    if (TextWriter* text = nextPoint(message)) {
      put(*text, "the date ");
      putQuoted(*text, word, length);
      put(*text, " does not have the form mm/dd/yy");
    }
    return;
  }
  LogDate date;
  const size_t dateLength = readLogDate(word, length, date);  // 8 or 10: the form is there
  bool named = false;                                         // the word leads the date's first point
  auto namePoint = [&]() -> TextWriter* {
    TextWriter* text = nextPoint(message);
    if (text != nullptr && !named) {
      put(*text, word, length);
      put(*text, ": ");
    }
    named = true;
    return text;
  };
  if (dateLength < length) {
    if (TextWriter* text = namePoint()) {
      put(*text, "characters after the year ");
      putQuoted(*text, word + dateLength, length - dateLength);
    }
  }
  if (!isLogYear(date.year)) {
    if (TextWriter* text = namePoint()) {
      put(*text, "the year ");
      putNumber(*text, date.year);
      put(*text, " is outside ");
      putLogYears(*text);
    }
    return;
  }
  if (!isCalendarDay(date.year, date.month, date.day)) {
    if (TextWriter* text = nextPoint(message)) {
      put(*text, word, dateLength);
      put(*text, " is not a calendar date");
    }
  }
}

// No day seen yet, for a check from the log's start. A day's line is read
// only once its bit is set, so the lines need no clearing.
void startDates(DateHistory& history, bool keepsLines) {
  std::memset(history.seen, 0, sizeof history.seen);
  history.keepsLines = keepsLines;
  history.before = DateBefore{};
}

// What the date of a record says beside the dates above it: a day named
// before, a day earlier than that of the record before.
void orderMessages(Points& message, const CheckedDay& day, DateHistory& history) {
  const DatedRecord& record = day.record;
  if (isSeen(history, day.slot)) {
    message.keepsMergeOut = true;
    if (TextWriter* text = nextPoint(message)) {
      put(*text, "the same date as line ");
      putNumber(*text, history.lineOfDay[day.slot]);
    }
  }
  if (isEarlierThanBefore(history.before, record.day)) {
    message.keepsMergeOut = true;
    if (TextWriter* text = nextPoint(message)) {
      put(*text, record.dateText);
      put(*text, " is earlier than line ");
      putNumber(*text, history.before.line);
      put(*text, "'s ");
      put(*text, history.before.text);
    }
  }
  noteDay(history, day);
}

// What a record without a tick is evaluated with: the tick of the record
// that last filled its slot, or 0.
void usedTickMessage(Points& message, const SlotsBefore& before) {
  TextWriter* const text = nextPoint(message);
  if (text == nullptr) return;
  put(*text, "the evaluation uses ");
  putNumber(*text, tickValueOf(before.tickText));
  if (before.tickLine == 0) {
    put(*text, ": no tick before it");
    return;
  }
  put(*text, ", the tick of line ");
  putNumber(*text, before.tickLine);
}

// What the report shows of a record without a date: the date of the record
// that last filled its slot, or none.
void shownDateMessage(Points& message, const SlotsBefore& before) {
  TextWriter* const text = nextPoint(message);
  if (text == nullptr) return;
  if (before.dateLine == 0) {
    put(*text, "the report shows no date: no date before it");
    return;
  }
  put(*text, "the report shows the date ");
  const size_t length = std::strlen(before.dateText);
  if (hasDateForm(before.dateText, length)) {
    put(*text, before.dateText, length);
  } else {
    putQuoted(*text, before.dateText, length);
  }
  put(*text, " of line ");
  putNumber(*text, before.dateLine);
}

// What the records of a line say: a line read as several records, a line
// without its two words or with more, a word cut, a date that the dialogue
// would not have taken or that breaks the order of the dates, a tick that
// the dialogue would not have taken. The cause of a slip comes before what
// follows from it: a date run into its tick before "only one word".
void recordMessages(Points& message, const LineRecords& line, int64_t lineNumber, DateHistory& history) {
  if (line.chunks > 1) {
    message.keepsMergeOut = true;
    if (TextWriter* text = nextPoint(message)) {
      put(*text, "a line of ");
      putNumber(*text, static_cast<int64_t>(line.characters));
      put(*text, " characters is read as ");
      putNumber(*text, static_cast<int64_t>(line.chunks));
      put(*text, " records");
    }
  }
  // A line read as several records is named for that alone: its first
  // chunk is cut in the middle of the line.
  if (line.chunks != 1) return;
  const char* const dateText = line.date;
  const char* const tickText = line.tick;
  const int fields = line.fields;
  // The line's words are found where a rule needs them: a date text
  // shorter than the longest the reader takes is the whole first word, and
  // a count needs no more once a point is found.
  Words words;
  bool wordsFound = false;
  auto allWords = [&]() -> const Words& {
    if (!wordsFound) words = wordsOf(line.first);
    wordsFound = true;
    return words;
  };
  const size_t dateLength = std::strlen(dateText);
  if (fields == 0) {
    message.keepsMergeOut = true;
    if (TextWriter* text = nextPoint(message)) {
      put(*text, line.characters == 0 ? "an empty line" : "a blank line");
      put(*text, ": a record without date or tick");
    }
    shownDateMessage(message, line.before);
    usedTickMessage(message, line.before);
    return;
  }
  if (dateLength == kDateTextSize - 1 && allWords().of[0].length > dateLength) {
    message.keepsMergeOut = true;  // 11 characters are no date of the calendar
    if (TextWriter* text = nextPoint(message)) {
      put(*text, "a first word of ");
      putNumber(*text, static_cast<int64_t>(words.of[0].length));
      put(*text, " characters is read as the date ");
      putQuoted(*text, dateText);
      put(*text, " and the tick ");
      putQuoted(*text, tickText);
    }
    return;
  }
  // The whole first word is the date, and the tick, if any, the second.
  if (stillWanted(message)) dateMessages(message, dateText, dateLength);
  if (fields == 1) {
    message.keepsMergeOut = true;
    if (TextWriter* text = nextPoint(message)) put(*text, "only one word: no tick");
    usedTickMessage(message, line.before);
  } else if (stillWanted(message) && allWords().of[1].length > kTickTextSize - 1) {
    if (TextWriter* text = nextPoint(message)) {
      put(*text, "the tick ");
      putQuoted(*text, reinterpret_cast<const char*>(words.of[1].start), words.of[1].length);
      put(*text, " is cut to ");
      putQuoted(*text, tickText);
    }
  }
  int16_t value = 0;
  if (fields == 2 && stillWanted(message) && !isZeroReading(tickText) &&
      !readTickInput(tickText, std::strlen(tickText), value)) {
    if (TextWriter* text = nextPoint(message)) {
      put(*text, "the tick ");
      putQuoted(*text, tickText);
      put(*text, " is read as ");
      putNumber(*text, tickValueOf(tickText));
    }
  }
  if (stillWanted(message) && allWords().count > 2) {
    if (TextWriter* text = nextPoint(message)) {
      put(*text, "more than two words: ");
      putQuoted(*text, reinterpret_cast<const char*>(words.of[2].start), words.of[2].length);
      put(*text, " and what follows is ignored");
    }
  }
  if (CheckedDay day; readCheckedDay(dateText, lineNumber, day)) {
    orderMessages(message, day, history);
  } else {
    message.keepsMergeOut = true;  // no date of the calendar, in any of the log's forms
  }
}

// On the tenth record's line: a seed whose ten ticks sum beyond the 16-bit
// range, which the evaluation's arithmetic wraps, so that the trend starts
// far from the ticks.
void seedMessages(Points& message, const SeedTicks& seed) {
  const int32_t sum = seedSum(seed.ticks);
  if (sum >= INT16_MIN && sum <= INT16_MAX) return;
  TextWriter* const text = nextPoint(message);
  if (text == nullptr) return;
  put(*text, "the first ten ticks sum to ");
  putNumber(*text, sum);
  put(*text, sum > 0 ? ", beyond 32767" : ", beyond -32768");
  put(*text, ": the trend starts from ");
  putNumber(*text, seedAverage(seed.ticks));
}

// What the bytes of a line say that its records do not show.
void byteMessages(Points& message, const RawLine& raw) {
  if (raw.zeroByte) {
    if (TextWriter* text = nextPoint(message)) put(*text, "a zero byte: nothing after it is read");
  }
  if (raw.controlByte >= 0) {
    if (TextWriter* text = nextPoint(message)) {
      put(*text, "a control byte ");
      putHex(*text, static_cast<uint64_t>(raw.controlByte), 2);
      putByte(*text, 'h');
    }
  }
  if (raw.loneCr) {
    if (TextWriter* text = nextPoint(message)) put(*text, "a carriage return without its line feed");
  }
}

// ------------------------------------------------------------ plain lines

// A line as the program writes a record: a date the dialogue takes
// (mm/dd/yy, or mm/dd/yyyy of the log's years, a day of the calendar),
// blanks or tabs, and a tick the dialogue takes of at most six characters,
// then perhaps blanks or tabs, and CR LF or LF. None of the rules above names such a line by itself; what they
// may name beside the lines above it (a day named before, a date earlier
// than that of the record before, a seed that wraps) is judged as for any
// record. Most lines of a log are such lines: they are taken where they lie
// in the reader's buffer, without the work of the other rules.
struct PlainLine {
  char date[kDateTextSize];
  char tick[kTickTextSize];
  size_t dateLength;
  LogDate day;
};

bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
bool isBlank(unsigned char byte) { return byte == ' ' || byte == '\t'; }
int digitAt(const unsigned char* text, size_t at) { return text[at] - '0'; }

// Takes the next line from the reader's buffer when it is a plain line
// whose line end is buffered; the raw side passes it later. False, taking
// nothing, for any other line.
bool readPlainLine(LogScanner& scanner, PlainLine& line) {
  size_t held = 0;
  const unsigned char* const text = bufferedBytes(*scanner.reader, held);
  // The bytes looked at lie within the zero slack behind the buffered ones:
  // the line taken is of at most 30 characters, then CR LF.
  constexpr size_t kMostCharacters = 30;
  constexpr size_t kMostBlanks = 14;
  constexpr size_t kMostTickCharacters = 6;  // -32768
  static_assert(10 + kMostBlanks + kMostTickCharacters <= kMostCharacters, "a tick's place within the line");
  static_assert(kMostCharacters + 2 <= kTextFileSlack, "a plain line lies within the slack");
  if (!isDigit(text[0]) || !isDigit(text[1]) || text[2] != '/' || !isDigit(text[3]) || !isDigit(text[4]) ||
      text[5] != '/' || !isDigit(text[6]) || !isDigit(text[7])) {
    return false;
  }
  const bool fourDigitYear = isDigit(text[8]) && isDigit(text[9]);
  const size_t dateLength = fourDigitYear ? 10 : 8;
  size_t at = dateLength;
  while (at < dateLength + kMostBlanks && isBlank(text[at])) ++at;
  const size_t tickStart = at;
  if (tickStart == dateLength) return false;
  const bool negative = text[at] == '-';
  if (negative) ++at;
  int32_t value = 0;
  for (; at < tickStart + kMostTickCharacters && isDigit(text[at]); ++at) value = value * 10 + digitAt(text, at);
  const size_t tickLength = at - tickStart;
  while (at < kMostCharacters && isBlank(text[at])) ++at;
  if (text[at] == '\r') ++at;
  if (text[at] != '\n' || at >= held) return false;
  LogDate& day = line.day;
  day.month = digitAt(text, 0) * 10 + digitAt(text, 1);
  day.day = digitAt(text, 3) * 10 + digitAt(text, 4);
  const int year = digitAt(text, 6) * 10 + digitAt(text, 7);
  day.year = fourDigitYear ? year * 100 + digitAt(text, 8) * 10 + digitAt(text, 9) : yearOfTwoDigits(year);
  if (!isLogYear(day.year) || !isCalendarDay(day.year, day.month, day.day) ||
      !isTypedTickValue(negative ? -value : value)) {
    return false;
  }
  const char* const chars = reinterpret_cast<const char*>(text);
  // Copied whole words at a time (the bytes stand in the buffer or its
  // slack), then ended.
  std::memcpy(line.date, chars, 10);
  std::memset(line.date + dateLength, 0, kDateTextSize - dateLength);
  line.dateLength = dateLength;
  std::memcpy(line.tick, chars + tickStart, kMostTickCharacters);
  std::memset(line.tick + tickLength, 0, kTickTextSize - tickLength);
  consumeBytes(*scanner.reader, at + 1);
  scanner.rawSkipped += at + 1;
  return true;
}

// ------------------------------------------------------------ the output

// The check's scanner and what it remembers of the records above, in
// static storage (they are large, and a local with a guard would cost every
// start of the program); checkTickLog hands them to each step.
LogScanner theScanner;
DateHistory theDates;
SeedTicks theSeed;

// Room for every point a line can get at once.
constexpr size_t kMessageSize = 1024;

// "TICK.PRN:LINE: ", as editors and compilers write it.
void putLineName(TextWriter& out, int64_t line) {
  put(out, kTickLogName);
  put(out, ":");
  putNumber(out, line);
  put(out, ": ");
}

// Which lines a scan names, and how many of them it writes.
struct Scope {
  TextWriter* out = nullptr;  // nullptr: a count
  bool mergeOnly = false;     // only the lines that keep a merge out
  int64_t named = INT64_MAX;  // the most lines written; the rest are counted
};

// Whether a line's findings name it in this scope.
bool names(const Scope& scope, const Points& message) { return scope.mergeOnly ? message.keepsMergeOut : message.any; }

// The line's findings, with its name in front, while fewer than
// `scope.named` lines have been written.
void putFindings(const Scope& scope, int64_t suspects, int64_t line, const Points& message) {
  if (scope.out == nullptr || suspects > scope.named) return;
  putLineName(*scope.out, line);
  put(*scope.out, message.text->bytes, message.text->length);
  put(*scope.out, "\n");
}

LogFindings scanLog(TextFile& log, const Scope& scope) {
  TextWriter* const out = scope.out;
  LogScanner& scanner = theScanner;
  startScan(scanner, log);
  DateHistory& dates = theDates;
  startDates(dates, out != nullptr);
  SeedTicks& seed = theSeed;
  seed = SeedTicks{};
  RingSlots ringSlots;
  RingSlots* const rings = out != nullptr ? &ringSlots : nullptr;
  // The findings of the line being read, and of the line of an end-of-file
  // mark, told once the rest is known; in a count they are only noted.
  char lineText[kMessageSize];
  char markText[kMessageSize];
  TextWriter lineWriter = writerOver(lineText);
  TextWriter markWriter = writerOver(markText);
  Points markMessage{out != nullptr ? &markWriter : nullptr};
  int64_t markLine = 0;  // 0: no end-of-file mark
  int64_t lineNumber = 0;
  int64_t suspects = 0;

  for (;;) {
    if (PlainLine plain; readPlainLine(scanner, plain)) {
      ++lineNumber;
      const bool tenth = takeRecord(seed, rings, plain.date, plain.tick, 2, lineNumber);
      lineWriter.length = 0;
      Points lineMessage{out != nullptr ? &lineWriter : nullptr};
      orderMessages(lineMessage, checkedDayOf(plain.date, plain.dateLength, plain.day, lineNumber), dates);
      if (tenth) seedMessages(lineMessage, seed);
      if (names(scope, lineMessage)) putFindings(scope, ++suspects, lineNumber, lineMessage);
      continue;
    }
    const bool hiddenBefore = scanner.afterMark;
    const RawLine raw = readRawLine(scanner);
    if (!raw.any) break;
    ++lineNumber;
    if (hiddenBefore) continue;  // behind an end-of-file mark: never read
    lineWriter.length = 0;
    Points lineMessage{out != nullptr ? &lineWriter : nullptr};
    Points& message = raw.eofMark ? markMessage : lineMessage;
    LineRecords line;
    readLineRecords(scanner, lineNumber, line, seed, rings, dates);
    // A byte the reader drops or stops at is the cause of what the records
    // then show: it comes first.
    byteMessages(message, raw);
    recordMessages(message, line, lineNumber, dates);
    if (line.tenthRecord) seedMessages(message, seed);
    if (raw.eofMark) markLine = lineNumber;  // told below, once it is known what it hides
    if (!raw.eofMark && names(scope, lineMessage)) putFindings(scope, ++suspects, lineNumber, lineMessage);
  }
  const bool hides = markLine > 0 && (scanner.hiddenBytes || lineNumber > markLine);
  if (hides || names(scope, markMessage)) {
    if (++suspects <= scope.named && out != nullptr) {
      putLineName(*out, markLine);
      if (hides) put(*out, "an end-of-file mark (1Ah) hides the rest of the file from the evaluation");
      if (hides && markMessage.any) put(*out, "; ");
      put(*out, markWriter.bytes, markWriter.length);
      put(*out, "\n");
    }
  }
  // A read error is no end of the log: no count would be true.
  for (const TextFile* file : {&scanner.raw, scanner.reader}) {
    if (hasFailed(*file)) {
      if (out != nullptr) flushText(*out);
      failOn(*file);
    }
  }
  closeTextFile(scanner.raw);
  closeTextFile(log);
  return LogFindings{seed.records, suspects};
}

}  // namespace

LogFindings checkTickLog(TextFile& log, TextWriter* out) { return scanLog(log, Scope{.out = out}); }

LogFindings checkLogForMerge(TextFile& log, TextWriter& out, int64_t named) {
  return scanLog(log, Scope{.out = &out, .mergeOnly = true, .named = named});
}

void noteLinesToLookAt(int64_t lines) {
  if (lines == 0) return;
  char text[128];
  TextWriter note = writerOver(text);
  put(note, "zephalon: note: TICK.PRN has ");
  putNumber(note, lines);
  put(note, lines == 1 ? " line to look at; see zephalon check\n" : " lines to look at; see zephalon check\n");
  errorWrite(textOf(note));
}
