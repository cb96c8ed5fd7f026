#include "import/import.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "evaluation/log_check.h"
#include "import/import_line.h"
#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/escaped_text.h"
#include "text/text_writer.h"
#include "ticklog/log_append.h"
#include "ticklog/log_calendar.h"
#include "ticklog/tick_record.h"

namespace {

// ------------------------------------------------------------- the lines

// FILE (or standard input) read as its bytes stand, line by line: a line
// ends at LF, a CR before it is dropped, and nothing else is changed (a 1Ah
// is a byte like any other here, since no old editor wrote this file).
struct LineReader {
  TextFile file;
  bool standardInput = false;
  unsigned char chunk[64 * 1024];
  size_t start = 0;
  size_t end = 0;
  bool ended = false;
  int64_t lineNumber = 0;
  char line[kImportLineSize + 1];  // a line gathered from two reads
  char* text = line;               // the line: in `chunk`, or `line`
  size_t length = 0;
  bool tooLong = false;     // the line went on past kImportLineSize bytes
  bool chunkHasCr = false;  // the bytes read last hold a CR: a line may hold one alone
};

size_t readChunk(LineReader& reader) {
  if (reader.standardInput) return consoleReadBytes(reader.chunk, sizeof reader.chunk);
  return readBytes(reader.file, reader.chunk, sizeof reader.chunk);
}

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
      reader.end = readChunk(reader);
      reader.start = 0;
      reader.chunkHasCr = std::memchr(reader.chunk, '\r', reader.end) != nullptr;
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

// Whether the line holds a CR that is no part of its line end. Only a line
// of bytes read with a CR among them, or gathered from two reads, is looked
// through: a file of LF line ends is passed at once.
bool holdsLoneCr(const LineReader& reader) {
  return (reader.chunkHasCr || reader.text == reader.line) && std::memchr(reader.text, '\r', reader.length) != nullptr;
}

// ------------------------------------------------------------- what is said

// Each kind of line refused or left out. Of each, the first few lines are
// named (FILE:LINE: message), then one line counts the rest.
enum class Kind : unsigned char {
  loneCr,
  longLine,
  openQuote,
  afterQuote,
  manyFields,
  wideForHeader,
  noDateField,
  noTickField,
  dateForm,
  calendarDay,
  notANumber,
  currency,
  thousands,
  ambiguous,
  fraction,
  outOfRange,
  outOfOrder,
  differs,
  // Left out, not refused:
  noReading,
  beforeYears,
  afterYears,
  logLacks,
};
constexpr int kKindCount = static_cast<int>(Kind::logLacks) + 1;
constexpr bool refuses(Kind kind) { return kind < Kind::noReading; }

// How many lines of one kind are named.
constexpr int64_t kNamedLines = 10;

// What the rest of a kind's lines are, after "... and N more lines".
static_assert(kImportLineSize == 4096, "the words below name the longest line");
const char* const kMoreLines[kKindCount] = {
    " with a CR alone as a line end",
    " longer than 4096 bytes",
    " with a quote not closed on its line",
    " with more after a closing quote",
    " with more fields than a date and a tick",
    " with more fields than the header's columns",
    " without a date",
    " without a tick",
    " whose date is in no form the import reads",
    " whose date is no day of the calendar",
    " whose tick is not a number",
    " whose tick has a currency sign",
    " whose tick has a thousands separator",
    " whose tick may have a thousands separator or a decimal mark",
    " whose tick has a fraction",
    " whose tick is outside -32768 to 32767",
    " whose date breaks the order of the dates",
    " whose day TICK.PRN holds with another tick",
    " of days without a reading left out",
    nullptr,  // dated before the first log year, left out
    nullptr,  // dated after the last
    " of days TICK.PRN lacks left out",
};

// A message about a line, or of a usage error.
using ImportMessage = Message<1024>;

// What the import says as it goes: FILE's name, the lines of each kind,
// and whether any was refused.
struct Import {
  const char* fileName = "";
  int64_t refused = 0;
  int64_t lines[kKindCount] = {};
};

int64_t& linesOf(Import& import, Kind kind) { return import.lines[static_cast<int>(kind)]; }
int64_t linesOf(const Import& import, Kind kind) { return import.lines[static_cast<int>(kind)]; }

// FILE's name, as the messages show it.
void putFileName(TextWriter& out, const Import& import) {
  putEscaped(out, import.fileName, std::strlen(import.fileName), kShownNameCharacters);
}

// Counts a line of `kind`; true while it is one of those named.
bool tally(Import& import, Kind kind) {
  if (refuses(kind)) ++import.refused;
  return ++linesOf(import, kind) <= kNamedLines;
}

// Writes what there is to say of line `line` of FILE, as FILE:LINE: message.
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

// A line of `kind`: counted, and named while it is one of the first few.
// The message is made only then: most lines pass, and of a file of faults
// most are counted alone.
template <typename Say>
void report(Import& import, Kind kind, int64_t line, Say&& say) {
  if (!tally(import, kind)) return;
  ImportMessage message;
  say(message.writer);
  sendLineMessage(message, import, line);
}

// "FILE: " and the text, as a line.
void sendFileMessage(const Import& import, const ImportMessage& body) {
  ImportMessage message;
  putFileName(message.writer, import);
  put(message.writer, ": ");
  put(message.writer, body.text, body.writer.length);
  put(message.writer, "\n");
  errorWrite(textOf(message.writer));
}

// "N row(s) PHRASE" for a count of a kind left out, as the summary has it.
void putRowsOf(TextWriter& out, Kind kind, int64_t count) {
  putNumber(out, count);
  put(out, count == 1 ? " row" : " rows");
  switch (kind) {
    case Kind::noReading: put(out, " without a reading"); break;
    case Kind::beforeYears:
      put(out, " dated before ");
      putNumber(out, kFirstLogYear);
      break;
    case Kind::afterYears:
      put(out, " dated after ");
      putNumber(out, kLastLogYear);
      break;
    default: put(out, count == 1 ? " of a day the log lacks" : " of days the log lacks"); break;
  }
}

constexpr Kind kLeftOut[] = {Kind::noReading, Kind::beforeYears, Kind::afterYears, Kind::logLacks};

// Between the parts of a list, "A, B and C": before part `written` (from
// 0) of `parts`.
void putJoin(TextWriter& out, int written, int parts) {
  if (written > 0) put(out, written + 1 == parts ? " and " : ", ");
}

// The kinds left out that have rows, "A, B and C": false when none has.
bool putLeftOut(TextWriter& out, const Import& import) {
  int parts = 0;
  for (Kind kind : kLeftOut) parts += linesOf(import, kind) > 0;
  int written = 0;
  for (Kind kind : kLeftOut) {
    if (linesOf(import, kind) == 0) continue;
    putJoin(out, written, parts);
    putRowsOf(out, kind, linesOf(import, kind));
    ++written;
  }
  return parts > 0;
}

// For each kind with more lines than were named: "FILE: ... and N more
// lines ..."; after the rows of days the log lacks, what puts them in.
void sayTheRest(const Import& import) {
  for (int k = 0; k < kKindCount; ++k) {
    const Kind kind = static_cast<Kind>(k);
    const int64_t rest = linesOf(import, kind) - kNamedLines;
    if (rest <= 0) continue;
    ImportMessage message;
    put(message.writer, "... and ");
    putNumber(message.writer, rest);
    put(message.writer, rest == 1 ? " more line" : " more lines");
    if (kMoreLines[k] != nullptr) {
      put(message.writer, kMoreLines[k]);
    } else {
      put(message.writer, kind == Kind::beforeYears ? " dated before " : " dated after ");
      putNumber(message.writer, kind == Kind::beforeYears ? kFirstLogYear : kLastLogYear);
      put(message.writer, " left out");
    }
    sendFileMessage(import, message);
  }
  if (linesOf(import, Kind::logLacks) > 0) {
    ImportMessage message;
    put(message.writer, "zephalon import --merge puts the rows of days TICK.PRN lacks in, each at its place by date");
    sendFileMessage(import, message);
  }
}

// ------------------------------------------------------------- the columns

// The names a header gives the date's column, in the languages such files
// use, and the tick's, each list in the order it is looked for: a header
// with "Date" and "Data" has its date in "Date".
constexpr const char* kDateNames[] = {"date",
                                      "datetime",
                                      "datum",
                                      "data",
                                      "fecha",
                                      "dato",
                                      "tarih",
                                      "d\xC3\xA1tum",
                                      "p\xC3\xA4iv\xC3\xA4m\xC3\xA4\xC3\xA4r\xC3\xA4",
                                      "\xD0\xB4\xD0\xB0\xD1\x82\xD0\xB0",  // дата
                                      "\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0",  // Дата
                                      "\xD0\x94\xD0\x90\xD0\xA2\xD0\x90",  // ДАТА
                                      "\xE6\x97\xA5\xE4\xBB\x98",          // 日付
                                      "\xE6\x97\xA5\xE6\x9C\x9F",          // 日期
                                      "\xEB\x82\xA0\xEC\xA7\x9C"};         // 날짜
// A time column, whose whole numbers are Unix seconds: the date's column
// where no column has a date's name.
constexpr const char* kTimeNames[] = {"time", "timestamp"};
// The tick's: the tick itself, else the close, else the close by its other
// names (an exchange's Close/Last, an investing portal's Price). Never the
// adjusted close in place of the close.
constexpr const char* kTickNames[] = {"tick", "close", "close/last", "price"};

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
  DateRules rules;
  char tickName[256] = "";  // the tick's column as messages name it: 'Close', or 2
};

bool isColumnNumber(const char* text) {
  if (text[0] == '\0') return false;
  for (size_t at = 0; text[at] != '\0'; ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
  }
  return true;
}

// The header's names, as a usage error lists them: its columns, the empty
// fields at its end not counted, as many as the usage error's line has
// room for with `after` bytes still to follow, then "... and N more".
void putHeaderNames(TextWriter& out, const char* line, const SplitLine& header, size_t after) {
  constexpr size_t kMore = sizeof ", ... and 256 more" - 1;
  const size_t kept = header.width < kMaxImportFields ? header.width : kMaxImportFields;
  size_t listed = 0;
  for (; listed < kept; ++listed) {
    Message<256> name;
    putEscaped(name.writer, line + header.fields[listed].start, header.fields[listed].length);
    const size_t more = listed + 1 < header.width ? kMore : 0;
    if (out.length + 2 + name.writer.length + more + after > kUsageTextRoom) break;
    if (listed > 0) put(out, ", ");
    put(out, name.text, name.writer.length);
  }
  if (listed < header.width) {
    put(out, listed > 0 ? ", ... and " : "... and ");
    putNumber(out, static_cast<int64_t>(header.width - listed));
    put(out, " more");
  }
}

// The column the header gives one of `names` (the first name of the list
// that it gives), `at` set; false when it gives none of them, or when the
// only such column is `skip`. A name it gives two columns is a usage error,
// since either could be meant; `choice` says what to do.
template <size_t count>
bool findNamed(const Import& import, const char* line, const SplitLine& header, const char* const (&names)[count],
               size_t skip, size_t& at, const char* choice) {
  const size_t kept = header.count < kMaxImportFields ? header.count : kMaxImportFields;
  for (const char* name : names) {
    size_t found = kept;
    for (size_t i = 0; i < kept; ++i) {
      if (i == skip || !fieldIsName(line + header.fields[i].start, header.fields[i].length, name)) continue;
      if (found == kept) {
        found = i;
        continue;
      }
      ImportMessage message;
      putFileName(message.writer, import);
      put(message.writer, " has two columns named ");
      putQuoted(message.writer, line + header.fields[found].start, header.fields[found].length);
      put(message.writer, " (");
      putNumber(message.writer, static_cast<int64_t>(found + 1));
      put(message.writer, " and ");
      putNumber(message.writer, static_cast<int64_t>(i + 1));
      put(message.writer, ")");
      put(message.writer, choice);
      failUsage({textOf(message.writer)});
    }
    if (found == kept) continue;
    at = found;
    return true;
  }
  return false;
}

// The usage error of a column the header lacks: "FILE has no column WORD;
// its columns: NAMES", WORD a number or, `quoted`, a name as messages quote it.
[[noreturn]] void failNoColumn(const Import& import, const char* line, const SplitLine& header, const char* word,
                               bool quoted) {
  ImportMessage message;
  putFileName(message.writer, import);
  put(message.writer, " has no column ");
  if (quoted) {
    putQuoted(message.writer, word);
  } else {
    put(message.writer, word);
  }
  put(message.writer, "; its columns: ");
  putHeaderNames(message.writer, line, header, 0);
  failUsage({textOf(message.writer)});
}

// The column an option names, by its number from 1 or by a header's name;
// one that cannot be found is a usage error. `option` is its name.
size_t columnNamedBy(const Import& import, const char* option, const char* value, const char* line,
                     const SplitLine* header, const char* twice) {
  ImportMessage message;
  if (isColumnNumber(value)) {
    int64_t number = 0;
    for (size_t at = 0; value[at] != '\0' && number <= int64_t{kMaxImportFields}; ++at) {
      number = number * 10 + (value[at] - '0');
    }
    if (number < 1 || number > int64_t{kMaxImportFields}) {
      put(message.writer, option);
      put(message.writer, " takes a column's name or its number, from 1 to ");
      putNumber(message.writer, int64_t{kMaxImportFields});
      failUsage({textOf(message.writer)});
    }
    if (header != nullptr && static_cast<size_t>(number) > header->width) {
      char digits[21];
      formatDecimal(number, digits);
      failNoColumn(import, line, *header, digits, false);
    }
    return static_cast<size_t>(number - 1);
  }
  if (header == nullptr) {
    putFileName(message.writer, import);
    put(message.writer, " has no header line to find the column ");
    putQuoted(message.writer, value);
    put(message.writer, " in; give its number");
    failUsage({textOf(message.writer)});
  }
  const char* const names[] = {value};
  size_t at = 0;
  if (!findNamed(import, line, *header, names, kAnyWidth, at, twice)) failNoColumn(import, line, *header, value, true);
  return at;
}

// The columns a header names, or the ones that --column and --date-column
// choose; a choice that cannot be made is a usage error.
Columns chooseColumns(const Import& import, const ImportOptions& options, const char* line, const SplitLine* header) {
  Columns columns;
  columns.header = header != nullptr;
  columns.rules.dayFirst = options.dayFirst;
  columns.width = header != nullptr ? header->width : options.column != nullptr ? kAnyWidth : 2;
  ImportMessage message;
  constexpr const char* kChooseTick = "; choose the tick's with --column N";
  constexpr const char* kChooseDate = "; choose the date's with --date-column N";
  // The date's column: the one --date-column names, else the one with a
  // date's name, else a time column, else the first.
  if (options.dateColumn != nullptr) {
    columns.date = columnNamedBy(import, "--date-column", options.dateColumn, line, header, kChooseDate);
  } else if (header != nullptr && !findNamed(import, line, *header, kDateNames, kAnyWidth, columns.date, kChooseDate)) {
    findNamed(import, line, *header, kTimeNames, kAnyWidth, columns.date, kChooseDate);
  }
  if (header != nullptr && columns.date < header->count && columns.date < kMaxImportFields) {
    const FieldSpan name = header->fields[columns.date];
    for (const char* time : kTimeNames) {
      if (fieldIsName(line + name.start, name.length, time)) columns.rules.unixSeconds = true;
    }
  }
  // The tick's column.
  if (options.column != nullptr) {
    columns.tick = columnNamedBy(import, "--column", options.column, line, header, kChooseTick);
  } else if (header != nullptr) {
    if (!findNamed(import, line, *header, kTickNames, columns.date, columns.tick, kChooseTick)) {
      // A header of two columns that names neither: the other one is the tick.
      if (header->width != 2 || columns.date > 1) {
        putFileName(message.writer, import);
        put(message.writer,
            " has no column named tick, close or price; choose the tick's with --column (its columns: ");
        putHeaderNames(message.writer, line, *header, 1);
        put(message.writer, ")");
        failUsage({textOf(message.writer)});
      }
      columns.tick = columns.date == 0 ? 1 : 0;
    }
  } else if (columns.date > 1) {
    putFileName(message.writer, import);
    put(message.writer, " has no header line: choose the tick's column with --column N");
    failUsage({textOf(message.writer)});
  } else {
    columns.tick = columns.date == 0 ? 1 : 0;
  }
  // Only --column can give the tick the date's column: the header's names
  // and the place of a tick without one pass it over.
  if (columns.tick == columns.date) {
    put(message.writer, "--column names the date's column: the tick needs a column of its own");
    failUsage({textOf(message.writer)});
  }
  // How messages name the tick's column.
  TextWriter name = writerOver(columns.tickName);
  if (header != nullptr && columns.tick < header->count && columns.tick < kMaxImportFields) {
    putQuoted(name, line + header->fields[columns.tick].start, header->fields[columns.tick].length);
  } else {
    putNumber(name, static_cast<int64_t>(columns.tick + 1));
  }
  textOf(name);
  return columns;
}

// ------------------------------------------------------------- the rows

// What becomes of a line whose date reads as a day of the log's years and
// which is not left out.
enum class Fate : unsigned char {
  refused,  // the line is refused: its date counts for the order alone
  // Its tick waits for the column's decimal mark: a whole tick if its mark
  // ("." or ",") is that, else refused; with a fraction refused either way.
  pendingWholePoint,
  pendingWholeComma,
  pendingFractionPoint,
  pendingFractionComma,
  unmatched,  // a good row, not yet matched with the log
  already,    // the log holds its day with its tick: skipped
  differs,    // the log holds its day with another tick: refused
  leftOut,    // before the log's latest date, on a day the log lacks
  added,      // after the log's latest date
};

constexpr bool isPending(Fate fate) { return fate >= Fate::pendingWholePoint && fate <= Fate::pendingFractionComma; }
constexpr Fate pendingFate(bool whole, char mark) {
  return whole ? (mark == '.' ? Fate::pendingWholePoint : Fate::pendingWholeComma)
               : (mark == '.' ? Fate::pendingFractionPoint : Fate::pendingFractionComma);
}

// A row: its day as a number, the form it is written in (for a message
// that quotes it), its tick, its line.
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

// The ticks that wait for the column's decimal mark, of those that may be
// named: their text, kept for the message.
struct PendingTick {
  int64_t line = 0;
  char text[16] = "";
  size_t length = 0;
};
struct Pending {
  PendingTick first[kNamedLines];          // the first of them all
  PendingTick firstFraction[kNamedLines];  // the first of those with a fraction
  int64_t count = 0;
  int64_t fractions = 0;
};

// What the tick's column says of its decimal mark, and of its fractions.
struct Column {
  bool dotDecimal = false;    // a number shows "." as its decimal mark
  bool commaDecimal = false;  // one shows ","
  int64_t linesRead = 0;      // the lines of data read (not the header, nor those passed over)
  int64_t fractions = 0;      // of them, those whose tick has a fraction
};

// What the reading of FILE came to, beside the rows.
struct Reading {
  bool dated = false;      // a line with a date's form has come
  int64_t passedOver = 0;  // lines before it whose date's column holds no date
  int64_t firstPassed = 0;
  char passedDate[64] = "";  // the first such line's date field, cut
  size_t passedLength = 0;
  bool dayFirstSaid = false;  // a date looked day first, and the file was refused for it
  Column column;
  Pending pending;
};
Reading reading;

// 'DATE', the row's date quoted as FILE writes it.
void putRowDate(TextWriter& out, const Row& row) {
  char text[16];
  putQuoted(out, text, static_cast<size_t>(putDateOfForm(text, dateOfDayNumber(row.day), row.form) - text));
}

// A row for the line being judged; nullptr once there are more than the
// dates could rise through, which refuses the line that first overflows.
Row* addRow(Import& import, const LogDate& date, DateForm form, Fate fate, int16_t tick) {
  if (rows.count < kMaxImportRecords) {
    Row& row = rows.of[rows.count++];
    row = Row{reader.lineNumber, dayNumberOf(date), tick, form, fate};
    return &row;
  }
  ++import.refused;
  if (!rows.overflowed) {
    rows.overflowed = true;
    ImportMessage message;
    put(message.writer, "more dated lines than the days from ");
    putLogYears(message.writer);
    put(message.writer, ": their dates cannot all rise");
    sendLineMessage(message, import, reader.lineNumber);
  }
  return nullptr;
}

// "the tick 'X' ..." for a tick refused for `why`.
void putTickRefused(TextWriter& out, TickReading why, const char* text, size_t length) {
  put(out, "the tick ");
  putQuoted(out, text, length);
  switch (why) {
    case TickReading::currency: put(out, " has a currency sign: a tick is a whole count, not a price"); break;
    case TickReading::thousands: put(out, " has a thousands separator: a tick is written without one"); break;
    case TickReading::fraction: put(out, " has a fraction: a tick is a whole count"); break;
    case TickReading::outOfRange: put(out, " is outside -32768 to 32767"); break;
    case TickReading::ambiguous:
      put(out,
          " has a mark before three digits: a thousands separator or a decimal mark? No other number of its "
          "column tells");
      break;
    default: put(out, " is not a number"); break;
  }
}

Kind kindOf(TickReading why) {
  switch (why) {
    case TickReading::currency: return Kind::currency;
    case TickReading::thousands: return Kind::thousands;
    case TickReading::fraction: return Kind::fraction;
    case TickReading::outOfRange: return Kind::outOfRange;
    case TickReading::ambiguous: return Kind::ambiguous;
    default: return Kind::notANumber;
  }
}

// The forms a date may have, as a message lists them.
void putDateForms(TextWriter& out, const Columns& columns) {
  put(out, columns.rules.unixSeconds ? " is neither Unix seconds nor in a form the import reads ("
                                     : " is in no form the import reads (");
  put(out, columns.rules.dayFirst ? "dd/mm/yy, dd/mm/yyyy" : "mm/dd/yy, mm/dd/yyyy");
  put(out, ", yyyy-mm-dd, yyyy/mm/dd, dd.mm.yyyy)");
}

// A date of the years the log cannot name: left out, with its note.
void leaveOutByYear(Import& import, DateReading why, const char* text, size_t length, DateForm form) {
  const bool before = why == DateReading::beforeLogYears;
  report(import, before ? Kind::beforeYears : Kind::afterYears, reader.lineNumber, [&](TextWriter& out) {
    put(out, styleOf(form) == DateStyle::unixTime ? "the time " : "the date ");
    putQuoted(out, text, length);
    put(out, before ? " is before " : " is after ");
    putNumber(out, before ? kFirstLogYear : kLastLogYear);
    put(out, before ? ", the first year of the log's dates: left out" : ", the last year of the log's dates: left out");
  });
}

// Keeps the text of a tick that waits for the column's mark, while it may
// be one of those named.
void keepPending(const TickField& field, const char* text, size_t length) {
  Pending& pending = reading.pending;
  PendingTick tick;
  tick.line = reader.lineNumber;
  tick.length = length < sizeof tick.text ? length : sizeof tick.text;
  std::memcpy(tick.text, text, tick.length);
  if (pending.count < kNamedLines) pending.first[pending.count] = tick;
  ++pending.count;
  if (!field.wholeIfDecimal) {
    if (pending.fractions < kNamedLines) pending.firstFraction[pending.fractions] = tick;
    ++pending.fractions;
  }
}

// Judges one line of data. A line whose date reads as a day of the log's
// years becomes a row, so that the order of the dates is judged over every
// such line, whatever else is wrong with it: a misplaced date is reported
// in the same run as a bad tick. A line left out takes no row.
void judgeLine(Import& import, const Columns& columns) {
  if (holdsLoneCr(reader)) {
    report(import, Kind::loneCr, reader.lineNumber, [&](TextWriter& out) {
      put(out, "a CR alone ends lines here (old Mac line ends): convert the file's line ends to LF or CR LF");
    });
    return;
  }
  if (reader.tooLong) {
    report(import, Kind::longLine, reader.lineNumber, [&](TextWriter& out) {
      put(out, "a line longer than ");
      putNumber(out, int64_t{kImportLineSize});
      put(out, " bytes");
    });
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
  auto refuseWithLine = [&](Kind kind, auto&& what) {
    report(import, kind, reader.lineNumber, [&](TextWriter& out) {
      what(out);
      putQuoted(out, original, length);
    });
  };
  if (split.fault == SplitFault::openQuote) {
    return refuseWithLine(Kind::openQuote, [](TextWriter& out) { put(out, "a quote not closed on its line: "); });
  }
  if (split.fault == SplitFault::afterCloseQuote) {
    return refuseWithLine(Kind::afterQuote, [](TextWriter& out) { put(out, "more after a closing quote: "); });
  }
  const bool hasDate = split.count > columns.date;
  const bool hasTick = split.count > columns.tick;
  const FieldSpan dateField = hasDate ? split.fields[columns.date] : FieldSpan{};
  const FieldSpan tickField = hasTick ? split.fields[columns.tick] : FieldSpan{};
  const char* dateText = reader.text + dateField.start;
  const char* tickText = reader.text + tickField.start;
  LogDate date;
  DateForm form = kLogDateForm;
  const DateReading dateReading =
      hasDate ? readFileDate(dateText, dateField.length, columns.rules, date, form) : DateReading::notADate;
  const TickField tick = hasTick ? readTickField(tickText, tickField.length, columns.separator) : TickField{};

  // Lines after a header, before the first dated line, that hold neither a
  // date in its column nor a number in the tick's are more of the header
  // (a library's "Ticker,..." and "Date,,,"): passed over.
  const bool number = hasTick && tick.reading != TickReading::notANumber && tick.reading != TickReading::noReading;
  if (columns.header && !reading.dated && dateReading == DateReading::notADate && !number) {
    if (reading.passedOver++ == 0) {
      reading.firstPassed = reader.lineNumber;
      reading.passedLength =
          dateField.length < sizeof reading.passedDate ? dateField.length : sizeof reading.passedDate;
      std::memcpy(reading.passedDate, dateText, reading.passedLength);
    }
    return;
  }
  if (dateReading != DateReading::notADate) reading.dated = true;
  Column& column = reading.column;
  ++column.linesRead;
  if (tick.fraction) ++column.fractions;
  if (tick.decimalMark == '.') column.dotDecimal = true;
  if (tick.decimalMark == ',') column.commaDecimal = true;

  const bool dayOfLog = dateReading == DateReading::ok;
  // A refused line whose date is a day of the log's years keeps its row, for the order.
  auto refusedRow = [&] {
    if (dayOfLog) addRow(import, date, form, Fate::refused, 0);
  };
  if (split.width > columns.width) {
    refusedRow();
    if (!columns.header) {
      return refuseWithLine(Kind::manyFields, [](TextWriter& out) {
        put(out, "more fields than a date and a tick (--column chooses the tick's): ");
      });
    }
    return refuseWithLine(Kind::wideForHeader, [&](TextWriter& out) {
      put(out, "more fields than the header's ");
      putNumber(out, static_cast<int64_t>(columns.width));
      put(out, " columns: ");
    });
  }
  if (!hasDate || !hasTick) {
    refusedRow();
    return refuseWithLine(hasDate ? Kind::noTickField : Kind::noDateField, [&](TextWriter& out) {
      put(out, hasDate ? "no tick (field " : "no date (field ");
      putNumber(out, static_cast<int64_t>((hasDate ? columns.tick : columns.date) + 1));
      put(out, "): ");
    });
  }
  switch (dateReading) {
    case DateReading::ok: break;
    case DateReading::beforeLogYears:
    case DateReading::afterLogYears: return leaveOutByYear(import, dateReading, dateText, dateField.length, form);
    case DateReading::looksDayFirst:
      ++import.refused;
      if (reading.dayFirstSaid) return;
      reading.dayFirstSaid = true;
      {
        ImportMessage message;
        put(message.writer, "the date ");
        putQuoted(message.writer, dateText, dateField.length);
        put(message.writer, " has no month ");
        int month = 0;
        for (size_t at = 0; at < dateField.length && dateText[at] >= '0' && dateText[at] <= '9'; ++at) {
          month = month * 10 + (dateText[at] - '0');
        }
        putNumber(message.writer, month);
        put(message.writer, ": the file's dates look day first; --day-first reads them so");
        sendLineMessage(message, import, reader.lineNumber);
      }
      return;
    default:
      report(import, dateReading == DateReading::notADate ? Kind::dateForm : Kind::calendarDay, reader.lineNumber,
             [&](TextWriter& out) {
               put(out, "the date ");
               putQuoted(out, dateText, dateField.length);
               if (dateReading == DateReading::notADate) {
                 putDateForms(out, columns);
               } else {
                 put(out, " is no day of the calendar");
               }
             });
      return;
  }
  switch (tick.reading) {
    case TickReading::ok: addRow(import, date, form, Fate::unmatched, tick.tick); return;
    case TickReading::noReading:
      report(import, Kind::noReading, reader.lineNumber, [&](TextWriter& out) {
        put(out, "a day without a reading (");
        if (tickField.length == 0) {
          put(out, "its tick is empty");
        } else {
          putQuoted(out, tickText, tickField.length);
        }
        put(out, "): left out");
      });
      return;
    case TickReading::ambiguous:
      if (addRow(import, date, form, pendingFate(tick.wholeIfDecimal, tick.mark), tick.tick)) {
        keepPending(tick, tickText, tickField.length);
      }
      return;
    default:
      refusedRow();
      report(import, kindOf(tick.reading), reader.lineNumber,
             [&](TextWriter& out) { putTickRefused(out, tick.reading, tickText, tickField.length); });
      return;
  }
}

// The ticks that waited for the column's decimal mark: a whole tick where
// it is their mark, refused where it is the other or is not known (no
// number of the column shows it, or they disagree).
void settlePending(Import& import) {
  const Column& column = reading.column;
  const char mark = column.dotDecimal == column.commaDecimal ? 0 : column.dotDecimal ? '.' : ',';
  int64_t seen = 0;
  int64_t seenFractions = 0;
  for (int i = 0; i < rows.count; ++i) {
    Row& row = rows.of[i];
    if (!isPending(row.fate)) continue;
    TickField field;
    field.reading = TickReading::ambiguous;
    field.wholeIfDecimal = row.fate == Fate::pendingWholePoint || row.fate == Fate::pendingWholeComma;
    field.mark = row.fate == Fate::pendingWholePoint || row.fate == Fate::pendingFractionPoint ? '.' : ',';
    // Its text, kept while it may be named.
    const PendingTick* kept = seen < kNamedLines ? &reading.pending.first[seen] : nullptr;
    if (!field.wholeIfDecimal && seenFractions < kNamedLines) kept = &reading.pending.firstFraction[seenFractions];
    ++seen;
    if (!field.wholeIfDecimal) ++seenFractions;
    const TickReading outcome = settleAmbiguous(field, mark);
    if (outcome == TickReading::ok) {
      row.fate = Fate::unmatched;
      continue;
    }
    row.fate = Fate::refused;
    if (outcome == TickReading::fraction) ++reading.column.fractions;
    report(import, kindOf(outcome), row.line, [&](TextWriter& out) {
      const char marks[] = {field.mark};
      putTickRefused(out, outcome, kept != nullptr ? kept->text : marks, kept != nullptr ? kept->length : 1);
    });
  }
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
    report(import, Kind::outOfOrder, row.line, [&](TextWriter& out) {
      put(out, "the date ");
      putRowDate(out, row);
      put(out, newestFirst ? " is not earlier than " : " is not later than ");
      putRowDate(out, before);
      put(out, " on line ");
      putNumber(out, before.line);
      if (newestFirst) put(out, " (the file runs newest first)");
    });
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
    report(import, Kind::differs, row->line, [&](TextWriter& out) {
      put(out, "the date ");
      putRowDate(out, *row);
      put(out, " is ");
      putHeldRecord(out, record);
      put(out, ", not ");
      putNumber(out, row->tick);
    });
  }
}

// The log's days: its latest calendar date, and the day of its first
// dated record (0 for none), which a merge's rows go before.
struct LogDays {
  LatestDate latest;
  int32_t first = 0;
};

// Reads the log once, by the reading rules (ticklog/tick_record.h): its
// days, and each row on a day the log holds matched with the first record
// of that day, the one check does not report as a repeated date. A log
// that does not exist holds nothing (`found` false); one that cannot be
// read ends the import, status 2.
LogDays matchLog(Import& import, bool& found) {
  LogDays days;
  found = false;
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) {
    if (failureOf(tickLog).error == ENOENT) return days;
    failOn(tickLog);
  }
  found = true;
  forEachDatedRecord(tickLog, [&](const DatedRecord& record) {
    if (days.first == 0) days.first = record.day;
    noteLatest(days.latest, record);
    if (rows.count > 0) matchDay(import, record);
  });
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  return days;
}

// What became of the rows, for the summary; of a merge's, where they went
// in.
struct Outcome {
  int added = 0;
  int already = 0;
  bool placed = false;  // a merge into a log with records: the counts below
  int before = 0;       // before its first record
  int between = 0;      // between two of them
  int after = 0;        // after its last
};

// The rows the log does not hold: after its latest date they are added;
// before it they cannot go in, since the log grows only at its end, and
// each is left out with a note; but a merge puts each in at its place,
// before the log's first record, between two of them or after its last.
Outcome classifyRows(Import& import, const LogDays& days, bool merge) {
  const LatestDate& latest = days.latest;
  Outcome outcome;
  outcome.placed = merge && days.first != 0;
  for (int i = 0; i < rows.count; ++i) {
    Row& row = rows.of[i];
    if (row.fate == Fate::already) ++outcome.already;
    if (row.fate != Fate::unmatched) continue;
    if (merge || row.day > latest.day) {
      row.fate = Fate::added;
      ++outcome.added;
      if (row.day < days.first) {
        ++outcome.before;
      } else if (row.day > latest.day) {
        ++outcome.after;
      } else {
        ++outcome.between;
      }
      continue;
    }
    row.fate = Fate::leftOut;
    report(import, Kind::logLacks, row.line, [&](TextWriter& out) {
      put(out, "the date ");
      putRowDate(out, row);
      put(out, " is before the latest date of TICK.PRN, ");
      put(out, latest.text);
      put(out, ", which lacks it: left out");
    });
  }
  return outcome;
}

// ------------------------------------------------------------- the append

// The row's date in the log's own form, mm/dd/yy, and a zero.
void logDateOf(const Row& row, char (&date)[9]) { *putLogDate(date, dateOfDayNumber(row.day)) = '\0'; }

enum class Appended : unsigned char { done, hidden, appeared };

// Adds the rows that go in, by day, as one addition: hidden (nothing
// added, `hiddenLine` its line) when an end-of-file mark hides the log's end;
// appeared (nothing added) when the log was made by another copy after it
// was found missing, in a folder whose lock waited for the log's open.
Appended appendRows(bool logFound, int64_t& hiddenLine) {
  int64_t added = 0;
  char date[9];
  for (int i = 0; i < rows.count; ++i) {
    if (rows.of[i].fate != Fate::added) continue;
    logDateOf(rows.of[i], date);
    added += tickRecordLength(date, rows.of[i].tick);
  }
  const LogAddition begun = beginAddition(tickLog, added);
  hiddenLine = begun.hiddenLine;
  if (hiddenLine > 0) return Appended::hidden;
  if (!begun.ok) failOn(begun.failure, begun.name);
  if (!logFound && !tickLog.created) {
    rollBackTextFile(tickLog);
    return Appended::appeared;
  }
  for (int i = 0; i < rows.count; ++i) {
    if (rows.of[i].fate != Fate::added) continue;
    logDateOf(rows.of[i], date);
    writeTickRecord(tickLog, date, rows.of[i].tick);
  }
  // The close syncs what was added and removes the journal; a failure cuts
  // the log back to its length after the end repair.
  const LogAddition ended = endAddition(tickLog);
  if (!ended.ok) failOn(ended.failure, ended.name);
  return Appended::done;
}

// ------------------------------------------------------------- the merge

// zephalon import --merge puts each row of a day the log lacks at its place
// by date: the log is written anew, its own bytes as they stand with the
// rows between its lines, in the log's form. It needs a log whose every
// line is one record with a calendar date and a tick, its dates rising,
// with nothing hidden behind an end-of-file mark (evaluation/log_check.h):
// else no row has a place. The log as it was is first put whole in
// ZEPHALON.BAK, then the new log in TICK.PRN's place, each by an atomic
// replace, so that at every moment TICK.PRN is the old log or the new one,
// whole.
constexpr const char* kBackupTemporaryName = "ZEPHALON.TMP";
constexpr const char* kLogTemporaryName = "TICK.TMP";

TextFile logBytes;              // the log's bytes as they stand, copied
TextFile replacement;           // ZEPHALON.BAK's temporary file, then TICK.PRN's
char mergeFindings[16 * 1024];  // the log's lines that keep a merge out, the first few

// Whether the log keeps the merge out: its lines that do are named as
// zephalon check names them, the first few, then counted, then what a
// merge needs.
bool logKeepsMergeOut() {
  TextWriter out = writerOver(mergeFindings);
  const LogFindings found = checkLogForMerge(tickLog, out, kNamedLines);
  if (found.lines == 0) return false;
  errorWrite(textOf(out));
  if (found.lines > kNamedLines) {
    ImportMessage message;
    put(message.writer, kTickLogName);
    put(message.writer, ": ... and ");
    putNumber(message.writer, found.lines - kNamedLines);
    put(message.writer, found.lines - kNamedLines == 1 ? " more line to mend\n" : " more lines to mend\n");
    errorWrite(textOf(message.writer));
  }
  errorWrite(
      "zephalon: a merge needs TICK.PRN's lines each one record with a calendar date and a tick, its dates rising, "
      "nothing hidden behind an end-of-file mark; see zephalon check\n");
  return true;
}

// The log's bytes, read as they stand and copied into `replacement` up to
// a line: its lines counted by their line ends, as its records are, and its
// data ending at its first end-of-file mark, as the reader's does.
struct LogCopy {
  unsigned char bytes[64 * 1024];
  size_t start = 0;
  size_t end = 0;
  int64_t line = 1;        // the line of the next byte
  bool atEofMark = false;  // the next byte is the first end-of-file mark
  int last = -1;           // the last byte copied, -1 for none
};
LogCopy logCopy;

bool logBytesLeft(LogCopy& copy) {
  if (copy.start < copy.end) return true;
  copy.end = readBytes(logBytes, copy.bytes, sizeof copy.bytes);
  copy.start = 0;
  return copy.end > 0;
}

// Copies the log's bytes up to the start of line `line`, or up to its
// first end-of-file mark, or to its end.
void copyLogUntil(LogCopy& copy, int64_t line) {
  while (copy.line < line && !copy.atEofMark && logBytesLeft(copy)) {
    size_t at = copy.start;
    while (at < copy.end && copy.line < line) {
      if (copy.bytes[at] == 0x1A) {
        copy.atEofMark = true;
        break;
      }
      if (copy.bytes[at++] == '\n') ++copy.line;
    }
    if (at == copy.start) continue;
    writeBytes(replacement, reinterpret_cast<const char*>(copy.bytes + copy.start), at - copy.start);
    copy.last = copy.bytes[at - 1];
    copy.start = at;
  }
}

// Everything left of the log, as it stands.
void copyLogRest(LogCopy& copy) {
  while (logBytesLeft(copy)) {
    writeBytes(replacement, reinterpret_cast<const char*>(copy.bytes + copy.start), copy.end - copy.start);
    copy.start = copy.end;
  }
}

// Writes the log as it was into ZEPHALON.BAK, whole, by an atomic replace
// (synced), with the log's permissions.
void writeBackup() {
  if (!openTextFile(logBytes, kTickLogName, FileMode::read)) failOn(logBytes);
  if (!openReplacement(replacement, kBackupName, kBackupTemporaryName, Replace::synced)) {
    failOn(failureOf(replacement), replacement.name, {.written = true});
  }
  takePermissionsOf(replacement, kTickLogName);
  LogCopy& copy = logCopy;
  copy = LogCopy{};
  copyLogRest(copy);
  if (hasFailed(logBytes)) failOn(logBytes);
  closeTextFile(logBytes);
  if (!replaceWithTemporary(replacement)) failWriting(kBackupName, reasonOf(failureOf(replacement)));
}

// The rows that go in before a record of day `day`, from row `next` on.
void putRowsBefore(int32_t day, int& next) {
  char date[9];
  for (; next < rows.count && rows.of[next].day < day; ++next) {
    if (rows.of[next].fate != Fate::added) continue;
    logDateOf(rows.of[next], date);
    writeTickRecord(replacement, date, rows.of[next].tick);
  }
}

// Writes the new log by an atomic replace of TICK.PRN (synced), beside the
// file a link of that name names: the log's bytes, and before each record
// the rows of the days before it, after its last record the rest (its last
// line given its line end first, as the end repair gives it), then what
// stands behind its data as it stood (an end-of-file mark an old editor
// left). The log is read twice side by side: as its bytes stand, and by the
// one reading of its dates (ticklog/log_calendar.h), whose records are its
// lines.
void writeMergedLog() {
  if (!openTextFile(logBytes, kTickLogName, FileMode::read)) failOn(logBytes);
  if (!openTextFile(tickLog, kTickLogName, FileMode::read)) failOn(tickLog);
  if (!openReplacement(replacement, kTickLogName, kLogTemporaryName, Replace::synced)) {
    failOn(failureOf(replacement), replacement.name, {.written = true});
  }
  LogCopy& copy = logCopy;
  copy = LogCopy{};
  int next = 0;
  forEachDatedRecord(tickLog, [&](const DatedRecord& record) {
    copyLogUntil(copy, record.line);
    putRowsBefore(record.day, next);
  });
  if (hasFailed(tickLog)) failOn(tickLog);
  closeTextFile(tickLog);
  copyLogUntil(copy, INT64_MAX);
  bool more = false;
  for (int i = next; i < rows.count; ++i) more = more || rows.of[i].fate == Fate::added;
  if (more) {
    const char* const lineEnd = lineEndAfter(copy.last, kLogEndRule);
    writeBytes(replacement, lineEnd, std::strlen(lineEnd));
    putRowsBefore(INT32_MAX, next);
  }
  copyLogRest(copy);
  if (hasFailed(logBytes)) failOn(logBytes);
  closeTextFile(logBytes);
  if (!replaceWithTemporary(replacement)) failWriting(kTickLogName, reasonOf(failureOf(replacement)));
}

// A merge into the log that is there, under the lock: the log judged for
// it, the rows matched, and, when any goes in and none is refused, the log
// kept in ZEPHALON.BAK and written anew. A log that may not be written is
// refused as an addition to it would be, before anything is written.
Outcome mergeIntoLog(Import& import) {
  if (logKeepsMergeOut()) {
    ++import.refused;
    return Outcome{};
  }
  bool found = false;
  const LogDays days = matchLog(import, found);
  const Outcome outcome = classifyRows(import, days, true);
  if (import.refused > 0 || outcome.added == 0) return outcome;
  if (!openTextFile(logBytes, kTickLogName, FileMode::append)) failOn(logBytes);
  rollBackTextFile(logBytes);
  writeBackup();
  writeMergedLog();
  return outcome;
}

// "N records added to TICK.PRN; M rows already in it; K rows ... left
// out.", the parts of no rows left off.
void putSummary(TextWriter& out, const Import& import, const Outcome& outcome) {
  putNumber(out, outcome.added);
  put(out, outcome.added == 1 ? " record added to TICK.PRN" : " records added to TICK.PRN");
  if (outcome.placed && outcome.added > 0) {
    // "(1 before its first record, 2 between its records and 3 after its last)"
    const int counts[] = {outcome.before, outcome.between, outcome.after};
    const char* const places[] = {" before its first record", " between its records", " after its last"};
    int parts = 0;
    for (int count : counts) parts += count > 0;
    put(out, " (");
    for (int i = 0, written = 0; i < 3; ++i) {
      if (counts[i] == 0) continue;
      putJoin(out, written, parts);
      putNumber(out, counts[i]);
      put(out, places[i]);
      ++written;
    }
    put(out, ")");
  }
  if (outcome.already > 0) {
    put(out, "; ");
    putNumber(out, outcome.already);
    put(out, outcome.already == 1 ? " row already in it" : " rows already in it");
  }
  char leftOut[256];
  TextWriter parts = writerOver(leftOut);
  if (putLeftOut(parts, import)) {
    put(out, "; ");
    put(out, leftOut, parts.length);
    put(out, " left out");
  }
  put(out, ".\n");
}

// What is said before "nothing imported", once everything is judged: the
// rest of each kind, and of a column of prices, what it is.
void sayBeforeTheEnd(const Import& import, const Columns& columns) {
  sayTheRest(import);
  const Column& column = reading.column;
  if (column.linesRead > 0 && column.fractions * 2 > column.linesRead) {
    ImportMessage message;
    putFileName(message.writer, import);
    put(message.writer, "'s column ");
    put(message.writer, columns.tickName);
    put(message.writer,
        " holds prices with cents; a tick is a whole count (a reading such as 300 or -300): choose another column "
        "with --column\n");
    errorWrite(textOf(message.writer));
  }
}

}  // namespace

int runImport(const ImportOptions& options, void (*lockFolder)(bool locked)) {
  Import import;
  reader.standardInput = std::strcmp(options.file, "-") == 0;
  import.fileName = reader.standardInput ? kStandardInput : options.file;
  reader.file.name = import.fileName;
  // FILE first, before anything of the folder is touched. It is only ever read.
  if (!reader.standardInput && !openTextFile(reader.file, options.file, FileMode::read)) failOn(reader.file);
  reader.start = reader.end = 0;
  reader.ended = false;
  reader.lineNumber = 0;
  rows.count = 0;
  rows.overflowed = false;
  reading = Reading{};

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
      const DateRules rules{.dayFirst = options.dayFirst, .unixSeconds = false};
      const bool header = !reader.tooLong && !holdsLoneCr(reader) && split.fault == SplitFault::none &&
                          isHeaderLine(headerLine, split, rules);
      columns = chooseColumns(import, options, headerLine, header ? &split : nullptr);
      columns.separator = separator;
      if (header) continue;
    }
    judgeLine(import, columns);
  }
  if (!reader.standardInput) {
    if (hasFailed(reader.file)) failOn(reader.file);
    closeTextFile(reader.file);
  }
  // A file whose every line was passed over has no date where its dates
  // were looked for: its first such line is named for it.
  if (reading.passedOver > 0 && !reading.dated) {
    report(import, Kind::dateForm, reading.firstPassed, [&](TextWriter& out) {
      put(out, "the date ");
      putQuoted(out, reading.passedDate, reading.passedLength);
      putDateForms(out, columns);
    });
    linesOf(import, Kind::dateForm) += reading.passedOver - 1;
    import.refused += reading.passedOver - 1;
  }
  settlePending(import);

  // A file that looks day first is misread throughout: its order and its
  // days say nothing.
  Outcome outcome;
  bool logFound = false;
  if (!reading.dayFirstSaid && rows.count > 0) {
    checkOrder(import);
    // From here on the rows go by day: the log's days are found among them,
    // and they are added so. A file newest first is thus taken in reverse.
    std::sort(rows.of, rows.of + rows.count,
              [](const Row& a, const Row& b) { return a.day != b.day ? a.day < b.day : a.line < b.line; });
    // The log is read and added to under the lock, so that a record added
    // while FILE was read is seen.
    lockFolder(true);
    // A merge into a log that is there; into none, it is an import.
    const bool merging = options.merge && nameExists(kTickLogName);
    if (merging) outcome = mergeIntoLog(import);
    while (!merging) {
      const LogDays days = matchLog(import, logFound);
      outcome = classifyRows(import, days, false);
      if (import.refused > 0 || outcome.added == 0) break;
      int64_t hiddenLine = 0;
      const Appended appended = appendRows(logFound, hiddenLine);
      if (appended == Appended::done) break;
      if (appended == Appended::hidden) {
        sayHiddenByEofMark(hiddenLine);
        return 1;
      }
      // Made meanwhile: matched again, under the lock now held.
      for (int i = 0; i < rows.count; ++i) {
        if (rows.of[i].fate == Fate::added) rows.of[i].fate = Fate::unmatched;
      }
    }
    lockFolder(false);
  }
  if (import.refused > 0) {
    sayBeforeTheEnd(import, columns);
    errorWrite("nothing imported\n");
    return 1;
  }
  sayTheRest(import);
  if (outcome.added == 0 && outcome.already == 0) {
    ImportMessage message;
    if (putLeftOut(message.writer, import)) {
      ImportMessage line;
      put(line.writer, "every row is left out: ");
      put(line.writer, message.text, message.writer.length);
      sendFileMessage(import, line);
      errorWrite("nothing imported\n");
      return 1;
    }
  }

  // The records are in: a summary that cannot be written is no failure,
  // and standard error says what was done.
  char summary[512];
  TextWriter out = writerOver(summary);
  putSummary(out, import, outcome);
  char done[512];
  TextWriter doneText = writerOver(done);
  put(doneText, summary, out.length - 2);  // without its ".\n"
  writeStatusLine(textOf(out), textOf(doneText));
  return 0;
}
