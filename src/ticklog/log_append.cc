#include "ticklog/log_append.h"

#include <cstring>

#include "ticklog/tick_record.h"

namespace {

// Where the log's first end mark stands, and whether it hides anything.
struct EndMark {
  int64_t offset = -1;  // -1: none
  int64_t line = 0;     // its line, from 1
  bool hides = false;
};

// Reads the whole log as it stands on disk. False when it could not be
// read (the file's failure says why); a log that may be written but not
// read has no end mark to find.
bool findEndMark(TextFile& log, EndMark& mark) {
  unsigned char bytes[64 * 1024];
  int64_t offset = 0;
  int64_t line = 1;
  for (;;) {
    const int64_t got = readFileAt(log, bytes, sizeof bytes, offset);
    if (got <= 0) return !hasFailed(log);
    for (int64_t i = 0; i < got; ++i) {
      const unsigned char byte = bytes[i];
      if (mark.offset >= 0) {
        if (hidesData(byte)) {
          mark.hides = true;
          return true;
        }
      } else if (byte == 0x1A) {
        mark.offset = offset + i;
        mark.line = line;
      } else if (byte == '\n') {
        ++line;
      }
    }
    offset += got;
  }
}

LogAddition failedOn(TextFile& log) {
  LogAddition addition;
  addition.ok = false;
  addition.name = log.name;
  addition.failure = failureOf(log);
  return addition;
}

}  // namespace

bool findHiddenEndMark(TextFile& log, int64_t& hiddenLine) {
  EndMark mark;
  hiddenLine = findEndMark(log, mark) && mark.hides ? mark.line : 0;
  return hiddenLine > 0;
}

void putHiddenByEndMark(TextWriter& out, int64_t line) {
  put(out, kTickLogName);
  putByte(out, ':');
  putNumber(out, line);
  put(out, ": an end mark (1Ah) hides the rest of the file from the evaluation; see zephalon check");
}

bool prepareLogEnd(TextFile& log, int64_t& hiddenLine) {
  hiddenLine = 0;
  EndMark mark;
  if (!findEndMark(log, mark)) return false;
  if (mark.hides) {
    hiddenLine = mark.line;
    return true;
  }
  // What an old editor leaves behind its end mark goes with it.
  if (mark.offset >= 0 && !cutTextFile(log, mark.offset)) return false;
  const int lastByte = lastByteOfFile(log);
  if (hasFailed(log)) return false;
  if (lastByte == '\r') {
    writeBytes(log, "\n", 1);
  } else if (lastByte >= 0 && lastByte != '\n') {
    writeText(log, "\n");
  }
  return true;
}

LogAddition beginAddition(TextFile& log, int64_t added) {
  if (!openTextFile(log, kTickLogName, FileMode::appendAllOrNothing)) return failedOn(log);
  LogAddition addition;
  if (!prepareLogEnd(log, addition.hiddenLine)) {
    addition = failedOn(log);
    abandonTextFile(log);
    return addition;
  }
  if (addition.hiddenLine > 0) {
    abandonTextFile(log);
    addition.ok = false;
    return addition;
  }
  // The line end the repair may have put ahead of the records is part of
  // the addition.
  const int64_t final = log.keepLength + static_cast<int64_t>(pendingBytes(log)) + added;
  if (const int error = startJournal(log, final); error != 0) {
    if (hasFailed(log)) {
      addition = failedOn(log);
    } else {
      addition.ok = false;
      addition.name = kJournalName;
      addition.failure = FileFailure{FileStep::writing, error};
    }
    abandonTextFile(log);
  }
  return addition;
}

LogAddition endAddition(TextFile& log) {
  if (!closeTextFile(log)) return failedOn(log);
  return LogAddition{};
}

LogAddition appendRecord(TextFile& log, const char* dateText, int16_t tickValue) {
  const LogAddition begun = beginAddition(log, tickRecordLength(dateText, tickValue));
  if (!begun.ok) return begun;
  writeTickRecord(log, dateText, tickValue);
  return endAddition(log);
}
