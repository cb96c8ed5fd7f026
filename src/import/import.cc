#include "import/import.h"

#include <algorithm>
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

// FILE's name, as the messages show it.
void putFileName(TextWriter& out, const Import& import) {
  putShownText(out, import.fileName, std::strlen(import.fileName), kShownNameCharacters);
}

// Writes what there is to say of line `line` of FILE, as FILE:LINE: message.
// The message is made only for such a line: most lines pass.
void sendLineMessage(const ImportMessage& body, const Import& import, int64_t line) {
  ImportMessage message;
  putFileName(message.writer, import);
  putByte(message.writer, ':');
  putNumber(message.writer, line);
  put(message.writer, ": ");
  put(message.writer, body.text, body.writer.length);
  put(message.writer, "\n");
  errorWrite(textOf(message.writer));
}

// A line refused: named, and counted, so that nothing is imported.
void refuseLine(const ImportMessage& body, Import& import, int64_t line) {
  sendLineMessage(body, import, line);
  ++import.refused;
}

// ------------------------------------------------------------- the columns

// Which fields of a line hold the date and the tick (from 0), and how many
// a line may fill.
constexpr size_t kAnyWidth = SIZE_MAX;
struct Columns {
  Separator separator = Separator::comma;
  size_t date = 0;
  size_t tick = 1;
  size_t width = 2;  // the header's; without one a date and a tick, or any
                     // number of fields when --column chooses the tick's
  bool header = false;
};

bool isColumnNumber(const char* text) {
  if (text[0] == '\0') return false;
  for (size_t at = 0; text[at] != '\0'; ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
  }
  return true;
}

// The header's names, as a usage error lists them: its columns, the empty
// fields at its end not counted.
void putHeaderNames(TextWriter& out, const char* line, const SplitLine& header) {
  const size_t kept = header.width < kMaxImportFields ? header.width : kMaxImportFields;
  for (size_t i = 0; i < kept; ++i) {
    if (i > 0) put(out, ", ");
    putShownText(out, line + header.fields[i].start, header.fields[i].length);
  }
  if (kept < header.width) put(out, ", ...");
}

// The columns a header names, or the ones that --column chooses; a choice
// that cannot be made is a usage error.
Columns chooseColumns(const Import& import, const char* column, const char* line, const SplitLine* header) {
  Columns columns;
  columns.header = header != nullptr;
  columns.width = header != nullptr ? header->width : column != nullptr ? kAnyWidth : 2;
  ImportMessage message;
  const size_t kept = header == nullptr ? 0 : header->count < kMaxImportFields ? header->count : kMaxImportFields;
  // The column the header gives `name`. A name it gives two columns is a
  // usage error, since either could be meant; `choice` says what to do.
  auto named = [&](const char* name, size_t& at, const char* choice) {
    size_t found = kept;
    for (size_t i = 0; i < kept; ++i) {
      if (!fieldIsName(line + header->fields[i].start, header->fields[i].length, name)) continue;
      if (found == kept) {
        found = i;
        continue;
      }
      putFileName(message.writer, import);
      put(message.writer, " has two columns named ");
      putQuoted(message.writer, line + header->fields[found].start, header->fields[found].length);
      put(message.writer, " (");
      putNumber(message.writer, static_cast<int64_t>(found + 1));
      put(message.writer, " and ");
      putNumber(message.writer, static_cast<int64_t>(i + 1));
      put(message.writer, ")");
      put(message.writer, choice);
      failUsage({textOf(message.writer)});
    }
    if (found == kept) return false;
    at = found;
    return true;
  };
  constexpr const char* kChooseTick = "; choose the tick's with --column N";
  if (header != nullptr) named("date", columns.date, ": the date's column must be named once");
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
    if (header != nullptr && static_cast<size_t>(number) > header->width) {
      putFileName(message.writer, import);
      put(message.writer, " has no column ");
      putNumber(message.writer, number);
      put(message.writer, "; its columns: ");
      putHeaderNames(message.writer, line, *header);
      failUsage({textOf(message.writer)});
    }
    columns.tick = static_cast<size_t>(number - 1);
  } else if (column != nullptr) {
    if (header == nullptr) {
      putFileName(message.writer, import);
      put(message.writer, " has no header line to find the column ");
      putQuoted(message.writer, column);
      put(message.writer, " in; give its number");
      failUsage({textOf(message.writer)});
    }
    if (!named(column, columns.tick, kChooseTick)) {
      putFileName(message.writer, import);
      put(message.writer, " has no column ");
      putQuoted(message.writer, column);
      put(message.writer, "; its columns: ");
      putHeaderNames(message.writer, line, *header);
      failUsage({textOf(message.writer)});
    }
  } else if (header != nullptr && !named("tick", columns.tick, kChooseTick) &&
             !named("close", columns.tick, kChooseTick)) {
    // A header of two columns that names neither: the second is the tick.
    if (header->width != 2) {
      putFileName(message.writer, import);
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

// ------------------------------------------------------------- the rows

// What becomes of a line whose date reads.
enum class Fate : unsigned char {
  refused,    // the line is refused: its date counts for the order alone
  unmatched,  // a good row, not yet matched with the log
  already,    // the log holds its day with its tick: skipped
  differs,    // the log holds its day with another tick: refused
  leftOut,    // before the log's latest date, on a day the log lacks
  added,      // after the log's latest date
};

// A line whose date reads: its day as a number, the form it is written in
// (for a message that quotes it), its tick, its line.
struct Row {
  int64_t line;
  int32_t day;
  int16_t tick;
  DateForm form;
  Fate fate;
};
static_assert(sizeof(Row) == 16, "a row for each day of the log's years: about 600 KB");

struct Rows {
  Row of[kMaxImportRecords];
  int count = 0;
  bool overflowed = false;
};

Rows rows;  // static storage: it is large
LineReader reader;
SplitLine split;

// 'DATE', the row's date quoted as FILE writes it.
void putRowDate(TextWriter& out, const Row& row) {
  char text[16];
  putQuoted(out, text, static_cast<size_t>(putDateOfForm(text, dateOfDayNumber(row.day), row.form) - text));
}

// A row for the line being judged, refused until the line passes; nullptr
// once there are more than the dates could rise through, which refuses the
// line that first overflows.
Row* addRow(Import& import, const LogDate& date, DateForm form) {
  if (rows.count < kMaxImportRecords) {
    Row& row = rows.of[rows.count++];
    row = Row{reader.lineNumber, dayNumberOf(date), 0, form, Fate::refused};
    return &row;
  }
  if (!rows.overflowed) {
    rows.overflowed = true;
    ImportMessage message;
    put(message.writer, "more dated lines than the days from ");
    putLogYears(message.writer);
    put(message.writer, ": their dates cannot all rise");
    refuseLine(message, import, reader.lineNumber);
  }
  return nullptr;
}

// Judges one line of data. A line whose date reads becomes a row, so that
// the order of the dates is judged over every such line, whatever else is
// wrong with it: a misplaced date is reported in the same run as a bad tick.
void judgeLine(Import& import, const Columns& columns) {
  ImportMessage message;
  if (reader.tooLong) {
    put(message.writer, "a line longer than ");
    putNumber(message.writer, int64_t{kImportLineSize});
    put(message.writer, " bytes");
    refuseLine(message, import, reader.lineNumber);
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
  auto refuseWithLine = [&](const char* what) {
    put(message.writer, what);
    putQuoted(message.writer, original, length);
    refuseLine(message, import, reader.lineNumber);
  };
  if (split.fault == SplitFault::openQuote) return refuseWithLine("a quote not closed on its line: ");
  if (split.fault == SplitFault::afterCloseQuote) return refuseWithLine("more after a closing quote: ");
  LogDate date;
  DateForm form = kLogDateForm;
  DateReading dateReading = DateReading::notADate;
  Row* row = nullptr;
  const FieldSpan dateField = split.count > columns.date ? split.fields[columns.date] : FieldSpan{};
  const char* dateText = reader.text + dateField.start;
  if (split.count > columns.date) {
    dateReading = readDateOfAnyForm(dateText, dateField.length, date, &form);
    if (dateReading == DateReading::ok) row = addRow(import, date, form);
  }
  if (split.width > columns.width) {
    if (!columns.header) return refuseWithLine("more fields than a date and a tick (--column chooses the tick's): ");
    put(message.writer, "more fields than the header's ");
    putNumber(message.writer, static_cast<int64_t>(columns.width));
    return refuseWithLine(" columns: ");
  }
  const size_t needed = (columns.date > columns.tick ? columns.date : columns.tick) + 1;
  if (split.count < needed) {
    const bool noDate = split.count <= columns.date;
    put(message.writer, noDate ? "no date (field " : "no tick (field ");
    putNumber(message.writer, static_cast<int64_t>((noDate ? columns.date : columns.tick) + 1));
    return refuseWithLine("): ");
  }
  const FieldSpan tickField = split.fields[columns.tick];
  const char* tickText = reader.text + tickField.start;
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
  } else {
    if (row != nullptr) {
      row->tick = tick;
      row->fate = Fate::unmatched;
    }
    return;
  }
  refuseLine(message, import, reader.lineNumber);
}

// Names, in the order of the file, every row that breaks the order most of
// them keep: a file wholly newest first keeps its own, and breaks none.
void checkOrder(Import& import) {
  int64_t rising = 0;
  int64_t falling = 0;
  for (int i = 1; i < rows.count; ++i) {
    if (rows.of[i].day > rows.of[i - 1].day) ++rising;
    if (rows.of[i].day < rows.of[i - 1].day) ++falling;
  }
  const bool newestFirst = falling > rising;
  for (int i = 1; i < rows.count; ++i) {
    const Row& before = rows.of[i - 1];
    const Row& row = rows.of[i];
    if (newestFirst ? row.day < before.day : row.day > before.day) continue;
    ImportMessage message;
    put(message.writer, "the date ");
    putRowDate(message.writer, row);
    put(message.writer, newestFirst ? " is not earlier than " : " is not later than ");
    putRowDate(message.writer, before);
    put(message.writer, " on line ");
    putNumber(message.writer, before.line);
    if (newestFirst) put(message.writer, " (the file runs newest first)");
    refuseLine(message, import, row.line);
  }
}

// ------------------------------------------------------------- the log

TextFile tickLog;  // static storage: its buffer is large

// The rows of a day the log holds, met first in `record`: a row that it
// holds (holdsTick) is already there, any other is refused. The rows go by
// day.
void matchDay(Import& import, const DatedRecord& record) {
  Row* const end = rows.of + rows.count;
  Row* row = std::lower_bound(rows.of, end, record.day, [](const Row& row, int32_t day) { return row.day < day; });
  for (; row != end && row->day == record.day; ++row) {
    if (row->fate != Fate::unmatched) continue;  // refused, or matched with a record before
    if (holdsTick(record, row->tick)) {
      row->fate = Fate::already;
      continue;
    }
    row->fate = Fate::differs;
    ImportMessage message;
    put(message.writer, "the date ");
    putRowDate(message.writer, *row);
    put(message.writer, " is line ");
    putNumber(message.writer, record.line);
    put(message.writer, " of TICK.PRN with ");
    if (record.hasTick) {
      putNumber(message.writer, record.tick);
    } else {
      put(message.writer, "no tick");
    }
    put(message.writer, ", not ");
    putNumber(message.writer, row->tick);
    refuseLine(message, import, row->line);
  }
}

// Reads the log once, by the reading rules (ticklog/tick_record.h): its
// latest calendar date, and each row on a day the log holds matched with
// the first record of that day, the one check does not report as a
// repeated date. A log that does not exist holds nothing; one that cannot
// be read ends the import, status 2.
LatestDate matchLog(Import& import) {
  LatestDate latest;
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) {
    if (failureOf(tickLog).error == ENOENT) return latest;
    failOn(tickLog);
  }
  forEachDatedRecord(tickLog, [&](const DatedRecord& record) {
    noteLatest(latest, record);
    if (rows.count > 0) matchDay(import, record);
  });
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  return latest;
}

// What became of the rows, for the summary.
struct Outcome {
  int added = 0;
  int already = 0;
  int leftOut = 0;
};

// The rows the log does not hold: after its latest date they are added;
// before it they cannot go in, since the log grows only at its end, and
// each is left out with a note of its own.
Outcome settleRows(const Import& import, const LatestDate& latest) {
  Outcome outcome;
  for (int i = 0; i < rows.count; ++i) {
    Row& row = rows.of[i];
    if (row.fate == Fate::already) ++outcome.already;
    if (row.fate != Fate::unmatched) continue;
    if (row.day > latest.day) {
      row.fate = Fate::added;
      ++outcome.added;
      continue;
    }
    row.fate = Fate::leftOut;
    ++outcome.leftOut;
    ImportMessage message;
    put(message.writer, "the date ");
    putRowDate(message.writer, row);
    put(message.writer, " is before the latest date of TICK.PRN, ");
    put(message.writer, latest.text);
    put(message.writer, ", which lacks it: left out");
    sendLineMessage(message, import, row.line);
  }
  return outcome;
}

// ------------------------------------------------------------- the append

// The row's date in the log's own form, mm/dd/yy, and a zero.
void logDateOf(const Row& row, char (&date)[9]) { *putLogDate(date, dateOfDayNumber(row.day)) = '\0'; }

// Adds the rows that go in, by day, as one addition; false when an end
// mark hides the log's end (nothing added, `hiddenLine` its line).
bool appendRows(int64_t& hiddenLine) {
  int64_t added = 0;
  char date[9];
  for (int i = 0; i < rows.count; ++i) {
    if (rows.of[i].fate != Fate::added) continue;
    logDateOf(rows.of[i], date);
    added += tickRecordLength(date, rows.of[i].tick);
  }
  const LogAddition begun = beginAddition(tickLog, added);
  hiddenLine = begun.hiddenLine;
  if (hiddenLine > 0) return false;
  if (!begun.ok) failOn(begun.failure, begun.name);
  for (int i = 0; i < rows.count; ++i) {
    if (rows.of[i].fate != Fate::added) continue;
    logDateOf(rows.of[i], date);
    writeTickRecord(tickLog, date, rows.of[i].tick);
  }
  // The close syncs what was added and removes the journal; a failure cuts
  // the log back to its length after the end repair.
  const LogAddition ended = endAddition(tickLog);
  if (!ended.ok) failOn(ended.failure, ended.name);
  return true;
}

// "N records added to TICK.PRN; M rows already in it; K rows left out.",
// the parts of no rows left off.
void putSummary(TextWriter& out, const Outcome& outcome) {
  putNumber(out, outcome.added);
  put(out, outcome.added == 1 ? " record added to TICK.PRN" : " records added to TICK.PRN");
  if (outcome.already > 0) {
    put(out, "; ");
    putNumber(out, outcome.already);
    put(out, outcome.already == 1 ? " row already in it" : " rows already in it");
  }
  if (outcome.leftOut > 0) {
    put(out, "; ");
    putNumber(out, outcome.leftOut);
    put(out, outcome.leftOut == 1 ? " row left out" : " rows left out");
  }
  put(out, ".\n");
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
  rows.count = 0;
  rows.overflowed = false;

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
    judgeLine(import, columns);
  }
  if (hasFailed(reader.file)) failOn(reader.file);
  closeTextFile(reader.file);

  checkOrder(import);
  // From here on the rows go by day: the log's days are found among them,
  // and they are added so. A file newest first is thus taken in reverse.
  std::sort(rows.of, rows.of + rows.count,
            [](const Row& a, const Row& b) { return a.day != b.day ? a.day < b.day : a.line < b.line; });
  const LatestDate latest = matchLog(import);
  const Outcome outcome = settleRows(import, latest);
  if (import.refused > 0) {
    errorWrite("nothing imported\n");
    return 1;
  }
  int64_t hiddenLine = 0;
  if (outcome.added > 0 && !appendRows(hiddenLine)) {
    sayHiddenByEndMark(hiddenLine);
    return 1;
  }

  char buffer[128];
  TextWriter out = writerOver(buffer, drainToOutput);
  putSummary(out, outcome);
  drainText(out);
  return 0;
}
