#include "ticklog/log_append.h"

#include <cstring>

#include "terminal/console.h"
#include "ticklog/tick_record.h"

namespace {

// The bytes at the file's end that may stand behind an end mark, end marks
// among them, and the first end mark of them, -1 for none.
struct EndRun {
  int64_t start = 0;
  int64_t mark = -1;
};

// Reads the file back from its end. False when it could not be read (the
// file's failure says why); a file that may be written but not read has no
// end mark to find.
bool findEndRun(TextFile& file, const EndRule& rule, EndRun& run) {
  run.start = lengthOfFile(file);
  if (run.start < 0) return false;
  unsigned char bytes[4096];
  while (run.start > 0) {
    const int64_t count = run.start < int64_t{sizeof bytes} ? run.start : int64_t{sizeof bytes};
    const int64_t from = run.start - count;
    if (readFileAt(file, bytes, static_cast<size_t>(count), from) != count) return !hasFailed(file);
    int64_t at = count;
    for (; at > 0 && !rule.hides(bytes[at - 1]); --at) {
      if (bytes[at - 1] == 0x1A) run.mark = from + at - 1;
    }
    run.start = from + at;
    if (at > 0) break;
  }
  return true;
}

// The line of the file's first end mark before `end`, or 0 for none. False
// when the file could not be read. The lines are counted only once a mark
// is found: the spreadsheet file, read whole before each evaluation's first
// value, grows with every evaluation.
bool findMarkBefore(TextFile& file, int64_t end, int64_t& markLine) {
  markLine = 0;
  static unsigned char bytes[64 * 1024];
  int64_t mark = -1;
  for (int64_t offset = 0; offset < end && mark < 0;) {
    const int64_t wanted = end - offset < int64_t{sizeof bytes} ? end - offset : int64_t{sizeof bytes};
    const int64_t got = readFileAt(file, bytes, static_cast<size_t>(wanted), offset);
    if (got <= 0) return !hasFailed(file);
    if (const void* found = std::memchr(bytes, 0x1A, static_cast<size_t>(got))) {
      mark = offset + (static_cast<const unsigned char*>(found) - bytes);
    }
    offset += got;
  }
  if (mark < 0) return true;
  int64_t line = 1;
  for (int64_t offset = 0; offset < mark;) {
    const int64_t wanted = mark - offset < int64_t{sizeof bytes} ? mark - offset : int64_t{sizeof bytes};
    const int64_t got = readFileAt(file, bytes, static_cast<size_t>(wanted), offset);
    if (got <= 0) return !hasFailed(file);
    for (int64_t i = 0; i < got; ++i) line += bytes[i] == '\n';
    offset += got;
  }
  markLine = line;
  return true;
}

LogAddition failedOn(TextFile& log) {
  LogAddition addition;
  addition.ok = false;
  addition.name = failedName(log);
  addition.failure = failureOf(log);
  return addition;
}

}  // namespace

bool findHiddenEndMark(TextFile& log, int64_t& hiddenLine) {
  hiddenLine = 0;
  EndRun run;
  return findEndRun(log, kLogEndRule, run) && findMarkBefore(log, run.start, hiddenLine) && hiddenLine > 0;
}

void putHiddenEndMark(TextWriter& out, const char* name, int64_t line) {
  put(out, name);
  putByte(out, ':');
  putNumber(out, line);
  put(out, ": an end mark (1Ah) hides the rest of the file");
}

void putHiddenByEndMark(TextWriter& out, int64_t line) {
  putHiddenEndMark(out, kTickLogName, line);
  put(out, " from the evaluation; see zephalon check");
}

void sayHiddenByEndMark(int64_t line) {
  char text[160];
  TextWriter out = writerOver(text);
  putHiddenByEndMark(out, line);
  put(out, "\n");
  errorWrite(textOf(out));
}

bool prepareFileEnd(TextFile& file, const EndRule& rule, int64_t* hiddenLine) {
  EndRun run;
  if (!findEndRun(file, rule, run)) return false;
  if (hiddenLine != nullptr) {
    if (!findMarkBefore(file, run.start, *hiddenLine)) return false;
    if (*hiddenLine > 0) return true;
  }
  int lastByte = -1;
  if (run.mark >= 0) {
    if (!noteCut(file, run.mark)) return false;
    unsigned char byte = 0;
    if (run.mark > 0 && readFileAt(file, &byte, 1, run.mark - 1) == 1) lastByte = byte;
  } else {
    lastByte = lastByteOfFile(file);
  }
  if (hasFailed(file)) return false;
  const char* const lineEnd = lineEndAfter(lastByte, rule);
  writeBytes(file, lineEnd, std::strlen(lineEnd));
  return true;
}

LogAddition beginAddition(TextFile& log, int64_t added) {
  if (!openTextFile(log, kTickLogName, FileMode::appendAllOrNothing)) return failedOn(log);
  LogAddition addition;
  if (!prepareFileEnd(log, kLogEndRule, &addition.hiddenLine)) {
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
      addition.name = kTickLogName;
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
