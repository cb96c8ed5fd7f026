/*
 * Adds records to the log as one step that is completed or undone. beginAddition opens the log,
 * readies its end and starts the journal with the length the file will reach; the caller then
 * writes the bytes it announced, and endAddition closes. appendRecord runs that sequence for a
 * single record, writing only when the first half returned ok.
 */
#include "ticklog/log_append.h"

#include <cstring>

#include "terminal/console.h"
#include "ticklog/tick_record.h"

namespace {

LogAddition failedOn(TextFile& log) {
  LogAddition addition;
  addition.ok = false;
  addition.name = failedName(log);
  addition.failure = failureOf(log);
  return addition;
}

}  // namespace

void putHiddenEofMark(TextWriter& out, const char* name, int64_t line) {
  put(out, name);
  putByte(out, ':');
  putNumber(out, line);
  put(out, ": an end-of-file mark (1Ah) hides the rest of the file");
}

void putHiddenByEofMark(TextWriter& out, int64_t line) {
  putHiddenEofMark(out, kTickLogName, line);
  put(out, " from the evaluation; see zephalon check");
}

void sayHiddenByEofMark(int64_t line) {
  char text[160];
  TextWriter out = writerOver(text);
  putHiddenByEofMark(out, line);
  put(out, "\n");
  errorWrite(textOf(out));
}

LogAddition beginAddition(TextFile& log, int64_t added) {
  if (!openTextFile(log, kTickLogName, FileMode::appendAllOrNothing)) return failedOn(log);
  LogAddition addition;
  if (!prepareFileEnd(log, kLogEndRule, &addition.hiddenLine)) {
    addition = failedOn(log);
    rollBackTextFile(log);
    return addition;
  }
  // Only hiddenLine tells this case from a failure: name and failure keep their defaults, so
  // callers test hiddenLine before ok.
  if (addition.hiddenLine > 0) {
    rollBackTextFile(log);
    addition.ok = false;
    return addition;
  }
  // The line end the repair may have put ahead of the records is part of
  // the addition.
  const int64_t final = log.keepLength + static_cast<int64_t>(pendingBytes(log)) + added;
  // With 100 bytes kept, 2 pending and 14 to be added, the journal is given 116.
  if (const int error = startJournal(log, final); error != 0) {
    if (hasFailed(log)) {
      addition = failedOn(log);
    } else {
      addition.ok = false;
      addition.name = kTickLogName;
      addition.failure = FileFailure{FileStep::writing, error};
    }
    rollBackTextFile(log);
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
  // Nothing is checked here: the close in endAddition decides the result.
  writeTickRecord(log, dateText, tickValue);
  return endAddition(log);
}
