#include "import/import.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "import/import_line.h"
#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/shown_text.h"
#include "text/text_writer.h"
#include "ticklog/log_append.h"
#include "ticklog/log_calendar.h"
#include "ticklog/tick_fields.h"
#include "ticklog/tick_record.h"

namespace {

// ------------------------------------------------------------- the lines

// FILE read as its bytes stand, line by line: a line ends at LF, a CR
// before it is dropped, and nothing else is changed (a 1Ah is a byte like
// any other here, since no old editor wrote this file).
struct LineReader {
  TextFile file;
  unsigned char chunk[64 * 1024];
  size_t start = 0;
  size_t end = 0;
  bool ended = false;
  int64_t lineNumber = 0;
  char line[kImportLineSize + 1];  // a line gathered from two reads
  char* text = line;               // the line: in `chunk`, or `line`
  size_t length = 0;
  bool tooLong = false;  // the line went on past kImportLineSize bytes
};

// Reads the next line, into reader.text; false at the end of the file (or
// at a read error, which the file's failure tells). A line that lies whole
// in the bytes read is taken where it lies; one that runs over their end is
// gathered in reader.line.
bool nextLine(LineReader& reader) {
  reader.length = 0;
  reader.tooLong = false;
  reader.text = reader.line;
  bool any = false;
  for (;;) {
    if (reader.start == reader.end) {
      if (reader.ended) break;
      reader.end = readBytes(reader.file, reader.chunk, sizeof reader.chunk);
      reader.start = 0;
      if (reader.end == 0) {
        reader.ended = true;
        break;
      }
    }
    const unsigned char* from = reader.chunk + reader.start;
    const size_t held = reader.end - reader.start;
    const void* found = std::memchr(from, '\n', held);
    const size_t taken = found == nullptr ? held : static_cast<size_t>(static_cast<const unsigned char*>(found) - from);
    if (!any && found != nullptr && taken <= kImportLineSize + 1) {
      reader.text = reinterpret_cast<char*>(reader.chunk + reader.start);
      reader.length = taken;
      reader.start += taken + 1;
      any = true;
      break;
    }
    any = true;
    const size_t room = kImportLineSize + 1 - reader.length;  // one more: a CR before LF
    const size_t kept = taken < room ? taken : room;
    std::memcpy(reader.line + reader.length, from, kept);
    reader.length += kept;
    if (taken > kept) reader.tooLong = true;
    reader.start += taken;
    if (found != nullptr) {
      ++reader.start;
      break;
    }
  }
  if (!any) return false;
  if (reader.length > 0 && reader.text[reader.length - 1] == '\r') --reader.length;
  if (reader.length > kImportLineSize) reader.tooLong = true;
  ++reader.lineNumber;
  return true;
}

// ------------------------------------------------------------- messages

// A message about a line, or of a usage error.
using ImportMessage = Message<1024>;

// What the import names: FILE's name, and the lines refused.
struct Import {
  const char* fileName = "";
  int64_t refused = 0;
};

// Sends what is wrong with line `line` of FILE, as FILE:LINE: message. The
// message is made only for a line refused: most lines pass.
void sendMessage(const ImportMessage& body, Import& import, int64_t line) {
  ImportMessage message;
  putShownText(message.writer, import.fileName, std::strlen(import.fileName), kShownNameCharacters);
  putByte(message.writer, ':');
  putNumber(message.writer, line);
  put(message.writer, ": ");
  put(message.writer, body.text, body.writer.length);
  put(message.writer, "\n");
  errorWrite(textOf(message.writer));
  ++import.refused;
}

// yyyy-mm-dd, from a day number.
void putIsoDay(TextWriter& out, int32_t day) {
  char text[10];
  put(out, text, static_cast<size_t>(putIsoDate(text, dateOfDayNumber(day)) - text));
}

// ------------------------------------------------------------- the log

// The latest calendar date among the records of the log, as a day number
// (0 when it has none) and as the log holds it. A log that does not exist
// has none; one that cannot be read ends the import, status 2.
struct LatestDate {
  int32_t day = 0;
  char text[kDateColumns + 1] = {};
};

TextFile tickLog;  // static storage: its buffer is large

LatestDate latestDateOfLog() {
  LatestDate latest;
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) {
    if (failureOf(tickLog).error == ENOENT) return latest;
    failOn(tickLog);
  }
  char lineBuffer[kTickLineSize];
  DateField date;
  TickField tick;
  int16_t value = 0;
  for (;;) {
    clearTickFields(date, tick);
    if (readTickFields(tickLog, lineBuffer, date, tick, value) < 0) break;
    size_t start = 0;
    while (start < kDateColumns && date[start] == ' ') ++start;
    LogDate day;
    if (!readCalendarDate(date + start, kDateColumns - start, day)) continue;
    if (dayNumberOf(day) > latest.day) {
      latest.day = dayNumberOf(day);
      std::memcpy(latest.text, date + start, kDateColumns - start);
      latest.text[kDateColumns - start] = '\0';
    }
  }
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  return latest;
}

// ------------------------------------------------------------- the columns

// Which fields of a line hold the date and the tick (from 0), and whether a
// line may have others.
struct Columns {
  Separator separator = Separator::comma;
  size_t date = 0;
  size_t tick = 1;
  bool othersAllowed = false;
};

bool isColumnNumber(const char* text) {
  if (text[0] == '\0') return false;
  for (size_t at = 0; text[at] != '\0'; ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
  }
  return true;
}

// The header's names, as a usage error lists them.
void putHeaderNames(TextWriter& out, const char* line, const SplitLine& header) {
  const size_t kept = header.count < kMaxImportFields ? header.count : kMaxImportFields;
  for (size_t i = 0; i < kept; ++i) {
    if (i > 0) put(out, ", ");
    putShownText(out, line + header.fields[i].start, header.fields[i].length);
  }
  if (kept < header.count) put(out, ", ...");
}

// The columns a header names, or the ones that --column chooses; a choice
// that cannot be made is a usage error.
Columns chooseColumns(const Import& import, const char* column, const char* line, const SplitLine* header) {
  Columns columns;
  columns.othersAllowed = header != nullptr || column != nullptr;
  ImportMessage message;
  const size_t kept = header == nullptr ? 0 : header->count < kMaxImportFields ? header->count : kMaxImportFields;
  auto named = [&](const char* name, size_t& at) {
    for (size_t i = 0; i < kept; ++i) {
      if (fieldIsName(line + header->fields[i].start, header->fields[i].length, name)) {
        at = i;
        return true;
      }
    }
    return false;
  };
  if (header != nullptr) named("date", columns.date);
  if (column != nullptr && isColumnNumber(column)) {
    int64_t number = 0;
    for (size_t at = 0; column[at] != '\0' && number <= int64_t{kMaxImportFields}; ++at) {
      number = number * 10 + (column[at] - '0');
    }
    if (number < 1 || number > int64_t{kMaxImportFields}) {
      put(message.writer, "--column takes a column's name or its number, from 1 to ");
      putNumber(message.writer, int64_t{kMaxImportFields});
      failUsage({textOf(message.writer)});
    }
    columns.tick = static_cast<size_t>(number - 1);
  } else if (column != nullptr) {
    if (header == nullptr) {
      putShownText(message.writer, import.fileName, std::strlen(import.fileName), kShownNameCharacters);
      put(message.writer, " has no header line to find the column ");
      putQuoted(message.writer, column, std::strlen(column));
      put(message.writer, " in; give its number");
      failUsage({textOf(message.writer)});
    }
    if (!named(column, columns.tick)) {
      putShownText(message.writer, import.fileName, std::strlen(import.fileName), kShownNameCharacters);
      put(message.writer, " has no column ");
      putQuoted(message.writer, column, std::strlen(column));
      put(message.writer, "; its columns: ");
      putHeaderNames(message.writer, line, *header);
      failUsage({textOf(message.writer)});
    }
  } else if (header != nullptr && !named("tick", columns.tick) && !named("close", columns.tick)) {
    // A header of two columns that names neither: the second is the tick.
    if (header->count != 2) {
      putShownText(message.writer, import.fileName, std::strlen(import.fileName), kShownNameCharacters);
      put(message.writer, " has no column named tick or close; choose the tick's with --column (its columns: ");
      putHeaderNames(message.writer, line, *header);
      put(message.writer, ")");
      failUsage({textOf(message.writer)});
    }
    columns.tick = columns.date == 0 ? 1 : 0;
  }
  if (columns.tick == columns.date) {
    put(message.writer, "--column names the date's column: the tick needs a column of its own");
    failUsage({textOf(message.writer)});
  }
  return columns;
}

// ------------------------------------------------------------- the records

// The records that pass, in the order of the file: each date as a day
// number, each tick, and its line for a message about the order.
struct Record {
  int32_t day;
  int16_t tick;
  int64_t line;
};

struct Records {
  Record of[kMaxImportRecords];
  int count = 0;
  bool overflowed = false;
};

Records records;  // static storage: it is large
LineReader reader;
SplitLine split;

// Judges one line of data; a line that passes becomes a record.
void judgeLine(Import& import, const Columns& columns, const LatestDate& latest) {
  ImportMessage message;
  if (reader.tooLong) {
    put(message.writer, "a line longer than ");
    putNumber(message.writer, int64_t{kImportLineSize});
    put(message.writer, " bytes");
    sendMessage(message, import, reader.lineNumber);
    return;
  }
  // The line as it stands, for the message: splitting takes its quotes off.
  // Only a quote changes it; a line without one is its own copy.
  char copy[kImportLineSize];
  const size_t length = reader.length;
  const char* original = reader.text;
  if (std::memchr(reader.text, '"', length) != nullptr) {
    std::memcpy(copy, reader.text, length);
    original = copy;
  }
  splitFields(reader.text, length, columns.separator, split);
  auto refuseLine = [&](const char* what) {
    put(message.writer, what);
    putQuoted(message.writer, original, length);
    sendMessage(message, import, reader.lineNumber);
  };
  if (split.fault == SplitFault::openQuote) return refuseLine("a quote not closed on its line: ");
  if (split.fault == SplitFault::afterCloseQuote) return refuseLine("more after a closing quote: ");
  if (!columns.othersAllowed && split.count > 2) {
    put(message.writer, "more fields than a date and a tick (--column chooses the tick's): ");
    putQuoted(message.writer, original, length);
    sendMessage(message, import, reader.lineNumber);
    return;
  }
  const size_t needed = (columns.date > columns.tick ? columns.date : columns.tick) + 1;
  if (split.count < needed) {
    const bool noDate = split.count <= columns.date;
    put(message.writer, noDate ? "no date (field " : "no tick (field ");
    putNumber(message.writer, static_cast<int64_t>((noDate ? columns.date : columns.tick) + 1));
    put(message.writer, "): ");
    putQuoted(message.writer, original, length);
    sendMessage(message, import, reader.lineNumber);
    return;
  }
  const FieldSpan dateField = split.fields[columns.date];
  const FieldSpan tickField = split.fields[columns.tick];
  const char* dateText = reader.text + dateField.start;
  const char* tickText = reader.text + tickField.start;
  LogDate date;
  const DateReading dateReading = readDateOfAnyForm(dateText, dateField.length, date);
  int16_t tick = 0;
  const TickReading tickReading = readImportTick(tickText, tickField.length, tick);
  if (dateReading != DateReading::ok) {
    put(message.writer, "the date ");
    putQuoted(message.writer, dateText, dateField.length);
    if (dateReading == DateReading::outsideYears) {
      put(message.writer, " is outside ");
      putLogYears(message.writer);
      put(message.writer, ", the years the log's two-digit years name");
    } else {
      put(message.writer, dateReading == DateReading::notADate
                              ? " is not mm/dd/yy, m/d/yy, mm/dd/yyyy, m/d/yyyy or yyyy-mm-dd"
                              : " is no day of the calendar");
    }
  } else if (tickReading != TickReading::ok) {
    put(message.writer, "the tick ");
    putQuoted(message.writer, tickText, tickField.length);
    put(message.writer, tickReading == TickReading::fraction ? " has a fraction: a tick is a whole count"
                                                             : " is not a number from -32768 to 32767 other than 0");
  } else if (dayNumberOf(date) <= latest.day) {
    put(message.writer, "the date ");
    putQuoted(message.writer, dateText, dateField.length);
    put(message.writer, " is not later than ");
    put(message.writer, latest.text);
    put(message.writer, ", the latest date of TICK.PRN");
  } else {
    if (records.count < kMaxImportRecords) {
      records.of[records.count++] = Record{dayNumberOf(date), tick, reader.lineNumber};
    } else if (!records.overflowed) {
      records.overflowed = true;
      put(message.writer, "more dated lines than the days from ");
      putLogYears(message.writer);
      put(message.writer, ": their dates cannot all rise");
      sendMessage(message, import, reader.lineNumber);
    }
    return;
  }
  sendMessage(message, import, reader.lineNumber);
}

// Whether the records run wholly newest first; otherwise names every one
// that breaks the order most of them keep.
bool checkOrder(Import& import) {
  int64_t rising = 0;
  int64_t falling = 0;
  for (int i = 1; i < records.count; ++i) {
    if (records.of[i].day > records.of[i - 1].day) ++rising;
    if (records.of[i].day < records.of[i - 1].day) ++falling;
  }
  if (records.count >= 2 && falling == records.count - 1) return true;
  const bool newestFirst = falling > rising;
  for (int i = 1; i < records.count; ++i) {
    const Record& before = records.of[i - 1];
    const Record& record = records.of[i];
    if (newestFirst ? record.day < before.day : record.day > before.day) continue;
    ImportMessage message;
    put(message.writer, "the date ");
    putIsoDay(message.writer, record.day);
    put(message.writer, newestFirst ? " is not earlier than " : " is not later than ");
    putIsoDay(message.writer, before.day);
    put(message.writer, " on line ");
    putNumber(message.writer, before.line);
    if (newestFirst) put(message.writer, " (the file runs newest first)");
    sendMessage(message, import, record.line);
  }
  return false;
}

// ------------------------------------------------------------- the append

// The record's date in the log's own form, mm/dd/yy, and a zero.
void logDateOf(const Record& record, char (&date)[9]) { *putLogDate(date, dateOfDayNumber(record.day)) = '\0'; }

// Adds the records as one addition; false when an end mark hides the log's
// end (nothing added, `hiddenLine` its line).
bool appendRecords(bool reversed, int64_t& hiddenLine) {
  int64_t added = 0;
  char date[9];
  for (int i = 0; i < records.count; ++i) {
    logDateOf(records.of[i], date);
    added += tickRecordLength(date, records.of[i].tick);
  }
  const LogAddition begun = beginAddition(tickLog, added);
  hiddenLine = begun.hiddenLine;
  if (hiddenLine > 0) return false;
  if (!begun.ok) failOn(begun.failure, begun.name);
  for (int i = 0; i < records.count; ++i) {
    const Record& record = records.of[reversed ? records.count - 1 - i : i];
    logDateOf(record, date);
    writeTickRecord(tickLog, date, record.tick);
  }
  // The close syncs what was added and removes the journal; a failure cuts
  // the log back to its length after the end repair.
  const LogAddition ended = endAddition(tickLog);
  if (!ended.ok) failOn(ended.failure, ended.name);
  return true;
}

}  // namespace

int runImport(const char* fileName, const char* column) {
  Import import;
  import.fileName = fileName;
  reader.file.name = fileName;
  // FILE first: one that cannot be opened is named before anything of the
  // folder is touched. It is only ever read.
  if (!openTextFile(reader.file, fileName, FileMode::read)) failOn(reader.file);
  reader.start = reader.end = 0;
  reader.ended = false;
  reader.lineNumber = 0;
  records.count = 0;
  records.overflowed = false;

  const LatestDate latest = latestDateOfLog();

  Columns columns;
  bool first = true;
  while (nextLine(reader)) {
    if (first && reader.lineNumber == 1 && reader.length >= 3 && std::memcmp(reader.text, "\xEF\xBB\xBF", 3) == 0) {
      reader.text += 3;
      reader.length -= 3;
    }
    // Empty lines, and lines of nothing but blanks, are skipped.
    size_t blank = 0;
    while (blank < reader.length && (reader.text[blank] == ' ' || reader.text[blank] == '\t')) ++blank;
    if (blank == reader.length && !reader.tooLong) continue;
    if (first) {
      first = false;
      const Separator separator = separatorOf(reader.text, reader.length);
      char headerLine[kImportLineSize + 1];
      std::memcpy(headerLine, reader.text, reader.length);
      splitFields(headerLine, reader.length, separator, split);
      const bool header = !reader.tooLong && split.fault == SplitFault::none && isHeaderLine(headerLine, split);
      columns = chooseColumns(import, column, headerLine, header ? &split : nullptr);
      columns.separator = separator;
      if (header) continue;
    }
    judgeLine(import, columns, latest);
  }
  if (hasFailed(reader.file)) failOn(reader.file);
  closeTextFile(reader.file);

  const bool reversed = checkOrder(import);
  if (import.refused > 0) {
    errorWrite("nothing imported\n");
    return 1;
  }
  int64_t hiddenLine = 0;
  if (records.count > 0 && !appendRecords(reversed, hiddenLine)) {
    char text[160];
    TextWriter said = writerOver(text);
    putHiddenByEndMark(said, hiddenLine);
    put(said, "\n");
    errorWrite(textOf(said));
    return 1;
  }

  char buffer[128];
  TextWriter out = writerOver(buffer, drainToOutput);
  putNumber(out, records.count);
  put(out, records.count == 1 ? " record added to TICK.PRN.\n" : " records added to TICK.PRN.\n");
  drainText(out);
  return 0;
}
